/*
 * Runs a peer over one UDP socket. startup launches a network thread that waits on the socket,
 * reads up to DATAGRAMS_PER_PASS datagrams per pass, answers unconnected traffic in
 * processOffline, and passes connected traffic through each remote's reliability layer into
 * processMessage. An outgoing connection starts as an SAttempt that updateAttempts resends until
 * the two-step open-connection exchange creates an SRemote; an incoming one gets its SRemote when
 * the second request arrives, and both then finish with a request, accept and new-incoming
 * handshake. m_mutex guards all connection state shared by caller threads and the network thread,
 * while m_packetMutex guards only the queue of received packets that receive hands out after the
 * plugins have seen them. Calls that add work wake the socket, so the thread does not sleep until
 * its next timer.
 */
#include "net/rudp/CRakPeer.h"

#include "net/rudp/CBitStream.h"
#include "net/rudp/MessageIds.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace kelvo::net::rudp
{
namespace
{

// Replies to unconnected traffic: per address and for all addresses together.
constexpr double ADDRESS_BURST = 20;
// Rates are in replies per second. An address may get 20 replies at once, then 10 per second; all
// addresses together may get 1000, then 500 per second.
constexpr double ADDRESS_RATE = 10;
constexpr double GLOBAL_BURST = 1000;
constexpr double GLOBAL_RATE = 500;
// Caps both m_buckets and m_answeredFirst: an address not yet tracked gets no reply once the cap
// is reached.
constexpr size_t MAX_TRACKED_ADDRESSES = 8192;
// A second open-connection request is answered this long after the first.
constexpr RakTime FIRST_REPLY_VALID = 10000;
// The first ping after a connection is made, and every ping while m_occasionalPing is set, comes
// after the shorter interval; otherwise pings come every PING_INTERVAL.
constexpr RakTime PING_INTERVAL_OCCASIONAL = 2000;
constexpr RakTime PING_INTERVAL = 5000;
// Grace period for a notified close to deliver its notification before the remote is removed
// anyway.
constexpr RakTime DISCONNECT_WAIT = 1000;
constexpr size_t MAX_EARLY_MESSAGES = 256;
// A connection not established this long after it took its slot is
// dropped, and until then it may hold this much.
constexpr RakTime ESTABLISH_TIMEOUT = 10000;
// 8 MiB: the reliability layer's limit before the connection is established, and also the cap on
// early messages held in deliverUser.
constexpr size_t UNESTABLISHED_HELD_LIMIT = 8u << 20;
constexpr size_t PING_SAMPLES = 5;
// The network thread never sleeps longer than this in one pass, even with no timers due.
constexpr int MAX_WAIT_MS = 10;
// Caps the reads in one pass so that a flood of datagrams cannot hold back resends, timeouts and
// pings.
constexpr int DATAGRAMS_PER_PASS = 512;

// The first byte is the most significant: 00 00 00 00 00 00 01 02 reads as 0x0102.
uint64_t readBE64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

// Fills from the last byte back, each time taking the low 8 bits, the mirror image of readBE64.
void writeBE64(uint8_t* p, uint64_t v)
{
    for (int i = 7; i >= 0; --i)
    {
        p[i] = uint8_t(v);
        v >>= 8;
    }
}

uint16_t clampMtu(unsigned mtu)
{
    return uint16_t(std::max<unsigned>(MINIMUM_MTU, std::min<unsigned>(MAXIMUM_MTU, mtu)));
}

// Reads the internal-address list of a handshake message (its length
// varies between builds: whatever is left before the two 64-bit times) and
// the two times.
bool readAddressesAndTimes(CBitStream& in, uint64_t& first, uint64_t& second)
{
    // Reads addresses only while more than 16 bytes remain, so the two 64-bit times are always
    // what is left to read; a failed address read rejects the whole message.
    while (in.unreadBits() / 8 > 16)
    {
        SSystemAddress skipped;
        if (!in.readAddress(skipped)) return false;
    }
    return in.readU64(first) && in.readU64(second);
}

} // namespace

// The GUID is drawn again at each startup, so each run of the peer has a new one.
CRakPeer::CRakPeer() : m_guid(SGuid::random()) {}

// shutdown(0) gives remotes no time to receive disconnection notifications; plugins are detached
// only once the network thread has stopped.
CRakPeer::~CRakPeer()
{
    shutdown(0);
    for (IPeerPlugin* plugin : m_plugins)
        plugin->onDetach();
}

EStartupResult CRakPeer::startup(unsigned maxConnections, const SSocketDescriptor& socket)
{
    if (m_active) return SR_ALREADY_STARTED;
    if (maxConnections == 0 || maxConnections > 65535) return SR_INVALID_MAX_CONNECTIONS;
    if (socket.family != EF_IPV4 && socket.family != EF_IPV6) return SR_SOCKET_FAMILY_NOT_SUPPORTED;
    // A bind address is optional, but a given one must be numeric and of the socket's family.
    SSystemAddress bind;
    if (!socket.bindAddress.empty() &&
        (!CUdpSocket::parseNumeric(socket.bindAddress, bind) || bind.family != socket.family))
        return SR_SOCKET_FAILED_TO_BIND;
    // The new thread's first lock waits here until startup returns, so it sees every field set
    // below.
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (m_socket.open(socket.family, socket.port, bind.isAssigned() ? &bind : nullptr))
    {
    case CUdpSocket::OR_OK:
        break;
    case CUdpSocket::OR_FAMILY_NOT_SUPPORTED:
        return SR_SOCKET_FAMILY_NOT_SUPPORTED;
    case CUdpSocket::OR_PORT_IN_USE:
        return SR_SOCKET_PORT_ALREADY_IN_USE;
    default:
        return SR_SOCKET_FAILED_TO_BIND;
    }
    m_guid = SGuid::random();
    m_maxConnections = maxConnections;
    // The incoming limit can never start out above the total; for example, an earlier limit of 100
    // becomes 32 when starting with 32 connections.
    m_maxIncoming = std::min(m_maxIncoming, maxConnections);
    m_stats = SStatistics();
    m_running = true;
    // std::thread throws system_error when no thread can be started; the socket is then closed and
    // the peer stays inactive.
    try
    {
        m_thread = std::thread(&CRakPeer::run, this);
    }
    catch (const std::system_error&)
    {
        m_running = false;
        m_socket.close();
        return SR_FAILED_TO_CREATE_NETWORK_THREAD;
    }
    m_active = true;
    return SR_STARTED;
}

void CRakPeer::setMaximumIncomingConnections(unsigned n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxIncoming = n;
}

void CRakPeer::shutdown(unsigned blockMs)
{
    if (!m_active) return;
    const RakTime start = getTime();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Every remote, whatever its state, is moved to disconnecting with the same deadline. Only
        // those connected or part-way through the handshake are sent a notification, which their
        // layers send on the network thread's next flush.
        for (auto& r : m_remotes)
        {
            if (r->state == ST_CONNECTED || r->state == ST_ACCEPTED || r->state == ST_REQUESTED)
            {
                CBitStream out;
                out.writeU8(ID_DISCONNECTION_NOTIFICATION);
                sendInternal(*r, out, RELIABLE_ORDERED);
            }
            r->state = ST_DISCONNECTING;
            r->closeBy = start + blockMs;
        }
    }
    // Wakes the thread so that the notifications go out now rather than after its wait.
    m_socket.wake();
    // Polls every 2 ms until updateRemotes has removed each remote (its layer idle or its deadline
    // passed) or blockMs has elapsed; with blockMs 0 it does not run at all.
    while (getTime() - start < blockMs)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_remotes.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The thread stops only after the wait, then is woken out of its socket wait and joined before
    // the state it used is cleared.
    m_running = false;
    m_socket.wake();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socket.close();
    m_byAddress.clear();
    m_byGuid.clear();
    m_remotes.clear();
    m_attempts.clear();
    m_buckets.clear();
    m_answeredFirst.clear();
    {
        std::lock_guard<std::mutex> packets(m_packetMutex);
        m_packets.clear();
    }
    m_active = false;
}

