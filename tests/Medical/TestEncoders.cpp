/*
 * Encodes small images in memory, as JPEG through libjpeg and as JPEG 2000 through OpenJPEG, and
 * returns the bytes as a string. Both libraries write through callbacks: the JPEG ones empty a
 * fixed buffer into the string, while the J2K ones keep a write position, because that encoder may
 * go back and overwrite. The target of the callbacks lives on the stack of the encoding function
 * and must outlast the library's last write.
 */
#include "TestEncoders.h"

#include <openjpeg.h>

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <gdcm-3.0/gdcmjpeg/8/jpeglib.h>
}

namespace LumivaneTest {

namespace {

// The base has to stay the first member: libjpeg hands back only a pointer to it, and the
// callbacks cast that to the whole struct.
struct Destination {
    jpeg_destination_mgr base;
    std::string* out;
    JOCTET buffer[4096];
};

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = sizeof destination->buffer;
}

// Called when the buffer is full, so all 4096 bytes are taken whatever the counters say. TRUE
// tells libjpeg to go on; FALSE would suspend it.
boolean EmptyBuffer(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->out->append(reinterpret_cast<const char*>(destination->buffer), sizeof destination->buffer);
    InitDestination(info);
    return TRUE;
}

// Takes the rest that never filled the buffer. A file of 5000 bytes comes as 4096 from EmptyBuffer
// and 904 from here, with 3192 bytes still free.
void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->out->append(reinterpret_cast<const char*>(destination->buffer),
                             sizeof destination->buffer - destination->base.free_in_buffer);
}

struct J2kOut {
    std::string bytes;
    size_t position = 0;
};

OPJ_SIZE_T WriteJ2k(void* buffer, OPJ_SIZE_T n, void* user)
{
    auto* out = static_cast<J2kOut*>(user);
    // Grows only when the write passes the end: 4 bytes at position 10 of 100 overwrite and leave
    // the size at 100.
    if (out->bytes.size() < out->position + n)
        out->bytes.resize(out->position + n);
    std::memcpy(out->bytes.data() + out->position, buffer, n);
    out->position += n;
    return n;
}

OPJ_OFF_T SkipJ2k(OPJ_OFF_T n, void* user)
{
    auto* out = static_cast<J2kOut*>(user);
    out->position += static_cast<size_t>(n);
    // Skipped bytes must exist, and resize fills them with zeros.
    if (out->bytes.size() < out->position)
        out->bytes.resize(out->position);
    return n;
}

OPJ_BOOL SeekJ2k(OPJ_OFF_T n, void* user)
{
    static_cast<J2kOut*>(user)->position = static_cast<size_t>(n);
    return OPJ_TRUE;
}

}  // namespace

std::string EncodeJpeg8(int width, int height, int components, const std::string& samples)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager comes before the create call, which may already report through it. The
    // destination comes after, because creating clears the struct.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    std::string out;
    Destination destination;
    destination.out = &out;
    destination.base.init_destination = InitDestination;
    destination.base.empty_output_buffer = EmptyBuffer;
    destination.base.term_destination = TermDestination;
    info.dest = &destination.base;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // Set before jpeg_set_defaults, which picks the colour space of the file from it.
    info.in_color_space = components == 3 ? JCS_RGB : (components == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN);
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width * components));
    while (info.next_scanline < info.image_height) {
        // Rows are packed without padding, so samples must hold width * components * height bytes.
        // next_scanline is advanced by the write below.
        std::memcpy(row.data(), samples.data() + info.next_scanline * row.size(), row.size());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return out;
}

std::string EncodeJ2k(int width, int height, int precision, bool isSigned, const int32_t* values)
{
    opj_image_cmptparm_t component{};
    component.dx = component.dy = 1;
    component.w = static_cast<OPJ_UINT32>(width);
    component.h = static_cast<OPJ_UINT32>(height);
    component.prec = static_cast<OPJ_UINT32>(precision);
    component.sgnd = isSigned ? 1 : 0;
    opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
    // Creating the image sizes only its component; the encoder takes the image area from these
    // corners.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    std::memcpy(image->comps[0].data, values, sizeof(int32_t) * width * height);
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // A tiny image has room for one resolution level only.
    parameters.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    J2kOut out;
    if (!opj_setup_encoder(codec, &parameters, image)) {
        opj_destroy_codec(codec);
        opj_image_destroy(image);
        return out.bytes;
    }
    opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
    // No release function is given, since the stream does not own out.
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, WriteJ2k);
    opj_stream_set_skip_function(stream, SkipJ2k);
    opj_stream_set_seek_function(stream, SeekJ2k);
    // The first failure stops the chain, and partial output is dropped, so an empty string means
    // failure.
    if (!opj_start_compress(codec, image, stream) || !opj_encode(codec, stream) || !opj_end_compress(codec, stream))
        out.bytes.clear();
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return out.bytes;
}

}  // namespace LumivaneTest
