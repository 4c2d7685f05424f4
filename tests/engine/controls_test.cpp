// Each control kind by mouse and keyboard.

#include <gtest/gtest.h>

#include "demo_forms.h"

using engine::TestDriver;
using term::Key;

namespace {

// The Panel demo with a log of its events.
struct PanelTest : ::testing::Test {
    TestDriver t;
    std::vector<std::string> log;

    void SetUp() override {
        t.engine().registerForm(demo::panelDesign(), [this](engine::Form& f) {
            auto note = [this](std::string s) { return [this, s] { log.push_back(s); }; };
            f.get<engine::CommandButton>("cmdGo").onClick(note("cmdGo Click"));
            f.get<engine::CommandButton>("cmdStop").onClick(note("cmdStop Click"));
            auto& combo = f.get<engine::ComboBox>("cboPat");
            combo.onChange([this, &combo] { log.push_back("cboPat Change " + combo.text()); });
            combo.onClick([this, &combo] { log.push_back("cboPat Click " + combo.text()); });
            auto& list = f.get<engine::ListBox>("lstItems");
            list.onDblClick([this, &list] {
                log.push_back("lstItems DblClick " + list.list(list.listIndex()));
            });
            f.get<engine::PictureBox>("picKeys").onKeyPress([this](std::int16_t ch) {
                log.push_back("picKeys KeyPress " + std::to_string(ch));
            });
            f.get<engine::Timer>("tmrTick").onTimer(note("tmrTick Timer"));
        });
        t.start("Panel");
    }
    engine::Control* focused() { return t.form("Panel").focused(); }
};

TEST_F(PanelTest, ButtonClicksByMouseOnlyWhenReleasedOverIt) {
    t.click("Panel.cmdGo");
    EXPECT_EQ(log, (std::vector<std::string>{"cmdGo Click"}));
    t.pressAt(5, 10);
    t.dragTo(20, 60);
    t.releaseAt(20, 60);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(PanelTest, ButtonShowsItsPressedStateWhileHeld) {
    auto before = t.screen().at(5, 8).attr;
    t.pressAt(5, 10);
    EXPECT_NE(t.screen().at(5, 8).attr, before);
    t.releaseAt(5, 10);
    EXPECT_EQ(t.screen().at(5, 8).attr, before);
}

TEST_F(PanelTest, KeyboardPressesTheFocusedButtonAndAccessKeysPressTheirs) {
    ASSERT_EQ(focused()->name(), "cmdGo");
    t.press(Key::Enter);
    t.type(" ");
    t.alt('s');
    EXPECT_EQ(focused()->name(), "cmdStop");
    t.type("g");  // a plain letter is an access key while no text field has the focus
    EXPECT_EQ(log, (std::vector<std::string>{"cmdGo Click", "cmdGo Click", "cmdStop Click",
                                             "cmdGo Click"}));
    t.get<engine::TextBox>("Panel.txtName").setFocus();
    t.type("g");  // now it is typed
    t.alt('g');   // Alt still presses the button
    EXPECT_EQ(t.get<engine::TextBox>("Panel.txtName").text().find('g') != std::string::npos, true);
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(PanelTest, TabFollowsTabIndexAndSkipsTabStopOffAndLabels) {
    std::vector<std::string> order;
    for (int i = 0; i < 9; ++i) {
        order.push_back(focused()->name());
        t.press(Key::Tab);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"cmdGo", "cmdStop", "chkA", "optTwo", "txtName",
                                               "cboPat", "lstItems", "picKeys", "cmdGo"}));
    t.press(Key::Tab, term::mod::Shift);
    t.press(Key::Tab, term::mod::Shift);
    EXPECT_EQ(focused()->name(), "picKeys");
    // A control without TabStop still takes the focus from the mouse.
    t.click("Panel.optOne");
    EXPECT_EQ(focused()->name(), "optOne");
}

TEST_F(PanelTest, CheckBoxTogglesByMouseSpaceAndAccessKey) {
    auto& chk = t.get<engine::CheckBox>("Panel.chkA");
    t.click("Panel.chkA");
    EXPECT_EQ(chk.value(), 1);
    t.type(" ");
    EXPECT_EQ(chk.value(), 0);
    t.alt('a');
    EXPECT_EQ(chk.value(), 1);
    EXPECT_NE(t.rowText(7).find("[X] Drive A:"), std::string::npos);
    EXPECT_THROW(chk.setValue(2), engine::EngineError);
}

TEST_F(PanelTest, OptionButtonsOfAFormAreOneGroup) {
    auto& one = t.get<engine::OptionButton>("Panel.optOne");
    auto& two = t.get<engine::OptionButton>("Panel.optTwo");
    EXPECT_FALSE(one.value());
    EXPECT_TRUE(two.value());
    t.click("Panel.optOne");
    EXPECT_TRUE(one.value());
    EXPECT_FALSE(two.value());
    two.setValue(true);
    EXPECT_FALSE(one.value());
    EXPECT_NE(t.rowText(9).find("(*) Two"), std::string::npos);
    EXPECT_NE(t.rowText(8).find("( ) One"), std::string::npos);
}

TEST_F(PanelTest, TextBoxTakesTypingAndItsSelectionCanBeReplaced) {
    auto& txt = t.get<engine::TextBox>("Panel.txtName");
    t.click("Panel.txtName");
    t.press(Key::End);
    t.type("de");
    EXPECT_EQ(txt.text(), "abcde");
    t.press(Key::Home);
    t.press(Key::Right, term::mod::Shift);
    t.press(Key::Right, term::mod::Shift);
    EXPECT_EQ(txt.selText(), "ab");
    txt.setSelText("XY");
    EXPECT_EQ(txt.text(), "XYcde");
    txt.setSelText("");
    EXPECT_EQ(txt.text(), "XYcde");
    EXPECT_NE(t.rowText(10).find("XYcde"), std::string::npos);
}

TEST_F(PanelTest, ComboChangesAtEveryKeystrokeAndClicksWhenAnItemIsPicked) {
    auto& combo = t.get<engine::ComboBox>("Panel.cboPat");
    for (auto item : {"*.EXE", "*.BAT", "*.COM", "*.*"}) combo.addItem(item);
    t.click("Panel.cboPat");
    t.press(Key::End);
    t.press(Key::Backspace);
    t.type("B");
    EXPECT_EQ(log, (std::vector<std::string>{"cboPat Change *.EX", "cboPat Change *.EXB"}));
    log.clear();
    // Open the drop-down with the mouse on its arrow and pick the fourth item.
    engine::Rect client = t.form("Panel").client();
    int row = client.top + 8, arrow = client.left + 1 + 11;
    t.clickAt(row, arrow);
    EXPECT_NE(t.rowText(row + 4).find("*.*"), std::string::npos);
    t.clickAt(row + 4, client.left + 2);
    EXPECT_EQ(log, (std::vector<std::string>{"cboPat Click *.*"}));
    EXPECT_EQ(combo.text(), "*.*");
    EXPECT_EQ(t.rowText(row + 4).find("*.*"), std::string::npos);  // the list closed
    // From the keyboard: Alt+Down opens, Down and Enter pick.
    log.clear();
    t.press(Key::Down, term::mod::Alt);
    t.press(Key::Up);
    t.press(Key::Enter);
    EXPECT_EQ(log, (std::vector<std::string>{"cboPat Click *.COM"}));
}

TEST_F(PanelTest, ListBoxSortsSelectsAndEmptiesByRepeatedRemoveItemZero) {
    auto& list = t.get<engine::ListBox>("Panel.lstItems");
    for (auto s : {"pear", "apple", "fig", "kiwi", "lime", "plum", "date"}) list.addItem(s);
    EXPECT_EQ(list.listCount(), 7);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.list(7), "");
    t.clickItem("Panel.lstItems", 2);
    EXPECT_EQ(list.listIndex(), 2);
    list.removeItem(0);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(list.list(0), "apple");
    EXPECT_THROW(list.removeItem(6), engine::EngineError);
    EXPECT_THROW(list.removeItem(-1), engine::EngineError);
    while (list.listCount() != 0) list.removeItem(0);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_THROW(list.removeItem(0), engine::EngineError);
}

