#include "Medical/Dicom/DicomSeries.h"

#include "Tools/MachineInfo.h"
#include "Tools/ProgressManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Tessarin::Medical {

namespace {

// Two gaps differ when they differ by more than half their mean.
bool DiffersByHalf(float a, float b)
{
    return std::fabs(a - b) > 0.5f * std::fabs((a + b) / 2);
}

bool SpacingsDiffer(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b)
{
    return DiffersByHalf(a.x, b.x) || DiffersByHalf(a.y, b.y);
}

// Directions compared after scaling to unit length (when not too short to scale).
template <typename T>
bool DirectionsDifferBy(Tools::Point3D<T> a, Tools::Point3D<T> b, T threshold)
{
    auto unit = [threshold](Tools::Point3D<T> v) {
        T length = v.Length();
        return length > threshold ? Tools::Point3D<T>(v.x / length, v.y / length, v.z / length) : v;
    };
    a = unit(a);
    b = unit(b);
    return (a - b).Length() > T(0.05f) * a.Length();
}

bool DirectionsDiffer(const Tools::Point3D<double>& a, const Tools::Point3D<double>& b)
{
    return DirectionsDifferBy<double>(a, b, 1e-8);
}

bool SameFormat(const DicomFile& first, const DicomFile& h)
{
    return first.GetColumns() == h.GetColumns() && first.GetRows() == h.GetRows() &&
           first.GetPlanes() == h.GetPlanes() && first.GetBitsAllocated() == h.GetBitsAllocated() &&
           first.GetModality() == h.GetModality() && !NormalsDiffer(first.GetNormal(), h.GetNormal()) &&
           !SpacingsDiffer(first.GetPixelSpacing(), h.GetPixelSpacing()) &&
           first.GetDiffusionBValue() == h.GetDiffusionBValue() &&
           !DirectionsDiffer(first.GetDiffusionGradientDirection(), h.GetDiffusionGradientDirection());
}

float Location(const DicomFile* header)
{
    return header->GetSliceLocation();
}

using SeriesGroup = std::vector<std::unique_ptr<DicomFileLight>>;

// Sorts as IsLessThan orders, each header's key taken once.
void SortGroup(SeriesGroup& group)
{
    struct Entry {
        DicomFile::SortKey key;
        std::unique_ptr<DicomFileLight> header;
    };
    std::vector<Entry> entries;
    entries.reserve(group.size());
    for (std::unique_ptr<DicomFileLight>& header : group) {
        const DicomFile::SortKey key = header->GetSortKey();
        entries.push_back({key, std::move(header)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    for (size_t i = 0; i < group.size(); ++i)
        group[i] = std::move(entries[i].header);
}

// Cuts one sorted series group into runs of evenly spaced parallel slices.
void CutIntoRuns(SeriesGroup& group, DicomSeries& out)
{
    std::vector<DicomFileLight*> run;
    auto finishRun = [&] {
        if (!run.empty())
            out.emplace_back(run);
        run.clear();
    };
    bool startNew = true;
    for (size_t i = 0; i < group.size();) {
        DicomFileLight* h = group[i].get();
        if (startNew) {
            finishRun();
            run.push_back(h);
            startNew = false;
            ++i;
            continue;
        }
        const DicomFileLight* p = run.back();
        const float d = std::fabs(Location(h) - Location(p));
        const float dPrev = run.size() >= 2 ? std::fabs(Location(p) - Location(run[run.size() - 2])) : d;
        const float next = i + 1 < group.size() ? Location(group[i + 1].get()) : Location(h) + d;
        const float dNext = std::fabs(next - Location(h));
        if (DiffersByHalf(d, dNext))
            startNew = true;
        if (NormalsDiffer(p->GetNormal(), h->GetNormal()) || DiffersByHalf(d, dPrev) || (startNew && d > dNext)) {
            finishRun();
            startNew = true;
            continue;
        }
        // When the next gap differs, the run ends after h.
        run.push_back(h);
        ++i;
    }
    finishRun();
}

// The even spacing of a run's slices; 0 for a run of one slice.
float RunSpacing(const DicomContiguousGroup& run)
{
    if (run.size() < 2)
        return 0.0f;
    return std::fabs(Location(run.back()) - Location(run.front())) / float(run.size() - 1);
}

bool OfOneSeries(const DicomFile& a, const DicomFile& b)
{
    return SameFormat(a, b) && a.GetPatientID() == b.GetPatientID() &&
           a.GetSeriesInstanceUID() == b.GetSeriesInstanceUID() &&
           a.GetSeriesDescription() == b.GetSeriesDescription();
}

// Decimal texts as a header holds them, with the digits a float needs to come back unchanged.
std::string DecimalText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

std::string PositionText(const Tools::Point3D<float>& position)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.9g\\%.9g\\%.9g", double(position.x), double(position.y),
                  double(position.z));
    return text;
}

// A copy of the slice below a gap, moved to the missing position at step `at` of `steps` towards the slice above.
DicomFileLight* MakeFilledSlice(const DicomFileLight& below, const DicomFileLight& above, int at, int steps)
{
    auto* filled = new DicomFileLight(below);
    const float t = float(at) / float(steps);
    const Tools::Point3D<float>& from = below.GetPosition();
    const Tools::Point3D<float>& to = above.GetPosition();
    const Tools::Point3D<float> position(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
                                         from.z + t * (to.z - from.z));
    filled->SetValue({0x0020, 0x0032}, PositionText(position));
    filled->RecomputeGeometry();
    if (filled->HasTag({0x0020, 0x1041}))
        filled->SetValue({0x0020, 0x1041}, DecimalText(filled->GetSliceLocation()));
    return filled;
}

}  // namespace

bool NormalsDiffer(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b)
{
    return DirectionsDifferBy<float>(a, b, 1e-5f);
}

void DicomContiguousGroup::FreeMemory()
{
    for (DicomFileLight* header : *this)
        delete header;
    clear();
    m_filled.clear();
}

bool DicomContiguousGroup::IsFilled(size_t index) const
{
    return std::binary_search(m_filled.begin(), m_filled.end(), index);
}

void DicomContiguousGroup::MarkFilled(size_t index)
{
    m_filled.insert(std::upper_bound(m_filled.begin(), m_filled.end(), index), index);
}

DicomSeries::~DicomSeries()
{
    DicomSeries::FreeMemory();
}

void DicomSeries::FreeMemory()
{
    for (DicomContiguousGroup& group : *this)
        group.FreeMemory();
    clear();
}

// Reads the light headers of a file list on threads of their own, every file once, as far ahead as the threads
// get (a header is small), and hands them to the loading thread in file order.
class DicomSeries::HeaderReadAhead {
public:
    explicit HeaderReadAhead(const std::vector<Tools::FilePath>& files) : m_files(files), m_headers(files.size())
    {
        const size_t wanted = std::min<size_t>(size_t(std::max(1, Tools::GetProcessorCount())), files.size());
        // One file is read where it is handed over.
        if (wanted < 2)
            return;
        try {
            for (size_t t = 0; t < wanted; ++t)
                m_threads.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // The threads that could be started share the work; without any, each header is read when asked for.
        }
    }
    HeaderReadAhead(const HeaderReadAhead&) = delete;
    HeaderReadAhead& operator=(const HeaderReadAhead&) = delete;
    ~HeaderReadAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // The header of file index read ahead, when that file is path; null when no thread reads ahead, the header was
    // taken already or its read failed for want of memory.
    std::unique_ptr<DicomFileLight> Take(size_t index, const Tools::FilePath& path)
    {
        if (m_threads.empty() || index >= m_headers.size() || !(m_files[index] == path))
            return nullptr;
        std::unique_lock lock(m_mutex);
        m_read.wait(lock, [&] { return m_headers[index].done; });
        return std::move(m_headers[index].header);
    }

private:
    struct Slot {
        std::unique_ptr<DicomFileLight> header;
        bool done = false;
    };

