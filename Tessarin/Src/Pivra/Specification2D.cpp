/*
 * Owns an ordered list of configurations and handles data access, selection and storage for them.
 * An ID stays with its configuration, while an index is only its present place and shifts when
 * others are moved or removed. Access that needs a configuration goes to the one whose ID the
 * selection state holds. The list is changed under m_configurationsMutex, which is not recursive,
 * so FindIndex and FindConfiguration take no lock and can be used while it is held. HitTestDivider
 * and DragDivider work as a pair: the hit found by the first drives the whole drag.
 */
#include "Pivra/Specification2D.h"

#include "Pivra/LayoutForms.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tessarin::Pivra {

using Type::BaseID;
using Workflow::SelectionContextState;
using DividerHit = Specification2D::DividerHit;

Specification2D::Specification2D(const Attributes& attributes) : Attributes(attributes) {}

Specification2D::Specification2D(const Specification2D& other) : DataContext(), Attributes()
{
    *this = other;
}

Specification2D& Specification2D::operator=(const Specification2D& other)
{
    // On self-assignment, clearing the list would destroy the source before it is copied.
    if (&other == this)
        return *this;
    {
        // Held for the clear alone: Adopt below locks the same mutex for each copy, and one thread
        // must not lock it twice.
        std::lock_guard<std::mutex> lock(m_configurationsMutex);
        m_configurations.clear();
    }
    DataContext::operator=(other);
    Attributes::operator=(other);
    m_nextID = other.m_nextID;
    for (const auto& configuration : other.m_configurations)
        Adopt(std::make_unique<Configuration2D>(*configuration));
    m_changed = true;
    return *this;
}

Specification2D::~Specification2D()
{
    RemoveAllConfigurations();
}

void Specification2D::SetAttributes(const Attributes& attributes)
{
    Attributes::operator=(attributes);
}

// Takes ownership and returns a reference that stays valid when the vector grows, since only the
// pointers move. It does not set m_changed: that is left to the callers, and Read wants the flag
// cleared.
Configuration2D& Specification2D::Adopt(std::unique_ptr<Configuration2D> configuration)
{
    configuration->SetContainer(this);
    Configuration2D& adopted = *configuration;
    std::lock_guard<std::mutex> lock(m_configurationsMutex);
    m_configurations.push_back(std::move(configuration));
    return adopted;
}

// IDs count upwards, and removing a configuration does not free its ID: with m_nextID at 4 the new
// one gets 4, and the next gets 5 even if 4 is gone by then.
int32_t Specification2D::AddConfiguration(const Attributes& attributes)
{
    auto configuration = std::make_unique<Configuration2D>(attributes);
    configuration->SetID(m_nextID++);
    m_changed = true;
    return Adopt(std::move(configuration)).GetID();
}

// Copies the source under a new ID and lays the given attributes over its own: those with the same
// key are replaced, the rest stay. Returns -1 when the ID is unknown.
int32_t Specification2D::DuplicateConfiguration(int32_t id, const Attributes& attributes)
{
    const Configuration2D* source = FindConfiguration(id);
    if (source == nullptr)
        return -1;
    auto copy = std::make_unique<Configuration2D>(*source);
    copy->SetID(m_nextID++);
    std::vector<Entry> entries;
    attributes.ToList(entries);
    // The qualified call names the attribute store, as a configuration also has a Set for data
    // access through a selection state.
    for (const Entry& entry : entries)
        copy->Attributes::Set(entry.first, entry.second);
    m_changed = true;
    return Adopt(std::move(copy)).GetID();
}

int Specification2D::FindIndex(int32_t id) const
{
    for (size_t i = 0; i < m_configurations.size(); ++i) {
        if (m_configurations[i]->GetID() == id)
            return static_cast<int>(i);
    }
    return -1;
}

void Specification2D::RemoveConfiguration(int32_t id)
{
    const int index = FindIndex(id);
    if (index < 0)
        return;
    std::lock_guard<std::mutex> lock(m_configurationsMutex);
    // This destroys the configuration, so pointers to it from FindConfiguration or
    // GetConfigurationAt must not be used afterwards.
    m_configurations.erase(m_configurations.begin() + index);
    m_changed = true;
}

