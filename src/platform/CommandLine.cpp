/*
 * Gives the program's arguments as UTF-8 strings and connects a windowed Windows program to its
 * parent's console. Elsewhere the arguments are argv as given.
 */
#include "platform/CommandLine.h"

#ifdef _WIN32
#include "core/Utf16.h"

#include <windows.h>

#include <shellapi.h>
#include <cstdio>
#include <cwchar>
#endif

namespace kelvo::platform
{

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
#ifdef _WIN32
    int count = 0;
    // Entry 0 is the program, as in argv. When CommandLineToArgvW fails, the narrow argv below is
    // used instead.
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count))
    {
        std::vector<std::string> arguments;
        for (int i = 0; i < count; ++i)
            arguments.push_back(zu::core::fromWide(wide[i], wcslen(wide[i])).str());
        LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

void attachToConsole()
{
#ifdef _WIN32
    // Output that goes to a file or a pipe already has its handle.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE) return;
    // Without a parent console, for example when started by a double click, nothing is reopened.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    FILE* ignored = nullptr;
    // Standard output and error are reopened onto the attached console.
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
#endif
}

} // namespace kelvo::platform
