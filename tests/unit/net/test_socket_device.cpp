// The socket network device over loopback: the handshake and its refusals,
// packets both ways, scrambling, raw mode, disconnections, and that nothing
// is left behind.
#include "NetTestSupport.h"
#include "net/CSocket.h"
#include "net/CVariablePacketBuilder.h"
#include "net/NetProtocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>

#include <atomic>
#include <thread>

using kelvo::net::CSocketNetworkDevice;
using nettest::Bytes;
using nettest::packet;
using nettest::parameters;
using nettest::pumpUntil;
using nettest::SEndpoint;
using namespace zu::net;

namespace
{

// A client joined to the host and welcomed.
bool join(SEndpoint& host, SEndpoint& client, int32_t port, const char* player = "Ann",
          const char* version = "testGame")
{
    // Counting first lets join work on a host that already has clients: it waits for one more
    // connection event, not for any.
    size_t before = host.receiver.countKind(NEK_CLIENT_CONNECTED);
    // Zero means the join has started. Any other value is an immediate failure, and nothing is
    // pumped.
    if (client.device->connect(&client.receiver, parameters(player, port, 8, version)) != 0)
        return false;
    // Both ends are pumped because each needs the other's frames to finish the handshake. The wait
    // ends only once both sides have reported the connection.
    return pumpUntil({&host, &client},
                     [&]
                     {
                         return client.receiver.countKind(NEK_CONNECTED) > 0 &&
                                host.receiver.countKind(NEK_CLIENT_CONNECTED) > before;
                     });
}

size_t entries(const char* folder)
{
    // Entries whose names start with a dot are skipped, which leaves out "." and "..". On
    // /proc/self/task and /proc/self/fd this counts threads and descriptors. A folder that cannot
    // be opened counts as 0.
    size_t n = 0;
    if (DIR* dir = opendir(folder))
    {
        while (dirent* entry = readdir(dir))
            n += entry->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

uint32_t loopback()
{
    return htonl(INADDR_LOOPBACK);
}

// Listens on a random high port of the loopback address; the port, or 0.
uint16_t listenSomewhere(kelvo::net::CSocket& listener, int backlog = 4)
{
    // One generator, seeded once per process, so repeated calls draw different ports.
    static std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        // 20000 plus a remainder below 40000 gives ports 20000 to 59999. A taken port makes listen
        // fail and the loop draws again; after 30 failures the result is 0, which every caller
        // asserts against.
        const uint16_t port = uint16_t(20000 + random() % 40000);
        if (listener.listen(loopback(), port, backlog)) return port;
    }
    return 0;
}

} // namespace

class SocketDevice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Pacing off, so joins in these tests are accepted at once.
        // HostsAcceptOneClientEveryTwoSecondsByDefault measures the default pacing on a host of
        // its own.
        host.device->setAcceptPacing(0, 0);
        port = nettest::startHost(host);
        ASSERT_GT(port, 0);
    }
    // Declared before host, so it is constructed first and destroyed last, around everything the
    // host does.
    nettest::CPrintCapture capture;
    SEndpoint host{CSocketNetworkDevice::MODE_PACKET, "hostDevice"};
    // Stays -1 until SetUp stores the started host's port.
    // FiftyCyclesLeaveNoThreadOrDescriptorBehind overwrites it after each host restart.
    int32_t port = -1;
};

TEST_F(SocketDevice, HandshakeGivesIdsNamesAndKeys)
{
    SEndpoint client;
    ASSERT_TRUE(join(host, client, port, "Ann"));
    // The host-started event carries the host's own id and the name the endpoint was created with.
    const nettest::SEvent* started = host.receiver.find(NEK_HOST_STARTED);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->clientId, HOST_CLIENT_ID);
    EXPECT_EQ(started->text, "hostDevice");
    const nettest::SEvent* connected = host.receiver.find(NEK_CLIENT_CONNECTED);
    EXPECT_EQ(connected->clientId, 1);
    // Packet mode reports a length of 1 here; the raw-mode connection below reports 0.
    EXPECT_EQ(connected->length, 1);
    EXPECT_EQ(connected->text, "Ann");
    EXPECT_EQ(client.receiver.find(NEK_CONNECTED)->length, 1);
    EXPECT_EQ(client.device->getOwnClientId(), 1);
    // The capture counts whole printed lines, each with its newline.
    EXPECT_EQ(capture.count("SPI_HELLO, 16\n"), 2u) << "the hello and the welcome";
    EXPECT_EQ(capture.count("HCSR_HELLO\n"), 1u);
    EXPECT_EQ(capture.count("HCSR_WELCOME\n"), 1u);

    // Ids count on and are never reused.
    SEndpoint second;
    ASSERT_TRUE(join(host, second, port, "Bob"));
    EXPECT_EQ(second.device->getOwnClientId(), 2);
    // Client 1 leaves before the third joins, yet the third gets 3, so the freed id is not handed
    // out again.
    client.device->disconnect();
    SEndpoint third;
    ASSERT_TRUE(join(host, third, port, "Cy"));
    EXPECT_EQ(third.device->getOwnClientId(), 3);
}

