#include "Medical/Dicom/DicomSampleLayout.h"

#include "Medical/DataSet/DicomPixelCodecs.h"

#include <cstdlib>

namespace Tessarin::Medical {

namespace {

// A value keeps the blank or NUL that pads it to an even length.
std::string Bare(const std::string& text)
{
    const size_t start = text.find_first_not_of(std::string(" \0", 2));
    if (start == std::string::npos)
        return std::string();
    return text.substr(start, text.find_last_not_of(std::string(" \0", 2)) + 1 - start);
}

// What the decoder of a transfer syntax makes of colour pixel data.
enum class ColourDelivery { AsStored, PixelAfterPixel, PlaneAfterPlane, FirstComponent };

ColourDelivery DeliveryOfSyntax(const std::string& uid)
{
    DicomPixelCodecs codecs;
    SelectPixelCodecs(uid, codecs);
    if (codecs.Decode8 == DecodeJpeg8)
        return ColourDelivery::PixelAfterPixel;
    if (codecs.Decode8 == DecodeRle)
        return ColourDelivery::PlaneAfterPlane;
    if (codecs.Decode8 == DecodeJpeg2000)
        return ColourDelivery::FirstComponent;
    return ColourDelivery::AsStored;
}

DicomSampleLayout::Kind ColourKind(const std::string& photometric, ColourDelivery delivery)
{
    // The JPEG decoders turn luminance and chrominance into red, green and blue themselves.
    if (delivery == ColourDelivery::PixelAfterPixel)
        return DicomSampleLayout::Kind::Rgb;
    if (delivery == ColourDelivery::FirstComponent)
        return DicomSampleLayout::Kind::Unread;
    if (photometric == "RGB")
        return DicomSampleLayout::Kind::Rgb;
    if (photometric == "YBR_FULL")
        return DicomSampleLayout::Kind::Ybr;
    return DicomSampleLayout::Kind::Unread;
}

// One lookup table: its descriptor (entries, 0 for 65536; first index mapped; bits per entry) and its data as
// the parser renders OW words, four hexadecimal digits each.
struct PaletteTable {
    int32_t firstMapped = 0;
    std::vector<unsigned char> entries;
};

// Words of four hexadecimal digits, each but the last followed by a backslash; false for any other text. A table
// holds up to 65536 of them, read here without a string apiece.
bool ReadHexWords(const std::string& text, std::vector<uint16_t>& words)
{
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    words.reserve(text.size() / 5 + 1);
    for (size_t at = 0; at + 4 <= text.size(); at += 5) {
        uint16_t word = 0;
        for (size_t i = at; i < at + 4; ++i) {
            const int value = digit(text[i]);
            if (value < 0)
                return false;
            word = uint16_t(word << 4 | value);
        }
        if (at + 4 < text.size() && text[at + 4] != '\\')
            return false;
        words.push_back(word);
    }
    return text.size() % 5 == 4;
}

bool ReadPaletteTable(const DicomFile& header, uint16_t descriptorElement, uint16_t dataElement, PaletteTable& table)
{
    const std::vector<std::string> descriptor = DicomFile::SplitValues(header.GetValue({0x0028, descriptorElement}));
    if (descriptor.size() != 3)
        return false;
    const int32_t count = std::atoi(descriptor[0].c_str());
    const int32_t entries = count == 0 ? 65536 : count;
    const int32_t bits = std::atoi(descriptor[2].c_str());
    if (entries < 1 || entries > 65536 || (bits != 8 && bits != 16))
        return false;
    table.firstMapped = std::atoi(descriptor[1].c_str());
    std::vector<uint16_t> words;
    if (!ReadHexWords(header.GetValue({0x0028, dataElement}), words))
        return false;
    // Entries of 8 bits come one a word, or two a word, the first in the low byte.
    const bool packed = bits == 8 && words.size() < size_t(entries);
    if (words.size() * (packed ? 2 : 1) < size_t(entries))
        return false;
    table.entries.resize(size_t(entries));
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const uint16_t word = words[packed ? i / 2 : i];
        if (packed)
            table.entries[i] = (unsigned char)(i % 2 == 0 ? word & 0xFF : word >> 8);
        else
            table.entries[i] = (unsigned char)(bits == 16 ? word >> 8 : word & 0xFF);
    }
    return true;
}

}  // namespace

bool ReadPaletteTables(const DicomFile& header, DicomPaletteTables& tables)
{
    // Segmented tables (a piecewise description of the entries) are not expanded here.
    for (uint16_t segmented : {0x1221, 0x1222, 0x1223})
        if (header.HasTag({0x0028, segmented}))
            return false;
    PaletteTable red, green, blue;
    if (!ReadPaletteTable(header, 0x1101, 0x1201, red) || !ReadPaletteTable(header, 0x1102, 0x1202, green) ||
        !ReadPaletteTable(header, 0x1103, 0x1203, blue))
        return false;
    if (red.entries.size() != green.entries.size() || red.entries.size() != blue.entries.size() ||
        red.firstMapped != green.firstMapped || red.firstMapped != blue.firstMapped)
        return false;
    tables.firstMapped = red.firstMapped;
    tables.entries.resize(red.entries.size());
    for (size_t i = 0; i < tables.entries.size(); ++i)
        tables.entries[i] = Tools::RGB_Base<unsigned char>(red.entries[i], green.entries[i], blue.entries[i]);
    return true;
}

DicomSampleLayout GetSampleLayout(const DicomFile& header)
{
    DicomSampleLayout layout;
    layout.photometric = Bare(header.GetValue({0x0028, 0x0004}));
    const std::string& samplesText = header.GetSamplesPerPixelText();
    const int samples = samplesText.empty() ? 1 : std::atoi(samplesText.c_str());
    if (samples == 1 && layout.photometric == "PALETTE COLOR") {
        DicomPaletteTables tables;
        const bool read =
            (header.GetBitsAllocated() == 8 || header.GetBitsAllocated() == 16) && ReadPaletteTables(header, tables);
        layout.kind = read ? DicomSampleLayout::Kind::Palette : DicomSampleLayout::Kind::Unread;
        return layout;
    }
    if (samples == 1) {
        layout.kind = header.GetBitsAllocated() == 1 ? DicomSampleLayout::Kind::Bits : DicomSampleLayout::Kind::Grey;
        layout.inverted = layout.photometric == "MONOCHROME1";
        return layout;
    }
    if (samples != 3 || header.GetBitsAllocated() != 8) {
        layout.kind = DicomSampleLayout::Kind::Unread;
        return layout;
    }
    const ColourDelivery delivery = DeliveryOfSyntax(Bare(header.GetValue({0x0002, 0x0010})));
    layout.kind = ColourKind(layout.photometric, delivery);
    layout.planar = delivery == ColourDelivery::PlaneAfterPlane ||
                    (delivery == ColourDelivery::AsStored && std::atoi(header.GetValue({0x0028, 0x0006}).c_str()) == 1);
    return layout;
}

}  // namespace Tessarin::Medical
