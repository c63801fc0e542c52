#include "Medical/Dicom/DicomSliceLoader.h"

#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/MachineInfo.h"
#include "Tools/ProgressManager.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Tessarin::Medical {

namespace {

// Reads one file into its voxel slice through a view of it; the reader sizes the view to the file, so a file of
// another size lands in memory of its own and is copied over as far as it fits. False when the slice is not whole:
// the file did not read (the slice is 0), its pixel data is cut short (the voxels read are kept, the rest is 0) or
// it is smaller (0 where it has no pixels).
bool ReadIntoSlice(DicomSliceIO& reader, const Tools::FilePath& path, Tools::Array2D<short>& target, int32_t index)
{
    DicomSliceIO::Slice view;
    auto* voxels = reinterpret_cast<Tools::Gray_Base<short>*>(target.GetData());
    const bool attached = view.SetData(voxels, target.GetWidth(), target.GetHeight());
    const bool read = attached && reader.ReadSlice(path, view, index);
    if (!read && (!attached || reader.GetLastFill() != DicomSliceIO::SliceFill::Part)) {
        target.Fill(0);
        return false;
    }
    if (view.GetData() == voxels)
        return read;
    const int32_t rows = std::min(target.GetHeight(), view.GetHeight());
    const int32_t columns = std::min(target.GetWidth(), view.GetWidth());
    const bool whole = read && rows == target.GetHeight() && columns == target.GetWidth();
    if (rows != target.GetHeight() || columns != target.GetWidth())
        target.Fill(0);
    for (int32_t y = 0; y < rows; ++y) {
        const Tools::Gray_Base<short>* source = view.GetRow(y);
        short* row = target.GetRow(y);
        for (int32_t x = 0; x < columns; ++x)
            row[x] = source[x].gray;
    }
    return whole;
}

// The slices handed out to the threads and those in place, under one mutex.
class SlicePool {
public:
    SlicePool(Tools::Array3DLarge<short>& voxels, const std::vector<Tools::FilePath>& files, int32_t ahead)
        : m_voxels(voxels), m_files(files), m_ahead(std::max(0, ahead)), m_done(files.size(), 0),
          m_limit(std::min<int32_t>(int32_t(files.size()), m_ahead))
    {
    }

    void Run(std::unique_ptr<DicomSliceIO> reader)
    {
        for (;;) {
            int32_t index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_workReady.wait(lock, [&] { return m_stop || m_next < m_limit; });
                if (m_stop)
                    return;
                index = m_next++;
            }
            // Nothing may leave a loading thread: a slice whose reading ran out of memory is one that did not read.
            bool whole = false;
            try {
                whole = ReadIntoSlice(*reader, m_files[size_t(index)], m_voxels.GetSlice(index), index);
            } catch (...) {
                m_voxels.GetSlice(index).Fill(0);
            }
            {
                std::lock_guard lock(m_mutex);
                m_done[size_t(index)] = whole ? kWhole : kCut;
            }
            m_sliceDone.notify_all();
        }
    }

    // Lets the threads run up to `ahead` slices past index and waits until slice index is in place; false when
    // it is not whole.
    bool Take(int32_t index)
    {
        std::unique_lock lock(m_mutex);
        m_limit = std::min<int32_t>(int32_t(m_files.size()), index + 1 + m_ahead);
        m_workReady.notify_all();
        m_sliceDone.wait(lock, [&] { return m_done[size_t(index)] != kPending; });
        return m_done[size_t(index)] == kWhole;
    }

    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_workReady.notify_all();
    }

private:
    static constexpr char kPending = 0;
    static constexpr char kWhole = 1;
    static constexpr char kCut = 2;

    Tools::Array3DLarge<short>& m_voxels;
    const std::vector<Tools::FilePath>& m_files;
    const int32_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_sliceDone;
    std::vector<char> m_done;
    int32_t m_next = 0;
    int32_t m_limit;
    bool m_stop = false;
};

}  // namespace