TEST_F(SocketDevice, PacketsTravelBothWaysWithTheirSenders)
{
    SEndpoint a, b;
    ASSERT_TRUE(join(host, a, port, "A"));
    ASSERT_TRUE(join(host, b, port, "B"));
    CVariablePacketBuilder builder;
    builder.beginPacket(77);
    builder.appendString("si");
    builder.appendString("hello");
    builder.appendInt(5);
    // 17 bytes: the 4-byte header, "si" and "hello" with their zero bytes (3 + 6), and a 4-byte
    // integer.
    EXPECT_EQ(builder.sendTo(a.device, HOST_CLIENT_ID), 17);
    // 16384 bytes is the largest total accepted; a length field of 16385 is refused in the next
    // test.
    Bytes biggest = nettest::numberedPacket(78, 16384, 3);
    EXPECT_EQ(b.device->send(HOST_CLIENT_ID, biggest.data(), int32_t(biggest.size()), 0), 16384);
    ASSERT_TRUE(pumpUntil({&host, &a, &b}, [&] { return host.receiver.packets.size() == 2; }));
    // Each client's packets come in order; a's id is 1, b's is 2.
    for (const nettest::SPacket& p : host.receiver.packets)
        if (p.clientId == 1)
            EXPECT_EQ(p.bytes, Bytes(builder.data(), builder.data() + builder.size()));
        else
            EXPECT_EQ(p.bytes, biggest);

    Bytes reply = packet(79, {1, 2, 3});
    // 7 = 4 header bytes + 3 payload bytes, sent to b (id 2) alone.
    EXPECT_EQ(host.device->send(2, reply.data(), int32_t(reply.size()), 0), 7);
    // b already has the direct send. The wait below expects a and b to hold one packet each, with
    // b's id 2 as the broadcast's last argument.
    host.device->broadcast(reply.data(), int32_t(reply.size()), 0, 2);
    ASSERT_TRUE(
        pumpUntil({&host, &a, &b}, [&]
                  { return a.receiver.packets.size() == 1 && b.receiver.packets.size() == 1; }));
    EXPECT_EQ(a.receiver.packets[0].clientId, HOST_CLIENT_ID);
    EXPECT_EQ(a.receiver.packets[0].bytes, reply);
    EXPECT_EQ(b.receiver.packets[0].bytes, reply);
    // No client has id 9, so the send is refused with -1.
    EXPECT_EQ(host.device->send(9, reply.data(), int32_t(reply.size()), 0), -1);
}

TEST_F(SocketDevice, PacketsThatWouldMisframeOrLookLikeControlAreRefused)
{
    SEndpoint client;
    ASSERT_TRUE(join(host, client, port));
    // Every refused type has bit 0x4000 set; 0xC000 is a negative 16-bit type that also has it.
    const uint16_t refused[] = {0x4000, 0x4005, 0x7FFF, 0xFFFF, 0xC000};
    for (uint16_t type : refused)
    {
        Bytes p = packet(type, {1});
        EXPECT_EQ(client.device->send(HOST_CLIENT_ID, p.data(), int32_t(p.size()), 0), -1) << type;
    }
    Bytes longer = packet(1, {1, 2});
    // The little-endian length field sits at offset 2. 16385 is one over the largest packet, and
    // with a size of 0 the send is refused on that field alone.
    zu::core::writeLE16(longer.data() + 2, 16385);
    EXPECT_EQ(client.device->send(HOST_CLIENT_ID, longer.data(), 0, 0), -1);
    zu::core::writeLE16(longer.data() + 2, 3);
    // A length of 3 is shorter than the 4-byte header itself, so the packet could not frame.
    EXPECT_EQ(client.device->send(HOST_CLIENT_ID, longer.data(), 6, 0), -1);
    // The length field may not claim more than the caller holds.
    zu::core::writeLE16(longer.data() + 2, 7);
    EXPECT_EQ(client.device->send(HOST_CLIENT_ID, longer.data(), 6, 0), -1);

    // Negative types without the bit are ordinary packets.
    const uint16_t accepted[] = {0x3FFF, 0x8000, 0xBFFF, 0};
    for (uint16_t type : accepted)
    {
        Bytes p = packet(type, {2});
        EXPECT_EQ(client.device->send(HOST_CLIENT_ID, p.data(), int32_t(p.size()), 0), 5) << type;
    }
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return host.receiver.packets.size() == 4; }));
    // The second accepted send arrives with its type unchanged, so a negative type is delivered as
    // an ordinary packet.
    EXPECT_EQ(zu::core::readLE16(host.receiver.packets[1].bytes.data()), 0x8000);
    // The connection is still whole.
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_DISCONNECTED), 0u);
}

