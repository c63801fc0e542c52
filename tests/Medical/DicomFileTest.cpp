// The header of one DICOM file: the content test, geometry, flags, stored form, order and the diagnostic texts.
#include "DicomSliceFiles.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomFile.h"
#include "Tools/MemoryFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace Tessarin::Medical;
using LumivaneTest::CtTags;
using LumivaneTest::MakeSlice;
using LumivaneTest::SliceTag;
using LumivaneTest::TempFolder;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::MemoryFile;

namespace {

// Checks how a DICOM header is read, queried, combined, stored and printed, mostly through real
// slices written to a temporary folder or headers filled tag by tag. CtSlice supplies the bytes of
// a small valid file and WithTags builds a header in memory, so a test can choose whether parsing
// takes part. File tests write first and read back through a FilePath; storage tests write to a
// MemoryFile, rewind it and read again. The expected texts and bytes are written out literally, so
// a change of stored layout, printed format or sort order shows up here.
const char* const kExcluded[] = {
    ".inf", ".ini", ".bin", ".exe", ".com", ".bat", ".dll", ".sys", ".manifest", ".htm", ".html", ".php", ".chm",
    ".xml", ".dts", ".wl", ".ocx", ".asp", ".class", ".ico", ".scc", ".tif", ".tiff", ".jpg", ".jpeg", ".gif",
    ".png", ".txt", ".nlp", ".config", ".cch", ".registry", ".rsm", ".vxd", ".reg", ".plist", ".pdf", ".aif",
    ".aiff", ".db", ".jar", ".icns", ".dic", ".mxlo", ".qlmr", ".dylib", ".applescript", ".cfg", ".strings", ".rtf",
    ".pro", ".dct", ".app", ".srv", ".msg", ".dat", ".ivr", ".prop", ".spr", ".sdt", ".doc", ".xls", ".docx",
    ".csv", ".ppt", ".docm", ".dot", ".dotx", ".xps", ".ps", ".wps", ".mht", ".mhtml", ".pptx", ".pps", ".ppsx",
    ".pot", ".emf", ".wmf", ".xlsx", ".xlsm", ".xlsb", ".xltx", ".prn", ".cab", ".isn", ".msi", ".hdr", ".ibt",
    ".inx", ".ex_", ".lut", ".wav", ".avi", ".mpg", ".mpeg", ".mov", ".tpl", ".sim", ".website", ".ply", ".stl",
    ".obj", ".3ds", ".wrl", ".vrml", ".map", ".md5", ".gets", ".ortho", ".oct", ".sdat", ".idx", ".css", ".h", ".c",
    ".hxx", ".cxx", ".cpp", ".data", ".bundle", ".md", ".pem", ".mp4", ".sql", ".phpt", ".lib", ".pdb", ".idb",
    ".vcproj", ".url", ".xfdl", ".dvi", ".eps", ".bib", ".log", ".sav", ".aux", ".bbl", ".blg", ".tex", ".xfd",
    ".fdf", ".pts", ".lvp", ".land", ".yml", ".js", ".rpt", ".mst", ".cat", ".dl_", ".da_", ".vp", ".sy_", ".cpa",
    ".otmias", ".orbelle", ".osource", ".gz", ".raws", ".raw", ".nhdr", ".nii", ".pbm"};

// Four 16-bit samples make eight bytes of pixel data for a 2 by 2 image. The tests that cut the
// file count on that size and on the pixel data coming last.
std::string CtSlice(double z = 0, int instance = 1)
{
    return MakeSlice(CtTags(2, 2, z, instance), LumivaneTest::Words({1, 2, 3, 4}));
}

// Fills a header without any file. The geometry is recomputed once, after the last tag, because
// values such as the slice location draw on several tags together.
DicomFile WithTags(const std::vector<std::pair<DicomTag, std::string>>& tags)
{
    DicomFile header;
    for (const auto& [tag, text] : tags)
        header.SetValue(tag, text);
    header.RecomputeGeometry();
    return header;
}

}  // namespace

