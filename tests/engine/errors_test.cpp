// Error trapping: a handler's try/catch, and the dispatcher's one message box for the rest.

#include <gtest/gtest.h>

#include "demo_forms.h"

using engine::TestDriver;

namespace {

// Drives handlers that raise engine errors and checks where each error ends up. A bind callback
// attaches the handlers to a form, the form is started, and a click on its button runs the handler
// inside the engine's dispatch. An error that leaves the handler is seen as an entry in boxes(),
// while one caught by a try block inside it leaves boxes() empty. The last two tests use the error
// type and the engine directly, with no form.
TEST(ErrorTrapping, UntrappedErrorShowsOneBoxAndTheDesktopGoesOn) {
    TestDriver t;
    int clicks = 0;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        auto& list = f.get<engine::ListBox>("lstItems");
        auto& label = f.get<engine::Label>("lblInfo");
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            ++clicks;
            label.setCaption("half done");
            list.removeItem(5);  // fails: the list is empty
            label.setCaption("never");
        });
    });
    t.start("Panel");
    // Queued ahead of the click, because the box opens while click() is still running.
    t.answerNextBox(engine::box::AnswerOk);
    t.click("Panel.cmdGo");
    // ASSERT rather than EXPECT, as the next lines read the first box.
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0].type, 0);
    EXPECT_FALSE(t.boxes()[0].text.empty());
    EXPECT_FALSE(t.engine().ended());
    // The form is intact and drawn, with what the handler did before it failed.
    EXPECT_EQ(t.get<engine::Label>("Panel.lblInfo").caption(), "half done");
    EXPECT_NE(t.rowText(3).find("half done"), std::string::npos);
    t.answerNextBox(engine::box::AnswerOk);
    // A second click shows that the handler is still attached after the failure: clicks and boxes
    // both go from 1 to 2.
    t.click("Panel.cmdGo");
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(t.boxes().size(), 2u);
}

TEST(ErrorTrapping, TrappedErrorSkipsTheRestAndRunsTheRecovery) {
    TestDriver t;
    std::vector<std::string> steps;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        auto& list = f.get<engine::ListBox>("lstItems");
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            try {
                steps.push_back("step 1");
                // The list is empty, so even index 0 is out of range and "step 2" is skipped.
                list.removeItem(0);
                steps.push_back("step 2");
            } catch (const engine::EngineError& e) {
                steps.push_back(std::string("recovery: ") +
                                (e.code() == engine::Errc::InvalidIndex ? "index" : "other"));
            }
        });
    });
    t.start("Panel");
    t.click("Panel.cmdGo");
    EXPECT_EQ(steps, (std::vector<std::string>{"step 1", "recovery: index"}));
    EXPECT_TRUE(t.boxes().empty());
}

TEST(ErrorTrapping, ErrorInANestedHandlerReachesTheTrapAroundTheAssignment) {
    TestDriver t;
    std::string trapped;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        auto& combo = f.get<engine::ComboBox>("cboPat");
        auto& list = f.get<engine::ListBox>("lstItems");
        // Change runs inside setText(), so this error travels out through that call into the try
        // block of the Click handler.
        combo.onChange([&] { list.removeItem(3); });
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            try {
                combo.setText("x");
            } catch (const engine::EngineError& e) {
                trapped = e.what();
            }
        });
    });
    t.start("Panel");
    t.click("Panel.cmdGo");
    EXPECT_FALSE(trapped.empty());
    EXPECT_TRUE(t.boxes().empty());
}

TEST(ErrorTrapping, DosErrorCarriesItsCodeAndPlainText) {
    engine::EngineError e(pc::DosError::PathNotFound);
    EXPECT_EQ(e.code(), engine::Errc::Dos);
    EXPECT_EQ(e.dosError(), pc::DosError::PathNotFound);
    EXPECT_EQ(e.text(), pc::describe(pc::DosError::PathNotFound));
    // None is the success value: it must pass silently, while another code becomes an EngineError.
    EXPECT_THROW(engine::throwIfFailed(pc::DosError::DriveNotReady), engine::EngineError);
    EXPECT_NO_THROW(engine::throwIfFailed(pc::DosError::None));
}

TEST(ErrorTrapping, DevicesThatAreMissingOrFailingGiveTrappableErrors) {
    TestDriver t;
    EXPECT_THROW(t.engine().printLine("x"), engine::EngineError);
    EXPECT_THROW(t.engine().runCommand("CLS"), engine::EngineError);
}

}  // namespace