TEST_F(SocketDevice, ScrambledPacketsUseEachRecipientsKey)
{
    SEndpoint a, b;
    ASSERT_TRUE(join(host, a, port, "A"));
    ASSERT_TRUE(join(host, b, port, "B"));
    Bytes original = nettest::numberedPacket(50, 64);
    // The copy shows the broadcast scrambles per recipient without touching the caller's buffer.
    Bytes copy = original;
    host.device->broadcast(original.data(), int32_t(original.size()), SEND_SCRAMBLED, 0);
    EXPECT_EQ(original, copy) << "the caller's packet stays as it was";
    ASSERT_TRUE(
        pumpUntil({&host, &a, &b}, [&]
                  { return a.receiver.packets.size() == 1 && b.receiver.packets.size() == 1; }));
    Bytes atA = a.receiver.packets[0].bytes, atB = b.receiver.packets[0].bytes;
    EXPECT_NE(atA, original);
    // One broadcast gives different bytes at each client, so each client's own key was used.
    EXPECT_NE(atA, atB);
    // Each client descrambles in place, naming the host as the sender whose key applies.
    a.device->descramble(atA.data(), HOST_CLIENT_ID);
    b.device->descramble(atB.data(), HOST_CLIENT_ID);
    EXPECT_EQ(atA, original);
    EXPECT_EQ(atB, original);

    // And back: the host descrambles with the sender's key.
    host.receiver.descrambler = host.device;
    // With the host's receiver descrambling on arrival, b's packet is delivered as sent and
    // credited to id 2.
    EXPECT_EQ(b.device->send(HOST_CLIENT_ID, original.data(), 64, SEND_SCRAMBLED), 64);
    ASSERT_TRUE(pumpUntil({&host, &a, &b}, [&] { return host.receiver.packets.size() == 1; }));
    EXPECT_EQ(host.receiver.packets[0].bytes, original);
    EXPECT_EQ(host.receiver.packets[0].clientId, 2);

    // Client a knows a key for the host only. Id 5 has none, so the send fails with -1 and prints
    // the error line once.
    EXPECT_EQ(a.device->send(5, original.data(), 64, SEND_SCRAMBLED), -1);
    EXPECT_EQ(capture.count("ERROR: Unable to locate encryption key for client 5!\n"), 1u);
}

TEST_F(SocketDevice, RefusalsForVersionNameAndAFullHost)
{
    SEndpoint other;
    // "otherGame" differs from "testGame", the version every successful join here uses.
    ASSERT_EQ(other.device->connect(&other.receiver, parameters("Ann", port, 8, "otherGame")), 0);
    ASSERT_TRUE(pumpUntil({&host, &other},
                          [&] { return other.receiver.countKind(NEK_INCORRECT_VERSION) == 1; }));
    SEndpoint nameless;
    // An empty player name is refused as a failed connection, not as a version mismatch.
    ASSERT_EQ(nameless.device->connect(&nameless.receiver, parameters("", port)), 0);
    ASSERT_TRUE(pumpUntil({&host, &nameless},
                          [&] { return nameless.receiver.countKind(NEK_CONNECT_FAILED) == 1; }));
    // Both refused sockets leave the host's list, and neither was ever reported to the game as
    // connected or disconnected.
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.device->getClientCount() == 0; }));
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_CONNECTED), 0u);
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_DISCONNECTED), 0u);
    // A refused client reports no disconnection after its refusal.
    EXPECT_EQ(other.receiver.countKind(NEK_DISCONNECTED), 0u);

    // With a maximum of 2 the host keeps one client.
    SEndpoint small{CSocketNetworkDevice::MODE_PACKET, "small"};
    small.device->setAcceptPacing(0, 0);
    int32_t smallPort = nettest::startHost(small, 2);
    ASSERT_GT(smallPort, 0);
    SEndpoint first, second;
    ASSERT_TRUE(join(small, first, smallPort));
    // The second join finds the host at its cap and gets a full-server refusal instead of a
    // welcome.
    ASSERT_EQ(second.device->connect(&second.receiver, parameters("Bob", smallPort)), 0);
    ASSERT_TRUE(pumpUntil({&small, &first, &second},
                          [&] { return second.receiver.countKind(NEK_SERVER_FULL) == 1; }));
    EXPECT_EQ(small.device->getClientCount(), 1u);
    // Each refusal prints its reason once: the full small host, the wrong version and the nameless
    // client's error.
    EXPECT_EQ(capture.count("HCSR_SERVER_FULL\n"), 1u);
    EXPECT_EQ(capture.count("HCSR_INCORRECT_VERSION\n"), 1u);
    EXPECT_EQ(capture.count("HCSR_ERROR\n"), 1u);
}

// Reads one whole packet from a plain socket; empty at the end of the stream.
Bytes readPacket(kelvo::net::CSocket& socket)
{
    Bytes got;
    uint8_t piece[256];
    // Reads the 4-byte header first, then up to the total length stored at offset 2. Each receive
    // asks for just the bytes still missing, so the next packet stays in the socket.
    while (got.size() < 4 || got.size() < zu::core::readLE16(got.data() + 2))
    {
        ptrdiff_t n =
            socket.receive(piece, got.size() < 4 ? 4 - got.size()
                                                 : zu::core::readLE16(got.data() + 2) - got.size());
        // A closed or failing socket discards any partial packet and gives an empty result, which
        // callers read as the end of the stream.
        if (n <= 0) return {};
        got.insert(got.end(), piece, piece + n);
    }
    return got;
}

