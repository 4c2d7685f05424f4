/*
 * Translates between the host's terms and DOS's: errno values become DOS error codes, and host
 * times become packed DOS dates and times and back. The functions keep no state and can be called
 * in any order. A round trip through the two time functions loses odd seconds and clamps years
 * outside 1980 to 2107.
 */
#include "pc/dos/host_errors.h"

#include <cerrno>

namespace pc {

// The operation matters for two errnos only: ENOENT is a missing file for a lookup but a missing
// path otherwise, and EIO is a write fault for writes but a read fault for lookups and reads.
DosError dosErrorFromErrno(int err, HostOp op) {
    switch (err) {
        case 0:
            return DosError::None;
        case ENOENT:
            return op == HostOp::Lookup ? DosError::FileNotFound : DosError::PathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DosError::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EEXIST:
        case ENOTEMPTY:
        case EBUSY:
        case EINVAL:
        case EBADF:
            return DosError::AccessDenied;
        case EMFILE:
        case ENFILE:
            return DosError::TooManyOpenFiles;
        case EXDEV:
            return DosError::NotSameDevice;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return DosError::DiskFull;
        case ETXTBSY:
            return DosError::SharingViolation;
        case EAGAIN:
            return DosError::LockViolation;
        case EROFS:
            return DosError::WriteProtected;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return DosError::DriveNotReady;
        case EIO:
            return op == HostOp::Write ? DosError::WriteFault : DosError::ReadFault;
        default:
            return DosError::GeneralFailure;
    }
}

DosFileTime dosTimeFromHost(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) return DosFileTime{(0 << 9) | (1 << 5) | 1, 0};
    // The year field has seven bits counted from 1980, so 127 (tm_year 207) is the last that fits.
    if (tm.tm_year > 207) {
        return DosFileTime{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
    }
    DosFileTime out;
    // 17 May 2024, 13:45:31 packs to date 44<<9 | 5<<5 | 17 = 0x58B1 and time 13<<11 | 45<<5 | 15
    // = 0x6DAF; the odd second is dropped.
    out.date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    out.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return out;
}

std::time_t hostTimeFromDos(DosFileTime t) {
    std::tm tm{};
    tm.tm_year = 80 + (t.date >> 9);
    // DOS counts months from 1 and tm from 0. A month or day of 0 in the packed date is not
    // rejected: mktime normalizes it into the preceding month or year.
    tm.tm_mon = ((t.date >> 5) & 0x0F) - 1;
    tm.tm_mday = t.date & 0x1F;
    tm.tm_hour = t.time >> 11;
    tm.tm_min = (t.time >> 5) & 0x3F;
    tm.tm_sec = (t.time & 0x1F) * 2;
    // A negative value makes mktime work out whether daylight saving time applied on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace pc
