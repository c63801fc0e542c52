#pragma once

#include "Tools/ISingleton.h"
#include "Tools/ProtectWithReaderWriter.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tessarin::Tools {

// The table of all living singletons. The registry is local to the process: the program is the only module,
// so no registry is ever shared through a named mapping that another process could write to.
class SingletonRegistry {
public:
    struct SingletonInfo {
        ISingleton* singleton = nullptr;
        int32_t sequence = 0;
        uint32_t moduleID = 0;
    };

    SingletonRegistry();
    SingletonRegistry(const SingletonRegistry&) = delete;
    SingletonRegistry& operator=(const SingletonRegistry&) = delete;
    // Destroys whatever is still registered.
    ~SingletonRegistry();

    // A duplicate identifier deletes the offered object, calling neither OnCreate nor OnDestroy, and answers false.
    bool Register(ISingleton* singleton, int32_t sequence, uint32_t moduleID);
    ISingleton* Find(const Type::ClassID& id);
    // Higher sequences first, equal ones by identifier name; the reserved registry identifier comes last.
    std::vector<SingletonInfo> GetDestructionSequencePointers(bool leaveOutInternal);
    void DestroyAllSingletonObjects(uint32_t moduleID, bool allModules);

private:
    ProtectWithReaderWriter<std::map<Type::ClassID, SingletonInfo>> m_table;
};

struct SingletonRecord {
    Type::ClassID id;
    int32_t sequence = 0;
    uint32_t moduleID = 0;
};

// The module entry points, working on this module's registry.
uint32_t GetModuleID();
bool RegisterSingleton(ISingleton* singleton, int32_t sequence);
ISingleton* FindSingleton(Type::ClassID id);
void DestroyAllSingletons();
int GetNumberOfSingletons(bool leaveOutInternal);
std::vector<SingletonRecord> GetDestructionSequence(bool leaveOutInternal);
SingletonRegistry& GetModuleSingletonRegistry();

}  // namespace Tessarin::Tools
