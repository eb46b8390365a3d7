/*
 * Sends standard error to the null device for this object's lifetime. The constructor flushes
 * pending output, keeps a duplicate of the error descriptor in m_saved and points the descriptor
 * at the sink; the destructor flushes and puts the duplicate back. When no duplicate could be
 * made, the destructor leaves the descriptor alone.
 */
#include "platform/CQuietErrorOutput.h"

#include <cstdio>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
namespace
{
constexpr const char* kNullDevice = "NUL";
constexpr int kErrorOutput = 2;
constexpr int kNotInherited = _O_NOINHERIT;
} // namespace
#else
#include <unistd.h>
namespace
{
constexpr const char* kNullDevice = "/dev/null";
constexpr int kErrorOutput = STDERR_FILENO;
constexpr int kNotInherited = O_CLOEXEC;
} // namespace
#endif

namespace kelvo::platform
{

CQuietErrorOutput::CQuietErrorOutput()
{
    fflush(stderr);
    // Not inherited, so programs started meanwhile do not keep the sink open.
    const int sink = open(kNullDevice, O_WRONLY | kNotInherited);
    if (sink < 0)
        return;
    m_saved = dup(kErrorOutput);
    if (m_saved >= 0)
        dup2(sink, kErrorOutput);
    close(sink);
}

CQuietErrorOutput::~CQuietErrorOutput()
{
    if (m_saved < 0)
        return;
    fflush(stderr);
    dup2(m_saved, kErrorOutput);
    close(m_saved);
}

} // namespace kelvo::platform
