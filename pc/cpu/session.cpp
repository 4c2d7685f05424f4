#include "pc/cpu/session.h"

#include <algorithm>
#include <cstdio>

#include "pc/ports.h"
#include "pc/printer.h"
#include "pc/sound/sound_sink.h"

namespace pc::cpu {

namespace {

// A run ends after this long, or after so many instructions when they are counted, so the
// tick, the terminal and the screen are seen to; shorter while timer interrupts are owed.
constexpr std::uint64_t Slice = 100'000;
constexpr std::uint64_t TickSlice = 2'000;
constexpr auto SliceTime = std::chrono::microseconds(2000);
constexpr auto TickSliceTime = std::chrono::microseconds(200);
constexpr auto FrameTime = std::chrono::milliseconds(16);

bool inBiosSync(std::size_t o) {
    return (o >= 0x17 && o < KeyboardBufferEnd) || (o >= TickCounter && o < TickCounter + 5);
}

std::string hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02Xh", v & 0xFFu);
    return buf;
}

}  // namespace

Session::Session(Machine& m, DosProgramTerminal& t, const DosProgramOptions& o)
    : machine(m),
      dos(m.dos()),
      terminal(t),
      options(o),
      arena(cpu, FirstArenaSegment, ArenaEnd),
      video(cpu, m.bios().clock()) {
    cpu.setInterruptHook([this](std::uint8_t v, bool fault) { return onInterrupt(v, fault); });
    if (options.ports) {
        ports_ = options.ports;
    } else {
        ownPorts_ = std::make_unique<Ports>(m.bios().clock(), silent_);
        ports_ = ownPorts_.get();
    }
    cpu.setPorts([this](std::uint16_t p) { return portIn(p); },
                 [this](std::uint16_t p, std::uint8_t v) {
                     // The speaker's device is opened only for a program that uses it.
                     if (ownPorts_ && !ownSink_ &&
                         (p == TimerChannel2Port || p == TimerModePort || p == SystemControlPort)) {
                         ownSink_ = OpenSoundSink(machine.bios().clock());
                         ownPorts_->setSink(*ownSink_);
                     }
                     if (VideoAdapter::handlesPort(p)) {
                         video.out(p, v);
                     } else {
                         ports_->out(p, v);
                     }
                 });
    installVectors();
    video.installFonts();
    savedCriticalHandler_ = dos.criticalErrorHandler();
    dos.setCriticalErrorHandler([this](const CriticalError& e) { return onDeviceError(e); });
    syncBiosIn();
    startScreen();
    if (options.standardInput) handles.redirect(0, *options.standardInput, dos);
    if (options.inputPipe) handles.redirect(0, options.inputPipe, dos);
    if (options.standardOutput) handles.redirect(1, *options.standardOutput, dos);
    if (options.outputPipe) handles.redirect(1, options.outputPipe, dos);
}

Session::~Session() {
    unwindChildren();
    handles.closeAll(dos);
    dos.setCriticalErrorHandler(savedCriticalHandler_);
}

std::uint8_t Session::portIn(std::uint16_t port) {
    return VideoAdapter::handlesPort(port) ? videoPortIn(port) : ports_->in(port);
}

std::uint8_t Session::videoPortIn(std::uint16_t port) {
    auto v = video.in(port);
    if (port != 0x3DA) return v;
    if (v & 0x08) {
        retraceReads_ = 0;
        return v;
    }
    // The wait for vertical retrace: a program that has read the status this often without
    // seeing the retrace sleeps until just before it begins (at most a frame), and its own
    // reading sees it begin: the retrace is shorter than a sleep can be relied on to be.
    constexpr int ReadsBeforeSleep = 2000;
    constexpr auto Early = std::chrono::microseconds(300);
    if (++retraceReads_ < ReadsBeforeSleep) return v;
    retraceReads_ = 0;
    auto& clock = machine.bios().clock();
    auto wake = video.nextRetrace() - Early;
    if (wake > clock.now()) clock.sleepUntil(wake);
    // The last stretch is waited for here, so that nothing in between (the end of a slice, a
    // frame on its way to the terminal) makes the program miss the retrace's start.
    const auto until = std::chrono::steady_clock::now() + 2 * Early;
    auto status = video.in(port);
    while (!(status & 0x08) && std::chrono::steady_clock::now() < until) status = video.in(port);
    return status;
}

