#pragma once
// The 18 screen-wide settings, one byte each. Indexes 3 and 15 are switches (any non-zero
// value is stored as 255), 7 is the desktop fill character, and all others are colours 0-15:
// a larger colour is refused with an EngineError.

#include <array>
#include <cstdint>

namespace engine {

namespace setting {
inline constexpr int AccessKeyColour = 0;
inline constexpr int HighlightBack = 1;  // selected list item and focused field
inline constexpr int HighlightFore = 2;
inline constexpr int Shadows = 3;  // switch: forms cast a shadow on the desktop
inline constexpr int ButtonTextColour = 4;
inline constexpr int DesktopBack = 5;
inline constexpr int DesktopFore = 6;
inline constexpr int DesktopFill = 7;
inline constexpr int BoxBack = 8;  // message and input boxes
inline constexpr int BoxFore = 9;
inline constexpr int ButtonFocusColour = 10;  // text of the focused command button
inline constexpr int ScrollBarFore = 11;
inline constexpr int ScrollBarBack = 12;
inline constexpr int DisabledColour = 13;
inline constexpr int ActiveCaptionColour = 14;  // caption of the form on top
inline constexpr int ShowPointer = 15;          // switch: the engine draws its mouse pointer
inline constexpr int FieldBack = 16;            // text fields and drop-down fields
inline constexpr int FieldFore = 17;
inline constexpr int Count = 18;
}  // namespace setting

class ScreenSettings {
  public:
    ScreenSettings();
    std::uint8_t get(int index) const;  // EngineError outside 0-17
    // Validates and stores; returns whether the stored value changed.
    bool set(int index, int value);

  private:
    std::array<std::uint8_t, setting::Count> values_;
};

}  // namespace engine
