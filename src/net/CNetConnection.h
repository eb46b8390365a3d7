// CNetConnection: one TCP connection of a network device: its socket, its
// receive thread, its frame reader and, on a host, what is known of the
// client at the other end.
//
// Connections are shared by the threads that use them (the receive thread,
// senders on other threads, the list of clients), so dropping one from the
// list never frees what another thread still reads or writes. Its thread is
// joined by another thread before the last reference goes.
//
// Sending never waits: the bytes join the connection's outgoing buffer and
// what the socket takes at once is written; the rest waits for the next
// send or flush. A peer that stops reading therefore costs memory, never
// time, and the memory is bounded: past OUTGOING_LIMIT unsent bytes the
// connection fails, and its owner can see when the buffer made no progress
// for a while.
#pragma once

#include "core/CString.h"
#include "net/CFrameReader.h"
#include "net/CSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvo::net
{

class CNetConnection
{
  public:
    CNetConnection(int32_t id, CSocket socket);
    // Joins a receive thread still running, unless it is the calling thread.
    ~CNetConnection();
    CNetConnection(const CNetConnection&) = delete;
    CNetConnection& operator=(const CNetConnection&) = delete;

    int32_t getId() const { return m_id; }
    CSocket& getSocket() { return m_socket; }

    // Runs the connection's thread; running until stop or withdraw.
    template <class Body> void start(Body body)
    {
        m_running = true;
        m_thread = std::thread(body);
    }
    bool isRunning() const { return m_running; }
    bool isOwnThread() const { return m_thread.get_id() == std::this_thread::get_id(); }
    // Ends the receive thread without a report of the close: clears the
    // running flag and shuts the socket down, which wakes the thread.
    void stop();
    // Clears the running flag; true when this call cleared it, and so the
    // caller is the one to report the close.
    bool withdraw() { return m_running.exchange(false); }
    // Waits for the receive thread to end; nothing on the thread itself.
    void join();

    using Clock = std::chrono::steady_clock;
    static constexpr size_t OUTGOING_LIMIT = size_t(4) << 20;

    // Appends the bytes to what waits and writes what the socket takes now,
    // under the connection's send lock, so packets from different threads
    // never interleave on the stream. False once the connection has failed:
    // the socket refused, or the unsent bytes passed the limit.
    bool send(const void* bytes, size_t size);
    // Appends the bytes for the next send or flush: many packets, one write.
    // False as send.
    bool queue(const void* bytes, size_t size);
    // Writes what waits, as far as the socket takes it now. False as send.
    bool flush();
    // Bytes not yet taken by the socket.
    size_t getUnsent() const;
    // Bytes have waited and none went out for at least `limit`.
    bool isStalled(Clock::time_point now, Clock::duration limit) const;

    // The receive thread's own.
    CFrameReader& getReader() { return m_reader; }

    // Host side: the client's key (read by senders on other threads), and
    // what its receive thread learns in the handshake.
    uint32_t getKey() const { return m_key; }
    void setKey(uint32_t key) { m_key = key; }
    zu::core::CString playerName;
    int32_t extra = 0;

    // How the handshake ended: on a host, the client's; on a client, its
    // joining (welcomed, or refused, failed or timed out; a raw connection is
    // welcomed once it is made). The connection's own thread and the main
    // thread (time-outs) both try to settle it; only the first succeeds.
    enum EHandshake
    {
        HANDSHAKE_PENDING,
        HANDSHAKE_WELCOMED,
        HANDSHAKE_REFUSED
    };
    bool settleHandshake(EHandshake outcome)
    {
        int pending = HANDSHAKE_PENDING;
        return m_handshake.compare_exchange_strong(pending, outcome);
    }
    bool isWelcomed() const { return m_handshake == HANDSHAKE_WELCOMED; }
    bool isSettled() const { return m_handshake != HANDSHAKE_PENDING; }
    // When the connection was made (steady clock).
    std::chrono::steady_clock::time_point getCreated() const { return m_created; }

  private:
    // Under the send lock: appends (false past the limit), writes.
    bool appendLocked(const void* bytes, size_t size);
    bool writeLocked();

    int32_t m_id;
    CSocket m_socket;
    mutable std::mutex m_sendLock;
    // Guarded by m_sendLock: the bytes from m_written on are unsent; when
    // they last made progress (or began to wait); whether the connection
    // failed.
    std::vector<uint8_t> m_outgoing;
    size_t m_written = 0;
    Clock::time_point m_progress;
    bool m_failed = false;
    std::atomic<bool> m_running{false};
    std::atomic<uint32_t> m_key{0};
    std::atomic<int> m_handshake{HANDSHAKE_PENDING};
    const std::chrono::steady_clock::time_point m_created = std::chrono::steady_clock::now();
    std::thread m_thread;
    CFrameReader m_reader;
};

} // namespace kelvo::net
