/*
 * Reads the values of one packet. The constructor takes the type and length from the four-byte
 * header and sets the read limit to the smaller of that length and the bytes held. Each read moves
 * a cursor that starts just past the header. readValues reads a signature text, then makes one
 * read per character and hands each value to the visitor.
 */
#include "net/CVariablePacketParser.h"

#include "core/ByteOrder.h"
#include "core/Output.h"
#include "net/IPacketValueVisitor.h"
#include "net/NetProtocol.h"

#include <cstring>

namespace zu::net
{

CVariablePacketParser::CVariablePacketParser(const uint8_t* packet, size_t available)
    : m_packet(packet)
{
    // With no packet or under four bytes, m_end stays 0, so every read returns its empty value.
    if (!packet || available < PACKET_HEADER_SIZE) return;
    m_type = int16_t(core::readLE16(packet));
    m_length = core::readLE16(packet + 2);
    // Example: a length field of 20 with 12 bytes held gives m_end 12.
    m_end = m_length < available ? m_length : available;
}

int32_t CVariablePacketParser::readInt()
{
    // No partial read: with 3 bytes left this returns 0 and leaves the cursor where it was.
    if (m_cursor + 4 > m_end) return 0;
    int32_t value = int32_t(core::readLE32(m_packet + m_cursor));
    m_cursor += 4;
    return value;
}

float CVariablePacketParser::readFloat()
{
    if (m_cursor + 4 > m_end) return 0.f;
    uint32_t bits = core::readLE32(m_packet + m_cursor);
    m_cursor += 4;
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

bool CVariablePacketParser::readBoolean()
{
    if (m_cursor >= m_end) return false;
    return m_packet[m_cursor++] == 1;
}

core::CString CVariablePacketParser::readString()
{
    if (m_cursor >= m_end) return core::CString();
    const char* start = reinterpret_cast<const char*>(m_packet + m_cursor);
    size_t count = strnlen(start, m_end - m_cursor);
    // Steps over the terminator; when none lay within the limit, the next line clamps the cursor
    // to m_end.
    m_cursor += count + 1;
    if (m_cursor > m_end) m_cursor = m_end;
    return core::CString(start, count);
}

core::CString CVariablePacketParser::readWideString()
{
    if (m_cursor >= m_end) return core::CString();
    core::CString text;
    while (m_cursor + 2 <= m_end)
    {
        uint16_t unit = core::readLE16(m_packet + m_cursor);
        m_cursor += 2;
        if (unit == 0) return text;
        // Keeps only the low byte of each unit, so a unit of 0x0141 adds 0x41.
        text += char(unit & 0xFF);
    }
    m_cursor = m_end;
    return text;
}

void CVariablePacketParser::readValues(IPacketValueVisitor& visitor)
{
    core::CString signature = readString();
    // Unknown characters are told once per packet, however many it holds.
    char firstUnknown = 0;
    size_t unknown = 0;
    for (size_t i = 0; i < signature.size(); ++i)
    {
        // Indices handed to the visitor start at 1.
        int index = int(i) + 1;
        switch (signature[i])
        {
        case 'b':
            visitor.onBoolean(index, readBoolean());
            break;
        case 'i':
            visitor.onInteger(index, readInt());
            break;
        case 'f':
            visitor.onFloat(index, readFloat());
            break;
        case 's':
            visitor.onString(index, readString());
            break;
        case 'n':
            visitor.onNil(index);
            break;
        default:
            // Example: the signature "izq" gives an integer, then nil twice, and prints 'z' with a
            // count of 2.
            if (unknown++ == 0) firstUnknown = signature[i];
            visitor.onNil(index);
        }
    }
    if (unknown == 1)
        core::zuPrint("Encountered unparseable packet variable: %c\n", firstUnknown);
    else if (unknown > 1)
        core::zuPrint("Encountered unparseable packet variable: %c (%zu unknown in this packet)\n",
                      firstUnknown, unknown);
}

} // namespace zu::net