bool Session::presentPicture(bool force) {
    if (!video.graphics()) return false;
    if (auto picture = video.picture(machine.bios().clock().now(), force)) {
        terminal.showPicture(*picture);
    }
    return true;
}

void Session::installVectors() {
    for (unsigned v = 0; v < 256; ++v) {
        auto off = static_cast<std::uint16_t>(StubBase + v * 4);
        std::uint32_t at = Processor::linear(RomSegment, off);
        std::array<std::uint8_t, 4> code = {0xCD, 0xFF, 0xCF, 0x90};  // INT FFh; IRET
        if (v == 0x08) code = {0xCD, 0x1C, 0xCF, 0x90};               // the tick calls 1Ch
        // The BIOS's dummy handlers: the hardware interrupts nothing raises here, the
        // debugger's single step and breakpoint, INTO's overflow.
        if (v == 0x1C || (v >= 0x09 && v <= 0x0F) || (v >= 0x70 && v <= 0x77) || v == 0x1B ||
            v == 0x01 || v == 0x03 || v == 0x04) {
            code = {0xCF, 0x90, 0x90, 0x90};
        }
        for (std::size_t i = 0; i < 4; ++i) cpu.write8(static_cast<std::uint32_t>(at + i), code[i]);
        cpu.write16(v * 4, off);
        cpu.write16(v * 4 + 2, RomSegment);
    }
    // The machine's identity where programs look for it: the BIOS date and model byte.
    std::string_view date = "01/01/93";
    for (std::size_t i = 0; i < date.size(); ++i) {
        cpu.write8(static_cast<std::uint32_t>(0xFFFF5 + i), static_cast<std::uint8_t>(date[i]));
    }
    cpu.write8(0xFFFFE, 0xFC);
    // The diskette parameter table of vector 1Eh.
    std::array<std::uint8_t, 11> params = {0xDF, 0x02, 0x25, 0x02, 0x12, 0x1B,
                                           0xFF, 0x6C, 0xF6, 0x0F, 0x08};
    for (std::size_t i = 0; i < params.size(); ++i) {
        cpu.write8(static_cast<std::uint32_t>(Processor::linear(RomSegment, 0x0F00) + i),
                   params[i]);
    }
    cpu.write16(0x1E * 4, 0x0F00);
    // DOS's call of a program's critical-error handler: INT 24h; INT FFh; IRET.
    std::array<std::uint8_t, 5> critical = {0xCD, 0x24, 0xCD, 0xFF, 0xCF};
    for (std::size_t i = 0; i < critical.size(); ++i) {
        cpu.write8(static_cast<std::uint32_t>(Processor::linear(RomSegment, CriticalStub) + i),
                   critical[i]);
    }
    // INT 23h; INT FFh; JMP FAR to the INT 21h stub, which serves the request again.
    std::array<std::uint8_t, 9> breakCall = {0xCD, 0x23, 0xCD, 0xFF, 0xEA, 0, 0, 0, 0};
    breakCall[5] = static_cast<std::uint8_t>((StubBase + 0x21 * 4) & 0xFF);
    breakCall[6] = static_cast<std::uint8_t>((StubBase + 0x21 * 4) >> 8);
    breakCall[7] = static_cast<std::uint8_t>(RomSegment & 0xFF);
    breakCall[8] = static_cast<std::uint8_t>(RomSegment >> 8);
    for (std::size_t i = 0; i < breakCall.size(); ++i) {
        cpu.write8(static_cast<std::uint32_t>(Processor::linear(RomSegment, BreakStub) + i),
                   breakCall[i]);
    }
    for (auto [stub, function] : {std::pair{KeyStub, 0x00}, std::pair{KeyStatusStub, 0x01}}) {
        std::array<std::uint8_t, 6> keyCall = {
            0xB4, static_cast<std::uint8_t>(function), 0xCD, 0x16, 0xCD, 0xFF};
        for (std::size_t i = 0; i < keyCall.size(); ++i) {
            cpu.write8(static_cast<std::uint32_t>(Processor::linear(RomSegment, stub) + i),
                       keyCall[i]);
        }
    }
    // A block device's header: no next device, block attributes, one unit.
    std::array<std::uint8_t, 18> header = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    for (std::size_t i = 0; i < header.size(); ++i) {
        cpu.write8(static_cast<std::uint32_t>(Processor::linear(RomSegment, DeviceHeader) + i),
                   header[i]);
    }
    // The equipment word and memory size of the BIOS data area.
    cpu.write16(0x410, 0x0021 | 0x0001);
    cpu.write16(0x413, 640);
    // The type-ahead buffer's bounds, and a 101/102-key keyboard, as programs look for them.
    cpu.write16(0x480, KeyboardBufferStart);
    cpu.write16(0x482, KeyboardBufferEnd);
    cpu.write8(0x496, 0x10);
}

