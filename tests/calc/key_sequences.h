#pragma once
// The calculator's key sequences and what they leave behind, shared by the state machine's
// tests and the window's keyboard and mouse scenarios.
//
// Keys are space-separated tokens: "[C]" clear all (Esc), "[CE]" clear entry (Backspace),
// "[Enter]" Enter; any other token is typed character by character.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace calc_test {

struct KeyCase {
    std::string separator;
    std::string keys;
    std::string display;
    double accumulator;
    std::string events;  // "beep" and "title: text" of each message box, joined by " | "
};

// The keys one by one: a named key as its token, any other token split into characters.
inline std::vector<std::string> keyTokens(const std::string& keys) {
    std::vector<std::string> result;
    std::istringstream words(keys);
    std::string word;
    while (words >> word) {
        if (word.front() == '[') {
            result.push_back(word);
        } else {
            for (const char c : word) {
                result.emplace_back(1, c);
            }
        }
    }
    return result;
}

// The character code the key trap receives for a token.
inline std::int16_t keyCode(const std::string& token) {
    if (token == "[C]") {
        return 27;
    }
    if (token == "[CE]") {
        return 8;
    }
    if (token == "[Enter]") {
        return 13;
    }
    return static_cast<std::int16_t>(token.front());
}

inline const std::vector<KeyCase>& keySequenceCases() {
    static const std::string big = "1" + std::string(200, '0');
    static const std::string huge(400, '9');
    static const std::vector<KeyCase> cases = {
        {".", "2 + 3 =", "5", 5, ""},
        {".", "2 + 3 = * 4 =", "20", 20, ""},
        {".", "2 + 3 = * 4 = =", "20", 20, ""},
        {".", "2 + 3 +", "5", 5, ""},
        {".", "2 + 3 + 4 =", "9", 9, ""},
        {".", "7 =", "7", 7, ""},
        {".", "7 = 4 =", "4", 4, ""},
        {".", "5 - 8 = * 2 =", "-6", -6, ""},
        {".", "6 * 7 [Enter]", "42", 42, ""},
        {".", "9 + - 4 =", "5", 5, ""},
        {".", "5 / 0 =", "5", 5, "Calculator: Can't divide by zero"},
        {".", "5 / 0 = + 1 =", "6", 6, "Calculator: Can't divide by zero"},
        {".", "1 / 3 =", ".333333333333333", 1.0 / 3.0, ""},
        // The "*" reloads the accumulator from the fifteen digits on the display.
        {".", "1 / 3 = * 3 =", ".999999999999999", 0.333333333333333 * 3, ""},
        {".", ". 1 + . 2 =", ".3", 0.1 + 0.2, ""},
        {".", "200 + 10 %", "20", 200, ""},
        {".", "200 + 10 % =", "220", 220, ""},
        // Percent keeps the number being typed open, so a digit extends the percentage.
        {".", "200 + 10 % 5 =", "405", 405, ""},
        {".", "8 * 3 = [C] 50 %", "12", 24, ""},
        {".", "2 + [CE] =", "0", 0, ""},
        {".", "2 + 5 [CE] 3 =", "5", 5, ""},
        {".", "2 + 3 = [CE] 4 =", "4", 4, ""},
        {".", "2 + [C] 3 =", "3", 3, ""},
        {".", "0 5", "05", 0, ""},
        {".", "0 5 +", "05", 5, ""},
        {".", ".", "0.", 0, ""},
        {".", ". 5 . 2", "0.52", 0, ""},
        {".", "3 + .", "0.", 3, ""},
        {".", "2 , 5 * 2 =", "5", 5, ""},
        {".", "100000000 * 10000000 =", "1D+15", 1e15, ""},
        {".", "100000000 * 10000000 = * 10 =", "1D+16", 1e16, ""},
        {".", ". 000000000000001 * . 1 =", "1D-16", 1e-15 * 0.1, ""},
        {".", "2 + 3 a", "3", 2, "beep"},
        {".", "2 + 3 a =", "5", 5, "beep"},
        // Beyond double precision the accumulator stays and is shown again.
        {".", big + " * " + big + " =", "1D+200", 1e200, "Calculator: Overflow"},
        {".", big + " * " + big + " = [C] 2 + 3 =", "5", 5, "Calculator: Overflow"},
        {".", "4 + " + huge + " =", "4", 4, "Calculator: Overflow"},
        {".", huge + " +", "0", 0, "Calculator: Overflow"},
        {".", big + " + " + big + " %", big, 1e200, "Calculator: Overflow"},
        {".", huge + " %", huge, 0, "Calculator: Overflow"},
        {",", "1 . 5 + 1 , 2 5 =", "2,75", 2.75, ""},
        {",", "1 / 4 =", ",25", 0.25, ""},
        {",", ",", "0,", 0, ""},
        {",", ". 5 .", "0,5", 0, ""},
        {",", "200 + 10 , 5 %", "21", 200, ""},
        {",", "1 / 8 = * 2 =", ",25", 0.25, ""},
    };
    return cases;
}

}  // namespace calc_test
