// The operating-system services of a POSIX system (COSOperator.cpp holds
// what every system shares).
#include "platform/COSOperator.h"

#include "core/Output.h"
#include "platform/CRegistryFile.h"

#include <cstdlib>
#include <fstream>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so that children inherit this process's environment.
extern char** environ;

namespace kelvo
{
namespace
{

// A variable that is set but empty counts as unset.
zu::core::CString envOr(const char* name, const zu::core::CString& fallback)
{
    const char* value = getenv(name);
    return (value && *value) ? zu::core::CString(value) : fallback;
}

zu::core::CString homeFolder() { return envOr("HOME", "/tmp"); }

// Starts a program found on PATH with the given arguments, without a shell.
// Children are reaped by a SIGCHLD-free waitpid(WNOHANG) sweep on each call.
void spawn(const std::vector<std::string>& argv)
{
    // Reaps, without blocking, any children that have already ended so that they do not stay as
    // zombies. Children that end later wait until the next spawn.
    while (waitpid(-1, nullptr, WNOHANG) > 0)
    {
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    // posix_spawnp searches PATH. Only a non-zero result is logged; the child's exit status is
    // never read.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        zu::core::zuLog(zu::core::ELL_ERROR, "Could not start %s", args[0]);
}

} // namespace

zu::core::CString COSOperator::findExecutablePath()
{
    char path[PATH_MAX];
    // readlink does not terminate the text, so n bytes are copied; a failure gives an empty path.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? zu::core::CString(path, static_cast<size_t>(n)) : zu::core::CString();
}

bool COSOperator::makeExecutable(const zu::core::CString& path)
{
    // Owner read/write/execute, and read/execute for group and others.
    return chmod(path.c_str(), 0755) == 0;
}

zu::core::CString COSOperator::describeSystem()
{
    // "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 (x86_64)"
    std::string text;
    std::ifstream release("/etc/os-release");
    // When several PRETTY_NAME lines appear, the last one wins. Its surrounding quotes are
    // stripped, but escapes inside are left as they are.
    for (std::string line; std::getline(release, line);)
        if (line.compare(0, 12, "PRETTY_NAME=") == 0)
        {
            text = line.substr(12);
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
        }
    struct utsname name;
    if (uname(&name) == 0)
        text += (text.empty() ? "" : ", ") + std::string(name.sysname) + " " + name.release +
                " (" + name.machine + ")";
    return text;
}

zu::core::CString COSOperator::getComputerName()
{
    char name[256] = {};
    m_computerName = "Computer";
    // The zeroed buffer and the size minus one keep a terminator even after truncation. An empty
    // name falls back to "Computer".
    if (gethostname(name, sizeof name - 1) == 0 && name[0])
        m_computerName = name;
    return m_computerName;
}

zu::core::CString COSOperator::registryPath() const
{
    // One text file under the app-data folder stands in for the registry of both hives.
    return getAppDataFolder("Pellora/registry.txt");
}

namespace
{
zu::core::CString registryName(bool currentUser, const zu::core::CString& keyPath,
                               const zu::core::CString& valueName)
{
    // Builds a single flat key from the hive, the key path and the value name, all joined by
    // backslashes.
    return zu::core::CString(currentUser ? "HKCU\\" : "HKLM\\") + keyPath + "\\" + valueName;
}
} // namespace

int32_t COSOperator::getRegistryValue(bool currentUser, const zu::core::CString& keyPath,
                                      const zu::core::CString& valueName)
{
    // Starts at 0, which is what is returned when get leaves it unchanged.
    int32_t value = 0;
    CRegistryFile(registryPath()).get(registryName(currentUser, keyPath, valueName), value);
    return value;
}

int32_t COSOperator::setRegistryValue(bool currentUser, const zu::core::CString& keyPath,
                                      const zu::core::CString& valueName, int32_t value)
{
    // Like the platform call: 0 on success, an error code otherwise.
    return CRegistryFile(registryPath()).set(registryName(currentUser, keyPath, valueName), value)
               ? 0
               : 1;
}

bool COSOperator::openFile(const zu::core::CString& path)
{
    // Always returns true; whether xdg-open started is only logged.
    spawn({"xdg-open", path.str()});
    return true;
}

uint32_t COSOperator::getProcessId() const { return static_cast<uint32_t>(getpid()); }

void COSOperator::runProcess(const zu::core::CString& name, const zu::core::CString& arguments)
{
    // Splits on single spaces with no quoting, so no argument can contain a space. Example: "  -a
    // b" gives "-a" and "b", because empty pieces are dropped.
    std::vector<std::string> argv{name.str()};
    size_t start = 0;
    const std::string& args = arguments.str();
    while (start < args.size())
    {
        size_t end = args.find(' ', start);
        if (end == std::string::npos)
            end = args.size();
        if (end > start)
            argv.push_back(args.substr(start, end - start));
        start = end + 1;
    }
    spawn(argv);
}

void COSOperator::runElevated(const zu::core::CString& name, const zu::core::CString& parameters)
{
    // No elevation prompt here: the program starts with the user's rights.
    runProcess(name, parameters);
}

zu::core::CString COSOperator::getAppDataFolder(const zu::core::CString& subPath) const
{
    // Without XDG_DATA_HOME, the default is ~/.local/share.
    zu::core::CString base = envOr("XDG_DATA_HOME", homeFolder() + "/.local/share");
    return normaliseFolder(base) + subPath;
}

zu::core::CString COSOperator::getDocumentsFolder(const zu::core::CString& subPath) const
{
    // XDG_DOCUMENTS_DIR is read only from the environment; the user-dirs file is not consulted.
    zu::core::CString base = envOr("XDG_DOCUMENTS_DIR", homeFolder() + "/Documents");
    return normaliseFolder(base) + subPath;
}

zu::core::CString COSOperator::getTempFolder() const
{
    return normaliseFolder(envOr("TMPDIR", "/tmp"));
}

} // namespace kelvo
