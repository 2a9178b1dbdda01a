// SPDX-License-Identifier: MIT
// What changed on screen from one frame's draw list to the next, as rectangles of pixels to redraw.
//
// The items of the two lists are lined up in order (an item that appears, goes or moves in the order is
// skipped over); every item that is not the same in both frames marks its rectangle in the old frame and in
// the new one. A pixel outside all marks is covered by the same items, alike and in the same order, in both
// frames, so it already shows the new frame. Items that cannot be drawn in parts with the same pixels (a
// scaled or mirrored copy, GUI items with their text) are kept whole inside any rectangle that meets them.
// Rectangles are merged where one pass over their union costs less than two.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/draw_list.hpp"

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    int64_t area() const { return empty() ? 0 : int64_t{w} * h; }
    friend bool operator==(PixelRect, PixelRect) = default;
};

class Damage {
  public:
    // The rectangles of a width x height screen where `list` differs from the list of the last call; the
    // whole screen on the first call, after forget(), or when the size, clear colour or camera scale
    // changed; none when nothing changed. `in_parts[i]` says whether sprite i may be drawn in parts.
    const std::vector<PixelRect>& update(const DrawList& list, const std::vector<uint8_t>& in_parts,
                                         int width, int height);
    // Whether `list` on a width x height screen is exactly the list of the last update (which then would
    // find nothing): a quick look that copies nothing, for the frames in which nothing moves.
    bool unchanged(const DrawList& list, int width, int height) const;
    // The screen's pixels are lost (a resize, a window uncovered): the next update is the whole screen.
    void forget() { known_ = false; }

  private:
    struct Item {
        const Sprite* image = nullptr;  // nullptr: a GUI item
        Rect dest;
        Color color;
        bool flip = false;
        DrawGui::Kind kind = DrawGui::Kind::box;
        bool pressed = false;
        std::string text;
        bool whole = false;  // drawn whole or not at all
        PixelRect bounds;    // the pixels it may touch
        bool same(const Item& o) const;
    };
    void collect(const DrawList& list, const std::vector<uint8_t>& in_parts);
    void mark(const PixelRect& r);
    bool merge_once();
    bool keep_whole_items_whole();

    std::vector<Item> last_, now_;
    std::size_t last_count_ = 0, now_count_ = 0;  // items in use (the rest keep their text buffers)
    std::vector<PixelRect> rects_;
    int width_ = 0, height_ = 0;
    Color clear_{};
    float pixels_per_unit_ = 0;
    bool known_ = false;
};

}  // namespace engine