bool Session::isStub(std::uint8_t vector) const {
    return cpu.read16(vector * 4u) == StubBase + vector * 4u &&
           cpu.read16(vector * 4u + 2) == RomSegment;
}

bool Session::onInterrupt(std::uint8_t vector, bool fault) {
    if (ended_) return true;
    auto& r = cpu.regs();
    if (vector == 0xFF && !fault && r.R_CS == RomSegment && r.R_IP >= StubBase + 2 &&
        r.R_IP < StubBase + 2 + 0x400) {
        auto served = static_cast<std::uint8_t>((r.R_IP - StubBase - 2) / 4);
        cpu.serveThroughStub(true);
        serve(served);
        cpu.serveThroughStub(false);
        return true;
    }
    if (vector == 0xFF && !fault && r.R_CS == RomSegment && r.R_IP == CriticalStub + 4) {
        cpu.serveThroughStub(true);
        criticalAnswered();
        cpu.serveThroughStub(false);
        return true;
    }
    if (vector == 0xFF && !fault && r.R_CS == RomSegment && r.R_IP == BreakStub + 4) {
        cpu.serveThroughStub(true);
        breakAnswered();
        cpu.serveThroughStub(false);
        return true;
    }
    if (vector == 0xFF && !fault && r.R_CS == RomSegment &&
        (r.R_IP == KeyStub + 6 || r.R_IP == KeyStatusStub + 6)) {
        cpu.serveThroughStub(true);
        keyAnswered();
        cpu.serveThroughStub(false);
        return true;
    }
    if (vector == 0x08 || vector == 0x1C || !isStub(vector)) return false;
    if (fault && vector != 0 && vector != 6) return false;
    serve(vector);
    cpu.serveThroughStub(false);
    return true;
}

