// Form states, z-order, focus and the order in which events run.

#include <gtest/gtest.h>

#include "demo_forms.h"

using engine::ControlKind;
using engine::TestDriver;

namespace {

// Drives the engine through its test driver and checks which handlers run, in what order, and what
// the form states, z-order and screen are afterwards. Each test builds its own driver, registers
// form designs, some with a callback that binds handlers at load, and then shows, hides, unloads,
// clicks or drags. Handlers append to a log or bump a counter captured by reference, so an event
// that is missing, repeated or out of order shows up as a plain difference in the final
// comparison.
struct Log {
    std::vector<std::string> lines;
    void operator()(std::string s) { lines.push_back(std::move(s)); }
};

// Searches the whole screen, whichever window drew the text. Callers looking for a form pad its
// name with spaces, because that is how a caption stands in the border.
bool showsText(const TestDriver& t, std::string_view s) {
    return t.screenText().find(s) != std::string::npos;
}

TEST(FormStates, ShowLoadsOnceAndAlreadyVisibleFormOnlyComesToTop) {
    TestDriver t;
    Log log;
    // The name is captured by value at both levels, since the Load handlers run long after the
    // loop variable has gone.
    for (std::string name : {"Alpha", "Beta"}) {
        t.engine().registerForm(demo::plainForm(name, 5, 5), [&, name](engine::Form& f) {
            f.onLoad([&, name] {
                // Load runs before the form is first drawn.
                log(name + " Load visible=" + std::to_string(t.engine().isVisible(name)) +
                    " drawn=" + std::to_string(showsText(t, " " + name + " ")));
            });
        });
    }
    t.engine().show("Alpha");
    t.engine().show("Beta");
    // Alpha is still visible here, so this call may only reorder the forms. A second Load would
    // add a line to the log and break the comparison below.
    t.engine().show("Alpha");
    EXPECT_EQ(t.engine().activeForm()->name(), "Alpha");
    // Hiding the top form hands the active place to the next visible one, Beta. Alpha stays
    // loaded, which is why showing it again does not log a Load.
    t.engine().hide("Alpha");
    EXPECT_FALSE(showsText(t, " Alpha "));
    EXPECT_EQ(t.engine().activeForm()->name(), "Beta");
    t.engine().show("Alpha");
    EXPECT_TRUE(showsText(t, " Alpha "));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Alpha Load visible=0 drawn=0",
                                                   "Beta Load visible=0 drawn=0"}));
    // Unload ends the loaded state, so the next show loads afresh. That makes three lines in all:
    // Alpha, Beta, Alpha.
    t.engine().unload("Alpha");
    EXPECT_FALSE(t.engine().isLoaded("Alpha"));
    t.engine().show("Alpha");
    EXPECT_EQ(log.lines.back(), "Alpha Load visible=0 drawn=0");
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(FormStates, LoadDoesNotShowAndHiddenOrUnloadedFormsAreLeftAlone) {
    TestDriver t;
    t.engine().registerForm(demo::plainForm("Alpha", 5, 5));
    // Neither call may throw or load the form as a side effect, although Alpha has never been
    // loaded.
    t.engine().hide("Alpha");
    t.engine().unload("Alpha");
    EXPECT_FALSE(t.engine().isLoaded("Alpha"));
    t.engine().load("Alpha");
    EXPECT_TRUE(t.engine().isLoaded("Alpha"));
    EXPECT_FALSE(t.engine().isVisible("Alpha"));
    // A name that was never registered is an error, unlike a form that is merely not loaded.
    EXPECT_THROW(t.engine().show("Gamma"), engine::EngineError);
}