EConnectResult CRakPeer::connect(const std::string& host, uint16_t port, unsigned attempts,
                                 unsigned intervalMs)
{
    // The port is checked here because resolve yields an address whose port is set only
    // afterwards.
    if (!m_active || port == 0 || attempts == 0) return CR_INVALID_PARAMETER;
    SSystemAddress address;
    if (!CUdpSocket::resolve(host, m_socket.family(), address))
        return CR_CANNOT_RESOLVE_DOMAIN_NAME;
    address.port = port;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A remote that is closed or disconnecting does not block a new connection to the same
        // address.
        SRemote* existing = findByAddress(address);
        if (existing && existing->state != ST_CLOSED && existing->state != ST_DISCONNECTING)
            return CR_ALREADY_CONNECTED_TO_ENDPOINT;
        if (findAttempt(address)) return CR_ATTEMPT_ALREADY_IN_PROGRESS;
        SAttempt a;
        a.address = address;
        a.total = attempts;
        // An interval of 0 is raised to 1 ms, so requests never go out on every pass.
        a.interval = std::max(1u, intervalMs);
        // Due at once: the woken network thread sends the first request in its next pass.
        a.nextSend = getTime();
        m_attempts.push_back(a);
    }
    m_socket.wake();
    return CR_STARTED;
}

void CRakPeer::closeConnection(SGuid guid, bool notify)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SRemote* r = findByGuid(guid);
    // Already closing, or unknown, GUIDs are ignored, so a repeated call does nothing.
    if (!r || r->state == ST_CLOSED || r->state == ST_DISCONNECTING) return;
    // Only an established connection is notified; any other, or notify false, is marked closed and
    // removed by the next updateRemotes without a message to either side.
    if (notify && r->state == ST_CONNECTED)
    {
        CBitStream out;
        out.writeU8(ID_DISCONNECTION_NOTIFICATION);
        sendInternal(*r, out, RELIABLE_ORDERED);
        r->state = ST_DISCONNECTING;
        r->closeBy = getTime() + DISCONNECT_WAIT;
    }
    else
        r->state = ST_CLOSED;
    m_socket.wake();
}

std::unique_ptr<SPacket> CRakPeer::receive()
{
    // Plugins are updated on the caller's thread, once per receive call.
    for (IPeerPlugin* plugin : m_plugins)
        plugin->update();
    for (;;)
    {
        std::unique_ptr<SPacket> packet;
        {
            // The packet lock is released before the plugins run, so a plugin may queue packets or
            // call back into the peer.
            std::lock_guard<std::mutex> lock(m_packetMutex);
            if (m_packets.empty()) return nullptr;
            packet = std::move(m_packets.front());
            m_packets.pop_front();
        }
        bool consumed = false;
        for (IPeerPlugin* plugin : m_plugins)
            if (plugin->onReceive(*packet))
            {
                consumed = true;
                break;
            }
        // A consumed packet is dropped and the next one is tried; nullptr means the queue is
        // empty.
        if (!consumed) return packet;
    }
}

uint32_t CRakPeer::send(const uint8_t* data, size_t size, EPriority priority, uint8_t reliability,
                        uint8_t channel, SGuid guid, bool broadcast)
{
    // Empty or null data is refused with receipt 0, which no queued message ever gets.
    if (!data || size == 0) return 0;
    bool queued = false;
    uint32_t receipt = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Skips 0 when the counter wraps, so after 0xFFFFFFFF comes 1. A number is used up even
        // when the message ends up queued nowhere.
        if (++m_nextReceipt == 0) ++m_nextReceipt;
        receipt = m_nextReceipt;
        // Immediate messages leave from this thread, without waiting for the
        // network thread to wake.
        const RakTime now = getTime();
        // Only established connections take user messages; queued is set when at least one layer
        // accepted the message.
        const auto queue = [&](SRemote& r)
        {
            if (r.state != ST_CONNECTED ||
                !r.layer.send(data, size, priority, reliability, channel, receipt))
                return;
            queued = true;
            if (priority == IMMEDIATE_PRIORITY) flush(r, now);
        };
        // When broadcasting, guid names the one remote left out; otherwise it names the only
        // receiver.
        if (broadcast)
        {
            for (auto& r : m_remotes)
                if (r->guid != guid) queue(*r);
        }
        else if (SRemote* r = findByGuid(guid))
            queue(*r);
    }
    // Returns 0 when no remote took the message, for example an unknown GUID or no connection.
    if (!queued) return 0;
    m_socket.wake();
    return receipt;
}

