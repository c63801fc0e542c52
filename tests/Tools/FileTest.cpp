#include "TempFolder.h"
#include "WaitUntil.h"

#include "Tools/File.h"
#include "Tools/FileBuffering.h"
#include "Tools/FileStdioStream.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

class DiskFileTest : public testing::Test {
protected:
    FilePath Path(const std::string& name = "f.bin") const { return FilePath(m_folder.File(name)); }
    LumivaneTest::TempFolder m_folder;
};

}  // namespace

TEST_F(DiskFileTest, OpenModes)
{
    m_folder.Write("f.bin", "old content");
    File file;
    ASSERT_TRUE(file.OpenForReadWrite(Path()));
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetLength(), 11u);
    ASSERT_TRUE(file.OpenForWrite(Path()));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetMode(), 2u);

    EXPECT_FALSE(file.Open(FilePath(), 1));
    EXPECT_EQ(file.GetMode(), 2u) << "an empty name leaves the open file open";

    EXPECT_FALSE(file.OpenForRead(Path("missing.bin")));
    EXPECT_EQ(file.GetMode(), 0u);
    EXPECT_TRUE(file.IsEOF());
    EXPECT_TRUE(file.GetName().IsEmpty());

    ASSERT_TRUE(file.OpenForReadWrite(Path("new.bin")));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_TRUE(Path("new.bin").Exists());
    EXPECT_FALSE(file.Open(Path(), 4));
}

TEST_F(DiskFileTest, EndFlagFollowsTheLastRead)
{
    m_folder.Write("f.bin", "0123456789");
    File file;
    ASSERT_TRUE(file.OpenForRead(Path()));
    char buffer[4] = {'k', 'k', 'k', 'k'};
    ASSERT_TRUE(file.SeekTo(8));
    EXPECT_FALSE(file.ReadRaw(buffer, 4));
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(buffer[0], 'k');
    EXPECT_EQ(file.Tell(), 8) << "a read the file cannot satisfy leaves the position";
    EXPECT_TRUE(file.ReadRaw(buffer, 0));
    ASSERT_TRUE(file.ReadRaw(buffer, 2));
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_FALSE(file.ReadRaw(buffer, 0));
    EXPECT_TRUE(file.IsEOF());
    ASSERT_TRUE(file.SeekTo(10));
    EXPECT_FALSE(file.ReadRaw(buffer, 1));
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_FALSE(file.Seek(0, 3));
    EXPECT_FALSE(file.IsEOF());
    EXPECT_FALSE(file.Seek(-1, IFile::kFromBeginning));
}

// The position is kept by the object rather than asked of the system: every move must keep it true.
TEST_F(DiskFileTest, PositionFollowsReadsWritesAndSeeks)
{
    File file;
    ASSERT_TRUE(file.OpenForReadWrite(Path()));
    const std::vector<char> block(1000, 'b');
    ASSERT_TRUE(file.WriteRaw("head", 4));
    ASSERT_TRUE(file.WriteRaw(block.data(), block.size()));
    EXPECT_EQ(file.Tell(), 1004);
    ASSERT_TRUE(file.Seek(-10, IFile::kFromEnd));
    EXPECT_EQ(file.Tell(), 994);
    ASSERT_TRUE(file.Seek(-994, IFile::kFromCurrent));
    char small[4];
    ASSERT_TRUE(file.ReadRaw(small, 4));
    EXPECT_EQ(std::string(small, 4), "head");
    std::vector<char> large(600);
    ASSERT_TRUE(file.ReadRaw(large.data(), large.size()));
    EXPECT_EQ(file.Tell(), 604);
    EXPECT_FALSE(file.Seek(-1, IFile::kFromBeginning));
    EXPECT_EQ(file.Tell(), 604);
    ASSERT_TRUE(file.SeekTo(2000));
    ASSERT_TRUE(file.WriteRaw("x", 1));
    EXPECT_EQ(file.Tell(), 2001);
    EXPECT_EQ(file.GetLength(), 2001u);
    ASSERT_TRUE(file.OpenForRead(Path()));
    EXPECT_EQ(file.Tell(), 0);
}

