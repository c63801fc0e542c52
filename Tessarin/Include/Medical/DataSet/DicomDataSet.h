#pragma once

#include "Medical/DataSet/DicomElement.h"
#include "Medical/DataSet/DicomPixelCodecs.h"
#include "Medical/DataSet/DicomPixelDescription.h"
#include "Medical/DataSet/DicomTag.h"
#include "Tools/IFile.h"
#include "Tools/MemoryBuffer.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarin::Medical {

class BufferedInput;

// Whether the stream at its start is DICOM: a file with the 128-byte preamble and "DICM" (left at offset 132),
// or a bare data set whose first element is plausible (rewound to 0, its byte order taken by the stream).
// explicitVR tells how the first element of a bare data set is encoded.
bool DetectDicomStream(Tools::IFile& stream, bool& explicitVR);

// The transfer syntax a stream without (0002,0010) is read with, from what detection found.
std::string GuessTransferSyntax(Tools::IFile& stream, bool explicitVR);

// A DICOM data set as a flat list of elements: one parse of one stream, in explicit or implicit VR, little or
// big endian, deflated or not, through sequences, items and encapsulated pixel data.
class DicomDataSet {
public:
    DicomDataSet();
    ~DicomDataSet();

    DicomDataSet(const DicomDataSet&) = delete;
    DicomDataSet& operator=(const DicomDataSet&) = delete;

    // Reads the stream from its start up to and including the first top-level element at or after stopTag
    // ((FFFF,FFFF) reads everything). With keepPixelData the decoded pixel bytes go to pixelOut (emptied
    // first); without, the parse ends at top-level pixel data. False, with the elements read so far kept and
    // the damage named by GetError, for a stream that is not DICOM, is damaged or cut short, or whose pixel data
    // does not decode. A file that ends inside its top-level pixel data is no failure: the pixel bytes it holds
    // are kept (fewer than the image needs) and IsPixelDataCutShort tells.
    bool Parse(Tools::IFile& stream, bool keepPixelData, Tools::MemoryBuffer& pixelOut,
               DicomTag stopTag = kLastTag);
    // After a parse without pixel data that ended at top-level pixel data of a stream that is not deflated: where
    // that element begins in the stream, else -1. The transfer syntax and the pixel description it is decoded
    // with are those of this parse.
    int64_t GetPixelDataStart() const { return m_pixelDataStart; }
    // The length the top-level pixel data element gives, as the stream stores it (before any decoding, whole
    // even where the stream ends early); -1 for encapsulated pixel data or none met.
    int64_t GetStoredPixelDataLength() const { return m_storedPixelDataLength; }
    // Reads the pixel data element at start (as GetPixelDataStart gave it) to the end of the stream, as Parse
    // with keepPixelData would read it from there: with the transfer syntax and the pixel description of the
    // parse that found it, without parsing anything before it again. False as Parse would be.
    bool ParsePixelData(Tools::IFile& stream, int64_t start, const std::string& transferSyntax,
                        const DicomPixelDescription& description, Tools::MemoryBuffer& pixelOut);

    int GetElementCount() const { return static_cast<int>(m_elements.size()); }
    // -1 for an index out of range.
    int GetParentIndex(int i) const;
    bool GetElement(int i, DicomTag& tag, std::string& text) const;
    const DicomElement* GetElement(int i) const;
    // The text of the first element with the tag.
    bool GetValueText(DicomTag tag, std::string& text) const;
    // Like GetValueText, but elements at top level come before those inside sequences.
    bool GetTopLevelValueText(DicomTag tag, std::string& text) const;

    bool SetTransferSyntax(const std::string& uid);
    const std::string& GetTransferSyntax() const { return m_transferSyntax; }
    bool IsDeflated() const;
    void GetPixelDescription(DicomPixelDescription& description) const;
    // The description the final bit unpacking left, after a parse that kept pixel data.
    const DicomPixelDescription& GetLastPixelDescription() const { return m_lastDescription; }
    // After a failed parse: the element at which it failed and why, e.g. "element (0010,0010) at byte 448: its
    // length 7 is odd"; empty after a parse that succeeded.
    const std::string& GetError() const { return m_error; }
    // The stream ended inside the top-level pixel data, which holds only the bytes that were there.
    bool IsPixelDataCutShort() const { return m_pixelDataCutShort; }

    int AddElement(int parent, DicomTag tag, const char* vr, std::unique_ptr<uint8_t[]> value, int64_t length);

private:
    struct Context;
    class Parser;

    std::vector<DicomElement> m_elements;
    DicomPixelCodecs m_codecs;
    std::string m_transferSyntax;
    DicomPixelDescription m_lastDescription;
    int64_t m_pixelDataStart = -1;
    int64_t m_storedPixelDataLength = -1;
    // The description a pixel-data-only parse decodes with, instead of its (absent) image elements.
    bool m_givenDescription = false;
    DicomPixelDescription m_description;
    std::string m_error;
    bool m_pixelDataCutShort = false;
};

}  // namespace Tessarin::Medical