    void Run()
    {
        for (;;) {
            size_t index = 0;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop || m_next >= m_files.size())
                    return;
                index = m_next++;
            }
            std::unique_ptr<DicomFileLight> header;
            // Nothing may leave a reading thread: a header that ran out of memory is read again when asked for.
            try {
                header = std::make_unique<DicomFileLight>();
                header->Read(m_files[index], kLastTag);
            } catch (...) {
                header.reset();
            }
            {
                std::lock_guard lock(m_mutex);
                m_headers[index].header = std::move(header);
                m_headers[index].done = true;
            }
            m_read.notify_all();
        }
    }

    const std::vector<Tools::FilePath>& m_files;
    std::vector<Slot> m_headers;
    std::mutex m_mutex;
    std::condition_variable m_read;
    size_t m_next = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

DicomFileLight* DicomSeries::CreateDicomFile(const Tools::FilePath& path)
{
    if (m_readAhead != nullptr)
        if (std::unique_ptr<DicomFileLight> ready = m_readAhead->Take(m_handingOver, path))
            return ready.release();
    auto* header = new DicomFileLight;
    header->Read(path, kLastTag);
    return header;
}

void DicomSeries::Load(const std::vector<Tools::FilePath>& files, Tools::ProgressManager& progress)
{
    FreeMemory();
    progress.Reset(2);
    const bool proceed = progress.SetStatusText("Loading DICOM headers...");
    Tools::ProgressManager* headers = progress.GetSubProgressManager();
    headers->Reset(static_cast<int32_t>(files.size()));

    std::vector<SeriesGroup> groups;
    HeaderReadAhead readAhead(files);
    struct Handover {
        DicomSeries& series;
        ~Handover() { series.m_readAhead = nullptr; }
    } handover{*this};
    m_readAhead = &readAhead;
    for (size_t i = 0; i < files.size(); ++i) {
        const Tools::FilePath& path = files[i];
        // The file during whose step a cancel is seen is still read.
        const bool goOn = headers->Increment();
        m_handingOver = i;
        std::unique_ptr<DicomFileLight> header(CreateDicomFile(path));
        // A file without an image size (a report, a structure set) is no slice of any run.
        if (header && header->IsRead() && header->IsGeometryValid()) {
            auto match = std::find_if(groups.begin(), groups.end(),
                                      [&](const SeriesGroup& g) { return SameFormat(*g.front(), *header); });
            if (match == groups.end())
                groups.emplace_back().push_back(std::move(header));
            else
                match->push_back(std::move(header));
        }
        if (!goOn)
            break;
    }
    for (SeriesGroup& group : groups)
        SortGroup(group);
    if (groups.empty() || !proceed)
        return;
    progress.SetStatusText("Grouping DICOM images...");
    progress.GetSubProgressManager();

    // From here every header belongs to the series.
    for (SeriesGroup& group : groups) {
        CutIntoRuns(group, *this);
        for (auto& header : group)
            header.release();
    }
    std::stable_sort(begin(), end(), [](const DicomContiguousGroup& a, const DicomContiguousGroup& b) {
        return Location(a.front()) < Location(b.front());
    });
    for (DicomContiguousGroup& group : *this)
        if (group.size() >= 2 && Location(group[1]) < Location(group[0]))
            std::reverse(group.begin(), group.end());
    if (size() >= 2 && Location((*this)[1].front()) < Location((*this)[0].front()))
        std::reverse(begin(), end());
    progress.SetStatusText("Done.");
    progress.Finish();
}

