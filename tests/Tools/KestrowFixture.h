/*
 * Gives the store tests a store in a real file and helpers that turn strings into memory files and
 * back. StoreFile writes an empty store into its own folder and connects to it, and its methods
 * then add, rewrite and read items as plain strings. Tests change the file through Patch or
 * directly and then call Reconnect, so that the result is read from disk and not from the store's
 * memory.
 */
#pragma once

#include "TempFolder.h"

#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace KestrowTest {

using Tessarin::Tools::File;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Kestrow;
using Tessarin::Tools::MemoryFile;
using Tessarin::Tools::NullProgressManager;
using Handle = Kestrow::Handle;

inline const std::string kIdentification = "Quorvalen Tessarin Kestrow(TM)";

inline Tessarin::Tools::ProgressManager* NoProgress()
{
    return &NullProgressManager::GetInstance();
}

// An ASSERT in a helper leaves only the helper, so after a failed Fill the test is marked as
// failed but its caller goes on. The Rewind at the end lets the next reader start at byte 0.
inline void Fill(MemoryFile& file, const std::string& bytes)
{
    ASSERT_TRUE(file.OpenForReadWrite("content"));
    ASSERT_TRUE(file.WriteBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(file.Rewind());
}

inline std::string Bytes(MemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetLength());
}

// The labels of an item's children, by handle as the store lists them.
inline std::vector<std::string> ChildLabels(Kestrow& store, Handle parent)
{
    std::vector<std::string> labels;
    for (Handle child : store.GetChildren(parent)) {
        Kestrow::FileInfo info;
        EXPECT_TRUE(store.GetFileInfo(child, info));
        labels.push_back(info.label);
    }
    return labels;
}

// A store in a file of its own temporary folder, connected for reading and writing.
class StoreFile {
public:
    explicit StoreFile(uint32_t flags = 0, const std::string& name = "test") : path(folder.File("store.kes"))
    {
        File fresh;
        EXPECT_TRUE(fresh.OpenForWrite(FilePath(path)));
        EXPECT_TRUE(Kestrow::InitializeFile(fresh, name, flags, kIdentification));
        fresh.Close();
        EXPECT_TRUE(Reconnect());
    }

    // The store holds a pointer to the file, so it lets go before the file is closed. Connect runs
    // only when the open succeeded.
    bool Reconnect()
    {
        store.Disconnect();
        file.Close();
        return file.OpenForReadWrite(FilePath(path)) && store.Connect(&file, NoProgress(), 0);
    }

    Handle Add(const std::string& label, const std::string& bytes, Handle parent = 0)
    {
        MemoryFile content;
        Fill(content, bytes);
        Handle handle = 0;
        EXPECT_EQ(store.WriteNewFileData(parent, label, content, handle, NoProgress()), Kestrow::Success);
        return handle;
    }

    Kestrow::ErrorCode Rewrite(Handle handle, const std::string& bytes)
    {
        MemoryFile content;
        Fill(content, bytes);
        return store.WriteFileData(handle, content, NoProgress());
    }

    std::string Read(Handle handle)
    {
        MemoryFile content;
        Kestrow::ErrorCode code = store.ReadFileData(handle, content, NoProgress());
        return code == Kestrow::Success ? Bytes(content) : "<error " + std::to_string(code) + ">";
    }

    const Kestrow::BlockHeader& Block(Handle handle) const { return *store.GetItems().at(handle); }

    uint64_t Length() { return file.GetLength(); }

    // Rewrites the header of a block on disk, digest included, as another writer might have left it.
    void Patch(Handle handle, const std::function<void(Kestrow::BlockHeader&)>& change)
    {
        // The change works on a copy, so the connected store keeps its old view until Reconnect. A
        // change must not move the block, since the position is asked of the changed copy.
        Kestrow::BlockHeader header = Block(handle);
        change(header);
        ASSERT_TRUE(file.SeekTo(static_cast<int64_t>(header.GetHeaderPosition())));
        ASSERT_TRUE(header.Write(file));
    }

    // The order of these members matters: path is made from folder, and store is destroyed before
    // the file it points to.
    LumivaneTest::TempFolder folder;
    std::string path;
    File file;
    Kestrow store{kIdentification};
};

}  // namespace KestrowTest
