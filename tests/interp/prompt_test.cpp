// The keys after the first Enter, the DOS prompt with its line editing, PAUSE and Ctrl+C.
#include <gtest/gtest.h>

#include "command/command_line_editor.h"
#include "interp/batch_fixture.h"
#include "shell/launch_routines.h"

namespace {

using interp_test::BatchMachine;

TEST(LineEditing, KeysMakeTheLineDosWould) {
    pc::command::LineEditor editor;
    struct Case {
        std::string keys;
        std::optional<std::string> line;
    } cases[] = {
        {"dir a:\r", "dir a:"},
        {"dxx\b\bir\r", "dir"},
        {std::string(pc::command::KeyF3) + "\r", "dir"},  // F3 repeats the last line
        {"DI\x1b[Dx" + std::string(pc::command::KeyF3) + "\r", "Dxr"},
        {std::string(pc::command::KeyF1) + std::string(pc::command::KeyF1) + "Y\r", "DxY"},
        {"typo\x1b"
         "cls\r",
         "cls"},           // Esc abandons the line
        {"half", "half"},  // the input ended: what was typed counts
        {"", std::nullopt},
        {"abc\x03", ""},  // Ctrl+C drops the line
    };
    for (const auto& k : cases) {
        std::size_t at = 0;
        std::string shown;
        auto line = editor.read(
            [&]() -> std::optional<char> {
                if (at >= k.keys.size()) return std::nullopt;
                return k.keys[at++];
            },
            [&](std::string_view t) { shown += t; });
        EXPECT_EQ(line, k.line) << k.keys;
    }
}

TEST(Prompt, TypeAheadLinesRunAfterTheStuffedOneAndExitRestartsTheDesktop) {
    BatchMachine m;
    StuffKeys(m.machine->bios(), "CD \\BIN\rVER\r");
    auto handOff = pc::command::pendingCommand(*m.machine);
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->typedLine, "CD \\BIN");
    EXPECT_EQ(handOff->typeAhead, "VER\r");
    auto back = pc::command::parseInterpreterArguments(pc::command::interpreterArguments(*handOff));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->typeAhead, handOff->typeAhead);

    m.ci->typeAhead(handOff->typeAhead);
    m.keys = "echo hi\rexit\r";
    EXPECT_EQ(m.ci->runTypedLine(handOff->typedLine), pc::command::LineOutcome::Done);
    std::string shown;
    EXPECT_TRUE(pc::command::runPrompt(*m.ci, [&](std::string_view t) { shown += t; }));
    EXPECT_EQ(m.out, "C:\\ZEL>CD \\BIN\n\nMS-DOS Version 6.22\n\nhi\n");
    EXPECT_EQ(shown, std::string(pc::command::PromptHint) +
                         "\nC:\\BIN>VER\n\nC:\\BIN>echo hi\n\nC:\\BIN>exit\n");
}

TEST(Prompt, TheEndOfInputEndsThePromptAndTheKeyboardBufferHoldsFifteenKeys) {
    BatchMachine m;
    m.ci->typeAhead("echo 1234567890123\r");  // 19 keys: the last 4 never fit
    std::string shown;
    EXPECT_FALSE(pc::command::runPrompt(*m.ci, [&](std::string_view t) { shown += t; }));
    EXPECT_EQ(m.out, "1234567890\n");
    EXPECT_NE(shown.find("C:\\ZEL>echo 1234567890\n"), std::string::npos) << shown;
}

TEST(Prompt, CtrlCInABatchAsksWhetherToTerminateIt) {
    // Polls of the Ctrl+C flag: the first when the line is typed, then one before each line.
    struct Case {
        int pressedAtPoll;
        std::string answer, output;
    } cases[] = {
        {4, "y", "one\nTerminate batch job (Y/N)? y\n"},
        {4, "xn", "one\nTerminate batch job (Y/N)? \nTerminate batch job (Y/N)? n\ntwo\n"},
        {1, "y", "one\ntwo\n"},  // pressed before the line was typed
    };
    for (const auto& k : cases) {
        BatchMachine m;
        pc::command::InterpreterSettings s = pc::command::interpreterSettings(*m.machine);
        s.output = [&](std::string_view t) { m.out += t; };
        int lines = 0;
        s.interrupted = [&] { return ++lines == k.pressedAtPoll; };
        s.readKey = [&]() -> std::optional<char> {
            if (m.keyPos >= m.keys.size()) return std::nullopt;
            return m.keys[m.keyPos++];
        };
        m.keys = k.answer;
        pc::command::CommandInterpreter ci(m.dos(), s);
        m.put("C:\\ZEL\\T.BAT", "@echo off\r\necho one\r\necho two\r\n");
        ci.runCommand("T");
        EXPECT_EQ(m.out, k.output) << k.answer;
    }
}

TEST(Prompt, PauseWaitsForAKeyAndReadsRedirectedInput) {
    BatchMachine m;
    m.keys = "k";
    m.put("C:\\ZEL\\KEYS.TXT", "z");
    m.put("C:\\ZEL\\T.BAT", "@pause\r\n@pause < KEYS.TXT\r\n@echo done\r\n");
    m.ci->runCommand("T");
    EXPECT_EQ(m.out, "Press any key to continue . . .\nPress any key to continue . . .\ndone\n");
    EXPECT_EQ(m.keyPos, 1u);
}

}  // namespace
