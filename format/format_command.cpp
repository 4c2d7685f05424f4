/*
 * Runs the format tool from confirmation to closing tune. The handler reads the drive and capacity
 * from the panel's controls and passes them to FormatFloppy, which returns only when the work is
 * over, so the wait notice has to be shown before that call.
 */
#include "format/format_command.h"

#include <array>
#include <memory>
#include <utility>

#include "format/floppy_format.h"

namespace format {

namespace {

// Drive B wins if both boxes are checked, and A is the answer if neither is.
std::int16_t chosenDrive(engine::Form& panel) {
    std::int16_t drive = 0;
    if (panel.get<engine::CheckBox>("ChkA").value() == 1) drive = 0;
    if (panel.get<engine::CheckBox>("ChkB").value() == 1) drive = 1;
    return drive;
}

std::int16_t chosenCapacity(engine::Form& panel) {
    constexpr std::array<std::pair<const char*, std::int16_t>, 4> options = {
        {{"opt360", 360}, {"opt12", 1200}, {"opt720", 720}, {"Opt144", 1440}}};
    // Stays 0 when no option is set, which FormatFloppy refuses.
    std::int16_t capacity = 0;
    for (auto [name, kilobytes] : options)
        if (panel.get<engine::OptionButton>(name).value()) capacity = kilobytes;
    return capacity;
}

}  // namespace

void formatbut_Click(engine::Engine& e, const FormatServices& services) {
    std::unique_ptr<std::array<std::uint16_t, FormatBufferWords>> buffer;
    if (e.msgBox("Are you sure you want to Format this disk", engine::box::OkCancel,
                 "System Message") != engine::box::AnswerCancel) {
        e.show("Waitple");
        buffer = std::make_unique<std::array<std::uint16_t, FormatBufferWords>>();
        engine::Form& panel = e.form("Winmenu");
        const std::int16_t drive = chosenDrive(panel);
        const std::int16_t capacity = chosenCapacity(panel);
        // Without BIOS services this value stands, and the user sees the failure message.
        std::uint16_t result = format_result::NoSuchDrive;
        if (services.bios) result = FormatFloppy(*services.bios, drive, capacity, *buffer);
        if (result != 0) e.msgBox("Format Failed", engine::box::Ok, "System Error Message");
    }
    // Cancelling reaches this point too, so the tune plays either way.
    e.hide("Waitple");
    if (services.playTune) services.playTune(10);
}

}  // namespace format
