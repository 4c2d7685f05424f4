#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "calc/calc.h"
#include "key_sequences.h"
#include "support/test_desk.h"
#include "term/headless_frontend.h"

namespace {

calc::DecimalSeparatorSource fixed(std::string separator) {
    return [separator] { return separator; };
}

// The calculator window alone on the desktop, shown as the switch panel would show it.
class CalcWindow {
  public:
    explicit CalcWindow(calc::DecimalSeparatorSource source)
        : desk_({.windows = {shell::windows::Calculator}, .decimalSeparator = std::move(source)}),
          t_(*desk_.t),
          window_(engine::registeredModule<calc::FrmCalc>(t_.engine())) {
        t_.start("frmCalc");
        t_.engine().show("frmCalc");
    }

    engine::TestDriver& driver() { return t_; }
    const calc::State& state() const { return window_.calculator().state(); }
    std::string display() { return t_.get<engine::Label>("frmCalc.lblReadout").caption(); }
    int bells() {
        return dynamic_cast<term::HeadlessFrontEnd&>(t_.engine().frontEnd()).bellCount();
    }

    // Gives each key as a key press, or as a click on its button where it has one (a key
    // without a button is typed either way); returns the beeps and boxes in order.
    std::string enter(const std::string& keys, bool byMouse) {
        static const std::map<std::string, std::string> buttons = {
            {"+", "cmdOperator(0)"}, {"-", "cmdOperator(1)"},    {"*", "cmdOperator(2)"},
            {"/", "cmdOperator(3)"}, {"=", "cmdOperator(4)"},    {"[Enter]", "cmdOperator(4)"},
            {".", "cmdDecimal"},     {",", "cmdDecimal"},        {"%", "cmdPercent"},
            {"[C]", "cmdCancel"},    {"[CE]", "cmdCancelEntry"},
        };
        std::string events;
        for (const std::string& token : calc_test::keyTokens(keys)) {
            const int bellsBefore = bells();
            const std::size_t boxesBefore = t_.boxes().size();
            std::optional<std::string> button;
            if (const auto it = buttons.find(token); it != buttons.end()) {
                button = it->second;
            } else if (token.size() == 1 && token[0] >= '0' && token[0] <= '9') {
                button = "cmdNumber(" + token + ")";
            }
            if (byMouse && button) {
                t_.click("frmCalc." + *button);
            } else {
                typeKey(calc_test::keyCode(token));
            }
            for (int i = bellsBefore; i < bells(); ++i) {
                events += (events.empty() ? "" : " | ") + std::string("beep");
            }
            for (std::size_t i = boxesBefore; i < t_.boxes().size(); ++i) {
                const engine::ModalBox& box = t_.boxes()[i];
                events += (events.empty() ? "" : " | ") + box.title + ": " + box.text;
            }
        }
        return events;
    }

    void typeKey(std::int16_t code) {
        switch (code) {
            case 8:
                t_.press(term::Key::Backspace);
                break;
            case 13:
                t_.press(term::Key::Enter);
                break;
            case 27:
                t_.press(term::Key::Escape);
                break;
            default:
                t_.type(std::string(1, static_cast<char>(code)));
        }
    }

