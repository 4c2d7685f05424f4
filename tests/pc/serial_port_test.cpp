#include "pc/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "pc/config.h"
#include "support/temp_directory.h"

namespace {

using pc::SerialError;
using pc::SerialPorts;
using pc::SerialStatus;

// A pseudo-terminal pair: the desktop opens the slave as its serial device, the test reads
// what the "modem" receives on the master.
struct Modem {
    Modem() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        device = ::ptsname(master);
    }
    ~Modem() { ::close(master); }

    // Everything that arrives within a short wait.
    std::string received() const {
        std::string got;
        char buf[256];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 200) > 0) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    termios lineSettings() const {
        termios t{};
        EXPECT_EQ(::tcgetattr(master, &t), 0);
        return t;
    }

    int master = -1;
    std::string device;
};

TEST(SerialDeviceName, ReadsTheDosDeviceStringOfAPort) {
    struct Case {
        const char* text;
        bool valid;
        pc::SerialDeviceName expected;
    };
    const Case cases[] = {
        {"COM2: 2400,N,8,1,DS", true, {2, {2400, 'N', 8, 1, false}}},
        {"com1:9600,e,7,2", true, {1, {9600, 'E', 7, 2, true}}},
        {"COM4: 1200, O, 8, 1, DS", true, {4, {1200, 'O', 8, 1, false}}},
        {"COM: 2400,N,8,1,DS", false, {}},   // no port digit
        {"COM,: 2400,N,8,1,DS", false, {}},  // a comma where the digit belongs
        {"COM0: 2400,N,8,1,DS", false, {}},
        {"COM2: 2401,N,8,1,DS", false, {}},
        {"COM2: 2400,X,8,1,DS", false, {}},
        {"COM2: 2400,N,9,1,DS", false, {}},
        {"COM2: 2400,N,8,3,DS", false, {}},
        {"COM2: 2400,N,8", false, {}},
        {"COM2: 2400,N,8,1,XX", false, {}},
        {"LPT1:", false, {}},
    };
    for (const Case& c : cases) {
        auto d = pc::parseSerialDevice(c.text);
        EXPECT_EQ(d.has_value(), c.valid) << c.text;
        if (d && c.valid) {
            EXPECT_EQ(*d, c.expected) << c.text;
        }
    }
}

TEST(SerialPortTable, MachineIniNamesHostDevicesWithHomeAndRelativeNamesResolved) {
    pc::MachineConfig config = pc::MachineConfig::defaults("/zel", "/home/u");
    EXPECT_EQ(config.serialPorts, (std::array<std::string, 4>{"/dev/ttyS0", "/dev/ttyS1", "", ""}));
    pc::parseMachineIni(
        "[devices]\nCOM1 = none\nCOM2 = /dev/ttyUSB0\nCOM3 = ~/modem\nCOM4 = tty4\n", "machine.ini",
        config, "/home/u");
    EXPECT_EQ(config.serialPorts,
              (std::array<std::string, 4>{"", "/dev/ttyUSB0", "/home/u/modem", "/zel/tty4"}));
}

TEST(SerialPort, SendsExactlyTheBytesAtTheLineSettingsOfTheDeviceString) {
    Modem modem;
    SerialPorts ports({"", modem.device, "", ""});
    SerialStatus status;
    auto port = ports.open("COM2: 2400,N,8,1,DS", status);
    ASSERT_TRUE(port) << status.text;
    EXPECT_TRUE(status);

    termios t = modem.lineSettings();
    EXPECT_EQ(::cfgetospeed(&t), B2400);
    EXPECT_EQ(::cfgetispeed(&t), B2400);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CLOCAL) << "modem lines are ignored (DS)";
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_oflag & OPOST) << "CR LF must go out as it stands";
    EXPECT_FALSE(t.c_iflag & IXON);

    EXPECT_TRUE(port->write("ATDT 010-0147\r\n"));
    EXPECT_EQ(modem.received(), "ATDT 010-0147\r\n");
}

