#include "pc/cpu/processor.h"

#include <unicorn/unicorn.h>

#include <array>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "pc/cpu/host_trap.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZEL_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace pc::cpu {

namespace {

// Never the address of an instruction in real mode, so a run has no end address.
constexpr std::uint64_t NoEnd = 0xFFFFFFFF;
constexpr std::uint32_t F_AC = 0x40000;

constexpr std::array<int, 16> RegisterIds = {
    UC_X86_REG_EAX, UC_X86_REG_EBX,    UC_X86_REG_ECX, UC_X86_REG_EDX,
    UC_X86_REG_ESI, UC_X86_REG_EDI,    UC_X86_REG_EBP, UC_X86_REG_ESP,
    UC_X86_REG_EIP, UC_X86_REG_EFLAGS, UC_X86_REG_CS,  UC_X86_REG_DS,
    UC_X86_REG_ES,  UC_X86_REG_SS,     UC_X86_REG_FS,  UC_X86_REG_GS};

// The engine's registers in the order of RegisterIds, each as the value it reads and writes.
std::array<void*, 16> fields(Registers& r) {
    return {&r.R_EAX, &r.R_EBX, &r.R_ECX, &r.R_EDX, &r.R_ESI, &r.R_EDI, &r.R_EBP, &r.R_ESP,
            &r.R_EIP, &r.R_FLG, &r.R_CS,  &r.R_DS,  &r.R_ES,  &r.R_SS,  &r.R_FS,  &r.R_GS};
}

// The general registers, EIP and EFLAGS are 32 bits wide, the segment registers 16.
constexpr std::size_t widthOf(std::size_t i) {
    return i < 10 ? 4 : 2;
}

void check(uc_err e, const char* what) {
    if (e != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(e));
}

}  // namespace

void Processor::Close::operator()(uc_struct* uc) const {
    uc_close(uc);
}
void Processor::Close::operator()(uc_context* c) const {
    uc_context_free(c);
}

Processor::Processor()
    : memory_(MemorySize), timer_([this] { sliceOver_.store(true, std::memory_order_relaxed); }) {
    open();
    regs_.R_FLG = F_ALWAYS_ON;
    load();
}

void Processor::open() {
    uc_engine* uc = nullptr;
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc), "The processor could not be made");
    uc_.reset(uc);
    check(uc_ctl_set_cpu_model(uc, UC_CPU_X86_PENTIUM), "The processor model");
    // The engine is told page by page which pages hold code (see onPage).
    check(uc_ctl_tlb_mode(uc, UC_TLB_VIRTUAL), "The processor's pages");
    codePages_.reset();
    check(uc_mem_map_ptr(uc, 0, MemorySize, UC_PROT_ALL, memory_.data()), "Memory");
    check(uc_mem_map_ptr(uc, MemorySize, WrapSize, UC_PROT_ALL, memory_.data()), "Memory");
    uc_context* c = nullptr;
    check(uc_context_alloc(uc, &c), "The processor's state");
    pristine_.reset(c);
    check(uc_context_save(uc, c), "The processor's state");
    uc_hook h = 0;
    check(uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&Processor::onInterrupt), this,
                      1, 0),
          "Interrupts");
    check(uc_hook_add(uc, &h, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(&Processor::onInvalid),
                      this, 1, 0),
          "Invalid opcodes");
    check(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(&Processor::onIn), this, 1, 0,
                      UC_X86_INS_IN),
          "Ports");
    check(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(&Processor::onOut), this, 1, 0,
                      UC_X86_INS_OUT),
          "Ports");
    check(uc_hook_add(uc, &h, UC_HOOK_TLB_FILL, reinterpret_cast<void*>(&Processor::onPage), this,
                      1, 0),
          "The processor's pages");
    // A hook on every block costs up to a third of the speed of a tight loop, but it is where
    // runs can end safely (see atBlock); one on every instruction would cost far more.
    check(uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Processor::onBlock), this, 1,
                      0),
          "Runs");
}

void Processor::reopen() {
    // The old engine stopped inside itself and cannot be trusted, not even to be closed. It
    // is left behind on purpose, and the leak checker is told so.
    uc_struct* engine = uc_.release();
    uc_context* state = pristine_.release();
#if defined(__SANITIZE_ADDRESS__) || defined(ZEL_ADDRESS_SANITIZER)
    __lsan_ignore_object(engine);
    __lsan_ignore_object(state);
#else
    (void)engine;
    (void)state;
#endif
    blocks_.clear();
    Registers keep = regs_;
    open();
    mapWindow();
    load();
    regs_ = keep;
}

Processor::~Processor() = default;

void Processor::setPorts(PortIn in, PortOut out) {
    portIn_ = std::move(in);
    portOut_ = std::move(out);
}