int CountMissingSlices(const DicomContiguousGroup& below, const DicomContiguousGroup& above)
{
    if (below.empty() || above.empty() || !OfOneSeries(*below.front(), *above.front()) ||
        NormalsDiffer(below.back()->GetNormal(), above.front()->GetNormal()))
        return 0;
    const float belowSpacing = RunSpacing(below), aboveSpacing = RunSpacing(above);
    // A run of one slice takes the spacing of the other; both of one slice have none to share.
    const float spacing = belowSpacing > 0 ? belowSpacing : aboveSpacing;
    if (spacing <= 1e-5f)
        return 0;
    if (belowSpacing > 0 && aboveSpacing > 0 && std::fabs(belowSpacing - aboveSpacing) > 0.05f * spacing)
        return 0;
    const float steps = (Location(above.front()) - Location(below.back())) / spacing;
    const float whole = std::round(steps);
    if (whole < 2 || std::fabs(steps - whole) > 0.1f)
        return 0;
    // A count too large for an int is no gap within one series.
    return whole < 1e6f ? int(whole) - 1 : 0;
}

void FillMissingSlices(DicomSeries& series)
{
    for (size_t i = 0; i + 1 < series.size();) {
        DicomContiguousGroup& below = series[i];
        const DicomContiguousGroup& above = series[i + 1];
        const int missing = CountMissingSlices(below, above);
        if (missing < 1 || missing > kMostFilledSlices) {
            ++i;
            continue;
        }
        const DicomFileLight& last = *below.back();
        const size_t firstFilled = below.size();
        // Every copy is owned by the group from the moment it is made.
        below.reserve(below.size() + size_t(missing) + above.size());
        for (int at = 1; at <= missing; ++at) {
            below.push_back(MakeFilledSlice(last, *above.front(), at, missing + 1));
            below.MarkFilled(firstFilled + size_t(at - 1));
        }
        const size_t aboveStart = below.size();
        below.insert(below.end(), above.begin(), above.end());
        for (size_t filled : above.GetFilledSlices())
            below.MarkFilled(aboveStart + filled);
        series.erase(series.begin() + std::ptrdiff_t(i) + 1);
    }
}

