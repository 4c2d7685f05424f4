#include "engine/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace engine {
namespace {

// A rounded magnitude: the integer `digits` times 10 to the power `exponent`, with no trailing
// zeros in `digits` (zero is the single digit "0" with exponent 0).
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Every double's exact decimal expansion has at most 767 significant digits, so this many
// digits in scientific notation are the exact value with nothing rounded away.
constexpr int kExactDigits = 770;

Decimal roundHalfUp(double magnitude, int significant) {
    if (magnitude == 0) {
        return {"0", 0};
    }
    std::array<char, kExactDigits + 16> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                         std::chars_format::scientific, kExactDigits);
    (void)ec;  // the buffer holds any double at this precision
    const std::string_view exact(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

    // "d.ddd...e+XX": the mantissa digits, then the power of ten of the first one.
    const std::size_t ePos = exact.find('e');
    std::string mantissa;
    mantissa.reserve(ePos);
    for (const char c : exact.substr(0, ePos)) {
        if (c != '.') {
            mantissa.push_back(c);
        }
    }
    int leadPower = 0;
    const std::string_view powerText = exact.substr(ePos + 1);
    std::from_chars(powerText.data() + (powerText.front() == '+' ? 1 : 0),
                    powerText.data() + powerText.size(), leadPower);

    // Half up on the exact digits: the discarded tail is at least half a unit of the last kept
    // digit exactly when its first digit is 5 or more.
    std::string kept = mantissa.substr(0, static_cast<std::size_t>(significant));
    if (mantissa[static_cast<std::size_t>(significant)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') {
            kept[--i] = '0';
        }
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++leadPower;
        } else {
            ++kept[i - 1];
        }
    }
    while (kept.size() > 1 && kept.back() == '0') {
        kept.pop_back();
    }
    const int n = static_cast<int>(kept.size());
    return {kept, leadPower - (n - 1)};
}

std::string floatingToText(double value, int significant, char exponentLetter) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    const Decimal d = roundHalfUp(std::fabs(value), significant);
    const int n = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    const int beforePoint = n + e;

    std::string text = value < 0 ? "-" : "";
    if (beforePoint <= significant && e >= -significant) {
        if (beforePoint <= 0) {
            text += '.';
            text.append(static_cast<std::size_t>(-beforePoint), '0');
            text += d.digits;
        } else if (e >= 0) {
            text += d.digits;
            text.append(static_cast<std::size_t>(e), '0');
        } else {
            text.append(d.digits, 0, static_cast<std::size_t>(beforePoint));
            text += '.';
            text.append(d.digits, static_cast<std::size_t>(beforePoint));
        }
        return text;
    }
    text += d.digits.front();
    if (n > 1) {
        text += '.';
        text.append(d.digits, 1);
    }
    const int power = e + n - 1;
    text += exponentLetter;
    text += power < 0 ? '-' : '+';
    const std::string powerDigits = std::to_string(power < 0 ? -power : power);
    if (powerDigits.size() < 2) {
        text += '0';
    }
    text += powerDigits;
    return text;
}

std::string withSignColumn(std::string text) {
    if (text.empty() || text.front() != '-') {
        text.insert(text.begin(), ' ');
    }
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional '+' or '-' at i, stepped over; whether it was '-'.
bool takeSign(std::string_view text, std::size_t& i) {
    if (i >= text.size() || (text[i] != '-' && text[i] != '+')) return false;
    return text[i++] == '-';
}

// The digits from i on, stepped over and added to `significant` from the first that is not a
// leading zero; how many there were.
std::int64_t takeDigits(std::string_view text, std::size_t& i, std::string& significant) {
    const std::size_t start = i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (!significant.empty() || text[i] != '0') {
            significant.push_back(text[i]);
        }
    }
    return static_cast<std::int64_t>(i - start);
}

}  // namespace

std::string doubleToText(double value) {
    return floatingToText(value, 15, 'D');
}

std::string doubleToSignedText(double value) {
    return withSignColumn(doubleToText(value));
}

std::string singleToText(float value) {
    return floatingToText(static_cast<double>(value), 7, 'E');
}

std::string singleToSignedText(float value) {
    return withSignColumn(singleToText(value));
}

std::string integerToText(std::int64_t value) {
    return std::to_string(value);
}

std::string integerToSignedText(std::int64_t value) {
    return withSignColumn(integerToText(value));
}

double textToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    const bool negative = takeSign(text, i);

    // The value is the integer `significant` times 10 to the power `power`; leading zeros are
    // dropped so that only digits that count reach the conversion.
    std::string significant;
    std::int64_t power = 0;
    bool anyDigit = takeDigits(text, i, significant) > 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::int64_t fraction = takeDigits(text, i, significant);
        anyDigit = anyDigit || fraction > 0;
        power -= fraction;
    }
    if (!anyDigit || significant.empty()) {
        return 0.0;
    }
    if (i < text.size() && (text[i] == 'D' || text[i] == 'd' || text[i] == 'E' || text[i] == 'e')) {
        ++i;
        const bool exponentNegative = takeSign(text, i);
        // Beyond a billion the exponent is out of range whatever the digits; stop counting.
        std::int64_t exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        power += exponentNegative ? -exponent : exponent;
    }

    const double infinity = std::numeric_limits<double>::infinity();
    const std::int64_t leadPower = power + static_cast<std::int64_t>(significant.size()) - 1;
    double magnitude = 0.0;
    if (leadPower > 400) {
        magnitude = infinity;
    } else if (leadPower >= -400) {
        const std::string scientific = significant + 'e' + std::to_string(power);
        const auto [ptr, ec] =
            std::from_chars(scientific.data(), scientific.data() + scientific.size(), magnitude);
        (void)ptr;
        if (ec == std::errc::result_out_of_range) {
            magnitude = leadPower > 0 ? infinity : 0.0;
        }
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace engine
