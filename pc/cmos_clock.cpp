#include "pc/cmos_clock.h"

#include <ctime>

namespace pc {

namespace {

std::uint8_t bcd(int v) {
    return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10));
}

}  // namespace

std::uint8_t CmosClock::read() const {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    switch (index_) {
        case 0x00:
            return bcd(tm.tm_sec);
        case 0x02:
            return bcd(tm.tm_min);
        case 0x04:
            return bcd(tm.tm_hour);
        case 0x06:
            return bcd(tm.tm_wday + 1);
        case 0x07:
            return bcd(tm.tm_mday);
        case 0x08:
            return bcd(tm.tm_mon + 1);
        case 0x09:
            return bcd(year % 100);
        case 0x32:
            return bcd(year / 100);
        case 0x0A:
            return 0x26;  // 32.768 kHz base, 1024 Hz rate, no update in progress
        case 0x0B:
            return 0x02;  // 24-hour, BCD
        case 0x0C:
            return 0x00;
        case 0x0D:
            return 0x80;  // the battery is good
        case 0x10:
            return 0x40;  // A: 1.44M, no B:
        case 0x14:
            return 0x21;  // a diskette drive, colour 80 columns
        default:
            return ram_[index_];
    }
}

void CmosClock::write(std::uint8_t value) {
    if (index_ >= 0x0E) ram_[index_] = value;
}

}  // namespace pc
