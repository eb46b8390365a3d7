/*
 * Runs one game session on top of a network device and batches what it sends. Each send the device
 * accepts marks the session in a process-wide list, and flushAll later swaps that list out and
 * asks each listed session's device to flush. prepare ends any running session and creates the
 * device once, holding it through grab until closeDevice drops it. startHost and joinHost reset
 * the parameters before filling them in. Events that come back through handleNetworkEvent set or
 * clear the active flag and call the virtual handlers.
 */
#include "net/CNetSession.h"

#include "event/SEngineEvent.h"
#include "net/INetworkDevice.h"
#include "net/NetProtocol.h"

#include <algorithm>
#include <vector>

namespace zu::net
{
namespace
{

// The sessions that queued packets since the last flushAll.
std::vector<CNetSession*>& waiting()
{
    // A function-local static, built on first use. It holds raw pointers and owns nothing;
    // m_queued keeps each session in it at most once.
    static std::vector<CNetSession*> sessions;
    return sessions;
}

} // namespace

CNetSession::~CNetSession()
{
    // closeDevice returns at once when m_device is already null, so a derived destructor that
    // called it first leaves nothing to do here.
    closeDevice();
    // Only a session with m_queued set is in the list, so the search is skipped for the others.
    if (m_queued)
    {
        std::vector<CNetSession*>& sessions = waiting();
        sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
    }
}

void CNetSession::flushAll()
{
    std::vector<CNetSession*> sessions;
    // The shared list is empty before any flush runs. Each flushed session clears m_queued, so a
    // send made from now on lists it again for the next flushAll rather than this loop.
    sessions.swap(waiting());
    for (CNetSession* session : sessions)
        session->flush();
}

void CNetSession::queued()
{
    // A second send before flushAll must not add a second entry, or the destructor's erase and the
    // flush loop would see it twice.
    if (m_queued) return;
    m_queued = true;
    waiting().push_back(this);
}

void CNetSession::flush()
{
    // Cleared before the device flush, so the next accepted send can list the session again.
    m_queued = false;
    if (m_device) m_device->flush();
}

const char* CNetSession::failureText(int32_t kind)
{
    // Any kind other than these two, including NEK_CONNECT_FAILED, gets the generic text.
    switch (kind)
    {
    case NEK_SERVER_FULL:
        return "Server is full";
    case NEK_INCORRECT_VERSION:
        return "Incorrect game version";
    default:
        return "Unable to connect";
    }
}

void CNetSession::closeDevice()
{
    if (!m_device) return;
    // The connections end, and pending input is discarded, while the device is still held; only
    // then is the reference let go.
    disconnect();
    m_device->drop();
    m_device = nullptr;
}

bool CNetSession::prepare()
{
    // The running session always ends, even when the device already exists; the device is reused
    // across sessions.
    disconnect();
    if (!m_device)
    {
        m_device = createDevice();
        // grab pairs with the drop in closeDevice. A null result leaves m_device null, so prepare
        // returns false and the caller does nothing.
        if (m_device) m_device->grab();
    }
    return m_device != nullptr;
}

bool CNetSession::startHost(const core::CString& game, const core::CString& player, int32_t port,
                            int32_t maxConnections)
{
    if (!prepare()) return false;
    // A fresh value, so no field of an earlier session, such as maxConnections when joining,
    // carries over.
    m_parameters = SSessionParameters();
    m_parameters.gameVersion = game;
    m_parameters.serverName = game;
    m_parameters.hostAddress = "localhost";
    m_parameters.playerName = player;
    m_parameters.port = port;
    m_parameters.maxConnections = maxConnections;
    m_hosting = true;
    // Active only when startServer returns 0; any other result leaves the session inactive but
    // hosting.
    m_active = m_device->startServer(this, m_parameters) == 0;
    return m_active;
}

void CNetSession::joinHost(const core::CString& game, const core::CString& player,
                           const core::CString& address, int32_t port)
{
    if (!prepare()) return;
    m_parameters = SSessionParameters();
    m_parameters.gameVersion = game;
    m_parameters.serverName = game;
    m_parameters.hostAddress = address;
    m_parameters.playerName = player;
    m_parameters.port = port;
    // m_active stays false here; it becomes true only with the NEK_CONNECTED event.
    m_hosting = false;
    // A failure arrives as an event, like a refusal.
    m_device->connect(this, m_parameters);
}

void CNetSession::sendPacket(int32_t clientId, const void* packet, size_t size)
{
    // An oversized or null packet is dropped silently, with no event.
    if (!m_active || !m_device || !packet || size > PACKET_MAX_SIZE) return;
    // The session is listed for flushAll only when the device accepted the packet (a result of 0
    // or more).
    if (m_device->send(clientId, packet, int32_t(size), SEND_QUEUED) >= 0) queued();
}

void CNetSession::broadcastPacket(const void* packet, size_t size)
{
    if (!m_active || !m_device || !packet || size > PACKET_MAX_SIZE) return;
    // HOST_CLIENT_ID is passed as the excluded id. The session is listed whatever the broadcast
    // did.
    m_device->broadcast(packet, int32_t(size), SEND_QUEUED, HOST_CLIENT_ID);
    queued();
}

void CNetSession::sendText(const core::CString& text)
{
    // Texts always go to HOST_CLIENT_ID, the host.
    if (!m_active || !m_device) return;
    // The terminator of c_str counts, so a text without a zero byte ends with one.
    if (m_device->send(HOST_CLIENT_ID, text.c_str(), int32_t(text.size() + 1),
                       SEND_TEXT | SEND_QUEUED) >= 0)
        queued();
}

void CNetSession::disconnect()
{
    // Cleared first, so no send made from here on reaches the device.
    m_active = false;
    // The device sends what waits before it closes.
    if (m_device) m_device->disconnect();
    discardPending();
}

void CNetSession::poll()
{
    // Passes the device to dispatch, which is declared outside this file.
    dispatch(m_device);
}

void CNetSession::handleNetworkEvent(const event::SEngineEvent& event)
{
    const event::SNetworkEvent& network = event.network;
    // The data is read as text only by the kinds that need it, and each of them guards against
    // null.
    const char* text = static_cast<const char*>(network.data);
    switch (network.kind)
    {
    case NEK_HOST_STARTED:
        onHostStarted(text ? text : "");
        break;
    case NEK_CLIENT_CONNECTED:
        m_active = true;
        onClientConnected(text ? core::CString(text) : core::CString(), network.clientId);
        break;
    case NEK_CONNECTED:
        m_active = true;
        // The device passes this client's own id in the length field.
        onConnected(network.length);
        break;
    case NEK_CONNECT_FAILED:
    case NEK_SERVER_FULL:
    case NEK_INCORRECT_VERSION:
        onConnectFailed(failureText(network.kind));
        break;
    case NEK_DATA:
        storePacket(network.data, network.length, network.clientId);
        break;
    case NEK_CLIENT_DISCONNECTED:
        onClientDisconnected(network.clientId);
        break;
    case NEK_DISCONNECTED:
        // Cleared before the handler runs, so the handler already sees an inactive session.
        m_active = false;
        onDisconnected();
        break;
    default:
        break;
    }
}

} // namespace zu::net
