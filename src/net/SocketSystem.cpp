/*
 * Implements the platform-neutral socket calls declared in SocketSystem.h, with one block for
 * Windows Sockets and one for POSIX chosen at compile time; both define the same public functions.
 * Sockets come from openSocket or acceptSocket, which keep them out of started programs, and then
 * go through the send, receive and wait helpers. A failure comes back as -1 or kNoSocket, with the
 * code left where lastError reads it and the is* predicates sort it. On Windows, openSocket starts
 * the library itself. A waiting thread is woken through a wake channel: a pipe on POSIX, and on
 * Windows a loopback UDP socket connected to itself.
 */
#include "net/SocketSystem.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <mswsock.h>
#include <mutex>
#include <string>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace kelvo::net::sys
{

#ifdef _WIN32

// Windows Sockets is started once and stays up until the process ends.
bool startup()
{
    // call_once runs WSAStartup exactly once, even when several threads open their first sockets
    // at the same time; later calls only return the stored result, so a failed start is never
    // retried.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
}

Handle openSocket(int family, int type)
{
    // Starting here lets callers open a socket without calling startup first.
    if (!startup()) return kNoSocket;
    // No handle inheritance: a started program never holds the socket.
    const SOCKET socket = WSASocketW(family, type, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    // SIO_UDP_CONNRESET only concerns datagram sockets; if WSAIoctl fails, the socket is still
    // returned unchanged.
    if (socket != INVALID_SOCKET && type == SOCK_DGRAM)
    {
        // Without this, a datagram sent to a closed port makes the next
        // receive fail, as if the socket had broken.
        DWORD off = FALSE;
        DWORD returned = 0;
        WSAIoctl(socket, SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &returned, nullptr,
                 nullptr);
    }
    // The header's static_assert makes INVALID_SOCKET equal to kNoSocket, so a failed WSASocketW
    // reaches the caller as kNoSocket.
    return socket;
}

void closeSocket(Handle socket)
{
    // Closing kNoSocket does nothing, so callers may close a handle without checking it first.
    if (socket != kNoSocket) ::closesocket(socket);
}

Handle acceptSocket(Handle listener)
{
    // accept takes no inheritance flag, so inheritance is cleared on the new handle afterwards;
    // the result of SetHandleInformation is not checked.
    const SOCKET accepted = ::accept(listener, nullptr, nullptr);
    if (accepted != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
    return accepted;
}

int lastError() { return WSAGetLastError(); }
void setLastError(int error) { WSASetLastError(error); }
bool isInterrupted(int error) { return error == WSAEINTR; }
// WSAEACCES is counted as well because Windows reports a port held exclusively by another socket
// (see allowQuickRebind) with that code.
bool isAddressInUse(int error) { return error == WSAEADDRINUSE || error == WSAEACCES; }
bool isAddressUnavailable(int error) { return error == WSAEADDRNOTAVAIL; }
bool isFamilyUnsupported(int error)
{
    return error == WSAEAFNOSUPPORT || error == WSAEPROTONOSUPPORT || error == WSAEPFNOSUPPORT;
}

// FormatMessageW allocates the wide text itself, which is why LocalFree follows. The text is
// converted to UTF-8 in two passes: the first measures the byte count and the second fills the
// string.
zu::core::CString errorText(int error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    if (length && text)
    {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr,
                                              nullptr);
        result.resize(size_t(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), result.data(), bytes, nullptr, nullptr);
        // The system's texts end with a line break.
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                                   result.back() == ' ' || result.back() == '.'))
            result.pop_back();
    }
    // Runs whether or not a text was produced; text stays null when FormatMessageW fails.
    LocalFree(text);
    // A failed lookup, or a text made only of trimmed characters, falls back to "socket error N"
    // so the caller never receives an empty message.
    if (result.empty()) result = "socket error " + std::to_string(error);
    return result;
}

