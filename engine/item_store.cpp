#include "engine/item_store.h"

#include <limits>
#include <stdexcept>

namespace engine {

ItemStore::ItemStore(const std::vector<std::string>& items) {
    std::size_t bytes = 0;
    for (const auto& item : items) bytes += item.size();
    reserve(items.size(), bytes);
    for (const auto& item : items) push_back(item);
}

std::size_t ItemStore::find(std::string_view text) const {
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i] == text) return i;
    return size();
}

void ItemStore::reserve(std::size_t items, std::size_t bytes) {
    entries_.reserve(items);
    bytes_.reserve(bytes);
}

ItemStore::Entry ItemStore::append(std::string_view text) {
    if (bytes_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("list items past 4 GB");
    // A text taken from this very buffer would move while the buffer grows.
    const bool own = !bytes_.empty() && text.data() >= bytes_.data() &&
                     text.data() < bytes_.data() + bytes_.size();
    Entry e{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size())};
    if (own)
        bytes_.append(std::string(text));
    else
        bytes_.append(text);
    return e;
}

void ItemStore::insert(std::size_t at, std::string_view text) {
    Entry e = append(text);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), e);
}

void ItemStore::erase(std::size_t at) {
    garbage_ += entries_[at].length;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    compactIfWasteful();
}

void ItemStore::replace(std::size_t at, std::string_view text) {
    garbage_ += entries_[at].length;
    entries_[at] = append(text);
    compactIfWasteful();
}

void ItemStore::clear() {
    bytes_.clear();
    entries_.clear();
    garbage_ = 0;
}

void ItemStore::compactIfWasteful() {
    if (garbage_ < 65536 || garbage_ * 2 < bytes_.size()) return;
    std::string kept;
    kept.reserve(bytes_.size() - garbage_);
    for (auto& e : entries_) {
        auto offset = static_cast<std::uint32_t>(kept.size());
        kept.append(bytes_, e.offset, e.length);
        e.offset = offset;
    }
    bytes_ = std::move(kept);
    garbage_ = 0;
}

std::vector<std::string> ItemStore::toVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
}

bool operator==(const ItemStore& a, const ItemStore& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace engine