TEST_F(PanelTest, ListBoxDoubleClickAndEnterRaiseDblClickAndTheWheelScrolls) {
    auto& list = t.get<engine::ListBox>("Panel.lstItems");
    for (int i = 0; i < 20; ++i) list.addItem("item " + std::to_string(i));
    t.doubleClickItem("Panel.lstItems", 3);
    t.press(Key::Down);
    t.press(Key::Enter);
    EXPECT_EQ(log,
              (std::vector<std::string>{"lstItems DblClick item 3", "lstItems DblClick item 4"}));
    engine::Rect client = t.form("Panel").client();
    t.wheel(client.top + 10, client.left + 3, 2);
    EXPECT_EQ(list.topIndex(), 6);
    EXPECT_NE(t.rowText(client.top + 9).find("item 6"), std::string::npos);
    t.wheel(client.top + 10, client.left + 3, -5);
    EXPECT_EQ(list.topIndex(), 0);
    // The scroll bar's down arrow moves one line; its thumb follows a drag to the bottom.
    t.clickAt(client.top + 9 + 4, client.left + 1 + 15);
    EXPECT_EQ(list.topIndex(), 1);
    t.pressAt(client.top + 9 + 1, client.left + 1 + 15);
    t.dragTo(client.top + 9 + 3, client.left + 1 + 15);
    t.releaseAt(client.top + 9 + 3, client.left + 1 + 15);
    EXPECT_EQ(list.topIndex(), 15);
    EXPECT_NE(t.rowText(client.top + 13).find("item 19"), std::string::npos);
}