bool CRakPeer::sendOutOfBand(const SSystemAddress& to, const uint8_t* data, size_t size)
{
    // The limit applies to the payload alone; the header written before it is not counted.
    if (!m_active || size > MINIMUM_MTU) return false;
    CBitStream out;
    out.writeU8(ID_OUT_OF_BAND_INTERNAL);
    // The lock is needed only to read m_guid and to use the socket.
    std::lock_guard<std::mutex> lock(m_mutex);
    out.writeGuid(m_guid);
    out.writeMagic();
    out.writeBytes(data, size);
    sendOffline(to, out);
    return true;
}

void CRakPeer::pushPacket(std::unique_ptr<SPacket> packet)
{
    std::lock_guard<std::mutex> lock(m_packetMutex);
    m_packets.push_back(std::move(packet));
}

bool CRakPeer::ping(const std::string& host, uint16_t port, bool onlyIfAccepting)
{
    if (!m_active) return false;
    SSystemAddress address;
    if (!CUdpSocket::resolve(host, m_socket.family(), address)) return false;
    address.port = port;
    CBitStream out;
    // The pong echoes this time, and receive hands it back in the ID_UNCONNECTED_PONG packet.
    out.writeU8(onlyIfAccepting ? ID_UNCONNECTED_PING_OPEN_CONNECTIONS : ID_UNCONNECTED_PING);
    out.writeU64(getTime());
    out.writeMagic();
    std::lock_guard<std::mutex> lock(m_mutex);
    out.writeGuid(m_guid);
    sendOffline(address, out);
    return true;
}

void CRakPeer::setOfflinePingResponse(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Anything beyond MAX_PING_RESPONSE bytes is dropped.
    m_pingResponse.assign(data, data + std::min(size, MAX_PING_RESPONSE));
}

void CRakPeer::setTimeoutTime(RakTime ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeout = ms;
}

SGuid CRakPeer::getMyGuid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_guid;
}

int CRakPeer::getAveragePing(SGuid guid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SRemote* r = findByGuid(guid);
    // -1 covers an unknown GUID, a connection not yet established, and one with no pong yet.
    if (!r || r->state != ST_CONNECTED || r->pings.empty()) return -1;
    RakTime sum = 0;
    for (const SPing& p : r->pings)
        sum += p.rtt;
    // Integer division: samples of 10, 11, 12, 13 and 15 ms give 61 / 5 = 12.
    return int(sum / r->pings.size());
}

SSystemAddress CRakPeer::getSystemAddress(SGuid guid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SRemote* r = findByGuid(guid);
    return r ? r->address : SSystemAddress();
}

SGuid CRakPeer::getGuid(const SSystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SRemote* r = findByAddress(address);
    return r ? r->guid : SGuid();
}

bool CRakPeer::isConnected(SGuid guid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SRemote* r = findByGuid(guid);
    return r && r->state == ST_CONNECTED;
}

std::vector<SGuid> CRakPeer::getConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SGuid> out;
    for (const auto& r : m_remotes)
        if (r->state == ST_CONNECTED) out.push_back(r->guid);
    return out;
}

SSystemAddress CRakPeer::getBoundAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_socket.localAddress();
}

bool CRakPeer::isPortInUse(uint16_t port, EFamily family)
{
    return CUdpSocket::isPortInUse(port, family);
}

void CRakPeer::attachPlugin(IPeerPlugin* plugin)
{
    if (!plugin || std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end()) return;
    m_plugins.push_back(plugin);
    plugin->onAttach(*this);
}

void CRakPeer::detachPlugin(IPeerPlugin* plugin)
{
    auto it = std::find(m_plugins.begin(), m_plugins.end(), plugin);
    if (it == m_plugins.end()) return;
    m_plugins.erase(it);
    plugin->onDetach();
}

CRakPeer::SStatistics CRakPeer::getStatistics() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stats;
}

void CRakPeer::run()
{
    // 64 KiB holds any UDP datagram whole.
    std::vector<uint8_t> buffer(65536);
    while (m_running)
    {
        // The wait is the time until the earliest due event, capped at MAX_WAIT_MS.
        int wait = MAX_WAIT_MS;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const RakTime now = getTime();
            RakTime next = now + MAX_WAIT_MS;
            for (const auto& r : m_remotes)
            {
                next = std::min(next, r->layer.nextUpdate(now));
                // A closed or disconnecting remote makes the wait 0, so it is flushed and removed
                // without delay.
                if (r->state == ST_CLOSED || r->state == ST_DISCONNECTING) next = now;
            }
            for (const SAttempt& a : m_attempts)
                next = std::min(next, std::max(now, a.nextSend));
            wait = int(next > now ? next - now : 0);
        }
        // m_mutex is not held while waiting, so callers can queue work; their wake ends the wait
        // early.
        m_socket.wait(wait);
        std::lock_guard<std::mutex> lock(m_mutex);
        const RakTime now = getTime();
        for (int i = 0; i < DATAGRAMS_PER_PASS; ++i)
        {
            SSystemAddress from;
            // Reads until receiveFrom returns a negative result or the pass limit is hit; an empty
            // datagram is skipped.
            const ptrdiff_t n = m_socket.receiveFrom(buffer.data(), buffer.size(), from);
            if (n < 0) break;
            if (n > 0) processDatagram(buffer.data(), size_t(n), from, now);
        }
        updateAttempts(now);
        updateRemotes(now);
        // Pruning runs at most once a second.
        if (now >= m_nextPrune)
        {
            m_nextPrune = now + 1000;
            // A bucket is only dropped after 5 s without use. By then it would have refilled to
            // its burst (20 tokens at 10 per second take 2 s), so dropping it changes no later
            // decision.
            for (auto it = m_buckets.begin(); it != m_buckets.end();)
                it = now - it->second.refilled > 5000 ? m_buckets.erase(it) : std::next(it);
            for (auto it = m_answeredFirst.begin(); it != m_answeredFirst.end();)
                it = now - it->second > FIRST_REPLY_VALID ? m_answeredFirst.erase(it)
                                                          : std::next(it);
        }
    }
}

