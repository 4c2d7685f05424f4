#pragma once
// A fuzz target's own work directory: under ZEL_FUZZ_TMP (the scripts put it in memory), else
// /dev/shm, else the system's temporary directory; removed with all it holds at the end.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zel_fuzz {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix) {
        namespace fs = std::filesystem;
        const char* base = std::getenv("ZEL_FUZZ_TMP");
        fs::path root = base                           ? fs::path(base)
                        : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
        std::string pattern = (root / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "%s: cannot make the work directory\n", prefix.c_str());
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace zel_fuzz