TEST_F(PanelTest, AHeldScrollArrowRepeatsUntilReleasedAndTheTrackStopsUnderThePointer) {
    using std::chrono::milliseconds;
    auto& list = t.get<engine::ListBox>("Panel.lstItems");
    for (int i = 0; i < 40; ++i) list.addItem("item " + std::to_string(i));
    engine::Rect client = t.form("Panel").client();
    const int barCol = client.left + 1 + 15;
    const int downArrow = client.top + 9 + 4;
    t.pressAt(downArrow, barCol);
    EXPECT_EQ(list.topIndex(), 1);
    t.advance(engine::Engine::HeldFirstRepeat - milliseconds(1));
    EXPECT_EQ(list.topIndex(), 1) << "no repeat before the first delay";
    t.advance(milliseconds(1) + 2 * engine::Engine::HeldRepeat);
    EXPECT_EQ(list.topIndex(), 4);
    EXPECT_NE(t.rowText(client.top + 9).find("item 4"), std::string::npos) << "redrawn";
    t.releaseAt(downArrow, barCol);
    EXPECT_FALSE(t.engine().nextTimerDue().has_value()) << "nothing wakes after the release";
    t.advance(std::chrono::seconds(1));
    EXPECT_EQ(list.topIndex(), 4);

    // Held on the track just above the down arrow: pages down until the thumb gets there.
    t.pressAt(downArrow - 1, barCol);
    t.advance(std::chrono::seconds(3));
    EXPECT_EQ(list.topIndex(), 28);
    t.releaseAt(downArrow - 1, barCol);

    // Held on an item: it is picked once and nothing repeats.
    t.pressAt(client.top + 9 + 1, client.left + 3);
    t.advance(std::chrono::seconds(1));
    EXPECT_FALSE(t.engine().nextTimerDue().has_value());
    t.releaseAt(client.top + 9 + 1, client.left + 3);
    EXPECT_EQ(list.listIndex(), 29);
    EXPECT_EQ(list.topIndex(), 28);
}

TEST(ListBoxes, SortedListInsertsInOrder) {
    engine::TestDriver s;
    auto design = demo::panelDesign();
    design.controls[8].sorted = true;
    s.engine().registerForm(design);
    s.start("Panel");
    auto& list = s.get<engine::ListBox>("Panel.lstItems");
    // Letters compare as capitals, other characters by their code; equal items keep the
    // order they came in, whether they land at the end or in between.
    for (auto x : {"pear", "Apple", "fig", "banana", "Fig", "_x", "apple", "pear"}) list.addItem(x);
    const std::vector<std::string> expected = {"Apple", "apple", "banana", "fig",
                                               "Fig",   "pear",  "pear",   "_x"};
    ASSERT_EQ(list.listCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list.list(static_cast<int>(i)), expected[i]) << i;
}

TEST_F(PanelTest, PictureBoxWithFocusGetsCharacterCodes) {
    t.click("Panel.picKeys");
    t.type("5+");
    t.press(Key::Enter);
    t.press(Key::Escape);
    t.press(Key::Backspace);
    t.type("g");  // a picture box takes plain letters too
    EXPECT_EQ(log, (std::vector<std::string>{"picKeys KeyPress 53", "picKeys KeyPress 43",
                                             "picKeys KeyPress 13", "picKeys KeyPress 27",
                                             "picKeys KeyPress 8", "picKeys KeyPress 103"}));
}