TEST(DicomFileContent, ExtensionDecidesBeforeContent)
{
    // scan.JPG and IMG0001 hold the same bytes, so their different answers can come only from the
    // name; the capitals show that case does not matter. NOTES is 300 bytes long, beyond the 132
    // bytes that a preamble and its DICM mark take, so it is refused for its content and not for
    // being short.
    TempFolder folder;
    folder.Write("scan.JPG", CtSlice());
    folder.Write("IMG0001", CtSlice());
    folder.Write("NOTES", std::string(300, 'x'));
    EXPECT_FALSE(IsDicomFile(FilePath(folder.File("scan.JPG"))));
    EXPECT_TRUE(IsDicomFile(FilePath(folder.File("IMG0001"))));
    EXPECT_FALSE(IsDicomFile(FilePath(folder.File("NOTES"))));
    EXPECT_FALSE(IsDicomFile(FilePath(folder.File("missing"))));

    // Pins the length of the list, so that an entry dropped from it by accident fails here and
    // does not silently shrink the loop below.
    ASSERT_EQ(std::size(kExcluded), 165u);
    for (const char* extension : kExcluded) {
        // Each file holds a valid slice; a refusal therefore proves that the extension was looked
        // up, whatever the content says.
        folder.Write(std::string("s") + extension, CtSlice());
        EXPECT_FALSE(IsDicomFile(FilePath(folder.File(std::string("s") + extension)))) << extension;
    }
    // A path in a folder that does not exist cannot be judged by content: only the extension can refuse it.
    EXPECT_FALSE(IsDicomFile(FilePath("/nonexistent-folder/a.DCM.TXT")));
    DicomFile header;
    // Read applies the same rule as IsDicomFile: the valid slice under a .JPG name is refused,
    // while the same bytes without an extension are read.
    EXPECT_FALSE(header.Read(FilePath(folder.File("scan.JPG")), true));
    EXPECT_TRUE(header.Read(FilePath(folder.File("IMG0001")), true));
}

TEST(DicomFileThread, ConcurrentFirstCallsBuildTheSetOnce)
{
    TempFolder folder;
    folder.Write("IMG0001", CtSlice());
    // Atomic because several threads may count at the same moment.
    std::atomic<int> dicom{0};
    std::vector<std::thread> threads;
    // The thread takes t by value, since the loop changes it while earlier threads still run. The
    // folder and the counter go by reference, which holds because the threads are joined before
    // either goes out of scope.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            if (IsDicomFile(FilePath(folder.File(t % 2 ? "IMG0001" : "x.tif"))))
                ++dicom;
        });
    for (std::thread& thread : threads)
        thread.join();
    // Odd t, that is 1, 3, 5 and 7, asks for the slice and counts; even t asks for a .tif, which
    // the extension refuses. Any other total means that a thread saw an unfinished set.
    EXPECT_EQ(dicom, 4);
}