  private:
    desktop::TestDesk desk_;
    engine::TestDriver& t_;
    calc::FrmCalc& window_;
};

void runTable(bool byMouse) {
    for (const auto& c : calc_test::keySequenceCases()) {
        CalcWindow w(fixed(c.separator));
        const std::string events = w.enter(c.keys, byMouse);
        const std::string label = std::string(byMouse ? "clicks" : "keys") + " \"" + c.keys +
                                  "\" with separator " + c.separator;
        EXPECT_EQ(w.state().Display, c.display) << label;
        if (c.display.size() <= 25) {
            EXPECT_EQ(w.display(), c.display) << label;
        }
        EXPECT_EQ(w.state().Accumulator, c.accumulator) << label;
        EXPECT_EQ(events, c.events) << label;
        EXPECT_TRUE(w.driver().get<engine::PictureBox>("frmCalc.pctKeyTrap").hasFocus()) << label;
    }
}

TEST(CalcWindow, KeySequencesTypedOnTheKeyboardGiveTheirDisplays) {
    runTable(false);
}

TEST(CalcWindow, KeySequencesClickedWithTheMouseGiveTheirDisplays) {
    runTable(true);
}

// The readout's inner row on the screen: form top 27, its border, the label's top 1 and border.
constexpr int kReadoutRow = 30;

TEST(CalcWindow, DivisionMessageShowsBeforeTheDisplayChanges) {
    CalcWindow w(fixed("."));
    w.enter("5 / 0", false);
    w.driver().answerNextBox(engine::box::AnswerOk);
    w.enter("=", true);
    ASSERT_TRUE(w.driver().lastBox());
    EXPECT_EQ(w.driver().lastBox()->type, engine::box::Ok);
    EXPECT_EQ(w.driver().lastBox()->title, "Calculator");
    EXPECT_EQ(w.driver().lastBox()->text, "Can't divide by zero");
    const engine::Rect readout{kReadoutRow, 47, 1, 25};
    EXPECT_EQ(w.driver().screenText(readout), std::string(24, ' ') + "5\n");
    // While the box was up the readout still showed the divisor.
    engine::TestDriver& t = w.driver();
    std::string atBox;
    for (int col = 47; col < 72; ++col) {
        atBox += static_cast<char>(t.screenAtLastBox().at(kReadoutRow, col).ch);
    }
    EXPECT_EQ(atBox, std::string(24, ' ') + "0");
}

TEST(CalcWindow, DrawsItsDesignWithTheCommaOfTheLocale) {
    CalcWindow w(fixed(","));
    w.enter("12 , 5", false);
    EXPECT_EQ(w.driver().screenText({27, 44, 20, 31}),
              "+======== Calculator =========+\n"
              "|                             |\n"
              "| +-------------------------+ |\n"
              "| |                     12,5| |\n"
              "| +-------------------------+ |\n"
              "|                             |\n"
              "| +---++---++---+  +---++---+ |\n"
              "| | 7 || 8 || 9 |  | C ||CE | |\n"
              "| +---++---++---+  +---++---+ |\n"
              "| +---++---++---+  +---++---+ |\n"
              "| | 4 || 5 || 6 |  | + || - | |\n"
              "| +---++---++---+  +---++---+ |\n"
              "| +---++---++---+  +---++---+ |\n"
              "| | 1 || 2 || 3 |  | * || / | |\n"
              "| +---++---++---+  +---++---+ |\n"
              "| +--------++---+  +---++---+ |\n"
              "| |   0    || , |  | = || % | |\n"
              "| +--------++---+  +---++---+ |\n"
              "|                             |\n"
              "+=============================+\n");
}

TEST(CalcWindow, ALongDisplayShowsItsLastDigitsBehindAMark) {
    CalcWindow w(fixed("."));
    const std::string digits = "1234567890123456789012345678";
    w.enter(digits, false);
    EXPECT_EQ(w.state().Display, digits);
    EXPECT_EQ(w.display(), "\xAE" + digits.substr(4));
    w.enter("[CE] 1234567890123456789012345", false);
    EXPECT_EQ(w.display(), "1234567890123456789012345");
}

TEST(CalcWindow, HidingAndShowingKeepsTheNumberBeingTyped) {
    CalcWindow w(fixed("."));
    w.enter("4 2", false);
    w.driver().engine().hide("frmCalc");
    w.driver().engine().show("frmCalc");
    w.enter("1 + 1 =", false);
    EXPECT_EQ(w.display(), "422");
}

// Sets LC_ALL for the test's lifetime and restores it afterwards.
class LcAll {
  public:
    explicit LcAll(const std::string& value) {
        if (const char* old = std::getenv("LC_ALL")) {
            saved_ = old;
        }
        setenv("LC_ALL", value.c_str(), 1);
    }
    ~LcAll() {
        if (saved_) {
            setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    LcAll(const LcAll&) = delete;
    LcAll& operator=(const LcAll&) = delete;

  private:
    std::optional<std::string> saved_;
};

TEST(CalcWindow, LoadTakesTheSeparatorFromTheUsersLocale) {
    std::optional<std::string> comma;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        try {
            comma = std::locale(name).name();
            break;
        } catch (const std::runtime_error&) {
        }
    }
    if (!comma) {
        GTEST_SKIP() << "no comma locale generated (package locales, locale-gen de_DE.UTF-8)";
    }
    const LcAll german(*comma);
    CalcWindow w(calc::userDecimalSeparator);
    EXPECT_EQ(w.driver().get<engine::Button>("frmCalc.cmdDecimal").caption(), ",");
    w.enter(". 5 + 1 =", false);
    EXPECT_EQ(w.display(), "1,5");
}

}  // namespace