bool setBlocking(Handle socket, bool blocking)
{
    // FIONBIO takes the opposite sense: nonzero switches non-blocking mode on.
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

int setOption(Handle socket, int level, int name, int value)
{
    // Windows' setsockopt takes a const char* buffer; the value is always passed as a 4-byte int.
    return ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

void allowQuickRebind(Handle socket)
{
    // Windows rebinds a port in its closing wait by itself; its SO_REUSEADDR
    // would let a second listener take a port in use, so the port is held
    // exclusively instead.
    setOption(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
}

// Windows' calls take int lengths: larger blocks go in int-sized pieces.
namespace
{
// Lengths above INT_MAX are cut, so a 3 GiB buffer goes out as 0x7fffffff bytes and the caller
// sees a short count and sends the rest.
int clampLength(size_t size) { return size > 0x7fffffff ? 0x7fffffff : int(size); }

// Waits up to the time for the socket to be readable or writable.
void waitFor(Handle socket, SHORT events, int ms)
{
    // Both WSAPoll's result and the returned events are ignored: this is only a bounded sleep, and
    // the caller retries its send or recv whatever happened.
    WSAPOLLFD fd = {socket, events, 0};
    WSAPoll(&fd, 1, ms);
}

// The slice a waiting call sleeps before it tries again: a socket shut down
// by another thread is noticed within it.
constexpr int kWaitSliceMs = 50;
} // namespace

// Windows has no per-call MSG_DONTWAIT, so the whole socket is made non-blocking and the *Waiting
// calls below do their own waiting.
void prepareStream(Handle socket) { setBlocking(socket, false); }

ptrdiff_t sendNow(Handle socket, const void* bytes, size_t size)
{
    return ::send(socket, static_cast<const char*>(bytes), clampLength(size), 0);
}

ptrdiff_t sendWaiting(Handle socket, const void* bytes, size_t size)
{
    for (;;)
    {
        // Only WSAEWOULDBLOCK loops: the thread sleeps at most kWaitSliceMs and then tries again.
        // A success, a partial count or any other error is returned, so a socket shut down
        // elsewhere ends the loop within one slice.
        const int n = ::send(socket, static_cast<const char*>(bytes), clampLength(size), 0);
        if (n >= 0 || WSAGetLastError() != WSAEWOULDBLOCK) return n;
        waitFor(socket, POLLWRNORM, kWaitSliceMs);
    }
}

ptrdiff_t receiveWaiting(Handle socket, void* buffer, size_t size)
{
    for (;;)
    {
        // A return of 0 (end of stream) leaves the loop and is handed back as it is.
        const int n = ::recv(socket, static_cast<char*>(buffer), clampLength(size), 0);
        if (n >= 0 || WSAGetLastError() != WSAEWOULDBLOCK) return n;
        waitFor(socket, POLLRDNORM, kWaitSliceMs);
    }
}

bool isWouldBlock(int error) { return error == WSAEWOULDBLOCK; }
// A non-blocking connect on Windows reports WSAEWOULDBLOCK where POSIX reports EINPROGRESS.
bool isConnectPending(int error) { return error == WSAEWOULDBLOCK || error == WSAEINTR; }

EConnectState awaitConnect(Handle socket, uint32_t ms)
{
    // select, not WSAPoll: only select reports a refused connection on every
    // Windows (in the exception set).
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    // Splits the milliseconds for select; for example, 2500 ms becomes 2 s and 500000 µs.
    timeval timeout{long(ms / 1000), long((ms % 1000) * 1000)};
    const int ready = ::select(0, nullptr, &writable, &failed, &timeout);
    // On timeout the connection is reported as still pending, and the caller may wait again.
    if (ready == 0) return CONNECT_PENDING;
    int error = 0;
    int length = sizeof error;
    // Any of these counts as a refusal: select failing, the exception set, getsockopt failing, or
    // a nonzero SO_ERROR. Only a reason returned through SO_ERROR becomes the thread's last error;
    // otherwise the code left by select or getsockopt stays.
    if (ready < 0 || FD_ISSET(socket, &failed) ||
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
        error != 0)
    {
        if (error) WSASetLastError(error);
        return CONNECT_REFUSED;
    }
    return CONNECT_READY;
}

ptrdiff_t sendTo(Handle socket, const void* bytes, size_t size, const sockaddr* to,
                 AddressLength length)
{
    return ::sendto(socket, static_cast<const char*>(bytes), clampLength(size), 0, to, length);
}

ptrdiff_t receiveFrom(Handle socket, void* buffer, size_t size, sockaddr* from,
                      AddressLength* length)
{
    const int n = ::recvfrom(socket, static_cast<char*>(buffer), clampLength(size), 0, from, length);
    // A datagram larger than the buffer arrives cut, as on POSIX.
    if (n < 0 && WSAGetLastError() == WSAEMSGSIZE) return ptrdiff_t(size);
    return n;
}

void shutdownBoth(Handle socket)
{
    // SO_ACCEPTCONN says whether the socket listens. If the query fails, the socket is treated
    // like a connected one and gets a plain shutdown.
    BOOL listening = FALSE;
    int length = sizeof listening;
    if (::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, reinterpret_cast<char*>(&listening),
                     &length) != 0 ||
        !listening)
    {
        ::shutdown(socket, SD_BOTH);
        return;
    }
    // A thread waiting in accept on Windows wakes only for a connection (or
    // when the socket is closed under it, which could hand its handle to
    // another socket), so one is made to the listener, on the loopback
    // address when it listens on every address.
    sockaddr_in self{};
    length = sizeof self;
    // The waking connection is only made for IPv4 listeners; an IPv6 listener, or a failed
    // getsockname, returns without one.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        self.sin_family != AF_INET)
        return;
    if (self.sin_addr.s_addr == htonl(INADDR_ANY)) self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The waker is a blocking socket, so connect returns once the listener's queue takes the
    // connection or refuses it. Its result is ignored and the waker is closed right away.
    const Handle waker = openSocket(AF_INET, SOCK_STREAM);
    if (waker == kNoSocket) return;
    ::connect(waker, reinterpret_cast<sockaddr*>(&self), sizeof self);
    closeSocket(waker);
}

bool waitReadable(Handle first, Handle second, int timeoutMs, bool& firstReady, bool& secondReady)
{
    WSAPOLLFD fds[2] = {{first, POLLRDNORM, 0}, {second, POLLRDNORM, 0}};
    // A negative timeout becomes 0, which polls once and returns instead of waiting without end.
    // When second is kNoSocket, only the first socket is polled.
    const int n = WSAPoll(fds, second == kNoSocket ? 1 : 2, timeoutMs < 0 ? 0 : timeoutMs);
    // Errors and hang-ups on the first socket count as readable, so the caller's next read reports
    // them; any event at all marks the second socket.
    firstReady = n > 0 && (fds[0].revents & (POLLRDNORM | POLLERR | POLLHUP)) != 0;
    secondReady = n > 0 && second != kNoSocket && fds[1].revents != 0;
    return n > 0;
}

bool openWakeChannel(Handle& read, Handle& write)
{
    read = write = kNoSocket;
    // Binding the loopback address with port 0 lets the system pick a free port, which getsockname
    // then reads back into local.
    const Handle socket = openSocket(AF_INET, SOCK_DGRAM);
    if (socket == kNoSocket) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    // Connecting the socket to its own address makes a plain send reach this same socket.
    // Non-blocking mode lets drainWake stop once the queue is empty and keeps signalWake from
    // blocking.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        ::connect(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        !setBlocking(socket, false))
    {
        closeSocket(socket);
        return false;
    }
    // Read and write are the same handle, so closeWakeChannel closes only read.
    read = write = socket;
    return true;
}

void closeWakeChannel(Handle& read, Handle& write)
{
    closeSocket(read);
    read = write = kNoSocket;
}

bool signalWake(Handle write)
{
    const char one = 1;
    // Fails, returning false, when the socket's queue is full instead of waiting.
    return ::send(write, &one, 1, 0) == 1;
}

void drainWake(Handle read)
{
    char drain[64];
    // Each recv takes one datagram; the loop ends when the non-blocking socket reports
    // WSAEWOULDBLOCK.
    while (::recv(read, drain, sizeof drain, 0) > 0)
    {
    }
}

#else

// POSIX sockets need no library start.
bool startup() { return true; }

// SOCK_CLOEXEC sets close-on-exec in the same call that creates the socket.
Handle openSocket(int family, int type) { return ::socket(family, type | SOCK_CLOEXEC, 0); }

void closeSocket(Handle socket)
{
    // Negative descriptors, kNoSocket among them, are skipped.
    if (socket >= 0) ::close(socket);
}

Handle acceptSocket(Handle listener)
{
    // accept4 with SOCK_CLOEXEC marks the accepted socket close-on-exec at the moment it is
    // created.
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

int lastError() { return errno; }
void setLastError(int error) { errno = error; }
bool isInterrupted(int error) { return error == EINTR; }
bool isAddressInUse(int error) { return error == EADDRINUSE; }
bool isAddressUnavailable(int error) { return error == EADDRNOTAVAIL; }
bool isFamilyUnsupported(int error) { return error == EAFNOSUPPORT || error == EPROTONOSUPPORT; }

zu::core::CString errorText(int error)
{
    char text[128];
    return strerror_r(error, text, sizeof text);
}

bool setBlocking(Handle socket, bool blocking)
{
    // Reads the flags, changes only O_NONBLOCK and writes them back, so other status flags are
    // kept; fails if either fcntl call fails.
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 &&
           fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

int setOption(Handle socket, int level, int name, int value)
{
    return ::setsockopt(socket, level, name, &value, sizeof value);
}

void allowQuickRebind(Handle socket) { setOption(socket, SOL_SOCKET, SO_REUSEADDR, 1); }

// The socket stays blocking because sendNow asks for no waiting in each call through MSG_DONTWAIT.
void prepareStream(Handle socket) { setBlocking(socket, true); }

ptrdiff_t sendNow(Handle socket, const void* bytes, size_t size)
{
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of SIGPIPE;
    // MSG_DONTWAIT makes only this call non-blocking.
    return ::send(socket, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

ptrdiff_t sendWaiting(Handle socket, const void* bytes, size_t size)
{
    return ::send(socket, bytes, size, MSG_NOSIGNAL);
}

ptrdiff_t receiveWaiting(Handle socket, void* buffer, size_t size)
{
    return ::recv(socket, buffer, size, 0);
}

bool isWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
// A non-blocking connect still under way reports EINPROGRESS.
bool isConnectPending(int error) { return error == EINPROGRESS || error == EINTR; }

EConnectState awaitConnect(Handle socket, uint32_t ms)
{
    pollfd waiting{socket, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, int(ms));
    // An interrupted poll is reported as pending, so the caller simply waits again.
    if (ready == 0 || (ready < 0 && errno == EINTR)) return CONNECT_PENDING;
    int error = 0;
    socklen_t size = sizeof error;
    // A socket that polls writable is only connected if SO_ERROR is 0; a refused connection also
    // polls writable, with the reason in SO_ERROR.
    if (ready < 0 || getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
    {
        if (error) errno = error;
        return CONNECT_REFUSED;
    }
    return CONNECT_READY;
}

ptrdiff_t sendTo(Handle socket, const void* bytes, size_t size, const sockaddr* to,
                 AddressLength length)
{
    return ::sendto(socket, bytes, size, MSG_NOSIGNAL, to, length);
}

ptrdiff_t receiveFrom(Handle socket, void* buffer, size_t size, sockaddr* from,
                      AddressLength* length)
{
    return ::recvfrom(socket, buffer, size, 0, from, length);
}

void shutdownBoth(Handle socket) { ::shutdown(socket, SHUT_RDWR); }

bool waitReadable(Handle first, Handle second, int timeoutMs, bool& firstReady, bool& secondReady)
{
    pollfd fds[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
    // Any negative second handle, kNoSocket included, leaves only the first socket polled.
    const int n = ::poll(fds, second < 0 ? 1 : 2, timeoutMs < 0 ? 0 : timeoutMs);
    firstReady = n > 0 && (fds[0].revents & POLLIN) != 0;
    secondReady = n > 0 && second >= 0 && fds[1].revents != 0;
    return n > 0;
}

bool openWakeChannel(Handle& read, Handle& write)
{
    int fds[2];
    read = write = kNoSocket;
    // Both ends are non-blocking: signalWake fails rather than blocks on a full pipe, and
    // drainWake stops once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
}

void closeWakeChannel(Handle& read, Handle& write)
{
    closeSocket(read);
    closeSocket(write);
    // Resetting both handles makes a second close a no-op.
    read = write = kNoSocket;
}

bool signalWake(Handle write)
{
    const char one = 1;
    return ::write(write, &one, 1) == 1;
}

void drainWake(Handle read)
{
    char drain[64];
    while (::read(read, drain, sizeof drain) > 0)
    {
    }
}

#endif

} // namespace kelvo::net::sys
