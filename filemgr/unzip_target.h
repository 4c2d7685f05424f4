#pragma once
// Where PKUNZIP's members go: a directory of a host drive, written through libarchive's disk
// writer with its secure-extraction checks and member names as they stand, or a directory of
// a diskette image, written through DOS with 8.3 names.

#include <archive.h>
#include <archive_entry.h>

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
    // Writes the current member's data; a failure leaves no partial file.
    virtual UnzipExit file(const std::vector<std::string>& parts, archive* in, archive_entry* e,
                           std::string& why) = 0;
};

// The target for a DOS directory path, or nothing (with why) when it cannot be reached.
std::unique_ptr<UnzipTarget> OpenUnzipTarget(pc::Dos& dos, std::string_view target,
                                             std::string& why);

}  // namespace filemgr
