#pragma once

#include <cstdint>

namespace Tessarin::Medical {

// A lossless JPEG stream of the plain form DICOM's lossless syntaxes nearly always carry: one component, Huffman
// coded, one scan without restarts, ended by its end-of-image marker. Such a stream decodes here in one pass over
// an unstuffed copy of its coded bytes, several samples' codes taken per table look-up; the general decoder is
// slower by the machinery it keeps for every other form, which it still takes. Each step says false for a stream
// outside that form or damaged in any way, so that the general decoder answers for those exactly as before.
class JpegLosslessStream {
public:
    // Reads the markers up to the scan; false unless the form is the plain one and the precision lies in
    // [lowestPrecision, highestPrecision].
    bool Open(const uint8_t* bytes, uint64_t length, int32_t lowestPrecision, int32_t highestPrecision);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

    // Decodes width x height samples of sampleBytes (1 or 2) each, rows one after the other, shifted back by the
    // point transform. False, the target perhaps written, when the codes do not give exactly that image: a code
    // the table lacks, data that run out, a sample past the precision.
    bool Decode(void* target, int32_t sampleBytes) const;

private:
    const uint8_t* m_bytes = nullptr;
    uint64_t m_length = 0;
    // Where the scan's coded bytes start, and where its closing marker stands.
    uint64_t m_scanStart = 0;
    uint64_t m_scanEnd = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_precision = 0;
    int32_t m_predictor = 0;
    int32_t m_pointTransform = 0;
    // The scan's table as its segment gives it: the count of codes of each length 1..16, then the symbols.
    uint8_t m_codeCounts[16] = {};
    uint8_t m_symbols[256] = {};
    int32_t m_symbolCount = 0;
};

}  // namespace Tessarin::Medical
