// The sequences hold ALU instructions, shifts and rotates, multiplication, moves to and from
// memory, the stack and 386 forms with the 32-bit prefix. Left out: what the two
// legitimately answer differently (CPUID, FLAGS bits 12-15 through PUSHF/POPF: libx86emu is
// a 286 there), what faults (DIV, IDIV, invalid opcodes: processor_test.cpp), and the flags
// Intel leaves undefined (after logic AF; after shifts by more than one OF and AF; after
// multiplication SF, ZF, AF and PF; after BT-family all but CF), and OF after SAR by one,
// which a 386 clears and libx86emu does not.
#include "differential_rig.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "pc/cpu/processor.h"

namespace cpu_test {

namespace {

constexpr std::uint32_t CF = 0x001, PF = 0x004, AF = 0x010, ZF = 0x040, SF = 0x080, OF = 0x800;
constexpr std::uint32_t Status = CF | PF | AF | ZF | SF | OF;
}  // namespace

Sequence::Sequence() : defined(Status) {}

void Sequence::flags(std::uint32_t set, std::uint32_t undefined) {
    defined = (defined | set) & ~undefined;
}

void AppendInstruction(const Pick& pick, Sequence& s) {
    auto& c = s.code;
    bool wide32 = pick(4) == 0;
    // The registers written: AX, CX, DX, BP (and AL, CL, DL, CH); SP, BX, SI and DI keep the
    // stack and the bases of memory operands well inside the segment, where a word never
    // straddles its end (a 386 faults there, and the two wrap differently).
    auto reg = [&] {
        static constexpr std::uint8_t regs[] = {0, 1, 2, 5};
        return regs[pick(4)];
    };
    auto operand = [&](bool memory) {
        // A register, or [SI], [DI] or [BX] with a displacement, within the data segment.
        if (!memory) return static_cast<std::uint8_t>(0xC0 | reg() << 3 | reg());
        static constexpr std::uint8_t bases[] = {4, 5, 7};
        return static_cast<std::uint8_t>(0x40 | reg() << 3 | bases[pick(3)]);
    };
    auto modrm = [&](std::uint8_t field, bool memory) {
        auto m = static_cast<std::uint8_t>((operand(memory) & ~0x38) | field << 3);
        c.push_back(m);
        if (memory) c.push_back(pick(255));
    };
    switch (pick(12)) {
        case 0:
        case 1: {  // ALU r/m, r or r, r/m
            std::uint8_t op = pick(8), form = pick(4);
            if (wide32 && (form & 1)) c.push_back(0x66);
            c.push_back(static_cast<std::uint8_t>(op * 8 + form));
            bool memory = pick(2);
            c.push_back(operand(memory));
            if (memory) c.push_back(pick(255));
            bool logic = op == 1 || op == 4 || op == 6;
            s.flags(logic ? Status & ~AF : Status, logic ? AF : 0);
            break;
        }
        case 2: {  // ALU r/m, immediate
            std::uint8_t op = pick(8), form = pick(3);
            static constexpr std::uint8_t forms[] = {0x80, 0x81, 0x83};
            if (wide32 && form != 0) c.push_back(0x66);
            c.push_back(forms[form]);
            modrm(op, pick(2));
            int bytes = form == 1 ? (wide32 ? 4 : 2) : 1;
            for (int i = 0; i < bytes; ++i) c.push_back(pick(256));
            bool logic = op == 1 || op == 4 || op == 6;
            s.flags(logic ? Status & ~AF : Status, logic ? AF : 0);
            break;
        }
        case 3:  // INC, DEC
            if (wide32) c.push_back(0x66);
            c.push_back(static_cast<std::uint8_t>(0x40 + 8 * pick(2) + reg()));
            s.flags(Status & ~CF);
            break;
        case 4: {  // MOV r, immediate
            auto op = static_cast<std::uint8_t>(0xB0 + 8 * pick(2) + reg());
            c.push_back(op);
            for (int i = 0; i < (op >= 0xB8 ? 2 : 1); ++i) c.push_back(pick(256));
            break;
        }
        case 5: {  // shifts and rotates by an immediate within the operand's size
            std::uint8_t kind = pick(7);
            if (kind == 6) kind = 7;
            bool byte = pick(2);
            if (wide32 && !byte) c.push_back(0x66);
            c.push_back(byte ? 0xC0 : 0xC1);
            modrm(kind, pick(2));
            std::uint8_t count = static_cast<std::uint8_t>(1 + pick(byte ? 7 : (wide32 ? 31 : 15)));
            c.push_back(count);
            // SAR by one clears OF on a 386, which libx86emu does not: not compared.
            std::uint32_t over = count == 1 && kind != 7 ? 0 : OF;
            if (kind <= 3) {
                s.flags(CF | (OF & ~over), over);
            } else {
                s.flags((CF | SF | ZF | PF | OF) & ~over, AF | over);
            }
            break;
        }
        case 6: {  // NOT, NEG, MUL, IMUL
            std::uint8_t kind = static_cast<std::uint8_t>(2 + pick(4));
            bool byte = pick(2);
            if (wide32 && !byte) c.push_back(0x66);
            c.push_back(byte ? 0xF6 : 0xF7);
            modrm(kind, pick(2));
            if (kind == 3) s.flags(Status);
            if (kind >= 4) s.flags(CF | OF, SF | ZF | AF | PF);
            break;
        }
        case 7:  // MOV to and from memory, and between registers
            c.push_back(static_cast<std::uint8_t>(0x88 + pick(4)));
            modrm(reg(), pick(2));
            break;
        case 8:  // PUSH and POP
            c.push_back(static_cast<std::uint8_t>(0x50 + pick(8)));
            c.push_back(static_cast<std::uint8_t>(0x58 + reg()));
            break;
        case 9: {  // CBW, CWD, CLC, STC, CMC, XCHG
            static constexpr std::uint8_t ops[] = {0x98, 0x99, 0xF8, 0xF9, 0xF5, 0x91, 0x95};
            auto op = ops[pick(7)];
            if (wide32 && (op == 0x98 || op == 0x99)) c.push_back(0x66);
            c.push_back(op);
            if (op == 0xF8 || op == 0xF9 || op == 0xF5) s.flags(CF);
            break;
        }
        case 10:  // MOVZX, MOVSX, SETcc
            c.push_back(0x0F);
            if (pick(2)) {
                c.push_back(pick(2) ? 0xB6 : 0xBE);
                modrm(reg(), pick(2));
            } else {
                // Only on conditions whose flags are defined now.
                static constexpr std::uint32_t reads[] = {OF, CF, ZF,      CF | ZF,
                                                          SF, PF, SF | OF, ZF | SF | OF};
                std::uint8_t cc = pick(16);
                if ((reads[cc / 2] & ~s.defined) != 0) cc = 4;
                if ((reads[cc / 2] & ~s.defined) != 0) {
                    c.pop_back();
                    break;
                }
                c.push_back(static_cast<std::uint8_t>(0x90 + cc));
                modrm(0, pick(2));
            }
            break;
        default:  // BT, BTS, BTR, BTC with an immediate
            c.push_back(0x0F);
            c.push_back(0xBA);
            modrm(static_cast<std::uint8_t>(4 + pick(4)), false);
            c.push_back(pick(16));
            s.flags(CF, OF | SF | ZF | AF | PF);
            break;
    }
}

JudgeRegisters RandomStart(const std::function<std::uint32_t()>& word) {
    JudgeRegisters start;
    start.eax = word();
    start.ebx = 0x100 + word() % 0xFD00;
    start.ecx = word();
    start.edx = word();
    start.esi = 0x100 + word() % 0xFD00;
    start.edi = 0x100 + word() % 0xFD00;
    start.ebp = word();
    start.esp = 0xFFF0;
    start.flags = 0x0002 | (word() & Status);
    start.cs = CodeSegment;
    start.ds = start.es = start.ss = DataSegment;
    return start;
}

std::string Disagreement(pc::cpu::Processor& cpu, const Sequence& s,
                         const std::vector<std::uint8_t>& memory, const JudgeRegisters& start) {
    auto theirs = memory;
    auto judged = JudgeRun(theirs, start, 10'000);

    auto mine = cpu.memory();
    std::copy(memory.begin(), memory.end(), mine.begin());
    auto& r = cpu.regs();
    r.R_EAX = start.eax;
    r.R_EBX = start.ebx;
    r.R_ECX = start.ecx;
    r.R_EDX = start.edx;
    r.R_ESI = start.esi;
    r.R_EDI = start.edi;
    r.R_EBP = start.ebp;
    r.R_ESP = start.esp;
    r.R_EIP = start.eip;
    r.R_FLG = start.flags;
    r.R_CS = start.cs;
    r.R_DS = r.R_ES = r.R_SS = start.ds;
    pc::cpu::RunStop stop{};
    for (int i = 0; i < 10 && stop != pc::cpu::RunStop::Halted; ++i) {
        stop = cpu.run(10'000, std::chrono::microseconds(5000));
    }

    std::ostringstream out;
    out << std::hex;
    auto differ = [&](const char* name, std::uint32_t a, std::uint32_t b) {
        if (a != b) out << name << " " << a << " against " << b << "; ";
    };
    if (stop != pc::cpu::RunStop::Halted) out << "no HLT reached; ";
    differ("EAX", r.R_EAX, judged.eax);
    differ("EBX", r.R_EBX, judged.ebx);
    differ("ECX", r.R_ECX, judged.ecx);
    differ("EDX", r.R_EDX, judged.edx);
    differ("ESI", r.R_ESI, judged.esi);
    differ("EDI", r.R_EDI, judged.edi);
    differ("EBP", r.R_EBP, judged.ebp);
    differ("ESP", r.R_ESP, judged.esp);
    differ("IP", r.R_IP, judged.eip & 0xFFFF);
    differ("flags", r.R_FLG & s.defined, judged.flags & s.defined);
    auto data = std::ptrdiff_t{start.ds} * 16;
    if (!std::equal(mine.begin() + data, mine.begin() + data + 0x10000, theirs.begin() + data)) {
        out << "the data segment; ";
    }
    return out.str();
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::ostringstream out;
    out << std::hex;
    for (auto b : bytes) out << (b < 16 ? "0" : "") << int{b} << ' ';
    return out.str();
}

}  // namespace cpu_test
