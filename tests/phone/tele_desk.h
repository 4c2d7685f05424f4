#pragma once
// The desktop's windows over a machine whose C: is a temporary host directory, the desktop's
// own, holding TELE.DAT; COM2 can be a pseudo-terminal standing in for the modem.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calendar/calen.h"
#include "clock/clock.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "phone/tele.h"
#include "shell/ccswitch.h"
#include "shell/rebooter.h"
#include "shell/winmenu.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "support/test_driver.h"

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

struct Desk {
    explicit Desk(std::array<std::string, 4> ports = {}) {
        pc::MachineConfig config = pc::loadMachineConfig(home.path(), user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{home.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        t = std::make_unique<engine::TestDriver>(engine::Devices{.dos = &machine->dos()}, &clock);
        engine::Engine& e = t->engine();
        engine::registerModule<shell::Winmenu>(e, shell::WinmenuServices{.machine = *machine});
        engine::registerModule<shell::Ccswitch>(e);
        engine::registerModule<shell::Rebooter>(e, machine->bios());
        engine::registerModule<clockapp::FrmClock>(
            e, clockapp::ClockServices{[] {
                                           return clockapp::TimeOfDay{9, 5, 7, 0};
                                       },
                                       {}});
        engine::registerModule<calendar::Calen>(e, machine->dos(), [] {
            return calendar::CalendarDate{1993, 2, 1};
        });
        engine::registerModule<calc::FrmCalc>(e, [] { return std::string("."); });
        tele = &engine::registerModule<phone::Tele>(e, machine->dos(), pc::SerialPorts(ports));
    }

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

    pc::TempDirectory home, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<engine::TestDriver> t;
    phone::Tele* tele = nullptr;
};

// An entry line as the sample file lays them out: the name padded to the number column.
inline std::string entry(std::string name, std::string number) {
    name.resize(19, ' ');
    return name + number;
}

}  // namespace teletest