TEST_F(SocketDevice, AClientSilentInTheHandshakeIsDroppedAfterTheTimeout)
{
    // 300 ms to answer the hello; the timing checks below use 200 ms and 400 ms around it.
    host.device->setHandshakeTimeout(300);
    SEndpoint welcomed;
    ASSERT_TRUE(join(host, welcomed, port));
    kelvo::net::CSocket silent;
    ASSERT_TRUE(silent.connect(loopback(), uint16_t(port)));
    // The host speaks first with a 16-byte hello. Offset 8 holds the result code, the same place
    // where welcomes and refusals carry theirs.
    Bytes hello = readPacket(silent);
    ASSERT_EQ(hello.size(), 16u);
    EXPECT_EQ(zu::core::readLE32(hello.data() + 8), uint32_t(HCSR_HELLO));
    // The silent socket already counts as a client on the host while still in its handshake.
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.device->getClientCount() == 2; }));

    // Game packets go to welcomed clients only.
    Bytes p = packet(12, {1, 2, 3});
    // Broadcast while the silent socket is still counted; only the welcomed client may receive it.
    host.device->broadcast(p.data(), int32_t(p.size()), 0, HOST_CLIENT_ID);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil({&host, &welcomed}, [&] { return host.device->getClientCount() == 1; }));
    // The drop comes no earlier than most of the 300 ms timeout.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(welcomed.receiver.packets.size(), 1u);

    // The silent client hears why it goes, then the end; the game never knew it.
    Bytes refusal = readPacket(silent);
    ASSERT_EQ(refusal.size(), 16u);
    EXPECT_EQ(zu::core::readLE16(refusal.data()), CP_SERVER_HELLO);
    EXPECT_EQ(zu::core::readLE32(refusal.data() + 8), uint32_t(HCSR_ERROR));
    // After the refusal the host closes the socket, so the next read finds the end of the stream.
    EXPECT_TRUE(readPacket(silent).empty());
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_CONNECTED), 1u);
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_DISCONNECTED), 0u);

    // A client that answers in time stays.
    SEndpoint late;
    ASSERT_TRUE(join(host, late, port, "Late"));
    // Waiting past the 300 ms timeout and running a frame shows the handshake timeout no longer
    // applies once a client is welcomed.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    host.frame();
    EXPECT_EQ(host.device->getClientCount(), 2u);
}

// Sends 16,000-byte packets from the end to id, one a frame, until the end
// hears `kind`; the longest frame, or a negative time when it never did.
double floodUntil(SEndpoint& end, int32_t id, int32_t kind)
{
    // The same 16000-byte packet each time, under the 16384-byte limit.
    Bytes p = nettest::numberedPacket(5, 16000);
    double longest = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (end.receiver.countKind(kind) == 0)
    {
        // Gives -1 if the peer is not reported gone within 30 seconds.
        if (std::chrono::steady_clock::now() > deadline) return -1;
        const auto start = std::chrono::steady_clock::now();
        end.device->send(id, p.data(), int32_t(p.size()), 0);
        end.frame();
        // Each frame's time includes the send, so a send held up by a full socket buffer would
        // raise the longest time.
        longest = std::max(
            longest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

TEST_F(SocketDevice, APeerThatTakesNothingIsDroppedWithoutStallingTheSender)
{
    // A client through the handshake by hand that then reads nothing.
    host.device->setStallTimeout(1000);
    kelvo::net::CSocket deaf;
    ASSERT_TRUE(deaf.connect(loopback(), uint16_t(port)));
    // The handshake by hand: read the host's 16-byte hello first.
    ASSERT_EQ(readPacket(deaf).size(), 16u);
    CVariablePacketBuilder reply;
    // The reply carries a wide player name, then the version string the host accepts.
    reply.beginPacket(int16_t(CP_CLIENT_HELLO));
    reply.appendWideString("Deaf");
    reply.appendString("testGame");
    ASSERT_TRUE(reply.finish());
    ASSERT_EQ(deaf.sendAll(reply.data(), reply.size()), reply.size());
    Bytes welcome = readPacket(deaf);
    ASSERT_EQ(welcome.size(), 16u);
    ASSERT_EQ(zu::core::readLE32(welcome.data() + 8), uint32_t(HCSR_WELCOME));
    // Client 1 is the deaf socket. With the 1000 ms stall timeout the host must drop it while no
    // single frame takes half a second.
    double longest = floodUntil(host, 1, NEK_CLIENT_DISCONNECTED);
    ASSERT_GE(longest, 0) << "the deaf client was never dropped";
    EXPECT_LT(longest, 0.5);
    EXPECT_EQ(host.receiver.find(NEK_CLIENT_DISCONNECTED)->clientId, 1);

    // A host by hand that welcomes its client, then reads nothing.
    kelvo::net::CSocket listener;
    const uint16_t deafPort = listenSomewhere(listener);
    ASSERT_NE(deafPort, 0);
    SEndpoint client;
    // The same stall timeout on the client side, for a host that stops reading.
    client.device->setStallTimeout(1000);
    ASSERT_EQ(client.device->connect(&client.receiver, parameters("Ann", deafPort)), 0);
    kelvo::net::CSocket deafHost = listener.accept();
    ASSERT_TRUE(deafHost.isOpen());
    // 4 header bytes and 12 zero bytes. The same buffer is reused as the welcome by writing
    // HCSR_WELCOME at offset 8.
    Bytes hello = packet(CP_SERVER_HELLO, Bytes(12, 0));
    zu::core::writeLE32(hello.data() + 4, 7);
    ASSERT_EQ(deafHost.sendAll(hello.data(), hello.size()), hello.size());
    ASSERT_EQ(zu::core::readLE16(readPacket(deafHost).data()), CP_CLIENT_HELLO);
    zu::core::writeLE32(hello.data() + 8, HCSR_WELCOME);
    zu::core::writeLE32(hello.data() + 12, 0x1234);
    ASSERT_EQ(deafHost.sendAll(hello.data(), hello.size()), hello.size());
    // countKind gives a count, which converts to true once it is nonzero.
    ASSERT_TRUE(pumpUntil({&client}, [&] { return client.receiver.countKind(NEK_CONNECTED); }));
    // Floods toward the host id until the client reports it left the deaf host.
    longest = floodUntil(client, HOST_CLIENT_ID, NEK_DISCONNECTED);
    ASSERT_GE(longest, 0) << "the deaf host was never left";
    EXPECT_LT(longest, 0.5);
}

TEST_F(SocketDevice, DataBeforeTheWelcomeClosesTheConnectionUnheard)
{
    // A client by hand sends a packet before its hello reply.
    kelvo::net::CSocket early;
    ASSERT_TRUE(early.connect(loopback(), uint16_t(port)));
    ASSERT_EQ(readPacket(early).size(), 16u);
    // The game packet goes in front of the hello reply, so both reach the host in one send with
    // the data first.
    Bytes data = packet(90, {1, 2, 3});
    CVariablePacketBuilder reply;
    reply.beginPacket(int16_t(CP_CLIENT_HELLO));
    reply.appendWideString("Early");
    reply.appendString("testGame");
    ASSERT_TRUE(reply.finish());
    data.insert(data.end(), reply.data(), reply.data() + reply.size());
    ASSERT_EQ(early.sendAll(data.data(), data.size()), data.size());
    // The host closes the socket without sending any welcome.
    EXPECT_TRUE(readPacket(early).empty()) << "closed without a welcome";
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.device->getClientCount() == 0; }));
    // An extra frame after the close shows nothing is delivered late either.
    host.frame();
    EXPECT_TRUE(host.receiver.packets.empty());
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_CONNECTED), 0u);
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_DISCONNECTED), 0u);

    // A host by hand sends a packet between its hello and its welcome.
    kelvo::net::CSocket listener;
    const uint16_t hastyPort = listenSomewhere(listener);
    ASSERT_NE(hastyPort, 0);
    SEndpoint client;
    ASSERT_EQ(client.device->connect(&client.receiver, parameters("Ann", hastyPort)), 0);
    kelvo::net::CSocket hasty = listener.accept();
    ASSERT_TRUE(hasty.isOpen());
    Bytes hello = packet(CP_SERVER_HELLO, Bytes(12, 0));
    ASSERT_EQ(hasty.sendAll(hello.data(), hello.size()), hello.size());
    ASSERT_EQ(zu::core::readLE16(readPacket(hasty).data()), CP_CLIENT_HELLO);
    // A game packet sent after the hello but before any welcome.
    Bytes early2 = packet(91, {4});
    ASSERT_EQ(hasty.sendAll(early2.data(), early2.size()), early2.size());
    ASSERT_TRUE(
        pumpUntil({&client}, [&] { return client.receiver.countKind(NEK_CONNECT_FAILED) == 1; }));
    EXPECT_TRUE(readPacket(hasty).empty());
    client.frame();
    EXPECT_TRUE(client.receiver.packets.empty());
    // The connection failure is the client's only event, with no packet and no disconnection.
    EXPECT_EQ(client.receiver.events.size(), 1u);
}