TEST(DicomFileGeometry, FallbacksAndParsing)
{
    const DicomTag orientation{0x0020, 0x0037}, spacing{0x0028, 0x0030};
    // An orientation needs exactly six values. Five or seven give the fallback normal (-1, 0, 1);
    // the longer text is not shortened to its first six, which would give (0, 0, 1).
    for (const char* text : {"1\\0\\0\\0\\1", "1\\0\\0\\0\\1\\0\\0"}) {
        DicomFile header = WithTags({{orientation, text}});
        EXPECT_EQ(header.GetNormal().x, -1) << text;
        EXPECT_EQ(header.GetNormal().y, 0) << text;
        EXPECT_EQ(header.GetNormal().z, 1) << text;
    }
    // The text of the tag and the spacing expected from it. One value serves both axes, and no tag
    // gives 1. Of two values the first is the distance between rows and so becomes y: 0.5\0.7
    // gives x 0.7 and y 0.5.
    struct Spacing {
        const char* text;
        float x, y;
    } spacings[] = {{"0.5", 0.5f, 0.5f}, {nullptr, 1, 1}, {"0.5\\0.7", 0.7f, 0.5f}};
    for (const Spacing& s : spacings) {
        // A null text stands for a header without the spacing tag, which differs from a tag with
        // empty text.
        DicomFile header = s.text ? WithTags({{spacing, s.text}}) : WithTags({});
        EXPECT_FLOAT_EQ(header.GetPixelSpacing().x, s.x);
        EXPECT_FLOAT_EQ(header.GetPixelSpacing().y, s.y);
    }

    // With no bit tags present the header falls back to one bit: allocated 1, stored 1, high bit
    // 0.
    DicomFile bits = WithTags({{{0x0028, 0x0002}, "1"}});
    EXPECT_EQ(bits.GetBitsAllocated(), 1);
    EXPECT_EQ(bits.GetBitsStored(), 1);
    EXPECT_EQ(bits.GetHighBit(), 0);
    // Bits Stored alone fills in the other two: allocated takes the same 12, and the high bit is
    // 12 - 1 = 11.
    DicomFile stored = WithTags({{{0x0028, 0x0101}, "12"}});
    EXPECT_EQ(stored.GetBitsAllocated(), 12);
    EXPECT_EQ(stored.GetHighBit(), 11);

    // The normal is the row direction crossed with the column direction: (0, 1, 0) x (0, 0, -1) =
    // (-1, 0, 0). No slice location tag is set, so the location is the position projected on the
    // normal: 4 * -1 = -4. The blank before the 4 must not spoil the number.
    DicomFile located = WithTags({{orientation, "0\\1\\0\\0\\0\\-1"}, {{0x0020, 0x0032}, " 4\\5\\6"}});
    EXPECT_EQ(located.GetNormal().x, -1);
    EXPECT_FLOAT_EQ(located.GetSliceLocation(), -4);
    EXPECT_FLOAT_EQ(located.GetPosition().y, 5);

    // A trailing separator adds no empty value, but an empty value between two separators is kept,
    // so that later values hold their index. Empty text gives no values, not one empty value.
    EXPECT_EQ(DicomFile::SplitValues("1\\2\\"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(DicomFile::SplitValues("1\\\\2"), (std::vector<std::string>{"1", "", "2"}));
    EXPECT_TRUE(DicomFile::SplitValues("").empty());

    EXPECT_EQ(DicomFile().ToString(), "[][][0][0.000000][0.000000][0.000000][0.000000][]");
}

TEST(DicomFileGeometry, MissingRowsReadsWithoutAnImageSize)
{
    TempFolder folder;
    // A normal slice without its Rows element (0028,0010). Everything else stays, so the read must
    // succeed, keep the 2 columns and report the geometry as not valid.
    std::vector<SliceTag> tags = CtTags(2, 2, 0, 1);
    auto isRows = [](const SliceTag& t) { return t.group == 0x0028 && t.element == 0x0010; };
    tags.erase(std::remove_if(tags.begin(), tags.end(), isRows), tags.end());
    folder.Write("norows.dcm", MakeSlice(tags, LumivaneTest::Words({1, 2, 3, 4})));
    DicomFile header;
    ASSERT_TRUE(header.Read(FilePath(folder.File("norows.dcm")), false));
    EXPECT_TRUE(header.IsRead());
    EXPECT_EQ(header.GetRows(), 0) << "no invented size";
    EXPECT_EQ(header.GetColumns(), 2);
    EXPECT_FALSE(header.IsGeometryValid());
    // A header that describes no image: a modality is there but no size tags. Recomputing the
    // geometry leaves both sizes at 0 and must not mark it valid.
    DicomFile none;
    none.SetValue({0x0008, 0x0060}, "SR");
    none.RecomputeGeometry();
    EXPECT_EQ(none.GetColumns(), 0);
    EXPECT_EQ(none.GetRows(), 0);
    EXPECT_FALSE(none.IsGeometryValid());
}

TEST(DicomFileRead, KeepsTopLevelTagsOnlyAndStopsAtTheStopTag)
{
    TempFolder folder;
    LumivaneTest::DicomWriter body;
    // The sequence has undefined length (0xFFFFFFFF), so its end can be found only by its
    // delimiters. The patient name after it proves that the reader came out at the right place,
    // and the nested (0008,1150) must not appear among the header's own tags.
    body.Text(0x0008, 0x0060, "CS", "CT")
        .Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF)
        .Item()
        .Text(0x0008, 0x1150, "UI", "1.2.3")
        .ItemEnd()
        .SequenceEnd()
        .Text(0x0010, 0x0010, "PN", "DOE^JOHN")
        .Text(0x0020, 0x0013, "IS", "7")
        .UShort(0x0028, 0x0010, 1)
        .UShort(0x0028, 0x0011, 2)
        .UShort(0x0028, 0x0100, 16)
        .Bytes(0x7FE0, 0x0010, "OW", LumivaneTest::Words({5, 6}));
    folder.Write("seq.dcm", LumivaneTest::DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data()));
    FilePath path(folder.File("seq.dcm"));

    DicomFile header;
    ASSERT_TRUE(header.Read(path, true));
    EXPECT_EQ(header.GetPatientName(), "DOE^JOHN");
    EXPECT_EQ(header.GetInstanceNumber(), 7);
    EXPECT_FALSE(header.HasTag({0x0008, 0x1150}));
    // Pixel data go to their own buffer and are not kept as a tag. One row of two 16-bit samples
    // makes 4 bytes.
    EXPECT_FALSE(header.HasTag(kPixelDataTag));
    EXPECT_EQ(header.GetPixelData().GetSize(), 4u);
    EXPECT_EQ(header.GetFileName(), path);

    DicomFileLight light;
    // The stop tag need not occur in the file: (0010,0010) sorts before (0010,FFFF) and is kept,
    // while (0020,0013) lies beyond it and is not. The pixel data lie further on still, so no
    // buffer is filled.
    ASSERT_TRUE(light.Read(path, DicomTag(0x0010, 0xFFFF)));
    EXPECT_TRUE(light.HasTag({0x0010, 0x0010}));
    EXPECT_FALSE(light.HasTag({0x0020, 0x0013}));
    EXPECT_EQ(light.GetPixelData().GetData(), nullptr);
}

