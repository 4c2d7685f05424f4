#include "x86emu_judge.h"

#include <x86emu.h>

#include <memory>

namespace cpu_test {

JudgeRegisters JudgeRun(std::span<std::uint8_t> memory, const JudgeRegisters& s,
                        std::uint64_t maxInstructions) {
    auto done = [](x86emu_t* e) { x86emu_done(e); };
    std::unique_ptr<x86emu_t, decltype(done)> emu(x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW),
                                                  done);
    auto* e = emu.get();
    for (unsigned page = 0; page < 0x110000; page += X86EMU_PAGE_SIZE) {
        x86emu_set_page(e, page, memory.data() + page % 0x100000);
    }
    auto& r = e->x86;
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
    x86emu_set_seg_register(e, r.seg + R_CS_INDEX, s.cs);
    x86emu_set_seg_register(e, r.seg + R_DS_INDEX, s.ds);
    x86emu_set_seg_register(e, r.seg + R_ES_INDEX, s.es);
    x86emu_set_seg_register(e, r.seg + R_SS_INDEX, s.ss);
    e->max_instr = maxInstructions;
    x86emu_run(e, X86EMU_RUN_MAX_INSTR);
    return {r.R_EAX, r.R_EBX, r.R_ECX, r.R_EDX, r.R_ESI, r.R_EDI, r.R_EBP,
            r.R_ESP, r.R_EIP, r.R_FLG, r.R_CS,  r.R_DS,  r.R_ES,  r.R_SS};
}

}  // namespace cpu_test
