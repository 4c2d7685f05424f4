#include "pc/dos/dos_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace pc {

namespace {

constexpr std::string_view PunctuationAllowed = "!#$%&'()-@^_`{}~";

bool isAllowedOrWildcard(char c, bool allowWildcards) {
    return isShortNameChar(c) || (allowWildcards && (c == '*' || c == '?'));
}

// The 11 characters of the name and extension fields, blank padded, '*' spread as '?'.
std::array<char, 11> fields(std::string_view name) {
    std::array<char, 11> out;
    out.fill(' ');
    if (name == "." || name == "..") {
        for (std::size_t i = 0; i < name.size(); ++i) out[i] = '.';
        return out;
    }
    auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    auto dot = name.find('.');
    fill(name.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
    return out;
}

struct AliasParts {
    std::string base;
    std::string ext;
};

// Spaces dropped, each character DOS refuses (a whole UTF-8 sequence counting as one)
// replaced by '_', the extension taken from the last dot and the other dots dropped.
AliasParts aliasParts(std::string_view host) {
    while (!host.empty() && host.front() == '.') host.remove_prefix(1);
    auto clean = [](std::string_view s, std::size_t limit) {
        std::string out;
        for (std::size_t i = 0; i < s.size() && out.size() < limit; ++i) {
            auto c = static_cast<unsigned char>(s[i]);
            if (c == ' ' || c == '.') continue;
            if (c >= 0x80 && c < 0xC0) continue;  // continuation byte of a character seen
            out += isShortNameChar(s[i]) ? static_cast<char>(std::toupper(c)) : '_';
        }
        return out;
    };
    auto dot = host.rfind('.');
    AliasParts parts;
    if (dot == std::string_view::npos) {
        parts.base = clean(host, 8);
    } else {
        parts.base = clean(host.substr(0, dot), 8);
        parts.ext = clean(host.substr(dot + 1), 3);
    }
    if (parts.base.empty()) parts.base = "_";
    return parts;
}

std::string makeAlias(const AliasParts& parts, unsigned n) {
    std::string suffix = "~" + std::to_string(n);
    std::size_t keep = std::min(parts.base.size(), 8 - std::min<std::size_t>(suffix.size(), 7));
    std::string alias = parts.base.substr(0, keep) + suffix;
    if (!parts.ext.empty()) {
        alias += '.';
        alias += parts.ext;
    }
    return alias;
}

// The short names given out so far, as indexes into the names being assigned, in a table of
// open addressing sized for all of them at once: a large directory then costs no allocation
// per name. Every name is claimed at most once, so the table never fills past half.
class ClaimedNames {
  public:
    explicit ClaimedNames(const std::vector<std::string>& names)
        : names_(names), slots_(std::bit_ceil(std::max<std::size_t>(16, names.size() * 2)), 0) {}

    // Claims names_[i] unless an earlier claim has the same name.
    bool claim(std::size_t i) {
        const std::string& name = names_[i];
        std::size_t mask = slots_.size() - 1;
        for (std::size_t at = std::hash<std::string_view>{}(name)&mask;; at = (at + 1) & mask) {
            std::uint32_t& slot = slots_[at];
            if (slot == 0) {
                slot = static_cast<std::uint32_t>(i + 1);
                return true;
            }
            if (names_[slot - 1] == name) return false;
        }
    }

  private:
    const std::vector<std::string>& names_;
    std::vector<std::uint32_t> slots_;  // index + 1 of the name claimed there, 0 for none
};

}  // namespace

bool isShortNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && PunctuationAllowed.find(c) != std::string_view::npos;
}

namespace {

// The characters of a valid short name, as a table: every name of a directory is checked.
const std::array<bool, 256>& upperNameChars() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 256; ++c) {
            char ch = static_cast<char>(c);
            t[static_cast<std::size_t>(c)] = isShortNameChar(ch) && !(ch >= 'a' && ch <= 'z');
        }
        return t;
    }();
    return table;
}

}  // namespace

