// COPY: one file or many to a file or a directory, "+" joining files into one, /A and /B.
#include <array>

#include "command/batch_file.h"
#include "command/command_interpreter.h"
#include "command/command_text.h"

namespace pc {

namespace {

constexpr std::size_t ChunkSize = 16384;

struct CopyPlan {
    std::vector<std::string> sources;  // as typed, wildcards allowed
    std::string destination;
    bool binary = false;  // /B: whole files; otherwise a joined copy stops at Ctrl-Z
    bool ascii = false;
};

std::optional<CopyPlan> planCopy(std::string_view tail) {
    CopyPlan plan;
    bool joinNext = false;
    for (auto word : splitWords(tail)) {
        // Switches stick to names as often as not: "A.TXT/B".
        while (true) {
            std::size_t slash = word.find('/');
            if (slash == std::string::npos) break;
            std::string sw = upperText(word.substr(slash + 1, 1));
            if (sw == "B") plan.binary = true;
            if (sw == "A") plan.ascii = true;
            std::size_t next = word.find('/', slash + 1);
            word.erase(slash, next == std::string::npos ? std::string::npos : next - slash);
        }
        if (word.empty()) continue;
        if (!plan.sources.empty() && !joinNext && word.front() != '+') {
            if (!plan.destination.empty()) return std::nullopt;
            plan.destination = word;
            continue;
        }
        std::size_t start = 0;
        while (start <= word.size()) {
            std::size_t plus = word.find('+', start);
            std::string part = word.substr(start, plus == std::string::npos ? plus : plus - start);
            if (!part.empty()) plan.sources.push_back(part);
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        joinNext = word.back() == '+';
    }
    if (plan.sources.empty()) return std::nullopt;
    return plan;
}

std::string copiedLine(int count) {
    return rightAligned(std::to_string(count), 9) + " file(s) copied\n";
}

}  // namespace

CommandInterpreter::Step CommandInterpreter::copyCommand(const std::string& tail) {
    auto plan = planCopy(tail);
    if (!plan) {
        out(splitWords(tail).empty() ? "Required parameter missing\n" : "Too many parameters\n");
        return Step::Failed;
    }
    // Every source file, in order, with the name it had.
    struct Source {
        std::string path, name;
    };
    std::vector<Source> sources;
    bool wildcards = false;
    for (const auto& s : plan->sources) {
        std::string pattern = isDirectory(dos_, s) ? joinPath(s, "*.*") : s;
        wildcards = wildcards || hasWildcards(pattern) || pattern != s;
        std::string dir = splitDirectory(pattern).first;
        DiskTransferArea dta;
        std::size_t before = sources.size();
        for (DosError e = dos_.findFirst(pattern, 0, dta); e == DosError::None;
             e = dos_.findNext(dta))
            sources.push_back({dir + dta.name(), dta.name()});
        if (sources.size() == before && plan->sources.size() == 1) {
            out("File not found - " + upperText(s) + "\n" + copiedLine(0));
            return Step::Failed;
        }
    }
    bool joined = plan->sources.size() > 1;
    std::string dest = plan->destination.empty() ? std::string(".") : plan->destination;
    bool destIsDir = isDirectory(dos_, dest) || dest.back() == ':';
    // Many files into one name make one file of them all, as DOS does.
    if (!destIsDir && wildcards && !hasWildcards(dest)) joined = true;
    bool binary = plan->binary || (!joined && !plan->ascii);
    auto targetOf = [&](const Source& s) {
        if (destIsDir) return joinPath(dest, s.name);
        if (hasWildcards(dest)) {
            auto [dir, base] = splitDirectory(dest);
            return dir + applyWildcards(s.name, upperText(base));
        }
        return dest;
    };
    auto failure = [&](DosError e, std::string_view path, bool writing) {
        if (e == DosError::DiskFull) return std::string("Insufficient disk space\n");
        if (isDeviceError(e)) {
            auto r = dos_.resolve(path);
            return deviceErrorText(e, r ? r.value.drive : dos_.currentDrive(), writing);
        }
        if (!writing) return "File not found - " + upperText(path) + "\n";
        return std::string("File creation error\n");
    };

    std::array<std::byte, ChunkSize> buffer{};
    int copied = 0;
    std::optional<std::uint16_t> joinedHandle;
    std::string joinedPath;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        std::string target =
            joined ? (destIsDir ? joinPath(dest, sources.front().name) : dest) : targetOf(s);
        if (wildcards || joined) out(upperText(s.path) + "\n");
        if (joined && i == 0 && dos_.sameFile(s.path, target)) {
            // "COPY A+B A" appends to A.
            auto h = dos_.open(target, OpenMode::ReadWrite);
            if (!h) {
                out(failure(h.error, target, true) + copiedLine(copied));
                return Step::Failed;
            }
            (void)dos_.seek(h.value, 0, SeekOrigin::End);
            joinedHandle = h.value;
            joinedPath = target;
            continue;
        }
        if (!joined && dos_.sameFile(s.path, target)) {
            out("File cannot be copied onto itself\n" + copiedLine(copied));
            return Step::Failed;
        }
        if (joined && joinedHandle && dos_.sameFile(s.path, joinedPath)) continue;
        auto in = dos_.open(s.path, OpenMode::Read);
        if (!in) {
            out(failure(in.error, s.path, false));
            continue;
        }
        auto written = dos_.fileTime(in.value);
        std::uint16_t outHandle;
        if (joined && joinedHandle) {
            outHandle = *joinedHandle;
        } else {
            auto made = dos_.create(target, 0);
            if (!made) {
                dos_.close(in.value);
                out(failure(made.error, target, true) + copiedLine(copied));
                return Step::Failed;
            }
            outHandle = made.value;
            if (joined) {
                joinedHandle = outHandle;
                joinedPath = target;
            }
        }
        DosError problem = DosError::None;
        bool full = false;
        for (bool done = false; !done;) {
            auto n = dos_.read(in.value, buffer);
            if (!n) {
                problem = n.error;
                break;
            }
            std::size_t count = n.value;
            if (count == 0) break;
            if (!binary) {
                for (std::size_t k = 0; k < count; ++k)
                    if (buffer[k] == std::byte{0x1A}) {
                        count = k;
                        done = true;
                        break;
                    }
            }
            auto w = dos_.write(outHandle, std::span(buffer).first(count));
            if (!w || w.value < count) {
                problem = w ? DosError::DiskFull : w.error;
                full = !w || w.value < count;
                break;
            }
        }
        dos_.close(in.value);
        if (!joined) {
            if (problem == DosError::None && written)
                (void)dos_.setFileTime(outHandle, written.value);
            dos_.close(outHandle);
        }
        if (problem != DosError::None) {
            if (joined && joinedHandle) dos_.close(*joinedHandle);
            // A copy cut short by a full disk leaves nothing half-written behind.
            if (full && problem == DosError::DiskFull)
                (void)dos_.deleteFile(joined ? joinedPath : target);
            out(failure(problem, joined ? joinedPath : target, true) + copiedLine(copied));
            return Step::Failed;
        }
        if (!joined) ++copied;
    }
    if (joined && joinedHandle) {
        if (!binary) {
            std::array<std::byte, 1> eof{std::byte{0x1A}};
            (void)dos_.write(*joinedHandle, eof);
        }
        dos_.close(*joinedHandle);
        copied = 1;
    }
    out(copiedLine(copied));
    return Step::Next;
}

}  // namespace pc
