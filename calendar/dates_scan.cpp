#include "calendar/dates_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace calendar {

namespace {

constexpr char CtrlZ = 26;
// A block fits the processor's second-level cache, so it is searched while the read has left
// it there.
constexpr std::size_t Block = std::size_t{1} << 18;
// The start of a line carried over to the next block; a longer one keeps its first eight and
// its last eight characters: a line is looked at for its first eight and last three, and
// what is kept stays longer than an entry.
constexpr std::size_t CarryMax = 64;
constexpr std::size_t Head = 8;
constexpr std::size_t Tail = 8;

bool lineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

bool isDatesEntry(std::string_view line) {
    if (line.size() != 12) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char want = i == 2 || i == 5 ? '-' : i == 8 ? '.' : '0';
        if (want == '0' ? (line[i] < '0' || line[i] > '9') : line[i] != want) return false;
    }
    return true;
}

DatesScanner::DatesScanner(std::span<const LinePattern> patterns, Line line)
    : line_(std::move(line)), buffer_(std::make_unique_for_overwrite<char[]>(CarryMax + Block)) {
    for (const LinePattern& p : patterns) {
        bool usable =
            p[0] != '?' && p[1] != '?' && p[6] != '?' && p[7] != '?' &&
            std::none_of(p.begin(), p.end(), [](char c) { return lineEnd(c) || c == CtrlZ; });
        if (!usable) continue;
        patterns_.push_back(p);
        Key k{p[0], p[1], p[6], p[7]};
        if (std::none_of(keys_.begin(), keys_.end(), [&](const Key& o) {
                return o.m0 == k.m0 && o.m1 == k.m1 && o.y0 == k.y0 && o.y1 == k.y1;
            }))
            keys_.push_back(k);
    }
}

std::span<std::byte> DatesScanner::space() {
    return std::as_writable_bytes(std::span(buffer_.get() + carry_, Block));
}

bool DatesScanner::take(std::size_t n) {
    if (ended_) return false;
    const char* text = buffer_.get();
    std::size_t size = carry_ + std::min(n, Block);
    bool more = true;
    if (const void* z = std::memchr(text + carry_, CtrlZ, size - carry_)) {
        size = static_cast<std::size_t>(static_cast<const char*>(z) - text);
        more = false;
    }
    std::size_t complete = size;
    while (complete > 0 && !lineEnd(text[complete - 1])) --complete;
    if (complete > 0) {
        scan(text, complete);
        longLine_ = false;
    }
    std::size_t rest = size - complete;
    if (rest > CarryMax) {
        std::memmove(buffer_.get(), text + complete, Head);
        std::memmove(buffer_.get() + Head, text + size - Tail, Tail);
        carry_ = Head + Tail;
        longLine_ = true;
    } else {
        std::memmove(buffer_.get(), text + complete, rest);
        carry_ = rest;
    }
    if (!more) lastLine();
    return more;
}

void DatesScanner::finish() {
    if (!ended_) lastLine();
}

void DatesScanner::lastLine() {
    ended_ = true;
    std::string_view rest(buffer_.get(), carry_);
    if (!longLine_ && isDatesEntry(rest) && matches(rest)) line_(rest);
    carry_ = 0;
}

bool DatesScanner::matches(std::string_view head) const {
    return std::any_of(patterns_.begin(), patterns_.end(), [&](const LinePattern& p) {
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i] != '?' && p[i] != head[i]) return false;
        return true;
    });
}

