// Writers killed at every write and every cut of each basic store operation, and writes torn at a page boundary:
// the store must open afterwards with every committed item intact, the interrupted one old or new (or lost where
// an item was being rewritten in its own block), and take a new item.

#include "KestrowFixture.h"
#include "RandomBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

using namespace KestrowTest;

namespace {

constexpr uint64_t kPage = 4096;

// The store's stream, stopping at a chosen write or cut as a writer killed there would: that call and every later
// one never reach the file. When tearing, the stopped write leaves its bytes up to the first page boundary it
// crosses, as a kill while the kernel copies it can.
class KillingFile : public File {
public:
    // Calls are counted from 0, so -1 matches none of them and the stream behaves like a plain
    // File until a test sets a step.
    int64_t stopAt = -1;
    bool tear = false;
    int64_t calls = 0;
    bool stopped = false;
    bool tore = false;

    bool WriteRaw(const void* data, uint64_t n) override
    {
        if (!Stops())
            return File::WriteRaw(data, n);
        const uint64_t position = static_cast<uint64_t>(Tell());
        // The first boundary strictly after the start: a write at 4000 is torn at 4096, one that
        // starts at 4096 at 8192. A write that ends exactly on the boundary does not cross it and
        // leaves nothing.
        const uint64_t boundary = (position / kPage + 1) * kPage;
        if (tear && position + n > boundary) {
            File::WriteRaw(data, boundary - position);
            tore = true;
        }
        return false;
    }