TEST_F(SocketDevice, DisconnectionsAreReportedOnTheOtherSideOnly)
{
    SEndpoint a, b;
    ASSERT_TRUE(join(host, a, port, "A"));
    ASSERT_TRUE(join(host, b, port, "B"));
    a.device->disconnect();
    ASSERT_TRUE(pumpUntil({&host, &b},
                          [&] { return host.receiver.countKind(NEK_CLIENT_DISCONNECTED) == 1; }));
    EXPECT_EQ(host.receiver.find(NEK_CLIENT_DISCONNECTED)->clientId, 1);
    // The side that leaves raises no event for its own disconnection.
    EXPECT_EQ(a.receiver.countKind(NEK_DISCONNECTED), 0u);
    EXPECT_EQ(capture.count("Disconnection message from test, 4 bytes sent\n"), 1u);

    // Dropped by the host: the client learns it, the host raises nothing.
    host.device->dropClient(2);
    ASSERT_TRUE(
        pumpUntil({&host, &b}, [&] { return b.receiver.countKind(NEK_DISCONNECTED) == 1; }));
    // The client sees the host's id as the side that ended the connection.
    EXPECT_EQ(b.receiver.find(NEK_DISCONNECTED)->clientId, HOST_CLIENT_ID);
    // Still 1, from a's leaving; the host's own drop of b adds nothing.
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_DISCONNECTED), 1u);
    EXPECT_EQ(host.device->getClientCount(), 0u);

    // The host closing reaches every client.
    SEndpoint c;
    ASSERT_TRUE(join(host, c, port, "C"));
    host.device->disconnect();
    ASSERT_TRUE(pumpUntil({&c}, [&] { return c.receiver.countKind(NEK_DISCONNECTED) == 1; }));
    // The host closing reports no client disconnections on the host itself.
    EXPECT_EQ(host.receiver.countKind(NEK_CLIENT_DISCONNECTED), 1u);
}

