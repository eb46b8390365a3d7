/*
 * Implements the network device on top of CSocket. As a server it listens, accepts clients on a
 * thread of its own and gives each one a connection with its own receive thread; as a client it
 * runs one connection to the host, whose thread looks up the name, connects and then receives. In
 * packet mode each connection's frame reader cuts the stream into packets: control types drive the
 * handshake here, and game packets reach the receiver only once the connection is welcomed. The
 * main thread drives update, flush and closeAll; closeAll stops and joins every thread before
 * letting the receiver go. m_clientsLock guards the client and retired lists, which are copied out
 * before connections are used.
 */
#include "net/CSocketNetworkDevice.h"

#include "core/ByteOrder.h"
#include "core/Output.h"
#include "event/SEngineEvent.h"
#include "net/CNetConnection.h"
#include "net/CVariablePacketBuilder.h"
#include "net/CVariablePacketParser.h"
#include "net/IPacketEventReceiver.h"
#include "net/NetProtocol.h"
#include "net/PacketScrambler.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kelvo::net
{

using namespace zu::net;
using zu::core::CString;
using zu::core::zuLog;
using zu::core::zuPrint;

// Hands the packets a connection's frame reader cuts to the device.
class CSocketNetworkDevice::CPacketHandler : public CFrameReader::IHandler
{
  public:
    // Built once per receiveLoop; it keeps the connection by reference, so it must not outlive the
    // ConnectionPtr that receiveLoop was given.
    CPacketHandler(CSocketNetworkDevice& device, const ConnectionPtr& connection)
        : m_device(device), m_connection(connection)
    {
    }
    bool onPacket(const uint8_t* packet, uint16_t length) override
    {
        // The device decides; a false result asks the frame reader to stop, which ends that
        // connection's reading.
        return m_device.onPacket(m_connection, packet, length);
    }

  private:
    CSocketNetworkDevice& m_device;
    const ConnectionPtr& m_connection;
};

CSocketNetworkDevice::CSocketNetworkDevice(const CString& name, EMode mode)
    : m_name(name), m_mode(mode)
{
    setDebugName("CSocketNetworkDevice");
}

CSocketNetworkDevice::~CSocketNetworkDevice()
{
    // Joins every thread and lets the receiver go while the members they use still exist.
    disconnect();
}

void CSocketNetworkDevice::setAcceptPacing(uint32_t startDelayMs, uint32_t intervalMs)
{
    // acceptLoop waits startDelayMs before reporting the host started, and intervalMs after each
    // accepted socket.
    m_startDelayMs = startDelayMs;
    m_acceptIntervalMs = intervalMs;
}

size_t CSocketNetworkDevice::getClientCount() const
{
    std::lock_guard<std::mutex> lock(m_clientsLock);
    return m_clients.size();
}

size_t CSocketNetworkDevice::getUnsent(int32_t clientId) const
{
    // HOST_CLIENT_ID names the connection to the host; any other id is looked up among the listed
    // clients.
    ConnectionPtr connection = clientId == HOST_CLIENT_ID ? m_main : findClient(clientId);
    return connection ? connection->getUnsent() : 0;
}

int32_t CSocketNetworkDevice::startServer(IPacketEventReceiver* receiver,
                                          const SSessionParameters& parameters)
{
    // Raw mode cannot host.
    if (m_mode == MODE_RAW || !receiver) return -1;
    // Any earlier session ends first, which also leaves m_receiver null.
    closeAll();
    uint32_t address = 0;
    if (!m_listenAddress.empty() && !CSocket::resolveIPv4(m_listenAddress, address)) return -1;
    // Listening starts here, so a client that comes before the host reports
    // that it started is kept waiting rather than refused.
    if (parameters.port < 0 || parameters.port > 65535 ||
        !m_listener.listen(address, uint16_t(parameters.port), 32))
    {
        zuLog(zu::core::ELL_ERROR, "%s: cannot listen on port %d: %s", m_name.c_str(),
              int(parameters.port), CSocket::lastError().c_str());
        return -1;
    }
    // The receiver is set only after listening works, so a failed start raises no event and only
    // returns -1.
    beginSession(receiver, parameters);
    m_role = ROLE_SERVER;
    m_accepting = true;
    // The thread uses this device; closeAll joins it before the device goes.
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return 0;
}

int32_t CSocketNetworkDevice::connect(IPacketEventReceiver* receiver,
                                      const SSessionParameters& parameters)
{
    if (!receiver) return -1;
    closeAll();
    // Set before the checks below so that a failure can still reach the receiver as an event.
    beginSession(receiver, parameters);

    CSocket socket;
    if (parameters.port < 0 || parameters.port > 65535 || parameters.hostAddress.empty() ||
        !socket.create())
    {
        zuLog(zu::core::ELL_WARNING, "%s: cannot connect to %s port %d", m_name.c_str(),
              parameters.hostAddress.c_str(), int(parameters.port));
        // The session hears of the failure both as this event and as the -1 result.
        raise(NEK_CONNECT_FAILED, 0, 0);
        return -1;
    }
    m_role = ROLE_CLIENT;
    // The host's connection carries HOST_CLIENT_ID; the socket moves into it.
    ConnectionPtr main = std::make_shared<CNetConnection>(HOST_CLIENT_ID, std::move(socket));
    m_main = main;
    // main is captured by value, so the connection lives at least as long as its thread runs.
    main->start([this, main] { connectLoop(main); });
    return 0;
}

void CSocketNetworkDevice::connectLoop(const ConnectionPtr& main)
{
    // reach fails both on a real failure and when the connection was stopped; only the first is
    // logged.
    if (!reach(*main))
    {
        if (main->isRunning())
            zuLog(zu::core::ELL_WARNING, "%s: cannot connect to %s port %d: %s", m_name.c_str(),
                  m_parameters.hostAddress.c_str(), int(m_parameters.port),
                  CSocket::lastError().c_str());
        // During closeAll, failJoin does nothing, so a deliberate close is never reported as a
        // failed join.
        failJoin(*main, NEK_CONNECT_FAILED);
        return;
    }
    if (m_mode == MODE_RAW)
    {
        // Raw mode has no handshake, so reaching the host counts as the welcome. A false result
        // means the handshake was already settled, for example by dropSilentHost, so this thread
        // stops.
        if (!main->settleHandshake(CNetConnection::HANDSHAKE_WELCOMED)) return;
        raise(NEK_CONNECTED, 0, 0);
    }
    receiveLoop(main);
}

namespace
{

// Looks a name up on a thread of its own, so that a slow name server keeps
// the connection's thread only as long as it runs. A lookup left behind
// finishes on its own and frees what it shares.
struct SLookup
{
    std::mutex lock;
    std::condition_variable finished;
    // Set last, under lock, after found and address, so a waiter that sees done also sees the
    // result.
    bool done = false;
    bool found = false;
    uint32_t address = 0;
};

std::shared_ptr<SLookup> startLookup(const CString& host)
{
    // Shared with the thread, so when reach stops waiting the detached thread keeps the lookup
    // alive until it finishes.
    auto lookup = std::make_shared<SLookup>();
    try
    {
        std::thread(
            [lookup, host]
            {
                uint32_t address = 0;
                const bool found = CSocket::resolveIPv4(host, address);
                std::lock_guard<std::mutex> hold(lookup->lock);
                lookup->found = found;
                lookup->address = address;
                lookup->done = true;
                lookup->finished.notify_all();
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread could start: done with found false makes reach fail at once instead of
        // waiting.
        lookup->done = true;
    }
    return lookup;
}

// How long the connection's thread waits at a time before it looks whether
// it should stop.
constexpr uint32_t CONNECT_STEP_MS = 20;

} // namespace

bool CSocketNetworkDevice::reach(CNetConnection& main)
{
    uint32_t address = 0;
    // Dotted text needs no lookup thread.
    if (!CSocket::parseIPv4(m_parameters.hostAddress, address))
    {
        std::shared_ptr<SLookup> lookup = startLookup(m_parameters.hostAddress);
        std::unique_lock<std::mutex> hold(lookup->lock);
        // Wakes every CONNECT_STEP_MS to check whether the connection was stopped; if it was, the
        // lookup is left behind and found is read as it stands.
        while (!lookup->done && main.isRunning())
            lookup->finished.wait_for(hold, std::chrono::milliseconds(CONNECT_STEP_MS));
        if (!lookup->found) return false;
        address = lookup->address;
    }
    CSocket& socket = main.getSocket();
    // The port was checked to be 0 to 65535 in connect, so the cast keeps it.
    CSocket::EConnect state = socket.beginConnect(address, uint16_t(m_parameters.port));
    while (state == CSocket::CONNECT_WAITING && main.isRunning())
        state = socket.awaitConnect(CONNECT_STEP_MS);
    // A connection that completes just as the connection is stopped still counts as a failure.
    return state == CSocket::CONNECT_DONE && main.isRunning();
}

void CSocketNetworkDevice::failJoin(CNetConnection& main, int32_t kind)
{
    // settleHandshake lets only one outcome win; when welcome or refusal was settled first, that
    // outcome has already been reported.
    if (m_closing || !main.settleHandshake(CNetConnection::HANDSHAKE_REFUSED)) return;
    // Stopped before the event, so the session never sees data from a refused host after hearing
    // of the refusal.
    main.stop();
    raise(kind, 0, 0);
}

void CSocketNetworkDevice::beginSession(IPacketEventReceiver* receiver,
                                        const SSessionParameters& parameters)
{
    m_receiver = receiver;
    m_parameters = parameters;
    m_closing = false;
    m_disconnected = false;
    // The key and id of a client come from the next welcome; until then they are zero.
    m_ownKey = 0;
    m_ownId = 0;
}

void CSocketNetworkDevice::disconnect()
{
    closeAll();
}

void CSocketNetworkDevice::closeAll()
{
    // What the game queued leaves before the connections close.
    flush();
    // Set before any connection stops, so connectionClosed raises no disconnect events and
    // failJoin stays silent during a deliberate close.
    m_closing = true;
    // Only a welcomed client in packet mode whose connection still runs tells the host it is
    // leaving.
    if (m_role == ROLE_CLIENT && m_mode == MODE_PACKET && m_main && m_main->isRunning() &&
        m_main->isWelcomed())
    {
        uint8_t notice[PACKET_HEADER_SIZE];
        zu::core::writeLE16(notice, CP_DISCONNECT);
        zu::core::writeLE16(notice + 2, PACKET_HEADER_SIZE);
        // Sent only when it left with everything before it.
        int sent = m_main->send(notice, sizeof notice) && m_main->getUnsent() == 0
                       ? int(sizeof notice)
                       : -1;
        zuPrint("Disconnection message from %s, %d bytes sent\n", m_name.c_str(), sent);
        // The shutdown wakes the receive thread, whose connectionClosed sets m_disconnected; the
        // wait lasts at most 20 × 10 = 200 ms.
        if (sent > 0)
        {
            m_main->getSocket().shutdown();
            for (int i = 0; i < 20 && !m_disconnected; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    {
        // Changed under the lock pause waits on, so its predicate cannot miss it.
        std::lock_guard<std::mutex> lock(m_acceptLock);
        m_accepting = false;
    }
    m_acceptSignal.notify_all();
    // A blocking accept returns once the listener is shut down, so the join below cannot hang in
    // accept.
    m_listener.shutdown();
    // closeAll may run on the accept thread itself, which cannot join itself.
    if (m_acceptThread.joinable() && m_acceptThread.get_id() != std::this_thread::get_id())
        m_acceptThread.join();
    m_listener.close();

    std::vector<ConnectionPtr> connections;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        // Listed and retired connections are taken out together under the lock, so every one is
        // stopped and joined below.
        connections.swap(m_clients);
        connections.insert(connections.end(), m_retired.begin(), m_retired.end());
        m_retired.clear();
    }
    if (m_main) connections.push_back(m_main);
    m_main.reset();
    // Every connection is stopped before any is joined, so one slow thread does not hold up the
    // stop of the others.
    for (const ConnectionPtr& connection : connections)
        connection->stop();
    // Receive threads waiting for room in the receiver end now, not at their next look.
    if (m_receiver && !connections.empty()) m_receiver->wakeWaiters();
    for (const ConnectionPtr& connection : connections)
        connection->join();
    // No thread is left that could reach the receiver, which may go now.
    m_receiver = nullptr;
    // A later send to the host is refused, and update drops no handshake stragglers.
    m_role = ROLE_NONE;
}

CString CSocketNetworkDevice::getLocalAddress()
{
    if (m_localAddress.empty())
    {
        CString host = CSocket::hostName();
        zuPrint("Local host: %s\n", host.c_str());
        uint32_t address = 0;
        if (CSocket::resolveIPv4(host, address)) m_localAddress = CSocket::toDotted(address);
        if (m_localAddress.empty())
        {
            zuLog(zu::core::ELL_WARNING, "The host name '%s' has no IPv4 address; using 127.0.0.1",
                  host.c_str());
            m_localAddress = "127.0.0.1";
        }
    }
    return m_localAddress;
}

// A positive length limits the packet; zero or negative means the length field alone decides.
// Example: length 10 with a field saying 12 is refused, while length 0 with a field saying 12
// gives size 12.
bool CSocketNetworkDevice::checkPacket(const uint8_t* bytes, int32_t length, size_t& size) const
{
    if (length > 0 && length < int32_t(PACKET_HEADER_SIZE))
    {
        zuLog(zu::core::ELL_ERROR, "%s: a packet of %d bytes has no room for its header",
              m_name.c_str(), int(length));
        return false;
    }
    // Read as signed, so control types and game types are told apart by the same value the sender
    // wrote.
    int16_t type = int16_t(zu::core::readLE16(bytes));
    size = zu::core::readLE16(bytes + 2);
    if (size < PACKET_HEADER_SIZE || size > PACKET_MAX_SIZE ||
        (length > 0 && size > size_t(length)))
    {
        zuLog(zu::core::ELL_ERROR,
              "%s: packet of type %d not sent: its length field says %zu bytes, a packet holds "
              "4 to %u",
              m_name.c_str(), int(type), size, PACKET_MAX_SIZE);
        return false;
    }
    if (isControlType(type))
    {
        zuLog(zu::core::ELL_ERROR,
              "%s: packet of type %d not sent: types with bit 0x4000 are the device's own",
              m_name.c_str(), int(type));
        return false;
    }
    return true;
}

int32_t CSocketNetworkDevice::send(int32_t clientId, const void* bytes, int32_t length,
                                   int32_t flags)
{
    if (!bytes) return -1;
    const auto* data = static_cast<const uint8_t*>(bytes);
    size_t size = 0;
    uint8_t scrambled[PACKET_MAX_SIZE];
    if (flags & SEND_TEXT)
    {
        // The text and the zero that ends it, so a reader can tell texts apart.
        const char* text = static_cast<const char*>(bytes);
        // Example: length 6 and "hello" plus its zero gives strnlen 5, below 6, so size 6. Length
        // 5 with no zero in it gives 5 and no terminator. Length 0 gives strlen plus one.
        size = length > 0 ? strnlen(text, size_t(length)) : strlen(text);
        if (length <= 0 || size < size_t(length)) ++size;
    }
    else
    {
        // Raw mode carries only text.
        if (m_mode == MODE_RAW)
        {
            zuPrint("ERROR: Sent a normal packet with primitive winsock! Currently unsupported "
                    "(send textual)!\n");
            return -1;
        }
        if (!checkPacket(data, length, size)) return -1;
        if (flags & SEND_SCRAMBLED)
        {
            uint32_t key = 0;
            // A client has a key only for the host; a server has one per listed client.
            if (!findKey(clientId, key))
            {
                zuPrint("ERROR: Unable to locate encryption key for client %d!\n", int(clientId));
                return -1;
            }
            // A copy: the caller's packet may go to the next client with its own key.
            memcpy(scrambled, data, size);
            scramblePacket(scrambled, size, key);
            data = scrambled;
        }
    }

    ConnectionPtr connection;
    if (clientId == HOST_CLIENT_ID)
    {
        // Only a client has a host to send to.
        if (m_role != ROLE_CLIENT) return -1;
        connection = m_main;
    }
    else
        connection = findClient(clientId);
    // Game data follows the handshake: the peer's first packets must be its.
    if (!connection || !connection->isRunning() || !connection->isWelcomed()) return -1;
    const bool queue = (flags & SEND_QUEUED) != 0;
    // queue holds the bytes until flush, while send writes them now; a failure of either loses the
    // connection.
    if (queue ? connection->queue(data, size) : connection->send(data, size))
    {
        // Remembered so that flush knows there is something to write.
        m_queued = m_queued || queue;
        // For text the count includes the added terminator.
        return int32_t(size);
    }
    lose(connection);
    return -1;
}

void CSocketNetworkDevice::flush()
{
    // Nothing was queued since the last flush, so nothing is written.
    if (!m_queued) return;
    m_queued = false;
    if (m_main && !m_main->flush()) lose(m_main);
    std::vector<ConnectionPtr> clients;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        // Copied under the lock, so flushing and lose, which takes the same lock, run outside it.
        clients = m_clients;
    }
    for (const ConnectionPtr& client : clients)
        if (!client->flush()) lose(client);
}

void CSocketNetworkDevice::sendWaiting()
{
    std::vector<ConnectionPtr> connections;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        connections = m_clients;
    }
    if (m_main) connections.push_back(m_main);
    // One time point for every connection; a connection that fails to flush or has been stalled
    // longer than m_stallTimeoutMs is lost.
    const auto now = CNetConnection::Clock::now();
    for (const ConnectionPtr& connection : connections)
        if (!connection->flush() ||
            connection->isStalled(now, std::chrono::milliseconds(m_stallTimeoutMs)))
            lose(connection);
}

void CSocketNetworkDevice::broadcast(const void* bytes, int32_t length, int32_t flags,
                                     int32_t excludedClientId)
{
    std::vector<ConnectionPtr> clients;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        clients = m_clients;
    }
    // A client still in the handshake is not in the game yet: its first
    // packets must be the handshake's.
    for (const ConnectionPtr& client : clients)
        if (client->getId() != excludedClientId && client->isWelcomed())
            send(client->getId(), bytes, length, flags);
}

bool CSocketNetworkDevice::findKey(int32_t clientId, uint32_t& key) const
{
    // As a client the only key is its own, valid only for the host.
    if (m_role == ROLE_CLIENT)
    {
        key = m_ownKey;
        return clientId == HOST_CLIENT_ID;
    }
    ConnectionPtr client = findClient(clientId);
    if (client) key = client->getKey();
    return client != nullptr;
}

void CSocketNetworkDevice::descramble(uint8_t* packet, int32_t senderId)
{
    if (m_mode == MODE_RAW || !packet) return;
    uint32_t key = 0;
    if (!findKey(senderId, key))
    {
        zuPrint("ERROR: Unable to locate encryption key for client %d!\n", int(senderId));
        return;
    }
    // The length comes from the packet's own field, capped at PACKET_MAX_SIZE.
    size_t length = std::min<size_t>(zu::core::readLE16(packet + 2), PACKET_MAX_SIZE);
    scramblePacket(packet, length, key);
}

CSocketNetworkDevice::ConnectionPtr CSocketNetworkDevice::findClient(int32_t clientId) const
{
    std::lock_guard<std::mutex> lock(m_clientsLock);
    for (const ConnectionPtr& client : m_clients)
        if (client->getId() == clientId) return client;
    return nullptr;
}

void CSocketNetworkDevice::dropClient(int32_t clientId)
{
    if (ConnectionPtr client = findClient(clientId)) removeClient(client);
}

void CSocketNetworkDevice::removeClient(const ConnectionPtr& connection)
{
    // A connection removed from its own thread cannot join itself, so it is parked in m_retired
    // for reapRetired.
    bool own = connection->isOwnThread();
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        auto it = std::find(m_clients.begin(), m_clients.end(), connection);
        // Already removed, for example by connectionClosed: nothing more to do.
        if (it == m_clients.end()) return;
        m_clients.erase(it);
        if (own) m_retired.push_back(connection);
    }
    connection->stop();
    if (!own) connection->join();
}

void CSocketNetworkDevice::lose(const ConnectionPtr& connection)
{
    // A peer that cannot take its packets is gone as surely as one whose
    // stream ended: the session hears of it once, from whichever side
    // noticed first.
    if (!connection->withdraw()) return;
    zuLog(zu::core::ELL_WARNING,
          "%s: closing the connection of %d: it failed, or takes too little of what is sent "
          "to it (%zu bytes wait)",
          m_name.c_str(), int(connection->getId()), connection->getUnsent());
    // withdraw returned true only here or in receiveLoop, so the closure is reported once.
    connectionClosed(connection);
}

void CSocketNetworkDevice::update()
{
    // Written first, so queued data leaves before timeouts drop anyone.
    sendWaiting();
    dropSilentClients();
    dropSilentHost();
    reapRetired();
}

void CSocketNetworkDevice::dropSilentHost()
{
    ConnectionPtr main = m_main;
    // Acts only while a client's welcome is pending and its connection is older than
    // m_connectTimeoutMs.
    if (m_role != ROLE_CLIENT || !main || main->isSettled() ||
        CNetConnection::Clock::now() - main->getCreated() <
            std::chrono::milliseconds(m_connectTimeoutMs))
        return;
    zuLog(zu::core::ELL_WARNING, "%s: %s port %d did not welcome this client within %u ms",
          m_name.c_str(), m_parameters.hostAddress.c_str(), int(m_parameters.port),
          unsigned(m_connectTimeoutMs));
    failJoin(*main, NEK_CONNECT_FAILED);
}

void CSocketNetworkDevice::dropSilentClients()
{
    if (m_role != ROLE_SERVER) return;
    // A client created before this time point has had more than m_handshakeTimeoutMs.
    const auto deadline =
        std::chrono::steady_clock::now() - std::chrono::milliseconds(m_handshakeTimeoutMs);
    std::vector<ConnectionPtr> silent;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        for (const ConnectionPtr& client : m_clients)
            if (!client->isWelcomed() && client->getCreated() < deadline) silent.push_back(client);
    }
    for (const ConnectionPtr& client : silent)
    {
        // A reply that arrives now wins; otherwise the client hears why it goes.
        if (!client->settleHandshake(CNetConnection::HANDSHAKE_REFUSED)) continue;
        zuLog(zu::core::ELL_WARNING, "%s: client %d did not finish the handshake in %u ms; dropped",
              m_name.c_str(), int(client->getId()), unsigned(m_handshakeTimeoutMs));
        // The refusal reaches the client before its connection is removed.
        sendHandshake(*client, HCSR_ERROR, 0);
        removeClient(client);
    }
}

