#include "pc/cpu/processor.h"

namespace pc::cpu {

namespace {
constexpr unsigned PageSize = X86EMU_PAGE_SIZE;
constexpr std::uint32_t WrapEnd = MemorySize + 0x10000;
}  // namespace

Processor::Processor() : memory_(MemorySize), emu_(x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW)) {
    for (std::uint32_t page = 0; page < WrapEnd; page += PageSize) {
        x86emu_set_page(emu_.get(), page, memory_.data() + page % MemorySize);
    }
    emu_->_private = this;
    x86emu_set_intr_handler(emu_.get(), &Processor::onInterrupt);
    memoryAccess_ = x86emu_set_memio_handler(emu_.get(), &Processor::onMemio);
    x86emu_set_io_perm(emu_.get(), 0, X86EMU_IO_PORTS - 1, X86EMU_PERM_RW);
}

void Processor::setPorts(PortIn in, PortOut out) {
    portIn_ = std::move(in);
    portOut_ = std::move(out);
}

int Processor::onInterrupt(x86emu_t* e, u8 num, unsigned type) {
    auto* self = static_cast<Processor*>(e->_private);
    if (!self->hook_) return 0;
    bool fault = (type & 0xFF) == INTR_TYPE_FAULT;
    return self->hook_(num, fault) ? 1 : 0;
}

unsigned Processor::onMemio(x86emu_t* e, u32 addr, u32* val, unsigned type) {
    auto* self = static_cast<Processor*>(e->_private);
    unsigned kind = type & ~0xFFu;
    if (kind != X86EMU_MEMIO_I && kind != X86EMU_MEMIO_O) {
        return self->memoryAccess_(e, addr, val, type);
    }
    unsigned bytes = 1u << (type & 0xFF);
    if ((type & 0xFF) == X86EMU_MEMIO_8_NOPERM) bytes = 1;
    auto port = static_cast<std::uint16_t>(addr);
    if (kind == X86EMU_MEMIO_I) {
        u32 v = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            std::uint8_t b = self->portIn_ ? self->portIn_(static_cast<std::uint16_t>(port + i))
                                           : std::uint8_t{0xFF};
            v |= u32{b} << (8 * i);
        }
        *val = v;
    } else if (self->portOut_) {
        for (unsigned i = 0; i < bytes; ++i) {
            self->portOut_(static_cast<std::uint16_t>(port + i),
                           static_cast<std::uint8_t>(*val >> (8 * i)));
        }
    }
    return 0;
}

void Processor::setSegment(int index, std::uint16_t value) {
    x86emu_set_seg_register(emu_.get(), emu_->x86.seg + index, value);
}

RunStop Processor::run(std::uint64_t count) {
    emu_->x86.mode &= ~static_cast<u32>(_MODE_HALTED);
    emu_->max_instr = emu_->x86.R_TSC + count;
    unsigned why = x86emu_run(emu_.get(), X86EMU_RUN_MAX_INSTR);
    if (emu_->x86.mode & _MODE_HALTED) return RunStop::Halted;
    if (why & X86EMU_RUN_MAX_INSTR) return RunStop::Budget;
    return RunStop::Stopped;
}

CpuState Processor::snapshot() const {
    const auto& r = emu_->x86;
    return {r.R_EAX, r.R_EBX, r.R_ECX, r.R_EDX, r.R_ESI, r.R_EDI, r.R_EBP,
            r.R_ESP, r.R_EIP, r.R_FLG, r.R_CS,  r.R_DS,  r.R_ES,  r.R_SS};
}

void Processor::restore(const CpuState& s) {
    auto& r = emu_->x86;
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
    setSegment(R_CS_INDEX, s.cs);
    setSegment(R_DS_INDEX, s.ds);
    setSegment(R_ES_INDEX, s.es);
    setSegment(R_SS_INDEX, s.ss);
}

void Processor::push16(std::uint16_t v) {
    auto& r = emu_->x86;
    r.R_SP = static_cast<std::uint16_t>(r.R_SP - 2);
    write16(linear(r.R_SS, r.R_SP), v);
}

void Processor::raise(std::uint8_t vector) {
    // Type 0 would be no interrupt at all to the emulator; it goes through the vector table
    // as an INT does.
    x86emu_intr_raise(emu_.get(), vector, INTR_TYPE_SOFT, 0);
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
    auto& r = emu_->x86;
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
