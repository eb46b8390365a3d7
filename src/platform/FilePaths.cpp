#include "platform/FilePaths.h"

#include <filesystem>
#include <system_error>

namespace kelvo::platform
{

bool findPath(const char* path, zu::core::CString& absolute, bool& isFolder)
{
    namespace fs = std::filesystem;
    if (!path || !*path)
        return false;
    // UTF-8 in and out, wide at the system calls on Windows.
    std::error_code error;
    const fs::path resolved = fs::canonical(fs::u8path(path), error);
    if (error)
        return false;
    const fs::file_status status = fs::status(resolved, error);
    if (error || !fs::exists(status))
        return false;
    absolute = zu::core::CString(resolved.u8string());
    isFolder = fs::is_directory(status);
    return true;
}

} // namespace kelvo::platform
