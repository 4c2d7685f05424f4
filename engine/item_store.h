#pragma once
// The texts of a list, kept in one buffer: a list of millions of short items (a directory
// file's lines) costs their bytes and eight more each, where a string apiece would cost a
// heap block and its header too. Items are read as views into the buffer, valid until the
// next change. Order is kept by the entries alone, so a sort or an insertion moves eight
// bytes an item, never the texts; the bytes of removed or replaced items are reclaimed once
// they make up most of the buffer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ItemStore {
  public:
    ItemStore() = default;
    explicit ItemStore(const std::vector<std::string>& items);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::string_view operator[](std::size_t i) const {
        return {bytes_.data() + entries_[i].offset, entries_[i].length};
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    // The index of the first item equal to `text`, or size() when there is none.
    std::size_t find(std::string_view text) const;

    void reserve(std::size_t items, std::size_t bytes);
    void push_back(std::string_view text) { insert(size(), text); }
    void insert(std::size_t at, std::string_view text);
    void erase(std::size_t at);
    void replace(std::size_t at, std::string_view text);
    void clear();
    // Keeps the items for which `keep` holds, in their order.
    template <class Keep>
    void keepIf(Keep keep) {
        std::size_t to = 0;
        for (std::size_t i = 0; i < size(); ++i) {
            if (keep((*this)[i]))
                entries_[to++] = entries_[i];
            else
                garbage_ += entries_[i].length;
        }
        entries_.resize(to);
        compactIfWasteful();
    }
    // A stable sort by `before(a, b)` on the items' texts.
    template <class Before>
    void sort(Before before);

    std::vector<std::string> toVector() const;
    friend bool operator==(const ItemStore& a, const ItemStore& b);

  private:
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
    };
    Entry append(std::string_view text);
    void compactIfWasteful();

    std::string bytes_;
    std::vector<Entry> entries_;
    std::size_t garbage_ = 0;  // bytes no entry refers to any more
};

}  // namespace engine

#include <algorithm>

template <class Before>
void engine::ItemStore::sort(Before before) {
    std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
        return before(std::string_view(bytes_.data() + a.offset, a.length),
                      std::string_view(bytes_.data() + b.offset, b.length));
    });
}
