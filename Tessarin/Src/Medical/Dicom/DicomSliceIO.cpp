#include "Medical/Dicom/DicomSliceIO.h"

#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/RescaleToShort.h"
#include "Tools/ConvertSamples.h"
#include "Tools/ZipArchive.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace Tessarin::Medical {

// Samples of one kind, one per pixel, as the conversion to voxels takes them.
struct DicomSliceIO::SingleSamples {
    const uint8_t* data = nullptr;
    int64_t count = 0;
    bool isSigned = false;
    bool wide = false;
};

namespace {

static_assert(sizeof(Tools::Gray_Base<short>) == sizeof(int16_t));

constexpr float kZero = 1e-5f;

bool IsZero(float value)
{
    return std::fabs(value) <= kZero;
}

// Whether the slice's rows follow one another in one block.
bool IsOneBlock(const DicomSliceIO::Slice& slice)
{
    const auto* data = slice.GetData();
    const int32_t last = slice.GetHeight() - 1;
    return data != nullptr && slice.GetRow(0) == data && slice.GetRow(last) == data + int64_t(last) * slice.GetWidth();
}

// Converts the first `available` of rows x columns samples of type T, row after row, or all in one run into a
// slice in one block when they are all there; the samples past them become 0.
template <typename T>
bool Convert(const T* samples, int64_t available, DicomSliceIO::Slice& slice, float slope, float intercept)
{
    const int64_t columns = slice.GetWidth();
    Tools::Array1D<T> row;
    T* stored = const_cast<T*>(samples);
    if (const int64_t all = columns * slice.GetHeight(); available >= all && all <= INT32_MAX && IsOneBlock(slice)) {
        row.Attach(stored, int32_t(all));
        RescaleToShort(reinterpret_cast<int16_t*>(slice.GetData()), int32_t(all), row, slope, intercept);
        return true;
    }
    for (int32_t y = 0; y < slice.GetHeight(); ++y) {
        int16_t* target = reinterpret_cast<int16_t*>(slice.GetRow(y));
        const int64_t start = int64_t(y) * columns;
        const int64_t present = std::clamp<int64_t>(available - start, 0, columns);
        row.Attach(stored + (present > 0 ? start : 0), int32_t(present));
        RescaleToShort(target, int32_t(present), row, slope, intercept);
        std::memset(target + present, 0, size_t(columns - present) * sizeof(int16_t));
    }
    return available >= columns * slice.GetHeight();
}

bool ConvertSingleSamples(const DicomSliceIO::SingleSamples& samples, DicomSliceIO::Slice& slice, float slope, float intercept)
{
    if (samples.wide)
        return samples.isSigned
                   ? Convert(reinterpret_cast<const int16_t*>(samples.data), samples.count, slice, slope, intercept)
                   : Convert(reinterpret_cast<const uint16_t*>(samples.data), samples.count, slice, slope, intercept);
    return samples.isSigned
               ? Convert(reinterpret_cast<const int8_t*>(samples.data), samples.count, slice, slope, intercept)
               : Convert(reinterpret_cast<const uint8_t*>(samples.data), samples.count, slice, slope, intercept);
}

// The range the stored samples can take: Bits Stored of the sample type's width, signed or not.
struct StoredRange {
    int32_t low;
    int32_t high;
};

StoredRange StoredRangeOf(const DicomFile& header, bool isSigned, int32_t width)
{
    const int32_t bits = std::clamp(header.GetBitsStored(), 1, width);
    if (isSigned)
        return {-(1 << (bits - 1)), (1 << (bits - 1)) - 1};
    return {0, (1 << bits) - 1};
}

// Where a header's stored value lies in each sample: Bits Stored bits ending at High Bit. The bits around them
// (overlays, padding some scanners leave there) are no part of the value. 12 bits stored high in 16 come from the
// parser already moved down to bit 11.
struct StoredBits {
    int32_t bits;
    int32_t shift;
};

StoredBits StoredBitsOf(const DicomFile& header, int32_t width)
{
    const int32_t bits = std::clamp(header.GetBitsStored(), 1, width);
    int32_t high = header.GetHighBit();
    if (header.GetBitsAllocated() == 16 && header.GetBitsStored() == 12 && high == 15)
        high = 11;
    high = std::clamp(high, bits - 1, width - 1);
    return {bits, high + 1 - bits};
}

// Every sample's stored value alone, moved down to bit 0; signed values are sign-extended from their top bit.
template <typename T>
void MaskStoredSamples(T* samples, int64_t count, StoredBits stored)
{
    using Bits = std::make_unsigned_t<T>;
    const Bits mask = Bits((1u << stored.bits) - 1u);
    const Bits sign = Bits(1u << (stored.bits - 1));
    for (int64_t i = 0; i < count; ++i) {
        Bits value = Bits(Bits(Bits(samples[i]) >> stored.shift) & mask);
        if constexpr (std::is_signed_v<T>)
            value = Bits((value ^ sign) - sign);
        samples[i] = T(value);
    }
}

// Masks the samples in place where the stored value does not fill them.
template <typename T>
void MaskStoredSamples(T* samples, int64_t count, const DicomFile& header)
{
    constexpr int32_t kWidth = int32_t(sizeof(T) * 8);
    const StoredBits stored = StoredBitsOf(header, kWidth);
    if (stored.bits < kWidth)
        MaskStoredSamples(samples, count, stored);
}

// MONOCHROME1 samples mirrored in their stored range, so that the highest is the brightest as in every other
// image: windows, surfaces and the volume rendering then read them as they read any other series.
template <typename T>
void MirrorStoredSamples(const uint8_t* source, uint8_t* target, int64_t count, StoredRange range)
{
    for (int64_t i = 0; i < count; ++i) {
        T value;
        std::memcpy(&value, source + i * int64_t(sizeof(T)), sizeof(T));
        value = T(range.low + range.high - std::clamp<int32_t>(value, range.low, range.high));
        std::memcpy(target + i * int64_t(sizeof(T)), &value, sizeof(T));
    }
}

// One pixel per bit, from the lowest bit of the first byte on.
void UnpackSliceBits(const uint8_t* bits, int64_t count, uint8_t* target)
{
    for (int64_t i = 0; i < count; ++i)
        target[i] = uint8_t((bits[i >> 3] >> (i & 7)) & 1);
}

// Full-range luminance and chrominance as red, green and blue, rounded and limited to a byte.
Tools::RGB_Base<unsigned char> RgbOfYbrFull(float y, float cb, float cr)
{
    const auto byte = [](float value) { return (unsigned char)std::clamp(std::floor(value + 0.5f), 0.0f, 255.0f); };
    cb -= 128.0f;
    cr -= 128.0f;
    return {byte(y + 1.402f * cr), byte(y - 0.114f * 1.772f / 0.587f * cb - 0.299f * 1.402f / 0.587f * cr),
            byte(y + 1.772f * cb)};
}

// How many colour pixels the data hold whole: all three planes of one after another, or all three samples.
int64_t ColourPixelsPresent(uint64_t bytes, int64_t pixels, const DicomSampleLayout& layout)
{
    return layout.planar ? std::clamp<int64_t>(int64_t(bytes) - 2 * pixels, 0, pixels)
                         : std::min<int64_t>(int64_t(bytes / 3), pixels);
}

// The first `present` colour pixels of the data, as red, green and blue pixel after pixel.
void GatherColourPixels(const uint8_t* data, int64_t pixels, int64_t present, const DicomSampleLayout& layout,
                        Tools::RGB_Base<unsigned char>* target)
{
    const int64_t step = layout.planar ? 1 : 3;
    const int64_t plane = layout.planar ? pixels : 1;
    for (int64_t i = 0; i < present; ++i) {
        const uint8_t* first = data + i * step;
        const uint8_t a = first[0], b = first[plane], c = first[2 * plane];
        target[i] = layout.kind == DicomSampleLayout::Kind::Ybr ? RgbOfYbrFull(a, b, c)
                                                                 : Tools::RGB_Base<unsigned char>(a, b, c);
    }
}

// The colours of the first `present` indices of a PALETTE COLOR image, through the header's lookup tables.
bool LookUpPalette(const DicomFile& header, const uint8_t* data, int64_t present, bool wide, bool isSigned,
                   Tools::RGB_Base<unsigned char>* target)
{
    DicomPaletteTables tables;
    if (!ReadPaletteTables(header, tables))
        return false;
    for (int64_t i = 0; i < present; ++i) {
        int32_t index;
        if (wide) {
            uint16_t word;
            std::memcpy(&word, data + 2 * i, sizeof word);
            index = isSigned ? int32_t(int16_t(word)) : int32_t(word);
        } else {
            index = isSigned ? int32_t(int8_t(data[i])) : int32_t(data[i]);
        }
        target[i] = tables.Look(index);
    }
    return true;
}

// How a header's stored samples become voxels. Every slice carries its own rescale: series whose slices differ
// in slope are common.
struct SampleRescale {
    explicit SampleRescale(const DicomFile& header)
        : slope(IsZero(header.GetRescaleSlope()) ? 1.0f : header.GetRescaleSlope()),
          intercept(header.GetRescaleIntercept()),
          isSigned(std::atoi(header.GetValue({0x0028, 0x0103}).c_str()) == 1)
    {
    }
    float slope;
    float intercept;
    bool isSigned;
};

// The samples of one value per pixel in the header's pixel data, each masked to its stored value.
void MaskStoredPixelData(const DicomFile& header, Tools::MemoryBuffer& data, bool isSigned)
{
    uint8_t* bytes = data.GetData();
    if (header.GetBitsAllocated() < 9) {
        const int64_t count = int64_t(data.GetSize());
        if (isSigned)
            MaskStoredSamples(reinterpret_cast<int8_t*>(bytes), count, header);
        else
            MaskStoredSamples(bytes, count, header);
        return;
    }
    const int64_t count = int64_t(data.GetSize() / 2);
    if (isSigned)
        MaskStoredSamples(reinterpret_cast<int16_t*>(bytes), count, header);
    else
        MaskStoredSamples(reinterpret_cast<uint16_t*>(bytes), count, header);
}

bool IsSliceSize(int32_t columns, int32_t rows)
{
    return columns > 0 && rows > 0 && columns <= 65535 && rows <= 65535;
}


}  // namespace