bool isValidShortName(std::string_view name) {
    auto dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    const auto& allowed = upperNameChars();
    for (char c : base) {
        if (!allowed[static_cast<unsigned char>(c)]) return false;
    }
    for (char c : ext) {
        if (!allowed[static_cast<unsigned char>(c)]) return false;
    }
    return true;
}

bool isDeviceName(std::string_view shortName) {
    std::string_view base = shortName.substr(0, shortName.find('.'));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    if (base.size() != 4 || base[3] < '1') return false;
    return (base.starts_with("LPT") && base[3] <= '3') ||
           (base.starts_with("COM") && base[3] <= '4');
}

DosDevice dosDevice(std::string_view path) {
    if (!path.empty() && path.back() == ':') path.remove_suffix(1);
    if (auto cut = path.find_last_of("\\/:"); cut != std::string_view::npos)
        path.remove_prefix(cut + 1);
    std::string name = upperAscii(path.substr(0, path.find('.')));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!isDeviceName(name)) return {};
    using Kind = DosDevice::Kind;
    if (name == "NUL") return {Kind::Nul, 0, name};
    if (name == "CON") return {Kind::Con, 0, name};
    if (name == "PRN") return {Kind::Printer, 1, name};
    if (name == "AUX") return {Kind::Serial, 1, name};
    return {name.starts_with("LPT") ? Kind::Printer : Kind::Serial, name[3] - '0', name};
}

std::optional<std::string> canonicalShortName(std::string_view component, bool allowWildcards) {
    auto dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : component.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
    for (char c : component) {
        if (c != '.' && !isAllowedOrWildcard(c, allowWildcards)) return std::nullopt;
    }
    std::string out = upperAscii(base.substr(0, 8));
    if (!ext.empty()) {
        out += '.';
        out += upperAscii(ext.substr(0, 3));
    }
    return out;
}

bool hasWildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

bool matchesPattern(std::string_view pattern, std::string_view shortName) {
    return NamePattern(pattern).matches(shortName);
}

NamePattern::NamePattern(std::string_view pattern)
    : fields_(fields(pattern)),
      matchesAll_(std::all_of(fields_.begin(), fields_.end(), [](char c) { return c == '?'; })) {}

bool NamePattern::matches(std::string_view shortName) const {
    if (matchesAll_) return true;
    auto fieldMatches = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            char want = fields_[at + i];
            if (want != '?' && want != (i < part.size() ? part[i] : ' ')) return false;
        }
        return true;
    };
    if (shortName == "." || shortName == "..") return fieldMatches(shortName, 0, 11);
    auto dot = shortName.find('.');
    std::string_view ext = dot == std::string_view::npos ? "" : shortName.substr(dot + 1);
    return fieldMatches(shortName.substr(0, dot), 0, 8) && fieldMatches(ext, 8, 3);
}

std::vector<std::string> assignShortNames(std::span<const std::string> sortedHostNames) {
    std::vector<std::string> out(sortedHostNames.size());
    ClaimedNames taken(out);
    for (std::size_t i = 0; i < sortedHostNames.size(); ++i) {
        out[i] = upperAscii(sortedHostNames[i]);
        if (!isValidShortName(out[i]) || isDeviceName(out[i]) || !taken.claim(i)) out[i].clear();
    }
    // Where the search for a free number left off, per alias stem, so that a thousand names
    // sharing a prefix do not each try every number from 1.
    std::unordered_map<std::string, unsigned> nextNumber;
    for (std::size_t i = 0; i < sortedHostNames.size(); ++i) {
        if (!out[i].empty()) continue;
        AliasParts parts = aliasParts(sortedHostNames[i]);
        unsigned& n = nextNumber.try_emplace(parts.base + '.' + parts.ext, 1).first->second;
        out[i] = makeAlias(parts, n);
        while (!taken.claim(i)) out[i] = makeAlias(parts, ++n);
        ++n;
    }
    return out;
}

}  // namespace pc
