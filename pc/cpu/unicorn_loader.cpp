// Unicorn is loaded when the first DOS program starts, not with the desktop: loading it reads
// and relocates megabytes of its tables, which a desktop that runs no DOS program would hold
// for nothing. These are the library's functions the processor calls; each hands the call on
// to the library, which the first uc_open loads. Every other function takes an engine that
// uc_open made, so the library is there by the time it is called.
//
// The two that take variable arguments cannot hand them on in C++: each is a jump through
// its pointer, which leaves every argument where the caller put it.

#include <unicorn/unicorn.h>

#include <cstddef>
#include <cstdint>

#include "pc/lazy_library.h"

namespace {

struct Unicorn {
    decltype(&uc_open) open = nullptr;
    decltype(&uc_close) close = nullptr;
    decltype(&uc_strerror) strerror = nullptr;
    decltype(&uc_emu_start) emuStart = nullptr;
    decltype(&uc_emu_stop) emuStop = nullptr;
    decltype(&uc_mem_map_ptr) memMapPtr = nullptr;
    decltype(&uc_reg_read_batch) regReadBatch = nullptr;
    decltype(&uc_reg_write_batch) regWriteBatch = nullptr;
    decltype(&uc_context_alloc) contextAlloc = nullptr;
    decltype(&uc_context_free) contextFree = nullptr;
    decltype(&uc_context_save) contextSave = nullptr;
    decltype(&uc_context_restore) contextRestore = nullptr;
    bool loaded = false;
};

}  // namespace

// Where the jumps of the variable-argument functions lead, set when the library is loaded.
extern "C" {
__attribute__((used, visibility("hidden"))) void* zelUnicornCtl = nullptr;
__attribute__((used, visibility("hidden"))) void* zelUnicornHookAdd = nullptr;
}

namespace {

Unicorn load() {
    using pc::findIn;
    Unicorn u;
    void* library = pc::openLibrary("libunicorn.so.2");
    u.loaded = findIn(library, "uc_open", u.open) && findIn(library, "uc_close", u.close) &&
               findIn(library, "uc_strerror", u.strerror) &&
               findIn(library, "uc_emu_start", u.emuStart) &&
               findIn(library, "uc_emu_stop", u.emuStop) &&
               findIn(library, "uc_mem_map_ptr", u.memMapPtr) &&
               findIn(library, "uc_reg_read_batch", u.regReadBatch) &&
               findIn(library, "uc_reg_write_batch", u.regWriteBatch) &&
               findIn(library, "uc_context_alloc", u.contextAlloc) &&
               findIn(library, "uc_context_free", u.contextFree) &&
               findIn(library, "uc_context_save", u.contextSave) &&
               findIn(library, "uc_context_restore", u.contextRestore) &&
               findIn(library, "uc_ctl", zelUnicornCtl) &&
               findIn(library, "uc_hook_add", zelUnicornHookAdd);
    return u;
}

// Loaded once, by the first caller; a library that cannot be loaded stays missing.
const Unicorn& unicorn() {
    static const Unicorn u = load();
    return u;
}

}  // namespace

#if defined(__x86_64__)
asm(R"(
    .text
    .globl uc_ctl
    .type uc_ctl, @function
uc_ctl:
    jmp *zelUnicornCtl(%rip)
    .size uc_ctl, . - uc_ctl
    .globl uc_hook_add
    .type uc_hook_add, @function
uc_hook_add:
    jmp *zelUnicornHookAdd(%rip)
    .size uc_hook_add, . - uc_hook_add
)");
#elif defined(__aarch64__)
asm(R"(
    .text
    .globl uc_ctl
    .type uc_ctl, %function
uc_ctl:
    adrp x16, zelUnicornCtl
    ldr x16, [x16, :lo12:zelUnicornCtl]
    br x16
    .size uc_ctl, . - uc_ctl
    .globl uc_hook_add
    .type uc_hook_add, %function
uc_hook_add:
    adrp x16, zelUnicornHookAdd
    ldr x16, [x16, :lo12:zelUnicornHookAdd]
    br x16
    .size uc_hook_add, . - uc_hook_add
)");
#else
#error "uc_ctl and uc_hook_add need a jump for this processor"
#endif

extern "C" {

uc_err uc_open(uc_arch arch, uc_mode mode, uc_engine** uc) {
    const Unicorn& u = unicorn();
    if (!u.loaded) return UC_ERR_ARCH;
    return u.open(arch, mode, uc);
}

const char* uc_strerror(uc_err code) {
    const Unicorn& u = unicorn();
    if (!u.loaded) return "the processor's library (libunicorn.so.2) could not be loaded";
    return u.strerror(code);
}

uc_err uc_close(uc_engine* uc) {
    return unicorn().close(uc);
}

uc_err uc_emu_start(uc_engine* uc, std::uint64_t begin, std::uint64_t until, std::uint64_t timeout,
                    std::size_t count) {
    return unicorn().emuStart(uc, begin, until, timeout, count);
}

uc_err uc_emu_stop(uc_engine* uc) {
    return unicorn().emuStop(uc);
}

uc_err uc_mem_map_ptr(uc_engine* uc, std::uint64_t address, std::size_t size, std::uint32_t perms,
                      void* ptr) {
    return unicorn().memMapPtr(uc, address, size, perms, ptr);
}

uc_err uc_reg_read_batch(uc_engine* uc, int* regs, void** vals, int count) {
    return unicorn().regReadBatch(uc, regs, vals, count);
}

uc_err uc_reg_write_batch(uc_engine* uc, int* regs, void* const* vals, int count) {
    return unicorn().regWriteBatch(uc, regs, vals, count);
}

uc_err uc_context_alloc(uc_engine* uc, uc_context** context) {
    return unicorn().contextAlloc(uc, context);
}

uc_err uc_context_free(uc_context* context) {
    return unicorn().contextFree(context);
}

uc_err uc_context_save(uc_engine* uc, uc_context* context) {
    return unicorn().contextSave(uc, context);
}

uc_err uc_context_restore(uc_engine* uc, uc_context* context) {
    return unicorn().contextRestore(uc, context);
}

}  // extern "C"
