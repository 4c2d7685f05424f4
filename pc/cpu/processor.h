#pragma once
// The machine's real-mode processor: Unicorn's JIT (QEMU's code generator) as a Pentium-class
// CPU over 1 MB of memory that this class owns, so the services read and write program memory
// directly. Addresses from 1 MB up to 1 MB + 64 KB wrap to the bottom, as on a PC whose A20
// line is off: the same host memory is mapped there a second time.
//
// INT n and the processor's faults come to a hook that serves them or goes through the
// interrupt vector table as a real-mode CPU does; port I/O comes to the machine's ports. The
// registers live in the engine while it runs and are copied to regs() whenever control is
// back here (a hook, or the end of a run), and back to the engine, as far as they changed,
// when it goes on.

#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/cpu/slice_timer.h"

struct uc_struct;
struct uc_context;
struct uc_tlb_entry;

namespace pc::cpu {

inline constexpr std::uint32_t MemorySize = 0x100000;
// What an address from FFFF:0010 up reaches: the bottom again, as with A20 off.
inline constexpr std::uint32_t WrapSize = 0x10000;

inline constexpr std::uint32_t F_CF = 0x0001;
inline constexpr std::uint32_t F_ALWAYS_ON = 0x0002;
inline constexpr std::uint32_t F_ZF = 0x0040;
inline constexpr std::uint32_t F_TF = 0x0100;
inline constexpr std::uint32_t F_IF = 0x0200;

enum class Segment : std::uint8_t { Es, Cs, Ss, Ds };

// The register file with the names and overlaps of the 386: AL and AH are the bytes of AX,
// AX the low word of EAX.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
struct Registers {
    union {
        std::uint32_t R_EAX;
        std::uint16_t R_AX;
        struct {
            std::uint8_t R_AL, R_AH;
        };
    };
    union {
        std::uint32_t R_EBX;
        std::uint16_t R_BX;
        struct {
            std::uint8_t R_BL, R_BH;
        };
    };
    union {
        std::uint32_t R_ECX;
        std::uint16_t R_CX;
        struct {
            std::uint8_t R_CL, R_CH;
        };
    };
    union {
        std::uint32_t R_EDX;
        std::uint16_t R_DX;
        struct {
            std::uint8_t R_DL, R_DH;
        };
    };
    union {
        std::uint32_t R_ESI;
        std::uint16_t R_SI;
    };
    union {
        std::uint32_t R_EDI;
        std::uint16_t R_DI;
    };
    union {
        std::uint32_t R_EBP;
        std::uint16_t R_BP;
    };
    union {
        std::uint32_t R_ESP;
        std::uint16_t R_SP;
    };
    union {
        std::uint32_t R_EIP;
        std::uint16_t R_IP;
    };
    std::uint32_t R_FLG;
    std::uint16_t R_CS, R_DS, R_ES, R_SS, R_FS, R_GS;
};
#pragma GCC diagnostic pop

// The registers a program sees, as DOS keeps them while it runs a child or calls a
// program's own handler.
struct CpuState {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
    std::uint32_t eip = 0, flags = 0;
    std::uint16_t cs = 0, ds = 0, es = 0, ss = 0;
};

// Why a run of instructions came back. Fault: the program reached an address beyond the
// first megabyte and its wrap (a 32-bit offset past a segment's 64 KB), which a 386 in real
// mode refuses. Trapped: an instruction the engine itself fails on (host_trap.h) ended the
// run somewhere in its block; trapped() says which fault a 386 would have raised.
enum class RunStop : std::uint8_t { Budget, Stopped, Halted, Fault, Trapped };

class Processor {
  public:
    // Called for INT n and for processor faults (divide error 0, invalid opcode 6, ...);
    // returns true when it served the interrupt, false to let the processor go through the
    // vector table.
    using InterruptHook = std::function<bool(std::uint8_t vector, bool fault)>;
    using PortIn = std::function<std::uint8_t(std::uint16_t)>;
    using PortOut = std::function<void(std::uint16_t, std::uint8_t)>;

    Processor();
    ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    void setInterruptHook(InterruptHook hook) { hook_ = std::move(hook); }
    void setPorts(PortIn in, PortOut out);

    Registers& regs() { return regs_; }
    void setSegment(Segment s, std::uint16_t value);
    // Only runs with an instruction limit count (by blocks as they start); instructions()
    // is 0 otherwise.
    void countInstructions(bool on) { counting_ = on; }
    std::uint64_t instructions() const { return counted_; }
    CpuState snapshot() const;
    void restore(const CpuState& s);
    void push16(std::uint16_t v);

