/*
 * Checks reading, adding to and extracting from zip archives, both with ZipArchive alone and
 * against the zip, unzip and python3 commands. Each test works in a temporary folder of the
 * fixture, mostly on a.zip there, and builds its contents with helpers that give the same bytes on
 * every call. Archives are often written in an inner scope and opened again, so that what is
 * checked comes from the disk and not from memory. Several tests patch or inspect bytes at fixed
 * offsets of the zip records, which hold only for the names used there and for records without
 * extra fields.
 */
#include "RandomBytes.h"
#include "TempFolder.h"

#include "Tools/MemoryFile.h"
#include "Tools/ZipArchive.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using namespace Tessarin::Tools;

namespace {

class ZipTest : public testing::Test {
protected:
    FilePath Archive() const { return FilePath(m_folder.File("a.zip")); }

    // Uses EXPECT because the fatal ASSERT macros work only in functions that return void.
    static MemoryFile Data(const std::string& bytes)
    {
        MemoryFile file;
        EXPECT_TRUE(file.OpenForReadWrite("data"));
        EXPECT_TRUE(file.WriteRaw(bytes.data(), bytes.size()));
        return file;
    }

    static std::string Text(MemoryFile& file)
    {
        return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetLength());
    }

    // The same bytes for the same length, so a test can call it again for the expected value. They
    // do not shrink when deflated.
    static std::string Random(size_t n) { return LumivaneTest::RandomBytes(n, 7); }

    // The lines repeat after fifty, about every 1140 bytes, so the text deflates well. The last
    // line is cut to reach exactly n bytes.
    static std::string Compressible(size_t n)
    {
        std::string text;
        for (int i = 0; text.size() < n; ++i)
            text += "(0008,0060) CS [CT] " + std::to_string(i % 50) + "\n";
        return text.substr(0, n);
    }

    int Run(const std::string& command) const
    {
        // The result is the status of the shell, where 0 means success. In a chain joined by &&
        // the first failing command decides it.
        return std::system(("cd '" + m_folder.Path().string() + "' && " + command + " > /dev/null 2>&1").c_str());
    }

    std::string Entry(ZipArchive& zip, const std::string& name)
    {
        MemoryFile out;
        int32_t index = zip.FindEntry(FilePath(name));
        // A missing name gives -1, which ExtractEntry refuses, so the test fails with the name in
        // its message and goes on.
        EXPECT_GE(index, 0) << name;
        EXPECT_TRUE(zip.ExtractEntry(index, out)) << name;
        return Text(out);
    }

    LumivaneTest::TempFolder m_folder;
};

}  // namespace

