#include "Tools/IKestrowTwoPass.h"

#include "Tools/KestrowSteps.h"

#include "Tools/KestrowFileTwoPass.h"
#include "Tools/NullProgressManager.h"

namespace Tessarin::Tools {

namespace {

// Raises the busy count for the length of one pass.
class BusyScope {
public:
    explicit BusyScope(int32_t& count) : m_count(count) { ++m_count; }
    ~BusyScope() { --m_count; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int32_t& m_count;
};

}  // namespace

bool IKestrowTwoPass::AssignHandles(Kestrow&)
{
    return m_id != 0;
}

bool IKestrowTwoPass::OnSaveLightChildren(Kestrow&, ProgressManager*)
{
    return true;
}

bool IKestrowTwoPass::OnSaveHeavyChildren(Kestrow&, ProgressManager*)
{
    return true;
}

template <int N>
bool IKestrowTwoPass::Load(Kestrow& store, ProgressManager* progress)
{
    if (m_id == 0)
        return false;
    BusyScope busy(m_busyCount);
    KestrowFileTwoPass<N> file(&store, m_id);
    KestrowSteps steps(progress, 2);
    bool loaded = true;
    if (steps.Begin(""))
        loaded = file.OpenForRead(steps.Sub());
    if (loaded && steps.Begin(""))
        loaded = N == 1 ? ReadLight(file, steps.Sub()) : ReadHeavy(file, steps.Sub());
    steps.Done();
    bool closed = file.Close(&NullProgressManager::GetInstance());
    return loaded && closed && !steps.WasCancelled();
}

template <int N>
bool IKestrowTwoPass::Save(Kestrow& store, ProgressManager* progress)
{
    if (m_id == 0)
        return false;
    const bool needed = N == 1 ? NeedsLightWrite() : NeedsHeavyWrite();
    KestrowSteps steps(progress, needed ? 2 : 1);
    bool saved = true;
    if (needed && steps.Begin("")) {
        BusyScope busy(m_busyCount);
        KestrowFileTwoPass<N> file(&store, m_id);
        saved = file.OpenForWrite();
        KestrowSteps inner(steps.Sub(), 2);
        if (saved && inner.Begin(""))
            saved = N == 1 ? WriteLight(file, inner.Sub()) : WriteHeavy(file, inner.Sub());
        // A part that failed or was cancelled half-way must not replace the one in the store.
        if (saved && inner.Begin("")) {
            saved = file.Close(inner.Sub());
        } else {
            file.Discard();
            saved = false;
        }
        inner.Done();
    }
    bool children = true;
    if (steps.Begin(""))
        children = N == 1 ? OnSaveLightChildren(store, steps.Sub()) : OnSaveHeavyChildren(store, steps.Sub());
    steps.Done();
    return saved && children;
}

bool IKestrowTwoPass::LoadLight(Kestrow& store, ProgressManager* progress)
{
    return Load<1>(store, progress);
}

bool IKestrowTwoPass::LoadHeavy(Kestrow& store, ProgressManager* progress)
{
    bool loaded = Load<0>(store, progress);
    SetHeavyLoaded(loaded);
    return loaded;
}

bool IKestrowTwoPass::SaveLight(Kestrow& store, ProgressManager* progress)
{
    return Save<1>(store, progress);
}

bool IKestrowTwoPass::SaveHeavy(Kestrow& store, ProgressManager* progress)
{
    return Save<0>(store, progress);
}

}  // namespace Tessarin::Tools