TEST_F(SocketDevice, ACallbackMayDisconnectItsOwnDevice)
{
    SEndpoint client;
    ASSERT_TRUE(join(host, client, port));
    // The hooks are installed after join, so this client's own connection event never reaches the
    // host hook.
    client.receiver.onEventHook = [&](const nettest::SEvent& e)
    {
        // Disconnects the client's own device from inside its disconnection callback.
        if (e.kind == NEK_DISCONNECTED) client.device->disconnect();
    };
    host.receiver.onEventHook = [&](const nettest::SEvent& e)
    {
        if (e.kind == NEK_CLIENT_CONNECTED) host.device->dropClient(e.clientId);
    };
    // Packets keep coming from the host while the client disconnects from a callback.
    Bytes p = nettest::numberedPacket(3, 1000);
    // 200 broadcasts of 1000 bytes are queued before the drop, so data is still arriving while the
    // client's callback runs.
    for (int i = 0; i < 200; ++i)
        host.device->broadcast(p.data(), int32_t(p.size()), 0, 0);
    host.device->dropClient(1);
    ASSERT_TRUE(pumpUntil({&host, &client},
                          [&] { return client.receiver.countKind(NEK_DISCONNECTED) == 1; }));
    // A second client is dropped by the host's own callback.
    SEndpoint second;
    // The host hook drops this client as soon as the host reports it connected.
    ASSERT_EQ(second.device->connect(&second.receiver, parameters("B", port)), 0);
    ASSERT_TRUE(pumpUntil({&host, &second},
                          [&] { return second.receiver.countKind(NEK_DISCONNECTED) == 1; }));
}

TEST_F(SocketDevice, AFloodIsDeliveredWholeAndInOrder)
{
    SEndpoint client;
    ASSERT_TRUE(join(host, client, port));
    // 6000 packets of 1000 bytes are more than the receiver holds undelivered;
    // the host does not dispatch at first, so the receive thread must wait.
    const int count = 6000;
    // Written by the sender thread and read by the main thread's wait loop.
    std::atomic<int> sent{0};
    std::thread sender(
        [&]
        {
            for (int i = 0; i < count; ++i)
            {
                Bytes p = nettest::numberedPacket(9, 1000, uint8_t(i));
                // Bytes 4 to 7 carry the sequence number i, checked in order once everything is
                // delivered.
                zu::core::writeLE32(p.data() + 4, uint32_t(i));
                // The first refused send stops the thread; sent then falls short of count and the
                // check after join fails.
                if (client.device->send(HOST_CLIENT_ID, p.data(), int32_t(p.size()), 0) != 1000)
                    break;
                ++sent;
            }
        });
    // Until well past one frame's 4096 packets have gone out, and a little
    // longer for the receive thread to take them in.
    auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until 4500 are sent, all are sent, or 20 seconds pass, without pumping the host
    // meanwhile.
    while (sent < 4500 && sent < count && std::chrono::steady_clock::now() < waitUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A further 200 ms for the receive thread to take in what was sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    size_t largestFrame = 0;
    bool all = pumpUntil(
        {&host},
        [&]
        {
            // The most packets any single dispatch has delivered so far.
            largestFrame = std::max(largestFrame, host.receiver.packetsThisDispatch);
            return host.receiver.packets.size() == size_t(count);
        },
        30000);
    // Joined before sent is read, so its final value is settled.
    sender.join();
    EXPECT_EQ(sent, count);
    ASSERT_TRUE(all) << host.receiver.packets.size();
    // The backlog built up without pumping must come out with more than 4096 packets in some
    // dispatch.
    EXPECT_GT(largestFrame, 4096u);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(zu::core::readLE32(host.receiver.packets[i].bytes.data() + 4), uint32_t(i));
    // Flooding never overflowed the write buffer.
    EXPECT_EQ(capture.count("ERROR: Packet write buffer exceeded!"), 0u);
}

TEST_F(SocketDevice, HostsAcceptOneClientEveryTwoSecondsByDefault)
{
    // No setAcceptPacing call, so this host keeps the default pacing.
    SEndpoint paced{CSocketNetworkDevice::MODE_PACKET, "paced"};
    int32_t pacedPort = nettest::startHost(paced);
    ASSERT_GT(pacedPort, 0);
    SEndpoint a, b;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(a.device->connect(&a.receiver, parameters("A", pacedPort)), 0);
    ASSERT_EQ(b.device->connect(&b.receiver, parameters("B", pacedPort)), 0);
    std::vector<double> times;
    ASSERT_TRUE(pumpUntil(
        {&paced, &a, &b},
        [&]
        {
            // Stamps the time each new connection event first appears, so times[i] is when the
            // i-th client was accepted.
            while (times.size() < paced.receiver.countKind(NEK_CLIENT_CONNECTED))
                times.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                        .count());
            return times.size() == 2;
        },
        8000));
    const nettest::SEvent* started = paced.receiver.find(NEK_HOST_STARTED);
    ASSERT_NE(started, nullptr);
    // The first accept comes no sooner than 0.45 s, and the second at least 1.9 s after the first.
    EXPECT_GE(times[0], 0.45);
    EXPECT_GE(times[1] - times[0], 1.9);
}

