// The processor's memory as the services see it: reads and writes by address, blocks and
// strings within a segment, and the flags a service answers with. What is written here is
// remembered, so that code the engine translated from it is thrown away before it runs again.
#include <unicorn/unicorn.h>

#include <algorithm>

#include "pc/cpu/processor.h"

namespace pc::cpu {

void Processor::written(std::uint32_t from, std::uint32_t to) {
    // Kept apart, so that a push on the stack and a byte in the BIOS data area do not throw
    // away the code between them; writes that meet or nearly meet are one range.
    constexpr std::uint32_t Near = 16;
    constexpr std::size_t MostRanges = 16;
    for (auto& r : written_) {
        if (from <= r.to + Near && r.from <= to + Near) {
            r.from = std::min(r.from, from);
            r.to = std::max(r.to, to);
            return;
        }
    }
    if (written_.size() == MostRanges) {
        for (const auto& r : written_) {
            from = std::min(from, r.from);
            to = std::max(to, r.to);
        }
        written_.clear();
    }
    written_.push_back({from, to});
}

void Processor::flushWritten() {
    // Code the engine translated from memory written here since is thrown away, so a program
    // loaded or read over old code runs as it now is. (The engine sees its own writes.)
    for (const auto& r : written_) {
        forget(r.from, r.to);
        if (r.from < WrapSize) forget(r.from + MemorySize, std::min(r.to, WrapSize) + MemorySize);
    }
    written_.clear();
}

void Processor::forget(std::uint32_t from, std::uint32_t to) {
    // Only pages that ran code hold translations. (The engine looks up the page it is told to
    // forget as one to run code from, so it is never told of a data page.) A page that was
    // written whole holds none now and is data again, until code runs from it once more: the
    // engine is made to ask for each page anew.
    bool freed = false;
    for (auto page = from / EnginePage; page * EnginePage < to; ++page) {
        if (!codePages_.test(page)) continue;
        auto start = page * EnginePage, end = start + EnginePage;
        auto lo = std::max(from, start), hi = std::min(to, end);
        uc_ctl_remove_cache(uc_.get(), std::uint64_t{lo}, std::uint64_t{hi});
        if (lo == start && hi == end) {
            codePages_.reset(page);
            freed = true;
        }
    }
    if (freed) uc_ctl_flush_tlb(uc_.get());
}

std::span<std::uint8_t> Processor::memory() {
    written(0, MemorySize);
    return memory_;
}

void Processor::write8(std::uint32_t address, std::uint8_t v) {
    address %= MemorySize;
    if (address - window_.start < window_.size) return window_.write(address, v);
    if (memory_[address] == v) return;
    memory_[address] = v;
    written(address, address + 1);
}

std::uint16_t Processor::read16(std::uint32_t address) const {
    return static_cast<std::uint16_t>(read8(address) | read8(address + 1) << 8);
}

void Processor::write16(std::uint32_t address, std::uint16_t v) {
    write8(address, static_cast<std::uint8_t>(v));
    write8(address + 1, static_cast<std::uint8_t>(v >> 8));
}

std::vector<std::uint8_t> Processor::readBlock(std::uint16_t segment, std::uint16_t offset,
                                               std::size_t count) const {
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = read8(linear(segment, static_cast<std::uint16_t>(offset + i)));
    }
    return out;
}

void Processor::writeBlock(std::uint16_t segment, std::uint16_t offset,
                           std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        write8(linear(segment, static_cast<std::uint16_t>(offset + i)), bytes[i]);
    }
}

std::string Processor::readString(std::uint16_t segment, std::uint16_t offset,
                                  std::size_t limit) const {
    std::string s;
    for (std::size_t i = 0; i < limit; ++i) {
        auto c = read8(linear(segment, static_cast<std::uint16_t>(offset + i)));
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

void Processor::setFlag(std::uint32_t mask, bool on) {
    auto& r = regs_;
    if (viaStub_) {
        // The stub was entered by INT: IP, CS, FLAGS lie on the stack.
        std::uint32_t at = linear(r.R_SS, static_cast<std::uint16_t>(r.R_SP + 4));
        auto f = read16(at);
        f = static_cast<std::uint16_t>(on ? (f | mask) : (f & ~mask));
        write16(at, f);
    }
    if (on) {
        r.R_FLG |= mask;
    } else {
        r.R_FLG &= ~mask;
    }
}

void Processor::setCarry(bool on) {
    setFlag(F_CF, on);
}
void Processor::setZero(bool on) {
    setFlag(F_ZF, on);
}

}  // namespace pc::cpu