Tools::Box3D<float> ComputeGroupBoundingBox(const DicomContiguousGroup* group)
{
    if (group == nullptr || group->empty())
        return {0, 0, 0, 0, 0, 0};
    const DicomFileLight& first = *group->front();
    float lowest = Location(group->front()), highest = lowest;
    for (const DicomFileLight* header : *group) {
        lowest = std::min(lowest, Location(header));
        highest = std::max(highest, Location(header));
    }
    Tools::Box3D<float> box(first.GetPosition().x, first.GetPosition().y, lowest,
                            float(std::max(0, first.GetColumns() - 1)) * first.GetPixelSpacing().x,
                            float(std::max(0, first.GetRows() - 1)) * first.GetPixelSpacing().y, highest - lowest);
    if (box.size.x < 0) {
        box.position.x += box.size.x;
        box.size.x = -box.size.x;
    }
    if (box.size.y < 0) {
        box.position.y += box.size.y;
        box.size.y = -box.size.y;
    }
    if (box.size.z <= 1e-5f)
        box.size.z = float(group->size() - 1) * GetFallbackSliceSpacing(first).spacing;
    return box;
}

FallbackSliceSpacing GetFallbackSliceSpacing(const DicomFile& header)
{
    constexpr struct {
        DicomTag tag;
        const char* name;
    } kSources[] = {{{0x0018, 0x0088}, "Spacing Between Slices"}, {{0x0018, 0x0050}, "Slice Thickness"}};
    for (const auto& source : kSources) {
        const std::string& text = header.GetValue(source.tag);
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (end != text.c_str() && std::isfinite(value) && value > 1e-5f)
            return {value, source.name};
    }
    return {};
}

bool IsStackedAtOnePosition(const DicomContiguousGroup& group)
{
    if (group.size() < 2)
        return false;
    const float first = Location(group.front());
    return std::all_of(group.begin(), group.end(),
                       [first](const DicomFileLight* header) { return std::fabs(Location(header) - first) <= 1e-5f; });
}

float GetStackTiltDegrees(const DicomContiguousGroup& group)
{
    if (group.size() < 2)
        return 0.0f;
    const Tools::Point3D<float>& first = group.front()->GetPosition();
    const Tools::Point3D<float>& last = group.back()->GetPosition();
    const double dx = double(last.x) - first.x, dy = double(last.y) - first.y, dz = double(last.z) - first.z;
    const Tools::Vector3D<float>& n = group.front()->GetNormal();
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double normal = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    if (length <= 1e-5 || normal <= 1e-5)
        return 0.0f;
    // The stack may run against the normal: the angle is that to the normal's line.
    const double along = std::fabs(dx * n.x + dy * n.y + dz * n.z) / (length * normal);
    return float(std::acos(std::min(along, 1.0)) * 180.0 / 3.14159265358979323846);
}

}  // namespace Tessarin::Medical
