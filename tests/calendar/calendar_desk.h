#pragma once
// The calendar on the desktop's machine, whose C: is the desktop's own directory, with a fixed
// system date; the switch panel beside it, as on the desktop. C: can be made to fail.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/calen.h"
#include "pc/dos/dos.h"
#include "support/test_desk.h"

namespace caltest {

// Faults a host directory cannot be made to show on demand, over the drive it wraps: a full
// disk while one named file is written (created, opened for writing or replaced), and renames
// that fail (replacements too, whose last step is a rename).
class FaultyDrive final : public pc::Drive {
  public:
    explicit FaultyDrive(std::unique_ptr<pc::Drive> real) : real_(std::move(real)) {}
    std::optional<std::string> diskFullWriting;
    bool renamesFail = false;

    pc::DriveKind kind() const override { return real_->kind(); }
    pc::DosResult<std::vector<pc::DosDirEntry>> readDirectory(const pc::DosPath& d) override {
        return real_->readDirectory(d);
    }
    pc::DosResult<pc::DosDirEntry> stat(const pc::DosPath& p) override { return real_->stat(p); }
    pc::DosResult<std::unique_ptr<pc::DriveFile>> open(const pc::DosPath& f,
                                                       pc::OpenMode mode) override {
        auto file = real_->open(f, mode);
        if (!file || mode == pc::OpenMode::Read || !fullFor(f)) return file;
        return std::unique_ptr<pc::DriveFile>(
            std::make_unique<FullDiskFile>(std::move(file.value)));
    }
    pc::DosResult<std::unique_ptr<pc::ReplacementFile>> createReplacement(
        const pc::DosPath& f) override {
        auto file = real_->createReplacement(f);
        if (!file) return file;
        return std::unique_ptr<pc::ReplacementFile>(
            std::make_unique<FaultyReplacement>(std::move(file.value), fullFor(f), renamesFail));
    }
    pc::DosResult<std::unique_ptr<pc::DriveFile>> create(const pc::DosPath& f,
                                                         std::uint8_t attributes) override {
        auto file = real_->create(f, attributes);
        if (!file || !diskFullWriting || f.empty() || f.back() != *diskFullWriting) return file;
        return std::unique_ptr<pc::DriveFile>(
            std::make_unique<FullDiskFile>(std::move(file.value)));
    }
    pc::DosError remove(const pc::DosPath& f) override { return real_->remove(f); }
    pc::DosError rename(const pc::DosPath& from, const pc::DosPath& to) override {
        return renamesFail ? pc::DosError::AccessDenied : real_->rename(from, to);
    }
    pc::DosError makeDirectory(const pc::DosPath& d) override { return real_->makeDirectory(d); }
    pc::DosError removeDirectory(const pc::DosPath& d) override {
        return real_->removeDirectory(d);
    }
    pc::DosResult<pc::DiskFreeInfo> freeSpace() override { return real_->freeSpace(); }
    std::optional<std::filesystem::path> hostPath(const pc::DosPath& p) override {
        return real_->hostPath(p);
    }

  private:
    bool fullFor(const pc::DosPath& f) const {
        return diskFullWriting && !f.empty() && f.back() == *diskFullWriting;
    }

    class FaultyReplacement final : public pc::ReplacementFile {
      public:
        FaultyReplacement(std::unique_ptr<pc::ReplacementFile> f, bool full, bool renameFails)
            : f_(std::move(f)), full_(full), renameFails_(renameFails) {}
        pc::DosResult<std::size_t> read(std::span<std::byte> b) override { return f_->read(b); }
        pc::DosResult<std::size_t> write(std::span<const std::byte> d) override {
            return f_->write(full_ ? d.first(std::min<std::size_t>(d.size(), 5)) : d);
        }
        pc::DosResult<std::uint32_t> seek(std::int64_t o, pc::SeekOrigin w) override {
            return f_->seek(o, w);
        }
        pc::DosResult<pc::DosFileTime> writtenTime() override { return f_->writtenTime(); }
        pc::DosError setWrittenTime(pc::DosFileTime t) override { return f_->setWrittenTime(t); }
        pc::DosError close() override { return f_->close(); }
        pc::DosError commit() override {
            if (!renameFails_) return f_->commit();
            f_->close();
            return pc::DosError::AccessDenied;
        }

      private:
        std::unique_ptr<pc::ReplacementFile> f_;
        bool full_;
        bool renameFails_;
    };

    // Takes the first few bytes of every write and no more, as DOS reports a full disk.
    class FullDiskFile final : public pc::DriveFile {
      public:
        explicit FullDiskFile(std::unique_ptr<pc::DriveFile> f) : f_(std::move(f)) {}
        pc::DosResult<std::size_t> read(std::span<std::byte> b) override { return f_->read(b); }
        pc::DosResult<std::size_t> write(std::span<const std::byte> d) override {
            return f_->write(d.first(std::min<std::size_t>(d.size(), 5)));
        }
        pc::DosResult<std::uint32_t> seek(std::int64_t o, pc::SeekOrigin w) override {
            return f_->seek(o, w);
        }
        pc::DosResult<pc::DosFileTime> writtenTime() override { return f_->writtenTime(); }
        pc::DosError setWrittenTime(pc::DosFileTime t) override { return f_->setWrittenTime(t); }
        pc::DosError close() override { return f_->close(); }

      private:
        std::unique_ptr<pc::DriveFile> f_;
    };
    std::unique_ptr<pc::Drive> real_;
};

struct Desk : desktop::TestDesk {
    explicit Desk(calendar::CalendarDate date, calendar::YearRange years = {})
        : TestDesk({.windows = {shell::windows::Calendar, shell::windows::SwitchPanel},
                    .calendarYears = {years.first, years.last},
                    .today = date}) {
        pc::Dos& dos = machine->dos();
        auto faulty = std::make_unique<FaultyDrive>(dos.replaceDrive(2, nullptr));
        drive = faulty.get();
        dos.replaceDrive(2, std::move(faulty));
    }

    // Shows the windows as the control panel's Load does.
    void start() {
        t->engine().show("Calen");
        t->engine().show("Ccswitch");
    }

    std::string heading() { return t->get<engine::Label>("Calen.datlab").caption(); }
    engine::Label& cell(int i) {
        return t->get<engine::Label>("Calen.l1(" + std::to_string(i) + ")");
    }
    std::vector<std::string> days() {
        std::vector<std::string> captions;
        for (int i = 0; i < 42; ++i) captions.push_back(cell(i).caption());
        return captions;
    }
    void click(const std::string& button) { t->click("Calen." + button); }
    void doubleClickCell(int i) { t->doubleClick("Calen.l1(" + std::to_string(i) + ")"); }

    std::string file(std::string_view name) const { return pc::TempDirectory::read(home / name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(home / name); }

    pc::TempDirectory& home = c;
    FaultyDrive* drive = nullptr;
};

// The captions a month shows: day d in cell first + d - 1, nothing elsewhere.
inline std::vector<std::string> monthCells(int first, int days) {
    std::vector<std::string> cells(42);
    for (int d = 1; d <= days; ++d)
        cells[static_cast<std::size_t>(first + d - 1)] = std::to_string(d);
    return cells;
}

}  // namespace caltest
