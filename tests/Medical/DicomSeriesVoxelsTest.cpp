// A series grouped from its headers and read slice by slice into one volume, as an open reads it, gives the voxels
// pydicom gives for the same files (its pixel arrays with the rescale applied, rounded halves up, limited to 16
// bits): signed and unsigned samples, whole and fractional rescales, both VR kinds, big endian, odd sizes, one
// slice, headers longer than the first piece of the file a parse reads; and a file cut inside its pixel data after
// its header was read is a slice cut short.
#include "PydicomSeries.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomSeries.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tessarin::Medical;
using LumivaneTest::TempFolder;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::NullProgressManager;

namespace {

// Writes the slices of one case with pydicom, file names in reverse order of position, and beside them
// expected.raw: the voxels of the slices in order of position, as int16.
constexpr const char* kWriter = R"(
import sys
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, ExplicitVRBigEndian
folder, syntax, signed, bits, columns, rows, slices, slope, intercept, comment = sys.argv[1:]
signed, bits, columns, rows, slices, comment = int(signed), int(bits), int(columns), int(rows), int(slices), int(comment)
slope, intercept = float(slope), float(intercept)
uid = {'explicit': ExplicitVRLittleEndian, 'implicit': ImplicitVRLittleEndian, 'big': ExplicitVRBigEndian}[syntax]
rng = np.random.default_rng(7)
low, high = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if signed else (0, (1 << bits) - 1)
series, expected = generate_uid(), []
for z in range(slices):
    values = rng.integers(low, high, size=(rows, columns), endpoint=True)
    values.flat[:2] = [low, high]
    ds = new_slice(uid, syntax != 'big', syntax == 'implicit', '1.2.840.10008.5.1.4.1.1.2')
    ds.Modality = 'CT'
    ds.PatientID = 'P1'
    ds.SeriesInstanceUID = series
    ds.InstanceNumber = z + 1
    ds.ImagePositionPatient = [0, 0, 2.5 * z]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.5, 0.5]
    if comment:
        ds.ImageComments = 'c' * comment
    ds.SliceThickness = 2.5
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = 'MONOCHROME2'
    ds.Rows, ds.Columns = rows, columns
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, bits, bits - 1
    ds.PixelRepresentation = signed
    if slope != 1 or intercept != 0:
        ds.RescaleSlope, ds.RescaleIntercept = slope, intercept
    order = ('<' if ds.is_little_endian else '>') + ('i2' if signed else 'u2')
    ds.PixelData = values.astype(order).tobytes()
    ds.save_as(f'{folder}/s{slices - z:03d}.dcm', write_like_original=False)
    back = pydicom.dcmread(f'{folder}/s{slices - z:03d}.dcm').pixel_array.astype(np.float64)
    expected.append(np.clip(np.floor(back * slope + intercept + 0.5), -32768, 32767))
np.array(expected).astype('<i2').tofile(f'{folder}/expected.raw')
)";


struct Case {
    const char* syntax;
    int isSigned, bits, columns, rows, slices;
    const char* slope;
    const char* intercept;
    // The length of an image comment before the pixel data: a long one puts the header past the first pieces of
    // the file a parse reads.
    int comment = 0;
};

std::string Label(const Case& c)
{
    return std::string(c.syntax) + (c.isSigned ? " signed " : " unsigned ") + std::to_string(c.bits) + " bits " +
           std::to_string(c.columns) + "x" + std::to_string(c.rows) + "x" + std::to_string(c.slices) + " slope " +
           c.slope + " intercept " + c.intercept + " comment " + std::to_string(c.comment);
}

bool WriteCase(const TempFolder& folder, const Case& c)
{
    LumivaneTest::WritePydicomScript(folder, "writer.py", kWriter);
    const std::string command = "/usr/bin/python3 '" + folder.File("writer.py") + "' '" + folder.Text() + "' " +
                                c.syntax + " " + std::to_string(c.isSigned) + " " + std::to_string(c.bits) + " " +
                                std::to_string(c.columns) + " " + std::to_string(c.rows) + " " +
                                std::to_string(c.slices) + " " + c.slope + " " + c.intercept + " " + std::to_string(c.comment) + " 2> '" +
                                folder.File("err.txt") + "'";
    return std::system(command.c_str()) == 0;
}


// One volume for the group's slices; each slice read into its part of it through a view, as an open reads them,
// with the series load's headers (or without them: each file parsed whole).
struct LoadedVolume {
    std::vector<int16_t> voxels;
    std::vector<bool> read;
    std::vector<DicomSliceIO::SliceFill> fills;
};

