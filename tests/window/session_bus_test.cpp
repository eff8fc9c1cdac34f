/*
 * Checks when keep_dbus_from_launching_a_bus() sets DBUS_SESSION_BUS_ADDRESS and when it leaves it
 * unchanged. The fixture points the runtime folder and PATH at empty temporary folders and clears
 * the address, and each test then adds what its case needs. The environment belongs to the whole
 * process, so TearDown restores it for whatever runs next.
 */
#include "window/session_bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace cobble {
namespace {

namespace fs = std::filesystem;

// The environment the D-Bus library reads, set for one test and put back.
class SessionBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("session-bus-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "runtime");
        fs::create_directories(folder_ / "programs");
        // Saved before the first change; nullopt marks a variable that was unset, which TearDown
        // must unset rather than set to empty.
        for (const char* name : names) saved_[name] = read(name);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
        setenv("PATH", (folder_ / "programs").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : names) {
            if (saved_[name]) {
                setenv(name, saved_[name]->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        fs::remove_all(folder_);
    }

    static std::optional<std::string> read(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    static constexpr const char* names[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"};
    fs::path folder_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(SessionBusTest, WithNoBusAndNoLauncherTheBusIsLookedForInTheRuntimeFolder) {
    // Changing PATH cannot hide a launcher at this absolute path.
    if (fs::exists("/usr/bin/dbus-launch")) GTEST_SKIP() << "dbus-launch is installed here";
    keep_dbus_from_launching_a_bus();
    EXPECT_EQ(read("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + (folder_ / "runtime" / "bus").string());
}

TEST_F(SessionBusTest, ABusToBeFoundIsLeftToTheLibrary) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere/else", 1);
    keep_dbus_from_launching_a_bus();
    EXPECT_EQ(read("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/somewhere/else");

    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // An ordinary file takes the socket's place: the case needs only something at this path.
    std::ofstream(folder_ / "runtime" / "bus").put('\n');
    keep_dbus_from_launching_a_bus();
    EXPECT_EQ(read("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
}

TEST_F(SessionBusTest, AnInstalledLauncherIsLeftToLaunchOne) {
    const fs::path launcher = folder_ / "programs" / "dbus-launch";
    std::ofstream(launcher) << "#!/bin/sh\n";
    // A file created by a stream has no execute permission, which a program found through PATH
    // needs.
    fs::permissions(launcher, fs::perms::owner_all);
    keep_dbus_from_launching_a_bus();
    EXPECT_EQ(read("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
}

}  // namespace
}  // namespace cobble
