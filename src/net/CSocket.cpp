/*
 * Wraps one TCP/IPv4 socket handle and hands every platform difference to the sys helpers. A
 * socket comes from open and becomes either a listener (listen, then accept, which returns new
 * connected sockets) or an outgoing connection, made in one blocking step (connect) or in steps
 * (create, beginConnect, then awaitConnect as often as wanted). Every connected socket goes
 * through prepareStream before it is returned as connected. Failing calls keep the system error
 * code across close, so lastError still reports the cause, and calls interrupted by a signal are
 * retried.
 */
#include "net/CSocket.h"

#include "net/SocketSystem.h"

#include <cstring>

namespace kelvo::net
{
namespace
{

sockaddr_in socketAddress(uint32_t address, uint16_t port)
{
    // Value-initialized, so every field not set below, sin_zero included, is zero.
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // The address is taken as it stands, already in network byte order; only the port is converted
    // here.
    in.sin_addr.s_addr = address;
    in.sin_port = htons(port);
    return in;
}

} // namespace

bool CSocket::open()
{
    // Any handle this object held is closed first, so open never leaks one.
    close();
    m_fd = sys::openSocket(AF_INET, SOCK_STREAM);
    return m_fd != sys::kNoSocket;
}

CSocket& CSocket::operator=(CSocket&& other) noexcept
{
    // Without the self check, close would release the very handle about to be kept.
    if (this != &other)
    {
        close();
        m_fd = other.m_fd;
        other.m_fd = sys::kNoSocket;
    }
    return *this;
}

bool CSocket::parseIPv4(const zu::core::CString& text, uint32_t& address)
{
    in_addr parsed;
    // inet_pton returns 1 only for valid dotted text; on 0 or -1 the caller's address is left
    // untouched.
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    address = parsed.s_addr;
    return true;
}

bool CSocket::resolveIPv4(const zu::core::CString& host, uint32_t& address)
{
    if (parseIPv4(host, address)) return true;
    // The system socket layer is started before the name lookup; when it cannot start, the lookup
    // fails.
    if (!sys::startup()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // An empty host is refused before getaddrinfo is called.
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // Only the first result is used; the AF_INET hint makes its ai_addr a sockaddr_in.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

zu::core::CString CSocket::toDotted(uint32_t address)
{
    in_addr in;
    in.s_addr = address;
    // Zero-filled, so a failing inet_ntop leaves an empty string.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

zu::core::CString CSocket::hostName()
{
    // 81 bytes but only 80 are passed, so the last byte stays zero even when a long name is cut
    // off without a terminator.
    char name[81] = {};
    if (!sys::startup() || gethostname(name, 80) != 0) return zu::core::CString();
    return name;
}

zu::core::CString CSocket::lastError()
{
    return sys::errorText(sys::lastError());
}

bool CSocket::listen(uint32_t address, uint16_t port, int backlog)
{
    if (!open()) return false;
    // Set before bind, since the option only affects binding.
    sys::allowQuickRebind(m_fd);
    sockaddr_in local = socketAddress(address, port);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(m_fd, backlog) != 0)
    {
        // Saved because close may overwrite the thread's last error, and restored so lastError
        // still names the bind or listen failure.
        const int error = sys::lastError();
        close();
        sys::setLastError(error);
        return false;
    }
    return true;
}

CSocket CSocket::accept()
{
    // Retries only accepts that a signal interrupted; any other failure, for example after
    // shutdown, returns a closed socket.
    for (;;)
    {
        const sys::Handle fd = sys::acceptSocket(m_fd);
        if (fd != sys::kNoSocket)
        {
            // Accepted sockets get TCP_NODELAY here, since they do not pass through create.
            sys::setOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
            sys::prepareStream(fd);
            return CSocket(fd);
        }
        if (!sys::isInterrupted(sys::lastError())) return CSocket();
    }
}

bool CSocket::create()
{
    if (!open()) return false;
    sys::setOption(m_fd, IPPROTO_TCP, TCP_NODELAY, 1);
    return true;
}

CSocket::EConnect CSocket::beginConnect(uint32_t address, uint16_t port)
{
    if (m_fd == sys::kNoSocket) return CONNECT_FAILED;
    // Non-blocking, so connect returns at once instead of waiting for the peer.
    sys::setBlocking(m_fd, false);
    sockaddr_in remote = socketAddress(address, port);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0)
    {
        sys::prepareStream(m_fd);
        return CONNECT_DONE;
    }
    // An interrupted connection attempt goes on by itself.
    return sys::isConnectPending(sys::lastError()) ? CONNECT_WAITING : CONNECT_FAILED;
}

CSocket::EConnect CSocket::awaitConnect(uint32_t ms)
{
    if (m_fd == sys::kNoSocket) return CONNECT_FAILED;
    // Any result other than pending or refused counts as connected.
    switch (sys::awaitConnect(m_fd, ms))
    {
    case sys::CONNECT_PENDING:
        return CONNECT_WAITING;
    case sys::CONNECT_REFUSED:
        return CONNECT_FAILED;
    default:
        sys::prepareStream(m_fd);
        return CONNECT_DONE;
    }
}

bool CSocket::connect(uint32_t address, uint16_t port)
{
    // create opens a new handle, closing any earlier one, and sets TCP_NODELAY.
    if (!create()) return false;
    sockaddr_in remote = socketAddress(address, port);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
    {
        const int error = sys::lastError();
        close();
        sys::setLastError(error);
        return false;
    }
    sys::prepareStream(m_fd);
    return true;
}

ptrdiff_t CSocket::sendSome(const void* bytes, size_t size)
{
    for (;;)
    {
        const ptrdiff_t n = sys::sendNow(m_fd, bytes, size);
        if (n >= 0) return n;
        const int error = sys::lastError();
        // A full buffer is reported as 0, so callers keep the rest for a later try.
        if (sys::isWouldBlock(error)) return 0;
        if (!sys::isInterrupted(error)) return -1;
    }
}

size_t CSocket::sendAll(const void* bytes, size_t size)
{
    const auto* from = static_cast<const uint8_t*>(bytes);
    size_t sent = 0;
    // Also stops when another thread closed the handle.
    while (sent < size && m_fd != sys::kNoSocket)
    {
        const ptrdiff_t n = sys::sendWaiting(m_fd, from + sent, size - sent);
        if (n > 0)
            sent += size_t(n);
        else if (n < 0 && sys::isInterrupted(sys::lastError()))
            continue;
        else
            break;
    }
    return sent;
}

ptrdiff_t CSocket::receive(void* buffer, size_t size)
{
    // With size 0 a result of 0 could not be told from the end of the stream, so it returns -1
    // instead.
    if (size == 0) return -1;
    for (;;)
    {
        const ptrdiff_t n = sys::receiveWaiting(m_fd, buffer, size);
        // Returns the count, 0 or a non-interrupted error as they are; only interrupted reads
        // retry.
        if (n >= 0 || !sys::isInterrupted(sys::lastError())) return n;
    }
}

void CSocket::shutdown()
{
    // Shutdown keeps the handle valid, so a thread blocked in receive or accept returns with no
    // descriptor being freed under it.
    if (m_fd != sys::kNoSocket) sys::shutdownBoth(m_fd);
}

void CSocket::close()
{
    if (m_fd != sys::kNoSocket)
    {
        // Reset after closing, so a second close or the destructor does nothing.
        sys::closeSocket(m_fd);
        m_fd = sys::kNoSocket;
    }
}

} // namespace kelvo::net
