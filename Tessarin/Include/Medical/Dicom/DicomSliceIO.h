#pragma once

#include "Medical/Dicom/DicomFile.h"
#include "Medical/Dicom/DicomSampleLayout.h"
#include "Tools/IOutOfCoreImageStack.h"
#include "Tools/MemoryFile.h"
#include "Tools/PixelTypes.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {
class ZipArchive;
}

namespace Tessarin::Medical {

class DicomSection;

// Reads one DICOM slice, from disk or from a study archive, into signed 16-bit voxels with the modality rescale
// of that slice applied. DICOM slices are never written back.
class DicomSliceIO : public Tools::IOutOfCoreImageStack<Tools::Gray_Base<short>>::SliceIO {
public:
    using Slice = Tools::Array2D<Tools::Gray_Base<short>>;

    DicomSliceIO() = default;
    // Both must outlive the reader and its clones; the section may be null.
    DicomSliceIO(Tools::ZipArchive* archive, DicomSection* section) : m_archive(archive), m_section(section) {}
    // Copies the archive, the section and the cache of the first slice's values; the scratch header is not
    // shared.
    DicomSliceIO(const DicomSliceIO& other);
    DicomSliceIO& operator=(const DicomSliceIO&) = delete;

    DicomSliceIO* Clone() const override { return new DicomSliceIO(*this); }

    // The headers a series load read for the slices, slice j's at j (null for none; they must outlive the reader
    // and its clones, which share them). A slice file on disk whose header is among them and knows its pixel data
    // is decoded with it: only its pixel data is read, nothing is parsed twice.
    void SetSliceHeaders(const std::vector<DicomFileLight*>* headers) { m_sliceHeaders = headers; }

    // What the last ReadSlice put into its slice: nothing read, the samples of pixel data shorter than the
    // image (converted, the rest 0), or the whole image.
    enum class SliceFill { Nothing, Part, Whole };

    // Sizes the slice to the header's columns x rows. False for an entry or file that does not read, a header
    // without pixel data, and pixel data shorter than the slice (the samples present are converted, the rest
    // set to 0); GetLastFill tells the last two apart.
    bool ReadSlice(const Tools::FilePath& path, Slice& slice, int32_t index);
    SliceFill GetLastFill() const { return m_lastFill; }
    // Nothing to do: true.
    bool WriteSlice(const Tools::FilePath& path, const Slice& slice);

    bool LoadSlice(const Tools::FilePath& path, Slice& slice, int32_t index) override
    {
        return ReadSlice(path, slice, index);
    }
    bool SaveSlice(const Tools::FilePath& path, const Slice& slice) override { return WriteSlice(path, slice); }

    Tools::ZipArchive* GetArchive() const { return m_archive; }
    DicomSection* GetSection() const { return m_section; }
    int32_t GetBitsAllocated() const { return m_bitsAllocated; }
    int32_t GetBitsStored() const { return m_bitsStored; }
    int32_t GetHighBit() const { return m_highBit; }
    float GetRescaleSlope() const { return m_rescaleSlope; }
    float GetRescaleIntercept() const { return m_rescaleIntercept; }

    // One sample per pixel of one kind, as the pixel data of any layout becomes before its voxels.
    struct SingleSamples;

private:
    bool ReadHeader(const Tools::FilePath& path);
    // Slice index's header of the series load, when it is the one of path and knows its pixel data.
    const DicomFile* KnownHeader(const Tools::FilePath& path, int32_t index) const;
    void UpdateCache(const DicomFile& header);
    // Reads a known header's 16-bit native samples straight into a slice of its size in one block and rescales
    // them there; false, with the slice perhaps changed, when that does not serve.
    bool ReadStraightIntoSlice(const DicomFile& header, Slice& slice);
    // The header's pixel data as one sample per pixel: bits unpacked to bytes, colour made grey, MONOCHROME1
    // mirrored in its stored range; other samples as they lie in the data.
    SingleSamples SamplesOfPixels(const DicomFile& header, const DicomSampleLayout& layout,
                                  const Tools::MemoryBuffer& data, bool isSigned);

    Tools::ZipArchive* m_archive = nullptr;
    DicomSection* m_section = nullptr;
    const std::vector<DicomFileLight*>* m_sliceHeaders = nullptr;
    int32_t m_bitsAllocated = 0;
    int32_t m_bitsStored = 0;
    int32_t m_highBit = 0;
    float m_rescaleSlope = 0;
    float m_rescaleIntercept = 0;
    SliceFill m_lastFill = SliceFill::Nothing;
    // Kept from slice to slice, so that their buffers are reused.
    DicomFile m_header;
    Tools::MemoryFile m_entry;
    Tools::MemoryBuffer m_piece;
    Tools::MemoryBuffer m_samples;
    std::vector<Tools::RGB_Base<unsigned char>> m_colourPixels;
};

}  // namespace Tessarin::Medical
