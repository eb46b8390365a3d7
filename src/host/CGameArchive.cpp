/*
 * Finds and builds games that come as one file: a plain zip, or a zip appended to a copy of the
 * runtime and followed by a 16-byte trailer (the archive's length in 8 little-endian bytes, then
 * the mark). openZip and openFused fill an SGameArchive with the file's path and the archive's
 * offset and size; then findRoot opens those bytes through openBytes as a zip and records which
 * folder holds the main script. fuse writes that layout: runtime bytes, zip bytes, trailer, after
 * which the output is made executable. copyCompanions copies the runtime's DLLs and licence file
 * beside the output.
 */
#include "host/CGameArchive.h"

#include "core/ByteOrder.h"
#include "io/CLimitReadFile.h"
#include "io/CReadFile.h"
#include "io/CWriteFile.h"
#include "io/CZipReader.h"
#include "io/FileSystemCalls.h"
#include "platform/COSOperator.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace pellora
{
namespace
{

using zu::core::CString;

// A fused executable ends with the archive's length (8 bytes, little-endian)
// and this mark.
constexpr char kFuseMark[8] = {'P', 'E', 'L', 'L', 'O', 'R', 'A', 'Z'};
// Eight length bytes plus the eight mark bytes; the trailer is always the file's last 16 bytes.
constexpr int32_t kTrailerSize = 16;
// The entry that makes a zip a game, either at the archive's root or one folder below it.
const char* const kMain = "pellora/main.lua";

// Copies the whole of `from` to `to`; false on a short read or write.
bool copyAll(zu::io::IReadFile* from, zu::io::IWriteFile* to)
{
    // Copies 64 KiB at a time: a 100000-byte file goes as 65536 and then 34464 bytes.
    std::vector<uint8_t> buffer(1 << 16);
    from->seek(0);
    for (int32_t left = from->getSize(); left > 0;)
    {
        const int32_t chunk = left < int32_t(buffer.size()) ? left : int32_t(buffer.size());
        // A short read or write on either side ends the copy with false, and whatever was already
        // written stays in the output.
        if (from->read(buffer.data(), uint32_t(chunk)) != chunk ||
            to->write(buffer.data(), uint32_t(chunk)) != chunk)
            return false;
        left -= chunk;
    }
    return true;
}

// The folder part of a path, with its separator; "" for a bare name.
CString folderOf(const CString& path)
{
    // Either separator counts: "bin/pellora.exe" gives "bin/", and "pellora.exe" gives "".
    const size_t slash = path.str().find_last_of("/\\");
    return slash == CString::npos ? CString() : path.substr(0, slash + 1);
}

// A runtime's companion: a DLL it loads, or the licences that go with them.
bool isCompanion(const CString& name)
{
    // The name is compared in lower case, so "LICENSES.txt" and "audio.DLL" both match; a name of
    // just ".dll" is too short to count.
    std::string lower = name.str();
    for (char& c : lower)
        c = char(tolower(static_cast<unsigned char>(c)));
    return lower == "licenses.txt" ||
           (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0);
}

// Copies one file whole; it is false when either side cannot be opened or copyAll fails, and it
// drops both files on every path.
bool copyFile(const CString& from, const CString& to)
{
    kelvo::io::CReadFile* in = kelvo::io::CReadFile::create(from);
    // The target is created only once the source has opened, so a missing source never creates or
    // truncates the target.
    kelvo::io::CWriteFile* out = in ? kelvo::io::CWriteFile::create(to, false) : nullptr;
    const bool copied = out && copyAll(in, out);
    if (out)
        out->drop();
    if (in)
        in->drop();
    return copied;
}

} // namespace

bool CGameArchive::openZip(const CString& path, SGameArchive& out, CString& error)
{
    kelvo::io::CReadFile* file = kelvo::io::CReadFile::create(path);
    if (!file)
    {
        error = "cannot open " + path;
        return false;
    }
    out.path = path;
    out.offset = 0;
    // A plain zip starts at 0 and spans its whole file, so openBytes can hand out the file itself
    // without a window.
    out.size = file->getSize();
    file->drop();
    return findRoot(out, error);
}

// Returns 0 (no mark, or the file cannot be read), -1 (a mark with an impossible length) or the
// archive's length; total is set whenever the file opens.
int64_t CGameArchive::readFuseTrailer(const CString& executable, int64_t& total)
{
    kelvo::io::CReadFile* file = kelvo::io::CReadFile::create(executable);
    if (!file)
        return 0;
    uint8_t trailer[kTrailerSize] = {};
    total = file->getSize();
    const bool read = total >= kTrailerSize && file->seek(int32_t(total - kTrailerSize)) &&
                      file->read(trailer, kTrailerSize) == kTrailerSize;
    file->drop();
    if (!read || memcmp(trailer + 8, kFuseMark, sizeof kFuseMark) != 0)
        return 0;
    // The low half comes first and then the high half, in the order fuse writes them.
    const int64_t size =
        int64_t(zu::core::readLE32(trailer)) | int64_t(zu::core::readLE32(trailer + 4)) << 32;
    // A mark with a length that cannot be right still marks a fused game.
    return size > 0 && size <= total - kTrailerSize ? size : -1;
}

// A damaged trailer (-1) also counts as fused here, since only 0 means there is no mark.
bool CGameArchive::hasFusedGame(const CString& executable)
{
    int64_t total = 0;
    return readFuseTrailer(executable, total) != 0;
}

bool CGameArchive::openFused(const CString& executable, SGameArchive& out, CString& error)
{
    int64_t total = 0;
    const int64_t size = readFuseTrailer(executable, total);
    // When there is no mark, it returns false and leaves error untouched, so callers can tell "no
    // game" from "broken game".
    if (size == 0)
        return false;
    if (size < 0)
    {
        error = "the game appended to " + executable + " is damaged";
        return false;
    }
    out.path = executable;
    // The archive ends where the trailer begins: a 1000-byte executable whose trailer says 200
    // puts the archive at 1000 - 16 - 200 = 784.
    out.offset = total - kTrailerSize - size;
    out.size = size;
    return findRoot(out, error);
}

zu::io::IReadFile* CGameArchive::openBytes(const SGameArchive& archive)
{
    kelvo::io::CReadFile* file = kelvo::io::CReadFile::create(archive.path);
    // When the archive is the whole file, that file is returned itself; otherwise a window over
    // offset and size is returned.
    if (!file || (archive.offset == 0 && archive.size == file->getSize()))
        return file;
    zu::io::IReadFile* window = new kelvo::io::CLimitReadFile(
        file, int32_t(archive.offset), int32_t(archive.size), archive.path);
    // This function's own reference is dropped; the returned window is the caller's to drop.
    file->drop();
    return window;
}

bool CGameArchive::findRoot(SGameArchive& archive, CString& error)
{
    zu::io::IReadFile* bytes = openBytes(archive);
    // The file system lists the members when it mounts the archive.
    kelvo::io::CZipReader* zip = bytes ? kelvo::io::CZipReader::create(bytes, false) : nullptr;
    if (bytes)
        bytes->drop();
    if (!zip)
    {
        error = archive.path + " is not a zip archive";
        return false;
    }
    // The common layout is checked first: the main script at the archive's root, with root left as
    // "".
    bool found = zip->hasFile(kMain);
    archive.root = CString();
    // Zipped from outside the game folder: one folder at the root holds it.
    for (int32_t i = 0; !found && i < zip->getFileCount(); ++i)
    {
        const CString& name = zip->getEntry(i).fullName;
        const size_t slash = name.find('/');
        // The first folder name must not be empty and the rest must equal the main path exactly;
        // "mygame/pellora/main.lua" gives root "mygame". The first match wins, and deeper nesting
        // is not searched.
        if (slash != CString::npos && slash > 0 && name.substr(slash + 1) == kMain)
        {
            archive.root = name.substr(0, slash);
            found = true;
        }
    }
    zip->drop();
    if (!found)
        error = archive.path + " holds no " + kMain +
                ": zip the game folder's contents (pellora/main.lua at the archive's root), "
                "or the game folder itself";
    return found;
}

bool CGameArchive::fuse(const CString& executable, const CString& zip, const CString& output,
                        CString& error)
{
    SGameArchive archive;
    // The zip is checked before any output file is created, so a bad zip leaves no output behind.
    if (!openZip(zip, archive, error))
        return false;
    kelvo::io::CReadFile* runtime = kelvo::io::CReadFile::create(executable);
    kelvo::io::CReadFile* game = kelvo::io::CReadFile::create(zip);
    kelvo::io::CWriteFile* out = runtime && game ? kelvo::io::CWriteFile::create(output, false)
                                                 : nullptr;
    bool written = false;
    if (out)
    {
        // A fused executable given as the runtime keeps only its runtime part.
        SGameArchive inner;
        CString ignored;
        // openFused's offset is where an appended game starts, which is also the length of the
        // runtime in front of it. Fusing an already fused file therefore replaces its game instead
        // of stacking a second one.
        const int32_t runtimeSize = openFused(executable, inner, ignored)
                                        ? int32_t(inner.offset)
                                        : runtime->getSize();
        auto* runtimePart = new kelvo::io::CLimitReadFile(runtime, 0, runtimeSize, executable);
        uint8_t trailer[kTrailerSize];
        const uint64_t size = uint64_t(game->getSize());
        zu::core::writeLE32(trailer, uint32_t(size));
        zu::core::writeLE32(trailer + 4, uint32_t(size >> 32));
        memcpy(trailer + 8, kFuseMark, sizeof kFuseMark);
        // The order matters: readFuseTrailer looks for the game from the file's end, so the
        // trailer has to come last.
        written = copyAll(runtimePart, out) && copyAll(game, out) &&
                  out->write(trailer, kTrailerSize) == kTrailerSize;
        runtimePart->drop();
    }
    if (out)
        out->drop();
    if (game)
        game->drop();
    if (runtime)
        runtime->drop();
    if (!written)
    {
        error = "could not write " + output;
        return false;
    }
    // This runs only after every file has been dropped.
    if (!kelvo::COSOperator::makeExecutable(output))
    {
        error = "could not make " + output + " executable";
        return false;
    }
    return true;
}

bool CGameArchive::copyCompanions(const CString& executable, const CString& output,
                                  std::vector<CString>& copied, CString& error)
{
    const CString from = folderOf(executable);
    const CString to = folderOf(output);
    std::vector<kelvo::io::os::SFolderEntry> entries;
    // A folder that cannot be listed is not an error. For a bare executable name the current
    // folder is listed, and source is then just the name.
    if (!kelvo::io::os::listFolder(from.empty() ? CString(".") : from, entries))
        return true;
    for (const kelvo::io::os::SFolderEntry& entry : entries)
    {
        if (entry.isDirectory || !isCompanion(entry.name))
            continue;
        const CString source = from + entry.name;
        const CString target = to + entry.name;
        // Writing a file over itself would empty it.
        if (kelvo::io::os::sameFile(source, target))
            continue;
        if (!copyFile(source, target))
        {
            error = "could not copy " + source + " to " + target;
            return false;
        }
        // Only files that were actually written are reported; a skipped copy onto itself is not.
        copied.push_back(entry.name);
    }
    return true;
}

} // namespace pellora
