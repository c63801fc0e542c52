/*
 * Checks the exact bytes that the geometry writers put into a file and what the readers make of
 * them. A typical test writes through Writer(), closes and fetches the bytes with Written(),
 * compares them with literal values and feeds them to Reader(). One File object and one path serve
 * both directions, so calling Reader() ends any writing in progress. The last test replaces the
 * section calls to record labels and nesting.
 */
#include "TempFolder.h"

#include "Tools/Box1D.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgb.h"
#include "Tools/File.h"
#include "Tools/Frame3D.h"
#include "Tools/IFile.h"
#include "Tools/Measurement.h"
#include "Tools/Ray2D.h"
#include "Tools/Ray3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Writes through a file in a fresh folder and reads the bytes back, or reads given bytes.
class StoredGeometry : public testing::Test {
protected:
    FilePath Path() const { return FilePath(m_folder.File("values.bin")); }

    File& Writer(int32_t order = IFile::kLittleEndian)
    {
        EXPECT_TRUE(m_file.OpenForWrite(Path()));
        m_file.SetByteOrder(order);
        return m_file;
    }
    std::string Written()
    {
        // Closed before the bytes are fetched, so the result covers the finished file.
        m_file.Close();
        return m_folder.Read("values.bin");
    }
    File& Reader(const std::string& bytes)
    {
        // Ends the previous use of the file before its contents are replaced, so a test may call
        // Reader() several times in a row.
        m_file.Close();
        m_folder.Write("values.bin", bytes);
        EXPECT_TRUE(m_file.OpenForRead(Path()));
        m_file.SetByteOrder(IFile::kLittleEndian);
        return m_file;
    }

    // Copies the floats as they lie in memory. The result matches the files only where floats have
    // 4 bytes and the machine is little-endian, like the default order of Writer().
    static std::string Floats(const std::vector<float>& values)
    {
        std::string bytes(values.size() * 4, '\0');
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }

    // Declared before the file, so it is destroyed after it and the folder outlasts the File
    // object.
    LumivaneTest::TempFolder m_folder;
    File m_file;
};

// Records the section structure the writers announce.
class SectionRecorder : public File {
public:
    // Only notes the label and doesn't call the base class. The id is optional for the caller and
    // is set to 0 when asked for, so it isn't left undefined.
    void BeginSection(std::string_view label, int32_t* outId) override
    {
        m_calls.push_back("begin " + std::string(label));
        if (outId)
            *outId = 0;
    }
    void EndSection(int32_t) override { m_calls.push_back("end"); }
    std::vector<std::string> m_calls;
};

}  // namespace

TEST_F(StoredGeometry, RayIsSixFloatsAndReadsBackEqual)
{
    const Ray3D<float> ray({1, 2, 3}, {4, 5, 6});
    ASSERT_TRUE(Writer().WriteRay3D(ray, "The landmark ray"));
    const std::string bytes = Written();
    EXPECT_EQ(bytes, Floats({1, 2, 3, 4, 5, 6}));
    Ray3D<float> back;
    ASSERT_TRUE(Reader(bytes).ReadRay3D(back));
    EXPECT_TRUE(back.origin == ray.origin);
    EXPECT_TRUE(back.direction == ray.direction);
}

