// The program's arguments as UTF-8 text: on Windows they are read from the
// system's UTF-16 command line (the narrow ones are in the ANSI code page and
// lose what it cannot write).
#pragma once

#include <string>
#include <vector>

namespace kelvo::platform
{

std::vector<std::string> commandLineArguments(int argc, char** argv);

} // namespace kelvo::platform
