#include <cstring>

#include "pc/dos/dos.h"
#include "pc/dos/dos_impl.h"
#include "pc/dos/dos_names.h"

// Find-first and find-next (functions 4Eh and 4Fh). The directory is read afresh at every
// find-first; the matches wait in the kernel and the disk-transfer area's reserved bytes hold
// the search number and the position, as DOS keeps its search state there.
namespace pc {

namespace {

// Normal, read-only and archive entries always match; hidden, system and directory entries
// only when the mask asks for them; a mask of exactly the volume-label bit asks for the label.
bool attributesMatch(std::uint8_t entry, std::uint8_t mask) {
    if (mask == attr::VolumeLabel) return (entry & attr::VolumeLabel) != 0;
    if (entry & attr::VolumeLabel) return false;
    std::uint8_t special = entry & (attr::Hidden | attr::System | attr::Directory);
    return (special & ~mask) == 0;
}

void putWord(DiskTransferArea& dta, std::size_t at, std::uint32_t v, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        dta.bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getWord(const DiskTransferArea& dta, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{dta.bytes[at + i]} << (8 * i);
    return v;
}

void fill(DiskTransferArea& dta, const DosDirEntry& e) {
    dta.bytes[21] = e.attributes;
    putWord(dta, 22, e.written.time, 2);
    putWord(dta, 24, e.written.date, 2);
    putWord(dta, 26, e.size, 4);
    std::fill(dta.bytes.begin() + 30, dta.bytes.end(), std::uint8_t{0});
    std::size_t n = std::min<std::size_t>(e.name.size(), 12);
    std::memcpy(dta.bytes.data() + 30, e.name.data(), n);
}

}  // namespace

DosError Dos::findFirst(std::string_view pattern, std::uint8_t attributes, DiskTransferArea& dta) {
    auto r = impl_->resolve(pattern, true);
    if (!r) return impl_->fail<DosError>(r.error);
    if (r.value.path.empty()) return impl_->fail<DosError>(DosError::FileNotFound);
    std::string mask = r.value.path.back();
    DosPath dir(r.value.path.begin(), r.value.path.end() - 1);
    Drive& drive = *impl_->drives[r.value.drive];
    Impl::Search search;
    if (!hasWildcards(mask)) {
        // One name needs one entry, not the whole directory.
        auto entry = impl_->request(r.value.drive, false, [&] { return drive.stat(r.value.path); });
        if (!entry) return entry.error;
        if (attributesMatch(entry.value.attributes, attributes)) {
            search.matches.push_back(std::move(entry.value));
        }
    } else {
        auto listing =
            impl_->request(r.value.drive, false, [&] { return drive.readDirectory(dir); });
        if (!listing) return listing.error;
        for (auto& e : listing.value) {
            if (attributesMatch(e.attributes, attributes) && matchesPattern(mask, e.name)) {
                search.matches.push_back(std::move(e));
            }
        }
    }
    if (search.matches.empty()) return impl_->fail<DosError>(DosError::FileNotFound);

    fill(dta, search.matches.front());
    std::uint32_t id = impl_->nextSearch++;
    dta.bytes[0] = static_cast<std::uint8_t>(r.value.drive + 1);
    putWord(dta, 1, id, 4);
    putWord(dta, 5, 1, 4);
    if (search.matches.size() > 1) {
        impl_->searches.emplace(id, std::move(search));
        impl_->searchOrder.push_back(id);
        // DOS has no end-of-search call: the oldest unfinished searches are forgotten.
        while (impl_->searchOrder.size() > Impl::MaxSearches) {
            impl_->searches.erase(impl_->searchOrder.front());
            impl_->searchOrder.pop_front();
        }
    }
    return impl_->lastError = DosError::None;
}

DosResult<std::vector<DosDirEntry>> Dos::findNames(std::string_view pattern,
                                                   std::uint8_t attributes, bool readOnly) {
    using R = DosResult<std::vector<DosDirEntry>>;
    auto r = impl_->resolve(pattern, true);
    if (!r) return impl_->fail<R>(r.error);
    if (r.value.path.empty()) return impl_->fail<R>(DosError::FileNotFound);
    const std::string& mask = r.value.path.back();
    Drive& drive = *impl_->drives[r.value.drive];
    std::vector<DosDirEntry> matches;
    if (!hasWildcards(mask)) {
        auto entry = impl_->request(r.value.drive, false, [&] { return drive.stat(r.value.path); });
        if (!entry) return entry.error;
        if (attributesMatch(entry.value.attributes, attributes))
            matches.push_back(std::move(entry.value));
    } else {
        DosPath dir(r.value.path.begin(), r.value.path.end() - 1);
        auto listing =
            impl_->request(r.value.drive, false, [&] { return drive.readNames(dir, readOnly); });
        if (!listing) return listing.error;
        NamePattern wanted(mask);
        matches.reserve(listing.value.size());
        for (auto& e : listing.value)
            if (attributesMatch(e.attributes, attributes) && wanted.matches(e.name))
                matches.push_back(std::move(e));
    }
    if (matches.empty()) return impl_->fail<R>(DosError::FileNotFound);
    impl_->lastError = DosError::None;
    return matches;
}

DosError Dos::findNext(DiskTransferArea& dta) {
    std::uint32_t id = getWord(dta, 1);
    std::uint32_t at = getWord(dta, 5);
    auto it = impl_->searches.find(id);
    if (it == impl_->searches.end() || at >= it->second.matches.size()) {
        return impl_->fail<DosError>(DosError::NoMoreFiles);
    }
    fill(dta, it->second.matches[at]);
    putWord(dta, 5, at + 1, 4);
    if (at + 1 == it->second.matches.size()) {
        impl_->searches.erase(it);
        std::erase(impl_->searchOrder, id);
    }
    return impl_->lastError = DosError::None;
}

}  // namespace pc
