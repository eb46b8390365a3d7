/*
 * Buffers outgoing bytes without blocking and tears the connection down. send, queue and flush
 * each take the send lock, then combine appendLocked, which grows m_outgoing within
 * OUTGOING_LIMIT, and writeLocked, which hands the socket what it takes now. Unsent bytes begin at
 * m_written, and m_progress feeds isStalled. Once m_failed is set, every send path returns false.
 */
#include "net/CNetConnection.h"

namespace kelvo::net
{

CNetConnection::CNetConnection(int32_t id, CSocket socket) : m_id(id), m_socket(std::move(socket))
{
}

CNetConnection::~CNetConnection()
{
    if (!m_thread.joinable()) return;
    // A thread cannot join itself, so a destructor running on the receive thread detaches it
    // instead.
    if (isOwnThread())
        m_thread.detach();
    else
    {
        // Shutting the socket wakes a receive thread blocked in a read, so the join below can
        // return.
        stop();
        m_thread.join();
    }
}

void CNetConnection::stop()
{
    m_running = false;
    m_socket.shutdown();
}

void CNetConnection::join()
{
    if (m_thread.joinable() && !isOwnThread()) m_thread.join();
}

bool CNetConnection::send(const void* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    return appendLocked(bytes, size) && writeLocked();
}

bool CNetConnection::queue(const void* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    return appendLocked(bytes, size);
}

bool CNetConnection::flush()
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    return writeLocked();
}

size_t CNetConnection::getUnsent() const
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    return m_outgoing.size() - m_written;
}

bool CNetConnection::isStalled(Clock::time_point now, Clock::duration limit) const
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    return m_written < m_outgoing.size() && now - m_progress >= limit;
}

bool CNetConnection::appendLocked(const void* bytes, size_t size)
{
    if (m_failed) return false;
    const size_t unsent = m_outgoing.size() - m_written;
    // For example, 3 MiB unsent plus a 2 MiB packet passes the 4 MiB limit, and the connection
    // then fails for good.
    if (unsent + size > OUTGOING_LIMIT)
    {
        m_failed = true;
        return false;
    }
    if (unsent == 0)
    {
        m_outgoing.clear();
        m_written = 0;
        // Idle time before this send must not count towards isStalled, so the stall clock starts
        // here.
        m_progress = Clock::now();
    }
    else if (m_written >= unsent)
    {
        // What went out makes room, once it is more than what waits.
        m_outgoing.erase(m_outgoing.begin(), m_outgoing.begin() + ptrdiff_t(m_written));
        m_written = 0;
    }
    const auto* from = static_cast<const uint8_t*>(bytes);
    m_outgoing.insert(m_outgoing.end(), from, from + size);
    return true;
}

bool CNetConnection::writeLocked()
{
    if (m_failed) return false;
    while (m_written < m_outgoing.size())
    {
        ptrdiff_t n =
            m_socket.sendSome(m_outgoing.data() + m_written, m_outgoing.size() - m_written);
        if (n < 0)
        {
            m_failed = true;
            return false;
        }
        // The socket takes nothing now; the rest waits for the next send or flush.
        if (n == 0) break;
        m_written += size_t(n);
        m_progress = Clock::now();
    }
    if (m_written == m_outgoing.size())
    {
        // A burst's buffer is given back once it has gone out.
        if (m_outgoing.capacity() > (size_t(1) << 20)) std::vector<uint8_t>().swap(m_outgoing);
        m_outgoing.clear();
        m_written = 0;
    }
    return true;
}

} // namespace kelvo::net
