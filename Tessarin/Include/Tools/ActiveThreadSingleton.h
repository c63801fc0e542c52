#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace Tessarin::Tools {

class ThreadImp;

TESSARIN_CLASS_ID(Tessarin_Internal_ActiveThreadSingleton)

// The table of threads started through the library: the live ones by their process-unique handle number, and
// the names of running and of ended threads by thread ID. The object is its own lock.
class Tessarin_Internal_ActiveThreadSingleton
    : public Mutex,
      public Tools::Singleton<Tessarin_Internal_ActiveThreadSingleton, ClassID_Tessarin_Internal_ActiveThreadSingleton,
                              -1100> {
public:
    Tessarin_Internal_ActiveThreadSingleton() = default;
    ~Tessarin_Internal_ActiveThreadSingleton() override;


    // All fields are used under the object's own lock.
    std::map<uint64_t, ThreadImp*> handles;
    std::map<uint32_t, std::string> runningNames;
    std::map<uint32_t, std::string> endedNames;
};

Tessarin_Internal_ActiveThreadSingleton* GetActiveThreadSingleton();
// Never creates the registry; false once it has been destroyed at exit.
bool HasActiveThreadSingleton();
// The number of live threads the registry holds handles of.
size_t GetNumberOfActiveThreadHandles();

}  // namespace Tessarin::Tools