bool Session::serve(std::uint8_t vector) {
    auto& r = cpu.regs();
    switch (vector) {
        case 0x00:
            refuse("Divide overflow");
            break;
        case 0x06:
            refuse("This program used an instruction the processor does not have");
            break;
        case 0x05:
        case 0x1B:
        case 0x28:
            break;
        case 0x10:
            int10();
            break;
        case 0x11:
            r.R_AX = cpu.read16(0x410);
            break;
        case 0x12:
            r.R_AX = 640;
            break;
        case 0x13:
            int13();
            break;
        case 0x15:
            if (r.R_AH == 0x88) {
                r.R_AX = 0;
                cpu.setCarry(false);
            } else {
                r.R_AH = 0x86;
                cpu.setCarry(true);
            }
            break;
        case 0x16:
            int16();
            break;
        case 0x17:
            if (r.R_AH == 0x00) printed.push_back(static_cast<char>(r.R_AL));
            if (r.R_AH <= 0x02) r.R_AH = 0x90;  // not busy, selected
            break;
        case 0x1A:
            int1a();
            break;
        case 0x20:
            endProcess(0, ExitType::Normal);
            break;
        case 0x27:  // resident: DX bytes from CS, the PSP
            endProcess(0, ExitType::Resident, static_cast<std::uint16_t>((r.R_DX + 15u) / 16));
            break;
        case 0x21:
            int21();
            break;
        case 0x23:
            endByControlC();
            break;
        case 0x24:
            r.R_AL = 3;
            break;  // fail the request
        case 0x29: {
            char c = static_cast<char>(r.R_AL);
            consoleDevice(std::string_view(&c, 1));
            break;
        }
        case 0x2A:
            r.R_AH = 0;
            break;
        case 0x2F:
            if (r.R_AH == 0x43 || r.R_AH == 0x16 || r.R_AH == 0x15) r.R_AL = 0;  // not installed
            break;
        case 0x33:
            int33();
            break;
        default:
            refuseFunction(vector, r.R_AH);
            break;
    }
    return true;
}

void Session::exitWith(std::uint8_t code) {
    if (ended_) return;
    ended_ = true;
    result_.exitCode = code;
    cpu.stop();
}

void Session::refuse(std::string line) {
    if (ended_) return;
    ended_ = true;
    result_.failure = std::move(line);
    cpu.stop();
}

void Session::refuseFunction(std::uint8_t vector, std::uint16_t function, bool byte) {
    std::string f = hex2(function);
    if (!byte) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04Xh", function);
        f = buf;
    }
    refuse("This program needs INT " + hex2(vector) + " function " + f);
}

void Session::succeed() {
    cpu.setCarry(false);
}

void Session::fail(std::uint16_t code) {
    lastError = code;
    cpu.regs().R_AX = code;
    cpu.setCarry(true);
}

void Session::syncBiosIn() {
    auto& bios = machine.bios();
    for (std::size_t o = 0; o < biosMirror_.size(); ++o) {
        if (!inBiosSync(o)) continue;
        biosMirror_[o] = bios.readByte(static_cast<std::uint16_t>(o));
        cpu.write8(static_cast<std::uint32_t>(0x400 + o), biosMirror_[o]);
    }
    // A program with its own timer handler sees only the ticks it has been interrupted for.
    if (!isStub(0x08) || !isStub(0x1C)) {
        std::uint32_t t = visibleTicks();
        for (std::uint32_t i = 0; i < 4; ++i) {
            auto b = static_cast<std::uint8_t>(t >> (8 * i));
            biosMirror_[TickCounter + i] = b;
            cpu.write8(0x400 + TickCounter + i, b);
        }
    }
}

std::uint32_t Session::visibleTicks() {
    if ((isStub(0x08) && isStub(0x1C)) || timerPeriods_) return machine.bios().ticks();
    return lastTick_ - pendingTicks_;
}

void Session::syncBiosOut() {
    auto& bios = machine.bios();
    for (std::size_t o = 0; o < biosMirror_.size(); ++o) {
        if (!inBiosSync(o)) continue;
        auto v = cpu.read8(static_cast<std::uint32_t>(0x400 + o));
        if (v != biosMirror_[o]) bios.writeByte(static_cast<std::uint16_t>(o), v);
    }
}

