#pragma once

#include "Tools/Clock.h"
#include "Tools/IOutOfCoreImageStack.h"
#include "Tools/PixelTypes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarin::Tools {

// The out-of-core stack: after every access, modification mark and copy, the least recently used slices are
// unloaded while the loaded ones take more bytes than the budget (once at least 3 are loaded). The slice of the
// current access always stays loaded. Recency is the clock's millisecond and, within one millisecond, the order of
// the accesses. One thread uses a stack at a time.
template <typename T>
class OutOfCoreImageStack : public IOutOfCoreImageStack<T> {
    using Base = IOutOfCoreImageStack<T>;

public:
    using SliceIO = typename Base::SliceIO;

    explicit OutOfCoreImageStack(uint32_t memoryBudget) : Base(memoryBudget) {}
    ~OutOfCoreImageStack() override { OutOfCoreImageStack::FreeMemory(); }
    OutOfCoreImageStack(const OutOfCoreImageStack&) = delete;
    OutOfCoreImageStack& operator=(const OutOfCoreImageStack&) = delete;

    // Saves what the write-back flag asks for, then releases the reader, the names and every slice. The budget
    // stays.
    void FreeMemory() override
    {
        WriteBackModifiedSlices();
        m_sliceIO.reset();
        this->m_flags = 0;
        m_width = 0;
        m_height = 0;
        m_fileNames.clear();
        m_slices.clear();
    }

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    int32_t GetNumberOfSlices() const override { return int32_t(m_fileNames.size()); }

    bool CopySlice(int32_t index, Array2D<T>& destination) override
    {
        SliceRecord& record = m_slices[size_t(index)];
        const bool loaded = Load(record, index);
        destination = record.slice;
        const bool copied = destination.GetWidth() == record.slice.GetWidth() &&
                            destination.GetHeight() == record.slice.GetHeight();
        CheckMemory(index);
        return loaded && copied;
    }

    Array2D<T>& GetSlice(int32_t index) override
    {
        Array2D<T>* slice = nullptr;
        GetSlice(index, slice);
        return *slice;
    }

    bool GetSlice(int32_t index, Array2D<T>*& slice) override
    {
        SliceRecord& record = m_slices[size_t(index)];
        const bool loaded = Load(record, index);
        CheckMemory(index);
        slice = &record.slice;
        return loaded;
    }

    void SetSliceModified(int32_t index, bool modified) override
    {
        m_slices[size_t(index)].modified = modified;
        CheckMemory(index);
    }

    bool IsSliceModified(int32_t index) const override { return m_slices[size_t(index)].modified; }

    void Initialize(int32_t width, int32_t height, const std::vector<FilePath>& fileNames, uint32_t flags,
                    const SliceIO& reader) override
    {
        FreeMemory();
        this->m_flags = flags;
        m_width = width;
        m_height = height;
        m_fileNames = fileNames;
        m_sliceIO.reset(reader.Clone());
        m_slices = std::vector<SliceRecord>(fileNames.size());
        for (size_t i = 0; i < fileNames.size(); ++i)
            m_slices[i].fileName = fileNames[i];
    }

    const std::vector<FilePath>& GetFileNames() const override { return m_fileNames; }

    bool WriteBackModifiedSlices() override
    {
        if (!WriteBackOn())
            return true;
        bool saved = true;
        for (SliceRecord& record : m_slices)
            saved = WriteBack(record) && saved;
        return saved;
    }

    // Whether slice index has been read from its file (whole or not) and is held now; for tests and memory
    // reports.
    bool IsSliceLoaded(int32_t index) const { return m_slices[size_t(index)].loaded; }
    // The bytes that the loaded slices take.
    int64_t GetLoadedBytes() const
    {
        int64_t total = 0;
        for (const SliceRecord& record : m_slices)
            total += record.slice.GetSizeInBytes();
        return total;
    }

private:
    struct SliceRecord {
        bool loaded = false;
        // The reader's answer when the slice was loaded.
        bool whole = false;
        bool modified = false;
        FilePath fileName;
        Array2D<T> slice;
        uint32_t lastAccess = 0;
        uint64_t accessOrder = 0;
    };

    bool WriteBackOn() const { return (this->m_flags & Base::Flag_WriteBack) != 0; }

    void Touch(SliceRecord& record)
    {
        record.lastAccess = uint32_t(GetClockMilliseconds());
        record.accessOrder = ++m_accesses;
    }

    // The slice counts as loaded once its reader was asked, whatever it answered: a reader that answers false may
    // have filled part of the slice (pixel data cut short), and what it gave is kept. The answer is kept with it,
    // so every access names the slice incomplete.
    bool Load(SliceRecord& record, int32_t index)
    {
        Touch(record);
        if (record.loaded)
            return record.whole;
        if (!m_sliceIO)
            return false;
        record.whole = m_sliceIO->LoadSlice(record.fileName, record.slice, index);
        record.loaded = true;
        return record.whole;
    }

    // A failed save keeps the mark (and so, on unloading, the data).
    bool WriteBack(SliceRecord& record)
    {
        Touch(record);
        if (!record.modified)
            return true;
        if (!m_sliceIO || !m_sliceIO->SaveSlice(record.fileName, record.slice))
            return false;
        record.modified = false;
        return true;
    }

    // False when the slice must stay: its modifications could not be saved, or are kept without write-back.
    bool Unload(SliceRecord& record)
    {
        if (!record.loaded)
            return true;
        if (WriteBackOn() && !WriteBack(record))
            return false;
        record.slice.FreeMemory();
        record.loaded = false;
        return true;
    }

    void CheckMemory(int32_t current)
    {
        struct Entry {
            size_t index;
            uint32_t lastAccess;
            uint64_t order;
            int64_t bytes;
        };
        std::vector<Entry> entries;
        int64_t total = 0;
        for (size_t i = 0; i < m_slices.size(); ++i) {
            const int64_t bytes = m_slices[i].slice.GetSizeInBytes();
            if (bytes <= 0)
                continue;
            total += bytes;
            entries.push_back(Entry{i, m_slices[i].lastAccess, m_slices[i].accessOrder, bytes});
        }
        if (total < int64_t(this->m_memoryBudget) || entries.size() < 3)
            return;
        // Most recent first; the current slice is never a candidate.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [current](const Entry& e) { return e.index == size_t(current); }),
                      entries.end());
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.lastAccess != b.lastAccess ? int32_t(a.lastAccess - b.lastAccess) > 0 : a.order > b.order;
        });
        while (total > int64_t(this->m_memoryBudget) && !entries.empty()) {
            const Entry entry = entries.back();
            entries.pop_back();
            if (Unload(m_slices[entry.index]))
                total -= entry.bytes;
        }
    }

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<FilePath> m_fileNames;
    std::vector<SliceRecord> m_slices;
    std::unique_ptr<SliceIO> m_sliceIO;
    uint64_t m_accesses = 0;
};

}  // namespace Tessarin::Tools