// A line may begin at `at`, whose month and year are those of a pattern; the line is handed
// on if it does begin there and its first eight characters are those of a pattern.
void DatesScanner::check(const char* text, std::size_t at) {
    if (at > 0 && !lineEnd(text[at - 1])) return;
    std::size_t e = at;
    while (!lineEnd(text[e])) ++e;  // the block ends in a line end
    std::string_view line(text + at, e - at);
    if (line.size() >= Head && matches(line)) line_(line);
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
#define ZEL_WIDE __attribute__((target("avx2")))

ZEL_WIDE inline __m256i bytesAt(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The places among the 32 from p at which one of K keys stands.
template <int K>
ZEL_WIDE inline __m256i hitsAt(const char* p, const __m256i (&want)[K][4]) {
    const __m256i c0 = bytesAt(p), c1 = bytesAt(p + 1), c6 = bytesAt(p + 6), c7 = bytesAt(p + 7);
    __m256i hit = _mm256_setzero_si256();
    for (int k = 0; k < K; ++k)
        hit = _mm256_or_si256(
            hit, _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(c0, want[k][0]),
                                                   _mm256_cmpeq_epi8(c1, want[k][1])),
                                  _mm256_and_si256(_mm256_cmpeq_epi8(c6, want[k][2]),
                                                   _mm256_cmpeq_epi8(c7, want[k][3]))));
    return hit;
}

// From `at` on, 64 places at a time while they lie before `places`: the first 64 among which
// one of K keys stands, as bits, with `at` left at them; 0 when there are none. Nothing is
// called in the loop, so the spread keys stay in the processor's registers.
template <int K>
ZEL_WIDE std::uint64_t nextHitsWide(const char* text, std::size_t& at, std::size_t places,
                                    const char (*keys)[4]) {
    __m256i want[K][4];
    for (int k = 0; k < K; ++k)
        for (int i = 0; i < 4; ++i) want[k][i] = _mm256_set1_epi8(keys[k][i]);
    for (; at + 64 <= places; at += 64) {
        const __m256i low = hitsAt<K>(text + at, want), high = hitsAt<K>(text + at + 32, want);
        const __m256i any = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(any, any)) continue;
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
               std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
    }
    return 0;
}
#undef ZEL_WIDE
#endif

// Tells `found`, in order, each place from 0 on at which one of K keys stands, as far as the
// processor's wide comparisons take it; returns where it stopped (the rest is for the caller).
template <int K, typename Found>
std::size_t findKeys(const char* text, std::size_t places, const char (*keys)[4], Found& found) {
    std::size_t at = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (!wide) return at;
    for (std::uint64_t bits; (bits = nextHitsWide<K>(text, at, places, keys)) != 0; at += 64)
        for (; bits != 0; bits &= bits - 1)
            found(at + static_cast<std::size_t>(std::countr_zero(bits)));
#endif
    return at;
}

}  // namespace

// The lines in [0, end), which ends in a line end. A line that matters has a month at its
// first two characters and a year at its seventh and eighth, so every place in the block is
// tested for those four characters of each pattern at once; the few places that pass are
// looked at closely.
void DatesScanner::scan(const char* text, std::size_t end) {
    if (keys_.empty() || end <= Head) return;
    const std::size_t places = end - Head;  // a line of eight characters before its line end
    char keys[4][4] = {};
    for (std::size_t k = 0; k < keys_.size() && k < 4; ++k)
        keys[k][0] = keys_[k].m0, keys[k][1] = keys_[k].m1, keys[k][2] = keys_[k].y0,
        keys[k][3] = keys_[k].y1;
    auto found = [&](std::size_t at) { check(text, at); };
    std::size_t at = 0;
    switch (keys_.size()) {
        case 1:
            at = findKeys<1>(text, places, keys, found);
            break;
        case 2:
            at = findKeys<2>(text, places, keys, found);
            break;
        case 3:
            at = findKeys<3>(text, places, keys, found);
            break;
        case 4:
            at = findKeys<4>(text, places, keys, found);
            break;
        default:
            break;
    }
    for (; at < places; ++at) {
        const char* p = text + at;
        for (const Key& k : keys_)
            if (p[0] == k.m0 && p[1] == k.m1 && p[6] == k.y0 && p[7] == k.y1) {
                check(text, at);
                break;
            }
    }
}

}  // namespace calendar
