/*
 * Locks one byte range of a file in the constructor and gives it back in the destructor if it was
 * granted.
 */
#include "Tools/LockRegionManager.h"

#include "Tools/IFile.h"
#include "Tools/Trace.h"

namespace Tessarin::Tools {

LockRegionManager::LockRegionManager(IFile* stream, uint64_t offset, uint64_t length, const std::string& name)
    : m_stream(stream)
{
    if (!m_stream)
        return;
    std::string error;
    m_granted = m_stream->LockRegion(offset, length, &m_handle, name, error);
    // Error text is traced even when the lock was granted; m_granted alone decides about the later
    // unlock.
    if (!m_granted || !error.empty())
        Trace("LockRegionManager lock error (region may already be locked): %s\r\n", error.c_str());
}

LockRegionManager::~LockRegionManager()
{
    if (!m_granted || !m_stream)
        return;
    std::string error;
    m_stream->UnlockRegion(m_handle, error);
    if (!error.empty())
        Trace("LockRegionManager unlock error: %s\r\n", error.c_str());
}

}  // namespace Tessarin::Tools
