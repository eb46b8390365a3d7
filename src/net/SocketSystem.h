// The socket calls where POSIX and Windows Sockets 2 differ, in one place:
// the system headers, the library start-up, the handle type, closing, error
// codes and their text, non-blocking mode, send flags and timeouts, and
// waiting on two sockets. Only the sockets' own files include this (CSocket,
// rudp/CUdpSocket); their headers see the handle type only (SocketHandle.h).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "core/CString.h"
#include "net/SocketHandle.h"

#include <cstddef>
#include <cstdint>

namespace kelvo::net::sys
{

#ifdef _WIN32
static_assert(sizeof(Handle) == sizeof(SOCKET) && Handle(INVALID_SOCKET) == kNoSocket);
using AddressLength = int;
#else
using AddressLength = socklen_t;
#endif

// Starts the socket library where it needs that (once per process, before
// name look-ups too); false when it cannot be started.
bool startup();
// A socket of the family and type (SOCK_STREAM, SOCK_DGRAM) that no started
// program inherits; kNoSocket on failure.
Handle openSocket(int family, int type);
void closeSocket(Handle socket);
// The accepted connection, not inherited either; kNoSocket on failure.
Handle acceptSocket(Handle listener);

// The code of this thread's last failed socket call, and what it means.
int lastError();
void setLastError(int error);
bool isInterrupted(int error);
bool isAddressInUse(int error);
bool isAddressUnavailable(int error);
bool isFamilyUnsupported(int error);
zu::core::CString errorText(int error);

bool setBlocking(Handle socket, bool blocking);
int setOption(Handle socket, int level, int name, int value);
// Lets a listener bind a port whose last connections are still closing,
// without letting two listeners share the port.
void allowQuickRebind(Handle socket);

// A connected TCP socket made ready for the calls below: blocking on POSIX,
// where sendNow asks for no waiting call by call; non-blocking on Windows,
// which has no such flag, where receiveWaiting then does the waiting.
void prepareStream(Handle socket);
// Sends what the socket takes now; -1 on failure (isWouldBlock: it took
// nothing). A send to a closed peer is an error, never a signal.
ptrdiff_t sendNow(Handle socket, const void* bytes, size_t size);
// Sends, waiting until the socket takes something; -1 on failure.
ptrdiff_t sendWaiting(Handle socket, const void* bytes, size_t size);
// Waits for bytes: their count, 0 at the end of the stream, -1 on failure
// (also once the socket is shut down).
ptrdiff_t receiveWaiting(Handle socket, void* buffer, size_t size);
bool isWouldBlock(int error);

// A connection begun on a non-blocking socket: still going (also after an
// interrupted call), made, or refused (the reason in lastError).
bool isConnectPending(int error);
enum EConnectState
{
    CONNECT_PENDING,
    CONNECT_READY,
    CONNECT_REFUSED
};
EConnectState awaitConnect(Handle socket, uint32_t ms);

// Datagrams; -1 on failure.
ptrdiff_t sendTo(Handle socket, const void* bytes, size_t size, const sockaddr* to,
                 AddressLength length);
ptrdiff_t receiveFrom(Handle socket, void* buffer, size_t size, sockaddr* from,
                      AddressLength* length);

// Ends both directions: a thread waiting on the socket returns.
void shutdownBoth(Handle socket);

// Waits until one of the two sockets has something to read or the time
// passes; which ones are ready. False on timeout or error.
bool waitReadable(Handle first, Handle second, int timeoutMs, bool& firstReady,
                  bool& secondReady);

// A channel that wakes waitReadable from another thread: a pipe on POSIX; on
// Windows, whose wait takes sockets only, a UDP socket on the loopback
// address that sends to itself (read and write are then the same socket).
bool openWakeChannel(Handle& read, Handle& write);
void closeWakeChannel(Handle& read, Handle& write);
// False when the wake could not be sent.
bool signalWake(Handle write);
// Reads every wake sent so far.
void drainWake(Handle read);

} // namespace kelvo::net::sys
