/*
 * Wraps one non-blocking UDP socket of a single address family and converts between SSystemAddress
 * and the system's sockaddr forms in both directions. open() binds the socket and opens a wake
 * channel, and close() releases both. wait() watches the socket and the wake channel together, so
 * a wake() from elsewhere ends a wait early. sendTo() turns broadcast on the first time a
 * broadcast address is used. resolve() tries numeric text before it asks the system resolver.
 */
#include "net/rudp/CUdpSocket.h"

#include "net/SocketSystem.h"

#include <cstring>

namespace kelvo::net::rudp
{
namespace
{

// The storage is zeroed first so fields left unset here are zero. Any family other than IPv6 is
// written as IPv4 from the first four bytes. The returned length is the one bind and sendto need
// for that family.
sys::AddressLength toSockaddr(const SSystemAddress& a, sockaddr_storage& out)
{
    memset(&out, 0, sizeof(out));
    if (a.family == EF_IPV6)
    {
        auto* s = reinterpret_cast<sockaddr_in6*>(&out);
        s->sin6_family = AF_INET6;
        s->sin6_port = htons(a.port);
        memcpy(&s->sin6_addr, a.bytes, 16);
        s->sin6_scope_id = a.scopeId;
        return sizeof(sockaddr_in6);
    }
    auto* s = reinterpret_cast<sockaddr_in*>(&out);
    s->sin_family = AF_INET;
    s->sin_port = htons(a.port);
    memcpy(&s->sin_addr, a.bytes, 4);
    return sizeof(sockaddr_in);
}

// A family other than AF_INET or AF_INET6 leaves the address as default-constructed.
SSystemAddress fromSockaddr(const sockaddr_storage& in)
{
    SSystemAddress a;
    if (in.ss_family == AF_INET6)
    {
        const auto* s = reinterpret_cast<const sockaddr_in6*>(&in);
        a.family = EF_IPV6;
        memcpy(a.bytes, &s->sin6_addr, 16);
        a.port = ntohs(s->sin6_port);
        a.scopeId = s->sin6_scope_id;
    }
    else if (in.ss_family == AF_INET)
    {
        const auto* s = reinterpret_cast<const sockaddr_in*>(&in);
        a.family = EF_IPV4;
        memcpy(a.bytes, &s->sin_addr, 4);
        a.port = ntohs(s->sin_port);
    }
    return a;
}

} // namespace

CUdpSocket::EOpenResult CUdpSocket::open(EFamily family, uint16_t port,
                                         const SSystemAddress* bindAddress)
{
    // Closing first lets open() be called on a socket that is already open: the old descriptor and
    // wake channel are released before new ones are made.
    close();
    const int domain = family == EF_IPV6 ? AF_INET6 : AF_INET;
    const sys::Handle fd = sys::openSocket(domain, SOCK_DGRAM);
    if (fd == sys::kNoSocket)
        return sys::isFamilyUnsupported(sys::lastError()) ? OR_FAMILY_NOT_SUPPORTED
                                                          : OR_FAILED_TO_BIND;
    // Keeps the IPv6 socket to IPv6 traffic only, so it does not also take IPv4-mapped addresses.
    if (family == EF_IPV6) sys::setOption(fd, IPPROTO_IPV6, IPV6_V6ONLY, 1);
    // Bursts of a fast sender fit; the kernel caps what it grants.
    sys::setOption(fd, SOL_SOCKET, SO_RCVBUF, 1 << 20);
    sys::setOption(fd, SOL_SOCKET, SO_SNDBUF, 1 << 20);

    SSystemAddress local;
    // A bind address is used only when its family matches the socket's; otherwise only the family
    // is set. The port always comes from the argument, even when bindAddress names another.
    if (bindAddress && bindAddress->family == (family == EF_IPV6 ? EF_IPV6 : EF_IPV4))
        local = *bindAddress;
    else
        local.family = family == EF_IPV6 ? EF_IPV6 : EF_IPV4;
    local.port = port;
    sockaddr_storage storage;
    const sys::AddressLength length = toSockaddr(local, storage);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0)
    {
        // The error is read before closeSocket, because closing may overwrite it.
        const int error = sys::lastError();
        sys::closeSocket(fd);
        if (sys::isAddressInUse(error)) return OR_PORT_IN_USE;
        // A machine without IPv6 addresses refuses the wildcard one.
        if (sys::isFamilyUnsupported(error) ||
            (family == EF_IPV6 && sys::isAddressUnavailable(error)))
            return OR_FAMILY_NOT_SUPPORTED;
        return OR_FAILED_TO_BIND;
    }
    // Non-blocking mode lets receiveFrom return at once when nothing waits. If this step or the
    // wake channel fails, the bound socket is closed and the open is reported as a bind failure.
    if (!sys::setBlocking(fd, false) || !sys::openWakeChannel(m_wakeRead, m_wakeWrite))
    {
        sys::closeSocket(fd);
        return OR_FAILED_TO_BIND;
    }
    // Members change only after every step has succeeded. A failed open therefore leaves the
    // socket closed by the earlier close().
    m_fd = fd;
    m_family = local.family;
    m_broadcast = false;
    m_wakePending = false;
    return OR_OK;
}