TEST(FormStates, TheIfRegisteredOperationsPassOverAFormTheBuildLeftOut) {
    TestDriver t;
    t.engine().registerForm(demo::plainForm("Alpha", 5, 5));
    // Plain show throws for an unregistered name, as the test before this one checks. These three
    // must return quietly, and must still do the real work for Alpha below.
    t.engine().showIfRegistered("Gamma");
    t.engine().hideIfRegistered("Gamma");
    t.engine().unloadIfRegistered("Gamma");
    t.engine().showIfRegistered("Alpha");
    EXPECT_TRUE(t.engine().isVisible("Alpha"));
    t.engine().hideIfRegistered("Alpha");
    EXPECT_FALSE(t.engine().isVisible("Alpha"));
    EXPECT_TRUE(t.engine().isLoaded("Alpha"));
    t.engine().unloadIfRegistered("Alpha");
    EXPECT_FALSE(t.engine().isLoaded("Alpha"));
}

TEST(FormStates, HideKeepsTypedTextAndListsWhileUnloadRestoresDesignValues) {
    TestDriver t;
    t.engine().registerForm(demo::panelDesign());
    t.engine().show("Panel");
    // Text, list items, a check value and the caption are all changed at run time, so a reset that
    // misses one kind of state is noticed.
    t.get<engine::TextBox>("Panel.txtName").setText("typed");
    t.get<engine::ListBox>("Panel.lstItems").addItem("one");
    t.get<engine::CheckBox>("Panel.chkA").setValue(1);
    t.form("Panel").setCaption("Changed");

    t.engine().hide("Panel");
    t.engine().show("Panel");
    EXPECT_EQ(t.get<engine::TextBox>("Panel.txtName").text(), "typed");
    EXPECT_EQ(t.get<engine::ListBox>("Panel.lstItems").listCount(), 1);
    EXPECT_EQ(t.form("Panel").caption(), "Changed");

    t.engine().unload("Panel");
    // The controls are looked up again by name after this, because the unload discarded the set
    // that was edited above.
    t.engine().show("Panel");
    EXPECT_EQ(t.get<engine::TextBox>("Panel.txtName").text(), "abc");
    EXPECT_EQ(t.get<engine::ListBox>("Panel.lstItems").listCount(), 0);
    EXPECT_EQ(t.get<engine::CheckBox>("Panel.chkA").value(), 0);
    EXPECT_EQ(t.form("Panel").caption(), "Panel");
}

TEST(FormStates, MessageBoxFromLoadHandlerAppearsBeforeTheForm) {
    TestDriver t;
    // The form covers all 50 rows and 80 columns, so the single cell at 0, 0 tells whether it has
    // been drawn: 176 is the desktop, 0xC9 the double-line corner.
    t.engine().registerForm(demo::plainForm("Alpha", 0, 0, 50, 80), [&](engine::Form& f) {
        f.onLoad([&] { t.engine().msgBox("Note for today", 0, "Calendar Message"); });
    });
    // The answer has to be queued first, because the box opens inside the show call, while Load is
    // running.
    t.answerNextBox(engine::box::AnswerOk);
    t.engine().show("Alpha");
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0].text, "Note for today");
    EXPECT_EQ(t.boxes()[0].title, "Calendar Message");
    // At the box the screen held the desktop and the box only: the form came after it.
    const auto& atBox = t.screenAtLastBox();
    EXPECT_EQ(atBox.at(0, 0).ch, 176);
    EXPECT_EQ(t.screen().at(0, 0).ch, 0xC9);  // the corner of the window on top
}

TEST(FormStates, StartShowsTheStartupFormAfterItsLoadWhenItsDesignIsVisible) {
    TestDriver t;
    Log log;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        f.onLoad([&] {
            log("Panel Load");
            // Alpha's Load runs within this call, in the middle of Panel's own Load. Alpha
            // therefore enters the order first, at index 0, and Panel follows at index 1 once its
            // Load has returned.
            t.engine().show("Alpha");
        });
    });
    t.engine().registerForm(demo::plainForm("Alpha", 30, 50),
                            [&](engine::Form& f) { f.onLoad([&] { log("Alpha Load"); }); });
    t.start("Panel");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Panel Load", "Alpha Load"}));
    auto z = t.engine().zOrder();
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[0]->name(), "Alpha");
    EXPECT_EQ(z[1]->name(), "Panel");
}

