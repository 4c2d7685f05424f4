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
            std::string sw = upperAscii(word.substr(slash + 1, 1));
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

// One COPY, step by step: the sources found, where each goes, each copied, the joined file
// finished. Every step that fails has said why, with the count copied so far.
class CopyJob {
  public:
    CopyJob(Dos& dos, const CopyPlan& plan, std::function<void(std::string_view)> out)
        : dos_(dos), plan_(plan), out_(std::move(out)) {}

    bool run() {
        if (!findSources()) return false;
        chooseTargets();
        for (std::size_t i = 0; i < sources_.size(); ++i)
            if (!copySource(i)) return false;
        if (joinedOut_ && !finishJoined()) return false;
        out_(copiedLine(copied_));
        return true;
    }

  private:
    // A source file with the name and size it had.
    struct Source {
        std::string path, name;
        std::uint64_t size = 0;
    };
    // A file being written takes its name's place only when whole (see Dos::createWhole);
    // the first source that the others are appended to is written in place.
    struct Output {
        Dos::WholeFile file;
        std::string path;
        bool appending = false;
    };
    struct Transfer {
        DosError problem = DosError::None;
        bool reading = false;  // the problem was the source's, not the target's
    };

    bool fail(const std::string& why) {
        out_(why + copiedLine(copied_));
        return false;
    }

    // Every source file, in order.
    bool findSources() {
        for (const auto& s : plan_.sources) {
            std::string pattern = isDirectory(dos_, s) ? joinPath(s, "*.*") : s;
            wildcards_ = wildcards_ || hasWildcards(pattern) || pattern != s;
            std::string dir = splitDirectory(pattern).first;
            DiskTransferArea dta;
            std::size_t before = sources_.size();
            for (DosError e = dos_.findFirst(pattern, 0, dta); e == DosError::None;
                 e = dos_.findNext(dta))
                sources_.push_back({dir + dta.name(), dta.name(), dta.size()});
            if (sources_.size() == before && plan_.sources.size() == 1)
                return fail("File not found - " + upperAscii(s) + "\n");
        }
        return true;
    }

    void chooseTargets() {
        joined_ = plan_.sources.size() > 1;
        dest_ = plan_.destination.empty() ? std::string(".") : plan_.destination;
        destIsDir_ = isDirectory(dos_, dest_) || dest_.back() == ':';
        // Many files into one name make one file of them all, as DOS does.
        if (!destIsDir_ && wildcards_ && !hasWildcards(dest_)) joined_ = true;
        binary_ = plan_.binary || (!joined_ && !plan_.ascii);
        for (const auto& s : sources_) joinedSize_ += s.size;
    }

    std::string targetOf(const Source& s) const {
        if (joined_) return destIsDir_ ? joinPath(dest_, sources_.front().name) : dest_;
        if (destIsDir_) return joinPath(dest_, s.name);
        if (hasWildcards(dest_)) {
            auto [dir, base] = splitDirectory(dest_);
            return dir + applyWildcards(s.name, upperAscii(base));
        }
        return dest_;
    }

    std::string failure(DosError e, std::string_view path, bool writing) {
        if (e == DosError::DiskFull) return "Insufficient disk space\n";
        if (isDeviceError(e)) {
            auto r = dos_.resolve(path);
            return deviceErrorText(e, r ? r.value.drive : dos_.currentDrive(), writing);
        }
        if (!writing) return "File not found - " + upperAscii(path) + "\n";
        return "File creation error\n";
    }

    bool copySource(std::size_t i) {
        const Source& s = sources_[i];
        std::string target = targetOf(s);
        if (wildcards_ || joined_) out_(upperAscii(s.path) + "\n");
        // "COPY A+B A" appends to A.
        if (joined_ && i == 0 && dos_.sameFile(s.path, target)) return appendTo(target);
        if (!joined_ && dos_.sameFile(s.path, target))
            return fail("File cannot be copied onto itself\n");
        if (joined_ && joinedOut_ && dos_.sameFile(s.path, joinedOut_->path)) return true;
        auto in = dos_.open(s.path, OpenMode::Read);
        if (!in) {
            out_(failure(in.error, s.path, false));
            return true;
        }
        auto written = dos_.fileTime(in.value);
        Output single;
        if (!joined_ || !joinedOut_) {
            auto made = dos_.createWhole(target, [&] { return joined_ ? joinedSize_ : s.size; });
            if (!made) {
                dos_.close(in.value);
                return fail(failure(made.error, target, true));
            }
            single = Output{made.value, target};
            if (joined_) joinedOut_ = single;
        }
        const Output& o = joined_ ? *joinedOut_ : single;
        Transfer t = copyBytes(in.value, o.file.handle);
        dos_.close(in.value);
        if (t.problem != DosError::None) {
            // A copy cut short leaves what was there before, never a half-written file.
            abandon(o);
            return fail(failure(t.problem, t.reading ? s.path : o.path, !t.reading));
        }
        if (joined_) return true;
        if (written) (void)dos_.setFileTime(o.file.handle, written.value);
        if (DosError e = finished(o); e != DosError::None) return fail(failure(e, o.path, true));
        ++copied_;
        return true;
    }