    // Cuts share the step count with writes. A stopped cut is refused as a whole, since the base
    // class is not called then.
    bool SetLength(uint64_t length) override { return !Stops() && File::SetLength(length); }

private:
    bool Stops()
    {
        // With stopAt at 2, calls 0 and 1 pass and the third one stops. From then on stopped
        // short-circuits the test, so the count stands still and the answer stays true.
        if (!stopped && calls++ == stopAt)
            stopped = true;
        return stopped;
    }
};

std::string Random(size_t n, uint32_t seed)
{
    return LumivaneTest::RandomBytes(n, seed);
}

// What one case leaves committed, and what the interrupted item may read as afterwards (nullopt: absent).
struct Expectation {
    std::map<std::string, std::string> committed;
    std::string interrupted;
    std::vector<std::optional<std::string>> allowed;
};

// The operation runs on a store connected anew to a copy of the file, so it has to find its items
// by label and cannot use handles from setup.
struct Case {
    const char* name;
    // Fills a fresh store and says what must survive.
    std::function<Expectation(StoreFile&)> setup;
    std::function<void(Kestrow&)> operation;
};

// Gives 0 both when the label is absent and when it is listed more than once; ReadItem tells these
// two apart.
Handle Only(Kestrow& store, const std::string& label)
{
    Kestrow::HandleSet found = store.Find(label, 0, false, true);
    return found.size() == 1 ? *found.begin() : 0;
}

// Turns each outcome into a value that can be compared with the allowed ones. Duplicates and read
// errors become marker texts that no case allows, so they show up as failures with their reason;
// "<group>" is what the group case expects.
std::optional<std::string> ReadItem(Kestrow& store, const std::string& label)
{
    Kestrow::HandleSet found = store.Find(label, 0, false, true);
    if (found.empty())
        return std::nullopt;
    if (found.size() > 1)
        return "<listed " + std::to_string(found.size()) + " times>";
    if (store.GetItems().at(*found.begin())->type == Kestrow::TypeGroup)
        return std::string("<group>");
    MemoryFile content;
    Kestrow::ErrorCode code = store.ReadFileData(*found.begin(), content, NoProgress());
    return code == Kestrow::Success ? Bytes(content) : "<error " + std::to_string(code) + ">";
}

// Rewrites the item if the label is found and creates it otherwise. Error codes are dropped on
// purpose of the killed runs, where failing is normal: the verdict comes from reopening the file.
void Write(Kestrow& store, const std::string& label, const std::string& bytes)
{
    MemoryFile content;
    Fill(content, bytes);
    Handle handle = Only(store, label);
    if (handle != 0) {
        store.WriteFileData(handle, content, NoProgress());
        return;
    }
    store.WriteNewFileData(0, label, content, handle, NoProgress());
}

void Delete(Kestrow& store, const std::string& label)
{
    if (Handle handle = Only(store, label); handle != 0)
        store.DeleteBlock(handle);
}

// Adds items in order and deletes those named in holes, which leaves free blocks between them.
Expectation Layout(StoreFile& file, const std::vector<std::pair<std::string, size_t>>& items,
                   const std::set<std::string>& holes)
{
    Expectation expected;
    // Each item gets its own seed, so that content read from the wrong block does not pass for the
    // right one.
    uint32_t seed = 1;
    for (const auto& [label, size] : items) {
        std::string bytes = Random(size, seed++);
        file.Add(label, bytes);
        if (!holes.count(label))
            expected.committed[label] = bytes;
    }
    // The holes are deleted after all items have been added; otherwise a later item could settle
    // in a hole and the layout would be a different one.
    for (const std::string& label : holes)
        file.store.DeleteBlock(Only(file.store, label));
    return expected;
}

Expectation Interrupt(Expectation expected, const std::string& label, std::vector<std::optional<std::string>> allowed)
{
    // An item that exists before the operation may survive with its old content, so that moves
    // from committed to allowed. For a new label nothing is found, and the caller has to list
    // nullopt itself.
    if (auto found = expected.committed.find(label); found != expected.committed.end()) {
        allowed.push_back(found->second);
        expected.committed.erase(found);
    }
    expected.interrupted = label;
    expected.allowed = std::move(allowed);
    return expected;
}

// The sizes are matched to the layouts in Cases: 1500 leaves much of a 20000 hole over, 1800
// nearly fills one of 2000, 2500 fits in the 3000 of "a", 4000 needs the 5000 hole, and 6000 finds
// no hole and goes to the end. Random bytes hardly compress, so this holds with compression too.
const std::string kNew = Random(1500, 100);
const std::string kNearlyWhole = Random(1800, 101);
const std::string kSmaller = Random(2500, 102);
const std::string kMedium = Random(4000, 103);
const std::string kLarger = Random(6000, 104);

std::vector<Case> Cases(bool inPlaceAllowed)
{
    const std::vector<std::pair<std::string, size_t>> two = {{"a", 3000}, {"b", 2000}};
    // Only a rewrite in the item's own block overwrites the old content and may lose both
    // versions. With FlagNeverInPlace, absence is a failure here as well.
    std::vector<std::optional<std::string>> rewritten = {kSmaller};
    if (inPlaceAllowed)
        rewritten.push_back(std::nullopt);
    return {
        {"create appended", [=](StoreFile& f) { return Interrupt(Layout(f, two, {}), "n", {std::nullopt, kNew}); },
         [](Kestrow& s) { Write(s, "n", kNew); }},
        {"create into a split free block",
         [](StoreFile& f) {
             return Interrupt(Layout(f, {{"a", 3000}, {"hole", 20000}, {"b", 2000}}, {"hole"}), "n",
                              {std::nullopt, kNew});
         },
         [](Kestrow& s) { Write(s, "n", kNew); }},
        {"create into a whole free block",
         [](StoreFile& f) {
             return Interrupt(Layout(f, {{"a", 3000}, {"hole", 2000}, {"b", 2000}}, {"hole"}), "n",
                              {std::nullopt, kNearlyWhole});
         },
         [](Kestrow& s) { Write(s, "n", kNearlyWhole); }},
        {"group",
         [=](StoreFile& f) { return Interrupt(Layout(f, two, {}), "g", {std::nullopt, std::string("<group>")}); },
         [](Kestrow& s) {
             Handle handle = 0;
             s.CreateGroup(0, "g", handle, NoProgress());
         }},
        {"rewrite in place", [=](StoreFile& f) { return Interrupt(Layout(f, two, {}), "a", rewritten); },
         [](Kestrow& s) { Write(s, "a", kSmaller); }},
        {"rewrite into a free block",
         [](StoreFile& f) {
             return Interrupt(Layout(f, {{"a", 3000}, {"hole", 5000}, {"b", 2000}}, {"hole"}), "a", {kMedium});
         },
         [](Kestrow& s) { Write(s, "a", kMedium); }},
        {"rewrite appended", [=](StoreFile& f) { return Interrupt(Layout(f, two, {}), "a", {kLarger}); },
         [](Kestrow& s) { Write(s, "a", kLarger); }},
        {"delete with merge and cut",
         [](StoreFile& f) {
             // "b" is the last item and has a free block before it, so deleting it leaves one free
             // stretch at the end of the file that can be cut off.
             return Interrupt(Layout(f, {{"a", 3000}, {"hole", 5000}, {"b", 2000}}, {"hole"}), "b", {std::nullopt});
         },
         [](Kestrow& s) { Delete(s, "b"); }},
        {"delete between two free blocks",
         [](StoreFile& f) {
             // "c" keeps the freed space away from the end of the file, so "m" joins with the free
             // blocks on both sides and there is no cut.
             return Interrupt(
                 Layout(f, {{"a", 3000}, {"h1", 4000}, {"m", 2000}, {"h2", 4000}, {"c", 1000}}, {"h1", "h2"}), "m",
                 {std::nullopt});
         },
         [](Kestrow& s) { Delete(s, "m"); }},
    };
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFileBytes(const std::string& path, const std::string& bytes)
{
    // Truncates, because the run before may have left a longer file whose tail would otherwise
    // stay behind the restored bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Describe(const std::optional<std::string>& content)
{
    if (!content)
        return "absent";
    if (content->size() > 40)
        return std::to_string(content->size()) + " bytes";
    return "'" + *content + "'";
}

// Everything the store holds must be what was committed, the interrupted item one of its allowed forms, and
// nothing else may be listed.
void ExpectSurvivors(Kestrow& store, const Expectation& expected, const std::string& where)
{
    // Labels are struck off as they are accounted for; what remains at the end is something that
    // should not be there, such as a leftover of the interrupted operation.
    std::set<std::string> listed;
    for (Handle child : store.GetChildren(0)) {
        Kestrow::FileInfo info;
        ASSERT_TRUE(store.GetFileInfo(child, info)) << where;
        EXPECT_TRUE(listed.insert(info.label).second) << where << ": '" << info.label << "' listed twice";
    }
    for (const auto& [label, bytes] : expected.committed) {
        EXPECT_EQ(ReadItem(store, label), std::optional<std::string>(bytes)) << where << ": committed '" << label << "'";
        listed.erase(label);
    }
    std::optional<std::string> interrupted = ReadItem(store, expected.interrupted);
    bool allowed = std::find(expected.allowed.begin(), expected.allowed.end(), interrupted) != expected.allowed.end();
    EXPECT_TRUE(allowed) << where << ": interrupted '" << expected.interrupted << "' reads as "
                         << Describe(interrupted);
    listed.erase(expected.interrupted);
    for (const std::string& label : listed)
        ADD_FAILURE() << where << ": '" << label << "' should not be listed";
}

// Opens the store as the next process would (read-only, then for writing), checks it, and adds an item.
void ExpectRecovered(const std::string& path, const Expectation& expected, const std::string& where)
{
    {
        // Read-only comes first, while the file is still as the kill left it. The connection for
        // writing may change it, and would hide a store that can be read only after a repair.
        File readOnly;
        ASSERT_TRUE(readOnly.OpenForRead(FilePath(path))) << where;
        Kestrow store(kIdentification);
        ASSERT_TRUE(store.Connect(&readOnly, NoProgress())) << where << ": read-only connection refused";
        ExpectSurvivors(store, expected, where + " (read-only)");
    }
    Expectation after = expected;
    {
        File file;
        ASSERT_TRUE(file.OpenForReadWrite(FilePath(path))) << where;
        Kestrow store(kIdentification);
        ASSERT_TRUE(store.Connect(&file, NoProgress())) << where << ": connection for writing refused";
        ExpectSurvivors(store, expected, where + " (writing)");
        // After connecting for writing no trace of the kill may remain: each block has to be valid
        // and of a known type, free ones included.
        for (const auto& [handle, header] : store.GetItems()) {
            EXPECT_TRUE(header->valid) << where << ": block " << handle << " left invalid";
            EXPECT_NE(header->type, Kestrow::TypeUnknown) << where << ": block " << handle << " left unfinished";
        }
        after.committed["after"] = Random(700, 200);
        Write(store, "after", after.committed["after"]);
    }
    File file;
    ASSERT_TRUE(file.OpenForRead(FilePath(path))) << where;
    Kestrow store(kIdentification);
    ASSERT_TRUE(store.Connect(&file, NoProgress())) << where << ": refused after a new item";
    ExpectSurvivors(store, after, where + " (after a new item)");
}

// Runs the operation on a copy of the prepared store, stopped at each of its writes and cuts in turn, until a run
// goes through without being stopped.
void KillAtEveryStep(const std::string& path, const std::string& prepared, const std::function<void(Kestrow&)>& op,
                     const Expectation& expected, const std::string& name, bool tear)
{
    // The number of steps is not known beforehand. The loop ends with the first run that completes
    // before reaching its stop, for example at stop 5 when the operation takes five calls.
    for (int64_t stop = 0;; ++stop) {
        PutFileBytes(path, prepared);
        KillingFile file;
        ASSERT_TRUE(file.OpenForReadWrite(FilePath(path)));
        {
            Kestrow store(kIdentification);
            ASSERT_TRUE(store.Connect(&file, NoProgress()));
            // Reset after Connect, so that step 0 is the first write or cut of the operation and
            // not one made while connecting.
            file.calls = 0;
            file.stopAt = stop;
            file.tear = tear;
            op(store);
        }
        file.Close();
        if (!file.stopped)
            return;
        // Without a torn write this run leaves the same file as the plain kill at this step, which
        // the pass without tearing has already checked.
        if (tear && !file.tore)
            continue;
        ExpectRecovered(path, expected, name + (tear ? ", torn at write " : ", killed at step ") +
                                            std::to_string(stop));
        if (testing::Test::HasFailure())
            return;
    }
}

class KestrowCrash : public testing::TestWithParam<uint32_t> {};

}  // namespace

TEST_P(KestrowCrash, EveryKillAndTearOfEveryOperationLeavesAReadableStore)
{
    const uint32_t flags = GetParam();
    for (const Case& one : Cases((flags & Kestrow::FlagNeverInPlace) == 0)) {
        for (bool tear : {false, true}) {
            StoreFile prepared(flags);
            Expectation expected = one.setup(prepared);
            // The store and its file are closed before the bytes are copied, so that the copy
            // holds everything that was written.
            prepared.store.Disconnect();
            prepared.file.Close();
            KillAtEveryStep(prepared.path, FileBytes(prepared.path), one.operation, expected, one.name, tear);
            if (HasFailure())
                return;
        }
    }
}

// A delete killed between its main-header rewrite and its cut, a small item appended afterwards, and a merge
// killed before its main-header rewrite: once left bytes behind the last block that the count then pointed at.
TEST_P(KestrowCrash, ThreeKillsInARowLeaveAReadableStore)
{
    const uint32_t flags = GetParam();
    StoreFile prepared(flags);
    // "b" lies at the end, so its deletion can shorten the file; "a" lies before the free block,
    // so its deletion later merges the two.
    Expectation expected = Layout(prepared, {{"a", 3000}, {"hole", 1000}, {"keep", 2000}, {"b", 9000}}, {"hole"});
    prepared.store.Disconnect();
    prepared.file.Close();
    const std::string initial = FileBytes(prepared.path);
    for (int64_t first = 0;; ++first) {
        PutFileBytes(prepared.path, initial);
        KillingFile file;
        ASSERT_TRUE(file.OpenForReadWrite(FilePath(prepared.path)));
        {
            Kestrow store(kIdentification);
            ASSERT_TRUE(store.Connect(&file, NoProgress()));
            file.calls = 0;
            file.stopAt = first;
            Delete(store, "b");
        }
        file.Close();
        if (!file.stopped)
            break;
        Expectation afterFirst = expected;
        std::optional<std::string> b;
        {
            File plain;
            ASSERT_TRUE(plain.OpenForReadWrite(FilePath(prepared.path)));
            Kestrow store(kIdentification);
            ASSERT_TRUE(store.Connect(&plain, NoProgress())) << "after the first kill at " << first;
            b = ReadItem(store, "b");
            Write(store, "small", kNew);
        }
        // The first kill may leave "b" or not, and both are fine. What was found becomes the
        // expectation for the next round: a "b" that is still there must be complete and must
        // survive the later kills too.
        if (b)
            EXPECT_EQ(*b, expected.committed["b"]) << "first kill at " << first;
        else
            afterFirst.committed.erase("b");
        afterFirst.committed["small"] = kNew;
        // The file as it stands now, with the first kill behind it and "small" added, is the
        // starting point. The deletion of "a" is killed at each of its steps, from a fresh copy
        // every time.
        KillAtEveryStep(prepared.path, FileBytes(prepared.path), [](Kestrow& s) { Delete(s, "a"); },
                        Interrupt(afterFirst, "a", {std::nullopt}), "three kills, first at " + std::to_string(first),
                        false);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, KestrowCrash,
                         testing::Values(Kestrow::FlagNone, Kestrow::FlagCompress | Kestrow::FlagMaintainMD5,
                                         Kestrow::FlagCompress | Kestrow::FlagMaintainMD5 |
                                             Kestrow::FlagVerifyWrites | Kestrow::FlagNeverInPlace),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "Flags" + std::to_string(info.param);
                         });