void Specification2D::RemoveAllConfigurations()
{
    std::lock_guard<std::mutex> lock(m_configurationsMutex);
    m_configurations.clear();
    m_changed = true;
}

// Answers the -1 of FindIndex with null too, which is how FindConfiguration reports an unknown ID.
Configuration2D* Specification2D::GetConfigurationAt(int32_t index)
{
    if (index < 0 || index >= GetNumberOfConfigurations())
        return nullptr;
    return m_configurations[static_cast<size_t>(index)].get();
}

const Configuration2D* Specification2D::GetConfigurationAt(int32_t index) const
{
    return const_cast<Specification2D*>(this)->GetConfigurationAt(index);
}

Configuration2D* Specification2D::FindConfiguration(int32_t id)
{
    return GetConfigurationAt(FindIndex(id));
}

const Configuration2D* Specification2D::FindConfiguration(int32_t id) const
{
    return GetConfigurationAt(FindIndex(id));
}

Configuration2D* Specification2D::FindConfiguration(const std::string& name)
{
    for (const auto& configuration : m_configurations) {
        if (configuration->GetName() == name)
            return configuration.get();
    }
    return nullptr;
}

const Configuration2D* Specification2D::FindConfiguration(const std::string& name) const
{
    return const_cast<Specification2D*>(this)->FindConfiguration(name);
}

bool Specification2D::CanMoveConfiguration(int32_t id, bool up) const
{
    if (m_configurations.empty())
        return false;
    // Only the end in the direction of the move blocks it. A single configuration is both front
    // and back, so it cannot move either way.
    const Configuration2D& end = up ? *m_configurations.front() : *m_configurations.back();
    return end.GetID() != id;
}

// Swaps with one neighbour: IDs 4, 7, 9 become 4, 9, 7 when 9 moves up. Only the owning pointers
// change places, so pointers to the configurations still hold.
void Specification2D::MoveConfiguration(int32_t id, bool up)
{
    const int index = FindIndex(id);
    if (index < 0)
        return;
    const auto at = static_cast<size_t>(index);
    {
        // The lock ends before the listeners are told: one that calls GetConfigurationNames or
        // GetSelectionItems would otherwise lock the mutex again in the same thread.
        std::lock_guard<std::mutex> lock(m_configurationsMutex);
        if (up && at > 0)
            std::swap(m_configurations[at], m_configurations[at - 1]);
        else if (!up && at + 1 < m_configurations.size())
            std::swap(m_configurations[at], m_configurations[at + 1]);
    }
    DataContext::UpdateListeners(Datum_Specification2D::Configuration()).IsTrue();
    m_changed = true;
}

void Specification2D::Finalize()
{
    for (const auto& configuration : m_configurations)
        configuration->Finalize();
}

bool Specification2D::IsChanged() const
{
    // Each configuration keeps track of its own changes, so the flag here does not tell the whole
    // story.
    return m_changed || std::any_of(m_configurations.begin(), m_configurations.end(),
                                    [](const auto& configuration) { return configuration->IsChanged(); });
}

// ---- dividers ----

namespace {

struct DividerCandidate {
    DividerHit hit;
    float area = 0;
    int index = 0;
};

// The first divider within the tolerance of the pointer, or -1.
template <typename Edge>
int FindDivider(int count, float pointer, const Edge& edge, float& position)
{
    // A table of count columns or rows has count - 1 dividers, so a single one has none. When no
    // divider is found, position is left as it was.
    for (int d = 0; d + 1 < count; ++d) {
        if (std::fabs(pointer - edge(d)) <= Specification2D::kDividerTolerance) {
            position = edge(d);
            return d;
        }
    }
    return -1;
}

// Drag of one divider of design k; false when the axis has no blend to invert or the value is not finite.
template <typename Edge, typename Move>
bool DragAxis(int divider, int count, float delta, float grabbed, float r0, float rk, float extent, const Edge& edge0,
              const Move& move)
{
    // Equal reference sizes would make InvertBlend divide by zero; a movement of 1e-5 or less
    // counts as none.
    if (divider < 0 || divider >= count || std::fabs(delta) <= 1e-5f || r0 == rk)
        return false;
    const float value = Specification2D::InvertBlend(edge0(divider), grabbed + delta, r0, rk, extent);
    if (!std::isfinite(value))
        return false;
    move(divider, value);
    return true;
}

}  // namespace

