#pragma once
// The serial ports COM1 to COM4. DOS opens one as a device named with its line settings,
// "COM2: 2400,N,8,1,DS"; here each port maps (machine.ini [devices]) to a host serial device,
// a /dev/ttyS* line, a USB modem or a pseudo-terminal, opened with termios at the speed,
// parity, data and stop bits the name gives, raw, without flow control, and with the modem
// lines ignored (CLOCAL), as the DS option asks of the data-set-ready line, and hung up on
// close (HUPCL, and DTR lowered). A port that is
// not mapped, missing, busy or no serial device is a failure the caller reports; nothing
// here waits on a line longer than its characters take to send.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

struct SerialSettings {
    int baud = 2400;
    char parity = 'N';  // N, E, O
    int dataBits = 8;   // 5 to 8
    int stopBits = 1;   // 1 or 2
    bool checkDsr = true;
    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

struct SerialDeviceName {
    int port = 1;  // 1 to 4
    SerialSettings settings;
    friend bool operator==(const SerialDeviceName&, const SerialDeviceName&) = default;
};

// "COMn:" and the settings "baud,parity,data,stop" with the option DS after them; nullopt
// for anything else (a missing digit, an unknown speed), which DOS calls a bad file name.
std::optional<SerialDeviceName> parseSerialDevice(std::string_view text);

enum class SerialError : unsigned char {
    None,
    BadName,    // the device string is not one of a serial port
    NotMapped,  // the port has no host device
    Missing,    // the host device does not exist
    Busy,       // another program holds it
    Denied,     // the user may not open it
    NotSerial,  // it is no terminal device
    Timeout,    // the line did not take the characters in time
    Fault,      // any other failure of the host device
};

struct SerialStatus {
    SerialError error = SerialError::None;
    std::string text;  // what failed, for the user; empty on success
    explicit operator bool() const { return error == SerialError::None; }
};

// One open host serial device; closing it (the destructor) drops the line: DTR and RTS go
// low, and the device is opened with HUPCL so its last close hangs up whatever happens.
class SerialPort {
  public:
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Opens the host device with the settings; `name` (COM2) goes into the failure texts.
    static std::optional<SerialPort> open(const std::string& hostDevice,
                                          const SerialSettings& settings, std::string_view name,
                                          SerialStatus& status);

    // Hands the bytes to the device. It may take as long as the characters need on the line
    // and a little more, never longer: a line held up by its far end is a Timeout.
    SerialStatus write(std::string_view bytes);

    // How long `count` characters take on this line, with the slack write allows.
    std::chrono::milliseconds writeAllowance(std::size_t count) const;

    const std::string& name() const { return name_; }

  private:
    SerialPort(int fd, SerialSettings settings, std::string name, std::string device);
    void hangUp();
    int fd_ = -1;
    SerialSettings settings_;
    std::string name_;
    std::string device_;
};

// The machine's table of ports: which host device each COMn is.
class SerialPorts {
  public:
    explicit SerialPorts(std::array<std::string, 4> devices) : devices_(std::move(devices)) {}

    // Opens the port a DOS device string names, as "COM2: 2400,N,8,1,DS" does.
    std::optional<SerialPort> open(std::string_view deviceString, SerialStatus& status) const;

  private:
    std::array<std::string, 4> devices_;
};

}  // namespace pc
