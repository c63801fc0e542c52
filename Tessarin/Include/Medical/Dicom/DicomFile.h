#pragma once

#include "Medical/DataSet/DicomPixelDescription.h"
#include "Medical/DataSet/DicomTag.h"
#include "Tools/FilePath.h"
#include "Tools/IFile.h"
#include "Tools/MemoryBuffer.h"
#include "Tools/Point3D.h"
#include "Tools/Vector2D.h"
#include "Tools/Vector3D.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Tools {
class File;
}

namespace Tessarin::Medical {

// The in-memory header of one DICOM file: the text of every top-level element under its tag, the file's name,
// optionally the decoded pixel data, and the slice geometry, image size, bit depths and rescale derived from
// the tags.
class DicomFile {
public:
    static constexpr int32_t kStoredVersion = 256;

    DicomFile();
    DicomFile(const DicomFile& other) = default;
    DicomFile& operator=(const DicomFile& other) = default;
    virtual ~DicomFile();

    // Back to the constructed state: no name, no tags, no pixels, every flag false.
    virtual void FreeMemory();
    // The tags of b that a lacks or holds with another text; the name is b's.
    virtual DicomFile& SetToDifference(const DicomFile& a, const DicomFile& b);
    // The tags of a, overwritten and extended by those of b; the name is b's.
    virtual DicomFile& SetToUnion(const DicomFile& a, const DicomFile& b);
    // The source's tags with every patient-group (0010) value emptied; no name, no pixels.
    virtual DicomFile& CopyDeIdentified(const DicomFile& source);
    // Parses the stream from its start into the tag map (and the pixel data); sets no flag.
    virtual bool ReadHeader(Tools::IFile& stream, const Tools::FilePath& path, bool readPixels, DicomTag stopTag);
    // Derives the numbers from the tags; false when Rows or Columns is missing (a missing one is 0: no image).
    virtual bool ComputeGeometry();
    // A derived header's chance to refuse a file after it was read.
    virtual bool ValidateGeometry();

    // A failed read leaves an empty header with every flag false.
    bool Read(const Tools::FilePath& path, bool readPixels, DicomTag stopTag = kLastTag);
    bool ReadFromStream(Tools::IFile& stream, const Tools::FilePath& path, bool readPixels,
                        DicomTag stopTag = kLastTag);
    void RecomputeGeometry();

    // The stored form inside another object's stream: version, file name, tags in ascending order.
    bool Write(Tools::IFile& file);
    bool Read(Tools::IFile& file);

    // The empty text for an absent tag is one shared constant.
    const std::string& GetValue(DicomTag tag) const;
    void SetValue(DicomTag tag, const std::string& text);
    bool HasTag(DicomTag tag) const;
    void RemoveTag(DicomTag tag);
    int32_t GetNumberOfTags() const { return static_cast<int32_t>(m_tags.size()); }
    void GetTags(std::vector<DicomTag>& tags) const;

