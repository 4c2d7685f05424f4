#pragma once
// DOS over two temporary host directories, C: and D:, with helpers that list and read
// through DOS the way programs do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "support/temp_directory.h"

namespace pc {

class DosOverHostTest : public ::testing::Test {
  protected:
    DosOverHostTest() {
        std::vector<std::unique_ptr<Drive>> drives(26);
        drives[2] = std::make_unique<HostDrive>(c.path());
        drives[3] = std::make_unique<HostDrive>(d.path());
        dos = std::make_unique<Dos>(std::move(drives), DosVersionNumber{}, 2);
    }

    // Names find-first and find-next give for a pattern, in their order.
    std::vector<std::string> list(std::string_view pattern, std::uint8_t mask = 0x37) {
        std::vector<std::string> names;
        DiskTransferArea dta;
        if (dos->findFirst(pattern, mask, dta) != DosError::None) return names;
        do names.push_back(dta.name());
        while (dos->findNext(dta) == DosError::None);
        return names;
    }

    // The whole file through DOS handles, or the error text.
    std::string readAll(std::string_view path) {
        auto h = dos->open(path, OpenMode::Read);
        if (!h) return "error: " + describe(h.error);
        std::string out;
        std::byte buffer[100];
        for (;;) {
            auto n = dos->read(h.value, buffer);
            if (!n || n.value == 0) break;
            out.append(reinterpret_cast<const char*>(buffer), n.value);
        }
        dos->close(h.value);
        return out;
    }

    DosError writeFile(std::string_view path, std::string_view content) {
        auto h = dos->create(path, 0);
        if (!h) return h.error;
        auto n = dos->write(h.value, std::as_bytes(std::span(content.data(), content.size())));
        dos->close(h.value);
        return n.error;
    }

    TempDirectory c;
    TempDirectory d;
    TempDirectory outside;
    std::unique_ptr<Dos> dos;
};

}  // namespace pc
