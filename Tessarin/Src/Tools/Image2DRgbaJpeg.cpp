// The JPEG operations of Image2DRgba over libjpeg (library version 62). The library reports a fatal error through
// error_exit, which here long-jumps back to a recovery point instead of ending the process. The functions that set
// a recovery point hold no object that needs destruction, so the jump skips no destructor; the stream that they
// read or write belongs to their caller.
#include "Tools/FileStdioStream.h"
#include "Tools/Image2DRgba.h"
#include "Tools/PictureSize.h"
#include "Tools/ImagePixelLimit.h"
#include "Tools/Templates.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace Tessarin::Tools {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr standard;
    jmp_buf recovery;
};

void JumpToRecovery(j_common_ptr record)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(record->err)->recovery, 1);
}

// The image operations answer only true or false; the library's texts would reach nobody.
void IgnoreMessage(j_common_ptr) {}

void UseRecovery(JpegErrorManager& error)
{
    jpeg_std_error(&error.standard);
    error.standard.error_exit = JumpToRecovery;
    error.standard.output_message = IgnoreMessage;
}

// Grey and RGB files are expanded by the library straight into the image's RGBA rows, with alpha 255: the same
// pixels as widening a grey or RGB copy, without the copy. Other colour spaces are not read.
bool ChooseRgbaOutput(jpeg_decompress_struct& record)
{
    // The header gives the default output space of the file; its component count is known only later.
    if (record.out_color_space != JCS_GRAYSCALE && record.out_color_space != JCS_RGB)
        return false;
    record.out_color_space = JCS_EXT_RGBA;
    return true;
}

// Reads the scanlines top to bottom into the image rows; false as soon as a read delivers nothing.
bool ReadScanlines(jpeg_decompress_struct& record, Image2DRgba& image)
{
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    const JDIMENSION height = JDIMENSION(image.GetHeight());
    while (record.output_scanline < height) {
        const JDIMENSION first = record.output_scanline;
        const JDIMENSION count = Min<JDIMENSION>(kBatch, height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(image.GetRow(int32_t(first + i)));
        if (jpeg_read_scanlines(&record, rows, count) == 0)
            return false;
    }
    return true;
}

// Reads the frame header, whose size goes to width and height, and, when an image is given, its pixels into it;
// whether all that was asked for was read.
bool DecodeJpeg(FILE* stream, Image2DRgba* image, uint32_t& width, uint32_t& height)
{
    jpeg_decompress_struct record;
    JpegErrorManager error;
    UseRecovery(error);
    record.err = &error.standard;
    // The scanlines are decoded straight into the picture's fresh memory, which is not cleared first: what a
    // failed decode leaves unwritten is cleared after it, as a cleared picture would show it.
    volatile bool clearOnFailure = false;
    if (setjmp(error.recovery)) {
        if (clearOnFailure)
            image->ClearRowsFrom(int32_t(record.output_scanline));
        jpeg_destroy_decompress(&record);
        return false;
    }
    jpeg_create_decompress(&record);
    jpeg_stdio_src(&record, stream);
    bool complete = jpeg_read_header(&record, TRUE) == JPEG_HEADER_OK;
    width = record.image_width;
    height = record.image_height;
    if (complete && image != nullptr) {
        complete = false;
        if (FitsImagePixelLimit(record.image_width, record.image_height)) {
            const bool readable = ChooseRgbaOutput(record);
            if (readable)
                jpeg_start_decompress(&record);
            bool fresh = false;
            if (image->AllocateForReading(int32_t(record.image_width), int32_t(record.image_height), fresh)) {
                clearOnFailure = fresh;
                complete = readable && ReadScanlines(record, *image);
            }
        }
        if (!complete && clearOnFailure)
            image->ClearRowsFrom(int32_t(record.output_scanline));
        // A decode that stopped early must not be finished: the library would call it an error.
        if (complete)
            jpeg_finish_decompress(&record);
        else
            jpeg_abort_decompress(&record);
    }
    jpeg_destroy_decompress(&record);
    return complete;
}

bool EncodeJpeg(FILE* stream, const Image2DRgba& image, int quality)
{
    jpeg_compress_struct record;
    JpegErrorManager error;
    UseRecovery(error);
    record.err = &error.standard;
    if (setjmp(error.recovery)) {
        jpeg_destroy_compress(&record);
        return false;
    }
    jpeg_create_compress(&record);
    jpeg_stdio_dest(&record, stream);
    record.image_width = JDIMENSION(image.GetWidth());
    record.image_height = JDIMENSION(image.GetHeight());
    // The image rows go to the library as they are; its RGBA input reads red, green and blue and skips alpha,
    // which writes the same file as an RGB copy of the pixels.
    record.input_components = 4;
    record.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&record);
    jpeg_set_quality(&record, quality, TRUE);
    jpeg_start_compress(&record, TRUE);
    const JDIMENSION height = record.image_height;
    auto rows = static_cast<JSAMPARRAY>(
        (*record.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&record), JPOOL_IMAGE, height * sizeof(JSAMPROW)));
    for (JDIMENSION y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<JSAMPROW>(image.GetRow(int32_t(y)));
    const bool written = jpeg_write_scanlines(&record, rows, height) == height;
    jpeg_finish_compress(&record);
    jpeg_destroy_compress(&record);
    return written;
}

}  // namespace

bool Image2DRgba::LoadJPEG(const FilePath& path)
{
    FileStdioStream stream;
    if (!stream.OpenForRead(path))
        return false;
    uint32_t width = 0;
    uint32_t height = 0;
    return DecodeJpeg(stream.GetStream(), this, width, height);
}

bool ReadJPEGSize(const FilePath& path, int32_t& width, int32_t& height)
{
    FileStdioStream stream;
    if (!stream.OpenForRead(path))
        return false;
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    constexpr uint32_t kLargestSide = static_cast<uint32_t>(INT32_MAX);
    if (!DecodeJpeg(stream.GetStream(), nullptr, frameWidth, frameHeight) || frameWidth == 0 || frameHeight == 0 ||
        frameWidth > kLargestSide || frameHeight > kLargestSide)
        return false;
    width = static_cast<int32_t>(frameWidth);
    height = static_cast<int32_t>(frameHeight);
    return true;
}

bool Image2DRgba::SaveJPEG(const FilePath& path, int quality)
{
    FileStdioStream stream;
    if (!stream.OpenForWrite(path))
        return false;
    const bool written = EncodeJpeg(stream.GetStream(), *this, Clamp(quality, 0, 100));
    return stream.Close() && written;
}

}  // namespace Tessarin::Tools
