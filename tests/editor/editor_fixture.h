/*
 * Gives editor tests a canvas, an editor state and helpers that write picture files, place them as
 * parts and check the result. A test passes the path from picture() to add_part(), acts on state,
 * and can then call check_invariants(), which compares the part lists with the items on the
 * canvas. The files last as long as the fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "canvas/canvas.h"
#include "editor/editor_state.h"
#include "editor/startup.h"
#include "test_pictures.h"
#include "write_png.h"

namespace cobble {

// GoogleTest finds this by argument-dependent lookup, so it must stand in Rect's own namespace,
// cobble, not in cobble::test.
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << "}";
}

}  // namespace cobble

namespace cobble::test {

inline constexpr Color background{0xfd, 0xf5, 0xe6, 0xff};

// A canvas with its version label, an empty editor state, and a private folder
// for the pictures a test makes.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture() {
        // mkdtemp writes the unique name over the six X's, so it needs a mutable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "cobble-test-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        create_version_label(canvas);
        // The label is the only item so far, so the front of the order is its id.
        label = canvas.stacking_order().front();
    }
    ~EditorFixture() override { std::filesystem::remove_all(folder); }

    std::filesystem::path picture(const std::string& name, int width, int height, Color color = {200, 40, 40, 255}) {
        write_png(folder / name, flat_picture(width, height, color));
        return folder / name;
    }

    // Parts are held by pointer, so the returned reference stays valid when the vector grows.
    Part& add_part(const std::filesystem::path& file, int x, int y) {
        state.parts.push_back(std::make_unique<Part>(canvas, state.redraws, file, x, y));
        return *state.parts.back();
    }

    Rect shown(const Part& part) const { return canvas.bounds(*part.id); }

    // The editor's invariants: empty when they hold, or the first one broken.
    std::string check_invariants() const {
        std::set<const Part*> on_canvas, deleted;
        // A multiset, so that two parts sharing one item id count twice and fail to match the
        // canvas.
        std::multiset<ItemId> part_items;
        for (const auto& part : state.parts) {
            if (!on_canvas.insert(part.get()).second) return "a part is in parts twice";
            if (!part->id) return "a shown part has no item";
            if (!canvas.has_item(*part->id)) return "a shown part's item is not on the canvas";
            part_items.insert(*part->id);
        }
        for (const auto& part : state.deleted_parts) {
            if (!deleted.insert(part.get()).second) return "a part is in deleted_parts twice";
            if (on_canvas.count(part.get())) return "a part is both shown and deleted";
            if (part->id) return "a deleted part has an item";
        }
        if (state.selected && !on_canvas.count(state.selected)) return "the selection is not a shown part";
        const std::vector<ItemId> order = canvas.stacking_order();
        std::multiset<ItemId> canvas_items(order.begin(), order.end());
        part_items.insert(label);
        if (canvas_items != part_items) return "the canvas holds other items than the label and the shown parts";
        return "";
    }

    std::filesystem::path folder;
    // Declared before state, which is built on it and so is destroyed first.
    Canvas canvas{background};
    ItemId label = 0;
    EditorState state{canvas};
};

}  // namespace cobble::test