    bool appendTo(const std::string& target) {
        auto h = dos_.open(target, OpenMode::ReadWrite);
        if (!h) return fail(failure(h.error, target, true));
        (void)dos_.seek(h.value, 0, SeekOrigin::End);
        joinedOut_ = Output{{h.value, true}, target, true};
        return true;
    }

    // The source's bytes onto the output; a text copy stops at its Ctrl-Z.
    Transfer copyBytes(std::uint16_t in, std::uint16_t out) {
        for (bool done = false; !done;) {
            auto n = dos_.read(in, buffer_);
            if (!n) return {n.error, true};
            std::size_t count = n.value;
            if (count == 0) break;
            if (!binary_) {
                for (std::size_t k = 0; k < count; ++k)
                    if (buffer_[k] == std::byte{0x1A}) {
                        count = k;
                        done = true;
                        break;
                    }
            }
            auto w = dos_.write(out, std::span(buffer_).first(count));
            if (!w || w.value < count) return {w ? DosError::DiskFull : w.error, false};
        }
        return {};
    }

    bool finishJoined() {
        if (!binary_) {
            std::array<std::byte, 1> eof{std::byte{0x1A}};
            (void)dos_.write(joinedOut_->file.handle, eof);
        }
        if (DosError e = finished(*joinedOut_); e != DosError::None)
            return fail(failure(e, joinedOut_->path, true));
        copied_ = 1;
        return true;
    }

    void abandon(const Output& o) {
        dos_.close(o.file.handle);  // a replacement not finished is discarded
        if (o.file.inPlace && !o.appending) (void)dos_.deleteFile(o.path);
    }

    DosError finished(const Output& o) {
        DosError e = o.appending ? dos_.close(o.file.handle) : dos_.finishWhole(o.file);
        if (e != DosError::None && o.file.inPlace && !o.appending) (void)dos_.deleteFile(o.path);
        return e;
    }

    Dos& dos_;
    const CopyPlan& plan_;
    std::function<void(std::string_view)> out_;
    std::vector<Source> sources_;
    bool wildcards_ = false;
    bool joined_ = false;
    bool destIsDir_ = false;
    bool binary_ = false;
    std::string dest_;
    std::uint64_t joinedSize_ = 0;
    std::optional<Output> joinedOut_;
    int copied_ = 0;
    std::array<std::byte, ChunkSize> buffer_{};
};

}  // namespace

std::optional<std::string> CommandInterpreter::typedUntilCtrlZ() {
    std::string text;
    while (auto line = inputLine()) {
        if (auto z = line->find('\x1a'); z != std::string::npos) {
            text += line->substr(0, z);
            return text;
        }
        text += *line + "\r\n";
    }
    return std::nullopt;  // the input ended first: nothing is copied
}

std::optional<CommandInterpreter::Step> CommandInterpreter::copyWithDevice(
    const std::vector<std::string>& sources, const std::string& destination) {
    using Kind = DosDevice::Kind;
    DosDevice to = dosDevice(destination);
    DosDevice from = sources.size() == 1 ? dosDevice(sources.front()) : DosDevice{};
    if (to.kind == Kind::None && from.kind == Kind::None) return std::nullopt;
    std::string text;
    if (from.kind == Kind::Con) {
        // Lines typed until Ctrl+Z, which ends the copy as end of file.
        auto typed = typedUntilCtrlZ();
        if (!typed) {
            out(copiedLine(0));
            return Step::Failed;
        }
        text = *typed + '\x1a';
    } else if (from.kind != Kind::None && from.kind != Kind::Nul) {
        out("Read fault error reading device " + from.name + "\n" + copiedLine(0));
        return Step::Failed;
    } else {
        for (const auto& s : sources) {
            if (dosDevice(s).kind == Kind::Nul) continue;
            auto bytes = hasWildcards(s) ? std::nullopt : readDosFile(dos_, s);
            if (!bytes) {
                out("File not found - " + upperAscii(s) + "\n" + copiedLine(0));
                return Step::Failed;
            }
            text += *bytes;
        }
    }
    if (to.kind == Kind::Con) {
        out(text.substr(0, text.find('\x1a')));
    } else if (to.kind == Kind::Printer || to.kind == Kind::Serial) {
        if (auto failed = sendToDevice(settings_, to, text); !failed.empty()) {
            out(failed + "\n" + copiedLine(0));
            return Step::Failed;
        }
    } else if (to.kind == Kind::None) {
        std::string target = destination.empty() || isDirectory(dos_, destination)
                                 ? joinPath(destination.empty() ? "." : destination, from.name)
                                 : destination;
        if (dos_.replaceFile(target, std::as_bytes(std::span(text))) != DosError::None) {
            out("File creation error\n" + copiedLine(0));
            return Step::Failed;
        }
    }
    out(copiedLine(1));
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::copyCommand(const std::string& tail) {
    auto plan = planCopy(tail);
    if (!plan) {
        out(splitWords(tail).empty() ? "Required parameter missing\n" : "Too many parameters\n");
        return Step::Failed;
    }
    if (auto step = copyWithDevice(plan->sources, plan->destination)) return *step;
    CopyJob job(dos_, *plan, [this](std::string_view text) { out(text); });
    return job.run() ? Step::Next : Step::Failed;
}

}  // namespace pc::command