TEST(DicomFileRead, DamagedFilesGiveAnEmptyHeader)
{
    TempFolder folder;
    std::string good = CtSlice();
    folder.Write("cut.dcm", good.substr(0, good.size() - 5));
    // The 132 bytes are the preamble and the DICM mark; one damaged element follows. The literal
    // is split before CS because C is a hexadecimal digit and would be drawn into the \x00 escape.
    // The length 8 is given because the zero bytes would otherwise end the string early.
    folder.Write("junk.dcm", good.substr(0, 132) + std::string("\x08\x00\x60\x00" "CS\xff\xff", 8) + "CT");
    folder.Write("tiny.dcm", "DICM");
    folder.Write("good.dcm", good);
    for (const char* name : {"junk.dcm", "tiny.dcm", "absent.dcm"}) {
        DicomFile header;
        // The header is filled from a good file first, so the checks below prove that a failed
        // read clears the former tags, flags and pixels and does not leave them standing.
        ASSERT_TRUE(header.Read(FilePath(folder.File("good.dcm")), true));
        EXPECT_FALSE(header.Read(FilePath(folder.File(name)), true)) << name;
        EXPECT_EQ(header.GetNumberOfTags(), 0) << name;
        EXPECT_FALSE(header.IsRead() || header.IsModified() || header.IsGeometryValid()) << name;
        EXPECT_EQ(header.GetPixelData().GetData(), nullptr) << name;
    }
    // The damaged element is named.
    DicomFile junk;
    EXPECT_FALSE(junk.Read(FilePath(folder.File("junk.dcm")), true));
    // The two 0xFF length bytes make 65535, and DICOM values have even length. Byte 132 is where
    // the element itself begins, not its length field.
    EXPECT_EQ(junk.GetReadError(), "element (0008,0060) at byte 132: its length 65535 is odd");

    // A file cut inside its pixel data reads with the whole samples it holds.
    DicomFile full;
    ASSERT_TRUE(full.Read(FilePath(folder.File("good.dcm")), true));
    DicomFile cut;
    ASSERT_TRUE(cut.Read(FilePath(folder.File("cut.dcm")), true)) << cut.GetReadError();
    EXPECT_TRUE(cut.IsGeometryValid());
    EXPECT_EQ(cut.GetNumberOfTags(), full.GetNumberOfTags());
    // Eight bytes of samples less the five cut leave three. The half sample at the end is dropped,
    // so two bytes remain, six fewer than in the full file.
    ASSERT_EQ(cut.GetPixelData().GetSize(), full.GetPixelData().GetSize() - 6);
    EXPECT_EQ(std::memcmp(cut.GetPixelData().GetData(), full.GetPixelData().GetData(), cut.GetPixelData().GetSize()), 0);
}

