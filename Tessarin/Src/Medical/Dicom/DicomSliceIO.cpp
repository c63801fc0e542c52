#include "Medical/Dicom/DicomSliceIO.h"

#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/RescaleToShort.h"
#include "Tools/ZipArchive.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Tessarin::Medical {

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

// Converts rows x columns samples of type T, row after row, or all in one run into a slice in one block when the
// data hold them all; the samples past the data become 0.
template <typename T>
bool Convert(const Tools::MemoryBuffer& data, DicomSliceIO::Slice& slice, float slope, float intercept)
{
    const int64_t columns = slice.GetWidth();
    const int64_t available = int64_t(data.GetSize() / sizeof(T));
    T* samples = reinterpret_cast<T*>(data.GetData());
    Tools::Array1D<T> row;
    if (const int64_t all = columns * slice.GetHeight(); available >= all && all <= INT32_MAX && IsOneBlock(slice)) {
        row.Attach(samples, int32_t(all));
        RescaleToShort(reinterpret_cast<int16_t*>(slice.GetData()), int32_t(all), row, slope, intercept);
        return true;
    }
    for (int32_t y = 0; y < slice.GetHeight(); ++y) {
        int16_t* target = reinterpret_cast<int16_t*>(slice.GetRow(y));
        const int64_t start = int64_t(y) * columns;
        const int64_t present = std::clamp<int64_t>(available - start, 0, columns);
        row.Attach(samples + (present > 0 ? start : 0), int32_t(present));
        RescaleToShort(target, int32_t(present), row, slope, intercept);
        std::memset(target + present, 0, size_t(columns - present) * sizeof(int16_t));
    }
    return available >= columns * slice.GetHeight();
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
    auto* voxels = reinterpret_cast<int16_t*>(slice.GetData());
    const uint64_t bytes = uint64_t(columns) * uint64_t(rows) * sizeof(int16_t);
    const SampleRescale rescale(header);
    const bool asStored = rescale.isSigned && rescale.slope == 1.0f && rescale.intercept == 0.0f;
    const auto take = [&](const uint8_t* samples, uint64_t offset, uint64_t count) {
        int16_t* target = voxels + offset / sizeof(int16_t);
        const int32_t n = int32_t(count / sizeof(int16_t));
        if (rescale.isSigned) {
            Tools::Array1D<int16_t> source;
            source.Attach(reinterpret_cast<int16_t*>(const_cast<uint8_t*>(samples)), n);
            RescaleToShort(target, n, source, rescale.slope, rescale.intercept);
        } else {
            Tools::Array1D<uint16_t> source;
            source.Attach(reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(samples)), n);
            RescaleToShort(target, n, source, rescale.slope, rescale.intercept);
        }
    };
    if (asStored ? !header.ReadKnownSamplesInto(voxels, bytes) : !header.ReadKnownSamplesInPieces(bytes, m_piece, take))
        return false;
    UpdateCache(header);
    return true;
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
    const Tools::MemoryBuffer& data = m_header.GetPixelData();
    if (data.GetData() == nullptr || data.GetSize() == 0)
        return false;
    bool converted;
    if (header.GetBitsAllocated() < 9)
        converted = isSigned ? Convert<int8_t>(data, slice, slope, intercept)
                             : Convert<uint8_t>(data, slice, slope, intercept);
    else
        converted = isSigned ? Convert<int16_t>(data, slice, slope, intercept)
                             : Convert<uint16_t>(data, slice, slope, intercept);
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