DicomSliceIO::DicomSliceIO(const DicomSliceIO& other)
    : SliceIO(other), m_archive(other.m_archive), m_section(other.m_section), m_sliceHeaders(other.m_sliceHeaders),
      m_bitsAllocated(other.m_bitsAllocated), m_bitsStored(other.m_bitsStored), m_highBit(other.m_highBit),
      m_rescaleSlope(other.m_rescaleSlope), m_rescaleIntercept(other.m_rescaleIntercept)
{
}

bool DicomSliceIO::ReadHeader(const Tools::FilePath& path)
{
    if (m_archive == nullptr)
        return m_header.Read(path, true);
    const int32_t index = m_archive->FindEntry(path);
    if (index < 0 || !m_archive->ExtractEntry(index, m_entry)) {
        m_header.FreeMemory();
        return false;
    }
    return m_header.ReadFromStream(m_entry, path, true);
}

const DicomFile* DicomSliceIO::KnownHeader(const Tools::FilePath& path, int32_t index) const
{
    if (m_archive != nullptr || m_sliceHeaders == nullptr || index < 0 || size_t(index) >= m_sliceHeaders->size())
        return nullptr;
    const DicomFile* header = (*m_sliceHeaders)[size_t(index)];
    if (header == nullptr || !header->IsRead() || !header->KnowsPixelData() || !(header->GetFileName() == path))
        return nullptr;
    return header;
}

