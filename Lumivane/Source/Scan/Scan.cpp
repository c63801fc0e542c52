/*
 * Manages a scan from construction to destruction, keeps its surfaces, and makes the labels that
 * lists and the status line show. The constructor readies the connection points and landmark
 * manager before it starts the worker, and the destructor stops timer and worker before it frees
 * what they could use. Surface records sit in a map keyed by id and hold raw mesh pointers that
 * must be freed explicitly; adding a surface and releasing all of them take the scan's write lock.
 * The labels depend on HasVolume, which is false while the scan is busy.
 */
#include "Scan/Scan.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "ToolsGL/TriangleMesh.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContext.h"

using Tessarin::Tools::ColorRgb;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::TriangleMesh;

namespace {

// Scan timers run on the library's shared timer thread.
constexpr int kSharedTimerThread = 0;
constexpr int32_t kMillimetres = 2;

// The label parts after the first: ":" and the text, for each text that is not empty.
std::string LabelParts(const std::string& studyID, const std::string& seriesNumber)
{
    // "S1" and "4" give ":S1:4"; with an empty study ID the result is ":4", so a lone part does
    // not tell which of the two it is.
    std::string parts;
    for (const std::string* part : {&studyID, &seriesNumber})
        if (!part->empty())
            parts += ":" + *part;
    return parts;
}

}  // namespace

// ---- Surface ----

Scan::Surface::Surface(int32_t isoValue, int32_t id)
    : id(id), isoValue(isoValue), name(std::to_string(isoValue))
{
}

// Changes only the record, not its key in the scan's map, so the id has to be final before the
// surface is stored, as AddSurface does.
void Scan::Surface::SetId(int32_t id)
{
    this->id = id;
    modified = true;
}

// The name keeps the text of the earlier value and the meshes keep their old shape; a caller that
// wants them to follow must update them itself.
void Scan::Surface::SetIsoValue(int32_t isoValue)
{
    this->isoValue = isoValue;
    modified = true;
}

void Scan::Surface::SetName(const std::string& name)
{
    this->name = name;
    modified = true;
}

void Scan::Surface::SetColor(const ColorRgb<unsigned char>& color)
{
    this->color = color;
    modified = true;
}

void Scan::Surface::ResetMeshes(size_t count)
{
    // Copies of this surface hold the same pointers, which dangle from here on.
    FreeMeshes();
    // With the room reserved, push_back cannot fail on a reallocation and lose the mesh just made.
    meshes.reserve(count);
    for (size_t i = 0; i < count; ++i)
        meshes.push_back(new TriangleMesh());
}

void Scan::Surface::FreeMeshes()
{
    for (TriangleMesh* mesh : meshes)
        delete mesh;
    // Emptying the list makes a second call on this record harmless, as no pointer is left to
    // delete twice.
    meshes.clear();
}

int64_t Scan::Surface::GetNumberOfTriangles() const
{
    int64_t count = 0;
    for (const TriangleMesh* mesh : meshes)
        if (mesh != nullptr)
            count += mesh->GetNumberOfTriangles();
    return count;
}

// ---- Worker ----

Scan::ScanWorkerThread::ScanWorkerThread() : WorkerThread("Scan::ScanWorkerThread") {}

// ---- Lifecycle ----

Scan::Scan() : Timer(kSharedTimerThread)
{
    // The components are 235, 213 and 155 out of 255, fully opaque.
    Color_Scan::BoneNormal().Set(ColorRgba<float>(0.92156863f, 0.8352941f, 0.60784316f, 1.0f));
    CreateConnectionPoints(*this);
    LinkLandmarkManager(this);
    // The worker learns its scan before its thread starts, so no request can meet a null scan.
    m_worker.SetScan(this);
    m_worker.Start(nullptr).IsTrue();
}

Scan::~Scan()
{
    LinkLandmarkManager(nullptr);
    // Nothing the timer or the worker could touch is freed before both have stopped.
    Timer::Stop();
    m_worker.EmptyWorkQueue();
    m_worker.Stop();
    // Not FreeMemory, which would link the landmark manager to this dying scan again.
    ReleaseMemory();
}

std::unique_ptr<Tessarin::Corlune::LandmarkManager3D> Scan::CreateLandmarkManager()
{
    return std::make_unique<OrbelleLandmarkManager>();
}

Tessarin::Tools::ReaderWriter* Scan::GetScanLock()
{
    // The cast goes up through DicomScan, so the lock is the one inherited on that side and not by
    // way of Timer.
    return static_cast<Tessarin::Tools::ReaderWriter*>(static_cast<DicomScan*>(this));
}

OrbelleLandmarkManager* Scan::GetOrbelleLandmarkManager()
{
    return dynamic_cast<OrbelleLandmarkManager*>(GetLandmarkManager());
}

void Scan::LinkLandmarkManager(Scan* scan)
{
    if (OrbelleLandmarkManager* manager = GetOrbelleLandmarkManager())
        manager->SetScan(scan);
}

void Scan::ReleaseMemory()
{
    {
        // Released before the sections are freed, which takes the same lock.
        Tessarin::Tools::WriterLock lock(GetScanLock(), "Scan::FreeMemory");
        m_histogram.FreeMemory();
        m_histogramFilled = false;
        m_hasVolume = false;
        m_hasSurface = false;
        m_hasNaturalColor = false;
        // A Surface has no destructor that deletes its meshes, so clearing the map alone would
        // leak them.
        for (auto& [id, surface] : m_surfaces)
            surface.FreeMeshes();
        m_surfaces.clear();
    }
    DicomScan::FreeMemory();
}

