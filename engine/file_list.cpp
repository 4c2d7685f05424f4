// The file list: the files of one directory that match the pattern and the attribute flags.

#include <algorithm>
#include <cctype>

#include "engine/dos_access.h"
#include "engine/engine_state.h"

namespace engine {

FileListBox::FileListBox(Form& form, const ControlDesign& d)
    : ScrollingList(form, d),
      pattern_(d.pattern),
      normal_(d.normal),
      archive_(d.archive),
      readOnly_(d.readOnly),
      hidden_(d.hidden),
      system_(d.system) {
    if (!form.engine().dos()) return;
    try {
        path_ = findPlace(dosOf(*this), {}).text();
        items_.items = ItemStore(read(path_));
    } catch (const EngineError&) {
        // As the directory list: an unreadable current drive leaves the list empty.
    }
}

bool FileListBox::listed(std::uint8_t a) const {
    using namespace pc::attr;
    if (a & (Directory | VolumeLabel)) return false;
    if ((a & Hidden) && !hidden_) return false;
    if ((a & System) && !system_) return false;
    if ((a & ReadOnly) && !readOnly_) return false;
    if (a & (Hidden | System | ReadOnly)) return true;
    return (a & Archive) ? (archive_ || normal_) : normal_;
}

std::vector<std::string> FileListBox::read(const std::string& fullPath) {
    pc::Dos& dos = dosOf(*this);
    QuietErrors quiet(dos);
    ListingShown shown(*this, dos, fullPath);
    std::vector<std::string> names;
    // Whether a file is read-only costs a lookup of each; the flags mostly make it moot.
    const bool readOnlyMatters = !readOnly_ || !normal_ || !archive_;
    std::string patterns = pattern_.empty() ? std::string("*.*") : pattern_;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        std::string one = patterns.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? patterns.size() + 1 : end + 1;
        if (one.empty()) continue;
        auto found = dos.findNames(prefixOf(fullPath) + one,
                                   pc::attr::Hidden | pc::attr::System | pc::attr::ReadOnly,
                                   readOnlyMatters);
        for (const auto& e : found.value)
            if (listed(e.attributes)) names.push_back(e.name);
        auto err = found.error;
        if (err != pc::DosError::None && err != pc::DosError::NoMoreFiles &&
            err != pc::DosError::FileNotFound && err != pc::DosError::BadFileName &&
            err != pc::DosError::InvalidFunction)
            throw EngineError(err);
    }
    // The drive sorts by host name, which mostly leaves the DOS names in order already.
    if (!std::is_sorted(names.begin(), names.end())) std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void FileListBox::rebuild() {
    if (path_.empty()) return;
    std::string keep = fileName();
    items_.items = ItemStore(read(path_));
    auto at = items_.items.find(keep);
    items_.selected = at == items_.items.size() ? -1 : static_cast<int>(at);
    items_.clampTo(height());
    changed();
}

void FileListBox::setPath(std::string_view path) {
    std::string full = findPlace(dosOf(*this), path).text();
    auto names = read(full);
    bool moved = full != path_;
    path_ = full;
    items_.items = ItemStore(names);
    items_.selected = -1;
    items_.topItem = 0;
    changed();
    if (moved) raise(pathChange_);
}

void FileListBox::setPattern(std::string_view pattern) {
    pattern_ = pattern;
    rebuild();
}

std::string FileListBox::fileName() const {
    return items_.item(items_.selected);
}

void FileListBox::setListIndex(int i) {
    if (i < -1 || i >= listCount()) throw EngineError(Errc::InvalidIndex, "Invalid property value");
    items_.selected = i;
    items_.clampTo(height());
    changed();
}

void FileListBox::setNormal(bool on) {
    normal_ = on;
    rebuild();
}
void FileListBox::setArchive(bool on) {
    archive_ = on;
    rebuild();
}
void FileListBox::setReadOnly(bool on) {
    readOnly_ = on;
    rebuild();
}
void FileListBox::setHidden(bool on) {
    hidden_ = on;
    rebuild();
}
void FileListBox::setSystem(bool on) {
    system_ = on;
    rebuild();
}

void FileListBox::refresh() {
    rebuild();
}

}  // namespace engine
