/*
 * Compares each frame's draw list with a stored copy of the last one and gives the rectangles to
 * redraw. update() copies the new list into now_, walks it against last_, marks the bounds of what
 * differs, merges and widens the marks until they settle, then swaps the two lists. unchanged()
 * tests a list against the same stored copy without altering it, so its comparisons have to match
 * those of Item::same(). Both vectors hold valid items only up to their counts.
 */
#include "engine/render/damage.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// What one more rectangle costs against one pass over a larger one: a walk over the list and a call into
// the renderer, worth about this many pixels.
constexpr int64_t pass_cost = 64 * 64;
// More than this many rectangles are merged whatever they cover.
constexpr std::size_t max_rects = 16;
// How far ahead an item is looked for in the other list when the two differ.
constexpr std::size_t look_ahead = 8;

PixelRect united(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool meet(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Looser than meet(): a shared edge is enough. Spans 0 to 10 and 10 to 20 touch but do not meet.
bool touch(const PixelRect& a, const PixelRect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The whole pixels a rectangle may touch, with a margin for the renderer's rounding, on the screen.
PixelRect pixels_of(const Rect& r, int width, int height) {
    // With x 10.4 and width 5, the left edge is 10 - 2 = 8 and the right edge 16 + 2 = 18, before
    // clipping to the screen. A rectangle wholly off the screen comes out empty.
    constexpr float margin = 2;
    const float x0 = std::max(0.0f, std::floor(r.x) - margin), y0 = std::max(0.0f, std::floor(r.y) - margin);
    const float x1 = std::min(static_cast<float>(width), std::ceil(r.x + r.w) + margin);
    const float y1 = std::min(static_cast<float>(height), std::ceil(r.y + r.h) + margin);
    if (!(x1 > x0 && y1 > y0)) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

}  // namespace

// Only the fields of the item's own sort are compared, since a reused slot may still hold the
// others from an earlier frame.
bool Damage::Item::same(const Item& o) const {
    if (image != o.image || !same_bits(dest, o.dest)) return false;
    if (image) return flip == o.flip && same_bits(color, o.color);
    return kind == o.kind && pressed == o.pressed && text == o.text;
}

bool Damage::unchanged(const DrawList& list, int width, int height) const {
    // The counts are compared before the loops because these index last_ by positions in the new
    // list, and slots past last_count_ are stale.
    if (!known_ || width != width_ || height != height_ || !same_bits(list.clear, clear_) ||
        !same_bits(list.pixels_per_unit, pixels_per_unit_) ||
        last_count_ != list.sprites.size() + list.gui.size())
        return false;
    for (std::size_t i = 0; i < list.sprites.size(); ++i) {
        const DrawSprite& s = list.sprites[i];
        const Item& it = last_[i];
        if (it.image != s.sprite || !same_bits(it.dest, s.dest) || it.flip != s.flip_x ||
            !same_bits(it.color, s.color))
            return false;
    }
    for (std::size_t k = 0; k < list.gui.size(); ++k) {
        const DrawGui& g = list.gui[k];
        const Item& it = last_[list.sprites.size() + k];
        if (it.image || it.kind != g.kind || !same_bits(it.dest, g.rect) || it.pressed != g.pressed ||
            it.text != g.text)
            return false;
    }
    return true;
}

// Needs width_ and height_ already set for this frame, as the bounds are clipped to them.
void Damage::collect(const DrawList& list, const std::vector<uint8_t>& in_parts) {
    now_count_ = 0;
    auto next = [&]() -> Item& {
        if (now_count_ == now_.size()) now_.emplace_back();
        return now_[now_count_++];
    };
    for (std::size_t i = 0; i < list.sprites.size(); ++i) {
        const DrawSprite& s = list.sprites[i];
        Item& it = next();
        it.image = s.sprite;
        it.dest = s.dest;
        it.color = s.color;
        it.flip = s.flip_x;
        // A sprite without an entry in in_parts counts as whole.
        it.whole = !(i < in_parts.size() && in_parts[i]);
        it.bounds = pixels_of(s.dest, width_, height_);
    }
    for (const DrawGui& g : list.gui) {
        Item& it = next();
        it.image = nullptr;
        it.dest = g.rect;
        it.kind = g.kind;
        it.pressed = g.pressed;
        it.text.assign(g.text);
        it.whole = true;
        it.bounds = pixels_of(g.extent(), width_, height_);
    }
}

void Damage::mark(const PixelRect& r) {
    // An empty rectangle sits at 0, 0 and would stretch any union it joined to the screen's
    // corner.
    if (!r.empty()) rects_.push_back(r);
}

bool Damage::merge_once() {
    const std::size_t n = rects_.size();
    std::size_t best_a = n, best_b = n;
    int64_t best_waste = 0;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
            const PixelRect u = united(rects_[a], rects_[b]);
            // The pixels a union adds; negative when the two overlap enough. Two 100 x 100 squares
            // with a gap of 100 between them give 30000 - 20000 = 10000, above pass_cost, and stay
            // apart; with a gap of 20 they give 2000 and merge.
            const int64_t waste = u.area() - rects_[a].area() - rects_[b].area();
            const bool merge = touch(rects_[a], rects_[b]) || waste <= pass_cost;
            // Past max_rects every pair qualifies, and the least wasteful one is taken.
            if ((merge || n > max_rects) && (best_a == n || waste < best_waste)) {
                best_a = a;
                best_b = b;
                best_waste = waste;
            }
        }
    if (best_a == n) return false;
    rects_[best_a] = united(rects_[best_a], rects_[best_b]);
    // best_b is always above best_a, so erasing it does not shift the union just stored.
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_b));
    return true;
}