void CRakPeer::processDatagram(const uint8_t* data, size_t size, const SSystemAddress& from,
                               RakTime now)
{
    ++m_stats.datagramsReceived;
    // Connected traffic is marked by the DATAGRAM_VALID bit; run only passes datagrams of at least
    // one byte, so data[0] exists.
    if (!(data[0] & DATAGRAM_VALID))
    {
        processOffline(data, size, from, now);
        return;
    }
    SRemote* r = findByAddress(from);
    // Connected traffic from an unknown or closed address is dropped unread.
    if (!r || r->state == ST_CLOSED) return;
    std::vector<CReliabilityLayer::Message> delivered;
    // lastReceive only moves when the layer accepts the datagram or has flagged a violation, which
    // updateRemotes then handles.
    if (r->layer.receive(data, size, now, delivered) || r->layer.violated()) r->lastReceive = now;
    for (auto& message : delivered)
    {
        // Messages are handled in delivery order; once one closes the remote (a disconnection
        // notification), the rest are dropped.
        processMessage(*r, std::move(message), now);
        if (r->state == ST_CLOSED) break;
    }
}

void CRakPeer::processOffline(const uint8_t* data, size_t size, const SSystemAddress& from,
                              RakTime now)
{
    CBitStream in(data, size);
    uint8_t id = 0;
    in.readU8(id);
    switch (id)
    {
    case ID_UNCONNECTED_PING:
    case ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
    {
        uint64_t time = 0;
        if (!in.readU64(time) || !in.readMagic()) return;
        // The open-connections ping goes unanswered while every incoming slot is taken.
        if (id == ID_UNCONNECTED_PING_OPEN_CONNECTIONS && incomingCount() >= m_maxIncoming) return;
        if (size < PONG_HEADER || !allowReply(from, now)) return;
        CBitStream out;
        out.writeU8(ID_UNCONNECTED_PONG);
        out.writeU64(time);
        out.writeGuid(m_guid);
        out.writeMagic();
        out.writeBytes(m_pingResponse.data(), m_pingResponse.size());
        sendOffline(from, out);
        return;
    }
    case ID_UNCONNECTED_PONG:
    {
        uint64_t time = 0;
        SGuid guid;
        if (!in.readU64(time) || !in.readGuid(guid) || !in.readMagic()) return;
        // Rebuilt as a 9-byte header (the ID, then the echoed time in big-endian) followed by
        // whatever the datagram carries after PONG_HEADER.
        std::vector<uint8_t> packet(9);
        packet[0] = ID_UNCONNECTED_PONG;
        writeBE64(&packet[1], time);
        packet.insert(packet.end(), data + PONG_HEADER, data + size);
        queuePacket(from, guid, std::move(packet));
        return;
    }
    case ID_OPEN_CONNECTION_REQUEST_1:
    {
        uint8_t protocol = 0;
        if (!in.readMagic() || !in.readU8(protocol)) return;
        // A peer speaking another protocol version is told ours, but only when its request is at
        // least as long as the reply.
        if (protocol != PROTOCOL_VERSION)
        {
            CBitStream out;
            out.writeU8(ID_INCOMPATIBLE_PROTOCOL_VERSION);
            out.writeU8(PROTOCOL_VERSION);
            out.writeMagic();
            out.writeGuid(m_guid);
            if (size >= out.sizeBytes() && allowReply(from, now)) sendOffline(from, out);
            return;
        }
        // A request padded to less than the smallest MTU is no real one.
        if (size + UDP_HEADER_SIZE < MINIMUM_MTU || !allowReply(from, now)) return;
        // Records when this address was answered, for checking request 2. A new address is only
        // recorded below the cap, while a known one is always refreshed.
        if (m_answeredFirst.size() < MAX_TRACKED_ADDRESSES || m_answeredFirst.count(from.key()))
            m_answeredFirst[from.key()] = now;
        CBitStream out;
        out.writeU8(ID_OPEN_CONNECTION_REPLY_1);
        out.writeMagic();
        out.writeGuid(m_guid);
        out.writeU8(0);
        // The request's padded size tells the largest datagram that got through. A request padded
        // by updateAttempts to a.mtu arrives with size + UDP_HEADER_SIZE == a.mtu, which is echoed
        // back after clamping.
        out.writeU16(clampMtu(unsigned(size + UDP_HEADER_SIZE)));
        sendOffline(from, out);
        return;
    }
    case ID_OPEN_CONNECTION_REPLY_1:
    {
        SGuid guid;
        uint8_t security = 0;
        uint16_t mtu = 0;
        if (!in.readMagic() || !in.readGuid(guid) || !in.readU8(security)) return;
        SAttempt* a = findAttempt(from);
        // Only the first reply to a pending attempt counts; late duplicates are ignored.
        if (!a || a->replied) return;
        if (security)
        {
            queueNotice(from, guid, ID_REMOTE_SYSTEM_REQUIRES_PUBLIC_KEY);
            removeAttempt(from);
            return;
        }
        if (!in.readU16(mtu)) return;
        a->replied = true;
        // Uses the smaller of the offered MTU and the one that attempt sent.
        a->mtu = clampMtu(std::min<unsigned>(mtu, a->mtu));
        // A reply to a late attempt still leaves the second request a few tries.
        a->total = std::max(a->total, a->sent + 4);
        // Due at once, so request 2 leaves in this pass's updateAttempts.
        a->nextSend = now;
        return;
    }
    case ID_OPEN_CONNECTION_REQUEST_2:
    {
        SSystemAddress ours;
        uint16_t mtu = 0;
        SGuid guid;
        if (!in.readMagic() || !in.readAddress(ours) || !in.readU16(mtu) || !in.readGuid(guid))
            return;
        // Request 2 is only honoured from an address whose request 1 was answered within
        // FIRST_REPLY_VALID.
        auto first = m_answeredFirst.find(from.key());
        if (first == m_answeredFirst.end() || now - first->second > FIRST_REPLY_VALID) return;
        if (!allowReply(from, now)) return;
        const auto refuse = [&](uint8_t reason)
        {
            CBitStream out;
            out.writeU8(reason);
            out.writeMagic();
            out.writeGuid(m_guid);
            sendOffline(from, out);
        };
        SRemote* r = findByAddress(from);
        // A repeated request 2 from the same GUID, while its remote still awaits the connection
        // request, is answered again without a second remote; anything else already at this
        // address is refused.
        if (r && !(r->guid == guid && r->state == ST_AWAITING_REQUEST))
        {
            refuse(ID_ALREADY_CONNECTED);
            return;
        }
        if (!r)
        {
            // The same GUID at a different address is refused too, since m_byGuid holds one remote
            // per GUID.
            if (findByGuid(guid))
            {
                refuse(ID_ALREADY_CONNECTED);
                return;
            }
            // Half-open remotes and pending outgoing attempts both count against the total.
            if (incomingCount() >= m_maxIncoming ||
                m_remotes.size() + m_attempts.size() >= m_maxConnections)
            {
                refuse(ID_NO_FREE_INCOMING_CONNECTIONS);
                return;
            }
            // The remote is created incoming and awaiting the connection request, with the MTU the
            // client asked for, clamped.
            r = createRemote(from, guid, clampMtu(mtu), true, ST_AWAITING_REQUEST, now);
        }
        CBitStream out;
        out.writeU8(ID_OPEN_CONNECTION_REPLY_2);
        out.writeMagic();
        out.writeGuid(m_guid);
        out.writeAddress(from);
        // Echoes the MTU the layer actually uses.
        out.writeU16(r->layer.mtu());
        out.writeU8(0);
        sendOffline(from, out);
        return;
    }
    case ID_OPEN_CONNECTION_REPLY_2:
    {
        SGuid guid;
        SSystemAddress ours;
        uint16_t mtu = 0;
        if (!in.readMagic() || !in.readGuid(guid) || !in.readAddress(ours) || !in.readU16(mtu))
            return;
        SAttempt* a = findAttempt(from);
        // Request 2 must have been sent, so only attempts that got reply 1 are finished here.
        if (!a || !a->replied) return;
        // The attempt ends here whatever follows, so no more open requests are sent.
        removeAttempt(from);
        if (findByAddress(from)) return;
        // Unlike the incoming check, only existing remotes count here, since this attempt has just
        // been removed.
        if (m_remotes.size() >= m_maxConnections)
        {
            queueNotice(from, guid, ID_CONNECTION_ATTEMPT_FAILED);
            return;
        }
        // The remote starts outgoing and in ST_REQUESTED; it waits for
        // ID_CONNECTION_REQUEST_ACCEPTED.
        SRemote* r = createRemote(from, guid, clampMtu(mtu), false, ST_REQUESTED, now);
        CBitStream out;
        out.writeU8(ID_CONNECTION_REQUEST);
        out.writeGuid(m_guid);
        out.writeU64(now);
        out.writeU8(0);
        sendInternal(*r, out, RELIABLE);
        return;
    }
    case ID_ALREADY_CONNECTED:
    case ID_NO_FREE_INCOMING_CONNECTIONS:
    case ID_CONNECTION_BANNED:
    case ID_IP_RECENTLY_CONNECTED:
    {
        SGuid guid;
        // Refusals count only for an address with a pending attempt.
        if (!in.readMagic() || !findAttempt(from)) return;
        // The GUID is optional: if it cannot be read, the notice carries an empty one.
        in.readGuid(guid);
        removeAttempt(from);
        queueNotice(from, guid, id);
        return;
    }
    case ID_INCOMPATIBLE_PROTOCOL_VERSION:
    {
        uint8_t protocol = 0;
        SGuid guid;
        if (!in.readU8(protocol) || !in.readMagic() || !findAttempt(from)) return;
        in.readGuid(guid);
        removeAttempt(from);
        // The application gets the ID followed by the remote's protocol version.
        queuePacket(from, guid, {ID_INCOMPATIBLE_PROTOCOL_VERSION, protocol});
        return;
    }
    case ID_OUT_OF_BAND_INTERNAL:
    {
        SGuid guid;
        if (!in.readGuid(guid) || !in.readMagic()) return;
        // The application gets the ID followed by the payload that the sender appended after its
        // header.
        std::vector<uint8_t> packet(1, ID_OUT_OF_BAND_INTERNAL);
        packet.insert(packet.end(), data + 25, data + size);
        queuePacket(from, guid, std::move(packet));
        return;
    }
    default:
        return;
    }
}