void CSocketNetworkDevice::reapRetired()
{
    std::vector<ConnectionPtr> done;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        // Connections whose own thread is the caller are kept for a later call; all the others are
        // joined.
        auto own = std::partition(m_retired.begin(), m_retired.end(),
                                  [](const ConnectionPtr& c) { return c->isOwnThread(); });
        done.assign(own, m_retired.end());
        m_retired.erase(own, m_retired.end());
    }
    for (const ConnectionPtr& connection : done)
        connection->join();
}

bool CSocketNetworkDevice::pause(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_acceptLock);
    // Returns early once m_accepting is cleared; pause(0) only reads it.
    m_acceptSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_accepting; });
    return m_accepting;
}

void CSocketNetworkDevice::raise(int32_t kind, int32_t clientId, int32_t length, const void* data,
                                 int32_t extra)
{
    // Once closeAll has cleared the receiver, events are dropped.
    if (!m_receiver) return;
    zu::event::SEngineEvent event{};
    event.type = zu::event::NetworkEvent;
    // Filled in the order kind, client id, length, a zero, data, extra.
    event.network = {kind, clientId, length, 0, data, extra};
    m_receiver->onEvent(event);
}

void CSocketNetworkDevice::acceptLoop()
{
    if (!pause(m_startDelayMs)) return;
    // Raised only after the start delay, and not at all if closing came first.
    raise(NEK_HOST_STARTED, HOST_CLIENT_ID, 0, m_name.c_str());
    while (pause(0))
    {
        reapRetired();
        CSocket socket = m_listener.accept();
        // A socket accepted during closing is dropped without a greeting.
        if (!pause(0)) break;
        if (socket.isOpen())
            greet(std::move(socket));
        else
            zuPrint("Failed to accept socket!\n");
        // At most one client every interval: a flood of connections cannot
        // take every slot at once.
        if (!pause(m_acceptIntervalMs)) break;
    }
}

