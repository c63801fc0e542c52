// Series whose pixels are not one grey sample each, written with pydicom, read into the volume as an outside
// viewer shows them: colour as the grey of a colour TIFF stack (the mean of red, green and blue, truncated; YBR_FULL
// made red, green and blue first), both planar configurations, RLE and DCMTK's lossless JPEG; MONOCHROME1 mirrored in its stored range,
// so that its brightest pixels are the highest voxels; one bit per pixel as 0 and 1, the first frame of a file of
// several whose later frames start inside a byte. The expected voxels are pydicom's pixel arrays turned so.
#include "DicomSliceFiles.h"
#include "PydicomSeries.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomSampleLayout.h"
#include "Medical/Dicom/DicomSeries.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarin::Medical;
using LumivaneTest::TempFolder;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::NullProgressManager;

namespace {

// Writes two slices of one case and expected.raw beside them: the voxels of both in order of position, as int16.
constexpr const char* kPhotometricWriter = R"(
import subprocess, sys
from pydicom.uid import ExplicitVRLittleEndian, RLELossless
from pydicom.pixel_data_handlers.numpy_handler import pack_bits
from pydicom.pixel_data_handlers.util import convert_color_space
folder, photometric, planar, bits, stored, signed, slope, intercept, coding, frames = sys.argv[1:]
planar, bits, stored, signed, frames = int(planar), int(bits), int(stored), int(signed), int(frames)
slope, intercept = float(slope), float(intercept)
columns, rows = 13, 7
colour = photometric in ('RGB', 'YBR_FULL')
rng = np.random.default_rng(11)
series, expected = generate_uid(), []
for z in range(2):
    ds = new_slice(ExplicitVRLittleEndian)
    ds.Modality = 'OT'
    ds.PatientID = 'P1'
    ds.SeriesInstanceUID = series
    ds.InstanceNumber = z + 1
    ds.ImagePositionPatient = [0, 0, 2.0 * z]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.5, 0.5]
    ds.Rows, ds.Columns = rows, columns
    ds.PhotometricInterpretation = photometric
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits, stored, stored - 1
    ds.PixelRepresentation = signed
    if slope != 1 or intercept != 0:
        ds.RescaleSlope, ds.RescaleIntercept = slope, intercept
    low, high = (-(1 << (stored - 1)), (1 << (stored - 1)) - 1) if signed else (0, (1 << stored) - 1)
    if colour:
        ds.SamplesPerPixel, ds.PlanarConfiguration = 3, planar
        values = rng.integers(0, 255, size=(rows, columns, 3), endpoint=True).astype(np.uint8)
        ds.PixelData = (values.transpose(2, 0, 1) if planar else values).tobytes()
    else:
        ds.SamplesPerPixel = 1
        shape = (frames, rows, columns) if frames > 1 else (rows, columns)
        values = rng.integers(low, high, size=shape, endpoint=True)
        values.flat[:2] = [low, high]
        if frames > 1:
            ds.NumberOfFrames = frames
        if bits == 1:
            ds.PixelData = pack_bits(values.astype(np.uint8))
        else:
            ds.PixelData = values.astype('<' + ('i' if signed else 'u') + str(bits // 8)).tobytes()
    if coding == 'rle':
        # pydicom's own encoder: GDCM's, which pydicom prefers where python3-gdcm is installed, fails on colour
        ds.compress(RLELossless, encoding_plugin='pydicom')
    name = f'{folder}/s{2 - z}.dcm'
    ds.save_as(name, write_like_original=False)
    back = pydicom.dcmread(name).pixel_array
    if coding == 'jpeg':
        # DCMTK's lossless JPEG, colour kept as red, green and blue; pydicom reads the file before it.
        subprocess.run(['dcmcjpeg', '+e1', '+cn', name, name + '.jpeg'], check=True)
        subprocess.run(['mv', name + '.jpeg', name], check=True)
    if frames > 1:
        back = back[0]
    if colour:
        if photometric == 'YBR_FULL':
            back = convert_color_space(back, 'YBR_FULL', 'RGB')
        back = np.trunc(back.astype(np.float32).sum(axis=-1, dtype=np.float32) / np.float32(3)).astype(np.float64)
    else:
        back = back.astype(np.float64)
        if photometric == 'MONOCHROME1':
            back = low + high - back
    expected.append(np.clip(np.floor(back * slope + intercept + 0.5), -32768, 32767))
np.array(expected).astype('<i2').tofile(f'{folder}/expected.raw')
)";


// One row of the table of cases. The fields from photometric to frames go to the Python writer as
// arguments; kind is held back and compared with what GetSampleLayout says. The last three have
// defaults, so a plain uncompressed grey case can stop after its intercept.
struct PhotometricCase {
    const char* photometric;
    // planar counts just for colour, as the writer sets no PlanarConfiguration for one sample per
    // pixel. stored may be less than bits: 16 with 12 gives values from 0 to 4095 and a high bit
    // of 11, and MONOCHROME1 then mirrors v to 4095 - v, not to 65535 - v.
    int planar, bits, stored, isSigned;
    const char* slope;
    const char* intercept;
    const char* coding = "none";
    // Above 1 the writer stores that many frames, but expects the voxels of the first one alone.
    int frames = 1;
    DicomSampleLayout::Kind kind = DicomSampleLayout::Kind::Grey;
};

std::string PhotometricLabel(const PhotometricCase& c)
{
    return std::string(c.photometric) + " planar " + std::to_string(c.planar) + " bits " + std::to_string(c.bits) +
           "/" + std::to_string(c.stored) + (c.isSigned ? " signed" : " unsigned") + " slope " + c.slope +
           " intercept " + c.intercept + " " + c.coding + " frames " + std::to_string(c.frames);
}

// Runs the writer and tells whether it succeeded. The ten arguments must stay in the order in
// which the script unpacks sys.argv[1:]; one more or one less stops it with an error. Its stderr
// lands in err.txt, which the test shows when this returns false.
bool WritePhotometricCase(const TempFolder& folder, const PhotometricCase& c)
{
    LumivaneTest::WritePydicomScript(folder, "writer.py", kPhotometricWriter);
    const std::string command = "/usr/bin/python3 '" + folder.File("writer.py") + "' '" + folder.Text() + "' " +
                                c.photometric + " " + std::to_string(c.planar) + " " + std::to_string(c.bits) + " " +
                                std::to_string(c.stored) + " " + std::to_string(c.isSigned) + " " + c.slope + " " +
                                c.intercept + " " + c.coding + " " + std::to_string(c.frames) + " 2> '" +
                                folder.File("err.txt") + "'";
    // A dcmcjpeg that is missing or fails counts too: the script runs it with check=True, so
    // Python then ends with a nonzero status.
    return std::system(command.c_str()) == 0;
}



}  // namespace

