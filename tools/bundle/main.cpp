// bundle: the packer of resource bundles, block stores of images, icons and layout files read by the application.
//
//   bundle pack <folder> <file.bundle>      every subfolder becomes a group, every file a data item
//   bundle list <file.bundle>               one line per item: its path and size
//   bundle extract <file.bundle> <//path/item> <output file>
#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/FolderListing.h"
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Pack gives this text to InitializeFile and to the store it connects, and List and Extract build
// their stores with it, so the writing and reading sides share one value.
const char* const kIdentification = "Quorvalen Tessarin Kestrow(TM)";

// Returns 1 so that a caller can report and leave in one statement; main passes it on as the exit
// code, distinct from the 2 of Usage.
int Fail(const std::string& text)
{
    std::fprintf(stderr, "bundle: %s\n", text.c_str());
    return 1;
}

// The chain stops at the first step that fails. Rewind comes last because filling content moves
// its position, and the caller hands it straight on to be read from the first byte.
bool ReadWholeFile(const FilePath& path, MemoryFile& content)
{
    File file;
    return file.OpenForRead(path) && content.OpenForReadWrite(path.GetFullPath()) &&
           content.ReadFrom(file, file.GetLength()) && content.Rewind();
}

// Folders first, then files, each in name order, so that a bundle made twice from one folder is the same.
bool PackFolder(Kestrow& store, const Folder& folder, Kestrow::Handle parent, std::string& error)
{
    FolderListing listing;
    listing.List(folder, "*", false);
    std::vector<Folder> folders;
    std::vector<FilePath> files;
    listing.GetFolders(folders);
    listing.GetFiles(files);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const Folder& child : folders) {
        Kestrow::Handle group = 0;
        // The trailing separator is cut off, so "icons/" gives the label "icons". FindItem splits
        // paths at '/', so a label that kept one could not be matched.
        if (store.CreateGroup(parent, TrimRight(child.GetLastComponent(), '/'), group, &NullProgressManager::GetInstance()) !=
            Kestrow::Success) {
            error = "cannot add the group " + child.GetFullPath();
            return false;
        }
        // The new group is the parent for everything below it. It is made before its folder is
        // listed, so an empty folder still gives a group. An error text set deeper down passes up
        // unchanged.
        if (!PackFolder(store, child, group, error))
            return false;
    }
    for (const FilePath& path : files) {
        // Made anew for each file, so only one file's content per folder level is held in memory
        // at a time.
        MemoryFile content;
        Kestrow::Handle item = 0;
        if (!ReadWholeFile(path, content)) {
            error = "cannot read " + path.GetFullPath();
            return false;
        }
        Kestrow::ErrorCode code = store.WriteNewFileData(parent, path.GetNameAndExtension(), content, item,
                                                         &NullProgressManager::GetInstance());
        if (code != Kestrow::Success) {
            error = FormatToString("cannot add %s (code %u)", path.GetFullPath().c_str(), unsigned(code));
            return false;
        }
    }
    return true;
}

// The bundle is built beside its final name and moved there only when complete.
int Pack(const std::string& folderText, const std::string& bundleText)
{
    Folder folder(folderText);
    // Checked before the part file is opened, so a mistyped folder leaves nothing behind.
    if (!folder.Exists())
        return Fail("no folder " + folderText);
    const std::string partText = bundleText + ".part";
    FilePath part(partText);
    std::string error;
    {
        // This block ends the lives of the store and the file before the rename below.
        File file;
        // Cutting the length to 0 drops whatever an interrupted earlier run left in the part file.
        if (!file.OpenForReadWrite(part) || !file.SetLength(0))
            return Fail("cannot write " + partText);
        Kestrow store(kIdentification);
        // The order matters: the file is initialized, then connected, then filled, and a failure
        // skips the rest. The name comes from the final path, not from the one ending in ".part".
        bool packed = Kestrow::InitializeFile(file, FilePath(bundleText).GetName(), Kestrow::FlagMaintainMD5,
                                              kIdentification) &&
                      store.Connect(&file, &NullProgressManager::GetInstance(), 0) &&
                      PackFolder(store, folder, store.GetRootHandle(), error);
        // Runs after success and failure alike, while the file is still open.
        store.Disconnect();
        if (!packed) {
            file.Close();
            part.Delete();
            // Only PackFolder sets error, so an empty text means that initializing or connecting
            // failed and the general message is used.
            return Fail(error.empty() ? "cannot make the bundle " + bundleText : error);
        }
    }
    if (std::rename(partText.c_str(), bundleText.c_str()) != 0) {
        part.Delete();
        return Fail("cannot move the bundle to " + bundleText);
    }
    return 0;
}

