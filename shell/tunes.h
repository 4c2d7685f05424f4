#pragma once
// The ten fixed speaker tunes and their player. Note lengths are counted in BIOS timer ticks,
// so a tune lasts the same on any machine.

#include <array>
#include <cstdint>

#include "pc/bios_data.h"
#include "pc/ports.h"

// Tunes 1 to 10 in order, each as: minus its number, its note count, then frequency in hertz
// and duration in ticks for every note.
// clang-format off
inline constexpr std::array<std::int16_t, 100> TuneTable = {
    -1,  1, 100,  5,
    -2,  1, 200,  5,
    -3,  1, 400,  5,
    -4,  1, 800,  5,
    -5,  1, 1600, 5,
    -6,  4, 659,  1, 523,  1, 659,  1, 523,  1,
    -7, 10, 300,  1, 350,  1, 400,  1, 450,  1, 500,  1, 550,  1, 600,  1, 650,  1, 700,  1,
            750,  1,
    -8,  8, 1000, 1, 1100, 1, 1200, 1, 1300, 1, 1400, 1, 1500, 1, 1600, 1, 1700, 1,
    -9,  6, 200,  1, 400,  1, 800,  1, 1600, 1, 3200, 1, 6400, 1,
    -10, 7, 220,  1, 330,  1, 440,  1, 660,  1, 880,  1, 1319, 1, 1760, 1,
};
// clang-format on

// Plays tune n (1 to 10) through timer channel 2 and port 61h, returning when it has ended.
// Every call first waits for a tick boundary; any other n then plays nothing.
void PlayTune(pc::Ports& ports, pc::BiosDataArea& bios, const std::int16_t& n);
