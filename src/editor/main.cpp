// Cobble-kit: lays picture parts on a fixed canvas, driven by mouse and keys.

#include <cstdio>
#include <exception>

#include "canvas/canvas.h"
#include "editor/editor_state.h"
#include "editor/keys.h"
#include "editor/part_commands.h"
#include "editor/pointer.h"
#include "editor/startup.h"
#include "picture/merged_redraws.h"
#include "window/application.h"
#include "window/session_bus.h"
#include "window/window.h"

int main(int argc, char** argv) {
    using namespace cobble;
    try {
        // Before any thread starts: it may set an environment variable.
        keep_dbus_from_launching_a_bus();
        // The parts' files are read while the window is made.
        StartupReads reads;
        Application application(argc, argv);
        application.identify_as("cobble-kit", ":/icons");
        Canvas canvas(Color{0xfd, 0xf5, 0xe6, 0xff});
        Window root("Cobble-kit", canvas);
        create_version_label(canvas);

        // Parts are read before the window is shown, so a start-up failure
        // leaves no window behind.
        EditorState state(canvas);
        create_startup_parts(state, reads);

        canvas.on_press([&state](const PointerEvent& event) { on_click(state, event); });
        canvas.on_drag([&state](const PointerEvent& event) { on_drag(state, event); });
        canvas.on_resolution_change([&state] { redraw_shown_parts(state); });
        root.on_key([&state](const KeyEvent& event) { on_key(state, event); });
        // Input changes the parts at once; what it asked to be redrawn is
        // drawn once the input that has come is handled.
        const MergedRedraws merged(state.redraws);
        application.on_idle([&state] { state.redraws.flush(); });

        root.show();
        return application.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cobble-kit: %s\n", error.what());
        return 1;
    }
}
