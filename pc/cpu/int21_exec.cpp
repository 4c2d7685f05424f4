// INT 21h 4Bh: a program running another. The child gets its own PSP, environment and
// command tail, a copy of its parent's handles, and the memory the parent left free; while
// it runs, the parent waits here with its registers kept, and gets them back when the child
// ends, with the child's code and way of ending for function 4Dh.
#include <algorithm>
#include <utility>

#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {

constexpr std::uint16_t BadFormat = 0x0B;
constexpr std::uint16_t BadEnvironment = 0x0A;

}  // namespace

std::variant<std::vector<std::uint8_t>, DosError> Session::readProgram(const std::string& dosPath) {
    auto opened = dos.open(dosPath, OpenMode::Read);
    if (!opened) return opened.error;
    std::vector<std::uint8_t> file;
    std::array<std::byte, 16384> chunk{};
    for (;;) {
        auto got = dos.read(opened.value, chunk);
        if (!got) {
            dos.close(opened.value);
            return got.error;
        }
        if (got.value == 0) break;
        auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
        file.insert(file.end(), bytes, bytes + got.value);
        if (file.size() > MemorySize) break;
    }
    dos.close(opened.value);
    return file;
}

void Session::execProgram() {
    exec(cpu.regs().R_DS, cpu.regs().R_DX, true);
}

void Session::loadProgram() {
    exec(cpu.regs().R_DS, cpu.regs().R_DX, false);
}

void Session::loadOverlay() {
    overlay(cpu.regs().R_DS, cpu.regs().R_DX);
}

void Session::exec(std::uint16_t nameSeg, std::uint16_t nameOff, bool run) {
    auto& r = cpu.regs();
    std::string name = cpu.readString(nameSeg, nameOff);
    std::uint32_t block = Processor::linear(r.R_ES, r.R_BX);
    auto read = readProgram(name);
    if (auto* e = std::get_if<DosError>(&read)) return fail(dosErrorCode(*e));
    const auto& file = std::get<std::vector<std::uint8_t>>(read);
    auto planned = planLoad(file);
    if (auto* why = std::get_if<std::string>(&planned)) {
        return fail(why->starts_with("Program too big") ? NotEnoughMemory : BadFormat);
    }

    // The environment: the one the caller names, or a copy of its own.
    std::uint16_t envSource = cpu.read16(block);
    if (envSource == 0) envSource = cpu.read16(Processor::linear(psp, 0x2C));
    std::vector<std::uint8_t> strings;
    if (envSource != 0) {
        std::uint32_t at = Processor::linear(envSource, 0);
        for (std::uint32_t i = 0; i < 0x8000; ++i) {
            auto c = cpu.read8(at + i);
            strings.push_back(c);
            if (c == 0 && (i == 0 || cpu.read8(at + i - 1) == 0)) break;
        }
        if (strings.size() >= 0x8000) return fail(BadEnvironment);
        strings.pop_back();  // the final zero; placeEnvironment puts it back
    }
    std::uint16_t env = placeEnvironment(strings, name);
    if (env == 0) return fail(NotEnoughMemory);
    auto placed = placeProgram(cpu, arena, file, std::get<LoadPlan>(planned));
    if (auto* why = std::get_if<std::string>(&placed)) {
        arena.release(env);
        return fail(why->starts_with("Program too big") ? NotEnoughMemory : BadFormat);
    }
    auto program = std::get<LoadedProgram>(placed);

    // What the parent gets back: SS:SP on its INT 21h frame, CS:IP on the stub's IRET.
    std::uint32_t frame = Processor::linear(r.R_SS, r.R_SP);
    std::uint16_t returnIp = cpu.read16(frame), returnCs = cpu.read16(frame + 2);
    // The child's handles are a copy of the parent's inheritable ones. A child loaded to be
    // run later is the current PSP, with its table, until its loader sets its own again.
    Parent parent{cpu.snapshot(), psp, dtaSegment, dtaOffset, 0, handles.inherit()};
    if (!run) otherTables_.emplace_back(psp, std::exchange(parent.handles, {}));
    parent.terminateVector = std::uint32_t{cpu.read16(0x22 * 4 + 2)} << 16 | cpu.read16(0x22 * 4);
    cpu.write16(Processor::linear(psp, 0x2E), r.R_SP);
    cpu.write16(Processor::linear(psp, 0x30), r.R_SS);

    std::uint16_t tailAt = cpu.read16(block + 2), tailSeg = cpu.read16(block + 4);
    auto tailBytes =
        cpu.readBlock(tailSeg, static_cast<std::uint16_t>(tailAt + 1),
                      std::min<std::size_t>(cpu.read8(Processor::linear(tailSeg, tailAt)), 126));
    std::string tail(tailBytes.begin(), tailBytes.end());

    std::uint16_t child = program.psp;
    arena.setOwner(env, child);
    auto base = name.substr(name.find_last_of("\\:") + 1);
    arena.setName(child, base.substr(0, base.find('.')));
    // The child's INT 22h is its parent's way back, kept in its PSP as DOS keeps it.
    cpu.write16(0x22 * 4, returnIp);
    cpu.write16(0x22 * 4 + 2, returnCs);
    buildPsp(child, program.memoryEnd, env, tail, psp);
    for (auto [pointer, into] : {std::pair{block + 6, 0x5Cu}, std::pair{block + 10, 0x6Cu}}) {
        std::uint16_t off = cpu.read16(pointer), seg = cpu.read16(pointer + 2);
        if (off == 0xFFFF && seg == 0xFFFF) continue;
        cpu.writeBlock(child, static_cast<std::uint16_t>(into), cpu.readBlock(seg, off, 16));
    }
    parent.loaded = !run;
    parent.child = child;
    parents_.push_back(parent);
    psp = child;
    dtaSegment = child;
    dtaOffset = 0x80;
    if (!run) {
        // Load only, as debuggers ask: the child's stack (with the AX it would start with
        // on it) and entry point go into the block, and the caller goes on.
        auto sp = static_cast<std::uint16_t>(program.sp - 2);
        cpu.write16(Processor::linear(program.ss, sp), 0);
        cpu.write16(block + 0x0E, sp);
        cpu.write16(block + 0x10, program.ss);
        cpu.write16(block + 0x12, program.ip);
        cpu.write16(block + 0x14, program.cs);
        return succeed();
    }

    enterProgram(program);
    // Nothing more goes to the parent's frame until the child has ended.
    cpu.serveThroughStub(false);
}

