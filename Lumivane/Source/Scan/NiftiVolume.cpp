#include "Scan/NiftiVolume.h"

#include "Medical/Dicom/RescaleToShort.h"
#include "Tools/File.h"
#include "Tools/StringUtilities.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>
#include <vector>

using Tessarin::Tools::Array3DLarge;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::FormatToString;
using Tessarin::Tools::IFile;
using Tessarin::Type::Result;

namespace {

// Offsets of the fields the readers use.
constexpr size_t kNiftiDim0 = 40;
constexpr size_t kNiftiDim1 = 42;
constexpr size_t kNiftiDatatype = 70;
constexpr size_t kNiftiPixdim1 = 80;
constexpr size_t kNiftiVoxOffset = 108;
constexpr size_t kNiftiSclSlope = 112;
constexpr size_t kNiftiSclInter = 116;
constexpr size_t kNiftiXyztUnits = 123;

constexpr int16_t kNiftiUnsignedChar = 2;
constexpr int16_t kNiftiSignedShort = 4;

// The texts and function name of one of the two readers.
struct NiftiReaderTexts {
    const char* function;
    const char* openFailed;
    const char* headerFailed;
    const char* dimensions;
    const char* datatype;
    const char* readFailed;
};

constexpr NiftiReaderTexts kNiftiSingleFile = {
    "LoadNifti",
    "Could not open file: %s",
    "Could not read NiFTI header for file: %s",
    "NiFTI dimensions are (%d). This program can only load 3 dimensional NiFTI data: %s",
    "This NIfTI file holds %s; only unsigned 8-bit and signed 16-bit samples are read: %s",
    "Error reading NiFTI file: %s",
};

constexpr NiftiReaderTexts kNiftiPair = {
    "LoadHdr",
    "Could not open header file: %s",
    "Could not read NiFTI/Analyze header for file: %s",
    "NiFTI/Analyze dimensions are (%d). This program can only load 3 dimensional NiFTI data: %s",
    "This NIfTI or ANALYZE file holds %s; only unsigned 8-bit and signed 16-bit samples are read: %s",
    "Error reading NiFTI/Analyze file: %s",
};

constexpr const char* kNiftiImageOpenFailed = "Could not open image file: %s";

Result NiftiFailure(const NiftiReaderTexts& texts, const std::string& message)
{
    return Tessarin::Type::Error().Set("", texts.function, message, -3);
}

Result NiftiFailure(const NiftiReaderTexts& texts, const char* format, const FilePath& path)
{
    return NiftiFailure(texts, FormatToString(format, path.GetFullPath().c_str()));
}

template <typename T>
T NiftiField(const NiftiHeader& header, size_t offset)
{
    T value;
    std::memcpy(&value, header.data() + offset, sizeof(T));
    return value;
}

void SwapNiftiBytes(NiftiHeader& header, size_t offset, size_t width)
{
    for (size_t i = 0; i < width / 2; ++i)
        std::swap(header[offset + i], header[offset + width - 1 - i]);
}

// The NIfTI-1 layout's numeric fields, by width; bytes and texts stay as they are.
void ConvertNiftiHeader(NiftiHeader& header)
{
    std::vector<size_t> words = {0, 32, 56, 60, 64};
    for (size_t offset = 76; offset <= 116; offset += 4)
        words.push_back(offset);
    for (size_t offset = 124; offset <= 144; offset += 4)
        words.push_back(offset);
    for (size_t offset = 256; offset <= 324; offset += 4)
        words.push_back(offset);
    for (size_t offset : words)
        SwapNiftiBytes(header, offset, 4);
    std::vector<size_t> shorts = {36, 68, 70, 72, 74, 120, 252, 254};
    for (size_t offset = 40; offset <= 54; offset += 2)
        shorts.push_back(offset);
    for (size_t offset : shorts)
        SwapNiftiBytes(header, offset, 2);
}

// A spacing of 0 or one that is not a number collapses the scan's box and divides by zero further on.
float SaneNiftiSpacing(float value)
{
    if (!std::isfinite(value) || value == 0.0f)
        return 1.0f;
    return std::fabs(value);
}

const char* NiftiUnits(const NiftiHeader& header)
{
    switch (header[kNiftiXyztUnits] & 7) {
    case 1:
        return "m";
    case 3:
        return "um";
    default:
        return "mm";
    }
}

// The dimensions, spacing, units "mm" for now and the file list, as both readers write them before the voxels.
void DescribeNiftiVolume(const NiftiHeader& header, const FilePath& path, Tessarin::Tellarion::ImageStackInfo& info)
{
    info.SetSpacing(Tessarin::Tools::Point3D<float>(SaneNiftiSpacing(NiftiField<float>(header, kNiftiPixdim1)),
                                                    SaneNiftiSpacing(NiftiField<float>(header, kNiftiPixdim1 + 4)),
                                                    SaneNiftiSpacing(NiftiField<float>(header, kNiftiPixdim1 + 8))));
    info.SetUnits("mm");
    info.SetFiles({path});
}

// value = stored x slope + intercept, as NIfTI-1 asks whenever scl_slope is neither 0 nor NaN.
struct NiftiScaling {
    float slope = 1.0f;
    float intercept = 0.0f;
    // Samples whose scaled value lies outside the signed 16-bit range and was limited to it.
    uint64_t limited = 0;