TEST(FormStates, ClickingACoveredFormBringsItToTheTop) {
    TestDriver t;
    t.engine().registerForm(demo::plainForm("Alpha", 5, 5, 10, 30));
    t.engine().registerForm(demo::plainForm("Beta", 8, 10, 10, 30));
    t.engine().show("Alpha");
    t.engine().show("Beta");
    EXPECT_EQ(t.engine().activeForm()->name(), "Beta");
    // Alpha spans rows 5 to 14 and columns 5 to 34, Beta rows 8 to 17 and columns 10 to 39. Row 6
    // lies above Beta, so the click can only hit Alpha.
    t.clickAt(6, 30);  // a cell of Alpha that Beta leaves uncovered
    EXPECT_EQ(t.engine().activeForm()->name(), "Alpha");
    EXPECT_TRUE(showsText(t, " Alpha "));
    // Alpha now covers Beta's top-left corner.
    EXPECT_NE(t.screen().at(8, 10).ch, 0xDA);
}

TEST(FormStates, PropertyWriteRunsTheImpliedEventBeforeItReturns) {
    TestDriver t;
    Log log;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        auto& combo = f.get<engine::ComboBox>("cboPat");
        auto& label = f.get<engine::Label>("lblInfo");
        combo.onChange([&] { log("cboPat Change " + combo.text()); });
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            log("cmdGo Click begins");
            // Change must run inside this call and not be queued until Click returns; the log
            // proves it by placing the Change line between the two Click lines.
            combo.setText("*.COM");
            log("cmdGo Click ends");
            label.setCaption(combo.text());
        });
    });
    t.start("Panel");
    t.click("Panel.cmdGo");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cmdGo Click begins", "cboPat Change *.COM",
                                                   "cmdGo Click ends"}));
    // Row 3 belongs to the label, so finding the text there shows that the write made after the
    // nested event was drawn too.
    EXPECT_NE(t.rowText(3).find("*.COM"), std::string::npos);
}

TEST(FormStates, FormUnloadedAndShownByItsOwnHandlerStartsAfresh) {
    TestDriver t;
    int loads = 0;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        f.onLoad([&] { ++loads; });
        auto& label = f.get<engine::Label>("lblInfo");
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            label.setCaption("before");
            // This discards the form whose button handler is still running. The captured label
            // belongs to that first load, and the show below binds a new set of controls.
            t.engine().unload("Panel");
            t.engine().show("Panel");
            label.setCaption("stale");  // the old form's label: harmless, never shown
        });
    });
    t.start("Panel");
    t.click("Panel.cmdGo");
    // One load comes from start and one from the show inside the handler.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(t.get<engine::Label>("Panel.lblInfo").caption(), "Info");
    EXPECT_TRUE(showsText(t, "Info"));
}

// A Load handler may decide the form is not wanted after all; Show must not put the
// discarded form on the screen.
TEST(FormStates, ShowOfAFormWhoseLoadUnloadsItOrEndsTheProgramShowsNothing) {
    struct Case {
        std::string name;
        std::function<void(engine::Engine&)> inLoad;
    };
    std::vector<Case> cases{
        {"unload", [](engine::Engine& e) { e.unload("Alpha"); }},
        {"end program", [](engine::Engine& e) { e.endProgram(); }},
    };
    for (const auto& c : cases) {
        TestDriver t;
        t.engine().registerForm(demo::plainForm("Alpha", 5, 5),
                                [&](engine::Form& f) { f.onLoad([&] { c.inLoad(t.engine()); }); });
        t.engine().show("Alpha");
        // Show has to look again after Load returns: the form may be gone, or the program over.
        // Visibility, z-order, active form and screen must all agree that nothing was shown.
        EXPECT_FALSE(t.engine().isVisible("Alpha")) << c.name;
        EXPECT_TRUE(t.engine().zOrder().empty()) << c.name;
        EXPECT_EQ(t.engine().activeForm(), nullptr) << c.name;
        EXPECT_FALSE(showsText(t, " Alpha ")) << c.name;
    }
}

