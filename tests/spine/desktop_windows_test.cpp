// The desktop's windows registered by name, as the desktop and the tests' desk register them.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/test_desk.h"

namespace {

namespace windows = shell::windows;

TEST(DesktopWindows, EachNameRegistersItsWindowAndNoOther) {
    const std::vector<std::string_view> all{
        windows::ControlPanel, windows::SwitchPanel, windows::Rebooter,    windows::Clock,
        windows::Calendar,     windows::Calculator,  windows::FileManager, windows::TextViewer,
        windows::TextEditor,   windows::Telephone,   windows::MessagePad,  windows::WaitNotice};
    desktop::TestDesk desk({.windows = {windows::Calendar, windows::Telephone}});
    for (std::string_view name : all) {
        const bool named = name == windows::Calendar || name == windows::Telephone;
        EXPECT_EQ(desk.t->engine().isRegistered(name), named) << name;
    }
    desk.add(all);
    for (std::string_view name : all) EXPECT_TRUE(desk.t->engine().isRegistered(name)) << name;
}

TEST(DesktopWindows, AnUnknownNameOrTheViewerWithoutTheFileManagerIsRefused) {
    for (std::vector<std::string_view> names :
         {std::vector<std::string_view>{"Notes"}, {windows::TextViewer}}) {
        desktop::TestDesk desk;
        EXPECT_THROW(desk.add(names), std::invalid_argument) << names.front();
        EXPECT_FALSE(desk.t->engine().isRegistered(names.front()));
    }
}

}  // namespace