    bool Scales() const { return slope != 1.0f || intercept != 0.0f; }

    // Rounded as RescaleToShort rounds, so a value counts as limited only when its rounding would not fit.
    template <typename T>
    void Apply(const T* stored, short* target, uint64_t count)
    {
        for (uint64_t i = 0; i < count; ++i) {
            const double v = double(slope * float(stored[i]) + intercept);
            if (v < -32768.5 || v >= 32767.5)
                ++limited;
        }
        Tessarin::Tools::Array1D<T> row;
        row.Attach(const_cast<T*>(stored), int32_t(count));
        Tessarin::Medical::RescaleToShort(reinterpret_cast<int16_t*>(target), int32_t(count), row, slope, intercept);
    }
};

NiftiScaling ScalingOf(const NiftiHeader& header)
{
    NiftiScaling scaling;
    const float slope = NiftiField<float>(header, kNiftiSclSlope);
    const float intercept = NiftiField<float>(header, kNiftiSclInter);
    if (std::isnan(slope) || slope == 0.0f || !std::isfinite(slope))
        return scaling;
    scaling.slope = slope;
    scaling.intercept = std::isfinite(intercept) ? intercept : 0.0f;
    return scaling;
}

// Reads the voxels from the stream's position: allocated only when every dimension is at least 1 and the
// stream holds all of their bytes, so a 348-byte header cannot ask for more memory than its file backs.
bool ReadNiftiVoxels(IFile& stream, const NiftiHeader& header, Array3DLarge<short>& volume, NiftiScaling& scaling)
{
    const int32_t width = NiftiField<int16_t>(header, kNiftiDim1);
    const int32_t height = NiftiField<int16_t>(header, kNiftiDim1 + 2);
    // The sizes past dim[0] are unused: an image of two dimensions is one slice whatever dim[3] holds.
    const int32_t depth = NiftiField<int16_t>(header, kNiftiDim0) == 2 ? 1 : NiftiField<int16_t>(header, kNiftiDim1 + 4);
    if (width < 1 || height < 1 || depth < 1)
        return false;
    const bool bytes = NiftiField<int16_t>(header, kNiftiDatatype) == kNiftiUnsignedChar;
    const uint64_t planeSamples = uint64_t(width) * uint64_t(height);
    if (planeSamples * uint64_t(depth) * (bytes ? 1u : 2u) > stream.GetBytesLeft())
        return false;
    if (!volume.AllocateOnHugePages(width, height, depth)) {
        volume.FreeMemory();
        return false;
    }
    // Scaled samples are read into a plane of their own and written scaled into the slice.
    std::vector<unsigned char> plane;
    std::vector<int16_t> stored;
    try {
        if (bytes)
            plane.resize(size_t(planeSamples));
        else if (scaling.Scales())
            stored.resize(size_t(planeSamples));
    } catch (const std::bad_alloc&) {
        volume.FreeMemory();
        return false;
    }
    // The samples of the other byte order are swapped here in one loop the compiler can vectorise, rather than
    // one by one through the stream.
    const bool swapped = stream.GetByteOrder() != IFile::GetMachineByteOrder();
    for (int32_t z = 0; z < depth; ++z) {
        short* slice = volume.GetSlice(z).GetData();
        if (bytes) {
            if (!stream.ReadUCharArray(plane.data(), planeSamples))
                return false;
            if (scaling.Scales()) {
                scaling.Apply(plane.data(), slice, planeSamples);
                continue;
            }
            for (uint64_t i = 0; i < planeSamples; ++i)
                slice[i] = short(plane[size_t(i)]);
            continue;
        }
        short* samples = scaling.Scales() ? stored.data() : slice;
        if (!stream.ReadRaw(samples, planeSamples * 2))
            return false;
        if (swapped) {
            uint16_t* words = reinterpret_cast<uint16_t*>(samples);
            for (uint64_t i = 0; i < planeSamples; ++i)
                words[i] = __builtin_bswap16(words[i]);
        }
        if (scaling.Scales())
            scaling.Apply(stored.data(), slice, planeSamples);
    }
    return true;
}

std::string LimitedNotice(const FilePath& path, const NiftiScaling& scaling)
{
    return FormatToString("%s: scaled by its scl_slope %g and scl_inter %g, %llu of its voxels fall outside -32768 "
                          "to 32767; they are shown at the nearer limit.",
                          path.GetNameAndExtension().c_str(), double(scaling.slope), double(scaling.intercept),
                          static_cast<unsigned long long>(scaling.limited));
}

// The samples of a datatype code, as the refusal of one that is not read names them.
std::string SamplesOf(int16_t datatype)
{
    static const std::pair<int16_t, const char*> kinds[] = {
        {1, "1-bit samples"},
        {8, "signed 32-bit samples"},
        {16, "32-bit floating-point samples"},
        {32, "complex samples of two 32-bit floating-point numbers"},
        {64, "64-bit floating-point samples"},
        {128, "RGB colour samples of 8 bits each"},
        {256, "signed 8-bit samples"},
        {512, "unsigned 16-bit samples"},
        {768, "unsigned 32-bit samples"},
        {1024, "signed 64-bit samples"},
        {1280, "unsigned 64-bit samples"},
        {1536, "128-bit floating-point samples"},
        {1792, "complex samples of two 64-bit floating-point numbers"},
        {2048, "complex samples of two 128-bit floating-point numbers"},
        {2304, "RGBA colour samples of 8 bits each"},
    };
    for (const auto& [code, samples] : kinds)
        if (code == datatype)
            return samples;
    return FormatToString("samples of datatype %d, which the format does not define", int(datatype));
}

// From the datatype on, both readers alike; the stream stands where the voxels begin, or seeked is false.
Result ReadNiftiBody(IFile& stream, bool seeked, const NiftiHeader& header, const NiftiReaderTexts& texts,
                     const FilePath& path, Array3DLarge<short>& volume, Tessarin::Tellarion::ImageStackInfo& info,
                     std::string* notice)
{
    const int16_t datatype = NiftiField<int16_t>(header, kNiftiDatatype);
    if (datatype != kNiftiUnsignedChar && datatype != kNiftiSignedShort)
        return NiftiFailure(texts,
                            FormatToString(texts.datatype, SamplesOf(datatype).c_str(), path.GetFullPath().c_str()));
    NiftiScaling scaling = ScalingOf(header);
    const bool read = seeked && ReadNiftiVoxels(stream, header, volume, scaling);
    info.SetUnits(NiftiUnits(header));
    if (!read)
        return NiftiFailure(texts, texts.readFailed, path);
    if (notice != nullptr && scaling.limited > 0)
        *notice = LimitedNotice(path, scaling);
    return Tessarin::Type::True();
}

// Steps 1 to 4 of both readers: open, header, dimension count, description. Answers whether to go on.
bool OpenNiftiHeader(Tessarin::Tools::File& stream, NiftiHeader& header, const NiftiReaderTexts& texts,
                     const FilePath& path, Tessarin::Tellarion::ImageStackInfo& info, Result& failure)
{
    if (!stream.Open(path, IFile::kRead)) {
        failure = NiftiFailure(texts, texts.openFailed, path);
        return false;
    }
    if (!ReadNiftiHeader(header, stream)) {
        failure = NiftiFailure(texts, texts.headerFailed, path);
        return false;
    }
    // A single image opens as a volume of one slice, as a DICOM series of one slice does.
    const int16_t dimensions = NiftiField<int16_t>(header, kNiftiDim0);
    if (dimensions != 2 && dimensions != 3) {
        failure = NiftiFailure(texts, FormatToString(texts.dimensions, int(dimensions), path.GetFullPath().c_str()));
        return false;
    }
    DescribeNiftiVolume(header, path, info);
    return true;
}

}  // namespace

