// Connects a block store to arbitrary bytes, then walks, reads and deletes what it found: a damaged or hostile
// store must be refused or read without a crash, a hang or an allocation beyond its own size.
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"

#include <cstddef>
#include <cstdint>
#include <functional>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile stream;
    stream.OpenForReadWrite("fuzz");
    stream.WriteBytes(data, size);
    stream.Rewind();
    Kestrow store("Quorvalen Tessarin Kestrow(TM)");
    if (!store.Connect(&stream, &NullProgressManager::GetInstance(), 0))
        return 0;
    std::function<void(Kestrow::Handle)> walk = [&](Kestrow::Handle parent) {
        for (Kestrow::Handle handle : store.GetChildren(parent)) {
            MemoryFile content;
            store.ReadFileData(handle, content, &NullProgressManager::GetInstance());
            walk(handle);
        }
    };
    walk(0);
    Tree<Kestrow::FileInfo> tree;
    store.GetTree(tree);
    store.Dump();
    store.DeleteBlock(0);
    return 0;
}