TEST_F(DiskFileTest, LengthChangesAndLargeWrites)
{
    File file;
    ASSERT_TRUE(file.OpenForReadWrite(Path()));
    EXPECT_TRUE(file.WriteRaw("", 0));
    ASSERT_TRUE(file.SetLength(5));
    EXPECT_EQ(file.GetLength(), 5u);
    EXPECT_EQ(m_folder.Read("f.bin"), std::string(5, '\0'));

    // More than three 64 MiB pieces: the file holds exactly what was written.
    std::vector<uint8_t> big(200u * 1024 * 1024 + 3);
    for (size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<uint8_t>(i >> 12);
    big.back() = 0xEE;
    ASSERT_TRUE(file.Rewind());
    ASSERT_TRUE(file.WriteRaw(big.data(), big.size()));
    EXPECT_EQ(file.GetLength(), big.size());
    std::vector<uint8_t> back(big.size());
    ASSERT_TRUE(file.Rewind());
    ASSERT_TRUE(file.ReadRaw(back.data(), back.size()));
    EXPECT_TRUE(back == big);
}

TEST_F(DiskFileTest, LockBytesKeepsThePosition)
{
    File one, two;
    ASSERT_TRUE(one.OpenForReadWrite(Path()));
    ASSERT_TRUE(two.OpenForReadWrite(Path()));
    ASSERT_TRUE(one.WriteRaw("abcdef", 6));
    ASSERT_TRUE(one.LockBytes(2, 2, 0));
    EXPECT_FALSE(two.LockBytes(3, 10, 0));
    EXPECT_TRUE(two.LockBytes(4, 10, 0));
    EXPECT_EQ(one.Tell(), 6);
    ASSERT_TRUE(one.UnlockBytes(2, 2, 0));
    EXPECT_TRUE(two.LockBytes(0, 2, 0));
    // Large offsets and lengths of 4 GiB and more are locks of their own, not wrapped 32-bit ones.
    EXPECT_TRUE(one.LockBytes(5ull << 32, 1ull << 32, 0));
    EXPECT_FALSE(two.LockBytes((5ull << 32) + (1ull << 31), 1, 0));
    EXPECT_TRUE(two.LockBytes(1ull << 31, 1, 0));
    File closed;
    EXPECT_FALSE(closed.LockBytes(0, 1, 0));
}

TEST_F(DiskFileTest, StdioStreamAlternatesReadsAndWrites)
{
    m_folder.Write("f.bin", "abcdef");
    FileStdioStream stream;
    ASSERT_TRUE(stream.OpenForReadWrite(Path()));
    ASSERT_NE(stream.GetStream(), nullptr);
    char c = 0;
    ASSERT_TRUE(stream.ReadChar(c));
    EXPECT_EQ(c, 'a');
    ASSERT_TRUE(stream.WriteChar('X', "c"));
    ASSERT_TRUE(stream.ReadChar(c));
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(stream.GetLength(), 6u);
    EXPECT_FALSE(stream.ReadRaw(&c, 0));
    EXPECT_FALSE(stream.WriteRaw(&c, 0));
    File other;
    ASSERT_TRUE(other.OpenForReadWrite(Path()));
    ASSERT_TRUE(stream.LockBytes(0, 2, 0));
    EXPECT_FALSE(other.LockBytes(1, 1, 0)) << "a stdio stream's lock keeps other handles out too";
    ASSERT_TRUE(stream.UnlockBytes(0, 2, 0));
    EXPECT_TRUE(other.LockBytes(1, 1, 0));
    other.Close();
    ASSERT_TRUE(stream.SetLength(4));
    stream.Close();
    EXPECT_EQ(stream.GetStream(), nullptr);
    EXPECT_EQ(m_folder.Read("f.bin"), "aXcd");

    ASSERT_TRUE(stream.OpenForReadWrite(Path("created.bin")));
    ASSERT_TRUE(stream.WriteString("hi", "s"));
    ASSERT_TRUE(stream.Rewind());
    std::string text;
    ASSERT_TRUE(stream.ReadString(text));
    EXPECT_EQ(text, "hi");
    EXPECT_FALSE(stream.OpenForRead(Path("missing.bin")));
    EXPECT_TRUE(stream.IsEOF());
}

// A writer that opens its file by name replaces the path only when it succeeded; whatever it left at the temporary
// name goes, and the path keeps the old file.
TEST_F(DiskFileTest, ReplacePathReplacesOnlyAWholeFile)
{
    m_folder.Write("f.bin", "old content");
    ASSERT_EQ(chmod(m_folder.File("f.bin").c_str(), 0640), 0);
    const auto writeNamed = [](const std::string& text, bool result) {
        return [text, result](const FilePath& temporary) {
            File file;
            return file.OpenForWrite(temporary) && file.WriteRaw(text.data(), text.size()) && file.Close() && result;
        };
    };
    EXPECT_FALSE(ReplacePath(Path(), writeNamed("half", false)));
    EXPECT_FALSE(ReplacePath(Path(), [](const FilePath&) { return true; })) << "nothing made at the name";
    EXPECT_EQ(m_folder.Read("f.bin"), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);

    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable);
        const std::string text = durable ? "synced content" : "new content";
        ASSERT_TRUE(ReplacePath(Path(), writeNamed(text, true), durable));
        EXPECT_EQ(m_folder.Read("f.bin"), text);
        struct stat info {};
        ASSERT_EQ(stat(m_folder.File("f.bin").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << "the old file's permissions";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
    }
    EXPECT_FALSE(ReplacePath(FilePath(), writeNamed("x", true)));
}

// A file the user made read-only is not replaced by the save's rename, which the folder would allow: the save is
// refused with the system's reason, and the file, its mode and the folder stay as they were.
TEST_F(DiskFileTest, AReadOnlyFileIsNotReplaced)
{
    m_folder.Write("f.bin", "old content");
    ASSERT_EQ(chmod(m_folder.File("f.bin").c_str(), 0444), 0);
    errno = 0;
    EXPECT_FALSE(WritePath(Path(), -1, [](IFile& file) { return file.WriteRaw("new", 3); }));
    EXPECT_EQ(errno, EACCES) << std::strerror(errno);
    EXPECT_EQ(m_folder.Read("f.bin"), "old content");
    struct stat info {};
    ASSERT_EQ(stat(m_folder.File("f.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
}

namespace {

// The entries of a folder by name.
std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A save that fails says why in errno and keeps the old file: a folder the user may not write into (tried as
// another user, since the superuser writes anywhere) and a disk that fills half-way (a file size limit).
TEST_F(DiskFileTest, AFailedWriteLeavesTheSystemsReasonAndTheOldFile)
{
    m_folder.Write("f.bin", "old content");
    const std::string big(4096, 'n');
    const auto writeBig = [&](IFile& file) { return file.WriteRaw(big.data(), big.size()); };

    ASSERT_EQ(chmod(m_folder.Path().c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        const bool written = WritePath(Path(), -1, writeBig);
        _exit(written ? 11 : errno == EACCES ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: written, 12: another reason";

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100;
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    const bool written = WritePath(Path(), -1, writeBig, true);
    const int reason = errno;
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, EFBIG);
    EXPECT_EQ(m_folder.Read("f.bin"), "old content");
    EXPECT_EQ(Entries(m_folder.Path()), std::vector<std::string>{"f.bin"});

    // A writer that fails by itself leaves no reason of the system's.
    errno = EINTR;
    EXPECT_FALSE(WritePath(Path(), -1, [](IFile&) { return false; }));
    EXPECT_EQ(errno, 0);
}

// Saves killed part-way leave their temporaries; the next save of the path, or an explicit clearing, removes
// those of its own name once no save in the folder is under way, and nothing else.
TEST_F(DiskFileTest, StaleTemporariesOfThePathGoAndNothingElse)
{
    const std::vector<std::string> others = {".f.bin.AbC12",  ".f.bin.AbC1234", ".f.bin.AbC12-", ".g.bin.AbC123",
                                             "f.bin.AbC123",  ".f.bin.Dir456"};
    for (const std::string& name : others)
        if (name != ".f.bin.Dir456")
            m_folder.Write(name, "other");
    std::filesystem::create_directory(m_folder.Path() / ".f.bin.Dir456");
    m_folder.Write("f.bin", "old");

    // A save of the path under way in another thread, held inside its writer with its temporary on the disk.
    std::atomic<bool> release{false};
    std::atomic<bool> writing{false};
    std::thread live([&] {
        EXPECT_TRUE(WritePath(Path(), -1, [&](IFile& file) {
            writing = true;
            LumivaneTest::WaitUntil([&] { return release.load(); });
            return file.WriteRaw("live", 4);
        }));
    });
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return writing.load(); }));
    m_folder.Write(".f.bin.Stale1", "killed");
    EXPECT_FALSE(RemoveStaleTemporaries(Path())) << "a save is under way";
    // Another save meanwhile leaves the live one's temporary alone, so both end whole.
    ASSERT_TRUE(WritePath(Path(), -1, [](IFile& file) { return file.WriteRaw("meanwhile", 9); }));
    EXPECT_EQ(m_folder.Read("f.bin"), "meanwhile");
    EXPECT_TRUE(std::filesystem::exists(m_folder.File(".f.bin.Stale1")));
    release = true;
    live.join();
    EXPECT_EQ(m_folder.Read("f.bin"), "live");

    std::vector<std::string> expected = others;
    expected.push_back(".f.bin.Stale1");
    expected.push_back("f.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(m_folder.Path()), expected) << "only the path's own temporaries go, and none while saves run";

    ASSERT_TRUE(WritePath(Path(), -1, [](IFile& file) { return file.WriteRaw("next", 4); }));
    expected.erase(std::find(expected.begin(), expected.end(), ".f.bin.Stale1"));
    EXPECT_EQ(Entries(m_folder.Path()), expected);

    m_folder.Write(".f.bin.Stale2", "killed");
    EXPECT_TRUE(RemoveStaleTemporaries(Path()));
    EXPECT_EQ(Entries(m_folder.Path()), expected);
    EXPECT_FALSE(RemoveStaleTemporaries(FilePath()));
}
