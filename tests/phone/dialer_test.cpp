// The dialer: the numbers DIAL and FORCE send, and the command line a real pseudo-terminal,
// mapped as COM2, receives; the line stays open until DROP, and a port that cannot be opened
// is one error box after which the window goes on.

#include "phone/dialer.h"

#include <gtest/gtest.h>

#include <string>

#include "tele_desk.h"

namespace {

using teletest::Desk;
using teletest::entry;
using teletest::Modem;

TEST(DialNumbers, DropTheLongDistancePartOnlyForTheLocalExchange) {
    struct Case {
        const char* config;
        std::string entryText;
        const char* dial;
        const char* force;
    };
    const Case cases[] = {
        {"1,2,555", entry("Pizza Shop", "1-555-010-0147"), "010-0147", "1-555-010-0147"},
        {"1,2,555", entry("Hotel", "1-444-010-0147"), "1-444-010-0147", "1-444-010-0147"},
        // The exchange is read from the configuration line's last three characters.
        {"1,2,212", entry("Hotel", "1-212-010-0184"), "010-0184", "1-212-010-0184"},
        // A number typed by hand, shorter than the field: the whole text is the number, and
        // its characters 3 to 5 are still compared.
        {"1,2,555", "0105551234", "0105551234", "0105551234"},
        {"1,2,555", "12555-99", "12555-99", "12555-99"},
        {"1,2,555", "99555-0147-x", "5-0147-x", "99555-0147-x"},
        {"1,2,555", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phone::DialNumber(c.config, c.entryText), c.dial) << c.entryText;
        EXPECT_EQ(phone::ForceNumber(c.entryText), c.force) << c.entryText;
    }
    EXPECT_EQ(phone::DialDevice("1,2,555"), "COM2: 2400,N,8,1,DS");
    EXPECT_EQ(phone::DialDevice("1"), "COM: 2400,N,8,1,DS");
    EXPECT_EQ(phone::DialCommand("010-0147"), "ATDT 010-0147\r\n");
}

struct Dialling : ::testing::Test {
    Modem modem;
    Desk desk{{"", modem.device, "", ""}};
    void SetUp() override {
        desk.open("1,2,555\r\n" + entry("Pizza Shop", "1-555-010-0147") + "\r\n" +
                  entry("Hotel Riverside", "1-212-010-0184") + "\r\n");
    }
    void pick(int item) { desk.t->doubleClickItem("Tele.tellist", item); }
};

TEST_F(Dialling, DialAndForceSendTheWorkedExampleOnCom2) {
    pick(1);  // Pizza Shop
    desk.t->click("Tele.dialbut");
    EXPECT_EQ(modem.received(), "ATDT 010-0147\r\n");
    desk.t->click("Tele.FORCEBUT");
    EXPECT_EQ(modem.received(), "ATDT 1-555-010-0147\r\n");
    pick(0);  // Hotel Riverside, another exchange
    desk.t->click("Tele.dialbut");
    EXPECT_EQ(modem.received(), "ATDT 1-212-010-0184\r\n");
    EXPECT_TRUE(desk.t->boxes().empty());
}

TEST_F(Dialling, TheLineStaysOpenThroughCloseUntilDrop) {
    pick(1);
    desk.t->click("Tele.dialbut");
    EXPECT_EQ(modem.received(), "ATDT 010-0147\r\n");
    EXPECT_TRUE(desk.tele->lineOpen());
    EXPECT_TRUE(modem.lineHeld());

    desk.t->click("Tele.telehide");
    EXPECT_FALSE(desk.t->engine().isLoaded("Tele"));
    EXPECT_TRUE(modem.lineHeld()) << "closing the window keeps the call";

    // Opened again without DROP, DIAL writes on the line still open.
    desk.t->click("Winmenu.telswbut");
    pick(1);
    desk.t->click("Tele.dialbut");
    EXPECT_EQ(modem.received(), "ATDT 010-0147\r\n");

    desk.t->click("Tele.DROPBUT");
    EXPECT_FALSE(desk.tele->lineOpen());
    EXPECT_FALSE(modem.lineHeld()) << "closing the port is the hang-up";
    EXPECT_EQ(modem.received(), "") << "DROP sends nothing";

    desk.t->click("Tele.DROPBUT");  // with no port open: nothing to see
    EXPECT_TRUE(desk.t->boxes().empty());
    desk.t->click("Tele.FORCEBUT");
    EXPECT_EQ(modem.received(), "ATDT 1-555-010-0147\r\n");
}

TEST(DialFailures, APortThatCannotBeOpenedIsOneErrorBoxAndTheWindowGoesOn) {
    pc::TempDirectory dir;
    struct Case {
        const char* config;
        std::string text;
    };
    const std::string gone = (dir / "ttyGone").string();
    const Case cases[] = {
        {"1,3,555", "COM3 is not mapped to a host device in machine.ini"},
        {"1,1,555", "COM1: " + gone + " not found"},
        {"1,x,555", "Bad file name"},
        {"1", "Bad file name"},
    };
    for (const Case& c : cases) {
        Desk desk{{gone, "", "", ""}};
        desk.open(std::string(c.config) + "\r\n" + entry("Pizza Shop", "1-555-010-0147") + "\r\n");
        desk.t->doubleClickItem("Tele.tellist", 0);
        desk.t->click("Tele.dialbut");
        ASSERT_EQ(desk.t->boxes().size(), 1u) << c.config;
        EXPECT_EQ(desk.t->lastBox()->title, "Error Message") << c.config;
        EXPECT_EQ(desk.t->lastBox()->text, c.text) << c.config;
        EXPECT_FALSE(desk.tele->lineOpen());
        desk.t->click("Tele.Command1(15)");  // P
        EXPECT_EQ(desk.text1(), entry("Pizza Shop", "1-555-010-0147")) << c.config;
    }
}

}  // namespace
