#include "pc/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "pc/ascii.h"

namespace pc {

namespace {

std::string_view trim(std::string_view s) {
    auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> fields(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        auto comma = s.find(',');
        out.push_back(trim(s.substr(0, comma)));
        if (comma == std::string_view::npos) return out;
        s.remove_prefix(comma + 1);
    }
}

std::optional<int> number(std::string_view s) {
    if (s.empty() || s.size() > 6) return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The speeds a PC's serial port offers.
std::optional<speed_t> speedCode(int baud) {
    switch (baud) {
        case 75:
            return B75;
        case 110:
            return B110;
        case 150:
            return B150;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        default:
            return std::nullopt;
    }
}

tcflag_t sizeFlag(int bits) {
    switch (bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

SerialStatus failure(SerialError e, std::string text) {
    return {e, std::move(text)};
}

SerialStatus openFailure(int err, std::string_view name, const std::string& device) {
    std::string where = std::string(name) + ": " + device;
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return failure(SerialError::Missing, where + " not found");
        case EBUSY:
        case EWOULDBLOCK:
            return failure(SerialError::Busy, where + " is in use by another program");
        case EACCES:
        case EPERM:
            return failure(SerialError::Denied, where + " may not be opened (permission denied)");
        case ENOTTY:
            return failure(SerialError::NotSerial, where + " is not a serial device");
        default:
            return failure(SerialError::Fault, where + ": " + std::strerror(err));
    }
}

bool applySettings(int fd, const SerialSettings& s) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // HUPCL: the last close lowers the modem-control lines, so a modem hangs up even if
    // the desktop ends without a DROP.
    t.c_cflag |= sizeFlag(s.dataBits) | CREAD | CLOCAL | HUPCL;
    if (s.parity != 'N') t.c_cflag |= PARENB | (s.parity == 'O' ? PARODD : 0);
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t speed = *speedCode(s.baud);
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

std::optional<SerialDeviceName> parseSerialDevice(std::string_view text) {
    std::string t = upperAscii(trim(text));
    if (t.size() < 5 || t.compare(0, 3, "COM") != 0 || t[4] != ':') return std::nullopt;
    if (t[3] < '1' || t[3] > '9') return std::nullopt;
    SerialDeviceName d{.port = t[3] - '0', .settings = {}};
    std::vector<std::string_view> f = fields(std::string_view(t).substr(5));
    if (f.size() < 4) return std::nullopt;
    auto baud = number(f[0]), data = number(f[2]), stop = number(f[3]);
    if (!baud || !speedCode(*baud) || !data || *data < 5 || *data > 8 || !stop ||
        (*stop != 1 && *stop != 2) || f[1].size() != 1 ||
        std::string_view("NEO").find(f[1][0]) == std::string_view::npos)
        return std::nullopt;
    d.settings = {*baud, f[1][0], *data, *stop, true};
    for (std::size_t i = 4; i < f.size(); ++i) {
        if (f[i] != "DS") return std::nullopt;
        d.settings.checkDsr = false;
    }
    return d;
}

SerialPort::SerialPort(int fd, SerialSettings settings, std::string name, std::string device)
    : fd_(fd), settings_(settings), name_(std::move(name)), device_(std::move(device)) {}

SerialPort::SerialPort(SerialPort&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      settings_(o.settings_),
      name_(std::move(o.name_)),
      device_(std::move(o.device_)) {}

// DTR low is a Hayes modem's signal to hang up, RTS goes with it. A device without modem
// lines (a pseudo-terminal) refuses the request, and closing is then the whole hang-up.
void SerialPort::hangUp() {
    if (fd_ < 0) return;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &lines);
    ::close(std::exchange(fd_, -1));
}

SerialPort& SerialPort::operator=(SerialPort&& o) noexcept {
    if (this != &o) {
        hangUp();
        fd_ = std::exchange(o.fd_, -1);
        settings_ = o.settings_;
        name_ = std::move(o.name_);
        device_ = std::move(o.device_);
    }
    return *this;
}

SerialPort::~SerialPort() {
    hangUp();
}

std::optional<SerialPort> SerialPort::open(const std::string& hostDevice,
                                           const SerialSettings& settings, std::string_view name,
                                           SerialStatus& status) {
    // Non-blocking, so that neither a missing carrier nor a stuck line can hold the desktop.
    int fd = ::open(hostDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        status = openFailure(errno, name, hostDevice);
        return std::nullopt;
    }
    SerialPort port(fd, settings, std::string(name), hostDevice);
    if (!::isatty(fd)) {
        status = openFailure(ENOTTY, name, hostDevice);
        return std::nullopt;
    }
    // Another dialer or terminal program that holds the line keeps it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        status = openFailure(errno, name, hostDevice);
        return std::nullopt;
    }
    if (!applySettings(fd, settings)) {
        status = openFailure(errno, name, hostDevice);
        return std::nullopt;
    }
    if (settings.checkDsr) {
        // A device that refuses the modem-line request (a pseudo-terminal) has no such lines
        // to wait for.
        int lines = 0;
        if (::ioctl(fd, TIOCMGET, &lines) == 0 && !(lines & TIOCM_DSR)) {
            status = failure(SerialError::Timeout,
                             std::string(name) + ": the modem is not ready (no DSR)");
            return std::nullopt;
        }
    }
    status = {};
    return port;
}

std::chrono::milliseconds SerialPort::writeAllowance(std::size_t count) const {
    // Start, data, parity and stop bits of each character, and a second for the device.
    long bits = 1 + settings_.dataBits + (settings_.parity != 'N') + settings_.stopBits;
    long ms = static_cast<long>(count) * bits * 1000 / settings_.baud;
    return std::chrono::milliseconds(ms + 1000);
}

SerialStatus SerialPort::write(std::string_view bytes) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + writeAllowance(bytes.size());
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return openFailure(errno, name_, device_);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return failure(SerialError::Timeout, name_ + ": " + device_ + " does not take data");
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return openFailure(errno, name_, device_);
    }
    return {};
}

std::optional<SerialPort> SerialPorts::open(std::string_view deviceString,
                                            SerialStatus& status) const {
    auto d = parseSerialDevice(deviceString);
    if (!d) {
        status = failure(SerialError::BadName, "Bad file name");
        return std::nullopt;
    }
    std::string name = "COM" + std::to_string(d->port);
    if (d->port > static_cast<int>(devices_.size()) ||
        devices_[static_cast<std::size_t>(d->port - 1)].empty()) {
        status = failure(SerialError::NotMapped,
                         name + " is not mapped to a host device in machine.ini");
        return std::nullopt;
    }
    return SerialPort::open(devices_[static_cast<std::size_t>(d->port - 1)], d->settings, name,
                            status);
}

}  // namespace pc