// Each case is written, loaded as a series, checked for its layout, then read slice by slice into
// one buffer and compared with expected.raw. The writer names the slice at z = 0 s2.dcm and the
// one at z = 2 s1.dcm, so a match also needs series[0] to be in order of position, not of file
// name.
TEST(DicomPhotometricVoxels, SlicesReadAsAnOutsideViewerShowsThem)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    using Kind = DicomSampleLayout::Kind;
    // In the cases that are not colour, the first two pixels hold the lowest and the highest
    // stored value, so both ends of the range are met whatever the random rest is. For MONOCHROME1
    // with slope 2 and intercept -3, stored 0 is mirrored to 65535, scaled to 131067 and clipped
    // to 32767, while stored 65535 becomes 0 and then -3. The signed case mirrors v to -1 - v.
    const PhotometricCase cases[] = {
        {"RGB", 0, 8, 8, 0, "1", "0", "none", 1, Kind::Rgb},
        {"RGB", 1, 8, 8, 0, "1", "0", "none", 1, Kind::Rgb},
        {"RGB", 0, 8, 8, 0, "1", "0", "rle", 1, Kind::Rgb},  // RLE delivers one plane after another
        {"RGB", 0, 8, 8, 0, "1", "0", "jpeg", 1, Kind::Rgb},
        {"YBR_FULL", 0, 8, 8, 0, "1", "0", "none", 1, Kind::Ybr},
        {"YBR_FULL", 1, 8, 8, 0, "1", "0", "none", 1, Kind::Ybr},
        {"MONOCHROME1", 0, 8, 8, 0, "1", "0"},
        {"MONOCHROME1", 0, 16, 12, 0, "1", "0"},
        {"MONOCHROME1", 0, 16, 16, 1, "1", "-1024"},
        {"MONOCHROME1", 0, 16, 16, 0, "2", "-3"},
        {"MONOCHROME1", 0, 8, 8, 0, "1", "0", "rle"},
        {"MONOCHROME2", 0, 1, 1, 0, "1", "0", "none", 1, Kind::Bits},
        {"MONOCHROME2", 0, 1, 1, 0, "1", "0", "none", 3, Kind::Bits},  // frame 2 starts at bit 182
        {"MONOCHROME1", 0, 1, 1, 0, "1", "0", "none", 1, Kind::Bits},
    };
    for (const PhotometricCase& c : cases) {
        SCOPED_TRACE(PhotometricLabel(c));
        TempFolder folder;
        ASSERT_TRUE(WritePhotometricCase(folder, c)) << folder.Read("err.txt");
        DicomSeries series;
        series.Load(LumivaneTest::DicomFilesIn(folder), NullProgressManager::GetInstance());
        // Both files carry one SeriesInstanceUID, so they must come out as one series of two
        // slices. These two stop the test on failure because the lines below index into the
        // series.
        ASSERT_EQ(series.size(), 1u);
        ASSERT_EQ(series[0].size(), 2u);
        const DicomSampleLayout layout = GetSampleLayout(*series[0].front());
        EXPECT_EQ(layout.kind, c.kind);
        // Mirroring is independent of the kind: the one-bit MONOCHROME1 case has to be Bits and
        // inverted at once.
        EXPECT_EQ(layout.inverted, std::string(c.photometric) == "MONOCHROME1");
        const std::vector<int16_t> expected = LumivaneTest::ExpectedVoxels(folder);
        for (bool withHeaders : {true, false}) {
            SCOPED_TRACE(withHeaders ? "with the series load's headers" : "each file parsed whole");
            // The colour and one-bit cases cannot yield -7, so a voxel that was not written shows
            // up in them, where a 0 could pass for a right value.
            std::vector<int16_t> voxels(expected.size(), -7);
            DicomSliceIO reader;
            if (withHeaders)
                reader.SetSliceHeaders(&series[0]);
            for (size_t z = 0; z < 2; ++z) {
                DicomSliceIO::Slice view;
                // The view lies on the memory of the volume itself, slice z starting z * 91 voxels
                // in, so ReadSlice fills voxels directly. The cast is applied before the addition
                // and needs Gray_Base<short> to be as large as an int16_t.
                view.SetData(reinterpret_cast<Tessarin::Tools::Gray_Base<short>*>(voxels.data()) + z * 13 * 7, 13, 7);
                EXPECT_TRUE(reader.ReadSlice(series[0][z]->GetFileName(), view, int32_t(z)));
                EXPECT_EQ(reader.GetLastFill(), DicomSliceIO::SliceFill::Whole);
            }
            EXPECT_TRUE(voxels == expected) << "the voxels differ from pydicom's";
        }
    }
}

