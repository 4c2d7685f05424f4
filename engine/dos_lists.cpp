// The drive, directory and file lists over the DOS layer. They resolve every path
// themselves and never change DOS's current drive or directory; device errors are failed
// quietly (no critical-error prompt) and come back as trappable EngineErrors.

#include <algorithm>

#include "engine/engine_state.h"
#include "pc/dos.h"

namespace engine {

namespace {

// Throws when the engine has no DOS. The list constructors look at dos() themselves, because a
// form without DOS must still load.
pc::Dos& dosOf(const Control& c) {
    pc::Dos* dos = c.form().engine().dos();
    if (!dos) throw EngineError(Errc::DeviceUnavailable, "Device unavailable");
    return *dos;
}

// Fails device errors at once for as long as a list reads the disk.
class QuietErrors {
  public:
    // The old handler is read before the new one is set, and the destructor puts it back on a
    // throw too. Guards may nest, since each restores what it found.
    explicit QuietErrors(pc::Dos& dos) : dos_(dos), saved_(dos.criticalErrorHandler()) {
        dos_.setCriticalErrorHandler(
            [](const pc::CriticalError&) { return pc::CriticalAnswer::Fail; });
    }
    ~QuietErrors() { dos_.setCriticalErrorHandler(saved_); }
    // A copy would restore the handler a second time, possibly while the original is still
    // guarding a read.
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    pc::Dos& dos_;
    pc::CriticalErrorHandler saved_;
};

// Takes the result by value, so its contents can be moved out instead of copied, which matters for
// long directory listings.
template <class T>
T valueOrThrow(pc::DosResult<T> r) {
    if (!r.ok()) throw EngineError(r.error);
    return std::move(r.value);
}

// Exactly two characters: "a:" means that drive's current directory, while "a:\" and "a:x" go on
// to be resolved as ordinary paths.
bool isDriveText(std::string_view s) {
    return s.size() == 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

// Expects a letter, which callers test first; 'c' and 'C' both give 2.
int driveNumber(char letter) {
    return std::toupper(static_cast<unsigned char>(letter)) - 'A';
}

// A path as the lists hold it, checked to name a directory that can be read now.
struct Place {
    pc::ResolvedPath where;
    std::vector<pc::DosDirEntry> entries;
};

// An empty text becomes the current directory of the current drive, and "a:" that of drive A;
// anything else goes straight to resolve. The guard comes first because even asking for a current
// directory may reach the device.
Place readPlace(pc::Dos& dos, std::string_view text) {
    QuietErrors quiet(dos);
    std::string path(text);
    if (path.empty()) path = valueOrThrow(dos.currentDirectory(dos.currentDrive()));
    if (isDriveText(path)) {
        int drive = driveNumber(path[0]);
        if (!dos.driveExists(drive)) throw EngineError(pc::DosError::InvalidDrive);
        path = valueOrThrow(dos.currentDirectory(drive));
    }
    Place p;
    p.where = valueOrThrow(dos.resolve(path));
    pc::Drive* drive = dos.drive(p.where.drive);
    if (!drive) throw EngineError(pc::DosError::InvalidDrive);
    p.entries = valueOrThrow(drive->readDirectory(p.where.path));
    return p;
}

bool press(const term::MouseEvent& m) {
    return m.action == term::MouseAction::Press && m.button == term::MouseButton::Left;
}

// Rows to scroll, negative for up. Zero means the event is no wheel event, so callers can test the
// result in an if.
int wheelBy(const term::MouseEvent& m) {
    if (m.action == term::MouseAction::WheelUp) return -3;
    if (m.action == term::MouseAction::WheelDown) return 3;
    return 0;
}

// A root such as "C:\" is three characters long and already ends in a backslash; "C:\DOS" becomes
// "C:\DOS\".
std::string prefixOf(const std::string& path) {
    return path.size() == 3 ? path : path + "\\";
}

}  // namespace

// letters_ holds drive numbers and popupItems_ their texts in the same order, so an index into one
// is valid for the other. The code below relies on this when it turns a row into a drive. Without
// DOS both stay empty.
DriveListBox::DriveListBox(Form& form, const ControlDesign& d) : Control(form, d) {
    if (pc::Dos* dos = form.engine().dos()) {
        letters_ = dos->drives();
        current_ = dos->currentDrive();
    }
    for (int n : letters_)
        popupItems_.items.push_back(std::string{static_cast<char>('a' + n), ':'});
}

std::string DriveListBox::drive() const {
    if (letters_.empty()) return {};
    return std::string{static_cast<char>('a' + current_), ':'};
}

std::string DriveListBox::list(int i) const {
    return popupItems_.item(i);
}

// Only the first character counts, so "c:\dos" selects drive C. The text is checked in full before
// select runs, so a refused drive leaves the current one as it was.
void DriveListBox::setDrive(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        throw EngineError(pc::DosError::InvalidDrive);
    int n = driveNumber(text[0]);
    if (std::find(letters_.begin(), letters_.end(), n) == letters_.end())
        throw EngineError(pc::DosError::InvalidDrive);
    select(n);
}

// The one place where the drive changes, for code, keys and mouse alike. Choosing the current
// drive again only closes the popup and repaints; it raises no Change.
void DriveListBox::select(int driveNumber) {
    open_ = false;
    if (driveNumber == current_) {
        changed();
        return;
    }
    // Set before Change is raised, so that a handler asking for drive() gets the new one.
    current_ = driveNumber;
    changed();
    raise(change_);
}

void DriveListBox::draw(const Canvas& c) const {
    c.fillAll(attr());
    // The text is limited to one column less than the width, which keeps the last column for the
    // mark drawn next.
    c.text(0, 0, drive(), hasFocus() ? selectionAttr(*this, attr(), true) : attr(), c.width() - 1);
    c.put(0, c.width() - 1, 0x19, reverseAttr(attr()));
}

// The popup shows 1 to 8 rows, so 12 drives show 8 and scroll. It opens just below the control; if
// it would pass the bottom of the screen it goes above, so 8 rows for a control at row 20 start at
// row 12, and never above row 0.
std::optional<Rect> DriveListBox::popup() const {
    if (!open_) return std::nullopt;
    Rect at = screenRect(*this);
    int rows = std::clamp(popupItems_.count(), 1, 8);
    int top = at.top + 1;
    if (top + rows > term::ScreenRows) top = std::max(0, at.top - rows);
    return Rect{top, at.left, rows, at.width};
}

void DriveListBox::drawPopup(const Canvas& c) const {
    popupItems_.draw(c, attr(), selectionAttr(*this, attr(), true), true);
}

// The wheel and the scroll bar are tried before the press, so that a press on the bar scrolls and
// does not choose the drive in that row.
void DriveListBox::popupMouse(const term::MouseEvent& m, int row, int col) {
    int rows = popup() ? popup()->height : 1;
    if (int by = wheelBy(m)) {
        popupItems_.scroll(by, rows);
        changed();
        return;
    }
    if (popupItems_.scrollBarMouse(m, row, col, rows, width())) {
        changed();
        return;
    }
    if (press(m)) {
        int i = popupItems_.hit(row, rows);
        if (i >= 0) select(letters_[static_cast<std::size_t>(i)]);
    }
}

// Leaves the current drive alone, so closing with Escape or by losing the focus drops the
// highlighted choice.
void DriveListBox::closePopup() {
    if (!open_) return;
    open_ = false;
    changed();
}

void DriveListBox::focusChanged(bool focused) {
    if (!focused) closePopup();
}

bool DriveListBox::key(const term::KeyEvent& k) {
    bool alt = (k.mods & term::mod::Alt) != 0;
    int rows = std::clamp(popupItems_.count(), 1, 8);
    auto at = std::find(letters_.begin(), letters_.end(), current_);
    int pos = at == letters_.end() ? 0 : static_cast<int>(at - letters_.begin());
    // While open, the popup takes every key, including those it has no use for. Moving only shifts
    // the highlight; the drive changes on Enter, and with nothing highlighted Enter does nothing.
    if (open_) {
        if (k.key == term::Key::Escape) {
            closePopup();
        } else if (k.key == term::Key::Enter) {
            if (popupItems_.selected >= 0)
                select(letters_[static_cast<std::size_t>(popupItems_.selected)]);
        } else if (popupItems_.navigate(k, rows)) {
            changed();
        }
        return true;
    }
    if (letters_.empty()) return false;
    if (k.key == term::Key::F4 || (alt && k.key == term::Key::Down) ||
        (k.key == term::Key::Enter && k.mods == 0)) {
        // The highlight is set back to the current drive at each opening, since an earlier popup
        // may have been left on another row.
        open_ = true;
        popupItems_.selected = pos;
        popupItems_.clampTo(rows);
        changed();
        return true;
    }
    if (k.mods != 0) return false;
    // When closed, the keys change the drive at once. With drives 0, 2 and 3 and drive 2 current,
    // the position is 1 and Down selects drive 3; another Down stays at the last position, and
    // select then raises no Change.
    int last = static_cast<int>(letters_.size()) - 1;
    if (k.key == term::Key::Up)
        pos = std::max(0, pos - 1);
    else if (k.key == term::Key::Down)
        pos = std::min(last, pos + 1);
    else if (k.key == term::Key::Home)
        pos = 0;
    else if (k.key == term::Key::End)
        pos = last;
    else
        return false;
    select(letters_[static_cast<std::size_t>(pos)]);
    return true;
}

// A press toggles the popup.
void DriveListBox::mouse(const term::MouseEvent& m, int, int) {
    if (!press(m) || letters_.empty()) return;
    open_ = !open_;
    auto at = std::find(letters_.begin(), letters_.end(), current_);
    popupItems_.selected = at == letters_.end() ? 0 : static_cast<int>(at - letters_.begin());
    popupItems_.clampTo(std::clamp(popupItems_.count(), 1, 8));
    changed();
}

DirListBox::DirListBox(Form& form, const ControlDesign& d) : Control(form, d) {
    if (!form.engine().dos()) return;
    // Uses load and not setPath, so no Change is raised while the form is still being built.
    try {
        load({});
    } catch (const EngineError&) {
        // The current drive may be unreadable at load; the list starts empty then.
    }
}

// Lists the root, each directory down to the current one, then its subdirectories, each level
// indented by one more space. For C:\DOS\GAMES the rows are "C:\", " DOS" and "  GAMES", the
// current row is 2 and subdirectories get three spaces. fullPaths_ keeps the full path of each
// row, since the indented text cannot be used as one.
void DirListBox::load(const std::string& fullPath) {
    // The only step that reads the disk. It throws before any member is touched, so a failed load
    // leaves the old list in place.
    Place p = readPlace(dosOf(*this), fullPath);
    std::vector<std::string> subdirs;
    // The entries for the directory itself and its parent are left out, as the tree already shows
    // both.
    for (const auto& e : p.entries)
        if ((e.attributes & pc::attr::Directory) && e.name != "." && e.name != "..")
            subdirs.push_back(e.name);
    std::sort(subdirs.begin(), subdirs.end());

    ItemList items;
    std::vector<std::string> paths;
    std::string root{static_cast<char>('A' + p.where.drive), ':', '\\'};
    items.items.push_back(root);
    paths.push_back(root);
    std::string at = root;
    int level = 0;
    for (const auto& part : p.where.path) {
        ++level;
        at = prefixOf(at) + part;
        items.items.push_back(std::string(static_cast<std::size_t>(level), ' ') + part);
        paths.push_back(at);
    }
    int current = level;
    for (const auto& s : subdirs) {
        items.items.push_back(std::string(static_cast<std::size_t>(level + 1), ' ') + s);
        paths.push_back(prefixOf(at) + s);
    }
    items.selected = current;
    items.clampTo(height());
    // Items, paths, current row and path describe the same directory and are replaced together at
    // the end.
    items_ = std::move(items);
    fullPaths_ = std::move(paths);
    currentEntry_ = current;
    path_ = p.where.text();
}

// Every assignment raises Change, even of the path already shown: the program relies on
// its Change handler running when it points the list somewhere (the start-up form does so
// with the root, which may already be the current directory).
void DirListBox::setPath(std::string_view path) {
    // The copy is needed: open passes text that lives in fullPaths_, which load replaces. When
    // load throws, no Change is raised.
    load(std::string(path));
    changed();
    raise(change_);
}

// Reads the same directory again without raising Change; the highlight goes back to the current
// directory.
void DirListBox::refresh() {
    load(path_);
    changed();
}

// Gives the full path of a row, not the indented text on the screen, and an empty string outside
// the list.
std::string DirListBox::list(int i) const {
    if (i < 0 || i >= static_cast<int>(fullPaths_.size())) return {};
    return fullPaths_[static_cast<std::size_t>(i)];
}

// An entry of -1, as when nothing is selected, is ignored.
void DirListBox::open(int entry) {
    if (entry < 0 || entry >= static_cast<int>(fullPaths_.size())) return;
    setPath(fullPaths_[static_cast<std::size_t>(entry)]);
}

void DirListBox::draw(const Canvas& c) const {
    items_.draw(c, attr(), selectionAttr(*this, attr(), hasFocus()), true);
}

// Moving through the rows only highlights them; path_ changes and Change is raised when Enter
// opens the row.
bool DirListBox::key(const term::KeyEvent& k) {
    if (k.key == term::Key::Enter && k.mods == 0) {
        open(items_.selected);
        return true;
    }
    if (!items_.navigate(k, height())) return false;
    changed();
    return true;
}

void DirListBox::mouse(const term::MouseEvent& m, int row, int col) {
    if (int by = wheelBy(m)) {
        items_.scroll(by, height());
        changed();
        return;
    }
    if (items_.scrollBarMouse(m, row, col, height(), width())) {
        changed();
        return;
    }
    if (!press(m)) return;
    int i = items_.hit(row, height());
    if (i < 0) return;
    items_.selected = i;
    changed();
    // Comes last because opening rebuilds the rows, after which i no longer names the same entry.
    // A single press only highlights.
    if (m.clicks >= 2) open(i);
}

FileListBox::FileListBox(Form& form, const ControlDesign& d)
    : Control(form, d),
      pattern_(d.pattern),
      normal_(d.normal),
      archive_(d.archive),
      readOnly_(d.readOnly),
      hidden_(d.hidden),
      system_(d.system) {
    if (!form.engine().dos()) return;
    try {
        // Fills the list without raising PathChange. If the read fails before path_ is set, the
        // empty path makes rebuild do nothing until setPath succeeds.
        Place p = readPlace(dosOf(*this), {});
        path_ = p.where.text();
        items_.items = read(path_);
    } catch (const EngineError&) {
        // As the directory list: an unreadable current drive leaves the list empty.
    }
}

// Hidden, system and read-only files each need their own flag, and a file with several of these
// attributes needs all of them. Once past those tests such a file is listed even with normal_ off.
// Of the rest, one with the archive attribute is listed if either archive_ or normal_ is on, one
// without it only if normal_ is on.
bool FileListBox::listed(std::uint8_t a) const {
    using namespace pc::attr;
    if (a & (Directory | VolumeLabel)) return false;
    if ((a & Hidden) && !hidden_) return false;
    if ((a & System) && !system_) return false;
    if ((a & ReadOnly) && !readOnly_) return false;
    if (a & (Hidden | System | ReadOnly)) return true;
    return (a & Archive) ? (archive_ || normal_) : normal_;
}

// Runs one search for each pattern between semicolons, so "*.TXT;*.DOC" makes two, and returns the
// names sorted. It changes no member, which lets callers read first and replace their items
// afterwards.
std::vector<std::string> FileListBox::read(const std::string& fullPath) const {
    pc::Dos& dos = dosOf(*this);
    QuietErrors quiet(dos);
    std::vector<std::string> names;
    std::string patterns = pattern_.empty() ? std::string("*.*") : pattern_;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        std::string one = patterns.substr(start, end == std::string::npos ? end : end - start);
        // Past the last pattern start becomes size + 1, which ends the loop. An empty piece, as
        // after a trailing semicolon, is skipped.
        start = end == std::string::npos ? patterns.size() + 1 : end + 1;
        if (one.empty()) continue;
        pc::DiskTransferArea dta;
        // The search asks for hidden, system and read-only files whatever the flags say; listed
        // then makes the choice.
        auto err = dos.findFirst(prefixOf(fullPath) + one,
                                 pc::attr::Hidden | pc::attr::System | pc::attr::ReadOnly, dta);
        for (; err == pc::DosError::None; err = dos.findNext(dta))
            if (listed(dta.attributes())) names.push_back(dta.name());
        // These codes mean that this pattern has no more matches, or none at all, and the next one
        // is tried. Any other error abandons the whole read.
        if (err != pc::DosError::NoMoreFiles && err != pc::DosError::FileNotFound &&
            err != pc::DosError::BadFileName && err != pc::DosError::InvalidFunction)
            throw EngineError(err);
    }
    // A file that matches two patterns is found twice. unique removes only neighbours, so the sort
    // has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Rereads the directory after a change of filter and keeps the selection by name, since the row
// may have moved. If the file is no longer listed, nothing is selected. No Click is raised either
// way.
void FileListBox::rebuild() {
    if (path_.empty()) return;
    std::string keep = fileName();
    items_.items = read(path_);
    auto at = std::find(items_.items.begin(), items_.items.end(), keep);
    items_.selected = at == items_.items.end() ? -1 : static_cast<int>(at - items_.items.begin());
    items_.clampTo(height());
    changed();
}

void FileListBox::setPath(std::string_view path) {
    // Both reads come before the first assignment, so a path that cannot be read leaves path,
    // items and selection as they were.
    Place p = readPlace(dosOf(*this), path);
    std::string full = p.where.text();
    auto names = read(full);
    // Compares resolved paths, so another spelling of the directory already shown raises no
    // PathChange, though the list is still read again and its selection cleared.
    bool moved = full != path_;
    path_ = full;
    items_.items = std::move(names);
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
    // -1 is allowed and clears the selection; with 5 files the range is -1 to 4. Setting the index
    // from code raises no Click.
    if (i < -1 || i >= listCount()) throw EngineError(Errc::InvalidIndex, "Invalid property value");
    items_.selected = i;
    items_.clampTo(height());
    changed();
}

// Like the four setters after it, this reads the disk again at each call, even when the flag keeps
// its value, and can throw if that read fails.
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

void FileListBox::draw(const Canvas& c) const {
    items_.draw(c, attr(), selectionAttr(*this, attr(), hasFocus()), true);
}

// Enter acts as a double click on the selected file and is consumed even when there is none. Other
// keys raise Click only if the selection really moved, so one that leaves it on the same row just
// repaints.
bool FileListBox::key(const term::KeyEvent& k) {
    if (k.key == term::Key::Enter && k.mods == 0) {
        if (items_.selected >= 0) raise(dblClick_);
        return true;
    }
    int before = items_.selected;
    if (!items_.navigate(k, height())) return false;
    changed();
    if (before != items_.selected) raise(click_);
    return true;
}

void FileListBox::mouse(const term::MouseEvent& m, int row, int col) {
    if (int by = wheelBy(m)) {
        items_.scroll(by, height());
        changed();
        return;
    }
    // Has to come before the press test, or a press on the scroll bar would select the file in
    // that row.
    if (items_.scrollBarMouse(m, row, col, height(), width())) {
        changed();
        return;
    }
    if (!press(m)) return;
    int i = items_.hit(row, height());
    if (i < 0) return;
    if (i != items_.selected) {
        items_.selected = i;
        changed();
        raise(click_);
    }
    // A double click on a file not yet selected raises Click first and then DblClick, so its
    // handler finds the file already selected. Pressing the selected file again raises no second
    // Click.
    if (m.clicks >= 2) raise(dblClick_);
}

}  // namespace engine