void CRakPeer::processMessage(SRemote& r, CReliabilityLayer::Message&& message, RakTime now)
{
    if (message.empty()) return;
    switch (message[0])
    {
    case ID_CONNECTED_PING:
    {
        // Answered in every state but closed, so pings also work during the handshake; the echoed
        // time lets the sender measure the round trip.
        if (message.size() < 9 || r.state == ST_CLOSED) return;
        CBitStream out;
        out.writeU8(ID_CONNECTED_PONG);
        // Bytes 1 to 8 are the sender's time, echoed back.
        out.writeU64(readBE64(&message[1]));
        out.writeU64(now);
        sendInternal(r, out, UNRELIABLE);
        return;
    }
    case ID_CONNECTED_PONG:
        // Bytes 1 to 8 hold our original send time and bytes 9 to 16 the remote's time; samples
        // are taken only once connected.
        if (message.size() >= 17 && r.state == ST_CONNECTED)
            addPingSample(r, readBE64(&message[1]), readBE64(&message[9]), now);
        return;
    // Carries nothing to handle; it is not passed to the application.
    case ID_DETECT_LOST_CONNECTIONS:
        return;
    case ID_CONNECTION_REQUEST:
    {
        CBitStream in(message.data(), message.size());
        SGuid guid;
        uint64_t time = 0;
        // Only an incoming remote that awaits this request, with the GUID given in request 2, is
        // accepted; anything else is dropped silently.
        if (!r.incoming || r.state != ST_AWAITING_REQUEST || !in.skipBytes(1) ||
            !in.readGuid(guid) || !in.readU64(time) || guid != r.guid)
            return;
        CBitStream out;
        out.writeU8(ID_CONNECTION_REQUEST_ACCEPTED);
        out.writeAddress(r.address);
        // The accepted reply carries the client's address, index 0, our internal addresses, the
        // client's time echoed back and our time.
        out.writeU16(0);
        writeInternalAddresses(out);
        out.writeU64(time);
        out.writeU64(now);
        sendInternal(r, out, RELIABLE_ORDERED);
        // The server only counts as connected once ID_NEW_INCOMING_CONNECTION arrives; user
        // messages before that are held in deliverUser.
        r.state = ST_ACCEPTED;
        return;
    }
    case ID_CONNECTION_REQUEST_ACCEPTED:
    {
        CBitStream in(message.data(), message.size());
        SSystemAddress ours;
        uint16_t index = 0;
        uint64_t requestTime = 0, acceptTime = 0;
        // Only an outgoing remote that sent the request accepts this reply.
        if (r.incoming || r.state != ST_REQUESTED || !in.skipBytes(1) || !in.readAddress(ours) ||
            !in.readU16(index) || !readAddressesAndTimes(in, requestTime, acceptTime))
            return;
        CBitStream out;
        out.writeU8(ID_NEW_INCOMING_CONNECTION);
        out.writeAddress(r.address);
        writeInternalAddresses(out);
        out.writeU64(acceptTime);
        out.writeU64(now);
        sendInternal(r, out, RELIABLE_ORDERED);
        // Set before the ping sample, since addPingSample does not check the state.
        established(r, now);
        // A request time later than now cannot be one this peer sent, so it gives no sample.
        if (requestTime <= now) addPingSample(r, requestTime, acceptTime, now);
        // The acceptance itself is handed to the application as its connection notice.
        queuePacket(r.address, r.guid, std::move(message));
        return;
    }
    case ID_NEW_INCOMING_CONNECTION:
    {
        CBitStream in(message.data(), message.size());
        SSystemAddress ours;
        uint64_t acceptTime = 0, clientTime = 0;
        // Only an incoming remote that accepted the request takes this message.
        if (!r.incoming || r.state != ST_ACCEPTED || !in.skipBytes(1) || !in.readAddress(ours) ||
            !readAddressesAndTimes(in, acceptTime, clientTime))
            return;
        established(r, now);
        if (acceptTime <= now) addPingSample(r, acceptTime, clientTime, now);
        queuePacket(r.address, r.guid, std::move(message));
        // Held messages are delivered after the connection notice and in the order they arrived;
        // now that the state is connected, deliverUser passes them through.
        std::vector<CReliabilityLayer::Message> early;
        early.swap(r.early);
        r.earlyBytes = 0;
        for (auto& m : early)
            deliverUser(r, std::move(m));
        return;
    }
    // The application hears of the close only if the connection was established; the remote is
    // removed in the next updateRemotes.
    case ID_DISCONNECTION_NOTIFICATION:
        if (r.state == ST_CONNECTED) queueNotice(r.address, r.guid, ID_DISCONNECTION_NOTIFICATION);
        r.state = ST_CLOSED;
        return;
    default:
        deliverUser(r, std::move(message));
        return;
    }
}