bool Specification2D::HitTestDivider(int32_t configurationIndex, const Tools::Vector2D<float>& position,
                                     DividerHit& hit)
{
    hit.Reset();
    Configuration2D* configuration = GetConfigurationAt(configurationIndex);
    if (configuration == nullptr)
        return false;
    std::vector<DividerCandidate> candidates;
    for (int i = 0; i < configuration->GetNumberOfRegions(); ++i) {
        const Region2D* region = configuration->GetRegionAt(i);
        if (region == nullptr || (region->GetNumberOfColumns() <= 1 && region->GetNumberOfRows() <= 1))
            continue;
        const Table2D& table = region->GetTable();
        const Tools::Box2D<float> bounds = table.GetTableRectangle();
        // Widened by the tolerance, so that a pointer just outside the table can still take a
        // divider near its border.
        const float grow = kDividerTolerance;
        const Tools::Box2D<float> grown(bounds.GetX() - grow, bounds.GetY() - grow, bounds.GetWidth() + 2 * grow,
                                        bounds.GetHeight() + 2 * grow);
        if (!grown.Contains(position, Tools::IncludeMinX | Tools::IncludeMinY))
            continue;
        DividerCandidate candidate;
        candidate.hit.columnDivider = FindDivider(
            table.GetNumberOfColumns(), position.x, [&](int d) { return table.GetColumnEdge(d); },
            candidate.hit.dividerPosition.x);
        candidate.hit.rowDivider = FindDivider(
            table.GetNumberOfRows(), position.y, [&](int d) { return table.GetRowEdge(d); },
            candidate.hit.dividerPosition.y);
        if (candidate.hit.columnDivider >= 0)
            candidate.hit.kind |= DividerHit::kColumnDivider;
        if (candidate.hit.rowDivider >= 0)
            candidate.hit.kind |= DividerHit::kRowDivider;
        // DragDivider finds the region again by its ID, so a region without one (-1) cannot be
        // offered.
        if (candidate.hit.kind == 0 || region->GetID() == -1)
            continue;
        candidate.hit.regionID = region->GetID();
        candidate.area = bounds.GetWidth() * bounds.GetHeight();
        candidate.index = i;
        candidates.push_back(candidate);
    }
    if (candidates.empty())
        return false;
    const auto best = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        // Larger areas sort first, so min_element picks the largest table, and the lower index
        // settles a tie: areas 400, 900 and 900 at indices 0, 1 and 2 give index 1.
        return a.area != b.area ? a.area > b.area : a.index < b.index;
    });
    hit = best->hit;
    hit.valid = true;
    hit.grabPoint = position;
    return true;
}

// Moves the grabbed divider in the runtime designs from 1 upwards, so that the blended divider
// follows the pointer at the present area size; design 0 is the fixed base. Movement counts from
// the grab point and not from the last call, so the same hit can be passed throughout a drag
// without errors adding up.
bool Specification2D::DragDivider(int32_t configurationIndex, const Tools::Vector2D<float>& position,
                                  const DividerHit& hit, const Tools::Box2D<float>& area)
{
    if (!hit.valid)
        return false;
    Configuration2D* configuration = GetConfigurationAt(configurationIndex);
    Region2D* region = configuration != nullptr ? configuration->FindRegion(hit.regionID) : nullptr;
    if (region == nullptr)
        return false;
    TableDesign2D& runtime = region->GetRuntimeTableDesign();
    if (runtime.GetNumberOfDesigns() < 1)
        return false;
    const Table2D& base = runtime.GetDesign(0);
    const Tools::Vector2D<float> delta(position.x - hit.grabPoint.x, position.y - hit.grabPoint.y);
    const bool topLevel = region->GetParentID() == 0;
    // For a nested region both reference sizes stay 0, and DragAxis turns down equal sizes, so
    // only a region with parent ID 0 can be changed here.
    Tools::Vector2D<float> r0(0, 0);
    if (topLevel)
        configuration->GetReferenceSize(0, r0);
    bool changed = false;
    for (int k = 1; k < runtime.GetNumberOfDesigns(); ++k) {
        Tools::Vector2D<float> rk(0, 0);
        if (topLevel && !configuration->GetReferenceSize(k, rk))
            continue;
        Table2D& design = runtime.GetDesign(k);
        // Both axes are tried, so a grab where a column and a row divider cross moves both; a
        // divider index of -1 leaves its axis out.
        changed |= DragAxis(
            hit.columnDivider, design.GetNumberOfColumns(), delta.x, hit.dividerPosition.x, r0.x, rk.x,
            area.GetWidth(), [&](int d) { return base.GetColumnEdge(d); },
            [&](int d, float value) { design.MoveColumnDivider(d, value); });
        changed |= DragAxis(
            hit.rowDivider, design.GetNumberOfRows(), delta.y, hit.dividerPosition.y, r0.y, rk.y, area.GetHeight(),
            [&](int d) { return base.GetRowEdge(d); }, [&](int d, float value) { design.MoveRowDivider(d, value); });
    }
    return changed;
}