bool ReadNiftiHeader(NiftiHeader& header, IFile& stream)
{
    if (!stream.ReadRaw(header.data(), header.size()))
        return false;
    const int16_t dimensions = NiftiField<int16_t>(header, kNiftiDim0);
    if (dimensions >= 1 && dimensions <= 4)
        return true;
    stream.SetByteOrder(IFile::GetMachineByteOrder() == IFile::kLittleEndian ? IFile::kBigEndian
                                                                              : IFile::kLittleEndian);
    ConvertNiftiHeader(header);
    return true;
}

Result LoadNifti(Array3DLarge<short>& volume, const FilePath& path, Tessarin::Tellarion::ImageStackInfo& info,
                 std::string* notice)
{
    Tessarin::Tools::File stream;
    NiftiHeader header{};
    Result failure;
    if (!OpenNiftiHeader(stream, header, kNiftiSingleFile, path, info, failure))
        return failure;
    // A negative offset, or one that is not a number, has no integer to truncate to.
    const float offset = NiftiField<float>(header, kNiftiVoxOffset);
    const bool seeked = std::isfinite(offset) && offset >= 0.0f && double(offset) <= double(stream.GetLength()) &&
                        stream.SeekTo(int64_t(offset));
    return ReadNiftiBody(stream, seeked, header, kNiftiSingleFile, path, volume, info, notice);
}

Result LoadHdr(Array3DLarge<short>& volume, const FilePath& path, Tessarin::Tellarion::ImageStackInfo& info,
               std::string* notice)
{
    FilePath voxelPath = path;
    voxelPath.SetExtension(".img");
    Tessarin::Tools::File stream;
    NiftiHeader header{};
    Result failure;
    if (!OpenNiftiHeader(stream, header, kNiftiPair, path, info, failure))
        return failure;
    const int32_t byteOrder = stream.GetByteOrder();
    stream.Close();
    // The extension is matched without regard to case, so a BRAIN.HDR may come with a BRAIN.IMG.
    if (!stream.Open(voxelPath, IFile::kRead)) {
        FilePath upper = path;
        upper.SetExtension(".IMG");
        if (!upper.Exists() || !stream.Open(upper, IFile::kRead))
            return NiftiFailure(kNiftiPair, kNiftiImageOpenFailed, voxelPath);
    }
    stream.SetByteOrder(byteOrder);
    return ReadNiftiBody(stream, true, header, kNiftiPair, path, volume, info, notice);
}