void Session::timerTick() {
    auto ticks = machine.bios().ticks();
    // A program that set timer counter 0 going at a rate of its own is interrupted at that
    // rate; the BIOS tick goes on at its own.
    const auto& timer = ports_->timer();
    auto periods = timer.reload(0) != 0 ? timer.periods(0) : std::nullopt;
    if (periods) {
        if (!timerPeriods_ || *periods < *timerPeriods_) timerPeriods_ = *periods;
        auto perSecond = TimerHz / timer.reload(0);
        pendingTicks_ = static_cast<std::uint32_t>(
            std::min<std::int64_t>(pendingTicks_ + (*periods - *timerPeriods_), perSecond));
        timerPeriods_ = *periods;
        lastTick_ = ticks;
    } else if (ticks != lastTick_) {
        // Every tick that went by is owed its interrupt (a long stall owes one second's worth).
        pendingTicks_ = std::min<std::uint32_t>(pendingTicks_ + (ticks - lastTick_), 18);
        lastTick_ = ticks;
    }
    if (!periods) timerPeriods_.reset();
    if (pendingTicks_ == 0) return;
    if (isStub(0x08) && isStub(0x1C)) {
        pendingTicks_ = 0;
        return;
    }
    if (!(cpu.regs().R_FLG & F_IF)) return;
    cpu.raise(isStub(0x08) ? std::uint8_t{0x1C} : std::uint8_t{0x08});
    --pendingTicks_;
}

void Session::pump(std::chrono::milliseconds wait) {
    syncBiosOut();
    auto& clock = machine.bios().clock();
    while (!ended_) {
        auto event = terminal.poll(wait);
        if (!event) break;
        wait = std::chrono::milliseconds(0);
        switch (event->kind) {
            case DosTerminalEvent::Kind::Key:
                if ((event->key & 0xFF) == 0x03) {
                    auto now = clock.now();
                    if (now - lastCtrlC_ < std::chrono::seconds(1)) {
                        refuse("Stopped by Ctrl+C");
                        break;
                    }
                    lastCtrlC_ = now;
                }
                ports_->keyScanned(static_cast<std::uint8_t>(event->key >> 8));
                machine.bios().pushKey(event->key);
                break;
            case DosTerminalEvent::Kind::Mouse: {
                int oldButtons = mouseButtons;
                if (auto at = video.mousePosition(event->pictureX, event->pictureY)) {
                    pointMouse(at->first, at->second);
                } else {
                    pointMouse(event->column * 8, event->row * 8);
                }
                mouseButtons = event->buttons;
                for (int b = 0; b < 3; ++b) {
                    bool was = oldButtons & (1 << b), is = mouseButtons & (1 << b);
                    if (is && !was) ++pressCount[static_cast<std::size_t>(b)];
                    if (was && !is) ++releaseCount[static_cast<std::size_t>(b)];
                }
                break;
            }
            case DosTerminalEvent::Kind::Break: {
                // As the BIOS and DOS take it: a program's own INT 1Bh handler is called, else
                // DOS sees ^C. Twice within a second stops a program that takes no notice.
                auto now = clock.now();
                if (now - lastBreak_ < std::chrono::seconds(1)) {
                    refuse("Stopped by Ctrl+Break");
                    break;
                }
                lastBreak_ = now;
                if (isStub(0x1B)) {
                    machine.bios().pushKey(0x2E03);
                } else {
                    breakOwed_ = true;
                }
                break;
            }
            case DosTerminalEvent::Kind::Closed:
                closed_ = true;
                break;
        }
    }
    syncBiosIn();
}