void Session::rememberCall(const CpuState& entry) {
    for (auto& [owner, state] : lastCalls_) {
        if (owner == psp) {
            state = entry;
            return;
        }
    }
    lastCalls_.emplace_back(psp, entry);
}

void Session::returnToLoader(const Parent& parent, std::uint16_t child) {
    // As DOS ends a child it did not start itself: at the child's terminate address, with
    // the registers and stack its parent had at its last INT 21h.
    std::uint32_t p = Processor::linear(child, 0);
    std::uint16_t ip = cpu.read16(p + 0x0A), cs = cpu.read16(p + 0x0C);
    cpu.write16(0x22 * 4, ip);
    cpu.write16(0x22 * 4 + 2, cs);
    auto last = std::find_if(lastCalls_.begin(), lastCalls_.end(),
                             [&](const auto& call) { return call.first == parent.psp; });
    CpuState state = last != lastCalls_.end() ? last->second : parent.state;
    std::uint32_t frame = Processor::linear(state.ss, static_cast<std::uint16_t>(state.esp));
    cpu.write16(frame, ip);
    cpu.write16(frame + 2, cs);
    cpu.restore(state);
    cpu.serveThroughStub(true);
    cpu.setCarry(false);
}

void Session::overlay(std::uint16_t nameSeg, std::uint16_t nameOff) {
    auto& r = cpu.regs();
    std::uint32_t block = Processor::linear(r.R_ES, r.R_BX);
    std::uint16_t segment = cpu.read16(block), factor = cpu.read16(block + 2);
    auto read = readProgram(cpu.readString(nameSeg, nameOff));
    if (auto* e = std::get_if<DosError>(&read)) return fail(dosErrorCode(*e));
    const auto& file = std::get<std::vector<std::uint8_t>>(read);
    auto planned = planLoad(file);
    LoadPlan plan;
    if (auto* p = std::get_if<LoadPlan>(&planned)) {
        plan = *p;
    } else if (!file.empty() && file.size() < ArenaEnd * 16u) {
        plan.imageSize = static_cast<std::uint32_t>(file.size());  // an overlay of any size
    } else {
        return fail(file.empty() ? BadFormat : NotEnoughMemory);
    }
    std::uint32_t at = std::uint32_t{segment} * 16;
    if (at < std::uint32_t{FirstArenaSegment} * 16 ||
        at + plan.imageSize > std::uint32_t{ArenaEnd} * 16)
        return fail(NotEnoughMemory);
    auto image = std::span(file).subspan(plan.imageOffset, plan.imageSize);
    std::copy(image.begin(), image.end(), cpu.memory().begin() + at);
    for (auto [offset, seg] : plan.relocations) {
        std::uint32_t fix = at + std::uint32_t{seg} * 16 + offset;
        if (fix + 2 > std::uint32_t{ArenaEnd} * 16) return fail(BadFormat);
        cpu.write16(fix, static_cast<std::uint16_t>(cpu.read16(fix) + factor));
    }
    succeed();
}