LoadedVolume ReadInto(const DicomContiguousGroup& group, int columns, int rows, bool withHeaders)
{
    LoadedVolume volume;
    volume.voxels.assign(group.size() * size_t(columns) * size_t(rows), -1);
    DicomSliceIO reader;
    if (withHeaders)
        reader.SetSliceHeaders(&group);
    for (size_t z = 0; z < group.size(); ++z) {
        DicomSliceIO::Slice view;
        view.SetData(reinterpret_cast<Tessarin::Tools::Gray_Base<short>*>(volume.voxels.data()) +
                         z * size_t(columns) * size_t(rows),
                     columns, rows);
        volume.read.push_back(reader.ReadSlice(group[z]->GetFileName(), view, int32_t(z)));
        volume.fills.push_back(reader.GetLastFill());
    }
    return volume;
}


}  // namespace

TEST(DicomSeriesVoxels, SlicesReadIntoTheVolumeMatchPydicom)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const Case cases[] = {
        {"explicit", 0, 16, 37, 23, 3, "1", "-1024"},    // unsigned CT, clipped at the top
        {"explicit", 1, 16, 64, 48, 2, "1", "0"},        // signed, nothing to rescale
        {"explicit", 1, 16, 31, 17, 2, "1", "-1024"},    // signed, clipped at the bottom
        {"explicit", 0, 12, 17, 9, 1, "1", "3"},         // one slice, 12 bits stored
        {"implicit", 1, 16, 33, 21, 2, "2.5", "-7.25"},  // fractional rescale
        {"implicit", 0, 16, 8, 5, 2, "0.5", "1000"},
        {"big", 0, 16, 19, 11, 2, "1", "-1024"},
        {"big", 1, 16, 12, 7, 2, "1.5", "0.25"},
        {"explicit", 0, 16, 300, 211, 2, "1", "-1024", 20000},
        {"implicit", 1, 16, 129, 65, 2, "1", "-1024", 16300},
        // Slices of several of the pieces a rescaled read passes through, the last piece short.
        {"explicit", 0, 16, 517, 263, 2, "0.75", "-1024.5"},
        {"implicit", 1, 16, 400, 333, 1, "1", "-1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Label(c));
        TempFolder folder;
        ASSERT_TRUE(WriteCase(folder, c)) << folder.Read("err.txt");
        DicomSeries series;
        series.Load(LumivaneTest::DicomFilesIn(folder), NullProgressManager::GetInstance());
        ASSERT_EQ(series.size(), 1u);
        ASSERT_EQ(series[0].size(), size_t(c.slices));
        const std::vector<int16_t> expected = LumivaneTest::ExpectedVoxels(folder);
        for (bool withHeaders : {true, false}) {
            SCOPED_TRACE(withHeaders ? "with the series load's headers" : "each file parsed whole");
            const LoadedVolume volume = ReadInto(series[0], c.columns, c.rows, withHeaders);
            EXPECT_EQ(volume.read, std::vector<bool>(size_t(c.slices), true));
            EXPECT_TRUE(volume.voxels == expected) << "the voxels differ from pydicom's";
        }
    }
}

TEST(DicomSeriesVoxels, AFileCutAfterItsHeaderWasReadIsASliceCutShort)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const Case c{"explicit", 0, 16, 16, 8, 2, "1", "-1024"};
    TempFolder folder;
    ASSERT_TRUE(WriteCase(folder, c)) << folder.Read("err.txt");
    DicomSeries series;
    series.Load(LumivaneTest::DicomFilesIn(folder), NullProgressManager::GetInstance());
    ASSERT_EQ(series.size(), 1u);
    ASSERT_EQ(series[0].size(), 2u);
    // The second slice loses its last row and a half after the grouping read its header.
    const std::string name = std::filesystem::path(series[0][1]->GetFileName().GetFullPath()).filename().string();
    const std::string bytes = folder.Read(name);
    folder.Write(name, bytes.substr(0, bytes.size() - 3 * size_t(c.columns)));
    const LoadedVolume volume = ReadInto(series[0], c.columns, c.rows, true);
    EXPECT_EQ(volume.read, (std::vector<bool>{true, false}));
    EXPECT_EQ(volume.fills[1], DicomSliceIO::SliceFill::Part);
    const std::vector<int16_t> expected = LumivaneTest::ExpectedVoxels(folder);
    const size_t slice = size_t(c.columns) * size_t(c.rows), kept = slice - size_t(c.columns) * 3 / 2;
    EXPECT_TRUE(std::equal(volume.voxels.begin(), volume.voxels.begin() + slice + kept, expected.begin()));
    EXPECT_TRUE(std::all_of(volume.voxels.begin() + slice + kept, volume.voxels.end(), [](int16_t v) { return v == 0; }));
}