void CRakPeer::established(SRemote& r, RakTime now)
{
    r.state = ST_CONNECTED;
    // Established connections get the layer's full held limit in place of
    // UNESTABLISHED_HELD_LIMIT.
    r.layer.setHeldLimit(CReliabilityLayer::MAX_HELD_BYTES);
    // The first ping is sent PING_INTERVAL_OCCASIONAL after the connection is made.
    r.nextPing = now + PING_INTERVAL_OCCASIONAL;
}

void CRakPeer::deliverUser(SRemote& r, CReliabilityLayer::Message&& message)
{
    // Messages beyond MAX_EARLY_MESSAGES or UNESTABLISHED_HELD_LIMIT bytes are dropped silently.
    if (r.state == ST_ACCEPTED)
    {
        // Sent right after the handshake but overtook its last message.
        if (r.early.size() < MAX_EARLY_MESSAGES &&
            r.earlyBytes + message.size() <= UNESTABLISHED_HELD_LIMIT)
        {
            r.earlyBytes += message.size();
            r.early.push_back(std::move(message));
        }
        return;
    }
    // Messages for remotes in any other state are dropped.
    if (r.state != ST_CONNECTED) return;
    if (message[0] == ID_TIMESTAMP && message.size() >= 9 && !r.pings.empty())
    {
        // The sample with the smallest round trip gives the tightest clock estimate.
        const SPing* best = &r.pings.front();
        for (const SPing& p : r.pings)
            if (p.rtt < best->rtt) best = &p;
        // The clocks' difference is known to half a round trip at best, so a
        // packet that took less than that would seem to come from the future:
        // it is dated when it arrived instead, and its age is never negative.
        const RakTime now = getTime();
        // Converts the sender's time to ours. For example, with a difference of 4010, a timestamp
        // of 5200 becomes 1190; if now is 1150, it is set to 1150.
        RakTime local = readBE64(&message[1]) - uint64_t(best->clockDifference);
        if (int64_t(local - now) > 0) local = now;
        writeBE64(&message[1], local);
    }
    queuePacket(r.address, r.guid, std::move(message));
}

