#include "Medical/DataSet/DicomDataSet.h"

#include "Medical/DataSet/BufferedInput.h"
#include "Medical/DataSet/DicomDictionary.h"
#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Medical/DataSet/DicomVRTable.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Tessarin::Medical {

namespace {

constexpr uint64_t kChunkSize = 8192;
constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
// A value longer than this cannot be addressed by the parser's positions.
constexpr uint64_t kLongestValue = uint64_t(INT32_MAX);
// While inflating, a value is read in pieces of this size, so its room grows only with bytes that arrived.
constexpr uint64_t kInflatedPiece = uint64_t(1) << 20;

uint16_t Swap16(uint16_t value)
{
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

bool IsCode(const char* vr, const char* code)
{
    return strncasecmp(vr, code, 2) == 0;
}

int32_t ParseNumber(const std::string& text, int32_t fallback)
{
    if (text.empty())
        return fallback;
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

struct DicomDataSet::Context {
    int32_t parent = 0;
    // Stream position after which the context is finished; -1 for none.
    int64_t end = -1;
    // The encapsulated pixel-data element gathering fragments; -1 for none.
    int32_t collector = -1;
    bool isPixel = false;
    // Inside an explicit-VR UN of undefined length the content is implicit little-endian.
    bool implicitContent = false;
};

// One parse: the state of the walk over the stream.
class DicomDataSet::Parser {
public:
    Parser(DicomDataSet& set, Tools::IFile& stream, bool keepPixelData, Tools::MemoryBuffer& pixelOut,
           DicomTag stopTag)
        : m_set(set), m_input(stream, kChunkSize), m_keepPixelData(keepPixelData), m_pixelOut(pixelOut),
          m_stopTag(stopTag), m_streamLength(stream.GetLength()), m_streamStart(std::max<int64_t>(0, stream.Tell())),
          m_base(stream.Tell())
    {
        m_contexts.push_back(Context{});
    }

    bool Run(bool explicitVR, const std::string& guessedSyntax);
    // Goes on from an element of the data set proper, as a parse that got there would.
    bool Resume();

private:
    struct Header {
        DicomTag tag;
        char vr[3] = {0, 0, 0};
        int64_t length = 0;
    };

    bool ReadTag(DicomTag& tag);
    bool EnterDataSet(DicomTag& tag);
    bool ReadVRAndLength(Header& header);
    void LeaveFinishedContexts();
    bool HandleDelimiter(const Header& header);
    bool FinishCollector();
    bool ReadValue(const Header& header, bool pixel, std::unique_ptr<uint8_t[]>& value);
    bool ReadBytes(Tools::MemoryBuffer& buffer, uint64_t offset, uint64_t length);
    bool CheckLength(uint64_t length) const;
    bool StepElement(bool& done);
    bool WalkToTheEnd();
    void OpenContext(const Header& header, bool pixel, int index);
    bool UnpackFinalPixels();
    bool Fail(DicomTag tag, int64_t position, const std::string& reason);
    bool CutShortPixelData(const Header& header, bool pixel, uint64_t& length) const;
    // Inside the fragments of the top-level pixel data (not an icon's in a sequence).
    bool InImageFragments() const;
    Context& Top() { return m_contexts.back(); }

    DicomDataSet& m_set;
    BufferedInput m_input;
    bool m_keepPixelData;
    Tools::MemoryBuffer& m_pixelOut;
    DicomTag m_stopTag;
    uint64_t m_streamLength;
    // Where the buffered input's positions start in the stream (after the preamble, when there is one).
    int64_t m_streamStart;
    std::vector<Context> m_contexts;
    bool m_explicit = true;
    bool m_first = true;
    bool m_inMeta = true;
    bool m_deflated = false;
    // The fragments of the pixel data being collected, and how many bytes of the block they fill.
    Tools::MemoryBuffer m_collected;
    uint64_t m_collectedLength = 0;
    Tools::MemoryBuffer m_scratch;
    DicomPixelDescription m_description;
    bool m_delivered = false;
    // Where the input's position 0 lies in the stream.
    int64_t m_base;
};

bool DicomDataSet::Parser::ReadTag(DicomTag& tag)
{
    return m_input.ReadUShort(tag.group) && m_input.ReadUShort(tag.element);
}

// Names the element at which the parse stops and why; the answer is the parse's: false.
bool DicomDataSet::Parser::Fail(DicomTag tag, int64_t position, const std::string& reason)
{
    char text[96];
    std::snprintf(text, sizeof text, "element (%04X,%04X) at byte %" PRId64 ": ", tag.group, tag.element,
                  m_streamStart + position);
    m_set.m_error = text + reason;
    return false;
}

// A file that ends inside its top-level pixel data (native, or a fragment of the image's own encapsulated data)
// keeps the bytes it holds: length becomes their number, whole samples of 16 bits. Not while inflating, where
// the bytes left are not known in advance.
bool DicomDataSet::Parser::CutShortPixelData(const Header& header, bool pixel, uint64_t& length) const
{
    if (m_deflated || length % 2 != 0)
        return false;
    const bool image = pixel ? m_contexts.size() == 1 : InImageFragments();
    if (!image || (!pixel && header.tag != kItemTag))
        return false;
    const int64_t position = m_streamStart + const_cast<BufferedInput&>(m_input).Tell();
    const uint64_t left = position >= 0 && uint64_t(position) < m_streamLength ? m_streamLength - uint64_t(position) : 0;
    if (length <= left)
        return false;
    length = left & ~uint64_t(1);
    return true;
}

bool DicomDataSet::Parser::InImageFragments() const
{
    const Context& top = m_contexts.back();
    return top.isPixel && top.collector >= 0 && m_set.m_elements[static_cast<size_t>(top.collector)].parent == 0;
}

// At the first element after the meta group the transfer syntax takes over: byte order, VR mode and deflation.
bool DicomDataSet::Parser::EnterDataSet(DicomTag& tag)
{
    m_inMeta = false;
    const std::string& uid = m_set.m_transferSyntax;
    m_explicit = DicomDictionary::IsExplicitVR(uid);
    m_input.SetByteOrder(DicomDictionary::GetByteOrder(uid));
    if (!m_input.SeekRelative(-4) || !ReadTag(tag))
        return false;
    if (!m_set.IsDeflated())
        return true;
    m_deflated = true;
    return m_input.TurnOnZlibDecompression(4) && ReadTag(tag);
}

bool DicomDataSet::Parser::ReadVRAndLength(Header& header)
{
    bool explicitHere = (m_explicit && !Top().implicitContent) || header.tag.group == 0x0002;
    if (explicitHere && header.tag.group != 0xFFFE) {
        if (!m_input.ReadCharArray(header.vr, 2))
            return false;
        if (DicomVRTable::HasLongLength(header.vr)) {
            uint16_t reserved;
            uint32_t length;
            if (!m_input.ReadUShort(reserved) || !m_input.ReadUInt(length))
                return false;
            header.length = length == kUndefinedLength ? -1 : int64_t(length);
            return true;
        }
        uint16_t length;
        if (!m_input.ReadUShort(length))
            return false;
        header.length = length;
        return true;
    }
    std::memcpy(header.vr, DicomDictionary::GetImplicitVR(header.tag), 2);
    uint32_t length;
    if (!m_input.ReadUInt(length))
        return false;
    header.length = length == kUndefinedLength ? -1 : int64_t(length);
    return true;
}

void DicomDataSet::Parser::LeaveFinishedContexts()
{
    while (m_contexts.size() > 1 && Top().end >= 0 && m_input.Tell() > Top().end && !m_input.IsEOF())
        m_contexts.pop_back();
}

bool DicomDataSet::Parser::FinishCollector()
{
    int32_t collector = Top().collector;
    bool ok = true;
    // Encapsulated pixel data inside a sequence (an icon) is passed over: the image elements describe the
    // top-level image, not it.
    if (collector >= 0 && m_set.m_elements[static_cast<size_t>(collector)].parent == 0) {
        DicomElement& element = m_set.m_elements[static_cast<size_t>(collector)];
        m_set.GetPixelDescription(m_description);
        // The caller's block, the previous slice's pixels in a series, is the decoder's room where it fits.
        ok = DecodePixelData(m_set.m_codecs, element.vr, m_description, m_collected, m_collectedLength,
                             m_input.GetByteOrder(), &m_pixelOut);
        if (ok) {
            element.length = static_cast<int64_t>(m_collectedLength);
            m_delivered = true;
            m_pixelOut.FreeMemory();
            if (m_collected.GetSize() == m_collectedLength) {
                m_pixelOut.Swap(m_collected);
            } else if (m_collectedLength > 0 && m_pixelOut.Allocate(m_collectedLength)) {
                std::memcpy(m_pixelOut.GetData(), m_collected.GetData(), m_collectedLength);
            }
        }
        m_collected.FreeMemory();
        m_collectedLength = 0;
    }
    return ok;
}

bool DicomDataSet::Parser::HandleDelimiter(const Header& header)
{
    if (header.tag == kItemTag) {
        Context item = Top();
        item.end = header.length < 0 ? -1 : m_input.Tell() + header.length;
        m_contexts.push_back(item);
        return true;
    }
    if (header.tag == kItemDelimitationTag) {
        if (m_contexts.size() > 1)
            m_contexts.pop_back();
        return true;
    }
    if (header.tag == kSequenceDelimitationTag) {
        bool ok = !Top().isPixel || FinishCollector();
        if (m_contexts.size() > 1)
            m_contexts.pop_back();
        return ok;
    }
    return true;
}

bool DicomDataSet::Parser::CheckLength(uint64_t length) const
{
    if (length % 2 != 0 || length > kLongestValue)
        return false;
    // While inflating, the bytes are held against what actually arrives instead.
    return m_deflated || length <= m_streamLength;
}

// Reads length bytes into buffer at offset, growing it (contents kept) only as the bytes arrive.
bool DicomDataSet::Parser::ReadBytes(Tools::MemoryBuffer& buffer, uint64_t offset, uint64_t length)
{
    if (!m_deflated) {
        uint64_t need = offset + length;
        if (buffer.GetSize() < need && !buffer.Grow(std::max(need, 2 * buffer.GetSize())))
            return false;
        return m_input.ReadUCharArray(buffer.GetData() + offset, length);
    }
    for (uint64_t done = 0; done < length;) {
        uint64_t piece = std::min(kInflatedPiece, length - done);
        uint64_t need = offset + done + piece;
        if (buffer.GetSize() < need && !buffer.Grow(std::min(offset + length, std::max(need, 2 * buffer.GetSize()))))
            return false;
        if (!m_input.ReadUCharArray(buffer.GetData() + offset + done, piece))
            return false;
        done += piece;
    }
    return true;
}

bool DicomDataSet::Parser::ReadValue(const Header& header, bool pixel, std::unique_ptr<uint8_t[]>& value)
{
    uint64_t length = static_cast<uint64_t>(header.length);
    int32_t collector = Top().collector;
    int32_t byteOrder = m_input.GetByteOrder();
    if (collector >= 0) {
        DicomElement& element = m_set.m_elements[static_cast<size_t>(collector)];
        ++element.itemCount;
        // The first item is the Basic Offset Table: read past, never kept.
        uint64_t offset = element.itemCount == 1 ? 0 : m_collectedLength;
        Tools::MemoryBuffer& target = element.itemCount == 1 ? m_scratch : m_collected;
        if (!ReadBytes(target, offset, length))
            return false;
        if (element.itemCount > 1) {
            m_collectedLength += length;
            element.length = static_cast<int64_t>(m_collectedLength);
        }
        return true;
    }
    if (pixel) {
        // Pixel data of defined length is native in every transfer syntax.
        Tools::MemoryBuffer& target = m_keepPixelData ? m_pixelOut : m_scratch;
        // A caller's block of exactly this size is used again, as a series of equal slices has it.
        if (m_keepPixelData && m_pixelOut.GetSize() != length)
            m_pixelOut.FreeMemory();
        m_delivered = m_keepPixelData;
        if (!ReadBytes(target, 0, length))
            return false;
        DicomVRTable::SwapValue(header.vr, target.GetData(), length, byteOrder);
        if (m_keepPixelData && m_pixelOut.GetSize() != length) {
            Tools::MemoryBuffer exact;
            if (!exact.Allocate(length))
                return false;
            std::memcpy(exact.GetData(), m_pixelOut.GetData(), length);
            m_pixelOut.Swap(exact);
        }
        return true;
    }
    if (!ReadBytes(m_scratch, 0, length))
        return false;
    value.reset(new (std::nothrow) uint8_t[length]);
    if (!value)
        return false;
    std::memcpy(value.get(), m_scratch.GetData(), length);
    DicomVRTable::SwapValue(header.vr, value.get(), length, byteOrder);
    return true;
}

void DicomDataSet::Parser::OpenContext(const Header& header, bool pixel, int index)
{
    Context context;
    context.parent = index;
    context.end = header.length < 0 ? -1 : m_input.Tell() + header.length;
    context.isPixel = pixel;
    context.implicitContent = Top().implicitContent || (IsCode(header.vr, "UN") && header.length < 0);
    if (pixel) {
        context.collector = index;
        m_collected.FreeMemory();
        m_collectedLength = 0;
    }
    m_contexts.push_back(context);
}

bool DicomDataSet::Parser::StepElement(bool& done)
{
    Header header;
    const int64_t elementStart = m_input.Tell();
    if (!ReadTag(header.tag)) {
        done = true;
        return true;
    }
    if (m_first) {
        m_first = false;
        if (Swap16(header.tag.group) < header.tag.group) {
            m_input.SetByteOrder(Tools::IFile::kBigEndian);
            header.tag = DicomTag(Swap16(header.tag.group), Swap16(header.tag.element));
        }
    }
    if (m_inMeta && header.tag.group != 0x0002 && !EnterDataSet(header.tag)) {
        done = true;
        return true;
    }
    const int64_t start = m_input.Tell() - 4;
    if (!ReadVRAndLength(header)) {
        // The file ends inside the image's fragments: they are decoded as far as they go.
        if (InImageFragments()) {
            done = true;
            return true;
        }
        return Fail(header.tag, start, "its header is cut short");
    }
    if (!DicomVRTable::IsValidVR(header.vr))
        return Fail(header.tag, start, "its value representation is not valid");
    LeaveFinishedContexts();
    bool item = header.tag.group == 0xFFFE;
    if (item && !HandleDelimiter(header))
        return Fail(header.tag, start, "the pixel data does not decode");
    bool pixel = header.tag == kPixelDataTag;
    if (pixel && m_contexts.size() == 1)
        m_set.m_storedPixelDataLength = header.length;
    // An element of undefined length holds nested items whatever its VR says (UN, or a private sequence read
    // with a dictionary that does not know it).
    bool sequence = !item && (IsCode(header.vr, "SQ") || (header.length < 0 && !pixel));
    if (pixel && !m_keepPixelData && m_contexts.size() == 1) {
        if (!m_deflated && !m_inMeta && m_base >= 0 && elementStart >= 0)
            m_set.m_pixelDataStart = m_base + elementStart;
        done = true;
        return true;
    }
    std::unique_ptr<uint8_t[]> value;
    int32_t collector = Top().collector;
    if (header.length == 0 && item && collector >= 0) {
        ++m_set.m_elements[static_cast<size_t>(collector)].itemCount;
    } else if (header.length > 0 && !sequence && (!item || collector >= 0)) {
        uint64_t length = static_cast<uint64_t>(header.length);
        const bool cut = CutShortPixelData(header, pixel, length);
        if (cut) {
            m_set.m_pixelDataCutShort = true;
            header.length = static_cast<int64_t>(length);
        } else if (length % 2 != 0) {
            return Fail(header.tag, start, "its length " + std::to_string(length) + " is odd");
        } else if (!CheckLength(length)) {
            return Fail(header.tag, start, "its length " + std::to_string(length) + " runs past the end of the file");
        }
        if (length > 0 && !ReadValue(header, pixel, value))
            return Fail(header.tag, start, pixel ? "its pixel data cannot be read or decoded" : "its value is cut short");
    }
    int64_t length = header.length;
    if (header.tag == kTransferSyntaxTag)
        m_set.SetTransferSyntax(DicomVRTable::ValueToText(header.vr, value.get(), value ? uint64_t(length) : 0));
    int index = m_set.AddElement(Top().parent, header.tag, header.vr, std::move(value), length);
    bool encapsulated = pixel && header.length < 0 && DicomVRTable::HasLongLength(header.vr);
    if (sequence || encapsulated)
        OpenContext(header, encapsulated, index);
    if (m_input.IsEOF()) {
        done = true;
        return true;
    }
    if (item || m_contexts.size() > 1)
        return true;
    done = header.tag >= m_stopTag;
    return true;
}

bool DicomDataSet::Parser::UnpackFinalPixels()
{
    if (!m_keepPixelData || m_pixelOut.GetSize() == 0)
        return true;
    m_set.GetPixelDescription(m_description);
    uint64_t length = m_pixelOut.GetSize();
    if (!UnpackPixelBits(m_pixelOut, length, m_description))
        return false;
    m_set.m_lastDescription = m_description;
    return true;
}

bool DicomDataSet::Parser::Run(bool explicitVR, const std::string& guessedSyntax)
{
    m_explicit = explicitVR;
    m_set.SetTransferSyntax(guessedSyntax);
    return WalkToTheEnd();
}

bool DicomDataSet::Parser::WalkToTheEnd()
{
    bool done = false;
    bool ok = true;
    while (!done && ok)
        ok = StepElement(done);
    // The file ended inside the image's fragments, before their delimiter: what was collected is decoded.
    if (ok && InImageFragments()) {
        m_set.m_pixelDataCutShort = true;
        ok = FinishCollector() || Fail(kPixelDataTag, m_input.Tell(), "the pixel data does not decode");
    }
    if (ok && !UnpackFinalPixels())
        ok = Fail(kPixelDataTag, m_input.Tell(), "its samples cannot be unpacked");
    // The caller's block was kept for reuse: it holds this parse's pixels or nothing.
    if (!ok || !m_delivered)
        m_pixelOut.FreeMemory();
    return ok;
}

bool DicomDataSet::Parser::Resume()
{
    m_first = false;
    m_inMeta = false;
    m_explicit = DicomDictionary::IsExplicitVR(m_set.m_transferSyntax);
    m_input.SetByteOrder(DicomDictionary::GetByteOrder(m_set.m_transferSyntax));
    return WalkToTheEnd();
}

DicomDataSet::DicomDataSet() = default;
DicomDataSet::~DicomDataSet() = default;

bool DicomDataSet::Parse(Tools::IFile& stream, bool keepPixelData, Tools::MemoryBuffer& pixelOut, DicomTag stopTag)
{
    DicomDictionary dictionary;
    DicomVRTable vrTable;
    bool explicitVR = true;
    m_error.clear();
    m_pixelDataCutShort = false;
    if (!DetectDicomStream(stream, explicitVR)) {
        pixelOut.FreeMemory();
        m_error = "not a DICOM stream";
        return false;
    }
    std::string guessed = GuessTransferSyntax(stream, explicitVR);
    m_pixelDataStart = -1;
    m_storedPixelDataLength = -1;
    m_givenDescription = false;
    Parser parser(*this, stream, keepPixelData, pixelOut, stopTag);
    return parser.Run(explicitVR, guessed);
}

bool DicomDataSet::ParsePixelData(Tools::IFile& stream, int64_t start, const std::string& transferSyntax,
                                  const DicomPixelDescription& description, Tools::MemoryBuffer& pixelOut)
{
    DicomDictionary dictionary;
    DicomVRTable vrTable;
    m_givenDescription = true;
    m_description = description;
    // An unknown syntax is read as a parse from the start reads it: native pixel data still reads.
    SetTransferSyntax(transferSyntax);
    if (start < 0 || IsDeflated() || !stream.SeekTo(start)) {
        pixelOut.FreeMemory();
        return false;
    }
    Parser parser(*this, stream, true, pixelOut, kLastTag);
    return parser.Resume();
}

int DicomDataSet::GetParentIndex(int i) const
{
    const DicomElement* element = GetElement(i);
    return element == nullptr ? -1 : element->parent;
}

const DicomElement* DicomDataSet::GetElement(int i) const
{
    if (i < 0 || i >= GetElementCount())
        return nullptr;
    return &m_elements[static_cast<size_t>(i)];
}

bool DicomDataSet::GetElement(int i, DicomTag& tag, std::string& text) const
{
    const DicomElement* element = GetElement(i);
    if (element == nullptr)
        return false;
    tag = element->tag;
    uint64_t length = element->value ? static_cast<uint64_t>(element->length) : 0;
    text = DicomVRTable::ValueToText(element->vr, element->value.get(), length);
    return true;
}

// The elements are searched in order rather than indexed by tag: the few look-ups of a parse cost less than an
// index's two blocks for every element.
bool DicomDataSet::GetValueText(DicomTag tag, std::string& text) const
{
    auto found = std::find_if(m_elements.begin(), m_elements.end(),
                              [tag](const DicomElement& element) { return element.tag == tag; });
    DicomTag ignored;
    return found != m_elements.end() && GetElement(found->index, ignored, text);
}

bool DicomDataSet::GetTopLevelValueText(DicomTag tag, std::string& text) const
{
    auto found = std::find_if(m_elements.begin(), m_elements.end(),
                              [tag](const DicomElement& element) { return element.tag == tag && element.parent == 0; });
    DicomTag ignored;
    return found != m_elements.end() ? GetElement(found->index, ignored, text) : GetValueText(tag, text);
}

bool DicomDataSet::SetTransferSyntax(const std::string& uid)
{
    m_transferSyntax = uid;
    return SelectPixelCodecs(uid, m_codecs);
}

bool DicomDataSet::IsDeflated() const
{
    return m_transferSyntax == kDeflatedExplicitLittleEndianUID;
}

void DicomDataSet::GetPixelDescription(DicomPixelDescription& description) const
{
    if (m_givenDescription) {
        description = m_description;
        return;
    }
    description = DicomPixelDescription();
    std::string text;
    if (GetTopLevelValueText(DicomTag(0x0028, 0x0011), text))
        description.columns = ParseNumber(text, description.columns);
    if (GetTopLevelValueText(DicomTag(0x0028, 0x0010), text))
        description.rows = ParseNumber(text, description.rows);
    if (GetTopLevelValueText(DicomTag(0x0028, 0x0002), text))
        description.samplesPerPixel = std::max(1, ParseNumber(text, 1));
    if (GetTopLevelValueText(DicomTag(0x0028, 0x0100), text))
        description.bitsAllocated = ParseNumber(text, description.bitsAllocated);
    if (GetTopLevelValueText(DicomTag(0x0028, 0x0101), text))
        description.bitsStored = ParseNumber(text, description.bitsStored);
    if (GetTopLevelValueText(DicomTag(0x0028, 0x0102), text))
        description.highBit = ParseNumber(text, description.highBit);
    if (GetTopLevelValueText(DicomTag(0x0028, 0x0103), text))
        description.isSigned = ParseNumber(text, 0) == 1;
}

int DicomDataSet::AddElement(int parent, DicomTag tag, const char* vr, std::unique_ptr<uint8_t[]> value,
                             int64_t length)
{
    DicomElement element;
    element.index = GetElementCount();
    element.parent = parent;
    element.tag = tag;
    element.vr[0] = vr[0];
    element.vr[1] = vr[1];
    element.value = std::move(value);
    element.length = length;
    m_elements.push_back(std::move(element));
    return m_elements.back().index;
}

}  // namespace Tessarin::Medical
