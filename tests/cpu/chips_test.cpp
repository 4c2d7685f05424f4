// The PC's chips as programs poke them, on a scripted clock: the timer's counters counting
// down at 1,193,182 Hz with latch and read-back, counter 2 gated by port 61h and seen in its
// bit 5, the refresh bit, the adapter's retrace at 70 Hz, the keyboard controller and the
// CMOS clock.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>

#include "pc/ports.h"
#include "support/scripted_clock.h"

namespace cpu_test {

namespace {

using namespace std::chrono_literals;

// A timer tick is 838.1 ns; a whole number of them keeps the expectations exact.
constexpr auto Tick = std::chrono::nanoseconds(1'000'000'000) / pc::TimerHz;

struct Chips : ::testing::Test {
    pc::ScriptedClock clock{std::chrono::seconds(0)};
    pc::SilentSink sink;
    pc::Ports ports{clock, sink};

    std::uint16_t read16(std::uint16_t port) {
        auto low = ports.in(port);
        return static_cast<std::uint16_t>(low | ports.in(port) << 8);
    }
    void load(std::uint16_t port, std::uint8_t control, std::uint16_t count) {
        ports.out(0x43, control);
        ports.out(port, static_cast<std::uint8_t>(count));
        ports.out(port, static_cast<std::uint8_t>(count >> 8));
    }
};

}  // namespace

TEST_F(Chips, CountersCountDownInTheirModes) {
    struct Case {
        const char* what;
        std::uint8_t control;  // for counter 0
        std::uint16_t count;
        long ticks;  // after loading
        std::uint16_t expected;
    } cases[] = {
        {"mode 2 one by one", 0x34, 1000, 10, 990},
        {"mode 2 reloads at the end", 0x34, 1000, 1005, 995},
        {"mode 3 two by two", 0x36, 1000, 10, 980},
        {"mode 3 second half", 0x36, 1000, 510, 980},
        {"mode 0 on through zero", 0x30, 100, 110, 0xFFF6},
        {"0 stands for 65536", 0x34, 0, 1, 0xFFFF},
    };
    for (const auto& c : cases) {
        clock.set(0s);
        load(0x40, c.control, c.count);
        clock.advance(Tick * c.ticks + Tick / 2);
        ports.out(0x43, 0x00);  // latch counter 0
        clock.advance(Tick * 100);
        EXPECT_EQ(read16(0x40), c.expected) << c.what << ": the latched count";
    }
}

TEST_F(Chips, ReadBackLatchesStatusAndCountOnce) {
    load(0x40, 0x34, 5000);
    clock.advance(Tick * 7 + Tick / 2);
    ports.out(0x43, 0xC2);  // read-back of counter 0: count and status
    clock.advance(Tick * 50);
    EXPECT_EQ(ports.in(0x40), 0x34 | 0x80) << "status first: output high, low-then-high, mode 2";
    EXPECT_EQ(read16(0x40), 4993);
    EXPECT_EQ(read16(0x40), 4943) << "the latch is used up";
}

TEST_F(Chips, CounterTwoRunsOnlyThroughItsGateAndShowsItsOutputInPort61) {
    load(0x42, 0xB6, 100);  // counter 2, mode 3
    clock.advance(Tick * 70 + Tick / 2);
    EXPECT_EQ(read16(0x42), 100) << "gate low: the count waits";
    ports.out(0x61, 0x01);
    clock.advance(Tick * 20);
    EXPECT_EQ(read16(0x42), 60);
    EXPECT_TRUE(ports.in(0x61) & 0x20) << "first half: output high";
    clock.advance(Tick * 40);
    EXPECT_FALSE(ports.in(0x61) & 0x20) << "second half: output low";
}

TEST_F(Chips, RefreshAndRetraceBitsCycleWithTheClock) {
    std::set<int> refresh, retrace, enable;
    for (int i = 0; i < 3000; ++i) {
        clock.advance(7us);
        refresh.insert(ports.in(0x61) >> 4 & 1);
        auto status = ports.in(0x3DA);
        retrace.insert(status >> 3 & 1);
        enable.insert(status & 1);
    }
    EXPECT_EQ(refresh.size(), 2u);
    EXPECT_EQ(enable.size(), 2u);
    EXPECT_EQ(retrace.size(), 2u) << "21 ms hold a whole 70 Hz frame";
    clock.set(0s);
    int edges = 0;
    bool was = false;
    for (int i = 0; i < 100'000; ++i) {  // one second in 10 us steps
        clock.advance(10us);
        bool is = ports.in(0x3DA) & 0x08;
        edges += is && !was;
        was = is;
    }
    EXPECT_EQ(edges, 70);
}

TEST_F(Chips, KeyboardControllerAndCmosClock) {
    EXPECT_EQ(ports.in(0x64) & 1, 0);
    ports.keyScanned(0x1E);
    EXPECT_EQ(ports.in(0x64) & 1, 1);
    EXPECT_EQ(ports.in(0x60), 0x1E);
    EXPECT_EQ(ports.in(0x64) & 1, 0) << "taken";
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto cmos = [&](std::uint8_t index) {
        ports.out(0x70, index);
        auto v = ports.in(0x71);
        return (v >> 4) * 10 + (v & 15);
    };
    EXPECT_EQ(cmos(0x32) * 100 + cmos(0x09), tm.tm_year + 1900);
    EXPECT_EQ(cmos(0x08), tm.tm_mon + 1);
    ports.out(0x70, 0x0B);
    EXPECT_EQ(ports.in(0x71), 0x02) << "24-hour BCD";
    ports.out(0x70, 0x40);
    ports.out(0x71, 0x5A);
    EXPECT_EQ(ports.in(0x71), 0x5A) << "the RAM keeps what is written";
}

}  // namespace cpu_test
