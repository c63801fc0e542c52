// Opens arbitrary bytes as the application's resource bundle and uses it as the application does: the generic
// layouts are read, looked up, and resources are loaded through temporary files into an image. A damaged or
// hostile bundle must leave whatever read cleanly, without a crash, a hang or a file left behind.
//
// The first byte chooses what the rest is. Even: the bundle file itself, its store's header, blocks and digests
// (the seeds hold a whole small bundle). Odd: the items of a bundle that the harness packs as the packer does,
// each a two-byte little-endian length and that many bytes, in the order of kItems: a bundle's digests are right,
// so the layout reader and the image decoders behind the bundle meet the fuzzer's bytes, which mutation of the
// store's bytes alone would never bring past its digests.
#include "FuzzTempFolder.h"

#include "App/Resource.h"
#include "Pivra/Specification2D.h"
#include "Tools/File.h"
#include "Tools/Image2DRgba.h"
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Tessarin::Tools::Kestrow;

// In the run's private folder under TMPDIR, removed with it at exit.
std::string BundlePath()
{
    static const std::string path = FuzzTempFolder() + "fuzz.bundle";
    return path;
}

// The items the packed bundle holds, by group path and name; the application reads all but the last by these
// paths, and the last lies deeper than any it reads.
struct PackedItem {
    std::vector<const char*> groups;
    const char* name;
};
const PackedItem kItems[] = {
    {{"GenericLayouts"}, "OverlayLayouts.layout"},
    {{"Resources", "Images"}, "splash.png"},
    {{"Resources", "Icons"}, "PlaneIcon.png"},
    {{"a", "b", "c", "d", "e", "f"}, "g.jpg"},
};

bool WriteRaw(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(BundlePath().c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}

// The group below the parent, made when it is not there yet.
Kestrow::Handle GroupOf(Kestrow& store, Kestrow::Handle parent, const char* label)
{
    Kestrow::HandleSet found = store.Find(label, parent, false, true);
    if (!found.empty())
        return *found.begin();
    Kestrow::Handle group = 0;
    store.CreateGroup(parent, label, group, &Tessarin::Tools::NullProgressManager::GetInstance());
    return group;
}

bool WritePacked(const uint8_t* data, size_t size)
{
    Tessarin::Tools::File file;
    if (!file.OpenForReadWrite(Tessarin::Tools::FilePath(BundlePath())) || !file.SetLength(0))
        return false;
    Kestrow store(Tessarin::App::Resource::kIdentification);
    if (!Kestrow::InitializeFile(file, "fuzz", Kestrow::FlagMaintainMD5, Tessarin::App::Resource::kIdentification) ||
        !store.Connect(&file, &Tessarin::Tools::NullProgressManager::GetInstance(), 0))
        return false;
    size_t at = 0;
    for (const PackedItem& item : kItems) {
        if (at + 2 > size)
            break;
        size_t length = data[at] | (size_t{data[at + 1]} << 8);
        at += 2;
        length = std::min(length, size - at);
        Kestrow::Handle parent = store.GetRootHandle();
        for (const char* group : item.groups)
            parent = GroupOf(store, parent, group);
        Tessarin::Tools::MemoryFile content;
        content.OpenForReadWrite(item.name);
        content.WriteBytes(data + at, length);
        content.Rewind();
        Kestrow::Handle handle = 0;
        store.WriteNewFileData(parent, item.name, content, handle, &Tessarin::Tools::NullProgressManager::GetInstance());
        at += length;
    }
    store.Disconnect();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (!((data[0] & 1) ? WritePacked(data + 1, size - 1) : WriteRaw(data + 1, size - 1)))
        return 0;

    Tessarin::App::Resource resources;
    resources.Open(Tessarin::Tools::FilePath(BundlePath()));
    for (int i = 0; i <= resources.GetNumberOfGenericLayouts(); ++i)
        if (Tessarin::Pivra::Specification2D* layout = resources.GetGenericLayout(i))
            resources.FindGenericLayout(layout->GetName());
    for (const char* item : {"//Resources/Images/splash.png", "//Resources/Icons/PlaneIcon.png",
                             "//GenericLayouts/a", "//a/b/c/d/e/f/g.jpg"}) {
        Tessarin::Tools::Image2DRgba image;
        resources.LoadThroughTempFile(Tessarin::Tools::FilePath(item), image);
    }
    return 0;
}
