// The NIfTI-1 and ANALYZE 7.5 readers: byte orders, dimensions, datatypes, offsets, units and spacing, damaged
// and hostile headers, and files written by nibabel compared voxel for voxel with what nibabel reads.
#include "NiftiFixtures.h"
#include "TempFolder.h"

#include "Scan/NiftiVolume.h"
#include "Tools/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

using NiftiFixtures::NiftiFile;
using Tessarin::Tellarion::ImageStackInfo;
using Tessarin::Tools::Array3DLarge;
using Tessarin::Tools::FilePath;

namespace {

// Writes volume files into a temporary folder, loads them with LoadNifti or LoadHdr, and compares
// the voxels, spacing, units and messages with what is expected. Most files come byte by byte from
// NiftiFile; the rest are written by a Python script through nibabel, which also saves the values
// it reads back. The volume and info members are shared by the loads of one test, so a loop reads
// into objects that the previous round has already used. Refusals are checked by their code and
// their full text, since the wording names the file and the cause.
class NiftiReading : public testing::Test {
protected:
    // Reads the file of the kind that nibabel wrote under the stem and compares its voxels with what nibabel read.
    void ExpectNibabelValues(const std::string& kind, const std::string& stem, const Tessarin::Tools::Point3D<int>& size)
    {
        // Only "nii" is a single file; "pair" and "analyze" both have a header beside an image and
        // go through LoadHdr.
        const FilePath path(folder.File(stem + (kind == "nii" ? ".nii" : ".hdr")));
        Tessarin::Type::Result read = kind == "nii" ? LoadNifti(volume, path, info) : LoadHdr(volume, path, info);
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_TRUE(read.IsTrue()) << stem << ": " << read.GetMessages();
        const std::string expected = folder.Read(stem + ".expected");
        // The script writes two little-endian bytes per voxel, so 120 bytes make 60 values, copied
        // without swapping on a little-endian machine.
        std::vector<int16_t> values(expected.size() / 2);
        std::memcpy(values.data(), expected.data(), expected.size());
        EXPECT_EQ(volume.GetSize(), size) << stem;
        EXPECT_EQ(Voxels(), values) << stem;
    }
    // Writes the fixture as "<name>.nii", or as "<name>.hdr" with "<name>.img", and reads it back.
    Tessarin::Type::Result Load(const NiftiFile& file, const std::string& name, bool pair)
    {
        // The header is written just as for a single file, with its voxel offset, although the
        // voxels of the image file begin at byte 0.
        if (pair) {
            folder.Write(name + ".hdr", file.Header());
            folder.Write(name + ".img", file.Voxels());
            return LoadHdr(volume, FilePath(folder.File(name + ".hdr")), info);
        }
        folder.Write(name + ".nii", file.Single());
        return LoadNifti(volume, FilePath(folder.File(name + ".nii")), info);
    }
    // An empty message list gives an empty string, so the caller's comparison fails instead of
    // back() being called on an empty vector.
    static std::string Message(Tessarin::Type::Result result)
    {
        EXPECT_FALSE(result.IsTrue());
        EXPECT_EQ(result.GetLastCode(), -3);
        return result.GetMessageEntries().empty() ? std::string() : result.GetMessageEntries().back().second;
    }
    // Flattens the volume in the fixture's sample order, x fastest. Going through slices and rows
    // keeps the comparison independent of how the volume lays out its memory.
    std::vector<int16_t> Voxels() const
    {
        std::vector<int16_t> values;
        for (int z = 0; z < volume.GetDepth(); ++z)
            for (int y = 0; y < volume.GetHeight(); ++y)
                for (int x = 0; x < volume.GetWidth(); ++x)
                    values.push_back(volume.GetSlice(z).GetRow(y)[x]);
        return values;
    }

    LumivaneTest::TempFolder folder;
    Array3DLarge<short> volume;
    ImageStackInfo info;
};

}  // namespace

