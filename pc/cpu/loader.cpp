#include "pc/cpu/loader.h"

#include <algorithm>

namespace pc::cpu {

namespace {

constexpr std::uint32_t MaxComSize = 0xFF00 - 2;  // the stack's first word must fit
constexpr std::uint32_t ConventionalMemory = 0xA0000;

// Reads a word with the low byte first, so 34h 12h gives 1234h. There is no bounds check: the
// caller must know that both bytes exist.
std::uint16_t word(std::span<const std::uint8_t> f, std::size_t at) {
    return static_cast<std::uint16_t>(f[at] | f[at + 1] << 8);
}

const std::string Damaged = "The program file is damaged: ";

}  // namespace

std::variant<LoadPlan, std::string> planLoad(std::span<const std::uint8_t> file) {
    LoadPlan plan;
    bool mz = file.size() >= 2 &&
              ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
    if (!mz) {
        if (file.empty()) return std::string("The program file is empty");
        if (file.size() > MaxComSize) return std::string("Program too big to fit in memory");
        plan.imageSize = static_cast<std::uint32_t>(file.size());
        plan.minExtra = static_cast<std::uint16_t>((0x10000 - plan.imageSize - 0x100) / 16);
        return plan;
    }
    if (file.size() < 0x1C) return Damaged + "its .EXE header is cut short";
    plan.exe = true;
    std::uint16_t lastPage = word(file, 2);
    std::uint16_t pages = word(file, 4);
    std::uint16_t relocs = word(file, 6);
    std::uint16_t headerParas = word(file, 8);
    plan.minExtra = word(file, 0x0A);
    plan.maxExtra = word(file, 0x0C);
    plan.ss = word(file, 0x0E);
    plan.sp = word(file, 0x10);
    plan.ip = word(file, 0x14);
    plan.cs = word(file, 0x16);
    std::uint16_t relocAt = word(file, 0x18);
    if (pages == 0) return Damaged + "its .EXE header gives no valid size";
    // A count of bytes in the last page past a page's end is not believed: DOS loads the
    // header's pages whole.
    std::uint32_t total = std::uint32_t{pages} * 512;
    if (lastPage != 0 && lastPage <= 512) total -= 512 - lastPage;
    std::uint32_t header = std::uint32_t{headerParas} * 16;
    if (header < 0x1C || header > total) return Damaged + "its .EXE header gives no valid size";
    // DOS sizes the load from the header before it reads the file: a load larger than all
    // of conventional memory is too big, whatever the file holds.
    if (total - header + std::uint32_t{plan.minExtra} * 16 > ConventionalMemory)
        return std::string("Program too big to fit in memory");
    if (file.size() < header) return Damaged + "its .EXE header is cut short";
    // A last page cut short is common enough from old linkers; more than that is not.
    if (file.size() + 511 < total) return Damaged + "it is shorter than its .EXE header says";
    plan.imageOffset = header;
    plan.imageSize =
        std::min<std::uint32_t>(total, static_cast<std::uint32_t>(file.size())) - header;
    std::uint64_t relocEnd = std::uint64_t{relocAt} + std::uint64_t{relocs} * 4;
    if (relocs > 0 && relocEnd > file.size())
        return Damaged + "its relocation table runs past the end";
    plan.relocations.reserve(relocs);
    for (std::uint32_t i = 0; i < relocs; ++i) {
        std::size_t at = relocAt + i * 4;
        plan.relocations.emplace_back(word(file, at), word(file, at + 2));
    }
    return plan;
}

std::variant<LoadedProgram, std::string> placeProgram(Processor& cpu, MemoryArena& arena,
                                                      std::span<const std::uint8_t> file,
                                                      const LoadPlan& plan) {
    const std::string tooBig = "Program too big to fit in memory";
    // Sizes are in paragraphs of 16 bytes, rounded up, with 10h more for the PSP: 1000 bytes of
    // image take 63, and with a minExtra of 16 the need is 95.
    std::uint32_t imageParas = (plan.imageSize + 15) / 16;
    std::uint32_t need = 0x10 + imageParas + plan.minExtra;
    std::uint16_t largest = arena.largestFree();
    if (!plan.exe) need = std::min<std::uint32_t>(need, 0x1000);
    if (need > largest) {
        // A .COM takes what there is, down to its own size and a small stack.
        if (plan.exe || 0x10 + imageParas + 16 > largest) return tooBig;
        need = largest;
    }
    std::uint32_t want =
        plan.exe ? std::min<std::uint32_t>(0x10 + imageParas + plan.maxExtra, largest) : largest;
    // An .EXE gets up to its maxExtra, often FFFFh for all there is. If maxExtra is below
    // minExtra, the minimum wins. need is at most largest by now, so want fits in 16 bits.
    want = std::max(want, need);
    auto block = arena.allocate(static_cast<std::uint16_t>(want), 0);
    if (block.error != 0) return tooBig;
    LoadedProgram p;
    p.psp = block.segment;
    // The block owns itself, which could not be said before its segment was known. endProcess
    // relies on this to free it with the child's other blocks.
    arena.setOwner(p.psp, p.psp);
    p.memoryEnd = static_cast<std::uint16_t>(p.psp + want);
    auto load = static_cast<std::uint16_t>(p.psp + 0x10);
    auto image = file.subspan(plan.imageOffset, plan.imageSize);
    auto mem = cpu.memory();
    std::uint32_t base = Processor::linear(load, 0);
    std::copy(image.begin(), image.end(), mem.begin() + base);
    std::uint32_t blockEnd = std::uint32_t{p.memoryEnd} * 16;
    if (!plan.exe) {
        // The stack takes the top of the segment or of the block, whichever comes first.
        std::uint32_t top = std::min<std::uint32_t>(0x10000, blockEnd - std::uint32_t{p.psp} * 16);
        p.cs = p.ss = p.psp;
        p.ip = 0x100;
        // With a full 64K the stack starts at FFFEh; a block of 800h paragraphs gives 7FFEh. The
        // zero word stored there makes a plain RET from the program jump to offset 0 of its PSP.
        p.sp = static_cast<std::uint16_t>((top - 2) & 0xFFFE);
        cpu.write16(Processor::linear(p.ss, p.sp), 0);
        return p;
    }
    // Each entry names a word in the image that holds a segment counted from the image's start.
    // Adding load makes it real: 0010h loaded at 1234h becomes 1244h.
    for (auto [offset, segment] : plan.relocations) {
        std::uint32_t at = base + std::uint32_t{segment} * 16 + offset;
        if (at + 2 > blockEnd) {
            arena.release(p.psp);  // nothing of a refused program stays
            return Damaged + "a relocation points outside the program";
        }
        cpu.write16(at, static_cast<std::uint16_t>(cpu.read16(at) + load));
    }
    // The sum is meant to wrap at 16 bits: a header CS of FFF0h gives load - 10h, the PSP's own
    // segment.
    p.cs = static_cast<std::uint16_t>(plan.cs + load);
    p.ip = plan.ip;
    p.ss = static_cast<std::uint16_t>(plan.ss + load);
    p.sp = plan.sp;
    return p;
}

}  // namespace pc::cpu
