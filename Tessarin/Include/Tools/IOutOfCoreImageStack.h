#pragma once

#include "Tools/FilePath.h"
#include "Tools/IImageStack.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {

// An image stack whose slices stay in files, one file per slice, and are loaded when asked for within a memory
// budget for the loaded slices. The file format is the slice reader's business.
template <typename T>
class IOutOfCoreImageStack : public IImageStack<T> {
public:
    // Saves modified slices through the reader when they are unloaded and in WriteBackModifiedSlices.
    static constexpr uint32_t Flag_WriteBack = 2;

    // Reads and writes one slice file; supplied by the user of the stack, which keeps a clone of it.
    class SliceIO {
    public:
        virtual ~SliceIO() = default;
        // A new reader of the same kind and settings, owned by the caller.
        virtual SliceIO* Clone() const { return nullptr; }
        // Fills and sizes the slice from the file of slice index.
        virtual bool LoadSlice(const FilePath&, Array2D<T>&, int32_t) { return false; }
        virtual bool SaveSlice(const FilePath&, const Array2D<T>&) { return false; }
    };

    explicit IOutOfCoreImageStack(uint32_t memoryBudget) : m_memoryBudget(memoryBudget) {}

    virtual void SetMemoryBudget(uint32_t bytes) { m_memoryBudget = bytes; }
    virtual uint32_t GetMemoryBudget() const { return m_memoryBudget; }
    // One slice per file name, none loaded; the reader stays the caller's (the stack keeps a clone).
    virtual void Initialize(int32_t width, int32_t height, const std::vector<FilePath>& fileNames, uint32_t flags,
                            const SliceIO& reader) = 0;
    virtual uint32_t GetFlags() const { return m_flags; }
    virtual const std::vector<FilePath>& GetFileNames() const = 0;
    // With the write-back flag, every modified slice, loaded or not, is saved; false when a save failed.
    virtual bool WriteBackModifiedSlices() = 0;

protected:
    uint32_t m_flags = 0;
    uint32_t m_memoryBudget = 0;
};

}  // namespace Tessarin::Tools
