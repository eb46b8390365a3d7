// CSocket: one TCP/IPv4 socket of the operating system. This file pair is
// the network device's back end: the only one that includes the system's
// socket headers (through SocketSystem.h, which holds where POSIX and Windows
// Sockets differ). Sends never wait and never raise a signal (a closed peer
// is an error), connections run with TCP_NODELAY, listeners rebind a port
// whose last connections are still closing, and names are looked up as IPv4
// only, so "localhost" is always 127.0.0.1.
//
// One socket is used by several threads: one receives, others send or shut
// it down. Its descriptor is closed only by close or destruction, once no
// thread uses it any more.
#pragma once

#include "core/CString.h"
#include "net/SocketHandle.h"

#include <cstddef>
#include <cstdint>

namespace kelvo::net
{

class CSocket
{
  public:
    CSocket() = default;
    ~CSocket() { close(); }
    CSocket(CSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = sys::kNoSocket; }
    CSocket& operator=(CSocket&& other) noexcept;
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Dotted IPv4 text, or a name looked up as IPv4 (which may wait for a
    // name server); the address in network byte order. False when there is
    // none.
    static bool resolveIPv4(const zu::core::CString& host, uint32_t& address);
    // Dotted IPv4 text only; never waits.
    static bool parseIPv4(const zu::core::CString& text, uint32_t& address);
    static zu::core::CString toDotted(uint32_t address);
    // The machine's name (at most 80 characters), empty when unknown.
    static zu::core::CString hostName();
    // The text of the last failed call of this thread.
    static zu::core::CString lastError();

    bool isOpen() const { return m_fd != sys::kNoSocket; }

    // A listening socket on the address (network byte order; 0 for any)
    // and port. False, closed, when the port cannot be bound.
    bool listen(uint32_t address, uint16_t port, int backlog);
    // Waits for the next connection; a closed socket on failure (also when
    // the listener is shut down).
    CSocket accept();
    // A blocking connection to the address and port (for tests and tools).
    bool connect(uint32_t address, uint16_t port);

    // A connection made in steps, so that nobody waits for it longer than
    // they choose: create a socket, begin connecting it (this never waits),
    // then wait for the outcome as long as wanted, as often as wanted. Once
    // connected the socket waits in receive again.
    enum EConnect
    {
        CONNECT_DONE,
        CONNECT_WAITING,
        CONNECT_FAILED
    };
    bool create();
    EConnect beginConnect(uint32_t address, uint16_t port);
    EConnect awaitConnect(uint32_t ms);

    // Writes what the socket takes now without waiting: the number of bytes
    // taken (0 when its buffer is full), -1 when the connection failed.
    ptrdiff_t sendSome(const void* bytes, size_t size);
    // Sends every byte, waiting as long as it takes (for tests and tools); the
    // number of bytes sent, less than size on failure.
    size_t sendAll(const void* bytes, size_t size);
    // Waits for bytes: their count, 0 at the end of the stream, -1 on error.
    // size must not be 0.
    ptrdiff_t receive(void* buffer, size_t size);

    // Ends both directions: a thread waiting in receive or accept returns.
    void shutdown();
    void close();

  private:
    explicit CSocket(sys::Handle fd) : m_fd(fd) {}
    // A new TCP socket in place of this one.
    bool open();

    sys::Handle m_fd = sys::kNoSocket;
};

} // namespace kelvo::net
