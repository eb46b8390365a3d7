/*
 * Turns messages into numbered datagrams and back, with acknowledgement, resending and congestion
 * control. On the sending side, send() queues frames by priority, splitting large messages, and
 * sendData() packs them into datagrams while the congestion window allows. Each datagram is
 * recorded in m_inFlight under a 64-bit count until an ACK, a NAK or a time-out removes it; the
 * reliable frames of lost datagrams go to m_resendQueue. On the receiving side, receive() drops
 * duplicate datagrams and duplicate reliable frames, reassembles split messages and releases
 * ordered or sequenced ones in order. m_heldBytes charges both reassemblies and held frames
 * against one limit. Acknowledgements, receipts, resends and expiry only happen in update(), so
 * the owner must call it by nextUpdate().
 */
#include "net/rudp/CReliabilityLayer.h"

#include <algorithm>
#include <cmath>

namespace kelvo::net::rudp
{
namespace
{

// Retransmission time-out bounds in milliseconds. INITIAL_RTO applies until the first round trip
// is measured.
constexpr double INITIAL_RTO = 500;
constexpr double MIN_RTO = 10;
constexpr double MAX_RTO = 3000;
// Slack for the remote side's acknowledgement, which waits for its next pass.
constexpr double ACK_SLACK = 5;
// Cap on the time-out multiplier. rto() also caps the result at MAX_RTO, so 500 ms already reaches
// the limit at a multiplier of 8.
constexpr unsigned MAX_BACKOFF = 16;
// The congestion window is kept in bytes; these counts are multiplied by maxDatagram().
constexpr size_t INITIAL_WINDOW_DATAGRAMS = 16;
constexpr size_t MAX_WINDOW_DATAGRAMS = 4096;
// A remote side's reliable frames ahead of the oldest missing one, and how
// far ahead one may be.
constexpr size_t MAX_RELIABLE_AHEAD = 1u << 16;
// A reliable index this far past the oldest missing one is treated as a protocol violation rather
// than a late or early frame.
constexpr uint32_t MAX_RELIABLE_DISTANCE = 1u << 20;
// How many split messages may be reassembled at once, and how many ordered or sequenced frames may
// wait across all channels.
constexpr size_t MAX_ASSEMBLIES = 64;
constexpr size_t MAX_HELD_COUNT = 1u << 16;
// Gaps in the datagram numbers larger than this are not reported missing.
constexpr uint32_t MAX_NAK_GAP = 1024;
// A datagram this many older than one acknowledged, neither acknowledged nor
// reported missing, most likely had its acknowledgement lost.
constexpr uint64_t ACK_GAP = 3;
// 2^23, half the sequence space. A seqDistance below it means "ahead", and one at or above it
// means "behind".
constexpr uint32_t HALF = 0x800000;

// What a piece of `bytes` bytes kept in a node of a tree map with values of
// `value` bytes takes from the heap: the node (its links, colour and value)
// and the piece's own block, each with the allocator's header and rounding.
constexpr size_t ALLOCATION_HEADER = 16;
// Rounds the request up to 16 bytes, with a minimum of 16, and adds the header. For example, 1
// byte costs 32 and 100 bytes cost 16 + 112 = 128.
constexpr size_t roundedBlock(size_t bytes)
{
    return ALLOCATION_HEADER + (std::max<size_t>(bytes, 16) + 15) / 16 * 16;
}
// The first term is the map node (four pointers plus the value); the second is the piece's own
// buffer.
constexpr size_t pieceCost(size_t bytes, size_t value)
{
    return roundedBlock(4 * sizeof(void*) + value) + roundedBlock(bytes);
}

} // namespace

// The MTU is clamped to [MINIMUM_MTU, MAXIMUM_MTU]. The window starts at 16 datagrams, and
// ssthresh starts at the maximum window, so slow start runs until the first loss.
CReliabilityLayer::CReliabilityLayer(uint16_t mtu)
    : m_mtu(mtu < MINIMUM_MTU   ? MINIMUM_MTU
            : mtu > MAXIMUM_MTU ? MAXIMUM_MTU
                                : mtu),
      m_cwnd(INITIAL_WINDOW_DATAGRAMS * maxDatagram()),
      m_ssthresh(MAX_WINDOW_DATAGRAMS * maxDatagram())
{
}

bool CReliabilityLayer::send(const uint8_t* data, size_t size, EPriority priority,
                             uint8_t reliability, uint8_t channel, uint32_t receipt)
{
    // Rejects empty or oversized messages, bad channels and reliability codes above 7. An
    // out-of-range priority is demoted to LOW_PRIORITY instead of failing.
    if (size == 0 || size > MAX_MESSAGE_SIZE || channel >= ORDERING_CHANNELS || reliability > 7)
        return false;
    if (priority >= NUMBER_OF_PRIORITIES) priority = LOW_PRIORITY;
    SFrameHeader h;
    h.reliability = wireReliability(reliability);
    const size_t room = maxDatagram() - DATAGRAM_HEADER_SIZE;
    // The split test uses the header size without split fields. Once split, each part's room is
    // recomputed with the larger header.
    const bool split = size > room - frameHeaderSize(h);
    // Every part of a split message must arrive for reassembly, so unreliable kinds are upgraded
    // to their reliable counterparts.
    if (split && h.reliability == UNRELIABLE)
        h.reliability = RELIABLE;
    else if (split && h.reliability == UNRELIABLE_SEQUENCED)
        h.reliability = RELIABLE_SEQUENCED;
    SChannel& ch = m_channels[channel];
    if (isOrdered(h.reliability))
    {
        h.orderingIndex = ch.orderedWrite;
        ch.orderedWrite = seqAdd(ch.orderedWrite, 1);
        h.orderingChannel = channel;
    }
    else if (isSequenced(h.reliability))
    {
        // A sequenced frame carries the channel's current ordered index without advancing it. It
        // belongs to the gap before the next ordered message, and the receiver uses the sequencing
        // index to drop older sequenced frames within that gap.
        h.orderingIndex = ch.orderedWrite;
        h.sequencingIndex = ch.sequencedWrite;
        ch.sequencedWrite = seqAdd(ch.sequencedWrite, 1);
        h.orderingChannel = channel;
    }
    // All parts share one copy of the message and differ only in offset and size.
    auto whole = std::make_shared<const Message>(data, data + size);
    // Receipt 0 means untracked. An unreliable frame's receipt is reported from its datagram
    // record; a reliable frame's receipt is reported once all its parts are acknowledged.
    const uint32_t tracked = wantsReceipt(reliability) ? receipt : 0;
    std::deque<SOutgoing>& queue = m_queues[priority];
    if (!split)
    {
        SOutgoing out;
        out.header = h;
        out.data = whole;
        out.size = size;
        out.receipt = tracked;
        queue.push_back(std::move(out));
        if (tracked && isReliable(h.reliability)) m_receiptParts[tracked] = 1;
        return true;
    }
    h.split = true;
    const size_t part = room - frameHeaderSize(h);
    // Ceiling division. For example, with a part size of 1000, a 2500-byte message gives 3 parts
    // at offsets 0, 1000 and 2000, and the last part holds 500 bytes.
    const uint32_t count = uint32_t((size + part - 1) / part);
    h.splitCount = count;
    h.splitId = m_nextSplitId++;
    for (uint32_t i = 0; i < count; ++i)
    {
        SOutgoing out;
        out.header = h;
        out.header.splitIndex = i;
        out.data = whole;
        out.offset = size_t(i) * part;
        out.size = std::min(part, size - out.offset);
        out.receipt = tracked;
        queue.push_back(std::move(out));
    }
    // A split message is always reliable, so its receipt waits for every part to be acknowledged.
    if (tracked) m_receiptParts[tracked] = count;
    return true;
}

bool CReliabilityLayer::receive(const uint8_t* data, size_t size, RakTime now,
                                std::vector<Message>& delivered)
{
    SDatagramView view;
    // A datagram that does not parse is rejected without touching any state.
    if (!parseDatagram(data, size, view)) return false;
    if (view.kind == DK_ACK)
        handleAck(view.ranges, now, m_events);
    else if (view.kind == DK_NAK)
        handleNak(view.ranges, now, m_events);
    else if (onDataDatagram(view.sequence))
        for (const SFrameView& frame : view.frames)
        {
            handleFrame(frame, now, delivered);
            if (m_violated) break;
        }
    // m_violated stays set once set, so every later call also returns false.
    return !m_violated;
}

void CReliabilityLayer::update(RakTime now, const Sink& sink, std::vector<SReceiptEvent>& receipts)
{
    // Receipt events produced while handling ACKs and NAKs in receive() are passed on here.
    receipts.insert(receipts.end(), m_events.begin(), m_events.end());
    m_events.clear();
    sendAcknowledgements(sink);
    // The time-out is taken before the backoff is doubled, so this pass uses the current
    // multiplier.
    const double timeout = rto();
    bool timedOut = false;
    // Keys rise with send time, so the loop checks the oldest datagrams first and stops at the
    // first one that has not timed out.
    while (!m_inFlight.empty())
    {
        auto it = m_inFlight.begin();
        if (double(now - it->second.sentAt) < timeout) break;
        lost(it->first, it->second, ELK_TIMED_OUT, receipts);
        m_inFlight.erase(it);
        timedOut = true;
    }
    // Each time-out without an acknowledgement since doubles the next one.
    if (timedOut) m_backoff = std::min(MAX_BACKOFF, m_backoff * 2);
    // Resent frames are queued by lost() before this call, so they leave in the same pass.
    sendData(now, sink);
    for (auto it = m_assemblies.begin(); it != m_assemblies.end();)
    {
        // Strictly greater: an assembly expires one millisecond after m_splitTimeout has elapsed,
        // which is why nextUpdate adds 1.
        if (now - it->second.lastArrival > m_splitTimeout)
            dropAssembly(it++);
        else
            ++it;
    }
}

// Gives the assembly's accounted heap cost back to the shared held-bytes budget before erasing it.
void CReliabilityLayer::dropAssembly(std::map<uint16_t, SAssembly>::iterator it)
{
    m_heldBytes -= it->second.cost;
    m_assemblies.erase(it);
}

bool CReliabilityLayer::busy() const
{
    // Outstanding receipt counts keep the layer busy even when nothing is queued or in flight.
    if (!m_inFlight.empty() || !m_resendQueue.empty() || !m_receiptParts.empty()) return true;
    for (const auto& q : m_queues)
        if (!q.empty()) return true;
    return false;
}

// Counts frames, not messages: each part of a split message is an entry.
size_t CReliabilityLayer::queuedMessages() const
{
    size_t n = m_resendQueue.size();
    for (const auto& q : m_queues)
        n += q.size();
    return n;
}

RakTime CReliabilityLayer::nextUpdate(RakTime now) const
{
    // Pending ACKs, NAKs or receipt events need an immediate update.
    if (hasAcknowledgements() || !m_events.empty()) return now;
    const bool waiting = !m_resendQueue.empty() || queuedMessages() > 0;
    // With nothing in flight, one datagram may always be sent, matching the rule in sendData.
    const bool windowOpen = m_inFlight.empty() || m_bytesInFlight + maxDatagram() <= m_cwnd;
    if (waiting && windowOpen) return now;
    // Otherwise it waits at most one second, or less if the oldest datagram's time-out or an
    // assembly's expiry comes sooner, but never earlier than now.
    RakTime next = now + 1000;
    if (!m_inFlight.empty())
    {
        const RakTime due = m_inFlight.begin()->second.sentAt + RakTime(std::ceil(rto()));
        next = std::min(next, std::max(due, now));
    }
    for (const auto& a : m_assemblies)
        next = std::min(next, std::max(now, a.second.lastArrival + m_splitTimeout + 1));
    return next;
}

double CReliabilityLayer::rto() const
{
    // The smoothed round trip plus four deviations plus the slack. For example, srtt 100 and
    // rttvar 20 give 185 ms; after two timed-out passes the backoff is 4, giving 740 ms.
    double base = m_haveRtt ? m_srtt + 4 * m_rttvar + ACK_SLACK : INITIAL_RTO;
    base = std::max(MIN_RTO, std::min(MAX_RTO, base));
    return std::min(MAX_RTO, base * m_backoff);
}

template <class Visit> void CReliabilityLayer::forRange(const SRange& range, Visit visit)
{
    // Wire numbers are the low 24 bits of the datagram's count; the ones in
    // flight are all within 2^24 of the next.
    const uint32_t nextWire = uint32_t(m_nextDatagram) & SEQUENCE_MASK;
    // The key is m_nextDatagram minus the distance from the wire number up to the next wire
    // number. For example, with the next count at 0x1000005 (wire 5), wire 0xFFFFFE is 7 behind
    // and maps to key 0xFFFFFE.
    const auto extended = [&](uint32_t wire)
    { return m_nextDatagram - seqDistance(wire, nextWire); };
    const uint64_t first = extended(range.min);
    uint64_t last = extended(range.max);
    // A range whose start maps after its end is clamped to the newest datagram sent.
    if (first > last) last = m_nextDatagram - 1;
    for (auto it = m_inFlight.lower_bound(first); it != m_inFlight.end() && it->first <= last;)
    {
        visit(it->first, it->second);
        // Each visited datagram is erased, so a repeated ACK or NAK for it finds nothing.
        it = m_inFlight.erase(it);
    }
}

void CReliabilityLayer::handleAck(const std::vector<SRange>& ranges, RakTime now,
                                  std::vector<SReceiptEvent>& receipts)
{
    uint64_t newest = 0;
    bool any = false;
    for (const SRange& range : ranges)
        forRange(range,
                 [&](uint64_t key, SSentDatagram& d)
                 {
                     // Tracks the newest acknowledged key for the lost-acknowledgement check
                     // below.
                     newest = std::max(newest, key);
                     any = true;
                     // Every acknowledged datagram gives a round-trip sample. rttvar is updated
                     // with the old srtt before srtt moves, with weights 1/4 and 1/8.
                     const double sample = double(now - d.sentAt);
                     if (!m_haveRtt)
                     {
                         m_srtt = sample;
                         m_rttvar = sample / 2;
                         m_haveRtt = true;
                     }
                     else
                     {
                         m_rttvar = 0.75 * m_rttvar + 0.25 * std::fabs(m_srtt - sample);
                         m_srtt = 0.875 * m_srtt + 0.125 * sample;
                     }
                     // Any acknowledgement resets the time-out multiplier.
                     m_backoff = 1;
                     for (const SOutgoing& f : d.reliable)
                         frameAcked(f, receipts);
                     for (uint32_t r : d.unreliableReceipts)
                         receipts.push_back({r, true});
                     m_bytesInFlight -= d.bytes;
                     // In slow start the window grows by the acknowledged bytes. After that it
                     // grows by about one datagram per window. For example, with a 20000-byte
                     // window and 1400-byte datagrams, a 1400-byte acknowledgement adds 98.
                     if (m_cwnd < m_ssthresh)
                         m_cwnd += d.bytes;
                     else
                         m_cwnd += std::max<size_t>(1, maxDatagram() * d.bytes / m_cwnd);
                     m_cwnd = std::min(m_cwnd, MAX_WINDOW_DATAGRAMS * maxDatagram());
                 });
    // Missing datagrams are reported before acknowledgements, so older ones
    // still in flight were received and their acknowledgement was lost (or
    // the report of their loss was): send their frames again, without taking
    // it for congestion.
    while (any && !m_inFlight.empty() && m_inFlight.begin()->first + ACK_GAP < newest)
    {
        auto it = m_inFlight.begin();
        lost(it->first, it->second, ELK_UNCERTAIN, receipts);
        m_inFlight.erase(it);
    }
}

void CReliabilityLayer::handleNak(const std::vector<SRange>& ranges, RakTime now,
                                  std::vector<SReceiptEvent>& receipts)
{
    (void)now;
    for (const SRange& range : ranges)
        forRange(range,
                 [&](uint64_t key, SSentDatagram& d) { lost(key, d, ELK_REPORTED, receipts); });
}

void CReliabilityLayer::lost(uint64_t key, SSentDatagram& d, ELossKind kind,
                             std::vector<SReceiptEvent>& receipts)
{
    // The datagram's reliable frames keep their reliable index when queued again, so the receiver
    // can drop a copy that did arrive.
    m_bytesInFlight -= d.bytes;
    for (SOutgoing& f : d.reliable)
    {
        m_resendQueue.push_back(std::move(f));
        ++m_resent;
    }
    for (uint32_t r : d.unreliableReceipts)
        receipts.push_back({r, false});
    // One reduction per window: losses of datagrams sent before the last
    // reduction belong to the same congestion event.
    if (kind != ELK_UNCERTAIN && key >= m_recoveryUntil)
    {
        m_ssthresh = std::max(size_t(double(m_cwnd) * (kind == ELK_TIMED_OUT ? 0.5 : 0.7)),
                              2 * maxDatagram());
        m_cwnd = m_ssthresh;
        m_recoveryUntil = m_nextDatagram;
    }
}

void CReliabilityLayer::frameAcked(const SOutgoing& f, std::vector<SReceiptEvent>& receipts)
{
    // Each acknowledged part decrements the receipt's count, and the receipt is reported only when
    // the count reaches zero.
    if (!f.receipt) return;
    auto it = m_receiptParts.find(f.receipt);
    if (it != m_receiptParts.end() && --it->second == 0)
    {
        receipts.push_back({f.receipt, true});
        m_receiptParts.erase(it);
    }
}

void CReliabilityLayer::sendAcknowledgements(const Sink& sink)
{
    // NAKs first: the sender takes datagrams missing from an acknowledgement
    // and not reported before it for ones whose acknowledgement was lost.
    std::vector<uint8_t> out;
    // Each pass writes one datagram: a flag byte, then as many ranges as fit in the remaining
    // maxDatagram() - 1 bytes. The loop repeats until the pending set is empty.
    while (!m_naks.empty())
    {
        out.clear();
        out.push_back(DATAGRAM_VALID | DATAGRAM_NAK);
        m_naks.write(out, maxDatagram() - 1);
        sink(out.data(), out.size());
    }
    while (!m_acks.empty())
    {
        out.clear();
        out.push_back(DATAGRAM_VALID | DATAGRAM_ACK);
        m_acks.write(out, maxDatagram() - 1);
        sink(out.data(), out.size());
    }
}

// Frames to resend come before new ones, and among the queues the lowest-indexed non-empty
// priority wins. pop() follows the same order, so it removes exactly the frame peek() returned.
CReliabilityLayer::SOutgoing* CReliabilityLayer::peek()
{
    if (!m_resendQueue.empty()) return &m_resendQueue.front();
    for (auto& q : m_queues)
        if (!q.empty()) return &q.front();
    return nullptr;
}

void CReliabilityLayer::pop()
{
    if (!m_resendQueue.empty())
    {
        m_resendQueue.pop_front();
        return;
    }
    for (auto& q : m_queues)
        if (!q.empty())
        {
            q.pop_front();
            return;
        }
}

void CReliabilityLayer::sendData(RakTime now, const Sink& sink)
{
    std::vector<uint8_t> out;
    while (peek())
    {
        // The window limits only when something is already in flight, so progress never stalls
        // even if the window is smaller than a datagram.
        if (!m_inFlight.empty() && m_bytesInFlight + maxDatagram() > m_cwnd) break;
        out.clear();
        const uint32_t wire = uint32_t(m_nextDatagram) & SEQUENCE_MASK;
        writeDataHeader(out, wire, DATAGRAM_NEEDS_B_AND_AS);
        SSentDatagram record;
        while (SOutgoing* f = peek())
        {
            // The first frame always goes in, even if it would overflow. Later frames must fit in
            // maxDatagram().
            if (out.size() > DATAGRAM_HEADER_SIZE &&
                out.size() + frameHeaderSize(f->header) + f->size > maxDatagram())
                break;
            SOutgoing frame = std::move(*f);
            pop();
            // A reliable index is assigned only on first transmission. Resent frames keep theirs
            // so the receiver's duplicate check works.
            if (isReliable(frame.header.reliability) && !frame.indexed)
            {
                frame.header.reliableIndex = m_nextReliable;
                m_nextReliable = seqAdd(m_nextReliable, 1);
                frame.indexed = true;
            }
            writeFrame(out, frame.header, frame.data->data() + frame.offset, frame.size);
            // Only reliable frames are kept for resending. An unreliable frame leaves just its
            // receipt, to be reported as delivered or lost.
            if (isReliable(frame.header.reliability))
                record.reliable.push_back(std::move(frame));
            else if (frame.receipt)
                record.unreliableReceipts.push_back(frame.receipt);
        }
        sink(out.data(), out.size());
        record.wire = wire;
        record.sentAt = now;
        record.bytes = out.size();
        m_bytesInFlight += record.bytes;
        m_inFlight.emplace(m_nextDatagram++, std::move(record));
    }
}

bool CReliabilityLayer::onDataDatagram(uint32_t sequence)
{
    // Every data datagram is acknowledged, including duplicates, so an acknowledgement that was
    // lost is sent again.
    m_acks.insert(sequence);
    const auto bit = [&](uint32_t s) { return m_seen[s & (SEEN_WINDOW - 1)]; };
    if (!m_anyDatagram)
    {
        m_anyDatagram = true;
        m_highest = sequence;
        m_seen.reset();
        m_seen[sequence & (SEEN_WINDOW - 1)] = true;
        return true;
    }
    const uint32_t ahead = seqDistance(m_highest, sequence);
    // A newer datagram. The ring slots it skipped over are cleared, and if the gap is between 2
    // and MAX_NAK_GAP the missing numbers are reported. For example, with the highest at 10,
    // arrival of 14 clears slots 11 to 14 and reports 11, 12 and 13 missing.
    if (ahead != 0 && ahead < HALF)
    {
        if (ahead >= SEEN_WINDOW)
            m_seen.reset();
        else
            for (uint32_t k = 1; k <= ahead; ++k)
                m_seen[seqAdd(m_highest, k) & (SEEN_WINDOW - 1)] = false;
        if (ahead > 1 && ahead <= MAX_NAK_GAP)
            for (uint32_t k = 1; k < ahead; ++k)
                m_naks.insert(seqAdd(m_highest, k));
        m_highest = sequence;
        m_seen[sequence & (SEEN_WINDOW - 1)] = true;
        return true;
    }
    // Equal to or older than the highest. It is rejected if it falls outside the window or its
    // slot is already marked; otherwise it is a late arrival and is accepted.
    if (seqDistance(sequence, m_highest) >= SEEN_WINDOW || bit(sequence)) return false;
    m_seen[sequence & (SEEN_WINDOW - 1)] = true;
    return true;
}

bool CReliabilityLayer::acceptReliable(uint32_t index)
{
    // The distance from the oldest missing index. For example, with the base at 5, index 7 is
    // stored ahead; then 5 moves the base to 6, and 6 moves it to 7, finds 7 stored, and ends at
    // 8.
    const uint32_t d = seqDistance(m_reliableBase, index);
    // Behind the base, so already delivered: a duplicate.
    if (d >= HALF) return false;
    if (d >= MAX_RELIABLE_DISTANCE)
    {
        violate();
        return false;
    }
    if (d == 0)
    {
        m_reliableBase = seqAdd(m_reliableBase, 1);
        while (m_reliableAhead.erase(m_reliableBase))
            m_reliableBase = seqAdd(m_reliableBase, 1);
        return true;
    }
    if (m_reliableAhead.count(index)) return false;
    if (m_reliableAhead.size() >= MAX_RELIABLE_AHEAD)
    {
        violate();
        return false;
    }
    m_reliableAhead.insert(index);
    return true;
}

void CReliabilityLayer::handleFrame(const SFrameView& frame, RakTime now,
                                    std::vector<Message>& delivered)
{
    const SFrameHeader& h = frame.header;
    // Duplicate reliable frames, including resent split parts, stop here before reaching
    // reassembly.
    if (isReliable(h.reliability) && !acceptReliable(h.reliableIndex)) return;
    Message data(frame.payload, frame.payload + frame.size);
    if (!h.split)
    {
        order(h, std::move(data), delivered);
        return;
    }
    auto it = m_assemblies.find(h.splitId);
    if (it == m_assemblies.end())
    {
        // Opening a 65th concurrent assembly is a violation.
        if (m_assemblies.size() >= MAX_ASSEMBLIES)
        {
            violate();
            return;
        }
        it = m_assemblies.emplace(h.splitId, SAssembly()).first;
        it->second.count = h.splitCount;
    }
    SAssembly& a = it->second;
    // All parts of one split ID must agree on the part count.
    if (a.count != h.splitCount)
    {
        violate();
        return;
    }
    // A part already held is ignored.
    if (a.parts.count(h.splitIndex)) return;
    const size_t cost = pieceCost(data.size(), sizeof(decltype(a.parts)::value_type));
    // Exceeding the message size or the shared held budget discards the whole assembly as well as
    // flagging the violation.
    if (a.bytes + data.size() > MAX_MESSAGE_SIZE || m_heldBytes + cost > m_heldLimit)
    {
        dropAssembly(it);
        violate();
        return;
    }
    a.bytes += data.size();
    a.cost += cost;
    m_heldBytes += cost;
    a.lastArrival = now;
    a.parts.emplace(h.splitIndex, std::move(data));
    if (a.parts.size() < a.count) return;
    Message whole;
    whole.reserve(a.bytes);
    // The parts are kept keyed by split index, so concatenation follows part order.
    for (auto& part : a.parts)
        whole.insert(whole.end(), part.second.begin(), part.second.end());
    dropAssembly(it);
    // The ordering fields of the last part stand for the whole message; all parts were sent with
    // the same header.
    order(h, std::move(whole), delivered);
}

void CReliabilityLayer::order(const SFrameHeader& h, Message&& data,
                              std::vector<Message>& delivered)
{
    if (!hasOrderingFields(h.reliability))
    {
        delivered.push_back(std::move(data));
        return;
    }
    SChannel& ch = m_channels[h.orderingChannel];
    const uint32_t d = seqDistance(ch.expected, h.orderingIndex);
    // For example, if the channel expects index 7, index 6 gives a distance at or above HALF and
    // is dropped.
    if (d >= HALF) return; // older than what was delivered: a duplicate, or a stale sequenced frame
    if (d == 0)
    {
        if (isOrdered(h.reliability))
        {
            delivered.push_back(std::move(data));
            ch.expected = seqAdd(ch.expected, 1);
            // expectedExt is a 64-bit count alongside expected, used as the held-map key so that
            // keys do not wrap.
            ++ch.expectedExt;
            releaseHeld(ch, delivered);
        }
        else
            deliverSequenced(ch, h.sequencingIndex, std::move(data), delivered);
        return;
    }
    // A frame ahead of the expected index waits under expectedExt + d and counts against both the
    // shared byte budget and MAX_HELD_COUNT.
    const size_t cost = pieceCost(data.size(), sizeof(decltype(ch.held)::value_type));
    if (m_heldCount >= MAX_HELD_COUNT || m_heldBytes + cost > m_heldLimit)
    {
        violate();
        return;
    }
    m_heldBytes += cost;
    ++m_heldCount;
    SHeld held;
    held.ordered = isOrdered(h.reliability);
    held.sequencingIndex = h.sequencingIndex;
    held.cost = cost;
    held.data = std::move(data);
    ch.held.emplace(ch.expectedExt + d, std::move(held));
}

void CReliabilityLayer::releaseHeld(SChannel& ch, std::vector<Message>& delivered)
{
    for (;;)
    {
        // Several frames may wait under one index: sequenced ones and at most one ordered one.
        auto range = ch.held.equal_range(ch.expectedExt);
        if (range.first == range.second) return;
        // Sequenced messages sent before the ordered one of this index go first.
        for (auto it = range.first; it != range.second; ++it)
            if (!it->second.ordered)
                deliverSequenced(ch, it->second.sequencingIndex, std::move(it->second.data),
                                 delivered);
        auto ordered = std::find_if(range.first, range.second,
                                    [](const auto& entry) { return entry.second.ordered; });
        // If no ordered frame is waiting at this index, expected cannot advance, so the loop stops
        // after releasing the sequenced ones.
        const bool advance = ordered != range.second;
        if (advance) delivered.push_back(std::move(ordered->second.data));
        for (auto it = range.first; it != range.second;)
        {
            m_heldBytes -= it->second.cost;
            --m_heldCount;
            it = ch.held.erase(it);
        }
        if (!advance) return;
        ch.expected = seqAdd(ch.expected, 1);
        ++ch.expectedExt;
    }
}

void CReliabilityLayer::deliverSequenced(SChannel& ch, uint32_t sequencingIndex, Message&& data,
                                         std::vector<Message>& delivered)
{
    // Within one ordered index, only sequencing indexes at or past nextSequenced pass. When
    // expected advances, the next sequenced frame is accepted afresh. For example, after 10 is
    // delivered, 9 is dropped and 12 is delivered, setting nextSequenced to 13.
    if (ch.sequencedStarted && ch.sequencedFor == ch.expected &&
        seqDistance(ch.nextSequenced, sequencingIndex) >= HALF)
        return;
    ch.sequencedStarted = true;
    ch.sequencedFor = ch.expected;
    ch.nextSequenced = seqAdd(sequencingIndex, 1);
    delivered.push_back(std::move(data));
}

} // namespace kelvo::net::rudp