TEST(DicomFileFlags, EachOperationSetsWhatItShould)
{
    TempFolder folder;
    folder.Write("a.dcm", CtSlice());
    DicomFile header;
    EXPECT_FALSE(header.IsRead() || header.IsGeometryValid() || header.IsModified());

    ASSERT_TRUE(header.Read(FilePath(folder.File("a.dcm")), true));
    // A header fresh from a DICOM file counts as modified, because it has not been stored yet;
    // Write clears that flag below and leaves the others.
    EXPECT_TRUE(header.IsRead() && header.IsGeometryValid() && header.IsModified());

    MemoryFile stored;
    ASSERT_TRUE(stored.OpenForReadWrite("stored"));
    ASSERT_TRUE(header.Write(stored));
    EXPECT_FALSE(header.IsModified());
    EXPECT_TRUE(header.IsRead());

    DicomFile back;
    // Writing leaves the position at the end, so the file must be rewound before the header can be
    // read back.
    ASSERT_TRUE(stored.Rewind());
    ASSERT_TRUE(back.Read(stored));
    EXPECT_TRUE(back.IsRead() && back.IsGeometryValid());
    // Read from stored form, the header equals what is stored and so is not modified, unlike one
    // read from a DICOM file.
    EXPECT_FALSE(back.IsModified());
    EXPECT_EQ(back.GetColumns(), 2);
    back.SetValue({0x0010, 0x0010}, "X");
    EXPECT_TRUE(back.IsModified());

    DicomFile empty, onlyName;
    onlyName.SetValue({0x0010, 0x0010}, "N");
    DicomFile joined;
    // One operand that was read and has a valid geometry is enough for the union to carry both
    // flags. The pixel data are not taken over.
    joined.SetToUnion(empty, header);
    EXPECT_TRUE(joined.IsRead() && joined.IsGeometryValid() && joined.IsModified());
    EXPECT_EQ(joined.GetPixelData().GetData(), nullptr);
    // The same object is used again: its flags are worked out anew from the operands, so the
    // earlier true values must not linger.
    joined.SetToUnion(empty, onlyName);
    EXPECT_FALSE(joined.IsRead() || joined.IsGeometryValid());
    EXPECT_EQ(joined.GetValue({0x0010, 0x0010}), "N");

    DicomFile anonymous;
    anonymous.CopyDeIdentified(header);
    EXPECT_TRUE(anonymous.IsRead() && anonymous.IsGeometryValid() && anonymous.IsModified());
    // De-identifying keeps the Patient ID tag but empties its text. The modality stays, whereas
    // the file name and the pixel data are not carried over.
    EXPECT_TRUE(anonymous.HasTag({0x0010, 0x0020}));
    EXPECT_EQ(anonymous.GetPatientID(), "");
    EXPECT_EQ(anonymous.GetModality(), "CT");
    EXPECT_TRUE(anonymous.GetFileName().IsEmpty());
    EXPECT_EQ(anonymous.GetPixelData().GetData(), nullptr);

    // Writing clears the modified flag, so the next checks can tell the two removals apart:
    // removing an absent tag changes nothing, and removing one that is there marks the header
    // modified.
    ASSERT_TRUE(back.Write(stored));
    back.RemoveTag({0x7777, 0x0001});
    EXPECT_FALSE(back.IsModified());
    back.RemoveTag({0x0010, 0x0010});
    EXPECT_TRUE(back.IsModified());
    EXPECT_FALSE(back.HasTag({0x0010, 0x0010}));

    header.FreeMemory();
    EXPECT_FALSE(header.IsRead() || header.IsGeometryValid() || header.IsModified());
    EXPECT_EQ(header.GetNumberOfTags(), 0);
    // The slope goes back to 1 and not 0, so that rescaling with an emptied header would leave
    // sample values as they are.
    EXPECT_EQ(header.GetRescaleSlope(), 1);
}