// Solves target = p0 * (1 - t) + p1 * t for p1. With p0 100, target 160, r0 400, r1 800 and size
// 600, t is 0.5 and the result is (160 - 50) / 0.5 = 220. r0 and r1 must differ, which DragAxis
// checks.
float Specification2D::InvertBlend(float p0, float target, float r0, float r1, float size)
{
    const float t = (size - r0) / (r1 - r0);
    // At t = 0 the blend is p0 whatever p1 is, so there is nothing to solve and the division below
    // would fail.
    if (t <= 0)
        return p0;
    return (target - p0 * (1 - t)) / t;
}

// ---- data access ----

Configuration2D* Specification2D::GetCurrentConfiguration(SelectionContextState& state)
{
    // An ID that is not in the list gives null, and access that needs a configuration then returns
    // false.
    return FindConfiguration(static_cast<int32_t>(state.GetSelection(SelectionSet_Specification2D::Configuration())));
}

bool Specification2D::Get(SelectionContextState& state, const BaseID& id, Configuration2D*& value)
{
    if (id != Datum_Specification2D::Configuration())
        return false;
    Configuration2D* current = GetCurrentConfiguration(state);
    if (current == nullptr)
        return false;
    value = current;
    return true;
}

// The list owns its configurations, so data access hands them out but cannot replace one.
bool Specification2D::Set(SelectionContextState&, const BaseID&, Configuration2D* const&)
{
    return false;
}

bool Specification2D::Get(SelectionContextState& state, const BaseID& id, Region2D*& value)
{
    Configuration2D* current = GetCurrentConfiguration(state);
    return current != nullptr && current->Get(state, id, value);
}

bool Specification2D::Set(SelectionContextState&, const BaseID&, Region2D* const&)
{
    return false;
}

bool Specification2D::Get(SelectionContextState& state, const BaseID& id, std::string& value)
{
    // The specification's own name is answered first, so it can be had with no configuration
    // selected.
    if (id == Datum_Specification2D::Name()) {
        value = GetName();
        return true;
    }
    Configuration2D* current = GetCurrentConfiguration(state);
    return current != nullptr && current->Get(state, id, value);
}

bool Specification2D::Set(SelectionContextState& state, const BaseID& id, const std::string& value)
{
    if (id == Datum_Specification2D::Name()) {
        // The name is set before the listeners are told, so that they read the new one.
        SetName(value);
        UpdateAllListeners().IsTrue();
        m_changed = true;
        return true;
    }
    // A change made there does not touch m_changed; IsChanged asks the configuration itself.
    Configuration2D* current = GetCurrentConfiguration(state);
    return current != nullptr && current->Set(state, id, value);
}