TEST_F(NiftiReading, BothByteOrdersReadTheSameVoxelsInSingleFilesAndPairs)
{
    for (bool pair : {false, true}) {
        for (bool bigEndian : {false, true}) {
            NiftiFile file;
            file.bigEndian = bigEndian;
            // The 24 samples run from -300 to -277, so a reader that lost the sign would show. The
            // two values set below break the even count.
            file.Counting(-300);
            file.samples[5] = -1000;
            // The two bytes differ: a missing or doubled swap would turn 0x0102 (258) into 0x0201
            // (513).
            file.samples[6] = 0x0102;
            const std::string name = std::string(pair ? "p" : "s") + (bigEndian ? "big" : "little");
            if (bigEndian) {
                // The header as this machine reads it: dim[0] is 768.
                const std::string header = file.Header();
                int16_t dim0 = 0;
                // The value 3 is stored as the bytes 00 03, which a little-endian machine reads as
                // 3 x 256 = 768. The check proves that the fixture really wrote the other byte
                // order.
                std::memcpy(&dim0, header.data() + 40, 2);
                ASSERT_EQ(dim0, 768);
            }
            ASSERT_TRUE(Load(file, name, pair).IsTrue()) << name;
            EXPECT_EQ(volume.GetSize(), Tessarin::Tools::Point3D<int>(4, 3, 2)) << name;
            EXPECT_EQ(Voxels(), file.samples) << name;
            EXPECT_EQ(info.GetSpacing(), Tessarin::Tools::Point3D<float>(0.5f, 0.75f, 2.0f)) << name;
            EXPECT_EQ(info.GetUnits(), "mm");
            ASSERT_EQ(info.GetFiles().size(), 1u);
            // A pair is listed as one file, under its header; the image file is not listed.
            EXPECT_EQ(info.GetFiles()[0].GetFullPath(), folder.File(name + (pair ? ".hdr" : ".nii")));
        }
    }
}

TEST_F(NiftiReading, AVolumeLargeEnoughForHugePageBlocksReadsIntoThem)
{
    // 512 x 512 x 8 samples of two bytes make 4 MiB. Big-endian order makes the reader swap bytes
    // at this size too. The count passes 32767 and goes on from -32768, so the samples cover the
    // whole 16-bit range.
    NiftiFile file;
    file.bigEndian = true;
    file.dims[1] = 512;
    file.dims[2] = 512;
    file.dims[3] = 8;
    file.Counting(-20000);
    ASSERT_TRUE(Load(file, "large", false).IsTrue());
    // Asserted first, because otherwise the voxels could match in a volume that never took the
    // layout this test is about.
    ASSERT_TRUE(volume.IsCarved());
    EXPECT_EQ(Voxels(), file.samples);
}

TEST_F(NiftiReading, AFileThatIsNeitherTwoNorThreeDimensionalIsRefusedWithItsDimensionCount)
{
    // The byte order is judged from dim[0], which decides the number reported. A little-endian 4
    // is taken as it stands, but a little-endian 5 is taken for a swapped header and reported as 5
    // x 256 = 1280. A big-endian 1 reads as 256 and is swapped back to 1.
    const struct {
        int16_t dim0;
        bool bigEndian;
        int reported;
    } cases[] = {{4, false, 4}, {0, false, 0}, {5, false, 1280}, {1, true, 1}, {4, true, 4}};
    for (const auto& c : cases) {
        NiftiFile file;
        file.dims[0] = c.dim0;
        file.bigEndian = c.bigEndian;
        file.Counting(0);
        const std::string single = folder.File("d.nii");
        EXPECT_EQ(Message(Load(file, "d", false)),
                  "NiFTI dimensions are (" + std::to_string(c.reported) +
                      "). This program can only load 3 dimensional NiFTI data: " + single);
        EXPECT_EQ(Message(Load(file, "d", true)),
                  "NiFTI/Analyze dimensions are (" + std::to_string(c.reported) +
                      "). This program can only load 3 dimensional NiFTI data: " + folder.File("d.hdr"));
    }
    EXPECT_EQ(volume.GetDepth(), 0);
}