// Tags set in any order are kept in tag order, each once, the last text set winning; a union interleaves them.
TEST(DicomFileTags, StayInTagOrderOnceEach)
{
    const DicomTag first{0x0008, 0x0060}, second{0x0010, 0x0010}, third{0x0028, 0x0011};
    DicomFile a;
    a.SetValue(third, "3");
    a.SetValue(first, "CT");
    a.SetValue(third, "4");
    const std::string longText(40, 'u');
    DicomFile b;
    b.SetValue(third, longText);
    b.SetValue(second, "N");
    std::vector<DicomTag> tags;
    a.GetTags(tags);
    EXPECT_EQ(tags, (std::vector<DicomTag>{first, third}));
    EXPECT_EQ(a.GetValue(third), "4");

    DicomFile joined;
    // Both operands hold the third tag, \"4\" in a and the long text in b; the second operand
    // wins. Tags held by one side only are taken from that side.
    joined.SetToUnion(a, b);
    joined.GetTags(tags);
    EXPECT_EQ(tags, (std::vector<DicomTag>{first, second, third}));
    EXPECT_EQ(joined.GetValue(first), "CT");
    EXPECT_EQ(joined.GetValue(third), longText);
    // A header's own text given back to it for a tag in front of all others.
    joined.SetValue({0x0002, 0x0001}, joined.GetValue(third));
    EXPECT_EQ(joined.GetValue({0x0002, 0x0001}), longText);
    joined.RemoveTag(second);
    joined.GetTags(tags);
    EXPECT_EQ(tags, (std::vector<DicomTag>{{0x0002, 0x0001}, first, third}));
    EXPECT_FALSE(joined.HasTag(second));
    // Asking for a tag that is not there gives empty text and is no error, which is why HasTag is
    // needed to tell absent from empty.
    EXPECT_EQ(joined.GetValue(second), "");
}

TEST(DicomFileStored, RoundTripsAndRefusesNewerVersions)
{
    DicomFile header;
    // The tags are set in descending order on purpose, so the expected bytes prove that they are
    // stored in tag order.
    header.SetValue({0x0028, 0x0011}, "3");
    header.SetValue({0x0008, 0x0060}, "MR");
    MemoryFile stored;
    ASSERT_TRUE(stored.OpenForReadWrite("stored"));
    ASSERT_TRUE(header.Write(stored));
    EXPECT_EQ(stored.GetClassVersion("Medical::DicomFile"), 256);
    // 256, an empty name, 2, then (0008,0060) before (0028,0011).
    const uint8_t expected[] = {0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0x60, 0, 2, 0, 0, 0, 'M', 'R',
                                0x28, 0, 0x11, 0, 1, 0, 0, 0, '3'};
    ASSERT_EQ(stored.GetLength(), sizeof expected);
    EXPECT_EQ(std::memcmp(stored.GetData(), expected, sizeof expected), 0);

    DicomFile back;
    ASSERT_TRUE(stored.Rewind());
    ASSERT_TRUE(back.Read(stored));
    EXPECT_EQ(back.GetModality(), "MR");
    EXPECT_EQ(back.GetColumns(), 3);

    // Puts raw bytes into a fresh memory file and reads them from the start, so damaged forms can
    // be tried that Write would not produce.
    auto readBytes = [](std::string bytes, DicomFile& into) {
        MemoryFile file;
        file.OpenForReadWrite("bytes");
        file.WriteRaw(bytes.data(), bytes.size());
        file.Rewind();
        return into.Read(file);
    };
    std::string bytes(reinterpret_cast<const char*>(expected), sizeof expected);
    std::string newer = bytes;
    newer[0] = 1;  // 257
    DicomFile untouched;
    // The version is checked before anything is replaced: after the refusal the header still has
    // its former tag.
    untouched.SetValue({0x0010, 0x0010}, "kept");
    EXPECT_FALSE(readBytes(newer, untouched));
    EXPECT_EQ(untouched.GetPatientName(), "kept");
    EXPECT_FALSE(untouched.IsRead());

    // Counts and lengths beyond the bytes left are refused without reserving for them.
    std::string hugeCount = bytes.substr(0, 8) + std::string("\xff\xff\xff\x7f", 4);
    std::string hugeName = bytes.substr(0, 4) + std::string("\xff\xff\xff\x7f", 4);
    std::string negative = bytes.substr(0, 8) + std::string("\xff\xff\xff\xff", 4);
    // The second tag starts at byte 22. Of the 31 bytes 28 are left, so the data end inside that
    // tag's length field.
    std::string cut = bytes.substr(0, bytes.size() - 3);
    for (const std::string& damaged : {hugeCount, hugeName, negative, cut}) {
        DicomFile into;
        EXPECT_FALSE(readBytes(damaged, into));
    }
    // Tags read before the damage stay in the header although Read returns false, so a caller must
    // go by the result and not by the presence of tags. A failed read of a DICOM file empties the
    // header instead.
    DicomFile partial;
    EXPECT_FALSE(readBytes(cut, partial));
    EXPECT_EQ(partial.GetModality(), "MR");
    EXPECT_FALSE(partial.HasTag({0x0028, 0x0011}));
}

