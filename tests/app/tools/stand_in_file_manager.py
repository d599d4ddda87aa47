#!/usr/bin/python3
# stand_in_file_manager.py FOLDER...: a file manager's windows as the accessibility bus shows
# them, one for each folder: titled with the folder's name, the folder in its location field,
# the keyboard on its files. Prints "active FOLDER" or "inactive FOLDER" as a window takes the
# keyboard or lets it go.
import os
import sys
import gi
from gi.repository import GLib

# Before GTK starts, which names the window's class after it.
GLib.set_prgname('thunar')
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk  # noqa: E402
for folder in sys.argv[1:]:
    window = Gtk.Window(title=os.path.basename(folder) + ' - File Manager')
    window.set_default_size(500, 300)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    location = Gtk.Entry()
    location.set_text(folder)
    files = Gtk.Button(label='notes.txt')
    box.pack_start(location, False, False, 0)
    box.pack_start(files, True, True, 0)
    window.add(box)
    window.connect('destroy', Gtk.main_quit)
    window.connect('notify::is-active', lambda w, _, folder=folder: print(
        ('active ' if w.is_active() else 'inactive ') + folder, flush=True))
    window.show_all()
    files.grab_focus()
Gtk.main()
