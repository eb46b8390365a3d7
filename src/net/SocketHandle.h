// The operating system's handle of a socket, without its headers: a file
// descriptor on POSIX, a SOCKET (pointer-sized) on Windows.
#pragma once

#include <cstdint>

namespace kelvo::net::sys
{

#ifdef _WIN32
using Handle = std::uintptr_t;
#else
using Handle = int;
#endif
constexpr Handle kNoSocket = Handle(-1);

} // namespace kelvo::net::sys