void CRakPeer::updateAttempts(RakTime now)
{
    for (size_t i = 0; i < m_attempts.size();)
    {
        SAttempt& a = m_attempts[i];
        // Attempts not yet due are skipped without change.
        if (now < a.nextSend)
        {
            ++i;
            continue;
        }
        // With every try used, the attempt fails with an empty GUID, since no remote GUID is
        // known.
        if (a.sent >= a.total)
        {
            queueNotice(a.address, SGuid(), ID_CONNECTION_ATTEMPT_FAILED);
            m_attempts.erase(m_attempts.begin() + ptrdiff_t(i));
            continue;
        }
        CBitStream out;
        if (!a.replied)
        {
            // Before reply 1, the padded size steps down over the tries. With total 6, sends 0 and
            // 1 use MTU_SIZES[0], sends 2 and 3 use MTU_SIZES[1], and sends 4 and 5 use
            // MTU_SIZES[2].
            a.mtu = MTU_SIZES[std::min(2u, a.sent * 3 / a.total)];
            out.writeU8(ID_OPEN_CONNECTION_REQUEST_1);
            out.writeMagic();
            out.writeU8(PROTOCOL_VERSION);
            // Pads the datagram so that, with the UDP header, it is exactly a.mtu bytes long.
            out.writeZeros(a.mtu - UDP_HEADER_SIZE - out.sizeBytes());
        }
        else
        {
            // After reply 1, request 2 carries the server's address, the agreed MTU and our GUID.
            out.writeU8(ID_OPEN_CONNECTION_REQUEST_2);
            out.writeMagic();
            out.writeAddress(a.address);
            out.writeU16(a.mtu);
            out.writeGuid(m_guid);
        }
        sendOffline(a.address, out);
        ++a.sent;
        // Each try, whether request 1 or request 2, reschedules the attempt one interval later.
        a.nextSend = now + a.interval;
        ++i;
    }
}

void CRakPeer::flush(SRemote& r, RakTime now)
{
    std::vector<SReceiptEvent> receipts;
    // The layer sends its due datagrams through the callback and reports acknowledged or lost
    // receipts.
    r.layer.update(
        now,
        [this, &r](const uint8_t* d, size_t n)
        {
            m_socket.sendTo(r.address, d, n);
            ++m_stats.datagramsSent;
        },
        receipts);
    // The layer's count is a running total, so only the growth since the last flush is added.
    m_stats.resentFrames += r.layer.resentFrames() - r.resentBefore;
    r.resentBefore = r.layer.resentFrames();
    for (const SReceiptEvent& e : receipts)
    {
        std::vector<uint8_t> packet(5);
        packet[0] = e.acked ? ID_SND_RECEIPT_ACKED : ID_SND_RECEIPT_LOSS;
        // The 5-byte notice is the ID followed by the receipt in big-endian: receipt 0x01020304
        // becomes 01 02 03 04.
        for (int k = 0; k < 4; ++k)
            packet[1 + k] = uint8_t(e.receipt >> (24 - 8 * k));
        queuePacket(r.address, r.guid, std::move(packet));
    }
}

void CRakPeer::updateRemotes(RakTime now)
{
    for (size_t i = 0; i < m_remotes.size();)
    {
        SRemote* r = m_remotes[i].get();
        // Half-open connections go after a while, however busy they keep.
        const bool unestablished =
            r->state == ST_AWAITING_REQUEST || r->state == ST_REQUESTED || r->state == ST_ACCEPTED;
        // A remote is removed when it has been silent longer than m_timeout, or when it is still
        // half-open ESTABLISH_TIMEOUT after creation, even if it keeps sending.
        if ((r->state != ST_CLOSED && now - r->lastReceive > m_timeout) ||
            (unestablished && now - r->created > ESTABLISH_TIMEOUT))
        {
            // Only established and outgoing requested remotes produce a notice; a half-open
            // incoming one goes silently.
            if (r->state == ST_CONNECTED)
                queueNotice(r->address, r->guid, ID_CONNECTION_LOST);
            else if (r->state == ST_REQUESTED)
                queueNotice(r->address, r->guid, ID_CONNECTION_ATTEMPT_FAILED);
            removeRemote(r);
            continue;
        }
        // A remote whose layer flagged a protocol violation is dropped, with a notice only if it
        // was connected.
        if (r->layer.violated())
        {
            if (r->state == ST_CONNECTED) queueNotice(r->address, r->guid, ID_CONNECTION_LOST);
            removeRemote(r);
            continue;
        }
        // Queued before flush, so the ping goes out in the same pass.
        if (r->state == ST_CONNECTED && now >= r->nextPing) sendPing(*r, now);
        // Flushing comes before the close check, so a closing remote's last queued messages are
        // sent before it is removed.
        flush(*r, now);
        // A disconnecting remote stays until its layer has nothing left to send or its closeBy
        // deadline passes.
        if (r->state == ST_CLOSED ||
            (r->state == ST_DISCONNECTING && (!r->layer.busy() || now >= r->closeBy)))
        {
            removeRemote(r);
            continue;
        }
        // The index only advances when nothing was removed, since removeRemote shifts later
        // entries down.
        ++i;
    }
}

bool CRakPeer::allowReply(const SSystemAddress& to, RakTime now)
{
    // Token bucket: tokens grow by elapsed milliseconds × rate / 1000, capped at burst. An empty
    // per-address bucket holds 3 tokens 300 ms later.
    const auto take = [now](SBucket& b, double burst, double rate)
    {
        b.tokens = std::min(burst, b.tokens + double(now - b.refilled) * rate / 1000.0);
        b.refilled = now;
        if (b.tokens < 1) return false;
        b.tokens -= 1;
        return true;
    };
    auto it = m_buckets.find(to.key());
    if (it == m_buckets.end())
    {
        // A new address is refused once MAX_TRACKED_ADDRESSES are tracked, until pruning frees
        // room.
        if (m_buckets.size() >= MAX_TRACKED_ADDRESSES) return false;
        it = m_buckets.emplace(to.key(), SBucket{ADDRESS_BURST, now}).first;
    }
    // The global bucket, still in its zero state, is filled to GLOBAL_BURST on first use.
    if (m_globalBucket.refilled == 0 && m_globalBucket.tokens == 0)
        m_globalBucket = SBucket{GLOBAL_BURST, now};
    // The address bucket is charged before the global one, so a token is spent even when the
    // global bucket refuses.
    if (!take(it->second, ADDRESS_BURST, ADDRESS_RATE) ||
        !take(m_globalBucket, GLOBAL_BURST, GLOBAL_RATE))
        return false;
    ++m_stats.offlineReplies;
    return true;
}

