#include "pc/dos/dos_types.h"

namespace pc {

std::string describe(DosError e) {
    switch (e) {
        case DosError::None:
            return "No error";
        case DosError::InvalidFunction:
            return "Invalid function";
        case DosError::FileNotFound:
            return "File not found";
        case DosError::PathNotFound:
            return "Path not found";
        case DosError::TooManyOpenFiles:
            return "Too many open files";
        case DosError::AccessDenied:
            return "Access denied";
        case DosError::InvalidHandle:
            return "Invalid handle";
        case DosError::InvalidAccess:
            return "Invalid access code";
        case DosError::InvalidDrive:
            return "Invalid drive";
        case DosError::RemoveCurrentDirectory:
            return "Attempt to remove current directory";
        case DosError::NotSameDevice:
            return "Not same device";
        case DosError::NoMoreFiles:
            return "No more files";
        case DosError::WriteProtected:
            return "Write protect error";
        case DosError::UnknownUnit:
            return "Invalid unit";
        case DosError::DriveNotReady:
            return "Disk not ready";
        case DosError::UnknownCommand:
            return "Invalid device request";
        case DosError::CrcError:
            return "Data error";
        case DosError::BadRequestLength:
            return "Invalid device request parameters";
        case DosError::SeekError:
            return "Seek error";
        case DosError::UnknownMedia:
            return "Invalid media type";
        case DosError::SectorNotFound:
            return "Sector not found";
        case DosError::OutOfPaper:
            return "Printer out of paper";
        case DosError::WriteFault:
            return "Write fault";
        case DosError::ReadFault:
            return "Read fault";
        case DosError::GeneralFailure:
            return "General failure";
        case DosError::SharingViolation:
            return "Sharing violation";
        case DosError::LockViolation:
            return "Lock violation";
        case DosError::DiskFull:
            return "Insufficient disk space";
        case DosError::FileExists:
            return "File exists";
        case DosError::CannotMake:
            return "Cannot make directory entry";
        case DosError::BadFileName:
            return "Invalid file name";
    }
    return "Error " + std::to_string(static_cast<unsigned>(e));
}

}  // namespace pc