TEST_F(ZipTest, AMissingPathBecomesAnEmptyArchive)
{
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    EXPECT_EQ(zip.GetEntryCount(), 0);
    EXPECT_EQ(zip.GetMode(), 3);
    // Opening alone already writes the file: an end record of 22 bytes, the signature followed by
    // zeros for no entries and no comment.
    EXPECT_EQ(m_folder.Read("a.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    zip.Close();
    EXPECT_EQ(zip.GetMode(), 0);
    ASSERT_TRUE(zip.Open(Archive()));
    EXPECT_EQ(zip.GetEntryCount(), 0);
}

TEST_F(ZipTest, NamesUseForwardSlashesAndAreFoundIgnoringCase)
{
    {
        // The scope ends before the archive is opened again, so the name and attributes below are
        // read back from the file.
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(Archive()));
        MemoryFile data = Data(Compressible(5000));
        ASSERT_TRUE(zip.AddEntry(data, FilePath("a\\b.dcm"), 32));
    }
    // Looks at the raw bytes, since a lookup that treats both slashes alike could not tell which
    // one was stored.
    EXPECT_NE(m_folder.Read("a.zip").find("a/b.dcm"), std::string::npos);
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    ASSERT_EQ(zip.GetEntryCount(), 1);
    EXPECT_EQ(zip.FindEntry(FilePath("A\\B.DCM")), 0);
    // One letter short, so a name must match in full and not just at its start.
    EXPECT_EQ(zip.FindEntry(FilePath("a/b.dc")), -1);
    EXPECT_EQ(Entry(zip, "A/B.DCM"), Compressible(5000));
    uint32_t attributes = 0;
    ASSERT_TRUE(zip.GetExternalAttributes(0, attributes));
    EXPECT_EQ(attributes, 32u);
    EXPECT_FALSE(zip.IsFolder(0));
}

TEST_F(ZipTest, StoredOrDeflatedWhicheverIsSmaller)
{
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    // Random bytes would grow when deflated, so they are stored and both sizes agree.
    MemoryFile random = Data(Random(20000));
    MemoryFile text = Data(Compressible(20000));
    ASSERT_TRUE(zip.AddEntry(random, FilePath("random.bin"), 0));
    ASSERT_TRUE(zip.AddEntry(text, FilePath("text.txt"), 0));
    // Differs from the entry before only in case, which makes it a duplicate for FindEntry.
    ASSERT_TRUE(zip.AddEntry(text, FilePath("TEXT.txt"), 0));

    uint32_t compressed = 0, uncompressed = 0;
    ASSERT_TRUE(zip.GetCompressedSize(0, compressed) && zip.GetUncompressedSize(0, uncompressed));
    EXPECT_EQ(compressed, uncompressed);
    std::string bytes = m_folder.Read("a.zip");
    // The first local header starts at byte 0 and has its method at offset 8, after the signature,
    // the version and the flags. Method 0 is stored.
    EXPECT_EQ(bytes[8], 0) << "method 0";
    ASSERT_TRUE(zip.GetCompressedSize(1, compressed));
    EXPECT_LT(compressed, 20000u);

    // A second entry of one name stands beside the first, which is the one found.
    EXPECT_EQ(zip.GetEntryCount(), 3);
    EXPECT_EQ(zip.FindEntry(FilePath("text.TXT")), 1);
    // Answers false even though entry 1 exists, so callers cannot count on removal.
    EXPECT_FALSE(zip.RemoveEntry(1));

    MemoryFile out;
    // With three entries the valid indexes are 0 to 2, so these calls try one step outside at
    // either end.
    EXPECT_FALSE(zip.ExtractEntry(-1, out));
    EXPECT_FALSE(zip.ExtractEntry(3, out));
    EXPECT_FALSE(zip.GetCompressedSize(3, compressed));
    ASSERT_TRUE(zip.ExtractEntry(0, out));
    EXPECT_EQ(Text(out), Random(20000));
}

TEST_F(ZipTest, TheFileEndsWithTheEndRecord)
{
    {
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(Archive()));
        MemoryFile data = Data("first");
        ASSERT_TRUE(zip.AddEntry(data, FilePath("one"), 0));
    }
    // Fourteen bytes now follow the end record, and Open must still find it in front of them.
    m_folder.Write("a.zip", m_folder.Read("a.zip") + "trailing bytes");
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    MemoryFile data = Data("second");
    ASSERT_TRUE(zip.AddEntry(data, FilePath("two"), 0));
    const ZipArchive::EndRecord& end = zip.GetEndRecord();
    // An end record without a comment is 22 bytes long. Had the trailing bytes survived the add,
    // the file would be longer than this sum.
    EXPECT_EQ(std::filesystem::file_size(m_folder.File("a.zip")), end.centralDirectoryOffset + end.centralDirectorySize + 22);
    EXPECT_EQ(end.totalEntries, 2);
}

TEST_F(ZipTest, CommentsOfUpTo510BytesOpen)
{
    {
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(Archive()));
    }
    std::string empty = m_folder.Read("a.zip");
    for (size_t length : {0u, 1u, 510u, 511u}) {
        std::string bytes = empty;
        // The comment length sits in bytes 20 and 21 of the end record, low byte first: 510 is
        // 0x01FE, stored as FE 01. The next length, 511, is the first one refused, although the
        // field itself could hold more.
        bytes[20] = static_cast<char>(length & 0xFF);
        bytes[21] = static_cast<char>(length >> 8);
        m_folder.Write("c.zip", bytes + std::string(length, 'c'));
        ZipArchive zip;
        EXPECT_EQ(zip.Open(FilePath(m_folder.File("c.zip"))), length <= 510) << length;
        if (length <= 510) {
            EXPECT_EQ(zip.GetEndRecord().comment, std::string(length, 'c'));
        }
    }
    // A comment cut short, and files without an end record, do not open.
    const std::string bad[] = {empty.substr(0, 21), std::string(600, 'x'), empty.substr(0, 20) + "\x05\x00" "ab"};
    for (const std::string& bytes : bad) {
        m_folder.Write("bad.zip", bytes);
        ZipArchive zip;
        EXPECT_FALSE(zip.Open(FilePath(m_folder.File("bad.zip"))));
        // A failed Open leaves the object closed, just as Close does.
        EXPECT_EQ(zip.GetMode(), 0);
    }
}

