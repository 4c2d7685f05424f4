// A DOS program's screen and keys through one of our front ends.

#include "desktop/dos_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "term/headless_frontend.h"

namespace {

using term::Key;
namespace mod = term::mod;

// The words a PC keyboard's BIOS puts in its buffer (scan code high, character low), from
// the PC's reference tables, for every key a terminal can send: plain, with Shift, Ctrl and
// Alt. 0 stands for a combination that gives the program nothing.
struct KeyWords {
    std::uint16_t plain, shift, ctrl, alt;
};

void expectWords(const term::KeyEvent& plain, std::optional<term::KeyEvent> shifted,
                 const KeyWords& w) {
    auto got = [](term::KeyEvent k) { return desktop::biosKeyOf(k).value_or(0); };
    const std::string what =
        "key " + std::to_string(int(plain.key)) + " char " + std::to_string(int(plain.ch));
    auto with = [&](std::uint8_t mods) {
        term::KeyEvent k = plain;
        k.mods = mods;
        return k;
    };
    EXPECT_EQ(got(plain), w.plain) << what;
    EXPECT_EQ(got(shifted.value_or(with(mod::Shift))), w.shift) << what << " with Shift";
    EXPECT_EQ(got(with(mod::Ctrl)), w.ctrl) << what << " with Ctrl";
    EXPECT_EQ(got(with(mod::Alt)), w.alt) << what << " with Alt";
    if (shifted) {
        term::KeyEvent k = *shifted;
        k.mods = mod::Alt;
        EXPECT_EQ(got(k), w.alt) << what << " with Alt and Shift";
    }
}

TEST(DosScreen, EveryKeyGivesTheWordAPcKeyboardPutsInTheBuffer) {
    struct CharRow {
        char plain, shifted;  // what the terminal sends for the key, and with Shift
        KeyWords words;
    } chars[] = {
        {'a', 'A', {0x1E61, 0x1E41, 0x1E01, 0x1E00}}, {'b', 'B', {0x3062, 0x3042, 0x3002, 0x3000}},
        {'c', 'C', {0x2E63, 0x2E43, 0x2E03, 0x2E00}}, {'d', 'D', {0x2064, 0x2044, 0x2004, 0x2000}},
        {'e', 'E', {0x1265, 0x1245, 0x1205, 0x1200}}, {'f', 'F', {0x2166, 0x2146, 0x2106, 0x2100}},
        {'g', 'G', {0x2267, 0x2247, 0x2207, 0x2200}}, {'h', 'H', {0x2368, 0x2348, 0x2308, 0x2300}},
        {'i', 'I', {0x1769, 0x1749, 0x1709, 0x1700}}, {'j', 'J', {0x246A, 0x244A, 0x240A, 0x2400}},
        {'k', 'K', {0x256B, 0x254B, 0x250B, 0x2500}}, {'l', 'L', {0x266C, 0x264C, 0x260C, 0x2600}},
        {'m', 'M', {0x326D, 0x324D, 0x320D, 0x3200}}, {'n', 'N', {0x316E, 0x314E, 0x310E, 0x3100}},
        {'o', 'O', {0x186F, 0x184F, 0x180F, 0x1800}}, {'p', 'P', {0x1970, 0x1950, 0x1910, 0x1900}},
        {'q', 'Q', {0x1071, 0x1051, 0x1011, 0x1000}}, {'r', 'R', {0x1372, 0x1352, 0x1312, 0x1300}},
        {'s', 'S', {0x1F73, 0x1F53, 0x1F13, 0x1F00}}, {'t', 'T', {0x1474, 0x1454, 0x1414, 0x1400}},
        {'u', 'U', {0x1675, 0x1655, 0x1615, 0x1600}}, {'v', 'V', {0x2F76, 0x2F56, 0x2F16, 0x2F00}},
        {'w', 'W', {0x1177, 0x1157, 0x1117, 0x1100}}, {'x', 'X', {0x2D78, 0x2D58, 0x2D18, 0x2D00}},
        {'y', 'Y', {0x1579, 0x1559, 0x1519, 0x1500}}, {'z', 'Z', {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00}},
        {'1', '!', {0x0231, 0x0221, 0, 0x7800}},      {'2', '@', {0x0332, 0x0340, 0x0300, 0x7900}},
        {'3', '#', {0x0433, 0x0423, 0, 0x7A00}},      {'4', '$', {0x0534, 0x0524, 0, 0x7B00}},
        {'5', '%', {0x0635, 0x0625, 0, 0x7C00}},      {'6', '^', {0x0736, 0x075E, 0x071E, 0x7D00}},
        {'7', '&', {0x0837, 0x0826, 0, 0x7E00}},      {'8', '*', {0x0938, 0x092A, 0, 0x7F00}},
        {'9', '(', {0x0A39, 0x0A28, 0, 0x8000}},      {'0', ')', {0x0B30, 0x0B29, 0, 0x8100}},
        {'-', '_', {0x0C2D, 0x0C5F, 0x0C1F, 0x8200}}, {'=', '+', {0x0D3D, 0x0D2B, 0, 0x8300}},
        {'[', '{', {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00}}, {']', '}', {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00}},
        {';', ':', {0x273B, 0x273A, 0, 0x2700}},      {'\'', '"', {0x2827, 0x2822, 0, 0x2800}},
        {'`', '~', {0x2960, 0x297E, 0, 0x2900}},      {'\\', '|', {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00}},
        {',', '<', {0x332C, 0x333C, 0, 0x3300}},      {'.', '>', {0x342E, 0x343E, 0, 0x3400}},
        {'/', '?', {0x352F, 0x353F, 0, 0x3500}},      {' ', ' ', {0x3920, 0x3920, 0x3920, 0x3920}},
    };
    for (const CharRow& r : chars)
        expectWords({Key::Char, static_cast<std::uint8_t>(r.plain), 0},
                    term::KeyEvent{Key::Char, static_cast<std::uint8_t>(r.shifted), 0}, r.words);

    struct NamedRow {
        Key key;
        KeyWords words;
    } named[] = {
        {Key::Enter, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
        {Key::Escape, {0x011B, 0x011B, 0x011B, 0x0100}},
        {Key::Tab, {0x0F09, 0x0F00, 0x9400, 0xA500}},
        {Key::Backspace, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
        {Key::Up, {0x4800, 0x4800, 0x8D00, 0x9800}},
        {Key::Down, {0x5000, 0x5000, 0x9100, 0xA000}},
        {Key::Left, {0x4B00, 0x4B00, 0x7300, 0x9B00}},
        {Key::Right, {0x4D00, 0x4D00, 0x7400, 0x9D00}},
        {Key::Home, {0x4700, 0x4700, 0x7700, 0x9700}},
        {Key::End, {0x4F00, 0x4F00, 0x7500, 0x9F00}},
        {Key::PageUp, {0x4900, 0x4900, 0x8400, 0x9900}},
        {Key::PageDown, {0x5100, 0x5100, 0x7600, 0xA100}},
        {Key::Insert, {0x5200, 0x5200, 0x9200, 0xA200}},
        {Key::Delete, {0x5300, 0x5300, 0x9300, 0xA300}},
        {Key::F1, {0x3B00, 0x5400, 0x5E00, 0x6800}},
        {Key::F2, {0x3C00, 0x5500, 0x5F00, 0x6900}},
        {Key::F3, {0x3D00, 0x5600, 0x6000, 0x6A00}},
        {Key::F4, {0x3E00, 0x5700, 0x6100, 0x6B00}},
        {Key::F5, {0x3F00, 0x5800, 0x6200, 0x6C00}},
        {Key::F6, {0x4000, 0x5900, 0x6300, 0x6D00}},
        {Key::F7, {0x4100, 0x5A00, 0x6400, 0x6E00}},
        {Key::F8, {0x4200, 0x5B00, 0x6500, 0x6F00}},
        {Key::F9, {0x4300, 0x5C00, 0x6600, 0x7000}},
        {Key::F10, {0x4400, 0x5D00, 0x6700, 0x7100}},
        {Key::F11, {0x8500, 0x8700, 0x8900, 0x8B00}},
        {Key::F12, {0x8600, 0x8800, 0x8A00, 0x8C00}},
    };
    for (const NamedRow& r : named) expectWords({r.key, 0, 0}, std::nullopt, r.words);

    // Control characters as the terminal sends them (Ctrl+letter, Ctrl+@ as a NUL byte,
    // Ctrl+\ ] ^ _), the same with Alt as ESC before them, and text beyond ASCII, which a PC
    // types through Alt and the keypad.
    struct Sent {
        term::KeyEvent key;
        std::uint16_t word;
    } sent[] = {
        {{Key::Char, 1, mod::Ctrl}, 0x1E01},    {{Key::Char, 26, mod::Ctrl}, 0x2C1A},
        {{Key::Char, 0, mod::Ctrl}, 0x0300},    {{Key::Char, 0x1C, mod::Ctrl}, 0x2B1C},
        {{Key::Char, 0x1D, mod::Ctrl}, 0x1B1D}, {{Key::Char, 0x1E, mod::Ctrl}, 0x071E},
        {{Key::Char, 0x1F, mod::Ctrl}, 0x0C1F}, {{Key::Char, 3, mod::Ctrl | mod::Alt}, 0x2E00},
        {{Key::Char, 0x82, 0}, 0x0082},         {{Key::Char, 0xE1, mod::Shift}, 0x00E1},
    };
    for (const Sent& k : sent)
        EXPECT_EQ(desktop::biosKeyOf(k.key), k.word) << "char " << int(k.key.ch);
    // Every byte the decoder can hand over reaches the program as some word.
    for (int b = 0; b < 256; ++b) {
        if (b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1B || b == 0x7F)
            continue;  // these arrive as Backspace, Tab, Enter and Escape
        const auto mods = static_cast<std::uint8_t>(b < 0x20 ? mod::Ctrl : 0);
        EXPECT_TRUE(desktop::biosKeyOf({Key::Char, static_cast<std::uint8_t>(b), mods})) << b;
    }
}

TEST(DosScreen, A25RowScreenSitsInTheMiddleWithItsCursorReversed) {
    term::HeadlessFrontEnd fe;
    desktop::FrontEndDosScreen screen(fe);
    std::vector<std::uint16_t> cells(80 * 25, 0x0720);
    const char text[] = "HI";
    for (int i = 0; i < 2; ++i) cells[static_cast<std::size_t>(i)] = 0x1E00 | text[i];
    screen.show({.columns = 80, .rows = 25, .cells = cells, .cursorRow = 0, .cursorColumn = 2});
    const int top = desktop::FrontEndDosScreen::topRowFor(25);
    EXPECT_EQ(top, 12);
    EXPECT_EQ(fe.rowText(top, 0, 3), "HI ");
    EXPECT_EQ(fe.frame().at(top, 0).attr, 0x1E);
    EXPECT_EQ(fe.frame().at(top, 2).attr, 0x70) << "the cursor cell is drawn reversed";
    EXPECT_EQ(fe.rowText(top - 1), std::string(80, ' '));

    // The mouse comes back in the program's own rows.
    fe.push(term::MouseEvent{term::MouseAction::Press, term::MouseButton::Left, top + 3, 7});
    auto event = screen.poll(std::chrono::milliseconds(0));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, pc::DosTerminalEvent::Kind::Mouse);
    EXPECT_EQ(event->row, 3);
    EXPECT_EQ(event->column, 7);
    EXPECT_EQ(event->buttons, 1);

    fe.endInput();
    event = screen.poll(std::chrono::milliseconds(0));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, pc::DosTerminalEvent::Kind::Closed);
}

}  // namespace
