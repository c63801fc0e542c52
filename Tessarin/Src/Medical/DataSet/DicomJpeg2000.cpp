/*
 * Decodes one JPEG 2000 codestream held in memory into plain 8-bit or 16-bit samples through
 * OpenJPEG. DecodeJpeg2000 wraps the caller's bytes in a MemoryStream, Open ties it to the library
 * by the read, skip and seek callbacks and reads the header, and FitsBounds judges the announced
 * size before the costly decode. Convert then narrows the first component to the sample type the
 * description asks for. The caller's buffer and length change only at the very end, so a failed
 * decode leaves both as they were.
 */
#include "Medical/DataSet/DicomPixelCodecs.h"

#include "Tools/Trace.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace Tessarin::Medical {

namespace {

// Borrows the coded bytes. The callbacks keep position at or below length, which is what lets them
// subtract the two unsigned values without wrapping.
struct MemoryStream {
    const uint8_t* data;
    uint64_t length;
    uint64_t position;
};

// A short read is normal near the end: with 10 bytes left, a request for 64 copies 10 and returns
// 10. Only when nothing is left does it return -1, the library's sign for the end of the stream.
OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T n, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    uint64_t left = stream->length - stream->position;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    uint64_t count = std::min<uint64_t>(n, left);
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return static_cast<OPJ_SIZE_T>(count);
}

// Moves are cut off at both ends and the distance really moved is returned: at position 10, a skip
// of -20 goes to 0 and returns -10.
OPJ_OFF_T SkipBytes(OPJ_OFF_T n, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (n < 0) {
        uint64_t back = std::min<uint64_t>(static_cast<uint64_t>(-n), stream->position);
        stream->position -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    uint64_t forward = std::min<uint64_t>(static_cast<uint64_t>(n), stream->length - stream->position);
    stream->position += forward;
    return static_cast<OPJ_OFF_T>(forward);
}

// A target equal to length is accepted and leaves the stream at its end; anything beyond is
// refused without moving.
OPJ_BOOL SeekTo(OPJ_OFF_T n, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (n < 0 || static_cast<uint64_t>(n) > stream->length)
        return OPJ_FALSE;
    stream->position = static_cast<uint64_t>(n);
    return OPJ_TRUE;
}

// The library's text is passed as an argument, not as the format, so a percent sign in it is
// printed as it stands.
void TraceMessage(const char* text, void*)
{
    Tools::Trace("JPEG2000: %s\r\n", text);
}

void IgnoreMessage(const char*, void*) {}

// The library objects of one decode, released together whatever happened.
struct Decoding {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;

    // Open can stop half way, so members that are still null are skipped.
    ~Decoding()
    {
        if (image != nullptr)
            opj_image_destroy(image);
        if (stream != nullptr)
            opj_stream_destroy(stream);
        if (codec != nullptr)
            opj_destroy_codec(codec);
    }
};

// On false, whatever was created stays in decoding for its destructor to release. The stream keeps
// a pointer to source, which must therefore outlive decoding.
bool Open(Decoding& decoding, MemoryStream& source)
{
    // J2K is the bare codestream, without the JP2 file wrapper.
    decoding.codec = opj_create_decompress(OPJ_CODEC_J2K);
    if (decoding.codec == nullptr)
        return false;
    opj_set_error_handler(decoding.codec, TraceMessage, nullptr);
    opj_set_warning_handler(decoding.codec, TraceMessage, nullptr);
    opj_set_info_handler(decoding.codec, IgnoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(decoding.codec, &parameters))
        return false;
    decoding.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (decoding.stream == nullptr)
        return false;
    // No free function is given, since source belongs to the caller.
    opj_stream_set_user_data(decoding.stream, &source, nullptr);
    opj_stream_set_user_data_length(decoding.stream, source.length);
    opj_stream_set_read_function(decoding.stream, ReadBytes);
    opj_stream_set_skip_function(decoding.stream, SkipBytes);
    opj_stream_set_seek_function(decoding.stream, SeekTo);
    return opj_read_header(decoding.stream, decoding.codec, &decoding.image) && decoding.image != nullptr;
}

// The image the header announces must fit what a decoder may deliver before anything is decoded.
bool FitsBounds(const opj_image_t& image, const DicomPixelDescription& description)
{
    if (image.numcomps < 1)
        return false;
    uint64_t width = uint64_t(image.x1) - image.x0;
    uint64_t height = uint64_t(image.y1) - image.y0;
    if (image.x1 < image.x0 || image.y1 < image.y0)
        return false;
    uint64_t bytes = width * height * 2;
    if (bytes > kMaximumDecodedBytes)
        return false;
    // A description without a usable size gives 0 and sets no limit here. Otherwise the pixel
    // count is held against the frame's bytes: 512 x 512 at 16 bits allows up to 524288 pixels.
    uint64_t frame = description.GetFrameBytes();
    return frame == 0 || width * height <= frame;
}

// The library delivers 32-bit samples; clamping to low and high before the cast makes 300 become
// 127 for int8_t instead of wrapping to 44.
template <typename T>
void Convert(const opj_image_comp_t& component, uint8_t* out, int32_t low, int32_t high)
{
    uint64_t count = uint64_t(component.w) * component.h;
    for (uint64_t i = 0; i < count; ++i) {
        T value = static_cast<T>(std::clamp(component.data[i], low, high));
        std::memcpy(out + i * sizeof(T), &value, sizeof(T));
    }
}

}  // namespace

bool DecodeJpeg2000(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                    int32_t)
{
    if (bytes.GetData() == nullptr || length == 0)
        return false;
    // Declared before decoding so that it is destroyed after the stream that points to it.
    MemoryStream source{bytes.GetData(), length, 0};
    Decoding decoding;
    if (!Open(decoding, source) || !FitsBounds(*decoding.image, description))
        return false;
    if (!opj_decode(decoding.codec, decoding.stream, decoding.image) ||
        !opj_end_decompress(decoding.codec, decoding.stream))
        return false;
    const opj_image_comp_t& component = decoding.image->comps[0];
    if (component.data == nullptr)
        return false;
    // The output width follows the description, not the codestream: 512 x 512 samples take 524288
    // bytes when 16 bits are allocated and 262144 when 8 are.
    bool wide = description.bitsAllocated >= 16;
    uint64_t count = uint64_t(component.w) * component.h;
    uint64_t total = count * (wide ? 2 : 1);
    Tools::MemoryBuffer out;
    if (total == 0 || !out.Allocate(total))
        return false;
    if (wide && description.isSigned)
        Convert<int16_t>(component, out.GetData(), -32768, 32767);
    else if (wide)
        Convert<uint16_t>(component, out.GetData(), 0, 65535);
    else if (description.isSigned)
        Convert<int8_t>(component, out.GetData(), -128, 127);
    else
        Convert<uint8_t>(component, out.GetData(), 0, 255);
    bytes.Swap(out);
    length = total;
    return true;
}

}  // namespace Tessarin::Medical