void Session::endProcess(std::uint8_t code, ExitType type, std::uint16_t keepParagraphs) {
    // A child loaded but never run goes with the parent that ends before it.
    while (!parents_.empty() && parents_.back().loaded && parents_.back().child != psp) {
        arena.releaseOwnedBy(parents_.back().child);
        discardTable(parents_.back().child);
        parents_.pop_back();
    }
    std::uint16_t child = psp;
    std::uint32_t p = Processor::linear(child, 0);
    // The vectors the program found come back.
    for (unsigned v = 0x23; v <= 0x24; ++v) {
        std::uint32_t saved = p + 0x0A + (v - 0x22) * 4;
        cpu.write16(v * 4, cpu.read16(saved));
        cpu.write16(v * 4 + 2, cpu.read16(saved + 2));
    }
    if (type == ExitType::Resident) {
        arena.resize(child, std::max<std::uint16_t>(keepParagraphs, 6));
        residentPsps_.push_back(child);
    }
    if (parents_.empty()) return exitWith(code);
    Parent parent = parents_.back();
    parents_.pop_back();
    if (!parent.loaded) {
        cpu.write16(0x22 * 4, static_cast<std::uint16_t>(parent.terminateVector));
        cpu.write16(0x22 * 4 + 2, static_cast<std::uint16_t>(parent.terminateVector >> 16));
        handles.restore(parent.handles, dos);
    } else {
        handles.closeAll(dos);
        switchTables(parent.psp);
        discardTable(child);
    }
    if (type != ExitType::Resident) arena.releaseOwnedBy(child);
    critical_.reset();
    psp = parent.psp;
    dtaSegment = parent.dtaSegment;
    dtaOffset = parent.dtaOffset;
    lastChildCode = static_cast<std::uint16_t>(static_cast<unsigned>(type) << 8 | code);
    if (parent.loaded) return returnToLoader(parent, child);
    cpu.restore(parent.state);
    cpu.serveThroughStub(true);
    cpu.setCarry(false);
}

void Session::unwindChildren() {
    while (!parents_.empty()) {
        if (!parents_.back().loaded) handles.restore(parents_.back().handles, dos);
        parents_.pop_back();
    }
    for (const auto& [owner, table] : otherTables_) handles.discard(table, dos);
    otherTables_.clear();
}

void Session::switchTables(std::uint16_t toPsp) {
    if (toPsp == psp) return;
    auto other = std::find_if(otherTables_.begin(), otherTables_.end(),
                              [&](const auto& t) { return t.first == toPsp; });
    // A PSP this session made no table for (one a program built itself) goes on with the
    // current table.
    if (other == otherTables_.end()) return;
    auto table = other->second;
    otherTables_.erase(other);
    otherTables_.emplace_back(psp, handles.exchange(table));
}

void Session::discardTable(std::uint16_t ofPsp) {
    auto other = std::find_if(otherTables_.begin(), otherTables_.end(),
                              [&](const auto& t) { return t.first == ofPsp; });
    if (other == otherTables_.end()) return;
    handles.discard(other->second, dos);
    otherTables_.erase(other);
}

}  // namespace pc::cpu
