#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithReaderWriter.h"

#include <atomic>
#include <cstddef>
#include <map>

namespace Tessarin::UI {

class IGL;

TESSARIN_CLASS_ID(Tessarin_Internal_GLTracking)

// The registry of live drawing surfaces, keyed by address. Surfaces add and remove themselves under the writer
// lock; lookups take the reader lock, except that an empty registry answers at once from a count the writers
// keep.
class Tessarin_Internal_GLTracking
    : public Tools::Singleton<Tessarin_Internal_GLTracking, ClassID_Tessarin_Internal_GLTracking, -1300> {
public:
    Tessarin_Internal_GLTracking() = default;
    ~Tessarin_Internal_GLTracking() override;


    // Made on first use; null only when it could not be made.
    static Tessarin_Internal_GLTracking* GetInstance();

    void Add(IGL* surface, const char* who);
    void Remove(IGL* surface, const char* who);
    bool Contains(const void* pointer);
    // Held for reading by code that uses surfaces it found live, so that none of them goes away meanwhile.
    Tools::IReaderWriter& GetLock() { return m_surfaces; }

private:
    Tools::ProtectWithReaderWriter<std::map<IGL*, bool>> m_surfaces;
    std::atomic<size_t> m_count{0};
};

}  // namespace Tessarin::UI