void CSocketNetworkDevice::greet(CSocket socket)
{
    // Every accepted socket takes the next id, including ones refused for lack of room.
    ConnectionPtr client = std::make_shared<CNetConnection>(m_nextClientId++, std::move(socket));
    bool room;
    {
        std::lock_guard<std::mutex> lock(m_clientsLock);
        m_clients.push_back(client);
        // Example: with maxConnections 4 and three clients listed, the new one makes four, which
        // is not below 4, so it is refused; at most three are listed.
        room = int32_t(m_clients.size()) < m_parameters.maxConnections;
        if (!room) m_clients.pop_back();
    }
    if (!room)
    {
        // Never listed and no thread: the socket closes when this returns.
        sendHandshake(*client, HCSR_SERVER_FULL, 0);
        return;
    }
    // The receive thread starts before the hello goes out, so the client's reply is read.
    client->start([this, client] { receiveLoop(client); });
    sendHandshake(*client, HCSR_HELLO, 0);
}

void CSocketNetworkDevice::receiveLoop(const ConnectionPtr& connection)
{
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[RECEIVE_BUFFER_SIZE]);
    size_t used = 0;
    CPacketHandler handler(*this, connection);
    while (connection->isRunning())
    {
        // A raw read is capped at the largest packet. In packet mode the
        // buffer holds at most one incomplete packet, so it is never full.
        size_t room = RECEIVE_BUFFER_SIZE - used;
        // 0 means the stream ended and a negative value an error; either ends the loop.
        if (m_mode == MODE_RAW) room = std::min<size_t>(room, PACKET_MAX_SIZE);
        ptrdiff_t got = connection->getSocket().receive(buffer.get() + used, room);
        if (got <= 0) break;
        used += size_t(got);
        if (m_mode == MODE_RAW)
        {
            // Raw mode hands each read over whole as one packet.
            if (!deliver(*connection, buffer.get(), used)) break;
            used = 0;
            continue;
        }
        CFrameReader::EStatus status;
        // The bytes the reader took are removed, and the unfinished rest moves to the front of the
        // buffer.
        size_t consumed = connection->getReader().process(buffer.get(), used, handler, status);
        if (status == CFrameReader::FRAME_BAD)
        {
            zuLog(zu::core::ELL_ERROR,
                  "%s: closing the connection of %d, its stream cannot be framed", m_name.c_str(),
                  int(connection->getId()));
            break;
        }
        if (status == CFrameReader::FRAME_STOPPED) break;
        memmove(buffer.get(), buffer.get() + consumed, used - consumed);
        used -= consumed;
    }
    // withdraw lets only one of this thread and lose report the closure.
    if (connection->withdraw()) connectionClosed(connection);
    zuPrint("Receive thread closed\n");
}

