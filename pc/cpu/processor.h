#pragma once
// The machine's real-mode processor: libx86emu over 1 MB of memory that this class owns,
// so the services read and write program memory directly. Addresses from 1 MB up to 1 MB +
// 64 KB wrap to the bottom, as on a PC whose A20 line is off.

#include <x86emu.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pc::cpu {

inline constexpr std::uint32_t MemorySize = 0x100000;

// The registers a program sees, as DOS keeps them while it runs a child or calls a
// program's own handler.
struct CpuState {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
    std::uint32_t eip = 0, flags = 0;
    std::uint16_t cs = 0, ds = 0, es = 0, ss = 0;
};

// Why a run of instructions came back.
enum class RunStop : std::uint8_t { Budget, Stopped, Halted };

class Processor {
  public:
    // Called for INT n (soft) and for processor faults; returns true when it served the
    // interrupt, false to let the processor go through the vector table.
    using InterruptHook = std::function<bool(std::uint8_t vector, bool fault)>;
    using PortIn = std::function<std::uint8_t(std::uint16_t)>;
    using PortOut = std::function<void(std::uint16_t, std::uint8_t)>;

    Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    void setInterruptHook(InterruptHook hook) { hook_ = std::move(hook); }
    void setPorts(PortIn in, PortOut out);

    x86emu_regs_t& regs() { return emu_->x86; }
    void setSegment(int index, std::uint16_t value);  // R_ES_INDEX, R_CS_INDEX, ...
    std::uint64_t instructions() const { return emu_->x86.R_TSC; }
    CpuState snapshot() const;
    void restore(const CpuState& s);
    void push16(std::uint16_t v);

    // Runs at most `count` instructions.
    RunStop run(std::uint64_t count);
    void stop() { x86emu_stop(emu_.get()); }
    // A hardware interrupt, taken before the next instruction (the caller checks IF).
    void raise(std::uint8_t vector);
    bool interruptPending() const { return emu_->x86.intr_type != 0; }

    std::span<std::uint8_t> memory() { return memory_; }
    static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
        return (std::uint32_t{segment} * 16 + offset) % MemorySize;
    }
    std::uint8_t read8(std::uint32_t address) const { return memory_[address % MemorySize]; }
    std::uint16_t read16(std::uint32_t address) const;
    void write8(std::uint32_t address, std::uint8_t v) { memory_[address % MemorySize] = v; }
    void write16(std::uint32_t address, std::uint16_t v);
    // Bytes at segment:offset, wrapping within the segment as 8086 addressing does.
    std::vector<std::uint8_t> readBlock(std::uint16_t segment, std::uint16_t offset,
                                        std::size_t count) const;
    void writeBlock(std::uint16_t segment, std::uint16_t offset,
                    std::span<const std::uint8_t> bytes);
    // A zero-terminated string (at most `limit` characters).
    std::string readString(std::uint16_t segment, std::uint16_t offset,
                           std::size_t limit = 128) const;

    // Flags as the interrupted program will see them after its IRET: the live flags when a
    // service is taken directly, the ones on the stack when it came through a vector stub.
    void setCarry(bool on);
    void setZero(bool on);
    void serveThroughStub(bool viaStub) { viaStub_ = viaStub; }
    bool servingThroughStub() const { return viaStub_; }

  private:
    struct Done {
        void operator()(x86emu_t* e) const { x86emu_done(e); }
    };
    static int onInterrupt(x86emu_t* e, u8 num, unsigned type);
    static unsigned onMemio(x86emu_t* e, u32 addr, u32* val, unsigned type);
    void setFlag(std::uint32_t mask, bool on);

    std::vector<std::uint8_t> memory_;
    std::unique_ptr<x86emu_t, Done> emu_;
    x86emu_memio_handler_t memoryAccess_ = nullptr;
    InterruptHook hook_;
    PortIn portIn_;
    PortOut portOut_;
    bool viaStub_ = false;
};

}  // namespace pc::cpu