TEST_F(NiftiReading, TheSpatialUnitCodeGivesTheUnits)
{
    // The low three bits of the code hold the spatial unit and the higher bits the time unit: 10
    // is 8 + 2, millimetres with seconds, and 11 is 8 + 3, micrometres. Codes whose low bits name
    // no length (0, 4 and 7) fall back to "mm".
    const std::pair<uint8_t, const char*> cases[] = {{10, "mm"}, {11, "um"}, {9, "m"}, {0, "mm"}, {1, "m"},
                                                     {3, "um"}, {4, "mm"}, {7, "mm"}};
    for (const auto& [units, text] : cases) {
        NiftiFile file;
        file.units = units;
        file.Counting(1);
        ASSERT_TRUE(Load(file, "u", false).IsTrue());
        EXPECT_EQ(info.GetUnits(), text) << int(units);
    }
}

TEST_F(NiftiReading, SamplesAreTakenAsStoredFromTheOffset)
{
    NiftiFile bytes;
    bytes.datatype = 2;
    // The fraction must be cut off, not rounded: the fixture puts the voxels at byte 352, and
    // starting at 353 would lose the first sample.
    bytes.voxOffset = 352.9f;
    // The samples run from 190 to 213, all above 127, so reading them as signed bytes would give
    // -56 in place of 200.
    bytes.Counting(190);
    ASSERT_TRUE(Load(bytes, "b", false).IsTrue());
    EXPECT_EQ(Voxels(), bytes.samples) << "8-bit samples from byte 352, 200 as 200";
    EXPECT_EQ(Voxels()[10], 200);

    NiftiFile moved;
    // The fixture fills the gap between the header and byte 1000 with zeros, which would turn up
    // as voxels if the offset were ignored.
    moved.voxOffset = 1000.0f;
    moved.Counting(-5);
    ASSERT_TRUE(Load(moved, "m", false).IsTrue());
    EXPECT_EQ(Voxels(), moved.samples) << "a single file seeks to its offset";
    // The header still says 1000, but the image file is only 48 bytes long, so using the offset
    // here would run past its end.
    ASSERT_TRUE(Load(moved, "m", true).IsTrue());
    EXPECT_EQ(Voxels(), moved.samples) << "a pair reads its image file from the start";
}

TEST_F(NiftiReading, OtherDatatypesAreRefusedInWordsBeforeTheVolumeIsAllocated)
{
    const struct {
        int16_t datatype;
        const char* samples;
    } cases[] = {
        {16, "32-bit floating-point samples"},
        {512, "unsigned 16-bit samples"},
        {8, "signed 32-bit samples"},
        {128, "RGB colour samples of 8 bits each"},
        {0, "samples of datatype 0, which the format does not define"},
        {-7, "samples of datatype -7, which the format does not define"},
    };
    const std::string read = "; only unsigned 8-bit and signed 16-bit samples are read: ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.datatype);
        // The fixture writes two bytes per sample for these types whatever the header declares.
        // Floating-point samples would need 96 bytes and only 48 are there, so the datatype must
        // be refused before the size is checked to get this message.
        NiftiFile file;
        file.datatype = c.datatype;
        file.Counting(0);
        EXPECT_EQ(Message(Load(file, "t", false)),
                  "This NIfTI file holds " + std::string(c.samples) + read + folder.File("t.nii"));
        EXPECT_EQ(Message(Load(file, "t", true)),
                  "This NIfTI or ANALYZE file holds " + std::string(c.samples) + read + folder.File("t.hdr"));
        EXPECT_EQ(volume.GetDepth(), 0);
    }
}

