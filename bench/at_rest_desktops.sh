#!/usr/bin/env bash
# Two builds of the program at rest, each on a private X desktop of its own (Xvfb, openbox,
# trayer, a session bus, four xterms, the last one in front), in the same minutes: after a
# settling minute (--settle seconds), the CPU each used (user and system ticks from /proc/<pid>/stat, as top
# counts them) and the wakes of all its threads, over the given minutes, while the pointer
# moves by one pixel every 30 s (so that the user is never away). With --bus on, each desktop
# runs the accessibility bus, switched on before the program starts.
#
#   bench/at_rest_desktops.sh [--bus on|off] [--minutes N] [--settle S] [--wrap 'valgrind …'] PROGRAM...
#
# Every program runs with a home, data and runtime folder of its own under a new temporary
# folder, which is removed at the end; nothing of the user's session is read or changed.
set -euo pipefail

bus=off
minutes=3
settle=60
wrap=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bus) bus="$2"; shift 2 ;;
    --minutes) minutes="$2"; shift 2 ;;
    --wrap) wrap="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    *) break ;;
  esac
done
[[ $# -ge 1 ]] || { echo "usage: $0 [--bus on|off] [--minutes N] [--wrap CMD] PROGRAM..." >&2; exit 2; }
for tool in Xvfb openbox trayer xterm xdotool xprop dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

root=$(mktemp -d /tmp/kelto-at-rest.XXXXXX)
pids=()
cleanup() {
  # Our own processes, by their ids, the X servers last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  sleep 1
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -9 "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

wait_for() {
  local tries=100
  until eval "$1" >/dev/null 2>&1; do
    ((tries--)) || { echo "timed out: $1" >&2; return 1; }
    sleep 0.1
  done
}

declare -a programs displays envs
start_desktop() {
  local n="$1" program="$2" dir="$root/$1"
  mkdir -p "$dir/home/config/Kelto" "$dir/home/data" "$dir/home/run"
  chmod 700 "$dir/home/run"
  printf '[General]\nonboarding.completed=true\n' >"$dir/home/config/Kelto/Kelto.conf"

  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  pids+=($!)
  wait_for "[[ -s $dir/display ]]"
  local display=":$(cat "$dir/display")"
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$dir/bus" 4>"$dir/bus.pid"
  wait_for "[[ -s $dir/bus.pid ]]"
  pids+=($(cat "$dir/bus.pid"))
  local env=(env -u AT_SPI_BUS_ADDRESS -u WAYLAND_DISPLAY -u SESSION_MANAGER
             DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$(head -1 "$dir/bus")"
             HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data"
             XDG_CACHE_HOME="$dir/home/cache" XDG_RUNTIME_DIR="$dir/home/run"
             GSETTINGS_BACKEND=memory)

  "${env[@]}" openbox >"$dir/openbox.log" 2>&1 &
  pids+=($!)
  wait_for "${env[*]} xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"
  if [[ "$bus" == on ]]; then
    "${env[@]}" /usr/libexec/at-spi-bus-launcher >"$dir/atspi.log" 2>&1 &
    pids+=($!)
    wait_for "${env[*]} dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner string:org.a11y.Bus"
    "${env[@]}" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
      variant:boolean:true >/dev/null
  fi
  "${env[@]}" trayer --edge top --align right --widthtype request --height 24 >"$dir/trayer.log" 2>&1 &
  pids+=($!)
  for i in 1 2 3 4; do
    "${env[@]}" xterm -geometry 80x24+$((i * 60))+$((i * 60)) -title "shell $i" 2>>"$dir/xterm.log" &
    pids+=($!)
  done
  wait_for "[[ \$(${env[*]} xdotool search --onlyvisible --class xterm | wc -l) -ge 4 ]]"
  # shellcheck disable=SC2086
  "${env[@]}" $wrap "$program" >"$dir/program.log" 2>&1 &
  pids+=($!)
  programs[n]=$!
  displays[n]="$display"
  envs[n]="${env[*]}"
}

usage() {
  # utime + stime (fields 14 and 15), and the context switches of all its threads.
  local pid="$1" ticks switches
  ticks=$(awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat")
  switches=$(cat /proc/"$pid"/task/*/status 2>/dev/null |
             awk '/ctxt_switches/ { s += $2 } END { print s + 0 }')
  echo "$ticks $switches"
}

n=0
for program in "$@"; do
  start_desktop "$n" "$(realpath "$program")"
  n=$((n + 1))
done
sleep "$settle"
for ((i = 0; i < n; i++)); do
  # The last xterm in front, as openbox left it.
  eval "${envs[i]} xdotool search --onlyvisible --name 'shell 4' windowactivate --sync" >/dev/null
done
sleep 5
declare -a before
for ((i = 0; i < n; i++)); do before[i]=$(usage "${programs[i]}"); done
load_before=$(cut -d' ' -f1 /proc/loadavg)
step=1
for ((t = 0; t < minutes * 60; t += 30)); do
  sleep 30
  for ((i = 0; i < n; i++)); do
    eval "${envs[i]} xdotool mousemove_relative -- $step 0" >/dev/null
  done
  step=$((-step))
done
load_after=$(cut -d' ' -f1 /proc/loadavg)
hz=$(getconf CLK_TCK)
seconds=$((minutes * 60))
echo "bus $bus, $minutes min, load average $load_before at the start, $load_after at the end"
for ((i = 0; i < n; i++)); do
  read -r t0 s0 <<<"${before[i]}"
  read -r t1 s1 <<<"$(usage "${programs[i]}")"
  awk -v p="${*:i+1:1}" -v dt=$((t1 - t0)) -v ds=$((s1 - s0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%s: %.3f %% of a core (%d ticks), %.2f wakes/s\n", p, 100 * dt / hz / s, dt, ds / s }'
done
