#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The system's number-to-text conversion comes in two forms that differ only in front of zero
// and positive values:
//   doubleToText(2.5) == "2.5"        doubleToSignedText(2.5) == " 2.5"
//   doubleToText(-.25) == "-.25"      doubleToSignedText(-.25) == "-.25"
// The signed form keeps a sign column (a blank or "-") and is what a number looks like wherever
// the system shows one; windows that strip the blank, such as the calculator's display, use the
// plain form. Neither groups digits.
//
// Floating-point values are rounded half up on their exact decimal value to 15 significant
// digits (double precision) or 7 (single precision), trailing zeros are dropped and a value
// below 1 has no zero before the point (".5"). A value that would need more digits than that
// before or after the point is written in exponent form with "D" (double) or "E" (single):
// 1D+15, 1.5D-20, 1E+07. Values that are not finite are outside the system's range; they give
// "inf", "-inf" or "nan" so that nothing undefined is ever shown, and callers that can meet
// them guard first.

std::string doubleToText(double value);
std::string doubleToSignedText(double value);
std::string singleToText(float value);
std::string singleToSignedText(float value);
std::string integerToText(std::int64_t value);
std::string integerToSignedText(std::int64_t value);

// Text-to-number: the value of the leading numeric part of a text, after any leading blanks:
// an optional sign, digits, an optional point and digits, and an optional exponent of "D" or
// "E" (either case) with an optional sign and digits. Text without a leading number reads as 0.
// The result is the double nearest to the decimal value; a value beyond double precision reads
// as an infinity of its sign and one too small for it as 0.
double textToNumber(std::string_view text);

}  // namespace engine