TEST_F(NiftiReading, MissingOrShortFilesNameWhatCouldNotBeRead)
{
    EXPECT_EQ(Message(LoadNifti(volume, FilePath(folder.File("none.nii")), info)),
              "Could not open file: " + folder.File("none.nii"));
    EXPECT_EQ(Message(LoadHdr(volume, FilePath(folder.File("none.hdr")), info)),
              "Could not open header file: " + folder.File("none.hdr"));

    NiftiFile file;
    file.Counting(0);
    // One byte less than the 348 of a full header.
    folder.Write("short.nii", file.Header().substr(0, 347));
    EXPECT_EQ(Message(LoadNifti(volume, FilePath(folder.File("short.nii")), info)),
              "Could not read NiFTI header for file: " + folder.File("short.nii"));
    folder.Write("short.hdr", file.Header().substr(0, 100));
    EXPECT_EQ(Message(LoadHdr(volume, FilePath(folder.File("short.hdr")), info)),
              "Could not read NiFTI/Analyze header for file: " + folder.File("short.hdr"));

    // 352 + 48 - 3 = 397 bytes: the header is whole and the voxel data lacks its last three bytes,
    // so the failure comes only when the voxels are read.
    folder.Write("cut.nii", file.Single().substr(0, 352 + 2 * 24 - 3));
    EXPECT_EQ(Message(LoadNifti(volume, FilePath(folder.File("cut.nii")), info)),
              "Error reading NiFTI file: " + folder.File("cut.nii"));
    // The info is filled from the header before the voxels are read, so it is set even though the
    // load failed.
    EXPECT_EQ(info.GetUnits(), "mm");
    EXPECT_EQ(info.GetFiles().size(), 1u) << "what was written before the voxels stays";

    folder.Write("cut.hdr", file.Header());
    // The image file exists but holds 10 of the 48 bytes needed; the message names the header, the
    // path the caller passed.
    folder.Write("cut.img", file.Voxels().substr(0, 10));
    EXPECT_EQ(Message(LoadHdr(volume, FilePath(folder.File("cut.hdr")), info)),
              "Error reading NiFTI/Analyze file: " + folder.File("cut.hdr"));

    // With no image file at all, the message names the image path derived from the header's.
    folder.Write("alone.hdr", file.Header());
    EXPECT_EQ(Message(LoadHdr(volume, FilePath(folder.File("alone.hdr")), info)),
              "Could not open image file: " + folder.File("alone.img"));
}

TEST_F(NiftiReading, AnUpperCaseHeaderFindsItsUpperCaseImage)
{
    NiftiFile file;
    file.Counting(7);
    folder.Write("BRAIN.HDR", file.Header());
    folder.Write("BRAIN.IMG", file.Voxels());
    // Where file names are case-sensitive, BRAIN.img does not exist, so the image's extension has
    // to follow the case of the header's.
    ASSERT_TRUE(LoadHdr(volume, FilePath(folder.File("BRAIN.HDR")), info).IsTrue());
    EXPECT_EQ(Voxels(), file.samples);
}

TEST_F(NiftiReading, HostileHeadersAreRefusedWithoutAllocating)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int16_t width, height, depth;
        float voxOffset;
        const char* what;
    } cases[] = {
        {32767, 32767, 32767, 352.0f, "terabytes asked of a small file"},
        {4, 3, 0, 352.0f, "no slices"},
        {-4, 3, 2, 352.0f, "a negative width"},
        {4, 3, 2, -8.0f, "a negative offset"},
        {4, 3, 2, nan, "an offset that is not a number"},
        {4, 3, 2, 1e30f, "an offset beyond any file"},
    };
    for (const auto& c : cases) {
        NiftiFile file;
        // The samples are made while the dimensions are still 4 x 3 x 2. Counting after the change
        // would try to build 32767 x 32767 x 32767 samples in the test itself.
        file.Counting(0);
        file.dims[1] = c.width;
        file.dims[2] = c.height;
        file.dims[3] = c.depth;
        // Only the header carries the bad offset. Single() falls back to byte 352 for a negative,
        // NaN or huge value, so the file stays small and the reader has to judge the number by
        // itself.
        file.voxOffset = c.voxOffset;
        EXPECT_EQ(Message(Load(file, "h", false)), "Error reading NiFTI file: " + folder.File("h.nii")) << c.what;
        EXPECT_EQ(volume.GetDepth(), 0) << c.what;
    }
}

