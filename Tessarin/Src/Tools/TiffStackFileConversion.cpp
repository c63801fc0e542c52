// Moving one slice between a stack and the buffer of its TIFF file record, the buffer seen without a copy as an
// array of the element type that its layout names.
#include "Tools/TiffStackFile.h"

#include <tiff.h>

namespace Tessarin::Tools {

namespace {

bool SameSize(const TiffStackFile& file, int32_t width, int32_t height)
{
    return int64_t(file.GetWidth()) == width && int64_t(file.GetHeight()) == height;
}

// The buffer as an array of E when its rows are exactly width elements each.
template <typename E>
bool ViewBuffer(const TiffStackFile& file, Array2D<E>& view)
{
    const uint64_t rowBytes = uint64_t(file.GetWidth()) * sizeof(E);
    if (rowBytes != file.GetScanlineSize() || uint64_t(file.GetBuffer().GetSize()) < rowBytes * file.GetHeight())
        return false;
    auto* data = reinterpret_cast<E*>(file.GetBuffer().GetData());
    return view.SetData(data, int32_t(file.GetWidth()), int32_t(file.GetHeight()));
}

template <typename E, typename D>
bool ConvertFrom(const TiffStackFile& file, Array2D<D>& slice)
{
    Array2D<E> view;
    return ViewBuffer(file, view) && ConvertArray2D(view, slice);
}

template <typename D>
bool BufferToSlice(const TiffStackFile& file, Array2D<D>& slice)
{
    if (!SameSize(file, slice.GetWidth(), slice.GetHeight()) || !file.IsConvertible())
        return false;
    const uint16_t samples = file.GetSamplesPerPixel();
    const uint16_t bits = file.GetBitsPerSample();
    const uint16_t format = file.GetSampleFormat();
    if (samples == 1 && bits == 8 && format == SAMPLEFORMAT_UINT)
        return ConvertFrom<unsigned char>(file, slice);
    if (samples == 1 && bits == 8 && format == SAMPLEFORMAT_INT)
        return ConvertFrom<signed char>(file, slice);
    if (samples == 1 && bits == 16 && format == SAMPLEFORMAT_UINT)
        return ConvertFrom<unsigned short>(file, slice);
    if (samples == 1 && bits == 16 && format == SAMPLEFORMAT_INT)
        return ConvertFrom<short>(file, slice);
    if (samples == 3 && bits == 8)
        return ConvertFrom<RGB_Base<unsigned char>>(file, slice);
    if (samples == 4 && bits == 8)
        return ConvertFrom<RGBA_Base<unsigned char>>(file, slice);
    return false;
}

// A record opened for writing holds 1 sample of 16 bits, signed or unsigned.
template <typename S>
bool SliceToBuffer(const Array2D<S>& slice, TiffStackFile& file)
{
    if (!SameSize(file, slice.GetWidth(), slice.GetHeight()))
        return false;
    if (file.GetSampleFormat() == SAMPLEFORMAT_INT) {
        Array2D<short> view;
        return ViewBuffer(file, view) && ConvertArray2D(slice, view);
    }
    Array2D<unsigned short> view;
    return ViewBuffer(file, view) && ConvertArray2D(slice, view);
}

}  // namespace

bool SliceToTiffBuffer(const Array2D<short>& slice, TiffStackFile& file)
{
    return SliceToBuffer(slice, file);
}

bool SliceToTiffBuffer(const Array2D<unsigned short>& slice, TiffStackFile& file)
{
    return SliceToBuffer(slice, file);
}

bool TiffBufferToSlice(const TiffStackFile& file, Array2D<unsigned short>& slice)
{
    return BufferToSlice(file, slice);
}

bool TiffBufferToSlice(const TiffStackFile& file, Array2D<short>& slice)
{
    return BufferToSlice(file, slice);
}

}  // namespace Tessarin::Tools
