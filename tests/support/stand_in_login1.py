#!/usr/bin/python3
# stand_in_login1.py BUS_ADDRESS: a stand-in for systemd-logind on a private system bus, enough
# for gnome-shell to start headless.
import sys
import gi
gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib

XML = """
<node>
 <interface name="org.freedesktop.login1.Manager">
  <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
  <method name="ListSessions"><arg type="a(susso)" direction="out"/></method>
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="h" direction="out"/></method>
  <method name="CanSuspend"><arg type="s" direction="out"/></method>
  <method name="CanRebootToBootLoaderMenu"><arg type="s" direction="out"/></method>
  <signal name="PrepareForSleep"><arg type="b"/></signal>
 </interface>
 <interface name="org.freedesktop.login1.Session">
  <property name="Active" type="b" access="read"/>
  <property name="LockedHint" type="b" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Class" type="s" access="read"/>
  <property name="Type" type="s" access="read"/>
  <property name="Remote" type="b" access="read"/>
  <method name="SetLockedHint"><arg type="b" direction="in"/></method>
  <signal name="Lock"/><signal name="Unlock"/>
 </interface>
 <interface name="org.freedesktop.login1.User">
  <property name="Display" type="(so)" access="read"/>
  <property name="Sessions" type="a(so)" access="read"/>
 </interface>
</node>"""
node = Gio.DBusNodeInfo.new_for_xml(XML)
SESSION = '/org/freedesktop/login1/session/c1'

def call(conn, sender, path, iface, method, params, inv):
    m = method
    if m in ('GetSession', 'GetSessionByPID'):
        inv.return_value(GLib.Variant('(o)', (SESSION,)))
    elif m == 'ListSessions':
        inv.return_value(GLib.Variant('(a(susso))', ([('c1', 1002, 'user', 'seat0', SESSION)],)))
    elif m == 'Inhibit':
        inv.return_value(GLib.Variant('(h)', (0,)))  # fd passing omitted
    elif m in ('CanSuspend', 'CanRebootToBootLoaderMenu'):
        inv.return_value(GLib.Variant('(s)', ('no',)))
    else:
        inv.return_value(None)

def prop(conn, sender, path, iface, name):
    return {'Active': GLib.Variant('b', True), 'LockedHint': GLib.Variant('b', False),
            'Id': GLib.Variant('s', 'c1'), 'Class': GLib.Variant('s', 'user'),
            'Type': GLib.Variant('s', 'wayland'), 'Remote': GLib.Variant('b', False),
            'Display': GLib.Variant('(so)', ('c1', SESSION)),
            'Sessions': GLib.Variant('a(so)', [('c1', SESSION)])}.get(name)

conn = Gio.DBusConnection.new_for_address_sync(sys.argv[1],
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
conn.register_object('/org/freedesktop/login1', node.interfaces[0], call, prop, None)
conn.register_object(SESSION, node.interfaces[1], call, prop, None)
conn.register_object('/org/freedesktop/login1/user/self', node.interfaces[2], call, prop, None)
conn.register_object('/org/freedesktop/login1/session/auto', node.interfaces[1], call, prop, None)
Gio.bus_own_name_on_connection(conn, 'org.freedesktop.login1', Gio.BusNameOwnerFlags.NONE, None, None)
print('login1 ready', flush=True)
GLib.MainLoop().run()