TEST_F(SocketDevice, RawModeCarriesBytesAndText)
{
    SEndpoint raw{CSocketNetworkDevice::MODE_RAW, "raw"};
    // A raw device cannot host, so startServer fails with -1.
    EXPECT_EQ(raw.device->startServer(&raw.receiver, parameters("x", port + 1)), -1);

    kelvo::net::CSocket listener;
    const uint16_t rawPort = listenSomewhere(listener);
    ASSERT_NE(rawPort, 0);
    ASSERT_EQ(raw.device->connect(&raw.receiver, parameters("x", rawPort)), 0);
    kelvo::net::CSocket peer = listener.accept();
    ASSERT_TRUE(peer.isOpen());
    ASSERT_TRUE(pumpUntil({&raw}, [&] { return raw.receiver.countKind(NEK_CONNECTED) == 1; }));
    // Raw mode reports a length of 0, where packet mode gave 1.
    EXPECT_EQ(raw.receiver.find(NEK_CONNECTED)->length, 0);

    // A text goes with the zero that ends it, and ends at its first zero.
    EXPECT_EQ(raw.device->send(HOST_CLIENT_ID, "hello", 0, SEND_TEXT), 6);
    // The text ends at its first zero: "ab" and the zero make 3 bytes.
    EXPECT_EQ(raw.device->send(HOST_CLIENT_ID, "ab\0cd", 6, SEND_TEXT), 3);
    // A size of 2 cuts the text before any zero, so 2 bytes go and no terminator is added. 6 + 3 +
    // 2 = 11 bytes in all.
    EXPECT_EQ(raw.device->send(HOST_CLIENT_ID, "xyz", 2, SEND_TEXT), 2);
    char got[16] = {};
    size_t have = 0;
    // The stream may arrive in pieces, so reading goes on until all 11 bytes are in.
    while (have < 11)
    {
        ptrdiff_t n = peer.receive(got + have, sizeof got - have);
        ASSERT_GT(n, 0);
        have += size_t(n);
    }
    EXPECT_EQ(std::string(got, have), std::string("hello\0ab\0xy", 11));
    Bytes p = packet(1);
    // In raw mode a send without SEND_TEXT is refused with -1 and prints an error line.
    EXPECT_EQ(raw.device->send(HOST_CLIENT_ID, p.data(), 4, 0), -1);
    EXPECT_EQ(capture.count("ERROR: Sent a normal packet with primitive winsock!"), 1u);

    // Chunks of at most 16384 bytes, all of them.
    Bytes stream(40000);
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] = uint8_t(i * 7);
    ASSERT_EQ(peer.sendAll(stream.data(), stream.size()), stream.size());
    Bytes received;
    ASSERT_TRUE(pumpUntil({&raw},
                          [&]
                          {
                              // Each pump drains the delivered chunks from the front, checking
                              // each is at most 16384 bytes; 40000 bytes need at least three.
                              for (; !raw.receiver.packets.empty();
                                   raw.receiver.packets.erase(raw.receiver.packets.begin()))
                              {
                                  const Bytes& chunk = raw.receiver.packets.front().bytes;
                                  EXPECT_LE(chunk.size(), 16384u);
                                  received.insert(received.end(), chunk.begin(), chunk.end());
                              }
                              return received.size() >= stream.size();
                          }));
    EXPECT_EQ(received, stream);
    // The peer closing is reported to the raw device as a disconnection.
    peer.close();
    ASSERT_TRUE(pumpUntil({&raw}, [&] { return raw.receiver.countKind(NEK_DISCONNECTED) == 1; }));
}

TEST_F(SocketDevice, FailuresToConnectOrListen)
{
    SEndpoint again{CSocketNetworkDevice::MODE_PACKET, "again"};
    // The fixture host already listens on this port, so a second server there fails with -1.
    EXPECT_EQ(again.device->startServer(&again.receiver, parameters("x", port)), -1);

    // The host's port after it closed: nothing listens there. Joining
    // returns at once; the failure comes as an event.
    host.device->disconnect();
    SEndpoint client;
    EXPECT_EQ(client.device->connect(&client.receiver, parameters("x", port)), 0);
    ASSERT_TRUE(
        pumpUntil({&client}, [&] { return client.receiver.countKind(NEK_CONNECT_FAILED) == 1; }));
    zu::net::SSessionParameters unknown = parameters("x", port);
    // A .invalid name cannot be resolved; connect still returns 0 and the failure arrives as a
    // second event.
    unknown.hostAddress = "no-such-host.invalid";
    EXPECT_EQ(client.device->connect(&client.receiver, unknown), 0);
    ASSERT_TRUE(
        pumpUntil({&client}, [&] { return client.receiver.countKind(NEK_CONNECT_FAILED) == 2; }));
    // A port no host can have fails before anything starts.
    EXPECT_EQ(client.device->connect(&client.receiver, parameters("x", 70000)), -1);
    // 70000 is above the 16-bit port range. Connect returned -1 at once, yet after a frame a third
    // failure event is counted.
    client.frame();
    EXPECT_EQ(client.receiver.countKind(NEK_CONNECT_FAILED), 3u);

    // A closed host may start again.
    host.device->setAcceptPacing(0, 0);
    // The closed host starts listening again, on the port startHost gives back.
    int32_t next = nettest::startHost(host);
    ASSERT_GT(next, 0);
    // The same client that failed three times can now join.
    ASSERT_TRUE(join(host, client, next));
}

