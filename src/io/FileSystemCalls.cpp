/*
 * Wraps the operating-system file and folder calls behind UTF-8 CString paths, converting to a
 * std::filesystem path on each call and reporting failure as false, null or a fallback value
 * instead of throwing.
 */
#include "io/FileSystemCalls.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

namespace kelvo::io::os
{
namespace
{

namespace fs = std::filesystem;

fs::path toPath(const zu::core::CString& path)
{
    // u8path reads the bytes as UTF-8 whatever the platform's narrow encoding is.
    return fs::u8path(path.data(), path.data() + path.size());
}

zu::core::CString fromPath(const fs::path& path)
{
    return zu::core::CString(path.u8string());
}

} // namespace

FILE* openFile(const zu::core::CString& path, const char* mode)
{
#ifdef _WIN32
    // The mode is widened byte by byte, which is enough for ASCII modes such as "rb".
    const std::wstring wideMode(mode, mode + strlen(mode));
    return _wfopen(toPath(path).c_str(), wideMode.c_str());
#else
    return fopen(path.c_str(), mode);
#endif
}

bool isRegularFile(FILE* file, int64_t& lastModified)
{
#ifdef _WIN32
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
#endif
    lastModified = int64_t(info.st_mtime);
    return true;
}

bool isFolder(const zu::core::CString& path)
{
    // The error_code overloads do not throw; any failure here reads as false.
    std::error_code error;
    return fs::is_directory(toPath(path), error);
}

bool exists(const zu::core::CString& path)
{
    std::error_code error;
    return fs::exists(toPath(path), error);
}

bool makeFolder(const zu::core::CString& path)
{
    std::error_code error;
    // Also false when the folder already exists, since nothing was created.
    return fs::create_directory(toPath(path), error);
}

bool sameFile(const zu::core::CString& a, const zu::core::CString& b)
{
    std::error_code error;
    // False when either path does not exist.
    return fs::equivalent(toPath(a), toPath(b), error);
}

zu::core::CString currentFolder()
{
    std::error_code error;
    fs::path path = fs::current_path(error);
    // "." stands in when the working folder cannot be read.
    return error ? zu::core::CString(".") : fromPath(path);
}

bool changeFolder(const zu::core::CString& path)
{
    std::error_code error;
    fs::current_path(toPath(path), error);
    return !error;
}

bool listFolder(const zu::core::CString& path, std::vector<SFolderEntry>& entries)
{
    std::error_code error;
    fs::directory_iterator it(toPath(path), error);
    if (error) return false;
    // Like a directory read on every platform: the folder and its parent first.
    entries.push_back({".", true, 0});
    entries.push_back({"..", true, 0});
    for (const fs::directory_entry& item : it)
    {
        SFolderEntry entry;
        entry.name = fromPath(item.path().filename());
        std::error_code itemError;
        // An entry whose type cannot be read counts as a file, and one whose size cannot be read
        // gets size 0.
        entry.isDirectory = item.is_directory(itemError);
        if (!entry.isDirectory)
        {
            const uintmax_t size = item.file_size(itemError);
            entry.size = itemError ? 0 : int64_t(size);
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace kelvo::io::os
