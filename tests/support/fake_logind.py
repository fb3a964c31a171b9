#!/usr/bin/python3
"""Plays systemd-logind's sleep and reboot parts on a private bus, for tests.

Usage: fake_logind.py BUS_ADDRESS

Owns org.freedesktop.login1 and serves Manager.Inhibit: each lock handed out
is the write end of a pipe, so the moment its holder closes it the read end
here sees end-of-file. A test drives and inspects it through the control
interface org.tarvelle.test.FakeLogind on the same object. Reboot is only
recorded (with the time it came, in ms since 1970), never performed: no test
ever asks the real machine to reboot. Prints READY once
the name is owned; ends on SIGTERM or when the bus goes away.
"""

import os
import signal
import sys
import time

import dbus
import dbus.bus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"
CONTROL = "org.tarvelle.test.FakeLogind"


class FakeLogind(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.calls = []
        self.open_locks = set()
        self.released_at = []
        self.refuse = False
        self.reboots = []
        self.refuse_reboot = False

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        self.calls.append((str(what), str(who), str(why), str(mode)))
        if self.refuse:
            raise dbus.exceptions.DBusException(
                "Access denied", name="org.freedesktop.DBus.Error.AccessDenied")
        read_end, write_end = os.pipe()
        self.open_locks.add(read_end)
        GLib.io_add_watch(read_end, GLib.PRIORITY_DEFAULT,
                          GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, self._released)
        lock = dbus.types.UnixFd(write_end)  # holds a duplicate of its own
        os.close(write_end)
        return lock

    def _released(self, read_end, _condition):
        # Nothing is ever written to a lock: any wake-up is its last holder closing it.
        self.open_locks.discard(read_end)
        self.released_at.append(int(time.time() * 1000))
        os.close(read_end)
        return False

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForShutdown(self, start):
        pass

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def Reboot(self, interactive):
        self.reboots.append((int(time.time() * 1000), bool(interactive)))
        if self.refuse_reboot:
            raise dbus.exceptions.DBusException(
                "Interactive authentication required.",
                name="org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def EmitPrepareForShutdown(self, start):
        self.PrepareForShutdown(start)

    @dbus.service.method(CONTROL, in_signature="", out_signature="a(xb)")
    def RebootCalls(self):
        return dbus.Array(self.reboots, signature="(xb)")

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def RefuseReboot(self, refuse):
        self.refuse_reboot = bool(refuse)

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def EmitPrepareForSleep(self, start):
        self.PrepareForSleep(start)

    @dbus.service.method(CONTROL, in_signature="", out_signature="a(ssss)")
    def InhibitCalls(self):
        return dbus.Array(self.calls, signature="(ssss)")

    @dbus.service.method(CONTROL, in_signature="", out_signature="u")
    def OpenLocks(self):
        return len(self.open_locks)

    @dbus.service.method(CONTROL, in_signature="", out_signature="ax")
    def ReleaseTimes(self):
        return dbus.Array(self.released_at, signature="x")

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def RefuseInhibit(self, refuse):
        self.refuse = bool(refuse)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fake_logind.py BUS_ADDRESS")
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    bus.set_exit_on_disconnect(True)
    service = FakeLogind(bus)
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("READY", flush=True)
    loop.run()
    del name, service


if __name__ == "__main__":
    main()
