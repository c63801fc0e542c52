#pragma once

#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/ReaderWriter.h"

#include <set>

namespace Tessarin::Tools {

// The base of objects that keep a record of the objects pointing at them, so that two objects holding pointers
// to each other are both told when either goes away.
class PointerReferenceBase : public ReaderWriter {
public:
    PointerReferenceBase();
    PointerReferenceBase(const PointerReferenceBase& other);
    PointerReferenceBase& operator=(const PointerReferenceBase&) { return *this; }
    // Tells every recorded object, through its OnDisconnect, that this one is going.
    ~PointerReferenceBase() override;

    virtual void OnConnect(const PointerReferenceBase* other);
    virtual void OnDisconnect(const PointerReferenceBase* other);

    bool IsConnected(const PointerReferenceBase* other);
    size_t GetNumberOfReferences();

private:
    ProtectWithReaderWriter<std::set<const PointerReferenceBase*>> m_references;
};

}  // namespace Tessarin::Tools