void Processor::load() {
    auto values = fields(engine_);
    engine_.R_CS = engine_.R_DS = engine_.R_ES = engine_.R_SS = engine_.R_FS = engine_.R_GS = 0;
    uc_reg_read_batch(uc_.get(), const_cast<int*>(RegisterIds.data()), values.data(),
                      static_cast<int>(values.size()));
    regs_ = engine_;
}

void Processor::store() {
    std::array<int, 16> ids{};
    std::array<void*, 16> values{};
    auto all = fields(regs_);
    auto was = fields(engine_);
    int n = 0;
    for (std::size_t i = 0; i < RegisterIds.size(); ++i) {
        if (std::memcmp(all[i], was[i], widthOf(i)) == 0) continue;
        ids[static_cast<std::size_t>(n)] = RegisterIds[i];
        values[static_cast<std::size_t>(n)] = all[i];
        ++n;
    }
    if (n > 0) uc_reg_write_batch(uc_.get(), ids.data(), values.data(), n);
    engine_ = regs_;
}

void Processor::onInterrupt(uc_struct*, std::uint32_t number, void* user) {
    InHook inHook;
    auto& self = *static_cast<Processor*>(user);
    self.load();
    auto vector = static_cast<std::uint8_t>(number);
    bool fault = !self.softInterrupt(vector);
    // The engine remembers a fault it raised as one still being delivered, and would make
    // the next divide error a double fault; a real-mode CPU has delivered it by now.
    if (fault && (vector == 0 || (vector >= 10 && vector <= 13))) self.forgetFault();
    self.take(vector, fault);
    self.store();
    self.flushWritten();
}

bool Processor::onInvalid(uc_struct*, void* user) {
    InHook inHook;
    // The engine ends the run here whatever the hook answers; run() takes INT 6 then.
    static_cast<Processor*>(user)->invalid_ = true;
    return true;
}

std::uint32_t Processor::onIn(uc_struct*, std::uint32_t port, int size, void* user) {
    InHook inHook;
    auto& self = *static_cast<Processor*>(user);
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        auto p = static_cast<std::uint16_t>(port + static_cast<std::uint32_t>(i));
        std::uint8_t b = self.portIn_ ? self.portIn_(p) : std::uint8_t{0xFF};
        v |= std::uint32_t{b} << (8 * i);
    }
    return v;
}

