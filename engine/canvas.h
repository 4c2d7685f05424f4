#pragma once
// Drawing into the composed frame: a rectangle of the screen buffer with its own origin,
// clipped to the area it may paint (a form's client area, or the whole screen).

#include <cstdint>
#include <string>
#include <string_view>

#include "term/screen.h"

namespace engine {

struct Rect {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;

    int bottom() const { return top + height; }  // one past the last row
    int right() const { return left + width; }   // one past the last column
    bool contains(int row, int col) const {
        return row >= top && row < bottom() && col >= left && col < right();
    }
    bool empty() const { return height <= 0 || width <= 0; }
    Rect intersect(const Rect& o) const;
    Rect inset(int by) const { return {top + by, left + by, height - 2 * by, width - 2 * by}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Shaded is a solid frame's look while its window is not the one the keyboard works in.
enum class Line : unsigned char { Single, Double, Solid, Shaded };

class Canvas {
  public:
    // origin is where (0, 0) of this canvas lies on the screen; clip is in screen cells.
    Canvas(term::ScreenBuffer& screen, Rect origin, Rect clip);

    int height() const { return area_.height; }
    int width() const { return area_.width; }
    Rect screenArea() const { return area_; }  // this canvas in screen cells
    Rect clip() const { return clip_; }
    term::ScreenBuffer& screen() const { return *screen_; }

    void put(int row, int col, std::uint8_t ch, std::uint8_t attr) const;
    void setAttr(int row, int col, std::uint8_t attr) const;
    // Writes up to maxWidth bytes (all when negative) and returns how many were written.
    int text(int row, int col, std::string_view s, std::uint8_t attr, int maxWidth = -1) const;
    void fill(Rect r, std::uint8_t ch, std::uint8_t attr) const;
    void fillAll(std::uint8_t attr) const { fill({0, 0, height(), width()}, ' ', attr); }
    void box(Rect r, Line line, std::uint8_t attr) const;
    // A canvas for a part of this one, clipped to both.
    Canvas sub(Rect r) const;

  private:
    term::ScreenBuffer* screen_;
    Rect area_;
    Rect clip_;
};

// A caption as shown: "&" marks the next letter as the access key and is not shown; "&&"
// shows one "&".
std::string shownCaption(std::string_view raw);
int accessKeyPosition(std::string_view raw);  // in the shown text, -1 without one
char accessKeyLetter(std::string_view raw);   // upper case, 0 without one

// Writes a caption, drawing its access letter in keyAttr; returns the cells written.
int drawAccessText(const Canvas& c, int row, int col, std::string_view raw, std::uint8_t attr,
                   std::uint8_t keyAttr, int maxWidth = -1);

}  // namespace engine