void CSocketNetworkDevice::connectionClosed(const ConnectionPtr& connection)
{
    // Wakes this connection's receive thread if another thread noticed the closure.
    connection->getSocket().shutdown();
    if (connection->getId() == HOST_CLIENT_ID)
    {
        // A client's host connection has no list to leave; only the disconnect event is raised.
        if (!m_closing) raise(NEK_DISCONNECTED, HOST_CLIENT_ID, 0);
    }
    else
    {
        bool listed = false;
        {
            std::lock_guard<std::mutex> lock(m_clientsLock);
            auto it = std::find(m_clients.begin(), m_clients.end(), connection);
            if (it != m_clients.end())
            {
                m_clients.erase(it);
                // Not joined here: this may run on the connection's own thread, so reapRetired
                // joins it later.
                m_retired.push_back(connection);
                listed = true;
            }
        }
        if (listed && !m_closing)
            raise(NEK_CLIENT_DISCONNECTED, connection->getId(), 0, nullptr, connection->extra);
    }
    // closeAll waits for this after sending its notice.
    m_disconnected = true;
}

bool CSocketNetworkDevice::deliver(CNetConnection& connection, const uint8_t* bytes, size_t size)
{
    // A client always reports packets as coming from the host.
    int32_t sender = m_role == ROLE_CLIENT ? HOST_CLIENT_ID : connection.getId();
    // Waiting here leaves the bytes in the socket, so TCP holds the peer back
    // until the main thread has taken what is pending.
    while (!m_receiver->storePacket(bytes, int32_t(size), sender))
    {
        // A stopped connection gives up on delivering, so closeAll's joins cannot hang here.
        if (!connection.isRunning()) return false;
        m_receiver->waitForRoom(10);
    }
    return true;
}

