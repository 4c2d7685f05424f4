// The program's PSP and environment block, as DOS lays them out before the first instruction.
#include <algorithm>

#include "pc/cpu/session.h"

namespace pc::cpu {

std::uint16_t Session::buildEnvironment(const std::string& dosPath) {
    std::vector<std::uint8_t> env;
    auto add = [&env](std::string_view s) {
        env.insert(env.end(), s.begin(), s.end());
        env.push_back(0);
    };
    auto given = [&](std::string_view name) {
        return std::any_of(options.environment.begin(), options.environment.end(),
                           [&](const std::string& s) { return s.starts_with(name); });
    };
    std::string home = machine.desktopDirectory();
    if (!home.empty() && home.back() != '\\') home += '\\';
    if (!given("COMSPEC=")) add("COMSPEC=" + home + "COMMAND.COM");
    if (!given("PATH=")) add("PATH=" + machine.dosPathSetting());
    for (const auto& s : options.environment) {
        if (s.find('=') != std::string::npos) add(s);
    }
    return placeEnvironment(env, dosPath);
}

std::uint16_t Session::placeEnvironment(std::span<const std::uint8_t> strings,
                                        const std::string& dosPath) {
    std::string env(reinterpret_cast<const char*>(strings.data()), strings.size());
    if (env.empty()) env.push_back('\0');  // an empty environment is still terminated twice
    env.append("\0\1\0", 3);               // the end, then a count of one string: the path
    auto full = dos.resolve(dosPath);
    env += full ? full.value.text() : dosPath;
    env.push_back('\0');
    if (env.size() > 0x8000) return 0;
    auto block = arena.allocate(static_cast<std::uint16_t>((env.size() + 15) / 16), 8);
    if (block.error != 0) return 0;
    cpu.writeBlock(block.segment, 0,
                   std::span(reinterpret_cast<const std::uint8_t*>(env.data()), env.size()));
    return block.segment;
}

void Session::enterProgram(const LoadedProgram& program) {
    auto& r = cpu.regs();
    cpu.setSegment(Segment::Cs, program.cs);
    cpu.setSegment(Segment::Ss, program.ss);
    cpu.setSegment(Segment::Ds, program.psp);
    cpu.setSegment(Segment::Es, program.psp);
    r.R_EIP = program.ip;
    r.R_ESP = program.sp;
    r.R_EAX = r.R_EBX = r.R_EDX = r.R_ESI = r.R_EDI = r.R_EBP = 0;
    r.R_ECX = 0xFF;
    r.R_FLG = F_IF | F_ALWAYS_ON;
}

void Session::buildPsp(std::uint16_t seg, std::uint16_t memoryEnd, std::uint16_t env,
                       std::string_view tail, std::uint16_t parent) {
    std::uint32_t p = Processor::linear(seg, 0);
    for (std::uint32_t i = 0; i < 0x100; ++i) cpu.write8(p + i, 0);
    cpu.write16(p, 0x20CD);  // INT 20h
    cpu.write16(p + 2, memoryEnd);
    for (int v = 0x22; v <= 0x24; ++v) {
        auto at = static_cast<std::uint32_t>(p + 0x0A + (v - 0x22) * 4);
        cpu.write16(at, cpu.read16(static_cast<std::uint32_t>(v * 4)));
        cpu.write16(at + 2, cpu.read16(static_cast<std::uint32_t>(v * 4 + 2)));
    }
    cpu.write16(p + 0x16, parent == 0 ? seg : parent);  // the first program is its own parent
    for (std::uint32_t i = 0; i < 20; ++i)
        cpu.write8(p + 0x18 + i, i < 5 ? static_cast<std::uint8_t>(i) : 0xFF);
    cpu.write16(p + 0x2C, env);
    cpu.write16(p + 0x32, 20);
    cpu.write16(p + 0x34, 0x18);
    cpu.write16(p + 0x36, seg);
    auto version = dos.version();
    cpu.write8(p + 0x40, version.major);
    cpu.write8(p + 0x41, version.minor);
    cpu.write8(p + 0x50, 0xCD);  // INT 21h; RETF
    cpu.write8(p + 0x51, 0x21);
    cpu.write8(p + 0x52, 0xCB);
    for (std::uint32_t i = 0; i < 11; ++i) {
        cpu.write8(p + 0x5D + i, ' ');
        cpu.write8(p + 0x6D + i, ' ');
    }
    std::string_view t = tail.substr(0, std::min<std::size_t>(tail.size(), 126));
    if (auto cr = t.find('\r'); cr != std::string_view::npos) t = t.substr(0, cr);
    cpu.write8(p + 0x80, static_cast<std::uint8_t>(t.size()));
    for (std::size_t i = 0; i < t.size(); ++i) {
        cpu.write8(static_cast<std::uint32_t>(p + 0x81 + i), static_cast<std::uint8_t>(t[i]));
    }
    cpu.write8(static_cast<std::uint32_t>(p + 0x81 + t.size()), 0x0D);
    // The FCBs as the command interpreter fills them: function 29h on the tail, the second
    // from where the first stopped, so a switch ("/a") is no file name.
    auto first = parseName(seg, 0x81, p + 0x5C, 0x01);
    parseName(seg, first.next, p + 0x6C, 0x01);
}

}  // namespace pc::cpu
