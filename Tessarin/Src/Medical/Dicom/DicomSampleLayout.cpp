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

}  // namespace

DicomSampleLayout GetSampleLayout(const DicomFile& header)
{
    DicomSampleLayout layout;
    layout.photometric = Bare(header.GetValue({0x0028, 0x0004}));
    const std::string& samplesText = header.GetSamplesPerPixelText();
    const int samples = samplesText.empty() ? 1 : std::atoi(samplesText.c_str());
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