TEST_F(ZipTest, InfoZipAcceptsWhatWeWriteAndWeReadWhatItWrites)
{
    {
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(Archive()));
        // An entry without any data is a case of its own for both sides.
        MemoryFile empty = Data("");
        MemoryFile random = Data(Random(3000));
        MemoryFile text = Data(Compressible(100000));
        ASSERT_TRUE(zip.AddEntry(empty, FilePath("empty.txt"), 32));
        ASSERT_TRUE(zip.AddEntry(random, FilePath("series\\random.dcm"), 32));
        ASSERT_TRUE(zip.AddEntry(text, FilePath("series/text.dcm"), 32));
    }
    EXPECT_EQ(Run("unzip -t a.zip"), 0);
    EXPECT_EQ(Run("mkdir out && cd out && unzip -q ../a.zip"), 0);
    EXPECT_EQ(m_folder.Read("out/series/text.dcm"), Compressible(100000));

    m_folder.Write("stored.bin", Random(4000));
    m_folder.Write("deflated.txt", Compressible(50000));
    std::filesystem::create_directories(m_folder.Path() / "dir" / "sub");
    m_folder.Write("dir/sub/inner.txt", Compressible(777));
    // Covers both methods, as -0 stores and -9 deflates. The -r adds entries for the folders
    // themselves, whose names end in a slash.
    ASSERT_EQ(Run("zip -q -0 info.zip stored.bin && zip -q -9 -r info.zip deflated.txt dir"), 0);
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(FilePath(m_folder.File("info.zip"))));
    EXPECT_EQ(Entry(zip, "stored.bin"), Random(4000));
    EXPECT_EQ(Entry(zip, "deflated.txt"), Compressible(50000));
    EXPECT_EQ(Entry(zip, "dir\\sub\\inner.txt"), Compressible(777));
    int32_t folder = zip.FindEntry(FilePath("dir/"));
    ASSERT_GE(folder, 0);
    EXPECT_TRUE(zip.IsFolder(folder));

    // Adding to an archive made by Info-ZIP keeps its entries readable to both.
    MemoryFile more = Data(Compressible(1234));
    ASSERT_TRUE(zip.AddEntry(more, FilePath("added.txt"), 32));
    // Closed first, so that unzip reads the finished file.
    zip.Close();
    EXPECT_EQ(Run("unzip -t info.zip"), 0);
}