// The values of the first slice that has any, as the stack's other users read them back.
void DicomSliceIO::UpdateCache(const DicomFile& header)
{
    const bool empty = (IsZero(m_rescaleSlope) && IsZero(m_rescaleIntercept)) ||
                       (m_bitsAllocated == 0 && m_bitsStored == 0 && m_highBit == 0);
    if (!empty)
        return;
    m_rescaleSlope = header.GetRescaleSlope();
    m_rescaleIntercept = header.GetRescaleIntercept();
    m_bitsAllocated = header.GetBitsAllocated();
    m_bitsStored = header.GetBitsStored();
    m_highBit = header.GetHighBit();
    if (IsZero(m_rescaleSlope))
        m_rescaleSlope = 1;
}

// The voxels of a slice of the header's size are where its samples are read to: no buffer of the slice's size
// between. Samples that stay as they were stored are read into place; the others pass through a piece that stays
// in the processor's cache and are rescaled on their way in, so that the slice's memory is written once.
bool DicomSliceIO::ReadStraightIntoSlice(const DicomFile& header, Slice& slice)
{
    const int32_t columns = header.GetColumns(), rows = header.GetRows();
    if (header.GetBitsAllocated() != 16 || !IsSliceSize(columns, rows) || slice.GetWidth() != columns ||
        slice.GetHeight() != rows || !IsOneBlock(slice))
        return false;
    if (const DicomSampleLayout layout = GetSampleLayout(header);
        layout.kind != DicomSampleLayout::Kind::Grey || layout.inverted)
        return false;
    auto* voxels = reinterpret_cast<int16_t*>(slice.GetData());
    const uint64_t bytes = uint64_t(columns) * uint64_t(rows) * sizeof(int16_t);
    const SampleRescale rescale(header);
    const bool asStored = rescale.isSigned && rescale.slope == 1.0f && rescale.intercept == 0.0f;
    // The piece is this reader's own: its samples are masked where they lie.
    const auto take = [&](const uint8_t* samples, uint64_t offset, uint64_t count) {
        int16_t* target = voxels + offset / sizeof(int16_t);
        const int32_t n = int32_t(count / sizeof(int16_t));
        if (rescale.isSigned) {
            Tools::Array1D<int16_t> source;
            source.Attach(reinterpret_cast<int16_t*>(const_cast<uint8_t*>(samples)), n);
            MaskStoredSamples(source.GetData(), n, header);
            RescaleToShort(target, n, source, rescale.slope, rescale.intercept);
        } else {
            Tools::Array1D<uint16_t> source;
            source.Attach(reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(samples)), n);
            MaskStoredSamples(source.GetData(), n, header);
            RescaleToShort(target, n, source, rescale.slope, rescale.intercept);
        }
    };
    if (asStored ? !header.ReadKnownSamplesInto(voxels, bytes) : !header.ReadKnownSamplesInPieces(bytes, m_piece, take))
        return false;
    if (asStored)
        MaskStoredSamples(voxels, int64_t(columns) * rows, header);
    UpdateCache(header);
    return true;
}

