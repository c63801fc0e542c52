#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

class IFile;

// A scoped region lock on a stream: locked by the constructor, released by the destructor when it was granted.
class LockRegionManager {
public:
    LockRegionManager(IFile* stream, uint64_t offset, uint64_t length, const std::string& name);
    ~LockRegionManager();
    LockRegionManager(const LockRegionManager&) = delete;
    LockRegionManager& operator=(const LockRegionManager&) = delete;

    bool IsGranted() const { return m_granted; }

private:
    uint32_t m_handle = 0;
    IFile* m_stream;
    bool m_granted = false;
};

}  // namespace Tessarin::Tools