TEST(DicomFileCompare, DifferenceUnionAndSortOrder)
{
    TempFolder folder;
    folder.Write("a.dcm", CtSlice(0, 1));
    folder.Write("b.dcm", CtSlice(0, 1));
    DicomFile a, b;
    ASSERT_TRUE(a.Read(FilePath(folder.File("a.dcm")), false));
    ASSERT_TRUE(b.Read(FilePath(folder.File("b.dcm")), false));
    DicomFile difference;
    // The result takes the file name of the second header, even when no tags differ.
    difference.SetToDifference(a, b);
    EXPECT_EQ(difference.GetNumberOfTags(), 0);
    EXPECT_EQ(difference.GetFileName(), b.GetFileName());
    b.SetValue({0x0020, 0x0013}, "2");
    b.SetValue({0x0011, 0x0001}, "new");
    // The difference holds the tags of b that a lacks or has with another text, with the text of
    // b, as the output of Diff below shows: \"new\" and \"2\".
    difference.SetToDifference(a, b);
    std::vector<DicomTag> tags;
    difference.GetTags(tags);
    EXPECT_EQ(tags, (std::vector<DicomTag>{{0x0011, 0x0001}, {0x0020, 0x0013}}));

    testing::internal::CaptureStdout();
    DicomFile::Diff(a, b);
    // Group and element are printed in hexadecimal without leading zeros, behind a running index.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Diff: a <-> b:\n0 TAG(11, 1):new\n1 TAG(20, 13):2\n");

    DicomFile printed = WithTags({{{0x0008, 0x0060}, "CT"}, {{0x0020, 0x0010}, "S1"}, {{0x0020, 0x0011}, "3"},
                                  {{0x0020, 0x0012}, "4"}, {{0x0020, 0x0013}, "5"}, {{0x0020, 0x1040}, "XY"},
                                  {{0x0020, 0x1041}, "2.5"}, {{0x0020, 0x0037}, "1\\0\\0\\0\\1\\0"},
                                  {{0x0020, 0x0032}, "1\\2\\3"}, {{0x0028, 0x0030}, "0.5\\0.25"},
                                  {{0x0028, 0x0010}, "8"}, {{0x0028, 0x0011}, "9"}});
    testing::internal::CaptureStdout();
    printed.Print();
    // Pairs are printed x first, the reverse of the order in the tags: spacing 0.5\0.25 comes out
    // as (0.25, 0.5), and 8 rows by 9 columns as (9, 8). The header was not read from a file, so
    // nothing stands before the colon.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              ": CT (0, 0, 1) (0.25, 0.5) (1, 2, 3) (9, 8) [S1 3 4 5] [XY 2.5] 3\n");

    // Two headers and the order expected of them. In the first three rows a later key points the
    // other way, so the earlier key must decide: patient ID before series description, that before
    // instance number, that before slice location. Instance 2 comes before 10, which compares
    // numbers and not texts. The fourth row has the normals (0, -1, 0) and (0, 0, 1).
    struct Order {
        std::vector<std::pair<DicomTag, std::string>> less, more;
    } orders[] = {
        {{{{0x0010, 0x0020}, "A"}, {{0x0008, 0x103E}, "Z"}}, {{{0x0010, 0x0020}, "B"}, {{0x0008, 0x103E}, "A"}}},
        {{{{0x0008, 0x103E}, "A"}, {{0x0020, 0x0013}, "9"}}, {{{0x0008, 0x103E}, "B"}, {{0x0020, 0x0013}, "1"}}},
        {{{{0x0020, 0x0013}, "2"}, {{0x0020, 0x1041}, "9"}}, {{{0x0020, 0x0013}, "10"}, {{0x0020, 0x1041}, "1"}}},
        {{{{0x0020, 0x0037}, "1\\0\\0\\0\\0\\1"}}, {{{0x0020, 0x0037}, "1\\0\\0\\0\\1\\0"}}},
        {{{{0x0020, 0x1041}, "-1"}}, {{{0x0020, 0x1041}, "0.5"}}},
    };
    for (const Order& order : orders) {
        DicomFile less = WithTags(order.less), more = WithTags(order.more);
        EXPECT_TRUE(less < more);
        // Both directions are checked, because sorting needs a strict order: two headers must not
        // each come before the other, and equal ones, as below, must compare false.
        EXPECT_FALSE(more < less);
    }
    DicomFile same = WithTags({});
    EXPECT_FALSE(same < WithTags({}));
}