DicomSliceIO::SingleSamples DicomSliceIO::SamplesOfPixels(const DicomFile& header, const DicomSampleLayout& layout,
                                                          const Tools::MemoryBuffer& data, bool isSigned)
{
    const int64_t pixels = int64_t(header.GetColumns()) * header.GetRows();
    if (layout.IsColour()) {
        // Only the pixels the data hold take memory: a header may claim far more than its file carries.
        const bool wide = header.GetBitsAllocated() >= 9;
        const int64_t present = layout.kind == DicomSampleLayout::Kind::Palette
                                    ? std::min<int64_t>(pixels, int64_t(data.GetSize()) / (wide ? 2 : 1))
                                    : ColourPixelsPresent(data.GetSize(), pixels, layout);
        m_colourPixels.resize(size_t(present));
        if (layout.kind != DicomSampleLayout::Kind::Palette)
            GatherColourPixels(data.GetData(), pixels, present, layout, m_colourPixels.data());
        else if (!LookUpPalette(header, data.GetData(), present, wide, isSigned, m_colourPixels.data()))
            return {};
        if (!m_samples.Allocate(uint64_t(std::max<int64_t>(present, 1)) * sizeof(int16_t)))
            return {};
        // The grey of a colour TIFF stack, so that colour reads alike from both.
        Tools::ConvertSamples(m_colourPixels.data(), reinterpret_cast<short*>(m_samples.GetData()), int(present));
        return {m_samples.GetData(), present, true, true};
    }
    const bool wide = header.GetBitsAllocated() >= 9;
    SingleSamples samples{data.GetData(), int64_t(data.GetSize()) / (wide ? 2 : 1), isSigned, wide};
    if (layout.kind == DicomSampleLayout::Kind::Bits) {
        samples = {m_samples.GetData(), std::min<int64_t>(pixels, int64_t(data.GetSize()) * 8), false, false};
        if (!m_samples.Allocate(uint64_t(std::max<int64_t>(samples.count, 1))))
            return {};
        samples.data = m_samples.GetData();
        UnpackSliceBits(data.GetData(), samples.count, m_samples.GetData());
    }
    if (!layout.inverted)
        return samples;
    if (!m_samples.Allocate(uint64_t(std::max<int64_t>(samples.count, 1)) * (wide ? 2 : 1)))
        return {};
    const StoredRange range = StoredRangeOf(header, samples.isSigned, wide ? 16 : 8);
    if (wide && samples.isSigned)
        MirrorStoredSamples<int16_t>(samples.data, m_samples.GetData(), samples.count, range);
    else if (wide)
        MirrorStoredSamples<uint16_t>(samples.data, m_samples.GetData(), samples.count, range);
    else if (samples.isSigned)
        MirrorStoredSamples<int8_t>(samples.data, m_samples.GetData(), samples.count, range);
    else
        MirrorStoredSamples<uint8_t>(samples.data, m_samples.GetData(), samples.count, range);
    samples.data = m_samples.GetData();
    return samples;
}