TEST_F(ZipTest, DamagedArchivesFail)
{
    {
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(Archive()));
        MemoryFile data = Data(Compressible(30000));
        ASSERT_TRUE(zip.AddEntry(data, FilePath("entry.txt"), 0));
    }
    const std::string good = m_folder.Read("a.zip");
    // Start of the end record, which is 22 bytes because the archive has no comment. The one
    // central record lies right before it at end - 55: 46 fixed bytes and the 9 of the name
    // entry.txt.
    const size_t end = good.size() - 22;
    auto damaged = [&](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        // Damage to the structure must already stop Open, while damage to the data or its sizes
        // shows only on extraction.
        bool opens;
    };
    // In the end record, byte 19 is the top byte of the directory offset and byte 8 an entry
    // count. In the central record, the CRC starts at 16, the uncompressed size at 24 with its top
    // byte at 27, and the local header offset at 42, which is end - 13. Byte 40 of the file is the
    // second byte of deflate data, as the local header takes 30 bytes and the name 9. The XOR with
    // 1 makes sure that the byte really changes.
    const Case cases[] = {
        {"cut", good.substr(0, good.size() / 2), false},
        {"central directory offset past the end", damaged(end + 19, '\x7F'), false},
        {"local header offset wrong", damaged(end - 4 - 9, '\x01'), false},
        {"entry count too high", damaged(end + 8, '\x09'), false},
        {"bad deflate data", damaged(40, '\xFF'), true},
        {"CRC mismatch", damaged(end - 55 + 16, static_cast<char>(good[end - 55 + 16] ^ 1)), true},
        {"sizes disagree", damaged(end - 55 + 24, static_cast<char>(good[end - 55 + 24] ^ 1)), true},
        {"uncompressed size of 2 GiB", damaged(end - 55 + 27, '\x7F'), true},
    };
    for (const Case& c : cases) {
        m_folder.Write("d.zip", c.bytes);
        ZipArchive zip;
        bool opened = zip.Open(FilePath(m_folder.File("d.zip")));
        EXPECT_EQ(opened, c.opens) << c.what;
        if (!opened)
            continue;
        MemoryFile out;
        EXPECT_FALSE(zip.ExtractEntry(0, out)) << c.what;
        // A failed extraction must not hand out the part it managed to inflate.
        EXPECT_EQ(out.GetLength(), 0u) << c.what;
    }
}

TEST_F(ZipTest, AFailedAddLeavesTheArchiveAsItWas)
{
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    MemoryFile small = Data("kept");
    ASSERT_TRUE(zip.AddEntry(small, FilePath("kept.txt"), 0));
    // The reference for the comparison below, central directory and end record included.
    const std::string before = m_folder.Read("a.zip");

    // The file may not grow past its current size, so writing the big entry fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, a write past the limit returns an error instead of ending the
    // process.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // The 10000 random bytes cannot be deflated to fit into 100, so writing starts and then fails.
    // Only the soft limit is lowered, because a lowered hard limit could not be raised again
    // without privileges.
    limited.rlim_cur = before.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    MemoryFile big = Data(Random(10000));
    bool added = zip.AddEntry(big, FilePath("big.bin"), 0);
    // Put back before the checks, so that a failure report written to a file is not limited too.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(added);

    EXPECT_EQ(zip.GetEntryCount(), 1);
    EXPECT_EQ(m_folder.Read("a.zip"), before);
    zip.Close();
    // Opening again shows that the file is intact, and not only the entry list in memory.
    ASSERT_TRUE(zip.Open(Archive()));
    EXPECT_EQ(Entry(zip, "kept.txt"), "kept");
}

TEST_F(ZipTest, ArchivesThatWouldPassFourGibibytesAreRefused)
{
    // A sparse archive whose central directory starts just below 4 GiB.
    const uint64_t offset = 0xFFFFFF00ull;
    {
        File file;
        ASSERT_TRUE(file.OpenForWrite(Archive()));
        file.SetByteOrder(IFile::kLittleEndian);
        // Sets the length without writing data, so the file takes almost no room on a file system
        // with sparse files.
        ASSERT_TRUE(file.SetLength(offset));
        ASSERT_TRUE(file.SeekTo(offset));
        std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
        // Writes the directory offset, low byte first, into bytes 16 to 19 of the end record: 00
        // FF FF FF. The entry count stays 0.
        for (int i = 0; i < 4; ++i)
            end[16 + i] = static_cast<char>(offset >> (8 * i));
        ASSERT_TRUE(file.WriteRaw(end.data(), end.size()));
    }
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    // Only 256 bytes are left below 4 GiB, and random data does not shrink, so 1000 bytes cannot
    // fit.
    MemoryFile data = Data(Random(1000));
    EXPECT_FALSE(zip.AddEntry(data, FilePath("over.bin"), 0));
    // The refused add has left the file at its old size.
    EXPECT_EQ(std::filesystem::file_size(m_folder.File("a.zip")), offset + 22);
    // This one fits: 30 + 4 + 1 bytes for the local entry, 46 + 4 for the central record and 22
    // for the end record make 107 of the 256.
    MemoryFile tiny = Data("x");
    EXPECT_TRUE(zip.AddEntry(tiny, FilePath("fits"), 0));
}

