#pragma once
// Where PKUNZIP's members go: a directory of a host drive, written through libarchive's disk
// writer with its secure-extraction checks and member names as they stand, or a directory of
// a diskette image, written through DOS with 8.3 names.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filemgr/pkunzip.h"

namespace filemgr {

class UnzipTarget {
  public:
    virtual ~UnzipTarget() = default;
    // The name the member gets there, as the user is shown it.
    virtual std::string shown(const std::vector<std::string>& parts) const = 0;
    virtual bool fileExists(const std::vector<std::string>& parts) = 0;
    virtual UnzipExit directory(const std::vector<std::string>& parts, std::string& why) = 0;
    // Writes the current member's data beside the name it is to have and puts it there only
    // when whole: a failure leaves no partial file and an existing one as it was. Every
    // libarchive warning on the data (a CRC or size that does not match) is a failure, and so
    // is a member that grows past `limit` bytes.
    virtual UnzipExit file(const std::vector<std::string>& parts, archive* in, archive_entry* e,
                           std::uint64_t limit, std::string& why) = 0;
};

// The data blocks of the current member, each handed to put (false stops with why set by it);
// Damaged with libarchive's reason on any warning or failure, Skipped past limit bytes.
UnzipExit ReadMemberData(archive* in, std::uint64_t limit, std::string& why,
                         const std::function<bool(const void*, std::size_t, la_int64_t)>& put);

// The target for a DOS directory path, or nothing (with why) when it cannot be reached.
std::unique_ptr<UnzipTarget> OpenUnzipTarget(pc::Dos& dos, std::string_view target,
                                             std::string& why);

}  // namespace filemgr
