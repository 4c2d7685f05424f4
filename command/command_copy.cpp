// COPY: one file or many to a file or a directory, "+" joining files into one, /A and /B.
#include <array>

#include "command/batch_file.h"
#include "command/command_interpreter.h"
#include "command/command_text.h"

namespace pc::command {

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
    // Every source file, in order, with the name and size it had.
    struct Source {
        std::string path, name;
        std::uint64_t size = 0;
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
            sources.push_back({dir + dta.name(), dta.name(), dta.size()});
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
    std::uint64_t joinedSize = 0;
    for (const auto& s : sources) joinedSize += s.size;

    // A file being written takes its name's place only when whole (see Dos::createWhole);
    // the first source that the others are appended to is written in place.
    struct Output {
        Dos::WholeFile file;
        std::string path;
        bool appending = false;
    };
    auto abandon = [&](const Output& o) {
        dos_.close(o.file.handle);  // a replacement not finished is discarded
        if (o.file.inPlace && !o.appending) (void)dos_.deleteFile(o.path);
    };
    auto finished = [&](const Output& o) {
        DosError e = o.appending ? dos_.close(o.file.handle) : dos_.finishWhole(o.file);
        if (e != DosError::None && o.file.inPlace && !o.appending) (void)dos_.deleteFile(o.path);
        return e;
    };

    std::array<std::byte, ChunkSize> buffer{};
    int copied = 0;
    std::optional<Output> joinedOut;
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
            joinedOut = Output{{h.value, true}, target, true};
            continue;
        }
        if (!joined && dos_.sameFile(s.path, target)) {
            out("File cannot be copied onto itself\n" + copiedLine(copied));
            return Step::Failed;
        }
        if (joined && joinedOut && dos_.sameFile(s.path, joinedOut->path)) continue;
        auto in = dos_.open(s.path, OpenMode::Read);
        if (!in) {
            out(failure(in.error, s.path, false));
            continue;
        }
        auto written = dos_.fileTime(in.value);
        Output single;
        if (!joined || !joinedOut) {
            auto made = dos_.createWhole(target, [&] { return joined ? joinedSize : s.size; });
            if (!made) {
                dos_.close(in.value);
                out(failure(made.error, target, true) + copiedLine(copied));
                return Step::Failed;
            }
            single = Output{made.value, target};
            if (joined) joinedOut = single;
        }
        const Output& o = joined ? *joinedOut : single;
        DosError problem = DosError::None;
        bool reading = false;
        for (bool done = false; !done;) {
            auto n = dos_.read(in.value, buffer);
            if (!n) {
                problem = n.error;
                reading = true;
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
            auto w = dos_.write(o.file.handle, std::span(buffer).first(count));
            if (!w || w.value < count) {
                problem = w ? DosError::DiskFull : w.error;
                break;
            }
        }
        dos_.close(in.value);
        if (problem != DosError::None) {
            // A copy cut short leaves what was there before, never a half-written file.
            abandon(o);
            out(failure(problem, reading ? s.path : o.path, !reading) + copiedLine(copied));
            return Step::Failed;
        }
        if (!joined) {
            if (written) (void)dos_.setFileTime(o.file.handle, written.value);
            if (DosError e = finished(o); e != DosError::None) {
                out(failure(e, o.path, true) + copiedLine(copied));
                return Step::Failed;
            }
            ++copied;
        }
    }
    if (joinedOut) {
        if (!binary) {
            std::array<std::byte, 1> eof{std::byte{0x1A}};
            (void)dos_.write(joinedOut->file.handle, eof);
        }
        if (DosError e = finished(*joinedOut); e != DosError::None) {
            out(failure(e, joinedOut->path, true) + copiedLine(0));
            return Step::Failed;
        }
        copied = 1;
    }
    out(copiedLine(copied));
    return Step::Next;
}

}  // namespace pc::command