bool CSocketNetworkDevice::onPacket(const ConnectionPtr& connection, const uint8_t* packet,
                                    uint16_t length)
{
    // Packets that arrive after the stop are refused, and reading ends.
    if (!connection->isRunning()) return false;
    uint16_t type = zu::core::readLE16(packet);
    if (!isControlType(type))
        return connection->isWelcomed() ? deliver(*connection, packet, length)
                                        : refuseEarlyData(connection);
    switch (type)
    {
    case CP_SERVER_HELLO:
        // Control packets meant for the other role are ignored, and the connection stays open.
        return m_role == ROLE_CLIENT ? onServerHello(*connection, packet, length) : true;
    case CP_CLIENT_HELLO:
        return m_role == ROLE_SERVER ? onClientHello(connection, packet, length) : true;
    case CP_PING:
        if (m_role == ROLE_CLIENT)
        {
            sendControl(*connection, CP_PONG);
            zuPrint("PING? PONG!\n");
        }
        return true;
    default:
        return true;
    }
}

bool CSocketNetworkDevice::onServerHello(CNetConnection& connection, const uint8_t* packet,
                                         uint16_t length)
{
    zuPrint("SPI_HELLO, %d\n", int(length));
    CVariablePacketParser parser(packet, length);
    // Read in the order sendHandshake writes: id, code, key.
    int32_t id = parser.readInt();
    int32_t code = parser.readInt();
    uint32_t key = uint32_t(parser.readInt());
    int32_t refusal;
    switch (code)
    {
    case HCSR_HELLO:
    {
        zuPrint("HCSR_HELLO\n");
        CVariablePacketBuilder reply;
        reply.beginPacket(int16_t(CP_CLIENT_HELLO));
        reply.appendWideString(m_parameters.playerName);
        reply.appendString(m_parameters.gameVersion);
        // A reply that cannot be built or sent refuses the join as a failed connection.
        if (reply.finish() && connection.send(reply.data(), reply.size())) return true;
        refusal = NEK_CONNECT_FAILED;
        break;
    }
    case HCSR_WELCOME:
        zuPrint("HCSR_WELCOME\n");
        // A second welcome changes nothing; one after joining timed out is too late.
        if (!connection.settleHandshake(CNetConnection::HANDSHAKE_WELCOMED))
            return connection.isWelcomed();
        // The key and id take effect only on the first settled welcome.
        m_ownKey = key;
        m_ownId = id;
        // The own id travels in the event's length field.
        raise(NEK_CONNECTED, 0, id);
        return true;
    case HCSR_SERVER_FULL:
        zuPrint("HCSR_SERVER_FULL\n");
        refusal = NEK_SERVER_FULL;
        break;
    case HCSR_INCORRECT_VERSION:
        zuPrint("HCSR_INCORRECT_VERSION\n");
        refusal = NEK_INCORRECT_VERSION;
        break;
    case HCSR_ERROR:
        zuPrint("HCSR_ERROR\n");
        refusal = NEK_CONNECT_FAILED;
        break;
    default:
        // Unknown codes are ignored, and the connection stays.
        return true;
    }
    // Refused: the connection closes, and no disconnect event or notice
    // follows the refusal; it is closed before anyone hears of it.
    failJoin(connection, refusal);
    return false;
}

