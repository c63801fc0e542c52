#pragma once

#include "Tools/KestrowFile.h"
#include "Tools/MemoryFile.h"
#include "Tools/MemoryFileLarge.h"
#include "Tools/NullProgressManager.h"

namespace Tessarin::Tools {

// The item file of one pass of an object that stores itself in two parts: N = 1 is the light pass on the object's
// own item, N = 0 the heavy pass on its child item "_HEAVY_TESSARIN", which is made on first use.
template <int N>
class KestrowFileTwoPass : public KestrowFile {
public:
    static constexpr const char* kHeavyItemName = "_HEAVY_TESSARIN";

    KestrowFileTwoPass(Kestrow* store, Kestrow::Handle handle) : KestrowFile(store, handle) {}
    ~KestrowFileTwoPass() override
    {
        if (GetMode() != 0)
            KestrowFile::Close(&NullProgressManager::GetInstance());
    }

    std::unique_ptr<IMemoryFile> CreateBuffer() override
    {
        if constexpr (N == 1)
            return std::make_unique<MemoryFile>();
        else
            return std::make_unique<MemoryFileLarge>(Kestrow::kCompressionBlockSize);
    }

    Kestrow::Handle GetItemHandle() override
    {
        if constexpr (N == 1)
            return GetHandle();
        else
            return GetHeavyHandle();
    }

    virtual bool IsLightPass() const { return N == 1; }
    virtual bool IsHeavyPass() const { return N == 0; }
    virtual Kestrow::Handle GetHandle() { return KestrowFile::GetItemHandle(); }

    // The heavy item with the smallest handle, made empty when the object has none yet; 0 when that fails.
    virtual Kestrow::Handle GetHeavyHandle()
    {
        Kestrow* store = GetStore();
        if (!store)
            return 0;
        Kestrow::HandleSet found = store->Find(kHeavyItemName, GetHandle(), false, true);
        if (!found.empty())
            return *found.begin();
        Kestrow::Handle made = 0;
        return store->CreateEmptyFile(GetHandle(), kHeavyItemName, made) == Kestrow::Success ? made : 0;
    }
};

}  // namespace Tessarin::Tools