TEST_F(ZipTest, ExtractionToDiskStaysInsideTheFolder)
{
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    MemoryFile data = Data("payload");
    MemoryFile none = Data("");
    // Adding takes these names as they are, because the check belongs to extraction. The first
    // three get indexes 0 to 2, the plain one 3 and the folder 4.
    for (const char* name : {"../escape.txt", "/tmp/absolute.txt", "a/../../escape.txt", "ok/inner.txt"})
        ASSERT_TRUE(zip.AddEntry(data, FilePath(name), 0));
    ASSERT_TRUE(zip.AddEntry(none, FilePath("folder/"), ZipArchive::kFolderAttribute));
    std::filesystem::create_directories(m_folder.Path() / "x" / "y" / "ok");
    // Two levels down, so that a name that climbs out would land inside the temporary folder,
    // where the test can look for it.
    Folder target(m_folder.Text() + "x/y/");
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(zip.ExtractEntryToFolder(i, target)) << i;
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "x" / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "escape.txt"));
    // Longer than the payload, so a file that was overwritten but not shortened would show the
    // rest of the old text.
    m_folder.Write("x/y/ok/inner.txt", "older content");
    ASSERT_TRUE(zip.ExtractEntryToFolder(3, target));
    EXPECT_EQ(m_folder.Read("x/y/ok/inner.txt"), "payload");
    // No file with the suffix .partial may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "x" / "y" / "ok" / "inner.txt.partial"));
    ASSERT_TRUE(zip.ExtractEntryToFolder(4, target));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Path() / "x" / "y" / "folder"));
}

TEST_F(ZipTest, ExtractingAZipRTreeTwiceIntoTheSameFolderSucceeds)
{
    std::filesystem::create_directories(m_folder.Path() / "study" / "series");
    m_folder.Write("study/series/IM0001", Compressible(3000));
    ASSERT_EQ(Run("zip -q -r tree.zip study"), 0);
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(FilePath(m_folder.File("tree.zip"))));
    // The entries are study/, study/series/ and the file, so the loop below extracts folder
    // entries too.
    ASSERT_EQ(zip.GetEntryCount(), 3);
    Folder target(m_folder.Text() + "out/");
    // In the second round the folders and the file are already there, which must not count as a
    // failure.
    for (int round = 0; round < 2; ++round) {
        for (int32_t i = 0; i < zip.GetEntryCount(); ++i)
            EXPECT_TRUE(zip.ExtractEntryToFolder(i, target)) << "round " << round << ", entry " << i;
    }
    EXPECT_EQ(m_folder.Read("out/study/series/IM0001"), Compressible(3000));
    // A file where a folder entry wants its folder is not a folder.
    std::filesystem::create_directories(m_folder.Path() / "blocked");
    m_folder.Write("blocked/study", "a file");
    Folder blocked(m_folder.Text() + "blocked/");
    EXPECT_FALSE(zip.ExtractEntryToFolder(zip.FindEntry(FilePath("study/")), blocked));
}

