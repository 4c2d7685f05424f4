/*
 * Drives the editor's print button through a Desk and compares two results: the bytes that reached
 * a host-side printer and the last message box. The printer is a file, a shell script fed on
 * standard input, or absent. The printer configuration goes in when the Desk is built, and the
 * answer is queued before the click because the box opens during it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "editor_desk.h"

namespace {

using edtest::Desk;
namespace fs = std::filesystem;

constexpr const char* Failed = "System Message: Print operation failed, check printer.";

struct PrintCase {
    const char* why;
    bool toFile;          // a file-backed LPT1, else a printer command
    const char* command;  // the spooler's body
    int answer;
    std::string printed;  // what reached the printer
    // A successful print must leave the prompt as the last box, so equality also shows that no
    // failure box followed.
    std::string message;  // the last box
};

TEST(Print, HandsTheWholeTextAndCrLfToLpt1OrSaysItFailed) {
    const PrintCase cases[] = {
        {"file printer", true, "", engine::box::AnswerOk, "one\r\ntwo\r\n",
         "System Message: Make Sure Printer is Ready"},
        {"Cancel sends nothing", true, "", engine::box::AnswerCancel, "",
         "System Message: Make Sure Printer is Ready"},
        {"printer command", false, "cat >> \"$0.out\"", engine::box::AnswerOk, "one\r\ntwo\r\n",
         "System Message: Make Sure Printer is Ready"},
        {"failing printer command", false, "cat > /dev/null; exit 1", engine::box::AnswerOk, "",
         Failed},
    };
    for (const PrintCase& k : cases) {
        edtest::TempDir spool;
        const fs::path script = spool / "spool";
        // The script writes to "$0.out", and $0 is its own path, so output lands beside it.
        const fs::path out = k.toFile ? spool / "printer.txt" : fs::path(script.string() + ".out");
        std::ofstream(script) << "#!/bin/sh\n" << k.command << "\n";
        ::chmod(script.c_str(), 0755);
        Desk desk(k.toFile ? pc::PrinterConfig{pc::PrinterConfig::Kind::File, out.string()}
                           : pc::PrinterConfig{pc::PrinterConfig::Kind::Command, script.string()});
        desk.open();
        // There is no line end after "two"; the expected final CrLf is added by printing.
        desk.text().setText("one\r\ntwo");
        desk.t->answerNextBox(k.answer);
        desk.click("Command1");
        EXPECT_EQ(edtest::hostFile(out), k.printed) << k.why;
        EXPECT_EQ(desk.lastMessage(), k.message) << k.why;
    }
}

TEST(Print, NoPrinterAtAllIsAFailedPrint) {
    Desk desk;
    desk.open();
    desk.t->answerNextBox(engine::box::AnswerOk);
    desk.click("Command1");
    EXPECT_EQ(desk.lastMessage(), Failed);
}

}  // namespace