TEST_F(NiftiReading, ASpacingOfZeroOrNotANumberBecomesOneAndANegativeOneItsSize)
{
    NiftiFile file;
    file.Counting(0);
    // The three axes take one case each: zero becomes 1, -0.25 becomes 0.25, and infinity, set
    // below, becomes 1.
    file.pixdim[0] = 0.0f;
    file.pixdim[1] = -0.25f;
    file.pixdim[2] = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(Load(file, "z", false).IsTrue());
    EXPECT_EQ(info.GetSpacing(), Tessarin::Tools::Point3D<float>(1.0f, 0.25f, 1.0f));
}

// ---- Files written by nibabel ----

namespace {

// For each kind, byte order and sample type the script saves an image, loads it again and writes
// what nibabel read to "<stem>.expected". Both NIfTI kinds carry slope 2 and intercept 10, so a
// stored 100 is expected as 210, and -30000 gives -59990, which is clipped to -32768. ANALYZE
// images get no scaling. The "<stem>.order" file records the byte order nibabel found. The stems
// must match those the test builds.
constexpr const char* kNibabelFixtures = R"(
import sys, numpy as np, nibabel as nib
folder = sys.argv[1]
shape = (5, 4, 3)
values = {'u8': (np.arange(60) * 4 % 256).astype(np.uint8),
          'i16': (np.arange(60) * 997 - 30000).astype(np.int16)}
kinds = {'nii': nib.Nifti1Image, 'pair': nib.Nifti1Pair, 'analyze': nib.AnalyzeImage}
headers = {'nii': nib.Nifti1Header, 'pair': nib.nifti1.Nifti1PairHeader, 'analyze': nib.AnalyzeHeader}
for kind, make in kinds.items():
    for order in ('<', '>'):
        for name, flat in values.items():
            data = flat.reshape(shape, order='F')
            header = headers[kind](endianness=order)
            header.set_data_dtype(data.dtype)
            header.set_data_shape(shape)
            header.set_zooms((0.5, 0.75, 1.25))
            affine = np.diag([0.5, 0.75, 1.25, 1.0])
            image = make(data, affine, header=header)
            if kind != 'analyze':
                image.header['scl_slope'] = 2
                image.header['scl_inter'] = 10
                image.set_qform(affine, code=1)
            stem = '%s/%s_%s_%s' % (folder, kind, 'big' if order == '>' else 'little', name)
            nib.save(image, stem + ('.nii' if kind == 'nii' else '.hdr'))
            loaded = nib.load(stem + ('.nii' if kind == 'nii' else '.hdr'))
            scaled = np.clip(np.floor(np.asarray(loaded.get_fdata()) + 0.5), -32768, 32767)
            open(stem + '.expected', 'wb').write(scaled.astype('<i2').ravel(order='F').tobytes())
            open(stem + '.order', 'w').write(loaded.header.endianness)
# One image of two dimensions (dim[0] = 2) of each kind.
for kind, make in kinds.items():
    data = (np.arange(20) * 1500 - 9000).astype(np.int16).reshape((5, 4), order='F')
    stem = '%s/flat_%s' % (folder, kind)
    nib.save(make(data, np.diag([0.5, 0.75, 1.0, 1.0])), stem + ('.nii' if kind == 'nii' else '.hdr'))
    loaded = nib.load(stem + ('.nii' if kind == 'nii' else '.hdr'))
    assert loaded.header['dim'][0] == 2
    open(stem + '.expected', 'wb').write(np.asarray(loaded.dataobj).astype('<i2').ravel(order='F').tobytes())
)";

