// The program's command line and console. The arguments are UTF-8 text: on
// Windows they are read from the system's UTF-16 command line (the narrow
// ones are in the ANSI code page and lose what it cannot write).
#pragma once

#include <string>
#include <vector>

namespace kelvo::platform
{

std::vector<std::string> commandLineArguments(int argc, char** argv);

// The Windows runtime is a windowed program, so a double click opens no
// console; started from a console without redirected output, it prints to
// that console. Elsewhere this does nothing.
void attachToConsole();

} // namespace kelvo::platform