    const Tools::Vector3D<float>& GetNormal() const { return m_normal; }
    const Tools::Point3D<float>& GetPosition() const { return m_position; }
    float GetSliceLocation() const { return m_sliceLocation; }
    const Tools::Vector2D<float>& GetPixelSpacing() const { return m_pixelSpacing; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetPlanes() const { return m_planes; }
    int32_t GetBitsAllocated() const { return m_bitsAllocated; }
    int32_t GetBitsStored() const { return m_bitsStored; }
    int32_t GetHighBit() const { return m_highBit; }
    float GetRescaleSlope() const { return m_rescaleSlope; }
    float GetRescaleIntercept() const { return m_rescaleIntercept; }
    const Tools::FilePath& GetFileName() const { return m_fileName; }
    const Tools::MemoryBuffer& GetPixelData() const { return m_pixelData; }
    Tools::MemoryBuffer& GetPixelData() { return m_pixelData; }
    bool IsRead() const { return m_read; }
    // After a read from a file without pixel data: whether the pixel data can be read from the same file later
    // without parsing the header again (its place, transfer syntax and description were kept).
    bool KnowsPixelData() const { return m_pixelDataStart >= 0; }
    // Reads the pixel data of the file this header was read from, as a read with pixels would give it, into
    // pixels (a block of the right size is used again); false when the header does not know where it lies or it
    // does not read. The header's tags are not touched. cutShort tells, as IsPixelDataCutShort does after a whole
    // read, that the file ended inside the pixel data.
    bool ReadKnownPixelData(Tools::MemoryBuffer& pixels, bool& cutShort) const;
    // Reads the first `bytes` of the pixel data of the file this header was read from straight into target, where
    // they are 16-bit samples stored as they lie in memory here (native little endian, explicit or implicit VR,
    // no bits to unpack) and the file holds all of its pixel data; false otherwise, or when the file does not
    // read, and then target may hold part of what was read. What lands in target is what ReadKnownPixelData
    // would deliver first.
    bool ReadKnownSamplesInto(void* target, uint64_t bytes) const;
    // The same samples read piece after piece into piece (sized once to a piece that stays in the processor's
    // cache, then reused), each piece handed to take(samples, offset in bytes, bytes) in order before the next is
    // read; false as above, and then some pieces may have been taken.
    bool ReadKnownSamplesInPieces(
        uint64_t bytes, Tools::MemoryBuffer& piece,
        const std::function<void(const uint8_t* samples, uint64_t offset, uint64_t count)>& take) const;
    bool IsGeometryValid() const { return m_geometryValid; }
    bool IsModified() const { return m_modified; }
    // After a read that failed on a damaged data set: the element at which it failed and why; empty otherwise.
    const std::string& GetReadError() const { return m_readError; }
    // The file ended inside its pixel data: what a decoder made of the bytes there is not the whole image.
    bool IsPixelDataCutShort() const { return m_pixelDataCutShort; }
    // The length of the native pixel data as the file gives it, whatever the image needs; -1 for encapsulated
    // pixel data, none, or a header that was not read from a file.
    int64_t GetStoredPixelDataLength() const { return m_storedPixelDataLength; }

    // atof of Slice Location and atoi of Instance Number, 0 when absent.
    float GetSliceLocationValue() const;
    int32_t GetInstanceNumber() const;

    const std::string& GetPatientName() const { return GetValue({0x0010, 0x0010}); }
    const std::string& GetPatientID() const { return GetValue({0x0010, 0x0020}); }
    const std::string& GetPatientBirthDate() const { return GetValue({0x0010, 0x0030}); }
    const std::string& GetPatientSex() const { return GetValue({0x0010, 0x0040}); }
    const std::string& GetStudyInstanceUID() const { return GetValue({0x0020, 0x000D}); }
    const std::string& GetStudyDate() const { return GetValue({0x0008, 0x0020}); }
    const std::string& GetStudyTime() const { return GetValue({0x0008, 0x0030}); }
    const std::string& GetReferringPhysicianName() const { return GetValue({0x0008, 0x0090}); }
    const std::string& GetStudyID() const { return GetValue({0x0020, 0x0010}); }
    const std::string& GetStudyDescription() const { return GetValue({0x0008, 0x1030}); }
    const std::string& GetNameOfPhysiciansReadingStudy() const { return GetValue({0x0008, 0x1060}); }
    const std::string& GetModality() const { return GetValue({0x0008, 0x0060}); }
    const std::string& GetSeriesInstanceUID() const { return GetValue({0x0020, 0x000E}); }
    const std::string& GetSeriesNumber() const { return GetValue({0x0020, 0x0011}); }
    const std::string& GetSeriesDate() const { return GetValue({0x0008, 0x0021}); }
    const std::string& GetSeriesTime() const { return GetValue({0x0008, 0x0031}); }
    const std::string& GetPerformingPhysicianName() const { return GetValue({0x0008, 0x1050}); }
    const std::string& GetProtocolName() const { return GetValue({0x0018, 0x1030}); }
    const std::string& GetSeriesDescription() const { return GetValue({0x0008, 0x103E}); }
    const std::string& GetOperatorsName() const { return GetValue({0x0008, 0x1070}); }
    const std::string& GetBodyPartExamined() const { return GetValue({0x0018, 0x0015}); }
    const std::string& GetPixelSpacingText() const { return GetValue({0x0028, 0x0030}); }
    const std::string& GetImageOrientationText() const { return GetValue({0x0020, 0x0037}); }
    const std::string& GetImagePositionText() const { return GetValue({0x0020, 0x0032}); }
    const std::string& GetSamplesPerPixelText() const { return GetValue({0x0028, 0x0002}); }
    const std::string& GetRowsText() const { return GetValue({0x0028, 0x0010}); }
    const std::string& GetColumnsText() const { return GetValue({0x0028, 0x0011}); }
    const std::string& GetPlanesText() const { return GetValue({0x0028, 0x0012}); }
    const std::string& GetBitsAllocatedText() const { return GetValue({0x0028, 0x0100}); }
    const std::string& GetBitsStoredText() const { return GetValue({0x0028, 0x0101}); }
    const std::string& GetHighBitText() const { return GetValue({0x0028, 0x0102}); }
    const std::string& GetRescaleInterceptText() const { return GetValue({0x0028, 0x1052}); }
    const std::string& GetRescaleSlopeText() const { return GetValue({0x0028, 0x1053}); }
    const std::string& GetSliceLocationText() const { return GetValue({0x0020, 0x1041}); }
    const std::string& GetInstanceNumberText() const { return GetValue({0x0020, 0x0013}); }
    const std::string& GetManufacturer() const { return GetValue({0x0008, 0x0070}); }
    const std::string& GetPositionReferenceIndicator() const { return GetValue({0x0020, 0x1040}); }
    const std::string& GetAcquisitionNumber() const { return GetValue({0x0020, 0x0012}); }

    // What IsLessThan compares, taken from the header once: a sort of many headers compares keys rather than
    // looking every tag up again at each comparison. It refers to the header's texts while the header is unchanged.
    struct SortKey {
        const std::string* patientID = nullptr;
        const std::string* seriesDescription = nullptr;
        int32_t instanceNumber = 0;
        Tools::Vector3D<float> normal;
        float sliceLocationValue = 0;
        bool operator<(const SortKey& other) const;
    };
    SortKey GetSortKey() const;
    // Patient ID, series description, instance number, normal, slice-location value.
    bool IsLessThan(const DicomFile& other) const;
    bool operator<(const DicomFile& other) const { return IsLessThan(other); }

    // From the manufacturers' private tags; 0 and (0, 0, 1) when there are none.
    float GetDiffusionBValue() const;
    Tools::Point3D<double> GetDiffusionGradientDirection() const;

    // "[patient ID][series description][instance][nx][ny][nz][slice location][name]".
    std::string ToString() const;
    // The tags in which b differs from a, on standard output.
    static void Diff(const DicomFile& a, const DicomFile& b);
    // One line of identity and geometry on standard output.
    void Print() const;

    // A multi-valued text cut at its backslashes: each ends a piece, a non-empty remainder is the last.
    static std::vector<std::string> SplitValues(const std::string& text);
    // A value rendered as hexadecimal bytes ("31\30\30\30") back to its text ("1000"); otherwise unchanged.
    static std::string DecodeHexBytes(const std::string& text);

protected:
    void KeepPixelBlockWhileFreeing(bool readPixels);
    bool FinishRead(const Tools::FilePath& path);

private:
    // Opens the file whose known native 16-bit samples are to be read and finds where the first of bytes of them
    // lie; false where they are not so or the file does not hold them all.
    bool OpenKnownSamples(Tools::File& file, uint64_t bytes, uint64_t& start) const;

    Tools::Vector3D<float> m_normal;
    Tools::Point3D<float> m_position;
    Tools::Vector2D<float> m_pixelSpacing;
    float m_sliceLocation = 0;
    int32_t m_bitsAllocated = 0;
    int32_t m_bitsStored = 0;
    int32_t m_highBit = 0;
    float m_rescaleSlope = 1;
    float m_rescaleIntercept = 0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_planes = 0;
    bool m_read = false;
    bool m_geometryValid = false;
    bool m_modified = false;
    Tools::MemoryBuffer m_pixelData;
    // In ascending order of tag, each tag once: a header holds a few dozen, read in that order, and a series holds
    // hundreds of headers, which a node and a block per tag made dear to build and to free.
    std::vector<std::pair<DicomTag, std::string>> m_tags;
    Tools::FilePath m_fileName;
    // Where the pixel data lies in the file, and how it decodes, when a read without pixels found it; -1 else.
    int64_t m_pixelDataStart = -1;
    std::string m_pixelSyntax;
    DicomPixelDescription m_pixelDescription;
    std::string m_readError;
    bool m_pixelDataCutShort = false;
    int64_t m_storedPixelDataLength = -1;
};

// A header read without pixel data, as the grouping of a series makes them.
class DicomFileLight : public DicomFile {
public:
    using DicomFile::Read;
    bool Read(const Tools::FilePath& path, DicomTag stopTag = kLastTag) { return DicomFile::Read(path, false, stopTag); }
};

// Whether a path is worth parsing: never for one of the excluded extensions (decided before the disk is
// touched), else by the start of its content.
bool IsDicomFile(const Tools::FilePath& path);
// Whether the stream holds DICOM; its position and byte order are restored.
bool IsDicomStream(Tools::IFile& stream);

}  // namespace Tessarin::Medical