void Processor::onOut(uc_struct*, std::uint32_t port, int size, std::uint32_t value, void* user) {
    InHook inHook;
    auto& self = *static_cast<Processor*>(user);
    if (!self.portOut_) return;
    for (int i = 0; i < size; ++i) {
        self.portOut_(static_cast<std::uint16_t>(port + static_cast<std::uint32_t>(i)),
                      static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void Processor::onBlock(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* user) {
    // Called before every block: the common case, nothing to do, is kept to two loads and
    // no stack frame.
    auto& self = *static_cast<Processor*>(user);
    if (self.counting_ || self.sliceOver_.load(std::memory_order_relaxed)) {
        self.atBlock(uc, address, size);
    }
}

void Processor::atBlock(uc_struct* uc, std::uint64_t address, std::uint32_t size) {
    InHook inHook;
    auto& self = *this;
    // Runs end here, before a block starts: the engine ends a run that is stopped from outside
    // after any memory access, and starts that instruction over on the next run, so one that
    // had already written memory (INC [BX], XCHG) would act twice.
    if (self.sliceOver_.load(std::memory_order_relaxed)) {
        self.stoppedAtBlock_ = true;
        uc_emu_stop(uc);
        return;
    }
    if (!self.counting_) return;
    // The block that reaches the budget runs whole; the next one waits for the next run.
    if (self.counted_ >= self.countLimit_) {
        self.budgetUsed_ = true;
        self.stoppedAtBlock_ = true;
        uc_emu_stop(uc);
        return;
    }
    auto& known = self.blocks_[address];
    if (known.size != size || known.instructions == 0) {
        uc_tb tb{};
        known.size = size;
        known.instructions =
            uc_ctl_request_cache(uc, address, &tb) == UC_ERR_OK && tb.icount > 0 ? tb.icount : 1;
    }
    self.counted_ += known.instructions;
}

bool Processor::onPage(uc_struct*, std::uint64_t address, std::uint32_t access, uc_tlb_entry* entry,
                       void* user) {
    InHook inHook;
    auto& self = *static_cast<Processor*>(user);
    // The engine checks every write to a page it may run code from, for code it translated
    // there; a page given it without the right to run code takes writes at full speed. So a
    // page is data until code runs from it, and code from then on, until its translations are
    // forgotten (flushWritten): a data page never holds translated code.
    entry->paddr = address;
    auto page = address / EnginePage;
    bool code = page >= self.codePages_.size();
    if (!code) {
        if (access == UC_MEM_FETCH) self.codePages_.set(page);
        code = self.codePages_.test(page);
    }
    entry->perms = code ? UC_PROT_ALL : static_cast<uc_prot>(UC_PROT_READ | UC_PROT_WRITE);
    return true;
}

bool Processor::softInterrupt(std::uint8_t vector) const {
    auto at = [&](std::uint16_t back) {
        return read8(linear(regs_.R_CS, static_cast<std::uint16_t>(regs_.R_IP - back)));
    };
    if (at(2) == 0xCD && at(1) == vector) return true;
    return (vector == 3 && at(1) == 0xCC) || (vector == 4 && at(1) == 0xCE) ||
           (vector == 1 && at(1) == 0xF1);
}

void Processor::forgetFault() {
    // Everything else of the saved state is the power-on one; what a program can have set
    // is written back from the registers.
    uc_context_restore(uc_.get(), pristine_.get());
    auto values = fields(engine_);
    uc_reg_write_batch(uc_.get(), const_cast<int*>(RegisterIds.data()), values.data(),
                       static_cast<int>(values.size()));
}

void Processor::take(std::uint8_t vector, bool fault) {
    if (hook_ && hook_(vector, fault)) return;
    dispatch(vector);
}

void Processor::dispatch(std::uint8_t vector) {
    push16(static_cast<std::uint16_t>(regs_.R_FLG));
    push16(regs_.R_CS);
    push16(regs_.R_IP);
    regs_.R_FLG &= ~(F_IF | F_TF | F_AC);
    regs_.R_CS = read16(vector * 4u + 2);
    regs_.R_EIP = read16(vector * 4u);
}

void Processor::raise(std::uint8_t vector) {
    dispatch(vector);
}

void Processor::stop() {
    stopped_ = true;
    uc_emu_stop(uc_.get());
}

RunStop Processor::run(std::uint64_t count, std::chrono::microseconds slice) {
    store();
    flushWritten();
    stopped_ = false;
    stoppedAtBlock_ = false;
    sliceOver_ = false;
    budgetUsed_ = false;
    invalid_ = false;
    countLimit_ = counted_ + count;
    timer_.arm(slice);
    uc_err err = UC_ERR_OK;
    int signal = RunGuarded([&] {
        err = uc_emu_start(uc_.get(), std::uint64_t{regs_.R_CS} * 16 + regs_.R_IP, NoEnd, 0, 0);
    });
    timer_.disarm();
    if (signal != 0) {
        trapped_ = 0;  // the one signal the guard takes is a divide error's
        reopen();
        return RunStop::Trapped;
    }
    load();
    if (err == UC_ERR_READ_UNMAPPED || err == UC_ERR_WRITE_UNMAPPED ||
        err == UC_ERR_FETCH_UNMAPPED) {
        return RunStop::Fault;
    }
    if (invalid_) {
        take(6, true);
        store();
        return RunStop::Stopped;
    }
    if (stopped_) return RunStop::Stopped;
    // Nothing here stopped the engine: the program halted, and IP is past its HLT, even when
    // the slice ran out meanwhile.
    if (!stoppedAtBlock_ &&
        read8(linear(regs_.R_CS, static_cast<std::uint16_t>(regs_.R_IP - 1))) == 0xF4) {
        return RunStop::Halted;
    }
    if (budgetUsed_ || sliceOver_) return RunStop::Budget;
    return RunStop::Stopped;
}

void Processor::setSegment(Segment s, std::uint16_t value) {
    switch (s) {
        case Segment::Es:
            regs_.R_ES = value;
            break;
        case Segment::Cs:
            regs_.R_CS = value;
            break;
        case Segment::Ss:
            regs_.R_SS = value;
            break;
        case Segment::Ds:
            regs_.R_DS = value;
            break;
    }
}

CpuState Processor::snapshot() const {
    const auto& r = regs_;
    return {r.R_EAX, r.R_EBX, r.R_ECX, r.R_EDX, r.R_ESI, r.R_EDI, r.R_EBP,
            r.R_ESP, r.R_EIP, r.R_FLG, r.R_CS,  r.R_DS,  r.R_ES,  r.R_SS};
}

void Processor::restore(const CpuState& s) {
    auto& r = regs_;
    r.R_EAX = s.eax;
    r.R_EBX = s.ebx;
    r.R_ECX = s.ecx;
    r.R_EDX = s.edx;
    r.R_ESI = s.esi;
    r.R_EDI = s.edi;
    r.R_EBP = s.ebp;
    r.R_ESP = s.esp;
    r.R_EIP = s.eip;
    r.R_FLG = s.flags;
    r.R_CS = s.cs;
    r.R_DS = s.ds;
    r.R_ES = s.es;
    r.R_SS = s.ss;
}

void Processor::push16(std::uint16_t v) {
    regs_.R_SP = static_cast<std::uint16_t>(regs_.R_SP - 2);
    write16(linear(regs_.R_SS, regs_.R_SP), v);
}

}  // namespace pc::cpu