TEST_F(SocketDevice, JoiningNeverWaitsAndGivesUpWithoutAWelcome)
{
    // A host whose accept queue is full (its SYNs are dropped), a host that
    // accepts and never speaks, one that says hello and never welcomes: each
    // join returns at once, frames go on, and the failure comes after the
    // time-out. A join ended before that reports nothing.
    kelvo::net::CSocket full, silent;
    // Backlog 0 for the full listener, which never accepts.
    const uint16_t fullPort = listenSomewhere(full, 0), silentPort = listenSomewhere(silent);
    ASSERT_TRUE(fullPort && silentPort);
    // Four non-blocking connects fill the full listener's accept queue; 100 ms lets them settle
    // before the cases run.
    std::vector<kelvo::net::CSocket> fillers(4);
    for (kelvo::net::CSocket& filler : fillers)
    {
        ASSERT_TRUE(filler.create());
        filler.beginConnect(loopback(), fullPort);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    struct SCase
    {
        uint16_t port;
        bool hello;
    };
    const SCase cases[] = {{fullPort, false}, {silentPort, false}, {silentPort, true}};
    for (const SCase& c : cases)
    {
        SEndpoint client;
        // A 700 ms join timeout; the failure is checked at no earlier than 650 ms.
        client.device->setConnectTimeout(700);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(client.device->connect(&client.receiver, parameters("Ann", c.port)), 0);
        // connect returns within 100 ms even when the host never answers.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        kelvo::net::CSocket accepted;
        if (c.port == silentPort)
        {
            // Accepting takes the join into the handshake. The hello case then sends a server
            // hello and never welcomes.
            accepted = silent.accept();
            ASSERT_TRUE(accepted.isOpen());
            if (c.hello)
            {
                Bytes hello = packet(CP_SERVER_HELLO, Bytes(12, 0));
                ASSERT_EQ(accepted.sendAll(hello.data(), hello.size()), hello.size());
            }
        }
        ASSERT_TRUE(pumpUntil(
            {&client}, [&] { return client.receiver.countKind(NEK_CONNECT_FAILED) == 1; }, 5000))
            << c.port << (c.hello ? " after hello" : "");
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(650));
        // The failure is the only event the client raises.
        EXPECT_EQ(client.receiver.events.size(), 1u);
    }

    // Ended by the game while joining: no event at all.
    SEndpoint client;
    ASSERT_EQ(client.device->connect(&client.receiver, parameters("Ann", fullPort)), 0);
    client.frame();
    // Disconnecting while the join is still pending.
    client.device->disconnect();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.frame();
    EXPECT_TRUE(client.receiver.events.empty());
}

TEST_F(SocketDevice, NameLookupsAreIPv4)
{
    uint32_t address = 0;
    ASSERT_TRUE(kelvo::net::CSocket::resolveIPv4("localhost", address));
    EXPECT_EQ(kelvo::net::CSocket::toDotted(address), zu::core::CString("127.0.0.1"));
    SEndpoint client;
    zu::net::SSessionParameters byName = parameters("Ann", port);
    byName.hostAddress = "localhost";
    ASSERT_EQ(client.device->connect(&client.receiver, byName), 0);
    ASSERT_TRUE(
        pumpUntil({&host, &client}, [&] { return client.receiver.countKind(NEK_CONNECTED); }));
    // A hosting device reports a non-empty local address.
    EXPECT_FALSE(host.device->getLocalAddress().empty());
}

TEST_F(SocketDevice, FiftyCyclesLeaveNoThreadOrDescriptorBehind)
{
    // One cycle first, so whatever the process makes once is already there.
    {
        // A warm-up cycle in its own scope, so the client is destroyed before the baselines are
        // taken.
        SEndpoint client;
        ASSERT_TRUE(join(host, client, port));
    }
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.device->getClientCount() == 0; }));
    // Baselines of threads and descriptors after one full cycle.
    size_t threads = entries("/proc/self/task"), descriptors = entries("/proc/self/fd");
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SEndpoint client;
        ASSERT_TRUE(join(host, client, port)) << cycle;
        Bytes p = packet(1, {uint8_t(cycle)});
        ASSERT_EQ(client.device->send(HOST_CLIENT_ID, p.data(), 5, 0), 5);
        ASSERT_TRUE(pumpUntil({&host, &client},
                              [&] { return host.receiver.packets.size() == size_t(cycle) + 1; }));
        // Odd cycles have the client leave; even cycles have the host drop it by its own id.
        if (cycle % 2)
            client.device->disconnect();
        else
            host.device->dropClient(client.device->getOwnClientId());
        // Every fifth cycle the host itself restarts.
        if (cycle % 5 == 4)
        {
            // Cycles 4, 9, ... 49 give ten restarts. The port is stored again, since startHost may
            // choose another.
            host.device->disconnect();
            port = nettest::startHost(host);
            ASSERT_GT(port, 0);
        }
    }
    // Threads and descriptors may take a few frames to go, so the counts are polled through
    // pumpUntil rather than checked once.
    ASSERT_TRUE(pumpUntil({&host},
                          [&]
                          {
                              return host.device->getClientCount() == 0 &&
                                     entries("/proc/self/task") == threads &&
                                     entries("/proc/self/fd") == descriptors;
                          }))
        << entries("/proc/self/task") << " threads for " << threads << ", "
        << entries("/proc/self/fd") << " descriptors for " << descriptors;
}