// Closing the port hangs up the modem: DTR goes low where the device has modem lines (seen
// with TIOCMGET); a pseudo-terminal has none, and there the line is opened with HUPCL so its
// close hangs up, which the far end sees.
TEST(SerialPort, ClosingTheLineLowersDtrAndHangsUp) {
    Modem modem;
    termios before = modem.lineSettings();
    before.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // as `stty -hupcl` may have left it
    ASSERT_EQ(::tcsetattr(modem.master, TCSANOW, &before), 0);
    SerialPorts ports({"", modem.device, "", ""});
    SerialStatus status;
    auto port = ports.open("COM2: 2400,N,8,1,DS", status);
    ASSERT_TRUE(port) << status.text;
    EXPECT_TRUE(modem.lineSettings().c_cflag & HUPCL);
    int lines = 0;
    const bool modemLines = ::ioctl(modem.master, TIOCMGET, &lines) == 0;
    if (modemLines) {
        EXPECT_TRUE(lines & TIOCM_DTR) << "DTR is up while the line is open";
    }
    port.reset();
    if (modemLines) {
        ASSERT_EQ(::ioctl(modem.master, TIOCMGET, &lines), 0);
        EXPECT_FALSE(lines & TIOCM_DTR);
    }
    pollfd p{modem.master, 0, 0};
    ASSERT_GE(::poll(&p, 1, 1000), 0);
    EXPECT_TRUE(p.revents & POLLHUP) << "the far end sees the hang-up";
}

TEST(SerialPort, TakesOtherSettingsToo) {
    Modem modem;
    SerialStatus status;
    auto port = SerialPorts({modem.device, "", "", ""}).open("COM1: 9600,E,7,2,DS", status);
    ASSERT_TRUE(port) << status.text;
    // A pseudo-terminal always carries 8 bits without parity, whatever it is asked; the speed
    // and the stop bits it keeps.
    termios t = modem.lineSettings();
    EXPECT_EQ(::cfgetospeed(&t), B9600);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST(SerialPort, RefusesPortsThatCannotBeOpened) {
    Modem modem;
    pc::TempDirectory dir;
    const std::string plainFile = dir.write("notatty", "").string();
    const std::string missing = (dir / "ttyGone").string();
    SerialPorts ports({missing, modem.device, plainFile, ""});
    struct Case {
        const char* device;
        SerialError error;
        const char* text;
    };
    const Case cases[] = {
        {"COM4: 2400,N,8,1,DS", SerialError::NotMapped,
         "COM4 is not mapped to a host device in machine.ini"},
        {"COM7: 2400,N,8,1,DS", SerialError::NotMapped,
         "COM7 is not mapped to a host device in machine.ini"},
        {"COM: 2400,N,8,1,DS", SerialError::BadName, "Bad file name"},
        {"COM1: 2400,N,8,1,DS", SerialError::Missing, ""},
        {"COM3: 2400,N,8,1,DS", SerialError::NotSerial, ""},
    };
    for (const Case& c : cases) {
        SerialStatus status;
        EXPECT_FALSE(ports.open(c.device, status)) << c.device;
        EXPECT_EQ(status.error, c.error) << c.device;
        if (*c.text) {
            EXPECT_EQ(status.text, c.text) << c.device;
        }
    }
    SerialStatus status;
    ports.open("COM1: 2400,N,8,1,DS", status);
    EXPECT_EQ(status.text, "COM1: " + missing + " not found");
}

TEST(SerialPort, ABusyLineStaysWithItsHolderUntilItIsClosed) {
    Modem modem;
    SerialPorts ports({"", modem.device, "", ""});
    SerialStatus status;
    auto first = ports.open("COM2: 2400,N,8,1,DS", status);
    ASSERT_TRUE(first);
    EXPECT_FALSE(ports.open("COM2: 2400,N,8,1,DS", status));
    EXPECT_EQ(status.error, SerialError::Busy);
    EXPECT_EQ(status.text, "COM2: " + modem.device + " is in use by another program");
    first.reset();
    EXPECT_TRUE(ports.open("COM2: 2400,N,8,1,DS", status)) << status.text;
}

TEST(SerialPort, ALineThatTakesNothingTimesOutInsteadOfHangingTheDesktop) {
    Modem modem;
    SerialStatus status;
    auto port = SerialPorts({"", modem.device, "", ""}).open("COM2: 19200,N,8,1,DS", status);
    ASSERT_TRUE(port);
    // The far end stops the line's output, as a modem holding off the computer would.
    int other = ::open(modem.device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::tcflow(other, TCOOFF), 0);
    SerialStatus sent = port->write("ATDT 010-0147\r\n");
    EXPECT_EQ(sent.error, SerialError::Timeout) << sent.text;
    ::tcflow(other, TCOON);
    ::close(other);
}

}  // namespace