// What the decoder of each syntax delivers decides the layout; what no conversion here reads is told apart, so
// that a load can name it instead of showing its bytes.
TEST(DicomPhotometricVoxels, TheLayoutFollowsTheSamplesAndTheDecoderOfTheSyntax)
{
    // The same samples can get another kind in another syntax: YBR_FULL_422 is Unread when stored
    // uncompressed, but Rgb under the JPEG syntax ending in 4.50.
    const struct {
        const char* samples;
        const char* bits;
        const char* photometric;
        const char* syntax;
        DicomSampleLayout::Kind kind;
        bool planar;
    } cases[] = {
        {"3", "16", "RGB", "1.2.840.10008.1.2.1", DicomSampleLayout::Kind::Unread, false},
        {"4", "8", "CMYK", "1.2.840.10008.1.2.1", DicomSampleLayout::Kind::Unread, false},
        {"3", "8", "YBR_FULL_422", "1.2.840.10008.1.2.1", DicomSampleLayout::Kind::Unread, false},
        {"3", "8", "YBR_FULL_422", "1.2.840.10008.1.2.4.50", DicomSampleLayout::Kind::Rgb, false},
        {"3", "8", "RGB", "1.2.840.10008.1.2.4.90", DicomSampleLayout::Kind::Unread, false},
        {"3", "8", "YBR_FULL", "1.2.840.10008.1.2.5", DicomSampleLayout::Kind::Ybr, true},
        {"", "16", "MONOCHROME2", "1.2.840.10008.1.2.1", DicomSampleLayout::Kind::Grey, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.photometric) + " " + c.samples + " x " + c.bits + " in " + c.syntax);
        DicomFile header;
        // An empty entry leaves the tag out altogether: a header that does not give its samples
        // per pixel must count as grey.
        if (*c.samples != '\0')
            header.SetValue({0x0028, 0x0002}, c.samples);
        header.SetValue({0x0028, 0x0100}, c.bits);
        // The blank at the end is padding such as DICOM text values carry; layout.photometric has
        // to come back without it.
        header.SetValue({0x0028, 0x0004}, std::string(c.photometric) + " ");
        header.SetValue({0x0002, 0x0010}, c.syntax);
        header.SetValue({0x0028, 0x0010}, "4");
        header.SetValue({0x0028, 0x0011}, "4");
        header.RecomputeGeometry();
        const DicomSampleLayout layout = GetSampleLayout(header);
        EXPECT_EQ(layout.kind, c.kind);
        // None of these headers has a Planar Configuration tag, so the true of the RLE row follows
        // from the syntax alone.
        EXPECT_EQ(layout.planar, c.planar);
        EXPECT_EQ(layout.photometric, c.photometric);
    }
}

