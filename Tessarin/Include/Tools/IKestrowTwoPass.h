#pragma once

#include "Tools/Kestrow.h"

#include <cstdint>

namespace Tessarin::Tools {

class KestrowFile;
class ProgressManager;

// An object that keeps its state in a block store in two parts, each saved and loaded in its own pass and item: a
// light part (its description) and a heavy part (bulk data it can free and load again).
class IKestrowTwoPass {
public:
    IKestrowTwoPass() = default;
    IKestrowTwoPass(const IKestrowTwoPass& other) = default;
    virtual ~IKestrowTwoPass() = default;

    virtual bool IsLightDirty() const { return m_lightDirty; }
    virtual bool IsHeavyDirty() const { return m_heavyDirty; }
    virtual bool IsDirty() const { return IsLightDirty() || IsHeavyDirty(); }
    virtual void SetLightDirty() { m_lightDirty = true; }
    virtual void SetHeavyDirty() { m_heavyDirty = true; }
    virtual void SetDirty()
    {
        SetLightDirty();
        SetHeavyDirty();
    }
    virtual bool IsHeavyLoaded() const { return m_heavyLoaded; }
    virtual void SetHeavyLoaded(bool loaded) { m_heavyLoaded = loaded; }
    // True while one of the object's own load or save passes runs.
    virtual bool IsInUse() const { return m_busyCount > 0; }
    virtual bool NeedsLightWrite() const { return m_lightDirty; }
    virtual bool NeedsHeavyWrite() const { return m_heavyDirty && IsHeavyLoaded(); }
    virtual void SetID(uint32_t id) { m_id = id; }
    virtual bool ReadLight(KestrowFile& file, ProgressManager* progress) = 0;
    virtual bool WriteLight(KestrowFile& file, ProgressManager* progress) = 0;
    virtual bool ReadHeavy(KestrowFile& file, ProgressManager* progress) = 0;
    virtual bool WriteHeavy(KestrowFile& file, ProgressManager* progress) = 0;
    virtual bool AssignHandles(Kestrow& store);
    virtual bool OnSaveLightChildren(Kestrow& store, ProgressManager* progress);
    virtual bool OnSaveHeavyChildren(Kestrow& store, ProgressManager* progress);

    uint32_t GetID() const { return m_id; }
    bool LoadLight(Kestrow& store, ProgressManager* progress);
    bool SaveLight(Kestrow& store, ProgressManager* progress);
    bool LoadHeavy(Kestrow& store, ProgressManager* progress);
    bool SaveHeavy(Kestrow& store, ProgressManager* progress);

protected:
    // For the passes of an implementation: a part written or read is clean again.
    void ClearLightDirty() { m_lightDirty = false; }
    void ClearHeavyDirty() { m_heavyDirty = false; }

private:
    template <int N>
    bool Load(Kestrow& store, ProgressManager* progress);
    template <int N>
    bool Save(Kestrow& store, ProgressManager* progress);

    int32_t m_busyCount = 0;
    uint32_t m_id = 0;
    bool m_lightDirty = false;
    bool m_heavyDirty = false;
    bool m_heavyLoaded = false;
};

}  // namespace Tessarin::Tools