void LoadSectionSlices(DicomSection& section, const std::vector<Tools::FilePath>& files, const DicomSliceIO& reader,
                       int32_t threads, int32_t ahead, Tools::ProgressManager& progress,
                       std::vector<Tools::FilePath>& incomplete)
{
    const int32_t count = int32_t(files.size());
    progress.Reset(count);
    Tools::Array3DLarge<short>& voxels = section.GetVoxels();
    // A section whose voxels could not be allocated receives nothing.
    const bool hasVoxels = count > 0 && voxels.GetDepth() == count && voxels.GetWidth() > 0 && voxels.GetHeight() > 0;
    if (!hasVoxels) {
        for (int32_t j = 0; j < count; ++j)
            if (!progress.SetStatusText("%s", files[size_t(j)].GetName().c_str()))
                break;
        progress.Increment();
        return;
    }
    SlicePool pool(voxels, files, ahead);
    const int32_t wanted = threads > 0 ? threads : std::max(1, Tools::GetProcessorCount());
    std::vector<std::thread> workers;
    try {
        for (int32_t t = 0; t < std::min(wanted, count); ++t)
            workers.emplace_back([&pool, clone = std::unique_ptr<DicomSliceIO>(reader.Clone())]() mutable {
                pool.Run(std::move(clone));
            });
    } catch (const std::system_error&) {
        // The threads that could be started share the work; without any, this thread reads every slice.
    }
    const std::unique_ptr<DicomSliceIO> own(workers.empty() ? reader.Clone() : nullptr);
    int32_t reached = 0;
    for (; reached < count; ++reached) {
        const Tools::FilePath& file = files[size_t(reached)];
        if (!progress.SetStatusText("%s", file.GetName().c_str()))
            break;
        const bool whole = own ? ReadIntoSlice(*own, file, voxels.GetSlice(reached), reached) : pool.Take(reached);
        // A slice that fills a missing position reads the file of the slice before it: that file is named once.
        if (!whole && (incomplete.empty() || !(incomplete.back() == file)))
            incomplete.push_back(file);
    }
    pool.Stop();
    for (std::thread& worker : workers)
        worker.join();
    // What was decoded past a cancel is dropped again.
    for (int32_t j = reached; j < count; ++j)
        voxels.GetSlice(j).Fill(0);
    progress.Increment();
}

void InterpolateFilledSlices(DicomSection& section, const std::vector<size_t>& filled)
{
    Tools::Array3DLarge<short>& voxels = section.GetVoxels();
    const int32_t depth = voxels.GetDepth();
    const auto read = [&filled](int32_t z) { return !std::binary_search(filled.begin(), filled.end(), size_t(z)); };
    for (size_t index : filled) {
        int32_t below = int32_t(index), above = int32_t(index);
        while (below >= 0 && !read(below))
            --below;
        while (above < depth && !read(above))
            ++above;
        // A slice without a read one on either side keeps what it holds.
        if (below < 0 || above >= depth)
            continue;
        const float t = float(int32_t(index) - below) / float(above - below);
        const Tools::Array2D<short>& low = voxels.GetSlice(below);
        const Tools::Array2D<short>& high = voxels.GetSlice(above);
        Tools::Array2D<short>& target = voxels.GetSlice(int32_t(index));
        for (int32_t y = 0; y < target.GetHeight(); ++y) {
            const short* a = low.GetRow(y);
            const short* b = high.GetRow(y);
            short* out = target.GetRow(y);
            for (int32_t x = 0; x < target.GetWidth(); ++x)
                out[x] = short(std::lround(float(a[x]) + t * float(b[x] - a[x])));
        }
    }
}

std::vector<size_t> RepeatedFiles(const std::vector<Tools::FilePath>& files)
{
    std::vector<size_t> repeated;
    for (size_t i = 1; i < files.size(); ++i)
        if (files[i] == files[i - 1])
            repeated.push_back(i);
    return repeated;
}

}  // namespace Tessarin::Medical
