#include "Tools/PointerReferenceBase.h"

#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"

namespace Tessarin::Tools {

PointerReferenceBase::PointerReferenceBase() : ReaderWriter(4) {}

PointerReferenceBase::PointerReferenceBase(const PointerReferenceBase& other) : ReaderWriter(other) {}

PointerReferenceBase::~PointerReferenceBase()
{
    WriterLock lock(&m_references, "PointerReferenceBase::OnDisconnect()");
    for (const PointerReferenceBase* other : m_references)
        const_cast<PointerReferenceBase*>(other)->OnDisconnect(this);
    m_references.clear();
}

void PointerReferenceBase::OnConnect(const PointerReferenceBase* other)
{
    if (other == this)
        return;
    WriterLock lock(&m_references, "PointerReferenceBase::OnConnect()");
    m_references.insert(other);
}

void PointerReferenceBase::OnDisconnect(const PointerReferenceBase* other)
{
    WriterLock lock(&m_references, "PointerReferenceBase::OnDisconnect()");
    m_references.erase(other);
}

bool PointerReferenceBase::IsConnected(const PointerReferenceBase* other)
{
    ReaderLock lock(&m_references, "PointerReferenceBase::IsConnected()");
    return m_references.count(other) > 0;
}

size_t PointerReferenceBase::GetNumberOfReferences()
{
    ReaderLock lock(&m_references, "PointerReferenceBase::GetNumberOfReferences()");
    return m_references.size();
}

}  // namespace Tessarin::Tools