// A rectangle that grows may now meet an item already passed over, or another rectangle, so one
// pass is not enough; the result tells update() to go round again.
bool Damage::keep_whole_items_whole() {
    bool grown = false;
    for (std::size_t i = 0; i < now_count_; ++i) {
        const Item& it = now_[i];
        if (!it.whole || it.bounds.empty()) continue;
        for (PixelRect& r : rects_)
            if (meet(r, it.bounds) && !inside(it.bounds, r)) {
                r = united(r, it.bounds);
                grown = true;
            }
    }
    return grown;
}

const std::vector<PixelRect>& Damage::update(const DrawList& list, const std::vector<uint8_t>& in_parts,
                                             int width, int height) {
    const bool full = !known_ || width != width_ || height != height_ || !same_bits(list.clear, clear_) ||
                      !same_bits(list.pixels_per_unit, pixels_per_unit_);
    width_ = width;
    height_ = height;
    clear_ = list.clear;
    pixels_per_unit_ = list.pixels_per_unit;
    // Runs on a full redraw too, so that the next frame has a list to compare with.
    collect(list, in_parts);
    rects_.clear();
    if (full) {
        mark({0, 0, width, height});
    } else {
        std::size_t i = 0, j = 0;
        const std::size_t old_n = last_count_, new_n = now_count_;
        while (i < old_n && j < new_n) {
            if (last_[i].same(now_[j])) {
                ++i, ++j;
                continue;
            }
            // The list's end stands for "not found" in both searches.
            std::size_t in_old = old_n, in_new = new_n;
            for (std::size_t k = i + 1; k < std::min(old_n, i + 1 + look_ahead) && in_old == old_n; ++k)
                if (last_[k].same(now_[j])) in_old = k;
            for (std::size_t k = j + 1; k < std::min(new_n, j + 1 + look_ahead) && in_new == new_n; ++k)
                if (last_[i].same(now_[k])) in_new = k;
            // The nearer match wins, the old list on a tie. Old A B C against new A C: at B and C,
            // C is found one ahead in the old list, so only B is marked. Old A B against new B A:
            // the old A is marked here, B lines up, and the new A is marked after the loop.
            if (in_old != old_n && (in_new == new_n || in_old - i <= in_new - j)) {
                for (; i < in_old; ++i) mark(last_[i].bounds);  // gone from the new frame
            } else if (in_new != new_n) {
                for (; j < in_new; ++j) mark(now_[j].bounds);  // new in this frame
            } else {
                mark(last_[i++].bounds);
                mark(now_[j++].bounds);
            }
        }
        for (; i < old_n; ++i) mark(last_[i].bounds);
        for (; j < new_n; ++j) mark(now_[j].bounds);
        // Ends when no two rectangles touch and no whole item is cut. Growth stops at the latest
        // at the screen's edges, since all bounds are clipped to it.
        do {
            while (merge_once()) {
            }
        } while (keep_whole_items_whole());
    }
    // Swapping instead of copying keeps the text buffers of both lists for reuse.
    std::swap(last_, now_);
    last_count_ = now_count_;
    known_ = true;
    // The caller gets a reference to rects_, which the next update clears and refills.
    return rects_;
}

}  // namespace engine
