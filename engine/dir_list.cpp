// The directory list: the tree of one drive opened down to its current directory.

#include <algorithm>
#include <cctype>

#include "engine/dos_access.h"
#include "engine/engine_state.h"

namespace engine {

DirListBox::DirListBox(Form& form, const ControlDesign& d) : ScrollingList(form, d) {
    if (!form.engine().dos()) return;
    try {
        load({});
    } catch (const EngineError&) {
        // The current drive may be unreadable at load; the list starts empty then.
    }
}

void DirListBox::load(const std::string& fullPath) {
    pc::Dos& dos = dosOf(*this);
    Place p = [&] {
        ListingShown shown(*this, dos, fullPath);
        return readPlace(dos, fullPath);
    }();
    std::vector<std::string> subdirs;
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
    items_ = std::move(items);
    fullPaths_ = std::move(paths);
    currentEntry_ = current;
    path_ = p.where.text();
}

// Every assignment raises Change, even of the path already shown: the program relies on
// its Change handler running when it points the list somewhere (the start-up form does so
// with the root, which may already be the current directory). Only a Change handler that
// sets the path it already has does not run itself again, so it cannot loop for ever.
void DirListBox::setPath(std::string_view path) {
    std::string before = path_;
    load(std::string(path));
    changed();
    if (inChange_ && path_ == before) return;
    bool outer = inChange_;
    inChange_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{inChange_, outer};
    raise(change_);
}

void DirListBox::refresh() {
    load(path_);
    changed();
}

std::string DirListBox::list(int i) const {
    if (i < 0 || i >= static_cast<int>(fullPaths_.size())) return {};
    return fullPaths_[static_cast<std::size_t>(i)];
}

void DirListBox::open(int entry) {
    if (entry < 0 || entry >= static_cast<int>(fullPaths_.size())) return;
    setPath(fullPaths_[static_cast<std::size_t>(entry)]);
}

}  // namespace engine
