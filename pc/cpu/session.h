#pragma once
// One run of one DOS program: the processor and its memory, the vector table whose entries
// lead to the machine's own services, the program's PSP, handles and DTA, and the loop that
// runs instructions in slices between which the clock ticks, the screen is drawn and the
// terminal's input comes in.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pc/cpu/ansi_escapes.h"
#include "pc/cpu/dos_program.h"
#include "pc/cpu/handles.h"
#include "pc/cpu/loader.h"
#include "pc/cpu/memory_arena.h"
#include "pc/cpu/processor.h"
#include "pc/cpu/video_adapter.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/serial_port.h"
#include "pc/sound/speaker.h"

namespace pc::cpu {

// Where the vector stubs live: F000:1000 + 4 x vector.
inline constexpr std::uint16_t RomSegment = 0xF000;
inline constexpr std::uint16_t StubBase = 0x1000;
inline constexpr std::uint16_t VideoSegment = 0xB800;
inline constexpr std::uint16_t FirstArenaSegment = 0x0100;
inline constexpr std::uint16_t ArenaEnd = 0xA000;
inline constexpr std::uint16_t BiosDataSegment = 0x0040;
// ROM code of DOS itself: the call of a program's critical-error handler (INT 24h, then
// INT FFh for the answer, then IRET) and the device header the handler is shown.
inline constexpr std::uint16_t CriticalStub = 0x0E00;
inline constexpr std::uint16_t DeviceHeader = 0x0E40;
// DOS's call of a program's own Ctrl+C handler: INT 23h, INT FFh for how it came back, then
// the INT 21h request again.
inline constexpr std::uint16_t BreakStub = 0x0E20;
// DOS's console driver asking the program's own INT 16h for a key: MOV AH,00h; INT 16h,
// then INT FFh to hand the key to the request waiting for it.
inline constexpr std::uint16_t KeyStub = 0x0E60;
// The same for whether a key waits: MOV AH,01h; INT 16h, then INT FFh with ZF telling.
inline constexpr std::uint16_t KeyStatusStub = 0x0E70;

// How a program ended, as function 4Dh reports it in AH.
enum class ExitType : std::uint8_t { Normal = 0, CtrlC = 1, CriticalError = 2, Resident = 3 };

class Session {
  public:
    Session(Machine& machine, DosProgramTerminal& terminal, const DosProgramOptions& options);
    ~Session();
    DosProgramResult run(const std::string& dosPath, std::string_view commandTail);

    // The service families, each in its own file.
    void int10();
    void int13();
    void int16();
    void int1a();
    void int21();
    void int33();

    // Ends the program with an exit code, or with a line for the user.
    void exitWith(std::uint8_t code);
    // Ends the running program: a child goes back to the program that ran it, the first
    // program ends the session.
    void endProcess(std::uint8_t code, ExitType type, std::uint16_t keepParagraphs = 0);
    void refuse(std::string line);
    void refuseFunction(std::uint8_t vector, std::uint16_t function, bool byte = true);
    bool ended() const { return ended_; }

    // Console device: each byte goes to the transcript and to the screen by teletype,
    // through ANSI.SYS's escapes unless the machine has them off (session_console.cpp).
    void consoleWrite(std::string_view bytes);
    // The CON device itself, as INT 29h reaches it: no Tab expansion, no redirection.
    void consoleDevice(std::string_view bytes);
    // The screen a program starts on: the console shared with the prompt, taken in when the
    // program starts and left as the program leaves it, or a blank one in mode 3.
    void startScreen();
    void loadConsole(DosConsole& console);
    void saveConsole(DosConsole& console);
    void teletype(std::uint8_t c);
    // A keystroke from the BIOS buffer, waiting when there is none (nothing once the
    // program is stopped). peekKey does not wait.
    std::optional<std::uint16_t> waitKey();
    std::optional<std::uint16_t> peekKey();
    std::optional<std::uint16_t> takeKey();
    std::string readLine(std::size_t max);
    // Standard input redirected from a file or device: a byte of it, and whether any is left.
    bool inputRedirected();
    std::optional<std::uint8_t> redirectedByte();
    bool redirectedInputLeft();
    std::optional<std::uint8_t> readChar(bool echo, bool checkBreak);

