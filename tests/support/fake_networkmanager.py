#!/usr/bin/python3
"""Stands in for NetworkManager on a private bus, for tests.

Usage: fake_networkmanager.py BUS_ADDRESS DEVICE

NetworkManager cannot run in a test: it would take the machine's own network.
This answers the few methods and properties the recovery ladder asks of it
(the primary connection, its device and that device's interface, Reapply and
ActivateConnection) and records every call; a test sets how it answers and
reads the calls through org.tarvelle.test.FakeNetworkManager on the manager's
object. Prints READY once the name is owned; ends on SIGTERM or when the bus
goes away.
"""

import signal
import sys
import time

import dbus
import dbus.bus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.NetworkManager"
MANAGER_PATH = "/org/freedesktop/NetworkManager"
ACTIVE_PATH = "/org/freedesktop/NetworkManager/ActiveConnection/1"
DEVICE_PATH = "/org/freedesktop/NetworkManager/Devices/2"
SETTINGS_PATH = "/org/freedesktop/NetworkManager/Settings/3"
MANAGER = "org.freedesktop.NetworkManager"
ACTIVE = "org.freedesktop.NetworkManager.Connection.Active"
DEVICE = "org.freedesktop.NetworkManager.Device"
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "org.tarvelle.test.FakeNetworkManager"


class State:
    def __init__(self, device):
        self.device = device
        # "ok", "refuse-reapply" (reactivation works), "refuse-all", "hang",
        # "no-primary"
        self.mode = "ok"
        self.calls = []

    def record(self, what):
        self.calls.append("%d %s" % (int(time.time() * 1000), what))


class Properties(dbus.service.Object):
    def __init__(self, bus, path, state, values):
        super().__init__(bus, path)
        self.state = state
        self.values = values

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply, error):
        value = self.values().get((str(interface), str(name)))
        if value is None:
            error(dbus.exceptions.DBusException(
                "No such property", name="org.freedesktop.DBus.Error.InvalidArgs"))
            return
        if self.state.mode == "hang":
            self.state.record("Get %s (not answered)" % name)
            return
        reply(value)


class Manager(Properties):
    def __init__(self, bus, state):
        super().__init__(bus, MANAGER_PATH, state, self._values)

    def _values(self):
        primary = "/" if self.state.mode == "no-primary" else ACTIVE_PATH
        return {(MANAGER, "PrimaryConnection"): dbus.ObjectPath(primary, variant_level=1)}

    @dbus.service.method(MANAGER, in_signature="ooo", out_signature="o")
    def ActivateConnection(self, connection, device, specific):
        self.state.record("ActivateConnection %s %s" % (connection, device))
        if self.state.mode == "refuse-all":
            raise dbus.exceptions.DBusException(
                "Connection is not available", name=MANAGER + ".UnknownConnection")
        return dbus.ObjectPath(ACTIVE_PATH)

    @dbus.service.method(MANAGER, in_signature="", out_signature="")
    def Restart(self):
        # No such method in NetworkManager; recorded should anything try.
        self.state.record("Restart")

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetMode(self, mode):
        self.state.mode = str(mode)

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def Calls(self):
        return dbus.Array(self.state.calls, signature="s")


class Active(Properties):
    def __init__(self, bus, state):
        super().__init__(bus, ACTIVE_PATH, state, lambda: {
            (ACTIVE, "Connection"): dbus.ObjectPath(SETTINGS_PATH, variant_level=1),
            (ACTIVE, "Devices"): dbus.Array([dbus.ObjectPath(DEVICE_PATH)], signature="o",
                                            variant_level=1),
        })


class Device(Properties):
    def __init__(self, bus, state):
        super().__init__(bus, DEVICE_PATH, state, lambda: {
            (DEVICE, "Interface"): dbus.String(state.device, variant_level=1),
        })

    @dbus.service.method(DEVICE, in_signature="a{sa{sv}}tu", out_signature="")
    def Reapply(self, connection, version, flags):
        self.state.record("Reapply %s" % DEVICE_PATH)
        if self.state.mode in ("refuse-reapply", "refuse-all"):
            raise dbus.exceptions.DBusException(
                "Can't reapply changes to 'ipv4.method'", name=DEVICE + ".IncompatibleConnection")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: fake_networkmanager.py BUS_ADDRESS DEVICE")
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    bus.set_exit_on_disconnect(True)
    state = State(sys.argv[2])
    objects = [Manager(bus, state), Active(bus, state), Device(bus, state)]
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("READY", flush=True)
    loop.run()
    del name, objects


if __name__ == "__main__":
    main()