bool DicomSliceIO::ReadSlice(const Tools::FilePath& path, Slice& slice, int32_t index)
{
    m_lastFill = SliceFill::Nothing;
    // The series load's header of the slice serves when it knows the pixel data; else the file is read whole.
    const DicomFile* known = KnownHeader(path, index);
    if (known != nullptr && ReadStraightIntoSlice(*known, slice)) {
        m_lastFill = SliceFill::Whole;
        return true;
    }
    bool cutShort = false;
    if (known != nullptr) {
        if (!known->ReadKnownPixelData(m_header.GetPixelData(), cutShort))
            return false;
    } else if (!ReadHeader(path) || !m_header.IsRead()) {
        return false;
    }
    const DicomFile& header = known != nullptr ? *known : m_header;
    UpdateCache(header);
    const SampleRescale rescale(header);
    const float slope = rescale.slope, intercept = rescale.intercept;
    const bool isSigned = rescale.isSigned;

    const int32_t columns = header.GetColumns(), rows = header.GetRows();
    if (!IsSliceSize(columns, rows)) {
        slice.FreeMemory();
        return false;
    }
    if (!slice.Allocate(columns, rows))
        return false;
    Tools::MemoryBuffer& data = m_header.GetPixelData();
    if (data.GetData() == nullptr || data.GetSize() == 0)
        return false;
    const DicomSampleLayout layout = GetSampleLayout(header);
    if (layout.kind == DicomSampleLayout::Kind::Unread)
        return false;
    if (layout.kind == DicomSampleLayout::Kind::Grey || layout.kind == DicomSampleLayout::Kind::Palette)
        MaskStoredPixelData(header, data, isSigned);
    bool converted = ConvertSingleSamples(SamplesOfPixels(header, layout, data, isSigned), slice, slope, intercept);
    // Pixel data cut short by the end of the file is never whole, even where a decoder filled the image out.
    converted = converted && !(known != nullptr ? cutShort : m_header.IsPixelDataCutShort());
    m_lastFill = converted ? SliceFill::Whole : SliceFill::Part;
    if (!converted)
        return false;
    // Slices of an archive reach the section only through this reader, so it keeps their headers.
    if (m_archive != nullptr && m_section != nullptr)
        m_section->SetSliceHeader(m_header, index);
    return true;
}

bool DicomSliceIO::WriteSlice(const Tools::FilePath&, const Slice&)
{
    return true;
}

}  // namespace Tessarin::Medical