    // Video state (kept in the BIOS data area in memory, as programs read it there).
    int columns() const;
    int rows() const;
    std::uint16_t cursor(int page = 0) const;  // row << 8 | column
    void setCursor(std::uint16_t pos, int page = 0);
    void setVideoMode(std::uint8_t mode, bool clear, int rows);
    void scroll(bool up, int lines, std::uint8_t attr, int top, int left, int bottom, int right);
    void present(bool force);

    // Carry and AX for a DOS answer.
    void succeed();
    void fail(std::uint16_t code);
    std::uint16_t dosErrorCode(DosError e) const { return static_cast<std::uint16_t>(e); }

    Processor cpu;
    Machine& machine;
    Dos& dos;
    DosProgramTerminal& terminal;
    DosProgramOptions options;
    MemoryArena arena;
    HandleTable handles;
    VideoAdapter video;

    std::uint16_t psp = 0;
    std::uint16_t dtaSegment = 0, dtaOffset = 0x80;
    std::uint16_t lastError = 0;
    std::uint16_t lastChildCode = 0;
    bool breakChecking = false;
    bool verify = false;
    std::string printed;                      // what went to PRN, printed as one job at the end
    std::optional<std::uint8_t> pendingScan;  // the second half of an extended key
    std::string consoleLine;                  // what a console read has not yet taken

    // Standard-handle I/O as the character functions do it (redirection applies).
    DosResult<std::size_t> handleWrite(std::uint16_t handle, std::span<const std::uint8_t> bytes);
    DosResult<std::size_t> handleRead(std::uint16_t handle, std::span<std::uint8_t> into);
    DosResult<std::uint32_t> handleSeek(OpenFile& file, std::int32_t offset, SeekOrigin origin);

    // Mouse
    int mouseX = 0, mouseY = 0;  // in pixels of the virtual 640 x 200 screen
    std::uint8_t mouseButtons = 0;
    int mouseShown = -1;
    // The virtual screen the pointer moves on, and the ranges a program set (functions 7
    // and 8) within it.
    std::pair<int, int> mouseScreen() const;
    std::optional<std::pair<int, int>> mouseRangeX, mouseRangeY;
    // Where the terminal's mouse points, on the virtual screen: the pointer there, or where
    // the ranges a program set put that share of the screen.
    void pointMouse(int x, int y);
    std::array<std::uint16_t, 3> pressCount{}, releaseCount{};

    // Set by function 6Ch's "no critical-error handler" flag for one request.
    bool failDeviceErrors = false;

  private:
    struct Parent {
        CpuState state;  // at its INT 21h, SS:SP on the interrupt's frame
        std::uint16_t psp, dtaSegment, dtaOffset;
        std::uint32_t terminateVector;
        HandleTable::Table handles;
        // Loaded by 4B01h: the parent ran on, its handles kept with the other PSPs' tables.
        bool loaded = false;
        std::uint16_t child = 0;
    };
    struct CriticalCall {
        CpuState entry;  // as the request came in, to be tried again
        CpuState after;  // as it failed
        CriticalError error;
        std::uint8_t function;
        std::uint8_t allowed;  // AH bits 3-5: fail, retry, ignore
    };