bool Specification2D::GetSelectionItems(SelectionContextState& state, const Type::SelectionSet& set,
                                        std::vector<std::pair<int, std::string>>& items)
{
    const auto currentID = static_cast<int32_t>(state.GetSelection(SelectionSet_Specification2D::Configuration()));
    // Asked from rendering threads too: the list, and the configuration in use, stay whole meanwhile.
    std::lock_guard<std::mutex> lock(m_configurationsMutex);
    if (set == SelectionSet_Specification2D::Configuration()) {
        for (const auto& configuration : m_configurations)
            items.emplace_back(configuration->GetID(), configuration->GetName());
        return true;
    }
    // The configuration is called with the mutex held, so its GetSelectionItems must not call back
    // into a method here that locks it.
    const int index = FindIndex(currentID);
    return index >= 0 && m_configurations[static_cast<size_t>(index)]->GetSelectionItems(state, set, items);
}

// Pairs each name with its index, unlike GetSelectionItems, which gives IDs. The index suits
// GetConfigurationAt and HitTestDivider and may be out of date once the list changes.
std::vector<std::pair<int, std::string>> Specification2D::GetConfigurationNames() const
{
    std::lock_guard<std::mutex> lock(m_configurationsMutex);
    std::vector<std::pair<int, std::string>> names;
    for (size_t index = 0; index < m_configurations.size(); ++index)
        names.emplace_back(static_cast<int>(index), m_configurations[index]->GetName());
    return names;
}

Type::Result Specification2D::OnOperation(Workflow::SelectionContext* selection, int direction,
                                          const Workflow::OperationInformation& operation)
{
    return DataContext::OnOperation(selection, direction, operation);
}

void Specification2D::CreateSelectionSets(Workflow::SelectionContext* context, const BaseID& parentSet)
{
    if (context == nullptr)
        return;
    const Type::SelectionSet parent(parentSet.GetName(), parentSet.GetSourceFile(), parentSet.GetLine());
    context->CreateSelectionSet(SelectionSet_Specification2D::Configuration(), true, parent, -1, true, true)
        .IsTrue();
    // The sets of a configuration hang below the Configuration set, which is therefore created
    // first.
    Configuration2D::CreateSelectionSets(context, SelectionSet_Specification2D::Configuration());
}

void Specification2D::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    context->CreateConnectionPoint(Datum_Specification2D::Configuration()).IsTrue();
    Configuration2D::CreateConnectionPoints(context);
}

// ---- the stored form ----

bool Specification2D::Read(Tools::IFile& file)
{
    // The old content is dropped before anything is read, so a failed read does not bring it back.
    RemoveAllConfigurations();
    int32_t version = 0;
    bool ok = file.ReadInt(version);
    if (version > kVersion)
        return false;
    int32_t count = 0;
    ok = ok && file.ReadInt(count);
    // The count is held against the bytes left before anything is made.
    if (!FitsInStream(file, count, Configuration2D::kMinimumStoredSize)) {
        count = 0;
        ok = false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto configuration = std::make_unique<Configuration2D>();
        // After a failure the remaining configurations are still made and adopted but not read, so
        // the list has count entries although the result is false.
        ok = ok && configuration->Read(file);
        // Keeps the next ID above those read: from m_nextID 1, the IDs 3, 7 and 5 lead to 4, 8 and
        // 8. INT32_MAX is left out because adding 1 would overflow.
        if (configuration->GetID() < INT32_MAX)
            m_nextID = std::max(m_nextID, configuration->GetID() + 1);
        Adopt(std::move(configuration));
    }
    ok = ok && ReadAttributes(file);
    m_changed = false;
    return ok;
}

bool Specification2D::Write(Tools::IFile& file)
{
    file.BeginObject("Specification2D", nullptr);
    // Read takes the fields in this order. A failed write holds back further values, but the loop
    // and object calls stay paired.
    bool ok = file.WriteInt(kVersion, "Specification2D::VERSION") &&
              file.WriteInt(GetNumberOfConfigurations(), "Number of Configurations");
    file.BeginLoop("Configurations", 0, nullptr);
    for (int32_t i = 0; i < GetNumberOfConfigurations(); ++i) {
        file.BeginLoopItem(i, nullptr);
        ok = ok && m_configurations[static_cast<size_t>(i)]->Write(file);
        file.EndLoopItem(0);
    }
    file.EndLoop(0);
    ok = ok && WriteAttributes(file);
    file.EndObject(0);
    m_changed = false;
    return ok;
}

}  // namespace Tessarin::Pivra