TEST_F(StoredGeometry, FixedSizesAndFieldOrder)
{
    File& file = Writer();
    ASSERT_TRUE(file.WriteFrame3D(Frame3D<float>({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}), "framePlane"));
    ASSERT_TRUE(file.WriteBox3D(Box3D<float>(1, 2, 3, 4, 5, 6), "boxBounds"));
    ASSERT_TRUE(file.WriteRay2D(Ray2D<float>({1, 2}, {3, 4}), "ray"));
    ASSERT_TRUE(file.WriteMeasurement(Measurement(2.5, 2), "Calibration length"));
    ASSERT_TRUE(file.WriteColorRgb(ColorRgb<unsigned char>(10, 20, 30), "colour"));
    const std::string bytes = Written();
    // Twelve floats take 48 bytes, six take 24 and four take 16; the measurement adds 12 and the
    // colour 3, 103 in all.
    ASSERT_EQ(bytes.size(), 48u + 24u + 16u + 12u + 3u);
    EXPECT_EQ(bytes.substr(0, 48), Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(bytes.substr(48, 24), Floats({1, 2, 3, 4, 5, 6}));
    // The colour starts at 48 + 24 + 16 + 12 = 100 and has one byte per channel: 10, 20 and 30 are
    // 0a, 14 and 1e.
    EXPECT_EQ(bytes.substr(100), std::string("\x0a\x14\x1e"));

    File& reader = Reader(bytes);
    Frame3D<float> frame;
    Box3D<float> box;
    Ray2D<float> ray;
    Measurement length;
    ColorRgb<unsigned char> colour;
    // The values carry no tag, so they must be read in the order they were written. The && chain
    // keeps that order and stops at the first failure.
    ASSERT_TRUE(reader.ReadFrame3D(frame) && reader.ReadBox3D(box) && reader.ReadRay2D(ray) &&
                reader.ReadMeasurement(length) && reader.ReadColorRgb(colour));
    EXPECT_EQ(frame.zAxis.z, 12);
    EXPECT_TRUE(box == Box3D<float>(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(ray.direction.y, 4);
    EXPECT_EQ(length.GetValue(), 2.5);
    EXPECT_EQ(length.GetUnits(), 2);
    EXPECT_EQ(colour.blue, 30);
}

TEST_F(StoredGeometry, LabelsNeverReachTheBytes)
{
    File& file = Writer(IFile::kBigEndian);
    ASSERT_TRUE(file.WriteDirection3D(Point3D<float>(1, 0, 0), "Normal"));
    ASSERT_TRUE(file.WritePoint3D(Point3D<float>(1, 0, 0), "Vertex 1"));
    ASSERT_TRUE(file.WriteBox1D(Box1D<int>(3, 4), "range"));
    ASSERT_TRUE(file.WriteSize2D(Vector2D<int>(3, 4), "Density"));
    const std::string bytes = Written();
    ASSERT_EQ(bytes.size(), 24u + 16u);
    // The direction and the point have the same coordinates but different labels, and their 12
    // bytes are equal.
    EXPECT_EQ(bytes.substr(0, 12), bytes.substr(12, 12));
    EXPECT_EQ(bytes.substr(24, 8), bytes.substr(32, 8));
    // The length 8 is needed because the literal contains zero bytes; without it the string would
    // end at the first one. In big-endian order the 3 is the last byte of its four.
    EXPECT_EQ(bytes.substr(24, 8), std::string("\0\0\0\x03\0\0\0\x04", 8));
}

TEST_F(StoredGeometry, ShortStreamFailsAndKeepsTheFieldsRead)
{
    // The nines mark fields that were not read. Four floats fill x, y, z and the width, so the
    // width becomes 4 and the height keeps its 9.
    Box3D<float> box(9, 9, 9, 9, 9, 9);
    EXPECT_FALSE(Reader(Floats({1, 2, 3, 4})).ReadBox3D(box));
    EXPECT_EQ(box.GetX(), 1);
    EXPECT_EQ(box.GetWidth(), 4);
    EXPECT_EQ(box.GetHeight(), 9);

    Measurement length(7, 3);
    // Six bytes are only half of the 12 that a measurement takes.
    EXPECT_FALSE(Reader(std::string(6, '\0')).ReadMeasurement(length));
    Ray3D<float> ray;
    EXPECT_FALSE(Reader(Floats({1, 2, 3, 4, 5})).ReadRay3D(ray));
    ColorRgb<unsigned char> colour;
    EXPECT_FALSE(Reader("ab").ReadColorRgb(colour));
}

TEST_F(StoredGeometry, NestedValuesOpenTheirOwnSectionsAndAFailedWriteStillClosesThem)
{
    SectionRecorder recorder;
    ASSERT_TRUE(recorder.OpenForWrite(Path()));
    ASSERT_TRUE(recorder.WriteRay3D(Ray3D<float>(), "The landmark ray"));
    // Each point of the ray opens and closes a section inside that of the ray.
    EXPECT_EQ(recorder.m_calls, (std::vector<std::string>{"begin The landmark ray", "begin Origin", "end",
                                                           "begin Direction", "end", "end"}));
    recorder.Close();

    SectionRecorder readOnly;
    m_folder.Write("values.bin", "");
    ASSERT_TRUE(readOnly.OpenForRead(Path()));
    EXPECT_FALSE(readOnly.WriteFrame3D(Frame3D<float>(), "framePlane"));
    // The file is open for reading, so the write fails at the origin. The axes are not begun, yet
    // both sections already open are closed, innermost first.
    EXPECT_EQ(readOnly.m_calls, (std::vector<std::string>{"begin framePlane", "begin Origin", "end", "end"}));
}
