// The operating-system services of Windows (COSOperator.cpp holds what every
// system shares). Texts cross into the system as UTF-16.
#include "platform/COSOperator.h"

#include "core/Output.h"
#include "core/Utf16.h"
#include "platform/SWindowsVersion.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

namespace kelvo
{
namespace
{

using zu::core::fromWide;
using zu::core::toWide;

// A known folder's path, normalised, or empty when the system has none.
zu::core::CString specialFolder(int csidl)
{
    // SHGetFolderPathW requires a buffer of MAX_PATH characters.
    wchar_t path[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the folder when it does not exist yet.
    if (SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) !=
        S_OK)
        return zu::core::CString();
    return COSOperator::normaliseFolder(fromWide(path, wcslen(path)));
}

// Looked up at run time so that the program still starts on systems that lack the function.
// GetModuleHandleW finds only modules that are already loaded; a null result makes the caller fall
// back.
template <class Function> Function systemFunction(const wchar_t* library, const char* name)
{
    HMODULE module = GetModuleHandleW(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

HKEY hive(bool currentUser) { return currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

} // namespace

zu::core::CString COSOperator::findExecutablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        // When the buffer is too small, GetModuleFileNameW returns the full buffer size with the
        // path truncated. The size therefore doubles until the length fits: 260, then 520, and so
        // on.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return zu::core::CString();
        if (length < path.size())
            return fromWide(path.data(), length);
        path.resize(path.size() * 2);
    }
}

bool COSOperator::makeExecutable(const zu::core::CString&)
{
    // An .exe file runs as it is.
    return true;
}

zu::core::CString COSOperator::describeSystem()
{
    // The version the system really has: GetVersionEx answers what the
    // program's manifest promises to know about.
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    const auto realVersion = systemFunction<RtlGetVersion>(L"ntdll.dll", "RtlGetVersion");
    // RtlGetVersion returns 0 on success; on any failure the structure is cleared before
    // GetVersionExW is tried.
    if (!realVersion || realVersion(&info) != 0)
    {
        info = {};
        info.dwOSVersionInfoSize = sizeof info;
        // The extended structure begins with the basic one's fields, and dwOSVersionInfoSize tells
        // the call which form it was given.
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)))
            return zu::core::CString();
    }
    SWindowsVersion v;
    v.ntFamily = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    v.major = info.dwMajorVersion;
    v.minor = info.dwMinorVersion;
    v.build = info.dwBuildNumber;
    // Bounded by the 128 characters of szCSDVersion in case it is not terminated.
    v.servicePack = fromWide(info.szCSDVersion, wcsnlen(info.szCSDVersion, 128));
    v.suiteMask = info.wSuiteMask;
    v.workstation = info.wProductType == VER_NT_WORKSTATION;
    v.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;

    SYSTEM_INFO system{};
    using NativeSystemInfo = void(WINAPI*)(SYSTEM_INFO*);
    // GetNativeSystemInfo gives the machine's real architecture even to a 32-bit process on 64-bit
    // Windows; GetSystemInfo would give the emulated one.
    if (const auto native = systemFunction<NativeSystemInfo>(L"kernel32.dll", "GetNativeSystemInfo"))
        native(&system);
    else
        GetSystemInfo(&system);
    switch (system.wProcessorArchitecture)
    {
    case PROCESSOR_ARCHITECTURE_AMD64: v.architecture = SWindowsVersion::ARCH_X64; break;
    case PROCESSOR_ARCHITECTURE_INTEL: v.architecture = SWindowsVersion::ARCH_X86; break;
    case PROCESSOR_ARCHITECTURE_IA64: v.architecture = SWindowsVersion::ARCH_ITANIUM; break;
    default: v.architecture = SWindowsVersion::ARCH_OTHER; break;
    }
    // GetProductInfo exists only from major version 6 onward, so productType is left unset for
    // older systems.
    if (v.major >= 6)
    {
        using ProductInfo = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);
        DWORD type = 0;
        if (const auto product = systemFunction<ProductInfo>(L"kernel32.dll", "GetProductInfo"))
            if (product(v.major, v.minor, 0, 0, &type))
                v.productType = type;
    }
    return describeWindowsVersion(v);
}