TEST_F(ZipTest, NonAsciiNamesAreMarkedUtf8ForOtherReaders)
{
    // The two escaped bytes are one letter in UTF-8, and they are what makes this name non-ASCII.
    const std::string name = "Patient/M\xC3\xBCller.dcm";
    {
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(Archive()));
        MemoryFile data = Data(Compressible(2000));
        ASSERT_TRUE(zip.AddEntry(data, FilePath(name), 32));
        ASSERT_TRUE(zip.AddEntry(data, FilePath("plain.dcm"), 32));
    }
    std::string bytes = m_folder.Read("a.zip");
    // Reads 16 bits, low byte first. The casts to uint8_t keep bytes from 0x80 up from being
    // extended as negative numbers.
    auto flagsAt = [&](size_t offset) { return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8); };
    size_t local = bytes.find("PK\x03\x04");
    size_t central = bytes.find("PK\x01\x02");
    // Starts past the first signature, as the search would otherwise find the same record again.
    size_t secondCentral = bytes.find("PK\x01\x02", central + 4);
    ASSERT_NE(secondCentral, std::string::npos);
    // The flags are at offset 6 in a local header but at 8 in a central one, which has a second
    // version field in front. Both copies must carry the mark.
    EXPECT_EQ(flagsAt(local + 6), ZipArchive::kUtf8NameFlag);
    EXPECT_EQ(flagsAt(central + 8), ZipArchive::kUtf8NameFlag);
    // Made on NTFS, whose names Info-ZIP takes as they are, where it would read FAT names as code page 437.
    EXPECT_EQ(flagsAt(central + 4), 0x0B14);
    // The plain name keeps 20, which is version 2.0 with a host byte of 0, and has no flags set.
    // In 0x0B14 the low byte is the same 20 and only the host byte differs.
    EXPECT_EQ(flagsAt(secondCentral + 4), 20);
    EXPECT_EQ(flagsAt(secondCentral + 8), 0);

    // Info-ZIP shows the name as written and extracts the file under it.
    EXPECT_EQ(Run("mkdir out && cd out && LC_ALL=C.UTF-8 unzip -q ../a.zip"), 0);
    EXPECT_EQ(m_folder.Read("out/" + name), Compressible(2000));

    // An archive whose writer marks its UTF-8 names reads back under the same name.
    ASSERT_EQ(Run("python3 -c \"import zipfile; z = zipfile.ZipFile('info.zip', 'w'); z.writestr('" + name + "', 'x' * 9); z.close()\""), 0);
    ZipArchive info;
    ASSERT_TRUE(info.Open(FilePath(m_folder.File("info.zip"))));
    FilePath read;
    ASSERT_TRUE(info.GetEntryName(0, read));
    // Compares the decoded name as well, since a lookup by name alone would not show how it is
    // spelled.
    EXPECT_EQ(read, FilePath(name));
    EXPECT_EQ(Entry(info, name), std::string(9, 'x'));
}

TEST_F(ZipTest, EntriesExtractIntoAnyStream)
{
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    MemoryFile data = Data(Compressible(70000));
    ASSERT_TRUE(zip.AddEntry(data, FilePath("a.txt"), 32));
    File file;
    ASSERT_TRUE(file.OpenForReadWrite(FilePath(m_folder.File("out.txt"))));
    ASSERT_TRUE(file.WriteRaw("older and longer content", 24));
    ASSERT_TRUE(zip.ExtractEntry(0, file));
    // The stream is left at its start, ready to be read, even though it stood at 24 before the
    // call.
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetLength(), 70000u);
    file.Close();
    EXPECT_EQ(m_folder.Read("out.txt"), Compressible(70000));

    // A damaged entry leaves the stream empty, never half-written.
    std::string bytes = m_folder.Read("a.zip");
    // The data starts at 35, after 30 header bytes and the 5 of the name, so this hits the deflate
    // stream and leaves the structure whole. Open therefore still succeeds.
    bytes[40] = static_cast<char>(bytes[40] ^ 0x55);
    m_folder.Write("bad.zip", bytes);
    ZipArchive bad;
    ASSERT_TRUE(bad.Open(FilePath(m_folder.File("bad.zip"))));
    ASSERT_TRUE(file.OpenForReadWrite(FilePath(m_folder.File("out.txt"))));
    EXPECT_FALSE(bad.ExtractEntry(0, file));
    EXPECT_EQ(file.GetLength(), 0u);
    File readOnly;
    ASSERT_TRUE(readOnly.OpenForRead(FilePath(m_folder.File("a.zip"))));
    // A stream that cannot be written is refused.
    EXPECT_FALSE(zip.ExtractEntry(0, readOnly));
}

