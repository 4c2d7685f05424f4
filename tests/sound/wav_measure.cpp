#include "sound/wav_measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace sound_test {
namespace {

struct PipeCloser {
    void operator()(std::FILE* f) const { pclose(f); }
};

std::string run(const std::string& command) {
    std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string out;
    std::array<char, 65536> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        out.append(buffer.data(), n);
    }
    return out;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

}  // namespace

double SoxLengthSeconds(const std::string& path) {
    const std::string report = run("sox " + quoted(path) + " -n stat 2>&1");
    const auto at = report.find("Length (seconds):");
    if (at == std::string::npos) {
        ADD_FAILURE() << "sox gave no length for " << path << ":\n" << report;
        return -1;
    }
    std::istringstream in(report.substr(at + 17));
    double seconds = -1;
    in >> seconds;
    return seconds;
}

Wav SoxRead(const std::string& path) {
    Wav wav;
    wav.rate = std::atoi(run("soxi -r " + quoted(path)).c_str());
    const std::string raw = run("sox " + quoted(path) + " -t raw -e signed -b 16 -c 1 -L -");
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(raw[i]);
        const auto hi = static_cast<unsigned char>(raw[i + 1]);
        wav.samples.push_back(static_cast<std::int16_t>(lo | hi << 8));
    }
    return wav;
}

double Wav::pitchBetween(double from, double to) const {
    const auto first = static_cast<std::size_t>(std::max(0.0, from * rate));
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * rate));
    double firstCrossing = -1;
    double lastCrossing = -1;
    int crossings = 0;
    for (std::size_t i = first + 1; i < last; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double a = samples[i - 1];
            const double b = samples[i];
            const double at = static_cast<double>(i - 1) + (-a) / (b - a);
            if (crossings == 0) {
                firstCrossing = at;
            }
            lastCrossing = at;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return 0;
    }
    return (crossings - 1) * rate / (lastCrossing - firstCrossing);
}

std::vector<std::pair<double, double>> Wav::bursts(double minGap) const {
    std::vector<std::pair<double, double>> found;
    const auto gap = static_cast<std::size_t>(minGap * rate);
    std::size_t i = 0;
    while (i < samples.size()) {
        while (i < samples.size() && samples[i] == 0) {
            ++i;
        }
        if (i == samples.size()) {
            break;
        }
        const std::size_t start = i;
        std::size_t end = i;
        std::size_t zeros = 0;
        for (; i < samples.size() && zeros < gap; ++i) {
            if (samples[i] == 0) {
                ++zeros;
            } else {
                zeros = 0;
                end = i + 1;
            }
        }
        found.emplace_back(static_cast<double>(start) / rate, static_cast<double>(end) / rate);
        i = end;
        while (i < samples.size() && samples[i] == 0) {
            ++i;
        }
    }
    return found;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-sound-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace sound_test
