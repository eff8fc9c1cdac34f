#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "canvas/canvas.h"
#include "picture/redraws.h"
#include "pixels/looked_picture.h"
#include "pixels/picture.h"

namespace cobble {

struct DrawRequest;

// A picture read from its file by read_png() just now, so that a part made
// from it need not read the file again.
struct JustRead {
    Picture picture;
    // Whether drawing the part keeps its resampled picture for the redraws
    // that follow (render.h). One is kept for the whole editor, so it is not
    // worth its work for a part that another part is made after at once.
    bool keep_resampled = true;
};

// One picture placed on the canvas: the picture as read from its file, its
// current look, its size factors, its angle, the place of its centre, and the
// canvas item that shows it. It borrows the canvas and the redraw service
// (Redraws), which outlive it.
//
// Every operation that changes the look, size, turn or place ends with
// update_image(), which rebuilds the shown picture from `current` at full
// resolution, so repeated scaling and turning never compound losses. A look
// is data beside the pixels as read (LookedPicture): the redraw applies it to
// each source pixel it reads, so a fill or a brightness step takes no memory
// of the picture's size.
class Part {
public:
    // Reads `filename` and shows it on `canvas`, centred at (x, y), on top of
    // the stacking order. Throws when the file cannot be read or the picture
    // cannot be drawn at these factors, or when memory runs short; no item is
    // created then. `likely` is what the file held when it was read before,
    // if it was: while the file still holds it, `original` shares its pixels.
    Part(Canvas& canvas, Redraws& redraws, const std::filesystem::path& filename, int x, int y, double scale_x = 0.5,
         double scale_y = 0.5, const Picture& likely = Picture());
    // As above, showing `read`, what `filename` holds; the file is not read.
    Part(Canvas& canvas, Redraws& redraws, std::filesystem::path filename, int x, int y, double scale_x, double scale_y,
         JustRead read);

    // A copy of `source`, `dx` and `dy` pixels right and down of it, on top,
    // on the same canvas and service: its file read again (while it holds
    // what `source` was read from, the copy's `original` shares its pixels),
    // with the size factors, angle and look of `source` as they stand (its
    // `current`, pixels and look). Drawn at once, merging or not.
    // Throws as the constructors do, and no copy is made then.
    static std::unique_ptr<Part> copy_of(const Part& source, int dx, int dy);

    // The redraw pipeline: resample `current` to the target size, turn it by
    // `angle`, and show it centred at (x, y); only the pixels that lie on the
    // canvas are computed, while the item keeps the whole rectangle. Throws,
    // before anything reaches the canvas, when the target size is below one
    // pixel or over the limits, or when its memory does not fit the budget
    // (memory_budget.h); the item then keeps its previous picture and place.
    //
    // While a MergedRedraws lives, the redraw waits for Redraws::flush(): the
    // sizes are checked at once, with the same error, and a redraw that would
    // succeed is remembered as the one to show, so that one redraw shows
    // what the last of several succeeding ones would.
    void update_image();

    // A part that goes away takes its item off the canvas with it, and its
    // waiting redraw off the service.
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    void move(int dx, int dy);
    void rotate(int da);
    void resize(double factor);
    void resize_x(double factor);
    void resize_y(double factor);
    // A fill of `original` (see Look): it replaces the look, brightness
    // steps included.
    void tint_color(Color color);
    // A brightness step of `factor` (0.9 or 1.1) on the current look.
    void step_brightness(double factor);

    bool contains(ItemId item) const;
    void bring_to_front();
    void send_to_back();

    // Takes the part's item off the canvas, as deleting it does; its waiting
    // redraw goes with it, so nothing of it is drawn at the next flush.
    // The part keeps its fields, its look and its display picture.
    void detach();
    // Brings a detached part back: the look resets to `original`, the centre
    // moves 10 pixels right and down, and a new item is created on top. A
    // part whose target size is below one pixel is drawn at least one pixel
    // wide and high this once, so that it is never lost.
    void recreate();

    // Pictures share their pixels: `current` holds those of `original` and
    // the look, and copies and restored parts share them.
    const std::filesystem::path filename;
    const Picture original;
    LookedPicture current;
    int angle = 0;  // 0 to 359, counter-clockwise on screen
    double scale_x;
    double scale_y;
    Canvas& canvas;
    int x;
    int y;
    std::optional<DisplayImage> tkimg;
    std::optional<ItemId> id;

private:
    friend class Redraws;

    // copy_of().
    Part(const Part& source, int dx, int dy);

    // What a redraw shows.
    struct Fields {
        int x = 0;
        int y = 0;
        int angle = 0;
        double scale_x = 1;
        double scale_y = 1;
        LookedPicture current;
    };
    Fields fields() const { return {x, y, angle, scale_x, scale_y, current}; }
    DrawRequest request(const Fields& drawn, double ratio) const;
    void redraw(const Fields& drawn, bool at_least_one_pixel, bool keep_resampled = true);
    // The flush's redraw of the part, from its waiting fields.
    void draw_waiting();
    // Takes the waiting redraw off the service, undrawn.
    void forget_waiting();
    // `look` in place of the current one, redrawn. Like any other field, it
    // stays when its redraw fails: it takes no memory of its own.
    void change_look(std::string_view action, const Look& look);

    // The redraw to show at the next Redraws::flush().
    std::optional<Fields> waiting_;

    Redraws& redraws_;
};

}  // namespace cobble
