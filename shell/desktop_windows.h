#pragma once
// The desktop's windows by the names their forms register under, and the groups of them that
// the tools show and hide together. Windows reach one another only through the engine, by
// these names; a window missing from a build is passed over.

#include <array>
#include <string_view>

namespace shell::windows {

inline constexpr std::string_view ControlPanel = "Winmenu";
inline constexpr std::string_view SwitchPanel = "Ccswitch";
inline constexpr std::string_view Rebooter = "Rebooter";
inline constexpr std::string_view Clock = "frmClock";
inline constexpr std::string_view Calendar = "Calen";
inline constexpr std::string_view Calculator = "frmCalc";
inline constexpr std::string_view FileManager = "Filepro";
inline constexpr std::string_view TextViewer = "Reader";
inline constexpr std::string_view TextEditor = "Text50";
inline constexpr std::string_view Telephone = "Tele";
inline constexpr std::string_view MessagePad = "Winmess";
inline constexpr std::string_view WaitNotice = "Waitple";

// The windows the control panel shows when it loads, bottom to top.
inline constexpr std::array ShownWithTheControlPanel{Calendar, MessagePad, Clock, Rebooter,
                                                     SwitchPanel};
// The windows the Telephone button hides; the directory's Hide button shows them again over
// the control panel, in this order.
inline constexpr std::array HiddenByTheTelephone{Calculator,  Clock,    Calendar,
                                                 SwitchPanel, Rebooter, MessagePad};

}  // namespace shell::windows
