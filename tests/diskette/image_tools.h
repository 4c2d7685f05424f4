#pragma once
// Test fixtures for diskette images: a self-cleaning temporary directory, byte access to
// image files, and the outside judges (dosfstools' fsck.fat and mtools) run on them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace diskette_test {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zel-disk-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs a command line; the arguments come from the test itself (temporary paths, fixed names).
inline CommandResult run(const std::string& command) {
    CommandResult r;
    std::string line = "MTOOLS_SKIP_CHECK=1 " + command + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return r;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) r.output.append(chunk, n);
    int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

struct FsckVerdict {
    std::vector<std::string> findings;  // what fsck.fat found wrong, one line each
    std::string output;                 // everything it said
    std::string summary;                // "N files, used/total clusters"
    int exitCode = -1;
    bool labelRemark = false;
    // Exit status 1 only for the label remark, which fsck.fat counts as a repair it would make.
    bool clean() const {
        return findings.empty() && (exitCode == 0 || (exitCode == 1 && labelRemark));
    }
};

// fsck.fat without repairing. fsck.fat 4.2 reads a volume label at boot sector offset 2Bh
// even without the extended boot signature; a boot record without one always draws that
// remark, which says nothing about the volume, so it is not counted as a finding.
inline FsckVerdict fsck(const fs::path& image) {
    FsckVerdict v;
    auto result = run("fsck.fat -n " + quoted(image));
    v.output = result.output;
    v.exitCode = result.exitCode;
    std::size_t start = 0;
    bool& labelRemark = v.labelRemark;
    while (start < v.output.size()) {
        auto end = v.output.find('\n', start);
        if (end == std::string::npos) end = v.output.size();
        std::string line = v.output.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.rfind("fsck.fat ", 0) == 0 ||
            line == "Leaving filesystem unchanged.")
            continue;
        if (line == "Label '' stored in boot sector is not valid.") {
            labelRemark = true;
            continue;
        }
        if (labelRemark && line == "  Auto-removing label from boot sector.") continue;
        if (auto at = line.find(": "); line.rfind(image.string(), 0) == 0 &&
                                       at != std::string::npos &&
                                       line.find(" clusters") != std::string::npos) {
            v.summary = line.substr(image.string().size() + 2);
            continue;
        }
        v.findings.push_back(line);
    }
    if (v.summary.empty()) v.findings.push_back("no summary line");
    return v;
}

inline CommandResult mtool(const std::string& tool, const fs::path& image,
                           const std::string& args) {
    return run(tool + " -i " + quoted(image) + " " + args);
}

inline std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<std::uint8_t> all(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(all.data()), static_cast<std::streamsize>(all.size()));
    return all;
}

inline void writeFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void patch(const fs::path& p, std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    auto all = readFile(p);
    if (all.size() < offset + bytes.size()) all.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), all.begin() + static_cast<std::ptrdiff_t>(offset));
    writeFile(p, all);
}

inline std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> v(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return v;
}

// A FAT12 entry of a table image.
inline unsigned fatEntry(const std::vector<std::uint8_t>& table, std::size_t tableOffset,
                         unsigned cluster) {
    std::size_t at = tableOffset + cluster * 3 / 2;
    unsigned pair = table[at] | table[at + 1] << 8;
    return cluster % 2 ? pair >> 4 : pair & 0xFFF;
}

inline void makeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace diskette_test