TEST_F(PanelTest, TimerFiresEveryIntervalWhileEnabledOnly) {
    auto& timer = t.get<engine::Timer>("Panel.tmrTick");
    t.advance(std::chrono::seconds(5));
    EXPECT_TRUE(log.empty());  // interval 0 never fires
    timer.setInterval(1000);
    EXPECT_TRUE(t.engine().nextTimerDue().has_value());
    t.advance(std::chrono::milliseconds(3500));
    EXPECT_EQ(log.size(), 3u);
    timer.setEnabled(false);
    EXPECT_FALSE(t.engine().nextTimerDue().has_value());
    t.advance(std::chrono::seconds(3));
    EXPECT_EQ(log.size(), 3u);
    timer.setEnabled(true);
    t.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(log.size(), 3u);
    t.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(PanelTest, HiddenOrDisabledControlsTakeNoInput) {
    auto& go = t.get<engine::CommandButton>("Panel.cmdGo");
    go.setEnabled(false);
    t.click("Panel.cmdGo");
    t.alt('g');
    go.setEnabled(true);
    go.setVisible(false);
    t.click("Panel.cmdGo");
    t.alt('g');
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(t.rowText(5).find("Go"), std::string::npos);
}

TEST(Labels, AutoSizeFitsTheCaptionAndAlignmentPlacesIt) {
    engine::FormDesign d{.name = "L",
                         .caption = "L",
                         .top = 0,
                         .left = 0,
                         .height = 8,
                         .width = 30,
                         .visible = true,
                         .controls = {engine::row("lblFit", engine::ControlKind::Label, "ab", 0, 0,
                                                  1, 3, {}, {.autoSize = true}),
                                      engine::row("lblRight", engine::ControlKind::Label, "42", 1,
                                                  0, 1, 10, {}, {.alignment = 1}),
                                      engine::row("lblWrap", engine::ControlKind::Label,
                                                  "Help text will be shown", 2, 0, 2, 10)}};
    TestDriver t;
    t.engine().registerForm(d);
    t.start("L");
    auto& fit = t.get<engine::Label>("L.lblFit");
    EXPECT_EQ(fit.width(), 2);
    fit.setCaption("a longer one");
    EXPECT_EQ(fit.width(), 12);
    EXPECT_EQ(t.rowText(1).substr(1, 12), "a longer one");
    EXPECT_EQ(t.rowText(2).substr(1, 10), "        42");
    EXPECT_EQ(t.rowText(3).substr(1, 10), "Help text ");
    EXPECT_EQ(t.rowText(4).substr(1, 10), "will be   ");
}

TEST(ControlArrays, ElementsShareAHandlerThatGetsTheIndex) {
    engine::FormDesign d{.name = "Pad",
                         .caption = "Pad",
                         .top = 0,
                         .left = 0,
                         .height = 10,
                         .width = 30,
                         .visible = true};
    for (int i = 0; i < 3; ++i)
        d.controls.push_back(engine::row("cmdNumber(" + std::to_string(i) + ")",
                                         engine::ControlKind::CommandButton, std::to_string(i), 0,
                                         i * 6, 3, 5));
    for (int i = 0; i <= 24; ++i)
        d.controls.push_back(engine::row("l1(" + std::to_string(i) + ")",
                                         engine::ControlKind::Label, std::to_string(i), 4,
                                         i == 24 ? 0 : 5, 1, 4));
    TestDriver t;
    std::vector<int> got;
    t.engine().registerForm(d, [&](engine::Form& f) {
        auto numbers = f.array<engine::CommandButton>("cmdNumber");
        numbers.onClick([&](int i) { got.push_back(i); });
        f.array<engine::Label>("l1").onDblClick([&](int i) { got.push_back(100 + i); });
        EXPECT_EQ(numbers.upperBound(), 2);
        EXPECT_THROW(numbers[3], engine::EngineError);
    });
    t.start("Pad");
    t.click("Pad.cmdNumber(2)");
    t.click("Pad.cmdNumber(0)");
    t.doubleClick("Pad.l1(24)");
    EXPECT_EQ(got, (std::vector<int>{2, 0, 124}));
    t.get<engine::Label>("Pad.l1(24)").setBackColor(4);
    EXPECT_EQ(term::backOf(t.screen().at(5, 1).attr), 4);
    EXPECT_THROW(t.get<engine::Label>("Pad.l1(24)").setForeColor(16), engine::EngineError);
}

}  // namespace

TEST(FlatButtons, FocusMarksOnlyWhereTheyLeaveABlankBesideTheCaption) {
    auto button = [](const char* name, int left, int width, const char* caption) {
        return engine::row(name, engine::ControlKind::CommandButton, caption, 0, left, 2, width);
    };
    engine::FormDesign d{.name = "B",
                         .caption = "B",
                         .top = 0,
                         .left = 0,
                         .height = 5,
                         .width = 30,
                         .visible = true,
                         .controls = {button("cmdBack", 1, 3, "\x11"), button("cmdOk", 5, 8, "OK"),
                                      button("cmdLong", 14, 10, "Telephone")}};
    TestDriver t;
    t.engine().registerForm(d);
    t.start("B");
    struct Case {
        const char* focus;
        const char* row;
    };
    for (Case c : {Case{"B.cmdBack", "  <     OK    Telephone  "},
                   Case{"B.cmdOk", "  <  >  OK  < Telephone  "},
                   Case{"B.cmdLong", "  <     OK    Telephone  "}}) {
        t.get<engine::CommandButton>(c.focus).setFocus();
        EXPECT_EQ(t.rowText(1).substr(1, 25), c.row) << c.focus;
    }
}