TEST(FormStates, MisspeltOrMistypedControlFailsAtLoad) {
    struct Case {
        std::string name;
        std::function<void(engine::Form&)> bind;
    };
    std::vector<Case> cases{
        {"misspelt", [](engine::Form& f) { f.get<engine::Label>("lblInfx"); }},
        {"wrong kind", [](engine::Form& f) { f.get<engine::ListBox>("lblInfo"); }},
        {"missing array", [](engine::Form& f) { f.array<engine::CommandButton>("cmdNumber"); }},
        {"index on a single control", [](engine::Form& f) { f.get<engine::Label>("lblInfo", 0); }},
    };
    for (const auto& c : cases) {
        TestDriver t;
        // Registering accepts the faulty callback without complaint, since it is not run until the
        // load. The error then comes from load, which must not leave a half-bound form marked as
        // loaded.
        t.engine().registerForm(demo::panelDesign(), c.bind);
        EXPECT_THROW(t.engine().load("Panel"), engine::EngineError) << c.name;
        EXPECT_FALSE(t.engine().isLoaded("Panel")) << c.name;
    }
}

TEST(FormStates, WindowStateChangeRaisesResize) {
    TestDriver t;
    int resizes = 0;
    t.engine().registerForm(demo::plainForm("Alpha", 5, 5),
                            [&](engine::Form& f) { f.onResize([&] { ++resizes; }); });
    t.engine().show("Alpha");
    auto& f = t.form("Alpha");
    f.setWindowState(2);
    EXPECT_EQ(f.outer(), (engine::Rect{0, 0, 50, 80}));
    // Setting the state it already has raises no Resize. The count of 2 comes from the change to 2
    // and the change back to 0.
    f.setWindowState(2);
    f.setWindowState(0);
    EXPECT_EQ(resizes, 2);
    EXPECT_THROW(f.setWindowState(3), engine::EngineError);
}

}  // namespace

namespace {

TEST(FormStates, CaptionDragMovesAFormAndASizableCornerSizesIt) {
    TestDriver t;
    int resizes = 0;
    auto sizable = demo::plainForm("Alpha", 5, 5, 8, 20);
    sizable.borderStyle = 2;
    t.engine().registerForm(sizable, [&](engine::Form& f) { f.onResize([&] { ++resizes; }); });
    t.engine().registerForm(demo::plainForm("Beta", 30, 30, 8, 20));
    t.engine().show("Alpha");
    t.engine().show("Beta");
    auto& alpha = t.form("Alpha");
    t.pressAt(5, 10);  // Alpha's caption row; Alpha also comes to the top
    // The pointer moves by +2 rows and -6 columns from the press at 5, 10, which would put the
    // form at 7, -1; the left edge has to stop at 0.
    t.dragTo(7, 4);
    t.dragTo(0, -20);  // held on the screen
    t.releaseAt(0, -20);
    EXPECT_EQ(alpha.outer(), (engine::Rect{0, 0, 8, 20}));
    EXPECT_EQ(t.engine().activeForm(), &alpha);
    EXPECT_EQ(resizes, 0);
    // At 0, 0 with 8 rows and 20 columns, the bottom-right cell is 7, 19. Dragging it to 11, 29
    // gives 12 rows and 30 columns, since the corner cell itself counts.
    t.pressAt(7, 19);  // the sizable corner
    t.dragTo(11, 29);
    t.releaseAt(11, 29);
    EXPECT_EQ(alpha.outer(), (engine::Rect{0, 0, 12, 30}));
    // Moving the form raised no Resize, and the whole sizing drag raises a single one.
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(t.screen().at(11, 29).ch, 0xFE);
    // A fixed border has no sizing corner.
    auto& beta = t.form("Beta");
    // Beta's bottom-right cell is 30 + 8 - 1 = 37 and 30 + 20 - 1 = 49, the same spot that sized
    // Alpha.
    t.pressAt(37, 49);
    t.dragTo(40, 55);
    t.releaseAt(40, 55);
    EXPECT_EQ(beta.outer(), (engine::Rect{30, 30, 8, 20}));
}

}  // namespace
