#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithReaderWriter.h"

#include <cstddef>
#include <set>

namespace Tessarin::GL {

class IGLObject;

TESSARIN_CLASS_ID(Tessarin_Internal_GLObjectsSingleton)

// The registry of every live GPU object, which sums their estimated video memory for the status readouts. Objects
// list themselves from the start of their construction to the end of their destruction; they are not owned.
class Tessarin_Internal_GLObjectsSingleton
    : public Tools::Singleton<Tessarin_Internal_GLObjectsSingleton, ClassID_Tessarin_Internal_GLObjectsSingleton,
                              -500> {
public:
    Tessarin_Internal_GLObjectsSingleton() = default;
    ~Tessarin_Internal_GLObjectsSingleton() override;


    void Insert(IGLObject* object);
    // An object that is not listed is ignored.
    void Remove(IGLObject* object);
    bool Contains(const IGLObject* object);
    // The sum of the footprints in bytes, added in 64 bits and held at the int32 maximum.
    int EstimateTotalVRAMFootprint();

private:
    Tools::ProtectWithReaderWriter<std::set<IGLObject*>> m_objects;
};

// Made on first use; null only when it could not be made.
Tessarin_Internal_GLObjectsSingleton* GetGLObjectsSingleton();

// The estimated video memory of every live GPU object, in bytes.
int GetTotalVRAMFootprint();

}  // namespace Tessarin::GL