// Opens the bundle for reading only, and connects the store only if that worked. Callers get one
// result for both failures and report them with the same message.
bool Connect(Kestrow& store, File& file, const std::string& bundleText)
{
    return file.OpenForRead(FilePath(bundleText)) && store.Connect(&file, &NullProgressManager::GetInstance(), 0);
}

// Prints a group before its content and extends the prefix on the way down: from "//", the group
// "icons" gives "//icons/", and its item "open.png" is printed as "//icons/open.png", the form
// that extract takes.
void ListItems(Kestrow& store, Kestrow::Handle parent, const std::string& prefix)
{
    for (Kestrow::Handle handle : store.GetChildren(parent)) {
        Kestrow::FileInfo info;
        // An item without information is passed over and the listing goes on with the next one; a
        // group passed over this way is not entered.
        if (!store.GetFileInfo(handle, info))
            continue;
        const Kestrow::BlockHeader& header = *store.GetItems().at(handle);
        if (header.type == Kestrow::TypeGroup) {
            std::printf("%s%s/\n", prefix.c_str(), info.label.c_str());
            ListItems(store, handle, prefix + info.label + "/");
        } else {
            std::printf("%s%s  %s\n", prefix.c_str(), info.label.c_str(), Kestrow::FormatSize(info.dataSize).c_str());
        }
    }
}

int List(const std::string& bundleText)
{
    Kestrow store(kIdentification);
    File file;
    if (!Connect(store, file, bundleText))
        return Fail(bundleText + " is not a resource bundle");
    std::printf("%s: %s\n", bundleText.c_str(), store.GetName().c_str());
    ListItems(store, store.GetRootHandle(), "//");
    return 0;
}

// An item path is "//group/.../name"; both separators are accepted.
bool FindItem(Kestrow& store, const std::string& path, Kestrow::Handle& handle)
{
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::vector<std::string> parts;
    Split(normal, parts, '/');
    handle = store.GetRootHandle();
    bool any = false;
    for (const std::string& part : parts) {
        // Empty parts, such as a leading "//" or a doubled separator can give, do not count as a
        // level.
        if (part.empty())
            continue;
        // Each part is looked up under the handle found for the part before it. If several items
        // match, the first handle of the set is followed and the others are not tried.
        Kestrow::HandleSet found = store.Find(part, handle, false, true);
        if (found.empty())
            return false;
        handle = *found.begin();
        any = true;
    }
    // Stays false for a path without any named part, such as "//", so the root is not taken for an
    // item. The handle has been changed even then, so callers must check the result first.
    return any;
}

int Extract(const std::string& bundleText, const std::string& itemPath, const std::string& outputText)
{
    Kestrow store(kIdentification);
    File file;
    if (!Connect(store, file, bundleText))
        return Fail(bundleText + " is not a resource bundle");
    Kestrow::Handle handle = 0;
    if (!FindItem(store, itemPath, handle))
        return Fail("no item " + itemPath);
    MemoryFile content;
    // The whole item is read into memory before any output is opened, so a failed read creates no
    // file.
    Kestrow::ErrorCode code = store.ReadFileData(handle, content, &NullProgressManager::GetInstance());
    if (code != Kestrow::Success)
        return Fail(FormatToString("cannot read %s (code %u)", itemPath.c_str(), unsigned(code)));
    const std::string partText = outputText + ".part";
    {
        File output;
        // The bytes go to a part file first, so the file at the final name is untouched until all
        // of them are written.
        if (!output.OpenForWrite(FilePath(partText)) || !content.WriteInto(output))
            return Fail("cannot write " + outputText);
    }
    if (std::rename(partText.c_str(), outputText.c_str()) != 0)
        return Fail("cannot write " + outputText);
    return 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: bundle pack <folder> <file.bundle>\n"
                 "       bundle list <file.bundle>\n"
                 "       bundle extract <file.bundle> <//path/item> <output file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program name is left out, so the sizes below count the command itself: "pack" with its
    // two arguments makes 3. Any other count or command ends in Usage.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "pack")
        return Pack(args[1], args[2]);
    if (args.size() == 2 && args[0] == "list")
        return List(args[1]);
    if (args.size() == 4 && args[0] == "extract")
        return Extract(args[1], args[2], args[3]);
    return Usage();
}