void Scan::FreeMemory()
{
    ReleaseMemory();
    // Must follow the release, as the manager present now may be a new one that does not know this
    // scan yet.
    LinkLandmarkManager(this);
    m_projectPath = Tessarin::Tools::FilePath();
    m_stackValueChange = StackValueChange();
}

Tessarin::Type::ClassID Scan::GetClassID() const
{
    return ClassID_Scan();
}

void Scan::CreateConnectionPoints(Tessarin::Workflow::DataContext& context)
{
    context.CreateConnectionPoint(Datum_Scan::IsoSurfaceIntersection()).IsTrue();
    context.CreateConnectionPoint(Datum_Scan::LengthUnits()).IsTrue();
}

void Scan::CreateSelectionSets(Tessarin::Workflow::SelectionContext& selection, const Tessarin::Type::CallerID& caller)
{
    // SelectedSurface starts at 0, the id AddSurface gives to the first surface of an empty scan.
    const std::pair<Tessarin::Type::SelectionSet, int> sets[] = {
        {SelectionSet_Scan::SelectedSection(caller), -1},
        {SelectionSet_Scan::LandmarkExportFormat(caller), 0},
        {SelectionSet_Scan::SurfaceExportFormat(caller), 0},
        {SelectionSet_Scan::SurfaceExportUnits(caller), 0},
        {SelectionSet_Scan::SelectedSurface(caller), 0},
        {SelectionSet_Scan::LengthUnits(caller), kMillimetres},
        {SelectionSet_Scan::AllowDuplicates(caller), -1},
    };
    for (const auto& [set, defaultItem] : sets)
        selection.CreateSelectionSet(set, true, defaultItem, true, true).IsTrue();
}

// ---- Surfaces ----

Scan::Surface& Scan::AddSurface(const Surface& surface)
{
    // Held from the search for a free id to the insertion, so that two threads adding surfaces
    // cannot pick the same id.
    Tessarin::Tools::WriterLock lock(GetScanLock(), "Scan::AddSurface");
    Surface stored = surface;
    if (stored.GetId() == -1) {
        // With ids 0, 1 and 3 stored the new surface gets 2, so the id of a deleted surface can be
        // used again.
        int32_t id = 0;
        while (m_surfaces.count(id) > 0)
            ++id;
        stored.SetId(id);
    }
    const int32_t id = stored.GetId();
    // A surface replaced by another of its id takes its meshes with it.
    auto replaced = m_surfaces.find(id);
    // Storing an edited copy of a record brings back the same pointers, and freeing them would
    // leave the new record with deleted meshes. The lists are compared whole, so they must be
    // either identical or without a common mesh.
    if (replaced != m_surfaces.end() && replaced->second.meshes != stored.meshes)
        replaced->second.FreeMeshes();
    // Later insertions do not move map elements, so the reference stays valid until this surface
    // is erased.
    return m_surfaces.insert_or_assign(id, stored).first->second;
}

bool Scan::HasVolume() const
{
    return !IsBusy() && m_hasVolume;
}

bool Scan::IsOneSliceDeep()
{
    // Without this check a scan with no sections would pass the loop and count as one slice deep.
    if (!HasVolume() || GetNumberOfSections() == 0)
        return false;
    for (int32_t i = 0; i < GetNumberOfSections(); ++i)
        if (GetSectionDepth(i) > 1)
            return false;
    return true;
}

bool Scan::HasSurface() const
{
    return !IsBusy() && m_hasSurface;
}

// ---- Labels ----

std::string Scan::GetListLabel() const
{
    // A volume that is still loading also takes this branch. Otherwise the family name "Lynx",
    // study "S1" and series "4" give "Lynx:S1:4".
    if (!HasVolume())
        return GetMeshLabel();
    return m_patient.GetName().GetLast() + LabelParts(m_study.GetID(), m_series.GetNumber());
}

std::string Scan::GetStatusLabel() const
{
    if (!HasVolume())
        return m_patient.GetName().GetLast() + m_patient.GetName().GetFirst();
    return m_patient.GetName().GetDisplayForm() + LabelParts(m_study.GetID(), m_series.GetNumber());
}

// A mesh is listed by its file's name as it stands, where the display form of the name the database files it
// under would part its name and extension with a comma.
std::string Scan::GetMeshLabel() const
{
    const std::vector<Tessarin::Tools::FilePath> files = m_series.GetSortedFiles();
    return files.empty() ? m_patient.GetName().GetDisplayForm() : files.front().GetNameAndExtension();
}

std::string Scan::GetFirstFileName() const
{
    const std::vector<Tessarin::Tools::FilePath> files = m_series.GetSortedFiles();
    // Calling front() on an empty list is undefined, so emptiness is tested first.
    return files.empty() ? std::string() : files.front().GetName();
}

// ---- Small helpers ----

ColorRgb<unsigned char> Scan::MakeColor(unsigned char red, unsigned char green, unsigned char blue)
{
    return ColorRgb<unsigned char>(red, green, blue);
}

ColorRgba<unsigned char> Scan::MakeColor(const ColorRgb<unsigned char>& color, unsigned char alpha)
{
    return ColorRgba<unsigned char>(color.red, color.green, color.blue, alpha);
}

Tessarin::Medical::DicomSection::Sampler Scan::MakeSectionSampler(const Tessarin::Medical::DicomSection& section,
                                                                  float outsideValue)
{
    Tessarin::Tools::Box3D<float> box;
    section.GetBoundingBox(box);
    // The voxels are handed over by address, so the section has to outlive the sampler.
    return Tessarin::Medical::DicomSection::Sampler(&section.GetVoxels(), box, outsideValue);
}
