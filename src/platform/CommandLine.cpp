#include "platform/CommandLine.h"

#ifdef _WIN32
#include "core/Utf16.h"

#include <windows.h>

#include <shellapi.h>
#include <cwchar>
#endif

namespace kelvo::platform
{

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
#ifdef _WIN32
    int count = 0;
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

} // namespace kelvo::platform