DosProgramResult Session::run(const std::string& dosPath, std::string_view commandTail) {
    restoreResidents();
    auto read = readProgram(dosPath);
    if (auto* e = std::get_if<DosError>(&read))
        return {std::nullopt, dosPath + ": " + describe(*e)};
    const auto& file = std::get<std::vector<std::uint8_t>>(read);
    auto planned = planLoad(file);
    if (auto* why = std::get_if<std::string>(&planned)) return {std::nullopt, *why};
    std::uint16_t env = buildEnvironment(dosPath);
    if (env == 0) return {std::nullopt, "Program too big to fit in memory"};
    auto placed = placeProgram(cpu, arena, file, std::get<LoadPlan>(planned));
    if (auto* why = std::get_if<std::string>(&placed)) return {std::nullopt, *why};
    auto program = std::get<LoadedProgram>(placed);
    psp = program.psp;
    arena.setOwner(env, psp);
    auto base = dosPath.substr(dosPath.find_last_of("\\:") + 1);
    arena.setName(psp, base.substr(0, base.find('.')));
    buildPsp(psp, program.memoryEnd, env, commandTail);
    dtaSegment = psp;
    dtaOffset = 0x80;

    enterProgram(program);
    cpu.countInstructions(options.instructionLimit != 0);
    lastTick_ = machine.bios().ticks();
    auto& clock = machine.bios().clock();

    while (!ended_) {
        std::uint64_t count = pendingTicks_ > 0 ? TickSlice : Slice;
        auto time = pendingTicks_ > 0 ? TickSliceTime : SliceTime;
        if (options.instructionLimit != 0) {
            if (cpu.instructions() >= options.instructionLimit) {
                refuse("The program ran past its limit of " +
                       std::to_string(options.instructionLimit) + " instructions and was stopped");
                break;
            }
            count = std::min(count, options.instructionLimit - cpu.instructions());
        }
        syncBiosIn();
        auto stop = cpu.run(count, time);
        syncBiosOut();
        if (ended_) break;
        if (stop == RunStop::Trapped) {
            // Where in its block it happened is lost: the program ends as DOS's own handler
            // would end it.
            serve(cpu.trapped());
            break;
        }
        if (stop == RunStop::Fault) {
            refuse(
                "The program used memory beyond the first megabyte, which the processor refuses");
            break;
        }
        if (stop == RunStop::Halted) {
            if (!(cpu.regs().R_FLG & F_IF)) {
                refuse("The program stopped the processor with interrupts off");
                break;
            }
            auto left = machine.bios().nextTickBoundary() - clock.now();
            if (timerPeriods_) {
                // The program's own rate: at most one period away.
                left = std::min<std::chrono::nanoseconds>(
                    left, std::chrono::nanoseconds(ports_->timer().reload(0) * 1'000'000'000LL /
                                                   TimerHz));
            }
            pump(std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                 std::chrono::milliseconds(1));
            if (closed_ && isStub(0x08) && isStub(0x1C)) {
                refuse("The program waits for input the terminal will never send");
            }
        } else {
            pump(std::chrono::milliseconds(0));
        }
        timerTick();
        if (breakOwed_ && (cpu.regs().R_FLG & F_IF)) {
            breakOwed_ = false;
            cpu.raise(0x1B);
        }
        present(false);
    }
    // A program that ends in a graphics mode has its last frame shown, and then gives the
    // terminal back to the text console, empty: it leaves no text behind.
    if (presentPicture(true)) {
        video.leaveGraphics();
        setVideoMode(3, true, 25);
    }
    present(true);
    if (options.console) saveConsole(*options.console);
    result_.instructions = cpu.instructions();
    unwindChildren();
    handles.closeAll(dos);
    keepResidents();
    if (!printed.empty()) {
        // The printer ends each job with a line end of its own.
        std::string_view job = printed;
        if (job.ends_with("\r\n")) job.remove_suffix(2);
        auto err = LinePrinter(machine.printer()).print(job);
        if (!err.empty() && result_.failure.empty()) result_.failure = "Printer: " + err;
        printed.clear();
    }
    return result_;
}

}  // namespace pc::cpu

namespace pc {

DosProgramResult RunDosProgram(Machine& machine, const std::string& dosPath,
                               std::string_view commandTail, DosProgramTerminal& screen,
                               const DosProgramOptions& options) {
    auto session = std::make_unique<cpu::Session>(machine, screen, options);
    return session->run(dosPath, commandTail);
}

}  // namespace pc
