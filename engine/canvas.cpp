#include "engine/canvas.h"

#include <algorithm>

#include "pc/ascii.h"

namespace engine {

Rect Rect::intersect(const Rect& o) const {
    int t = std::max(top, o.top), l = std::max(left, o.left);
    int b = std::min(bottom(), o.bottom()), r = std::min(right(), o.right());
    return {t, l, std::max(0, b - t), std::max(0, r - l)};
}

Canvas::Canvas(term::ScreenBuffer& screen, Rect origin, Rect clip)
    : screen_(&screen),
      area_(origin),
      clip_(clip.intersect(origin).intersect({0, 0, term::ScreenRows, term::ScreenCols})) {}

void Canvas::put(int row, int col, std::uint8_t ch, std::uint8_t attr) const {
    int r = area_.top + row, c = area_.left + col;
    if (clip_.contains(r, c)) screen_->at(r, c) = {ch, attr};
}

void Canvas::setAttr(int row, int col, std::uint8_t attr) const {
    int r = area_.top + row, c = area_.left + col;
    if (clip_.contains(r, c)) screen_->at(r, c).attr = attr;
}

int Canvas::text(int row, int col, std::string_view s, std::uint8_t attr, int maxWidth) const {
    int n = static_cast<int>(s.size());
    if (maxWidth >= 0) n = std::min(n, maxWidth);
    for (int i = 0; i < n; ++i) put(row, col + i, static_cast<std::uint8_t>(s[i]), attr);
    return std::max(n, 0);
}

void Canvas::fill(Rect r, std::uint8_t ch, std::uint8_t attr) const {
    for (int row = r.top; row < r.bottom(); ++row)
        for (int col = r.left; col < r.right(); ++col) put(row, col, ch, attr);
}

namespace {
struct LineSet {
    std::uint8_t tl, tr, bl, br, h, v;
};
constexpr LineSet Single{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr LineSet Double{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr LineSet Solid{0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB};
constexpr LineSet Shaded{0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1};

const LineSet& lineSet(Line line) {
    switch (line) {
        case Line::Single:
            return Single;
        case Line::Double:
            return Double;
        case Line::Solid:
            return Solid;
        case Line::Shaded:
            break;
    }
    return Shaded;
}
}  // namespace

void Canvas::box(Rect r, Line line, std::uint8_t attr) const {
    if (r.empty()) return;
    const LineSet& s = lineSet(line);
    int b = r.bottom() - 1, e = r.right() - 1;
    for (int col = r.left + 1; col < e; ++col) {
        put(r.top, col, line == Line::Solid ? 0xDF : s.h, attr);
        put(b, col, line == Line::Solid ? 0xDC : s.h, attr);
    }
    for (int row = r.top + 1; row < b; ++row) {
        put(row, r.left, s.v, attr);
        put(row, e, s.v, attr);
    }
    put(r.top, r.left, s.tl, attr);
    put(r.top, e, s.tr, attr);
    put(b, r.left, s.bl, attr);
    put(b, e, s.br, attr);
}

Canvas Canvas::sub(Rect r) const {
    Rect origin{area_.top + r.top, area_.left + r.left, r.height, r.width};
    return Canvas(*screen_, origin, clip_);
}

std::string shownCaption(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&' && i + 1 < raw.size()) ++i;
        out += raw[i];
    }
    return out;
}

int accessKeyPosition(std::string_view raw) {
    int shown = 0;
    for (std::size_t i = 0; i < raw.size(); ++i, ++shown) {
        if (raw[i] == '&' && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != '&') return shown;
        }
    }
    return -1;
}

char accessKeyLetter(std::string_view raw) {
    int pos = accessKeyPosition(raw);
    if (pos < 0) return 0;
    char c = shownCaption(raw)[static_cast<std::size_t>(pos)];
    return pc::upperAscii(c);
}

int drawAccessText(const Canvas& c, int row, int col, std::string_view raw, std::uint8_t attr,
                   std::uint8_t keyAttr, int maxWidth) {
    std::string shown = shownCaption(raw);
    int n = c.text(row, col, shown, attr, maxWidth);
    int pos = accessKeyPosition(raw);
    if (pos >= 0 && pos < n)
        c.put(row, col + pos, static_cast<std::uint8_t>(shown[static_cast<std::size_t>(pos)]),
              keyAttr);
    return n;
}

}  // namespace engine