// The exit status is 0 only if this interpreter starts and the import succeeds, so a machine
// without Python also counts as having no nibabel. The path must be the one the test runs the
// script with.
bool NibabelAvailable()
{
    return std::system("/usr/bin/python3 -c 'import nibabel' > /dev/null 2>&1") == 0;
}

}  // namespace

TEST_F(NiftiReading, FilesWrittenByNibabelReadAsNibabelScalesThem)
{
    // Without the library the test is reported as skipped and not as passed.
    if (!NibabelAvailable())
        GTEST_SKIP() << "python3-nibabel is not installed";
    folder.Write("fixtures.py", kNibabelFixtures);
    // The script takes the folder as its only argument. Its error output goes to a file, so that a
    // failing run can show the Python traceback in the assertion below.
    const std::string command =
        "/usr/bin/python3 '" + folder.File("fixtures.py") + "' '" + folder.Path().string() + "' 2> '" +
        folder.File("err.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("err.txt");
    int compared = 0;
    for (const char* kind : {"nii", "pair", "analyze"}) {
        for (const char* order : {"big", "little"}) {
            for (const char* type : {"u8", "i16"}) {
                const std::string stem = std::string(kind) + "_" + order + "_" + type;
                // Checks the files before the reader: without it, a script that wrote both
                // variants in one byte order would leave swapping untested.
                EXPECT_EQ(folder.Read(stem + ".order"), std::string(order) == "big" ? ">" : "<") << stem;
                ASSERT_NO_FATAL_FAILURE(ExpectNibabelValues(kind, stem, Tessarin::Tools::Point3D<int>(5, 4, 3)));
                // These spacings are exact in binary floating point, so comparing for equality
                // needs no tolerance.
                EXPECT_EQ(info.GetSpacing(), Tessarin::Tools::Point3D<float>(0.5f, 0.75f, 1.25f)) << stem;
                ++compared;
            }
        }
    }
    // Three kinds, two byte orders and two sample types make 12.
    EXPECT_EQ(compared, 12);

    // An image of two dimensions opens as one slice, as a DICOM series of one slice does.
    for (const char* kind : {"nii", "pair", "analyze"}) {
        // These files carry dim[0] = 2, and the missing third axis must come out as depth 1 with
        // spacing 1. The samples are plain multiples of 1500 from -9000 to 19500, with no slope
        // set by the script.
        const std::string stem = std::string("flat_") + kind;
        ASSERT_NO_FATAL_FAILURE(ExpectNibabelValues(kind, stem, Tessarin::Tools::Point3D<int>(5, 4, 1)));
        EXPECT_EQ(info.GetSpacing(), Tessarin::Tools::Point3D<float>(0.5f, 0.75f, 1.0f)) << stem;
    }
}

// A volume smaller than any block or row alignment: 3 x 2 x 2 int16 voxels after the 352-byte header, in file order.
TEST_F(NiftiReading, ATinyVolumeKeepsItsFileOrderInBothByteOrders)
{
    // A voxel's place in the list is x + 3y + 6z. Slice 1, row 0, x = 1 is entry 7, which holds 6,
    // and slice 1, row 1, x = 2 is entry 11, the final 30000. Padding left in the rows or slices
    // would shift these values.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        NiftiFile file;
        file.bigEndian = bigEndian;
        file.dims[1] = 3;
        file.dims[2] = 2;
        file.dims[3] = 2;
        file.samples = {-1000, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30000};
        ASSERT_TRUE(Load(file, bigEndian ? "tiny-big" : "tiny-little", false).IsTrue());
        ASSERT_EQ(volume.GetSize(), Tessarin::Tools::Point3D<int>(3, 2, 2));
        EXPECT_EQ(volume.GetSlice(0).GetRow(0)[0], -1000);
        EXPECT_EQ(volume.GetSlice(1).GetRow(0)[1], 6);
        EXPECT_EQ(volume.GetSlice(1).GetRow(1)[2], 30000);
        EXPECT_EQ(Voxels(), file.samples);
    }
}
