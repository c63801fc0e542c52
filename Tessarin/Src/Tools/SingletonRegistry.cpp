#include "Tools/SingletonRegistry.h"

#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "Tools/WriterLock.h"

#include <dlfcn.h>

#include <algorithm>

namespace Tessarin::Tools {

namespace {

constexpr const char* kInternalPrefix = "ClassID_Tessarin_Internal";
constexpr const char* kRegistryID = "ClassID_Tessarin_Internal_ClassIDSingleton";

struct OrderEntry {
    std::string name;
    SingletonRegistry::SingletonInfo info;
};

void DestroyOne(int counter, const SingletonRegistry::SingletonInfo& info, size_t nameWidth)
{
    if (info.singleton == nullptr)
        return;
    std::string name = PadRight(info.singleton->GetClassID().GetName(), static_cast<int>(nameWidth), ' ');
    Trace("Tessarin is destroying singleton [%3d : %6d] from module 0x%08x: %s (before call to OnDestroy)", counter,
          info.sequence, info.moduleID, name.c_str());
    info.singleton->OnDestroy();
    Trace(" (after OnDestroy and before object deletion)");
    delete info.singleton;
    Trace(" (done)\r\n");
}

}  // namespace

SingletonRegistry::SingletonRegistry() = default;

SingletonRegistry::~SingletonRegistry()
{
    DestroyAllSingletonObjects(GetModuleID(), true);
}

bool SingletonRegistry::Register(ISingleton* singleton, int32_t sequence, uint32_t moduleID)
{
    if (singleton == nullptr)
        return false;
    Type::ClassID id = singleton->GetClassID();
    WriterLock lock(&m_table, "SingletonRegistry::Register()");
    if (m_table.count(id) > 0) {
        delete singleton;
        return false;
    }
    m_table[id] = SingletonInfo{singleton, sequence, moduleID};
    return true;
}

ISingleton* SingletonRegistry::Find(const Type::ClassID& id)
{
    ReaderLock lock(&m_table, "SingletonRegistry::Find()");
    auto found = m_table.find(id);
    return found != m_table.end() ? found->second.singleton : nullptr;
}

std::vector<SingletonRegistry::SingletonInfo> SingletonRegistry::GetDestructionSequencePointers(bool leaveOutInternal)
{
    ReaderLock lock(&m_table, "SingletonRegistry::GetDestructionSequencePointers()");
    std::vector<OrderEntry> entries;
    int32_t lowest = 0;
    for (const auto& [id, info] : m_table) {
        if (leaveOutInternal && id.GetName().rfind(kInternalPrefix, 0) == 0)
            continue;
        entries.push_back(OrderEntry{id.GetName(), info});
        lowest = std::min(lowest, info.sequence);
    }
    for (OrderEntry& entry : entries) {
        if (entry.name == kRegistryID)
            entry.info.sequence = lowest - 1;
    }
    std::sort(entries.begin(), entries.end(), [](const OrderEntry& a, const OrderEntry& b) {
        if (a.info.sequence != b.info.sequence)
            return a.info.sequence > b.info.sequence;
        return a.name < b.name;
    });
    std::vector<SingletonInfo> order;
    for (const OrderEntry& entry : entries)
        order.push_back(entry.info);
    return order;
}

void SingletonRegistry::DestroyAllSingletonObjects(uint32_t moduleID, bool allModules)
{
    {
        ReaderLock lock(&m_table, "SingletonRegistry::DestroyAllSingletonObjects()1");
        if (m_table.empty())
            return;
        std::vector<SingletonInfo> order = GetDestructionSequencePointers(false);
        size_t nameWidth = 0;
        for (const SingletonInfo& info : order) {
            if (info.singleton != nullptr)
                nameWidth = std::max(nameWidth, info.singleton->GetClassID().GetName().size());
        }
        int counter = 0;
        for (const SingletonInfo& info : order) {
            if (allModules || info.moduleID == moduleID)
                DestroyOne(counter++, info, nameWidth);
        }
    }
    if (allModules) {
        WriterLock lock(&m_table, "SingletonRegistry::DestroyAllSingletonObjects()2");
        m_table.clear();
        return;
    }
    WriterLock lock(&m_table, "SingletonRegistry::DestroyAllSingletonObjects()3");
    std::map<Type::ClassID, SingletonInfo> kept;
    for (const auto& [id, info] : m_table) {
        if (info.moduleID != moduleID)
            kept[id] = info;
    }
    m_table = kept;
}

SingletonRegistry& GetModuleSingletonRegistry()
{
    // The trace sink is a function-level static: using it first makes it outlive the registry, whose destructor
    // still traces. This runs during static initialisation, when no sink records anything yet.
    [[maybe_unused]] static const bool traceFirst = (Trace("%s", ""), true);
    static SingletonRegistry registry;
    return registry;
}

namespace {

// Built during static initialisation, before any static object of another source file can need it at exit.
[[maybe_unused]] SingletonRegistry& g_moduleRegistry = GetModuleSingletonRegistry();

}  // namespace

uint32_t GetModuleID()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&GetModuleID), &info) == 0)
        return 0;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.dli_fbase));
}

bool RegisterSingleton(ISingleton* singleton, int32_t sequence)
{
    return GetModuleSingletonRegistry().Register(singleton, sequence, GetModuleID());
}

ISingleton* FindSingleton(Type::ClassID id)
{
    return GetModuleSingletonRegistry().Find(id);
}

void DestroyAllSingletons()
{
    GetModuleSingletonRegistry().DestroyAllSingletonObjects(GetModuleID(), true);
}

int GetNumberOfSingletons(bool leaveOutInternal)
{
    return static_cast<int>(GetModuleSingletonRegistry().GetDestructionSequencePointers(leaveOutInternal).size());
}

std::vector<SingletonRecord> GetDestructionSequence(bool leaveOutInternal)
{
    std::vector<SingletonRecord> records;
    for (const auto& info : GetModuleSingletonRegistry().GetDestructionSequencePointers(leaveOutInternal))
        records.push_back(SingletonRecord{info.singleton->GetClassID(), info.sequence, info.moduleID});
    return records;
}

}  // namespace Tessarin::Tools