void CRakPeer::sendOffline(const SSystemAddress& to, const CBitStream& message)
{
    // Unconnected messages bypass the reliability layer; the send result is not checked.
    m_socket.sendTo(to, message.data(), message.sizeBytes());
    ++m_stats.datagramsSent;
}

void CRakPeer::sendInternal(SRemote& r, const CBitStream& message, uint8_t reliability)
{
    // Handshake and control messages go at immediate priority on channel 0 with no receipt; they
    // leave in the next flush.
    r.layer.send(message.data(), message.sizeBytes(), IMMEDIATE_PRIORITY, reliability, 0, 0);
}

void CRakPeer::sendPing(SRemote& r, RakTime now)
{
    CBitStream out;
    out.writeU8(ID_CONNECTED_PING);
    out.writeU64(now);
    sendInternal(r, out, UNRELIABLE);
    // Schedules the next ping: shorter while m_occasionalPing is set, longer otherwise.
    r.nextPing = now + (m_occasionalPing ? PING_INTERVAL_OCCASIONAL : PING_INTERVAL);
}

void CRakPeer::addPingSample(SRemote& r, RakTime sentAt, RakTime remoteTime, RakTime now)
{
    const RakTime rtt = now - sentAt;
    SPing p;
    p.rtt = rtt;
    // Assumes the remote took its time halfway through the round trip. If sent at 1000, stamped
    // 5060 by the remote and answered at 1100, the round trip is 100 and the difference is 5060 -
    // 1050 = 4010.
    p.clockDifference = int64_t(remoteTime) - int64_t(sentAt + rtt / 2);
    r.pings.push_back(p);
    // Only the latest PING_SAMPLES samples are kept.
    while (r.pings.size() > PING_SAMPLES)
        r.pings.pop_front();
}

void CRakPeer::writeInternalAddresses(CBitStream& out) const
{
    // Only the first slot holds the bound address; the rest are filled with empty addresses so the
    // list has INTERNAL_ADDRESSES entries.
    out.writeAddress(m_socket.localAddress());
    for (unsigned i = 1; i < INTERNAL_ADDRESSES; ++i)
        out.writeAddress(SSystemAddress());
}

CRakPeer::SRemote* CRakPeer::createRemote(const SSystemAddress& address, SGuid guid, uint16_t mtu,
                                          bool incoming, EState state, RakTime now)
{
    // m_remotes owns the remote; both maps hold raw pointers that stay valid until removeRemote
    // erases it.
    auto r = std::make_unique<SRemote>(mtu);
    r->address = address;
    r->guid = guid;
    r->incoming = incoming;
    r->state = state;
    r->created = now;
    r->lastReceive = now;
    r->nextPing = now + PING_INTERVAL_OCCASIONAL;
    r->layer.setHeldLimit(UNESTABLISHED_HELD_LIMIT);
    SRemote* raw = r.get();
    m_remotes.push_back(std::move(r));
    // Overwrites any entry already under this address or GUID.
    m_byAddress[address] = raw;
    m_byGuid[guid.value] = raw;
    return raw;
}

void CRakPeer::removeRemote(SRemote* r)
{
    // Map entries are erased only while they still point to r, since a newer remote may have taken
    // the key.
    auto a = m_byAddress.find(r->address);
    if (a != m_byAddress.end() && a->second == r) m_byAddress.erase(a);
    auto g = m_byGuid.find(r->guid.value);
    if (g != m_byGuid.end() && g->second == r) m_byGuid.erase(g);
    // r must be in m_remotes; erasing destroys it, so r is invalid after this call.
    m_remotes.erase(std::find_if(m_remotes.begin(), m_remotes.end(),
                                 [r](const std::unique_ptr<SRemote>& p) { return p.get() == r; }));
}

CRakPeer::SRemote* CRakPeer::findByAddress(const SSystemAddress& address) const
{
    auto it = m_byAddress.find(address);
    return it == m_byAddress.end() ? nullptr : it->second;
}

CRakPeer::SRemote* CRakPeer::findByGuid(SGuid guid) const
{
    auto it = m_byGuid.find(guid.value);
    return it == m_byGuid.end() ? nullptr : it->second;
}

CRakPeer::SAttempt* CRakPeer::findAttempt(const SSystemAddress& address)
{
    for (SAttempt& a : m_attempts)
        if (a.address == address) return &a;
    return nullptr;
}

void CRakPeer::removeAttempt(const SSystemAddress& address)
{
    m_attempts.erase(std::remove_if(m_attempts.begin(), m_attempts.end(),
                                    [&](const SAttempt& a) { return a.address == address; }),
                     m_attempts.end());
}

unsigned CRakPeer::incomingCount() const
{
    // Every incoming remote counts, half-open ones included, so pending handshakes take incoming
    // slots.
    unsigned n = 0;
    for (const auto& r : m_remotes)
        if (r->incoming) ++n;
    return n;
}

void CRakPeer::queuePacket(const SSystemAddress& address, SGuid guid, std::vector<uint8_t>&& data)
{
    // The packet is built before the lock is taken, so m_packetMutex is held only for the push.
    auto packet = std::make_unique<SPacket>();
    packet->address = address;
    packet->guid = guid;
    packet->data = std::move(data);
    std::lock_guard<std::mutex> lock(m_packetMutex);
    m_packets.push_back(std::move(packet));
}

void CRakPeer::queueNotice(const SSystemAddress& address, SGuid guid, uint8_t id)
{
    queuePacket(address, guid, std::vector<uint8_t>(1, id));
}

} // namespace kelvo::net::rudp