    // INT 21h's functions, one each, as int21_dispatch.cpp lists them by AH (and AL).
    void readCharEchoed();
    void writeChar();
    void auxInput();
    void auxOutput();
    void printerOutput();
    void directConsole();
    void readCharRaw();
    void readCharChecked();
    void writeString();
    void readBufferedLine();
    void inputStatus();
    void flushAndRead();
    void diskReset();
    void selectDrive();
    void currentDrive();
    void setDta();
    void getDta();
    void diskFree();
    void makeDirectory();
    void removeDirectory();
    void changeDirectory();
    void currentDirectory();
    void deleteFile();
    void findFirst();
    void findNext();
    void renameFile();
    void fullPath();
    void createFile();
    void createNewFile();
    void openFile();
    void closeFile();
    void readFile();
    void writeFile();
    void seekFile();
    void duplicateHandle();
    void forceDuplicateHandle();
    void getFileTime();
    void setFileTime();
    void commitFile();
    void deviceInformation();
    void setDeviceInformation();
    void handleInputStatus();
    void handleOutputStatus();
    void removableMedia();
    void remoteDrive();
    void logicalDriveMap();
    void parseFileName();
    void getAttributes();
    void setAttributes();
    void extendedOpen();
    void terminate();
    void exitProgram();
    void keepResident();
    void childExitCode();
    void execProgram();
    void loadProgram();
    void loadOverlay();
    void setVector();
    void getVector();
    void getDate();
    void getTime();
    void setDateOrTime();
    void setVerify();
    void getVerify();
    void dosVersion();
    void getBreakChecking();
    void setBreakChecking();
    void bootDrive();
    void trueVersion();
    void unknownSubfunction();
    void switchCharacter();
    void countryInformation();
    void allocateMemory();
    void freeMemory();
    void resizeMemory();
    void setPsp();
    void getPsp();
    void getAllocationStrategy();
    void acceptAllocationSetting();
    void getUpperMemoryLink();
    void failInvalidFunction();
    void extendedError();
    void doubleByteTable();
    void getCodePage();
    void setCodePage();
    void failCodePageFunction();
    // What the functions share: the path at DS:DX, the answer of a Dos call, a new handle
    // for a file or a device (whether one was given), the file of the handle in BX, one byte
    // to standard output.
    std::string pathAtDsDx();
    void answer(DosError e);
    bool giveHandle(DosResult<std::uint16_t> opened, const std::string& name,
                    bool inheritable = true);
    bool giveDevice(const DosDevice& device, bool inheritable = true);
    OpenFile* fileAtBx();
    void find(bool first);
    void writeConsoleByte(std::uint8_t c);

    // Function 29h's parse of the text at segment:offset into the FCB at a linear address:
    // where the scan stopped, and AL's answer.
    struct ParsedName {
        std::uint16_t next;
        std::uint8_t answer;
    };
    ParsedName parseName(std::uint16_t segment, std::uint16_t offset, std::uint32_t fcb,
                         std::uint8_t flags);
    void serveInt21();
    void int21Dispatch();
    // A character device's error, given to the program's own INT 24h handler when it has one.
    DosError characterDeviceError(DosError e);
    DosResult<std::size_t> serialWrite(int unit, std::string_view bytes);
    // A service served straight from the INT instruction is given the frame the ROM stub
    // would have had, so it can hand control elsewhere and come back by IRET.
    void ensureFrame(std::uint8_t vector);
    CriticalAnswer onDeviceError(const CriticalError& e);
    void startCritical(const CpuState& entry, const CriticalError& e);
    void criticalAnswered();
    // Ctrl+C met by console input (control_break.cpp): the request is given up and INT 23h
    // called, which ends the running program unless the program handles it itself.
    void controlC();
    void startBreak(const CpuState& entry);
    void breakAnswered();
    void endByControlC();
    void exec(std::uint16_t nameSeg, std::uint16_t nameOff, bool run);
    void returnToLoader(const Parent& parent, std::uint16_t child);
    void rememberCall(const CpuState& entry);
    // Console input through the program's own INT 16h when it has hooked it (console_keys).
    std::optional<std::uint16_t> consoleKey();
    // Whether a key waits (nothing while the program's INT 16h is asked).
    std::optional<bool> consoleKeyWaits();
    void startKeyCall(const CpuState& entry);
    void keyAnswered();
    // Programs left resident: brought back at the start, kept at the end.
    void restoreResidents();
    void keepResidents();
    void overlay(std::uint16_t nameSeg, std::uint16_t nameOff);
    std::variant<std::vector<std::uint8_t>, DosError> readProgram(const std::string& dosPath);
    std::uint16_t placeEnvironment(std::span<const std::uint8_t> strings,
                                   const std::string& dosPath);
    void unwindChildren();