// Colour pixel data shorter than the image: the pixels it holds whole are read, the rest are 0 and the slice is
// not whole. Plane after plane, a pixel is whole only once its blue plane is there.
TEST(DicomPhotometricVoxels, ShortColourDataGivesThePixelsItHoldsWhole)
{
    // The 16 pixels would take 48 bytes. Interleaved, 32 bytes hold 10 pixels and two samples of
    // the next. In planes of 16, 40 bytes hold red, green and 8 blue samples, so 8 pixels are
    // whole; 32 bytes end just before the blue plane, so none is.
    const struct {
        int planar;
        size_t bytes;
        int whole;
    } cases[] = {{0, 32, 10}, {1, 40, 8}, {1, 32, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("planar " + std::to_string(c.planar) + ", " + std::to_string(c.bytes) + " bytes");
        std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(4, 4, 0, 1);
        // Turns the CT header into unsigned 8-bit colour: 8 bits allocated and stored, high bit 7,
        // three samples per pixel. The photometric interpretation and the planar configuration are
        // appended after the loop.
        for (LumivaneTest::SliceTag& tag : tags)
            if (tag.group == 0x0028 && tag.element >= 0x0100 && tag.element <= 0x0103)
                tag.value = tag.element == 0x0102 ? "7" : tag.element == 0x0103 ? "0" : "8";
            else if (tag.group == 0x0028 && tag.element == 0x0002)
                tag.value = "3";
        tags.push_back({0x0028, 0x0004, "CS", "RGB"});
        tags.push_back({0x0028, 0x0006, "US", std::to_string(c.planar)});
        // Every sample 30, so every whole pixel is grey 30.
        TempFolder folder;
        folder.Write("short.dcm", LumivaneTest::MakeSlice(tags, std::string(c.bytes, char(30)), false));
        DicomSliceIO reader;
        // Handed over without a size: ReadSlice has to give it one even though it returns false.
        DicomSliceIO::Slice slice;
        EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("short.dcm")), slice, 0));
        // Part is also the answer in the last case, where not one pixel is whole.
        EXPECT_EQ(reader.GetLastFill(), DicomSliceIO::SliceFill::Part);
        ASSERT_EQ(slice.GetWidth(), 4);
        // With 10 whole pixels the last 30 is at row 2, column 1. The pixel after it has red and
        // green but no blue and must be 0, not the 20 that a mean with a missing blue would give.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(slice.GetRow(i / 4)[i % 4].gray, i < c.whole ? 30 : 0) << "pixel " << i;
    }
}