    // Runs until `slice` has passed or, when counting, `count` instructions have run.
    RunStop run(std::uint64_t count, std::chrono::microseconds slice);
    std::uint8_t trapped() const { return trapped_; }
    // Ends the run before the next block of instructions (from a hook, or outside a run).
    void stop();
    // A hardware interrupt, taken now through the vector table (between runs; the caller
    // checks IF).
    void raise(std::uint8_t vector);

    // Writes through the span are not seen by code the engine has already translated until
    // the next run; the helpers below see to that themselves.
    std::span<std::uint8_t> memory();
    static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
        return (std::uint32_t{segment} * 16 + offset) % MemorySize;
    }
    // Within an open window (below) these reach the device, as the program's own would.
    std::uint8_t read8(std::uint32_t address) const {
        address %= MemorySize;
        if (address - window_.start < window_.size) return window_.read(address);
        return memory_[address];
    }
    std::uint16_t read16(std::uint32_t address) const;
    void write8(std::uint32_t address, std::uint8_t v);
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

    // Video memory behind a graphics adapter (processor_mmio.cpp): the program's reads and
    // writes of [start, start + size) reach these functions instead of memory, until
    // closeWindow gives the range back. May be called from a hook while the engine runs.
    using WindowRead = std::function<std::uint8_t(std::uint32_t address)>;
    using WindowWrite = std::function<void(std::uint32_t address, std::uint8_t value)>;
    void openWindow(std::uint32_t start, std::uint32_t size, WindowRead read, WindowWrite write);
    void closeWindow();

  private:
    struct Close {
        void operator()(uc_struct* uc) const;
        void operator()(uc_context* c) const;
    };
    static void onInterrupt(uc_struct* uc, std::uint32_t number, void* self);
    static bool onInvalid(uc_struct* uc, void* self);
    static std::uint32_t onIn(uc_struct* uc, std::uint32_t port, int size, void* self);
    static void onOut(uc_struct* uc, std::uint32_t port, int size, std::uint32_t value, void* self);
    static void onBlock(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* self);
    [[gnu::noinline]] void atBlock(uc_struct* uc, std::uint64_t address, std::uint32_t size);
    static bool onPage(uc_struct* uc, std::uint64_t address, std::uint32_t access,
                       uc_tlb_entry* entry, void* self);
    void open();
    void reopen();
    void load();
    void store();
    void take(std::uint8_t vector, bool fault);
    void dispatch(std::uint8_t vector);
    bool softInterrupt(std::uint8_t vector) const;
    void forgetFault();
    void written(std::uint32_t from, std::uint32_t to);
    void flushWritten();
    void forget(std::uint32_t from, std::uint32_t to);
    void setFlag(std::uint32_t mask, bool on);
    struct Window {
        std::uint32_t start = 0, size = 0;
        WindowRead read;
        WindowWrite write;
    };
    void mapWindow();
    static std::uint64_t onWindowRead(uc_struct* uc, std::uint64_t offset, unsigned size,
                                      void* self);
    static void onWindowWrite(uc_struct* uc, std::uint64_t offset, unsigned size,
                              std::uint64_t value, void* self);
    Window window_;

    std::vector<std::uint8_t> memory_;
    std::unique_ptr<uc_struct, Close> uc_;
    std::unique_ptr<uc_context, Close> pristine_;
    Registers regs_{}, engine_{};
    InterruptHook hook_;
    PortIn portIn_;
    PortOut portOut_;
    bool viaStub_ = false;
    // What the services wrote since the engine last looked, as a few ranges [from, to).
    struct Range {
        std::uint32_t from, to;
    };
    std::vector<Range> written_;
    // The engine's page, the unit in which it tells code from data.
    static constexpr std::uint32_t EnginePage = 0x1000;
    // Pages that code has run from since the engine last forgot their translations.
    std::bitset<(MemorySize + WrapSize) / EnginePage> codePages_;
    bool counting_ = false;
    std::uint64_t counted_ = 0, countLimit_ = 0;
    struct Block {
        std::uint32_t size = 0, instructions = 0;
    };
    std::unordered_map<std::uint64_t, Block> blocks_;  // what counting has seen
    bool budgetUsed_ = false, invalid_ = false;
    std::uint8_t trapped_ = 0;
    bool stopped_ = false;
    bool stoppedAtBlock_ = false;  // the block hook ended the run
    std::atomic<bool> sliceOver_ = false;
    SliceTimer timer_;
};

}  // namespace pc::cpu