    std::vector<Parent> parents_;
    // The job file tables of PSPs that are not the current one (a loader and the child it
    // loaded without running take turns through 50h).
    std::vector<std::pair<std::uint16_t, HandleTable::Table>> otherTables_;
    void switchTables(std::uint16_t toPsp);
    void discardTable(std::uint16_t ofPsp);
    std::optional<CriticalCall> critical_;
    std::optional<CriticalError> pendingCritical_;
    bool serving21_ = false;
    bool pendingBreak_ = false;
    std::optional<std::uint32_t> breakSp_;  // SP once the program's handler has IRETed
    CriticalErrorHandler savedCriticalHandler_;
    void installVectors();
    void buildPsp(std::uint16_t seg, std::uint16_t memoryEnd, std::uint16_t env,
                  std::string_view tail, std::uint16_t parent = 0);
    std::uint16_t buildEnvironment(const std::string& dosPath);
    // The registers DOS starts a program with, at its entry point and on its stack.
    void enterProgram(const LoadedProgram& program);
    bool onInterrupt(std::uint8_t vector, bool fault);
    bool serve(std::uint8_t vector);
    bool isStub(std::uint8_t vector) const;
    void pump(std::chrono::milliseconds wait);
    void idlePoll();
    std::uint8_t portIn(std::uint16_t port);
    std::uint8_t videoPortIn(std::uint16_t port);
    // A graphics mode's frame for the terminal; true when the screen is a picture.
    bool presentPicture(bool force);
    // Owed timer interrupts, one raised when the program can take it.
    void timerTick();
    std::uint32_t visibleTicks();
    void syncBiosIn();
    void syncBiosOut();

    AnsiEscapes ansi_;
    bool ended_ = false;
    bool closed_ = false;  // the terminal will send nothing more
    int presented_ = 0;
    DosProgramResult result_;
    std::chrono::nanoseconds lastPresent_{};
    std::vector<std::uint16_t> shown_;
    std::uint32_t lastTick_ = 0;
    std::uint32_t pendingTicks_ = 0;
    std::optional<std::int64_t> timerPeriods_;  // counter 0's, while a program set its rate
    std::uint32_t idleTick_ = 0;
    int idlePolls_ = 0;
    int retraceReads_ = 0;
    std::chrono::nanoseconds lastCtrlC_{-std::chrono::seconds(10)};
    std::chrono::nanoseconds lastBreak_{-std::chrono::seconds(10)};
    bool breakOwed_ = false;  // a program's INT 1Bh, called between runs
    std::array<std::uint8_t, 0x100> biosMirror_{};
    // The chips' ports: the caller's, or the session's own with a speaker opened on first use.
    SilentSink silent_;
    std::unique_ptr<SoundSink> ownSink_;
    std::unique_ptr<Ports> ownPorts_;
    Ports* ports_ = nullptr;
    std::array<std::optional<SerialPort>, 4> serialPorts_;  // opened on the first write
    bool keyCallOwed_ = false;          // console input waits for a key from the program's INT 16h
    std::optional<CpuState> keyEntry_;  // the request that waits for it
    std::optional<std::uint16_t> hookedKey_;  // the key it gave
    bool statusCall_ = false;                 // the call owed asks only whether a key waits
    std::optional<bool> hookedStatus_;        // what it answered
    std::string lineInProgress_;              // a line read so far, across those waits
    std::vector<std::uint16_t> residentPsps_;
    // Each program's registers at its last INT 21h (SS:SP on the frame), kept while a program
    // loaded by 4B01h may end back into its parent, as DOS keeps them on the PSP's stack.
    std::vector<std::pair<std::uint16_t, CpuState>> lastCalls_;
};

}  // namespace pc::cpu
