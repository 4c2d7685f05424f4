#pragma once
// The desktop's windows on its machine, whose C: is a temporary host directory, the desktop's
// own, holding TELE.DAT; COM2 can be a pseudo-terminal standing in for the modem.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "phone/tele.h"
#include "support/test_desk.h"

namespace teletest {

// The far end of COM2: the master side of a pseudo-terminal pair.
struct Modem {
    Modem() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master);
        ::unlockpt(master);
        device = ::ptsname(master);
    }
    ~Modem() { ::close(master); }
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    // What arrived within a short wait.
    std::string received() const {
        std::string got;
        char buf[256];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Whether the desktop holds the line open: a master reads EIO or hangs up once no slave
    // is open, so the test opens a slave of its own only to see the line's use count.
    bool lineHeld() const {
        pollfd p{master, 0, 0};
        ::poll(&p, 1, 0);
        return !(p.revents & POLLHUP);
    }

    int master = -1;
    std::string device;
};

struct Desk : desktop::TestDesk {
    explicit Desk(std::array<std::string, 4> ports = {})
        : TestDesk({.windows = {shell::windows::ControlPanel, shell::windows::SwitchPanel,
                                shell::windows::Rebooter, shell::windows::Clock,
                                shell::windows::Calendar, shell::windows::Calculator,
                                shell::windows::Telephone},
                    .firstStart = true,
                    .serialPorts = std::move(ports)}) {}

    // The control panel's start-up, then its Telephone button.
    void open(const std::string& teleDat) {
        home.write("tele.dat", teleDat);
        t->start("Winmenu");
        t->click("Winmenu.telswbut");
    }

    std::vector<std::string> items() {
        auto& list = t->get<engine::ListBox>("Tele.tellist");
        std::vector<std::string> out;
        for (int i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
        return out;
    }
    std::string text1() { return t->get<engine::TextBox>("Tele.Text1").text(); }
    std::string count() { return t->get<engine::Label>("Tele.telehlplab").caption(); }
    void letter(char l) { t->click("Tele.Command1(" + std::to_string(l - 'A') + ")"); }
    std::vector<std::string> shown() {
        std::vector<std::string> names;
        for (const engine::Form* f : t->engine().zOrder()) names.push_back(f->name());
        return names;
    }

    pc::TempDirectory& home = c;
    phone::Tele* tele = &engine::registeredModule<phone::Tele>(t->engine());
};

// An entry line as the sample file lays them out: the name padded to the number column.
inline std::string entry(std::string name, std::string number) {
    name.resize(19, ' ');
    return name + number;
}

}  // namespace teletest