bool CSocketNetworkDevice::refuseEarlyData(const ConnectionPtr& connection)
{
    zuLog(zu::core::ELL_WARNING, "%s: %s %d sent data before its handshake was done; closed",
          m_name.c_str(), m_role == ROLE_CLIENT ? "the host" : "client", int(connection->getId()));
    // A client has only the host, so it gives up the join; a server drops just that client, if the
    // handshake was still open.
    if (m_role == ROLE_CLIENT)
        failJoin(*connection, NEK_CONNECT_FAILED);
    else if (connection->settleHandshake(CNetConnection::HANDSHAKE_REFUSED))
        removeClient(connection);
    return false;
}

bool CSocketNetworkDevice::onClientHello(const ConnectionPtr& connection, const uint8_t* packet,
                                         uint16_t length)
{
    // A hello from a client already welcomed or no longer listed is ignored.
    if (connection->isWelcomed() || !findClient(connection->getId())) return true;
    CVariablePacketParser parser(packet, length);
    CString name = parser.readWideString();
    CString version = parser.readString();
    connection->playerName = name;
    // Accepted only with an equal game version and a name that is not empty.
    const bool accepted = version == m_parameters.gameVersion && !name.empty();
    // Too late: the main thread gave up on this client and drops it.
    if (!connection->settleHandshake(accepted ? CNetConnection::HANDSHAKE_WELCOMED
                                              : CNetConnection::HANDSHAKE_REFUSED))
        return false;
    if (accepted)
    {
        uint32_t key = deriveClientKey(connection->getId());
        connection->setKey(key);
        sendHandshake(*connection, HCSR_WELCOME, key);
        raise(NEK_CLIENT_CONNECTED, connection->getId(), connection->getId(), name.c_str());
        return true;
    }
    sendHandshake(*connection,
                  version != m_parameters.gameVersion ? HCSR_INCORRECT_VERSION : HCSR_ERROR, 0);
    // The refusal is sent before the connection is removed.
    removeClient(connection);
    return false;
}

bool CSocketNetworkDevice::sendHandshake(CNetConnection& connection, int32_t code, uint32_t key)
{
    CVariablePacketBuilder hello;
    hello.beginPacket(int16_t(CP_SERVER_HELLO));
    // Written as id, code, key, the order onServerHello reads.
    hello.appendInt(connection.getId());
    hello.appendInt(code);
    hello.appendInt(int32_t(key));
    return hello.finish() && connection.send(hello.data(), hello.size());
}

bool CSocketNetworkDevice::sendControl(CNetConnection& connection, uint16_t type)
{
    uint8_t packet[PACKET_HEADER_SIZE];
    zu::core::writeLE16(packet, type);
    // A bare header whose length field is the header size itself.
    zu::core::writeLE16(packet + 2, PACKET_HEADER_SIZE);
    return connection.send(packet, sizeof packet);
}

} // namespace kelvo::net
