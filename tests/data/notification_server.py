#!/usr/bin/python3
"""A small desktop notification service for tests: owns org.freedesktop.Notifications on the
session bus of DBUS_SESSION_BUS_ADDRESS and appends every Notify call to a file as one JSON
line {"app", "title", "body"}. Writes "ready" to the file once it owns the name.

    notification_server.py CALLS_FILE [--hold RELEASE_FILE]

With --hold, a Notify call is recorded at once but answered only after RELEASE_FILE exists
(a service that hangs)."""

import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, calls, release):
        super().__init__(bus, PATH)
        self.calls = calls
        self.release = release
        self.next_id = 1

    def write(self, line):
        with open(self.calls, "a", encoding="utf-8") as out:
            out.write(line + "\n")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app, replaces, icon, title, body, actions, hints, timeout, reply, error):
        self.write(json.dumps({"app": str(app), "title": str(title), "body": str(body)}, ensure_ascii=False))
        number = self.next_id
        self.next_id += 1
        if not self.release:
            reply(dbus.UInt32(number))
            return

        def answer_when_released():
            if not os.path.exists(self.release):
                return True
            reply(dbus.UInt32(number))
            return False

        GLib.timeout_add(20, answer_when_released)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifications", "bridgewright-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, number):
        pass


def main():
    calls = sys.argv[1]
    release = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--hold" else None
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    server = Server(bus, calls, release)
    server.write("ready")
    loop = GLib.MainLoop()
    bus.add_signal_receiver(lambda *a: loop.quit(), signal_name="Disconnected",
                            dbus_interface="org.freedesktop.DBus.Local", path="/org/freedesktop/DBus/Local")
    loop.run()
    del name


if __name__ == "__main__":
    main()
