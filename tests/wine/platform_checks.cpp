// The Windows seams of the platform layer, run under Wine:
//   pellora-platform-checks KEY   the OS services (registry values under
//                                 HKEY_CURRENT_USER\KEY in the real registry,
//                                 the folders, the system's description),
//                                 UTF-16 paths through the file system and the
//                                 command line, and sockets on 127.0.0.1
// Prints one line per failed check and exits with 1 when any failed; prints
// "registry KEY\VALUE=N" for the runner to read back with reg.exe.
#include "WineCheck.h"
#include "core/Utf16.h"
#include "io/CReadFile.h"
#include "io/CWriteFile.h"
#include "io/FileSystemCalls.h"
#include "net/CSocket.h"
#include "platform/COSOperator.h"
#include "platform/CommandLine.h"
#include "platform/FilePaths.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void registry(kelvo::COSOperator& os, const zu::core::CString& key)
{
    // A value written is there to read, in the current user's real registry.
    CHECK(os.setRegistryValue(true, key, "Volume", 75) == 0);
    CHECK(os.getRegistryValue(true, key, "Volume") == 75);
    CHECK(os.setRegistryValue(true, key, "Negative", -5) == 0);
    CHECK(os.getRegistryValue(true, key, "Negative") == -5);
    // A value that is not there reads as 0 and is not made.
    CHECK(os.getRegistryValue(true, key, "Missing") == 0);
    HKEY opened = nullptr;
    const std::wstring wide = zu::core::toWide(key);
    CHECK(RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS);
    if (opened)
    {
        CHECK(RegQueryValueExW(opened, L"Missing", nullptr, nullptr, nullptr, nullptr) ==
              ERROR_FILE_NOT_FOUND);
        RegCloseKey(opened);
    }
    printf("registry %s\\Volume=%d\n", key.c_str(), os.getRegistryValue(true, key, "Volume"));
}

void folders(kelvo::COSOperator& os)
{
    const std::string exe = os.getExecutablePath().str();
    const std::string folder = os.getExecutableFolder().str();
    CHECK(endsWith(exe, "\\pellora-platform-checks.exe"));
    // The executable's folder with forward slashes and one trailing slash.
    CHECK(folder.find('\\') == std::string::npos && endsWith(folder, "/"));
    CHECK(exe.size() > folder.size());
    const std::string appData = os.getAppDataFolder("a/b").str();
    CHECK(endsWith(appData, "/AppData/Roaming/a/b") && appData.find('\\') == std::string::npos);
    CHECK(endsWith(os.getTempFolder().str(), "/"));
    const std::string system = os.getOperatingSystemVersion().str();
    CHECK(system.compare(0, 18, "Microsoft Windows ") == 0 &&
          system.find(" (build ") != std::string::npos && endsWith(system, ", 64-bit"));
    printf("system: %s\n", system.c_str());
}

// A file whose name is not in any ANSI code page, written and read through
// the engine's files, found by the folder listing and by findPath.
void widePaths(const std::string& folder)
{
    const std::string name = folder + "/\xce\xb1\xce\xb2\xce\xb3-\xe6\x97\xa5\xe6\x9c\xac.txt";
    kelvo::io::CWriteFile* out = kelvo::io::CWriteFile::create(name.c_str(), false);
    CHECK(out);
    if (!out) return;
    CHECK(out->write("wide", 4) == 4);
    out->drop();
    kelvo::io::CReadFile* in = kelvo::io::CReadFile::create(name.c_str());
    CHECK(in && in->getSize() == 4);
    if (in) in->drop();
    std::vector<kelvo::io::os::SFolderEntry> entries;
    CHECK(kelvo::io::os::listFolder(folder.c_str(), entries));
    bool listed = false;
    for (const auto& entry : entries)
        listed = listed || entry.name == "\xce\xb1\xce\xb2\xce\xb3-\xe6\x97\xa5\xe6\x9c\xac.txt";
    CHECK(listed);
    zu::core::CString absolute;
    bool isFolder = true;
    CHECK(kelvo::platform::findPath(name.c_str(), absolute, isFolder) && !isFolder);
    CHECK(DeleteFileW(zu::core::toWide(absolute).c_str()));
}

// A listener and a client on 127.0.0.1 through Windows Sockets.
void sockets()
{
    uint32_t loopback = 0;
    CHECK(kelvo::net::CSocket::resolveIPv4("127.0.0.1", loopback));
    kelvo::net::CSocket listener;
    uint16_t port = 0;
    for (uint16_t candidate = 47310; candidate < 47330 && !port; ++candidate)
        if (listener.listen(loopback, candidate, 4)) port = candidate;
    CHECK(port != 0);
    if (!port) return;
    // A second listener may not take a port in use.
    kelvo::net::CSocket second;
    CHECK(!second.listen(loopback, port, 4));
    std::thread accepting([&] {
        kelvo::net::CSocket peer = listener.accept();
        char buffer[5] = {};
        CHECK(peer.isOpen() && peer.receive(buffer, 4) == 4 && !strcmp(buffer, "ping"));
        CHECK(peer.sendAll("pong", 4) == 4);
    });
    kelvo::net::CSocket client;
    uint32_t address = 0;
    CHECK(kelvo::net::CSocket::resolveIPv4("localhost", address) && address == loopback);
    CHECK(client.connect(address, port));
    CHECK(client.sendAll("ping", 4) == 4);
    char reply[5] = {};
    CHECK(client.receive(reply, 4) == 4 && !strcmp(reply, "pong"));
    accepting.join();
    // The other end gone: a receive ends, no signal or crash.
    CHECK(client.receive(reply, 4) == 0);
    CHECK(!kelvo::net::CSocket::hostName().empty());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        printf("usage: pellora-platform-checks REGISTRY_KEY FOLDER [ARGUMENT]\n");
        return 2;
    }
    // The command line arrives as UTF-8 whatever the code page.
    const std::vector<std::string> arguments = kelvo::platform::commandLineArguments(argc, argv);
    CHECK(arguments.size() == size_t(argc));
    if (argc > 3) CHECK(arguments[3] == "\xc3\xa9t\xc3\xa9-\xe6\x97\xa5");
    kelvo::COSOperator os(kelvo::COSOperator::describeSystem());
    registry(os, arguments[1]);
    folders(os);
    widePaths(arguments[2]);
    sockets();
    printf(g_failures ? "%d checks failed\n" : "all checks passed\n", g_failures);
    return g_failures ? 1 : 0;
}
