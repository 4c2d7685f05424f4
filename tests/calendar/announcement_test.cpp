#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar_desk.h"

namespace {

using caltest::Desk;

constexpr const char* Waiting = "You have a message waiting for TODAY";

int announcements(Desk& desk) {
    int n = 0;
    for (const auto& b : desk.t->boxes())
        if (b.text == Waiting && b.title == "Calendar Message" && b.type == engine::box::Ok) ++n;
    return n;
}

TEST(TodaysNote, IsAnnouncedAtStartUpBeforeTheDayNumbersAppear) {
    // 15 June 1993 lies in cell 16.
    Desk desk({1993, 6, 15});
    desk.home.write("DATES.DAT", "06-15-93.016\r\n");
    std::vector<std::string> captionsAtBox;
    int markAtBox = -1;
    // Watching the box as it opens; with no answer queued the OK box closes by itself.
    desk.t->engine().setModalObserver([&](const engine::ModalBox& box) {
        EXPECT_EQ(box.text, Waiting);
        EXPECT_EQ(box.title, "Calendar Message");
        engine::Form& f = desk.t->engine().form("Calen");
        for (int i = 0; i < 42; ++i)
            captionsAtBox.push_back(f.get<engine::Label>("l1", i).caption());
        markAtBox = f.get<engine::Label>("l1", 16).foreColor();
    });
    desk.start();
    EXPECT_EQ(captionsAtBox, std::vector<std::string>(42));
    EXPECT_EQ(markAtBox, 12);
    EXPECT_EQ(desk.cell(16).caption(), "15");
}

struct Rule {
    const char* why;
    std::string list;
    std::vector<std::string> buttons;
    int expected;
};

// Announcements of the last Load, at start-up or after the last step button.
TEST(TodaysNote, FollowsTheListOrderAndTheLastMarkedCell) {
    const Rule rules[] = {
        {"today's note", "06-15-93.016\r\n", {}, 1},
        {"once per line of today", "06-15-93.016\r\n06-15-93.016\r\n", {}, 2},
        {"no note for today", "06-14-93.015\r\n", {}, 0},
        {"today's note, another month shown", "06-15-93.016\r\n", {"MonFbut"}, 0},
        {"back on today's month", "06-15-93.016\r\n", {"MonFbut", "MonBbut"}, 1},
        // A line of the shown month earlier in the list leaves its cell marked for today's.
        {"July's mark before today's line", "07-04-93.007\r\n06-15-93.016\r\n", {"MonFbut"}, 1},
        {"July's mark after today's line", "06-15-93.016\r\n07-04-93.007\r\n", {"MonFbut"}, 0},
        // The year in today's text is the system's, not the shown one.
        {"same day of another year", "06-15-94.016\r\n", {}, 0},
    };
    for (const Rule& r : rules) {
        Desk desk({1993, 6, 15});
        desk.home.write("DATES.DAT", r.list);
        desk.start();
        for (const std::string& b : r.buttons) {
            desk.t->clearBoxes();
            desk.click(b);
        }
        EXPECT_EQ(announcements(desk), r.expected) << r.why;
    }
}

TEST(TodaysNote, ComesAgainWithTheWindowsLoadNotWithHideAndShow) {
    Desk desk({1993, 6, 15});
    desk.home.write("DATES.DAT", "06-15-93.016\r\n");
    desk.start();
    desk.t->click("Ccswitch.Command2");
    desk.t->click("Ccswitch.Command1");
    EXPECT_EQ(announcements(desk), 1);
    desk.click("yerFbut");
    EXPECT_EQ(announcements(desk), 1);
    desk.click("yerBbut");
    EXPECT_EQ(announcements(desk), 2);
}

}  // namespace
