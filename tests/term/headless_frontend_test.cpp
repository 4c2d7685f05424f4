#include "term/headless_frontend.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using term::HeadlessFrontEnd;
using term::InputEvent;
using term::KeyEvent;

TEST(HeadlessFrontEnd, HandsOutScriptedEventsInOrderThenCallsTheIdleHook) {
    HeadlessFrontEnd front;
    std::vector<std::optional<std::chrono::nanoseconds>> idleCalls;
    front.setIdleHook([&](std::optional<std::chrono::nanoseconds> t) { idleCalls.push_back(t); });
    front.push(KeyEvent{term::Key::Char, 'a', 0});
    front.push(term::ResizeEvent{60, 100});
    EXPECT_EQ(front.waitEvent(1s), InputEvent(KeyEvent{term::Key::Char, 'a', 0}));
    EXPECT_EQ(front.waitEvent(std::nullopt), InputEvent(term::ResizeEvent{60, 100}));
    EXPECT_TRUE(idleCalls.empty());
    EXPECT_EQ(front.waitEvent(250ms), std::nullopt);
    EXPECT_EQ(front.waitEvent(std::nullopt), std::nullopt);
    ASSERT_EQ(idleCalls.size(), 2u);
    EXPECT_EQ(idleCalls[0], std::chrono::nanoseconds(250ms));
    EXPECT_EQ(idleCalls[1], std::nullopt);
}

TEST(HeadlessFrontEnd, EventQueuedByTheIdleHookIsReturnedAtOnce) {
    HeadlessFrontEnd front;
    front.setIdleHook([&](auto) { front.push(KeyEvent{term::Key::Enter, 0, 0}); });
    EXPECT_EQ(front.waitEvent(1s), InputEvent(KeyEvent{term::Key::Enter, 0, 0}));
}

TEST(HeadlessFrontEnd, KeepsTheLastFrameAndDumpsTextAndColours) {
    HeadlessFrontEnd front;
    term::ScreenBuffer frame;
    frame.fill({0xB0, term::makeAttr(7, 4)});
    frame.at(0, 0) = {0xC9, term::makeAttr(15, 1)};
    frame.at(0, 1) = {'A', term::makeAttr(14, 0)};
    frame.at(49, 79) = {0x00, term::makeAttr(0, 7)};
    front.present(term::ScreenBuffer{});
    front.present(frame);
    EXPECT_EQ(front.frameCount(), 2);
    EXPECT_EQ(front.frame(), frame);

    const std::string text = front.text();
    const std::string shade = "\u2591";
    std::string row1;
    for (int i = 0; i < 80; ++i) row1 += shade;
    EXPECT_EQ(text.substr(0, text.find('\n')), "\u2554A" + row1.substr(0, 78 * shade.size()));
    EXPECT_EQ(front.rowText(1), row1);
    EXPECT_EQ(front.rowText(0, 0, 2), "\u2554A");
    EXPECT_EQ(front.rowText(49, 78), shade + " ");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 50);

    const std::string colours = front.colourMap();
    EXPECT_EQ(colours.substr(0, 6), "1F0E47");
    EXPECT_EQ(colours.substr(colours.size() - 3), "70\n");
    EXPECT_EQ(colours.size(), 50u * 161u);
}

TEST(HeadlessFrontEnd, RecordsBellsClipboardAndTerminalHandOver) {
    HeadlessFrontEnd front;
    front.bell();
    front.bell();
    front.exportClipboard("line\r\n");
    front.releaseTerminal();
    EXPECT_TRUE(front.released());
    front.reclaimTerminal();
    EXPECT_FALSE(front.released());
    EXPECT_EQ(front.bellCount(), 2);
    EXPECT_EQ(front.clipboardExports(), std::vector<std::string>{"line\r\n"});
}

}  // namespace