void CUdpSocket::close()
{
    sys::closeSocket(m_fd);
    m_fd = sys::kNoSocket;
    sys::closeWakeChannel(m_wakeRead, m_wakeWrite);
    m_family = EF_NONE;
}

SSystemAddress CUdpSocket::localAddress() const
{
    sockaddr_storage storage;
    sys::AddressLength length = sizeof(storage);
    if (m_fd == sys::kNoSocket ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return SSystemAddress();
    return fromSockaddr(storage);
}

bool CUdpSocket::sendTo(const SSystemAddress& to, const void* data, size_t size)
{
    if (m_fd == sys::kNoSocket || to.family != m_family) return false;
    // The exchange makes SO_BROADCAST get set once per open, even when several threads send.
    if (to.isBroadcast() && !m_broadcast.exchange(true))
        sys::setOption(m_fd, SOL_SOCKET, SO_BROADCAST, 1);
    sockaddr_storage storage;
    const sys::AddressLength length = toSockaddr(to, storage);
    const ptrdiff_t sent =
        sys::sendTo(m_fd, data, size, reinterpret_cast<sockaddr*>(&storage), length);
    // A partial send counts as failure, since a datagram must go out whole.
    return sent == ptrdiff_t(size);
}

bool CUdpSocket::wait(int timeoutMs)
{
    if (m_fd == sys::kNoSocket) return false;
    bool readable = false, woken = false;
    // A wake is drained and the pending flag is cleared, so a later wake() signals again. A wake
    // with nothing readable returns false.
    if (!sys::waitReadable(m_fd, m_wakeRead, timeoutMs, readable, woken)) return false;
    if (woken)
    {
        sys::drainWake(m_wakeRead);
        m_wakePending = false;
    }
    return readable;
}

ptrdiff_t CUdpSocket::receiveFrom(void* buffer, size_t capacity, SSystemAddress& from)
{
    if (m_fd == sys::kNoSocket) return -1;
    sockaddr_storage storage;
    sys::AddressLength length = sizeof(storage);
    const ptrdiff_t n =
        sys::receiveFrom(m_fd, buffer, capacity, reinterpret_cast<sockaddr*>(&storage), &length);
    if (n < 0) return -1;
    from = fromSockaddr(storage);
    return n;
}

void CUdpSocket::wake()
{
    // The pending flag folds many wakes before one wait into a single signal. When signalling
    // fails, the flag is cleared so the next wake() tries again.
    if (m_wakeWrite != sys::kNoSocket && !m_wakePending.exchange(true))
    {
        if (!sys::signalWake(m_wakeWrite)) m_wakePending = false;
    }
}

bool CUdpSocket::parseNumeric(const std::string& host, SSystemAddress& out)
{
    SSystemAddress a;
    if (inet_pton(AF_INET, host.c_str(), a.bytes) == 1)
    {
        a.family = EF_IPV4;
        out = a;
        return true;
    }
    if (inet_pton(AF_INET6, host.c_str(), a.bytes) == 1)
    {
        a.family = EF_IPV6;
        out = a;
        return true;
    }
    return false;
}

bool CUdpSocket::resolve(const std::string& host, EFamily family, SSystemAddress& out)
{
    SSystemAddress numeric;
    if (parseNumeric(host, numeric))
    {
        // A numeric address of the other family fails here instead of going on to the resolver.
        if (numeric.family != (family == EF_IPV6 ? EF_IPV6 : EF_IPV4)) return false;
        out = numeric;
        return true;
    }
    if (host.empty() || !sys::startup()) return false;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = family == EF_IPV6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    sockaddr_storage storage;
    memset(&storage, 0, sizeof(storage));
    // Only the first result is used. Its port is cleared because the lookup names no service.
    memcpy(&storage, list->ai_addr, list->ai_addrlen);
    freeaddrinfo(list);
    out = fromSockaddr(storage);
    out.port = 0;
    return out.isAssigned();
}

std::string CUdpSocket::formatIPv6(const uint8_t bytes[16])
{
    char text[INET6_ADDRSTRLEN];
    // When formatting fails, the unspecified address "::" is returned.
    if (!inet_ntop(AF_INET6, bytes, text, sizeof(text))) return "::";
    return text;
}

bool CUdpSocket::isPortInUse(uint16_t port, EFamily family)
{
    // Only a port-in-use failure counts; any other failure, or a successful probe, reports false.
    CUdpSocket probe;
    return probe.open(family, port) == OR_PORT_IN_USE;
}

} // namespace kelvo::net::rudp
