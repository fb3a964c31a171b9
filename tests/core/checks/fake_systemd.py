#!/usr/bin/python3
"""Plays systemd's unit states on a private bus, for the unit check's tests.

Usage: fake_systemd.py BUS_ADDRESS

Owns org.freedesktop.systemd1 and serves Manager.LoadUnit and each unit's
ActiveState, SubState and LoadState as systemd does: a unit that does not
exist loads as "not-found" and "inactive". A test sets a unit's states
through org.tarvelle.test.FakeSystemd.SetUnit on the manager's object.
Prints READY once the name is owned; ends on SIGTERM.
"""

import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.systemd1"
PATH = "/org/freedesktop/systemd1"
MANAGER = "org.freedesktop.systemd1.Manager"
UNIT = "org.freedesktop.systemd1.Unit"
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "org.tarvelle.test.FakeSystemd"


def unit_path(name):
    escaped = "".join(c if c.isalnum() else "_%02x" % ord(c) for c in name)
    return PATH + "/unit/" + escaped


class Unit(dbus.service.Object):
    def __init__(self, bus, name):
        super().__init__(bus, unit_path(name))
        self.states = {"ActiveState": "inactive", "SubState": "dead", "LoadState": "not-found"}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if interface != UNIT or prop not in self.states:
            raise dbus.exceptions.DBusException(
                "Unknown property", name="org.freedesktop.DBus.Error.UnknownProperty")
        return dbus.String(self.states[prop], variant_level=1)


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.units = {}

    def unit(self, name):
        if name not in self.units:
            self.units[name] = Unit(self.bus, name)
        return self.units[name]

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def LoadUnit(self, name):
        return dbus.ObjectPath(unit_path(str(name)) if self.unit(str(name)) else "/")

    @dbus.service.method(CONTROL, in_signature="sss")
    def SetUnit(self, name, active, sub):
        self.unit(str(name)).states = {"ActiveState": str(active), "SubState": str(sub),
                                       "LoadState": "loaded"}


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    manager = Manager(bus)
    name = dbus.service.BusName(SERVICE, bus)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("READY", flush=True)
    loop.run()
    del name, manager


if __name__ == "__main__":
    main()