zu::core::CString COSOperator::getComputerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // In/out length: on success it holds the number of characters without the terminator.
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    m_computerName = "Computer";
    if (GetComputerNameW(name, &length) && length > 0)
        m_computerName = fromWide(name, length);
    return m_computerName;
}

int32_t COSOperator::getRegistryValue(bool currentUser, const zu::core::CString& keyPath,
                                      const zu::core::CString& valueName)
{
    HKEY key = nullptr;
    // RegCreateKeyExW creates a missing key even when asked only to read. -1 means the key could
    // not be opened at all, unlike a missing value.
    if (RegCreateKeyExW(hive(currentUser), toWide(keyPath).c_str(), 0, nullptr, 0, KEY_READ,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return -1;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, toWide(valueName).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value that is absent, or not a 32-bit number, reads as 0.
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return 0;
    return int32_t(value);
}

int32_t COSOperator::setRegistryValue(bool currentUser, const zu::core::CString& keyPath,
                                      const zu::core::CString& valueName, int32_t value)
{
    HKEY key = nullptr;
    const LONG opened = RegCreateKeyExW(hive(currentUser), toWide(keyPath).c_str(), 0, nullptr, 0,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS)
        return int32_t(opened);
    // The bit pattern is kept: -1 is stored as 0xFFFFFFFF and reads back as -1 through
    // getRegistryValue.
    const DWORD number = DWORD(value);
    const LONG written = RegSetValueExW(key, toWide(valueName).c_str(), 0, REG_DWORD,
                                        reinterpret_cast<const BYTE*>(&number), sizeof number);
    const LONG closed = RegCloseKey(key);
    // A write the system refused is reported, not only the closing.
    return int32_t(written != ERROR_SUCCESS ? written : closed);
}

bool COSOperator::openFile(const zu::core::CString& path)
{
    // Always returns true; the result of ShellExecuteW is ignored.
    ShellExecuteW(nullptr, L"open", toWide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
}

uint32_t COSOperator::getProcessId() const { return uint32_t(GetCurrentProcessId()); }

void COSOperator::runProcess(const zu::core::CString& name, const zu::core::CString& arguments)
{
    // The program is looked up as Windows does for a command line's first word.
    std::wstring commandLine = L"\"" + toWide(name) + L".exe\"";
    if (!arguments.empty())
        commandLine += L" " + toWide(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command-line buffer, which is why it gets the string's
    // modifiable data().
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    {
        zu::core::zuLog(zu::core::ELL_ERROR, "Could not start %s", name.c_str());
        return;
    }
    // The handles are closed at once: the process is never waited on or checked.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void COSOperator::runElevated(const zu::core::CString& name, const zu::core::CString& parameters)
{
    const std::wstring program = toWide(name) + L".exe";
    // "runas" asks Windows to start the program elevated. The temporary wide parameter string
    // lives until the end of this full expression, so its pointer stays valid for the call.
    ShellExecuteW(nullptr, L"runas", program.c_str(),
                  parameters.empty() ? nullptr : toWide(parameters).c_str(), nullptr,
                  SW_SHOWNORMAL);
}

zu::core::CString COSOperator::getAppDataFolder(const zu::core::CString& subPath) const
{
    // Empty when the system has no such folder, so subPath is returned on its own.
    return specialFolder(CSIDL_APPDATA) + subPath;
}

zu::core::CString COSOperator::getDocumentsFolder(const zu::core::CString& subPath) const
{
    return specialFolder(CSIDL_PERSONAL) + subPath;
}

zu::core::CString COSOperator::getTempFolder() const
{
    wchar_t path[MAX_PATH + 1] = {};
    // GetTempPathW returns the length without the terminator, or the size it would need when the
    // buffer is too small; both failures give "./".
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH)
        return "./";
    return normaliseFolder(fromWide(path, length));
}

} // namespace kelvo
