#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace LumivaneTest {

// Writes DICOM data elements byte by byte, in explicit or implicit VR and either byte order, so a test can say
// exactly what a stream holds, damage included.
class DicomWriter {
public:
    explicit DicomWriter(bool explicitVR = true, bool bigEndian = false)
        : m_explicit(explicitVR), m_bigEndian(bigEndian)
    {
    }

    // A header with the length as given (0xFFFFFFFF for undefined); 16-bit explicit lengths are cut to 16 bits.
    DicomWriter& Header(uint16_t group, uint16_t element, const char* vr, uint32_t length)
    {
        U16(group);
        U16(element);
        bool explicitHere = (m_explicit || group == 0x0002) && group != 0xFFFE;
        if (!explicitHere) {
            U32(length);
            return *this;
        }
        m_bytes.append(vr, 2);
        if (IsLong(vr)) {
            U16(0);
            U32(length);
        } else {
            U16(static_cast<uint16_t>(length));
        }
        return *this;
    }

    // A text value, padded to even length with a blank (a NUL for UI).
    DicomWriter& Text(uint16_t group, uint16_t element, const char* vr, std::string value)
    {
        if (value.size() % 2 != 0)
            value += std::string(vr) == "UI" ? '\0' : ' ';
        Header(group, element, vr, static_cast<uint32_t>(value.size()));
        m_bytes += value;
        return *this;
    }

    DicomWriter& UShort(uint16_t group, uint16_t element, uint16_t value)
    {
        Header(group, element, "US", 2);
        return U16(value);
    }

    // Bytes as they stand, after a header of their length.
    DicomWriter& Bytes(uint16_t group, uint16_t element, const char* vr, const std::string& value)
    {
        Header(group, element, vr, static_cast<uint32_t>(value.size()));
        m_bytes += value;
        return *this;
    }

    DicomWriter& Item(uint32_t length = 0xFFFFFFFFu) { return Header(0xFFFE, 0xE000, "", length); }
    DicomWriter& ItemEnd() { return Header(0xFFFE, 0xE00D, "", 0); }
    DicomWriter& SequenceEnd() { return Header(0xFFFE, 0xE0DD, "", 0); }

    DicomWriter& U16(uint16_t value)
    {
        Number(value, 2);
        return *this;
    }
    DicomWriter& U32(uint32_t value)
    {
        Number(value, 4);
        return *this;
    }
    DicomWriter& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }

    const std::string& Data() const { return m_bytes; }

    static bool IsLong(const std::string& vr)
    {
        for (const char* code : {"OB", "OW", "OF", "SQ", "UT", "UN"})
            if (vr == code)
                return true;
        return false;
    }

    // A file with preamble, "DICM" and a meta group naming the transfer syntax, followed by the body.
    static std::string Part10(const std::string& transferSyntax, const std::string& body)
    {
        DicomWriter meta;
        meta.Bytes(0x0002, 0x0001, "OB", std::string("\0\1", 2));
        meta.Text(0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7");
        meta.Text(0x0002, 0x0003, "UI", "1.2.826.0.1.3680043.2.1125.1.1");
        meta.Text(0x0002, 0x0010, "UI", transferSyntax);
        meta.Text(0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.2.1125.99");
        DicomWriter out;
        out.Raw(std::string(128, '\0'));
        out.Raw("DICM");
        out.Header(0x0002, 0x0000, "UL", 4).U32(static_cast<uint32_t>(meta.Data().size()));
        return out.Data() + meta.Data() + body;
    }

private:
    void Number(uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            int shift = m_bigEndian ? 8 * (width - 1 - i) : 8 * i;
            m_bytes += static_cast<char>((value >> shift) & 0xFF);
        }
    }

    bool m_explicit;
    bool m_bigEndian;
    std::string m_bytes;
};

}  // namespace LumivaneTest
