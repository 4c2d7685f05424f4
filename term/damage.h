#pragma once
// Which cells of a frame may differ from the frame before it: all of them, or only those in
// a few rectangles. The terminal is then sent, and compared over, just those cells.

#include <algorithm>
#include <span>
#include <vector>

#include "term/screen.h"

namespace term {

// A rectangle of screen cells.
struct Area {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    friend bool operator==(const Area&, const Area&) = default;
};

class Damage {
  public:
    // Anything may have changed: the safe default.
    Damage() = default;
    static Damage nothing() {
        Damage d;
        d.whole_ = false;
        return d;
    }

    bool whole() const { return whole_; }
    bool empty() const { return !whole_ && areas_.empty(); }
    std::span<const Area> areas() const { return areas_; }

    void addWhole() {
        whole_ = true;
        areas_.clear();
    }
    void add(Area a) {
        if (whole_) return;
        a = clipped(a);
        if (a.height <= 0 || a.width <= 0) return;
        if (std::find(areas_.begin(), areas_.end(), a) != areas_.end()) return;
        // Past a handful the rectangles cost more to walk than the screen does.
        if (areas_.size() >= MaxAreas) return addWhole();
        areas_.push_back(a);
    }
    void merge(const Damage& o) {
        if (o.whole_) return addWhole();
        for (const Area& a : o.areas_) add(a);
    }

  private:
    static constexpr std::size_t MaxAreas = 16;
    static Area clipped(Area a) {
        const int top = std::max(a.top, 0), left = std::max(a.left, 0);
        const int bottom = std::min(a.top + a.height, ScreenRows);
        const int right = std::min(a.left + a.width, ScreenCols);
        return {top, left, bottom - top, right - left};
    }

    bool whole_ = true;
    std::vector<Area> areas_;
};

}  // namespace term
