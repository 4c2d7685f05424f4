#include "pc/cpu/handles.h"

#include <algorithm>
#include <utility>

#include "pc/dos/dos.h"

namespace pc::cpu {

OpenFile deviceFile(const DosDevice& device, bool noInherit) {
    using Kind = DosDevice::Kind;
    DeviceKind kind = device.kind == Kind::Nul       ? DeviceKind::Null
                      : device.kind == Kind::Printer ? DeviceKind::Printer
                      : device.kind == Kind::Serial  ? DeviceKind::Aux
                                                     : DeviceKind::Console;
    OpenFile f{kind, 0, -1, false, 0, noInherit};
    f.unit = std::max(device.unit, 1);
    return f;
}

HandleTable::HandleTable() {
    table_.fill(-1);
    files_.push_back({DeviceKind::Console, 0, -1, false, 3, false});
    files_.push_back({DeviceKind::Aux, 0, -1, false, 1, false});
    files_.push_back({DeviceKind::Printer, 0, -1, false, 1, false});
    table_[0] = table_[1] = table_[2] = 0;
    table_[3] = 1;
    table_[4] = 2;
}

std::optional<std::uint16_t> HandleTable::bind(std::size_t file) {
    for (int h = 0; h < Size; ++h) {
        if (table_[h] < 0) {
            table_[h] = static_cast<int>(file);
            ++files_[file].refs;
            return static_cast<std::uint16_t>(h);
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> HandleTable::add(OpenFile file) {
    file.refs = 0;
    auto slot =
        std::find_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.refs == 0; });
    std::size_t index = static_cast<std::size_t>(slot - files_.begin());
    if (slot == files_.end()) {
        files_.push_back(file);
    } else {
        *slot = file;
    }
    auto h = bind(index);
    return h;
}

OpenFile* HandleTable::get(std::uint16_t handle) {
    if (handle >= Size || table_[handle] < 0) return nullptr;
    return &files_[static_cast<std::size_t>(table_[handle])];
}

std::optional<std::uint16_t> HandleTable::duplicate(std::uint16_t handle) {
    if (!get(handle)) return std::nullopt;
    return bind(static_cast<std::size_t>(table_[handle]));
}

bool HandleTable::forceDuplicate(std::uint16_t handle, std::uint16_t target, Dos& dos) {
    if (!get(handle) || target >= Size) return false;
    if (handle == target) return true;
    if (get(target)) close(target, dos);
    table_[target] = table_[handle];
    ++files_[static_cast<std::size_t>(table_[handle])].refs;
    return true;
}

bool HandleTable::close(std::uint16_t handle, Dos& dos) {
    OpenFile* f = get(handle);
    if (!f) return false;
    table_[handle] = -1;
    if (--f->refs == 0 && f->kind == DeviceKind::File && f->ownsDos) dos.close(f->dos);
    return true;
}

void HandleTable::closeAll(Dos& dos) {
    for (int h = 0; h < Size; ++h) close(static_cast<std::uint16_t>(h), dos);
}

HandleTable::Table HandleTable::inherit() {
    Table parent = table_;
    for (int& f : table_) {
        if (f < 0) continue;
        if (files_[static_cast<std::size_t>(f)].noInherit) {
            f = -1;
        } else {
            ++files_[static_cast<std::size_t>(f)].refs;
        }
    }
    return parent;
}

void HandleTable::restore(const Table& parent, Dos& dos) {
    closeAll(dos);
    table_ = parent;
}

HandleTable::Table HandleTable::exchange(const Table& other) {
    return std::exchange(table_, other);
}

void HandleTable::discard(const Table& other, Dos& dos) {
    Table current = exchange(other);
    closeAll(dos);
    table_ = current;
}

void HandleTable::redirect(std::uint16_t handle, std::uint16_t dosHandle, Dos& dos) {
    close(handle, dos);
    files_.push_back(
        {DeviceKind::File, dosHandle, std::max(dos.handleDrive(dosHandle), 0), false, 1, false});
    table_[handle] = static_cast<int>(files_.size() - 1);
}

void HandleTable::redirect(std::uint16_t handle, std::shared_ptr<PipeFile> pipe, Dos& dos) {
    close(handle, dos);
    files_.push_back({DeviceKind::Pipe, 0, -1, false, 1, false, std::move(pipe)});
    table_[handle] = static_cast<int>(files_.size() - 1);
}

}  // namespace pc::cpu
