#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pixels/pages_ahead.h"
#include "pixels/picture.h"

namespace cobble {

// The rows of a picture being decoded, compared with a picture the file is
// likely to hold as they come. While they equal its rows they are only
// compared: a buffer of its own is allocated at the first row that differs,
// with the equal rows before it copied over, so that decoding a file whose
// pixels are already held allocates no picture. A likely picture of another
// size is not compared. A picture's own buffer has its pages mapped ahead of
// the rows (pages_ahead.h).
class SharedRows {
public:
    SharedRows(int width, int height, const Picture& likely);

    std::size_t row_bytes() const { return std::size_t(width_) * 4; }

    // Where row `y` is decoded to.
    std::uint8_t* row(int y) { return out_ ? out_->pixel(0, y) : row_.data(); }

    // Row `y` has been decoded to row(y); rows come in order.
    void done(int y);

    // The picture: likely's, when every row equalled its own.
    Picture picture() &&;

private:
    void allocate();

    int width_;
    int height_;
    const Picture* likely_;
    std::vector<std::uint8_t> row_;
    std::optional<PictureWriter> out_;
    // Declared after out_, so that its thread stops before out_ goes.
    std::optional<PagesAhead> ahead_;
};

}  // namespace cobble
