#pragma once

namespace cobble {

// Where no D-Bus session bus is to be found and dbus-launch is not installed,
// points the D-Bus library at the place the session bus would be, so that it
// does not try to launch one; otherwise changes nothing.
//
// The first window shown starts the accessibility bridge, which connects to
// the session bus. With none to be found, libdbus forks the process to run
// dbus-launch, which fails where it is not installed, and the fork of a
// process that holds large pictures costs tens of milliseconds.
//
// It sets an environment variable, so it must come before any other thread
// is started.
void keep_dbus_from_launching_a_bus();

}  // namespace cobble
