// A range of the processor's addresses handed to a device instead of memory: the window of
// video memory a graphics adapter stands behind, whose planes, latches and write modes make
// every access the adapter's business. The engine calls back for each access there; the
// rest of memory stays the engine's own.
#include <unicorn/unicorn.h>

#include <stdexcept>
#include <string>

#include "pc/cpu/host_trap.h"
#include "pc/cpu/processor.h"

namespace pc::cpu {

namespace {

void check(uc_err e, const char* what) {
    if (e != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(e));
}

}  // namespace

std::uint64_t Processor::onWindowRead(uc_struct*, std::uint64_t offset, unsigned size, void* user) {
    InHook inHook;
    auto& w = static_cast<Processor*>(user)->window_;
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i) {
        v |= std::uint64_t{w.read(static_cast<std::uint32_t>(w.start + offset + i))} << (8 * i);
    }
    return v;
}

void Processor::onWindowWrite(uc_struct*, std::uint64_t offset, unsigned size, std::uint64_t value,
                              void* user) {
    InHook inHook;
    auto& w = static_cast<Processor*>(user)->window_;
    for (unsigned i = 0; i < size; ++i) {
        w.write(static_cast<std::uint32_t>(w.start + offset + i),
                static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void Processor::mapWindow() {
    if (window_.size == 0) return;
    check(uc_mem_unmap(uc_.get(), window_.start, window_.size), "Video memory");
    check(uc_mmio_map(uc_.get(), window_.start, window_.size, &Processor::onWindowRead, this,
                      &Processor::onWindowWrite, this),
          "Video memory");
}

void Processor::openWindow(std::uint32_t start, std::uint32_t size, WindowRead read,
                           WindowWrite write) {
    closeWindow();
    window_ = {start, size, std::move(read), std::move(write)};
    mapWindow();
}

void Processor::closeWindow() {
    if (window_.size == 0) return;
    check(uc_mem_unmap(uc_.get(), window_.start, window_.size), "Video memory");
    check(uc_mem_map_ptr(uc_.get(), window_.start, window_.size, UC_PROT_ALL,
                         memory_.data() + window_.start),
          "Memory");
    window_ = {};
}

}  // namespace pc::cpu
