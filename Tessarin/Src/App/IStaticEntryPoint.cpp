#include "App/IStaticEntryPoint.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Tessarin::App {

namespace {

struct EntryPointList {
    std::mutex mutex;
    std::vector<IStaticEntryPoint*> entries;
};

// Made by the first entry point, so it outlives every static one.
EntryPointList& GetList()
{
    static EntryPointList list;
    return list;
}

void Join(IStaticEntryPoint* entry)
{
    EntryPointList& list = GetList();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.entries.push_back(entry);
}

bool IsListed(IStaticEntryPoint* entry)
{
    EntryPointList& list = GetList();
    std::lock_guard<std::mutex> lock(list.mutex);
    return std::find(list.entries.begin(), list.entries.end(), entry) != list.entries.end();
}

}  // namespace

IStaticEntryPoint::IStaticEntryPoint()
{
    Join(this);
}

IStaticEntryPoint::IStaticEntryPoint(const IStaticEntryPoint&)
{
    Join(this);
}

IStaticEntryPoint::~IStaticEntryPoint()
{
    EntryPointList& list = GetList();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.entries.erase(std::remove(list.entries.begin(), list.entries.end(), this), list.entries.end());
}

void IStaticEntryPoint::ExecuteAll()
{
    std::vector<IStaticEntryPoint*> snapshot;
    {
        EntryPointList& list = GetList();
        std::lock_guard<std::mutex> lock(list.mutex);
        snapshot = list.entries;
    }
    for (IStaticEntryPoint* entry : snapshot)
        if (IsListed(entry))
            entry->Execute();
}

size_t IStaticEntryPoint::GetNumberOfEntryPoints()
{
    EntryPointList& list = GetList();
    std::lock_guard<std::mutex> lock(list.mutex);
    return list.entries.size();
}

}  // namespace Tessarin::App