TEST(DicomFileDiffusion, ManufacturerTags)
{
    // This b value is stored as hexadecimal character codes: 31\30\30\30\5c\38 decodes to 1000\8,
    // and the first value counts. The direction component \"x\" is no number and becomes 0 without
    // spoiling its neighbours.
    DicomFile ge = WithTags({{{0x0008, 0x0070}, "GE MEDICAL"}, {{0x0043, 0x1039}, "31\\30\\30\\30\\5c\\38"},
                             {{0x0018, 0x5100}, "HFS"}, {{0x0019, 0x10BB}, "0.5"}, {{0x0019, 0x10BC}, "x"},
                             {{0x0019, 0x10BD}, "-1"}});
    EXPECT_FLOAT_EQ(ge.GetDiffusionBValue(), 1000);
    Tessarin::Tools::Point3D<double> direction = ge.GetDiffusionGradientDirection();
    EXPECT_DOUBLE_EQ(direction.x, 0.5);
    EXPECT_DOUBLE_EQ(direction.y, 0);
    EXPECT_DOUBLE_EQ(direction.z, -1);

    // For a head-first patient x and z change sign here, 1 to -1 and 3 to -3, whereas the header
    // above keeps its signs with the same patient position.
    DicomFile philips = WithTags({{{0x0008, 0x0070}, "Philips"}, {{0x2001, 0x1003}, " 700"}, {{0x0018, 0x5100}, "HFS"},
                                  {{0x2005, 0x10B0}, "1"}, {{0x2005, 0x10B1}, "2"}, {{0x2005, 0x10B2}, "3"}});
    EXPECT_FLOAT_EQ(philips.GetDiffusionBValue(), 700);
    EXPECT_DOUBLE_EQ(philips.GetDiffusionGradientDirection().x, -1);
    EXPECT_DOUBLE_EQ(philips.GetDiffusionGradientDirection().z, -3);

    // None of the three direction tags is set and the patient lies feet first; z is then 1.
    DicomFile feetFirst = WithTags({{{0x0008, 0x0070}, "Philips"}, {{0x0018, 0x5100}, "FFS"}});
    EXPECT_DOUBLE_EQ(feetFirst.GetDiffusionGradientDirection().z, 1);
    EXPECT_EQ(WithTags({{{0x0008, 0x0070}, "Other"}}).GetDiffusionBValue(), 0);

    // Codes are turned into characters only if the whole text allows it: 31\30 gives \"10\", but
    // one part that is not accepted, ff or zz, returns the text unchanged. Text without separators
    // passes through, so a b value written plainly as 1000 survives.
    EXPECT_EQ(DicomFile::DecodeHexBytes("31\\30"), "10");
    EXPECT_EQ(DicomFile::DecodeHexBytes("31\\ff"), "31\\ff");
    EXPECT_EQ(DicomFile::DecodeHexBytes("31\\zz"), "31\\zz");
    EXPECT_EQ(DicomFile::DecodeHexBytes("1000"), "1000");
}
