/*
 * Sets the bus address only when three checks all fail: the variable itself, a socket in the
 * runtime folder, and an installed dbus-launch.
 */
#include "window/session_bus.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace cobble {

namespace {

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Where libdbus looks for dbus-launch: its own folder, then the PATH.
bool dbus_launch_installed() {
    if (executable("/usr/bin/dbus-launch")) return true;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (!folder.empty() && executable(std::string(folder) + "/dbus-launch")) return true;
        // The last folder has no colon after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

void keep_dbus_from_launching_a_bus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset: user 1000 then gets /run/user/1000/bus.
    const std::string folder = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
    const std::string socket = folder + "/bus";
    std::error_code no_socket;
    // With the error code, a failed look-up counts as no socket instead of throwing.
    if (std::filesystem::exists(socket, no_socket) || dbus_launch_installed()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 0);
}

}  // namespace cobble