TEST_F(ZipTest, ExtractionRefusesLinksAndHostileNames)
{
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    MemoryFile data = Data("payload");
    MemoryFile target = Data("/etc/passwd");
    // Indexes 0 to 3. The last name climbs out with a backslash, which must count as a separator
    // as well.
    for (const char* name : {"/abs", "../x", "a/../../x", "..\\x"})
        ASSERT_TRUE(zip.AddEntry(data, FilePath(name), 0));
    // The high 16 bits hold the Unix mode: 0120000 is the type for a symbolic link and 0777 its
    // permissions. The data of such an entry is the path the link points to.
    ASSERT_TRUE(zip.AddEntry(target, FilePath("link"), 0120777u << 16));
    ASSERT_TRUE(zip.AddEntry(data, FilePath("sub/file.txt"), 0));
    ASSERT_TRUE(zip.AddEntry(data, FilePath("planted"), 0));
    ASSERT_TRUE(zip.AddEntry(data, FilePath("deep/er/file.txt"), 0));

    std::filesystem::create_directories(m_folder.Path() / "out");
    std::filesystem::create_directories(m_folder.Path() / "outside");
    m_folder.Write("outside/planted", "outside");
    // With this link in place, sub/file.txt would be written to the folder outside, although its
    // name looks harmless.
    std::filesystem::create_symlink(m_folder.Path() / "outside", m_folder.Path() / "out" / "sub");
    std::filesystem::create_symlink(m_folder.Path() / "outside" / "planted", m_folder.Path() / "out" / "planted");
    Folder out(m_folder.Text() + "out/");

    EXPECT_TRUE(zip.IsLink(4));
    EXPECT_FALSE(zip.IsLink(5));
    // Covers the four names, the link entry at 4 and the file at 5 whose parent folder is a link.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FALSE(zip.ExtractEntryToFolder(i, out)) << i;
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "x"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "out" / "link"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "outside" / "file.txt"));
    // A link at the entry's own name is replaced by the file, never written through.
    ASSERT_TRUE(zip.ExtractEntryToFolder(6, out));
    // The file behind the link keeps its old text, which shows that the link was replaced and not
    // followed.
    EXPECT_EQ(m_folder.Read("outside/planted"), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(m_folder.Path() / "out" / "planted"));
    EXPECT_EQ(m_folder.Read("out/planted"), "payload");
    // Neither deep nor er exists yet, so extraction has to create the parent folders.
    ASSERT_TRUE(zip.ExtractEntryToFolder(7, out));
    EXPECT_EQ(m_folder.Read("out/deep/er/file.txt"), "payload");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path() / "out"))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

// Entries are inflated and written a piece at a time: an entry of 64 MiB extracts into a folder and into a file
// with a small part of its size in address space to spare. The sanitizers map memory of their own, so they skip.
TEST_F(ZipTest, ExtractionStreamsWithMemoryBoundedByItsPieces)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    // Clang answers through __has_feature, where GCC defines the macros tested above. The check is
    // nested because a preprocessor without __has_feature could not parse it in a joint condition.
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
#endif
    constexpr size_t kEntrySize = size_t(64) << 20;
    {
        ZipArchive zip;
        ASSERT_TRUE(zip.Open(Archive()));
        // The 64 MiB of source data live only in this scope, so they are released before the child
        // measures itself.
        MemoryFile data = Data(std::string(kEntrySize, 'z'));
        ASSERT_TRUE(zip.AddEntry(data, FilePath("big.bin"), 0));
    }
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(Archive()));
    const std::string extracted = m_folder.File("extracted.bin");
    // The limit is set in a child process, so it cannot starve the test program and ends with the
    // child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the size of the whole address space in pages.
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
            _exit(2);
        std::fclose(statm);
        rlimit limit{};
        // Leaves 32 MiB beyond what is mapped already, half of the entry, so code that held the
        // entry in one buffer would fail to allocate it.
        limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(32) << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        File out;
        // Takes both ways out, into a folder and into an open stream, under the same limit.
        bool ok = zip.ExtractEntryToFolder(0, Folder(m_folder.Text() + "x/")) &&
                  out.OpenForReadWrite(FilePath(extracted)) && zip.ExtractEntry(0, out) &&
                  out.GetLength() == kEntrySize;
        // Uses _exit so that the child does not run the exit handlers or flush the buffers it
        // copied from the parent. The code tells where it ended: 1 for extraction, 2 for reading
        // statm, 3 for setting the limit.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::filesystem::file_size(m_folder.Path() / "x" / "big.bin"), kEntrySize);
    EXPECT_EQ(std::filesystem::file_size(extracted), kEntrySize);
}
