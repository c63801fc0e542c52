/*
 * Holds the regions of a layout, each with a table in several designs, together with their tab
 * order, nesting and stored form. Regions come in through Adopt, which links them to the
 * configuration and fills in a missing tab order; their ids are drawn from one counter. Finalize
 * works out which cell each region lies in, and Layout relies on those parent ids, starting from
 * the regions without a parent. The flat widget list is cached under a stamp and made again after
 * a change. Data access goes to the single selected region unless the id concerns the
 * configuration itself.
 */
#include "Pivra/Configuration2D.h"

#include "Pivra/LayoutForms.h"
#include "Tools/IFile.h"
#include "Tools/StringUtilities.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tessarin::Pivra {

using Type::BaseID;
using Workflow::SelectionContextState;

namespace {

// The flag is needed beside the order because 0 is a valid tab order. Text that is not a number
// gives 0 with the flag set, as atoi returns 0 for it.
int32_t TabOrderOf(const Region2D& region, bool& has)
{
    std::string text;
    has = region.GetAttributes().Get(Datum_Configuration2D::TabOrder(), text);
    return has ? std::atoi(text.c_str()) : 0;
}

// Gives an empty text for a region without a tab order, which is how SetTabOrder tells that case
// apart.
std::string TabOrderText(const Region2D& region)
{
    std::string text;
    region.GetAttributes().Get(Datum_Configuration2D::TabOrder(), text);
    return text;
}

void SetTabOrderText(Region2D& region, const std::string& text)
{
    region.GetAttributes().Set(Datum_Configuration2D::TabOrder(), text);
}

float Area(const Tools::Box2D<float>& box)
{
    return box.GetWidth() * box.GetHeight();
}

// One cell of design 0 as a candidate parent of other regions.
struct Cell {
    const Region2D* region;
    Tools::Box2D<float> rectangle;
    int32_t id;
};

// The cells point to the regions and hold their rectangles as they are now, so the list is good
// only until a region is removed or its table changes. ComputeRegionParents makes it once and then
// holds each region against all the cells.
std::vector<Cell> CollectCells(const std::vector<std::unique_ptr<Region2D>>& regions)
{
    std::vector<Cell> cells;
    for (const auto& region : regions) {
        const TableDesign2D& design = region->GetTableDesign();
        for (int row = 0; row < design.GetDesign(0).GetNumberOfRows(); ++row) {
            for (int column = 0; column < design.GetDesign(0).GetNumberOfColumns(); ++column) {
                cells.push_back(Cell{region.get(),
                                     design.GetDesign(0).GetCellRectangle(column, row, design.GetDividerThickness()),
                                     region->GetCellID(column, row)});
            }
        }
    }
    return cells;
}

}  // namespace

Configuration2D::Configuration2D(const Attributes& attributes) : Attributes(attributes) {}

// The bases are only default made here; the assignment fills them along with the regions, so both
// ways of copying share one path.
Configuration2D::Configuration2D(const Configuration2D& other) : DataContext(), Attributes()
{
    *this = other;
}

Configuration2D& Configuration2D::operator=(const Configuration2D& other)
{
    if (this == &other)
        return *this;
    RemoveAllRegions();
    m_id = other.m_id;
    // Taken over before the loop, because AssignIDs is handed this counter for each copied region.
    m_counter = other.m_counter;
    m_referenceSizes[0] = other.m_referenceSizes[0];
    m_referenceSizes[1] = other.m_referenceSizes[1];
    // RemoveAllRegions has just raised the flag, so the source's state can be taken only after
    // that call.
    m_changed = other.m_changed;
    // Each region has one owner and a link to its container, so the regions are cloned and adopted
    // one by one and keep their stored order.
    for (const auto& region : other.m_regions) {
        auto copy = std::make_unique<Region2D>(*region);
        copy->AssignIDs(m_counter);
        Adopt(std::move(copy));
    }
    Attributes::operator=(other);
    DataContext::operator=(other);
    return *this;
}

Configuration2D::~Configuration2D()
{
    // Drops the regions while the configuration they are linked to is still whole; members and
    // bases go only after this body.
    RemoveAllRegions();
}

void Configuration2D::SetID(int32_t id)
{
    m_id = id;
    m_changed = true;
}

void Configuration2D::SetReferenceSizes(const Tools::Vector2D<float>& small, const Tools::Vector2D<float>& large)
{
    m_referenceSizes[0] = small;
    m_referenceSizes[1] = large;
    m_changed = true;
}

void Configuration2D::GetReferenceSizes(Tools::Vector2D<float>& small, Tools::Vector2D<float>& large) const
{
    small = m_referenceSizes[0];
    large = m_referenceSizes[1];
}

bool Configuration2D::GetReferenceSize(int index, Tools::Vector2D<float>& size) const
{
    // Three designs share two sizes: index 0 has the first, while 1 and 2 both use the second. Any
    // other index is refused and leaves the size passed in untouched.
    if (index < 0 || index > 2)
        return false;
    size = m_referenceSizes[index == 0 ? 0 : 1];
    return true;
}

// Setting the size for design 1 changes it for design 2 as well, since both use the same entry.
bool Configuration2D::SetReferenceSize(int index, const Tools::Vector2D<float>& size)
{
    if (index < 0 || index > 2)
        return false;
    m_referenceSizes[index == 0 ? 0 : 1] = size;
    m_changed = true;
    return true;
}

// ---- regions ----

// The configuration becomes the region's container, and a region without a place in the tab order gets the
// first free one, counted before it joins the list.
Region2D& Configuration2D::Adopt(std::unique_ptr<Region2D> region)
{
    region->SetContainer(this);
    if (!HasTabOrder(*region))
        SetTabOrderText(*region, Tools::FormatToString("%d", GetNextFreeTabOrder()));
    m_regions.push_back(std::move(region));
    // The cached widgets do not include the new region yet. A stamp of 0 marks the list as out of
    // date, so that GetWidgetList gathers it again.
    m_widgetList.stamp = 0;
    return *m_regions.back();
}

// The region takes its id first, and its table is then given the counter already moved past that
// id. The parent id starts as 0, which means no parent; a cell that holds the region is found only
// by ComputeRegionParents.
int32_t Configuration2D::AddRegion(int columns, int rows, const Tools::Box2D<float> rectangles[3],
                                   const Attributes& attributes)
{
    auto region = std::make_unique<Region2D>(attributes);
    region->SetID(m_counter++);
    region->SetParentID(0);
    region->SetTableSize(columns, rows, rectangles, m_counter);
    return Adopt(std::move(region)).GetID();
}

int32_t Configuration2D::AddRegion(int columns, int rows, const Tools::Vector2D<float>& size,
                                   const Attributes& attributes)
{
    // The first two designs get the same rectangle and the third one three times the size: for a
    // size of 100 x 50 its last two arguments are 300 and 150.
    const Tools::Box2D<float> rectangles[3] = {Tools::Box2D<float>(5, 5, size.x, size.y),
                                               Tools::Box2D<float>(5, 5, size.x, size.y),
                                               Tools::Box2D<float>(5, 5, 3 * size.x, 3 * size.y)};
    return AddRegion(columns, rows, rectangles, attributes);
}

// Stores a copy that gets its ids here, so the caller must go on with the returned id and not with
// that of the region passed in. A tab order the copy already carries is kept by Adopt, even if
// another region has the same one.
int32_t Configuration2D::AddRegion(const Region2D& region)
{
    auto copy = std::make_unique<Region2D>(region);
    copy->SetParentID(0);
    copy->AssignIDs(m_counter);
    return Adopt(std::move(copy)).GetID();
}

// Regions that name the removed id as their parent move up to the removed region's own parent: if
// region 7 has parent 3, those with parent 7 end up with parent 3. An unknown id removes nothing,
// but regions naming it as parent still go to 0. Pointers to the removed region are no longer
// valid afterwards.
void Configuration2D::RemoveRegion(int32_t id)
{
    auto found = std::find_if(m_regions.begin(), m_regions.end(), [id](const auto& r) { return r->GetID() == id; });
    int32_t parent = 0;
    if (found != m_regions.end()) {
        // Read before the erase, which destroys the region. A region that is its own parent would
        // pass on the id that is going away, so 0 is used instead.
        parent = (*found)->GetParentID() == id ? 0 : (*found)->GetParentID();
        m_regions.erase(found);
        m_widgetList.stamp = 0;
    }
    for (const auto& region : m_regions) {
        if (region->GetParentID() == id)
            region->SetParentID(parent);
    }
}

void Configuration2D::RemoveAllRegions()
{
    m_regions.clear();
    m_widgetList.stamp = 0;
    m_changed = true;
}

Region2D* Configuration2D::GetRegionAt(int index)
{
    return index >= 0 && index < GetNumberOfRegions() ? m_regions[static_cast<size_t>(index)].get() : nullptr;
}

const Region2D* Configuration2D::GetRegionAt(int index) const
{
    // The cast only reaches the other overload, which changes nothing; the result becomes const
    // again on return.
    return const_cast<Configuration2D*>(this)->GetRegionAt(index);
}

Region2D* Configuration2D::FindRegion(int32_t id)
{
    for (const auto& region : m_regions) {
        if (region->GetID() == id)
            return region.get();
    }
    return nullptr;
}

const Region2D* Configuration2D::FindRegion(int32_t id) const
{
    return const_cast<Configuration2D*>(this)->FindRegion(id);
}

// With repeated names the first one in stored order is found; without a match the result is null.
Region2D* Configuration2D::FindRegionByName(const std::string& name)
{
    for (const auto& region : m_regions) {
        if (Tools::Equals(region->GetName(), name))
            return region.get();
    }
    return nullptr;
}

const Region2D* Configuration2D::FindRegionByName(const std::string& name) const
{
    return const_cast<Configuration2D*>(this)->FindRegionByName(name);
}

// ---- tab order ----

bool Configuration2D::HasTabOrder(const Region2D& region)
{
    return region.GetAttributes().Has(Datum_Configuration2D::TabOrder());
}

// Finds the lowest order from 0 up that no region holds: 0, 1 and 3 give 2, while 0, 1 and 2 give
// 3, and no regions give 0. Regions without an order are passed over, as the 0 reported for them
// would otherwise block that place.
int32_t Configuration2D::GetNextFreeTabOrder() const
{
    std::set<int32_t> used;
    int32_t largest = 0;
    for (const auto& region : m_regions) {
        bool has = false;
        const int32_t order = TabOrderOf(*region, has);
        if (has) {
            used.insert(order);
            largest = std::max(largest, order);
        }
    }
    for (int32_t i = 0; i <= largest; ++i) {
        if (used.count(i) == 0)
            return i;
    }
    return largest + 1;
}

// Moves a region to an order and gives its former order to whichever region held the new one. With
// A at 1 and B at 3, moving A to 3 puts B at 1. If the moved region had no order, the holder gets
// the next free one; its old order still counts as used then, so it cannot be handed back to it.
// An unknown region changes nothing.
void Configuration2D::SetTabOrder(int32_t regionID, int32_t order)
{
    Region2D* moved = FindRegion(regionID);
    if (moved == nullptr)
        return;
    // Kept as a copy, because the loop may rewrite the moved region's own text when it already has
    // the wanted order.
    const std::string previous = TabOrderText(*moved);
    for (const auto& region : m_regions) {
        bool has = false;
        // The call has to stand before the flag, which it fills in. Without the flag, a region
        // that has no order would match order 0.
        if (TabOrderOf(*region, has) == order && has)
            SetTabOrderText(*region, previous.empty() ? Tools::FormatToString("%d", GetNextFreeTabOrder()) : previous);
    }
    SetTabOrderText(*moved, Tools::FormatToString("%d", order));
}

namespace {

using TabStops = std::vector<std::pair<int32_t, Region2D*>>;

// The regions with a tab order, sorted by it; regions of one order keep their stored order.
TabStops CollectTabStops(const std::vector<std::unique_ptr<Region2D>>& regions)
{
    TabStops stops;
    for (const auto& region : regions) {
        bool has = false;
        const int32_t order = TabOrderOf(*region, has);
        if (has)
            stops.emplace_back(order, region.get());
    }
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return stops;
}

// The first region with a tab stop from place `from` on in the direction of the walk.
Region2D* FirstTabStop(const TabStops& stops, int from, bool forward)
{
    // A signed count lets the backward walk reach -1 and end there. A start outside the list gives
    // null at once, so the walk stops at either end and does not wrap around.
    const int count = static_cast<int>(stops.size());
    for (int i = from; i >= 0 && i < count; i += forward ? 1 : -1) {
        if (stops[static_cast<size_t>(i)].second->HasTabStop())
            return stops[static_cast<size_t>(i)].second;
    }
    return nullptr;
}

}  // namespace

// The position is the focused region's tab order. Without gaps or repeats it is also its place in the sorted
// list; with them the walk still goes on from the first entry of that order, or from where that order would be.
Region2D* Configuration2D::GetNextTabRegion(int32_t position, bool forward)
{
    const TabStops stops = CollectTabStops(m_regions);
    // With a negative position the walk starts at the very first entry, or at the very last one
    // when going backward.
    int from = forward ? 0 : static_cast<int>(stops.size()) - 1;
    if (position >= 0) {
        // With orders 0, 1 and 3, position 1 is found at place 1 and leads forward to 3. Position
        // 2 is missing: forward it starts at the first larger order, 3, and backward at the last
        // smaller one, 1.
        auto own = std::find_if(stops.begin(), stops.end(), [position](const auto& s) { return s.first == position; });
        auto after = std::upper_bound(stops.begin(), stops.end(), position,
                                      [](int32_t p, const auto& s) { return p < s.first; });
        auto before = std::lower_bound(stops.begin(), stops.end(), position,
                                       [](const auto& s, int32_t p) { return s.first < p; });
        if (own != stops.end())
            from = static_cast<int>(own - stops.begin()) + (forward ? 1 : -1);
        else
            from = forward ? static_cast<int>(after - stops.begin()) : static_cast<int>(before - stops.begin()) - 1;
    }
    return FirstTabStop(stops, from, forward);
}

// The region's own place in the sorted list, so that repeated orders do not send the focus back to the region it
// came from. A region outside the tab order counts as order 0.
Region2D* Configuration2D::GetNextTabRegion(const Region2D& region, bool forward)
{
    const TabStops stops = CollectTabStops(m_regions);
    auto own = std::find_if(stops.begin(), stops.end(), [&region](const auto& s) { return s.second == &region; });
    if (own == stops.end())
        return GetNextTabRegion(0, forward);
    // With orders 1, 1 and 2, going forward from the second 1 leads to 2, whereas its order alone
    // would find the first 1 and lead back to the second.
    return FirstTabStop(stops, static_cast<int>(own - stops.begin()) + (forward ? 1 : -1), forward);
}

// ---- parents and layout ----

// The parent of a region is the smallest cell of design 0, of another region, that holds its whole rectangle.
// Two regions of one rectangle would hold each other: neither is nested in the other, both keep their own place
// (a layout that nested the later one would move it into the earlier one's rectangles of the other designs).
void Configuration2D::ComputeRegionParents()
{
    const std::vector<Cell> cells = CollectCells(m_regions);
    for (size_t index = 0; index < m_regions.size(); ++index) {
        Region2D& region = *m_regions[index];
        const Tools::Box2D<float> rectangle = region.GetTableDesign().GetDesign(0).GetTableRectangle();
        const float area = Area(rectangle);
        int32_t best = -1;
        float bestArea = 0;
        for (const Cell& cell : cells) {
            // A cell with less area cannot hold the region, so this cheap test spares the overlap
            // for most pairs of unequal size. A cell of equal area may still fit exactly and goes
            // on.
            if (cell.region == &region || Area(cell.rectangle) < area)
                continue;
            // The overlap equals the region's rectangle only if the cell covers all of it. A
            // region whose overlap is empty gets no parent from that cell.
            const Tools::Box2D<float> overlap = rectangle.Intersect(cell.rectangle);
            if (overlap.IsEmpty() || overlap != rectangle)
                continue;
            if (cell.region->GetTableDesign().GetDesign(0).GetTableRectangle() == rectangle)
                continue;
            // The comparison is strict, so among cells of equal area the first one found stays. A
            // 20 x 10 region inside cells of 50 x 40 and 30 x 20 takes the second, with an area of
            // 600 against 2000.
            if (best == -1 || Area(cell.rectangle) < bestArea) {
                best = cell.id;
                bestArea = Area(cell.rectangle);
            }
        }
        // -1 only marks the search as without result; the stored mark for no parent is 0, which
        // Layout looks for.
        region.SetParentID(best == -1 ? 0 : best);
    }
}

// Adding a region does not work out its nesting, so this has to run before a Layout that should
// respect it. The parents are settled first and the runtime tables are reset after that.
void Configuration2D::Finalize()
{
    ComputeRegionParents();
    for (const auto& region : m_regions)
        region->ResetRuntimeTable();
}

void Configuration2D::Layout(const Tools::Box2D<float>& area, float fontScale)
{
    // The third design is measured against the second reference size, the same sharing as in
    // GetReferenceSize.
    const Tools::Box2D<float> designAreas[3] = {
        Tools::Box2D<float>(0, 0, m_referenceSizes[0].x, m_referenceSizes[0].y),
        Tools::Box2D<float>(0, 0, m_referenceSizes[1].x, m_referenceSizes[1].y),
        Tools::Box2D<float>(0, 0, m_referenceSizes[1].x, m_referenceSizes[1].y)};
    // Cell ids start at 1, so only the regions with a positive parent id can sit in a cell: the others are not
    // searched for in every cell of the pass.
    std::vector<Region2D*> nested;
    for (const auto& region : m_regions) {
        if (region->GetParentID() > 0)
            nested.push_back(region.get());
    }
    // One list serves the whole pass and is handed to each top-level region in turn; there is room
    // for all regions from the start.
    std::vector<const Region2D*> visited;
    visited.reserve(m_regions.size());
    for (const auto& region : m_regions) {
        if (region->GetParentID() == 0)
            region->Layout(area, designAreas, fontScale, nested, visited);
    }
}

// Gathers the widgets again only when the cached stamp differs from the current one. That stamp
// belongs to the class and not to one region, so a change elsewhere can also cause a new list. The
// returned reference is to the cache itself and its contents change with it, so code that may
// alter the layout should go through VisitListedWidgets instead of walking it directly.
const std::vector<IWidget2D*>& Configuration2D::GetWidgetList() const
{
    // Taken before the widgets are gathered, so a change during the gathering leaves the list out
    // of date and the next call makes it again.
    const uint64_t stamp = Region2D::GetWidgetGridStamp();
    if (m_widgetList.stamp != stamp) {
        m_widgetList.widgets.clear();
        for (const auto& region : m_regions)
            region->AppendWidgets(m_widgetList.widgets);
        m_widgetList.stamp = stamp;
    }
    return m_widgetList.widgets;
}

// Calls visit for the listed widgets and allows for visits that change the layout. While the stamp
// stands still it walks the cached list. At the first change it copies what is left and visits a
// remaining widget only if some region still holds it, asking again before each one because every
// visit may change the layout once more.
template <typename Visit>
void Configuration2D::VisitListedWidgets(const Visit& visit) const
{
    const std::vector<IWidget2D*>& list = GetWidgetList();
    const uint64_t stamp = m_widgetList.stamp;
    for (size_t i = 0; i < list.size(); ++i) {
        visit(list[i]);
        if (Region2D::GetWidgetGridStamp() == stamp)
            continue;
        // A widget's answer changed the layout: what is left may hold widgets that are gone, and the list may
        // have been made anew meanwhile.
        const size_t next = std::min(i + 1, list.size());
        // The copy keeps this walk apart from any further rebuilding of the list, and the bounded
        // start covers a list that has become shorter than the place reached.
        const std::vector<IWidget2D*> rest(list.begin() + static_cast<std::ptrdiff_t>(next), list.end());
        for (IWidget2D* widget : rest) {
            if (std::any_of(m_regions.begin(), m_regions.end(),
                            [widget](const auto& region) { return region->HoldsWidget(widget); }))
                visit(widget);
        }
        return;
    }
}

// Adds to the set without clearing it, so the widgets of several configurations can be gathered in
// one set.
void Configuration2D::CollectWidgets(std::set<IWidget2D*>& widgets) const
{
    for (IWidget2D* widget : GetWidgetList())
        widgets.insert(widget);
}

// Widgets are matched by address, so the set must hold the same objects, as CollectWidgets gives
// them. Hiding may itself change the layout, hence the guarded walk.
void Configuration2D::HideWidgetsNotIn(const std::set<IWidget2D*>& widgets)
{
    VisitListedWidgets([&widgets](IWidget2D* widget) {
        if (widgets.count(widget) == 0)
            widget->SetVisible(false);
    });
}

void Configuration2D::ShowWidgets()
{
    VisitListedWidgets([](IWidget2D* widget) { widget->SetVisible(true); });
}

void Configuration2D::SetFontScale(float scale)
{
    for (const auto& region : m_regions)
        region->SetFontScale(scale);
}

bool Configuration2D::IsChanged() const
{
    // The configuration's own flag does not cover edits made inside a region, so the regions are
    // asked as well.
    return m_changed || std::any_of(m_regions.begin(), m_regions.end(), [](const auto& r) { return r->IsChanged(); });
}

// ---- data access ----

Region2D* Configuration2D::GetSelectedRegion(SelectionContextState& state)
{
    // Exactly one region must be selected. With none or several the result is null, and the Get
    // and Set calls that pass on to a region return false.
    if (state.GetNumberOfSelectedItems(SelectionSet_Configuration2D::Region()) != 1)
        return nullptr;
    return FindRegion(state.GetSelection(SelectionSet_Configuration2D::Region()));
}

// Points into the configuration's own sizes, so that Set can write through it. Designs 1 and 2
// lead to the same size, and editing it in one of them shows in the other.
Tools::Vector2D<float>* Configuration2D::GetSelectedDesignSize(SelectionContextState& state)
{
    const int design = state.GetSelection(SelectionSet_TableDesign2D::DesignMode());
    if (design < 0 || design > 2)
        return nullptr;
    return &m_referenceSizes[design == 0 ? 0 : 1];
}

// The region handed out still belongs to the configuration. The value is cleared first, so it is
// null whenever the result is false.
bool Configuration2D::Get(SelectionContextState& state, const BaseID& id, Region2D*& value)
{
    value = nullptr;
    if (id != Datum_Configuration2D::Region())
        return false;
    value = GetSelectedRegion(state);
    return value != nullptr;
}

// A region cannot be replaced through data access; the list changes through calls such as
// AddRegion and RemoveRegion.
bool Configuration2D::Set(SelectionContextState&, const BaseID&, Region2D* const&)
{
    return false;
}

bool Configuration2D::Get(SelectionContextState& state, const BaseID& id, float& value)
{
    const bool width = id == Datum_Configuration2D::DesignWidth();
    if (width || id == Datum_Configuration2D::DesignHeight()) {
        const Tools::Vector2D<float>* size = GetSelectedDesignSize(state);
        if (size == nullptr)
            return false;
        value = width ? size->x : size->y;
        return true;
    }
    Region2D* region = GetSelectedRegion(state);
    return region != nullptr && region->Get(state, id, value);
}

bool Configuration2D::Set(SelectionContextState& state, const BaseID& id, const float& value)
{
    const bool width = id == Datum_Configuration2D::DesignWidth();
    if (width || id == Datum_Configuration2D::DesignHeight()) {
        Tools::Vector2D<float>* size = GetSelectedDesignSize(state);
        // NaN and infinite sizes are refused before anything is stored, since every later Layout
        // would take them into its design areas.
        if (size == nullptr || !std::isfinite(value))
            return false;
        float& stored = width ? size->x : size->y;
        // The flag is raised only for a value that differs; setting the same size again succeeds
        // without marking a change.
        if (!(stored == value)) {
            stored = value;
            m_changed = true;
        }
        return true;
    }
    Region2D* region = GetSelectedRegion(state);
    return region != nullptr && region->Set(state, id, value);
}

bool Configuration2D::Get(SelectionContextState& state, const BaseID& id, int& value)
{
    Region2D* region = GetSelectedRegion(state);
    return region != nullptr && region->Get(state, id, value);
}

bool Configuration2D::Set(SelectionContextState& state, const BaseID& id, const int& value)
{
    Region2D* region = GetSelectedRegion(state);
    return region != nullptr && region->Set(state, id, value);
}

bool Configuration2D::Get(SelectionContextState& state, const BaseID& id, std::string& value)
{
    if (id == Datum_Configuration2D::Name()) {
        value = GetName();
        return true;
    }
    Region2D* region = GetSelectedRegion(state);
    return region != nullptr && region->Get(state, id, value);
}

bool Configuration2D::Set(SelectionContextState& state, const BaseID& id, const std::string& value)
{
    if (id == Datum_Configuration2D::Name()) {
        SetName(value);
        // The listeners are told once the name is stored, so they can read the new one. Their
        // result does not affect the success of the call.
        UpdateListeners(Datum_Configuration2D::Name()).IsTrue();
        return true;
    }
    Region2D* region = GetSelectedRegion(state);
    return region != nullptr && region->Set(state, id, value);
}

bool Configuration2D::GetSelectionItems(SelectionContextState&, const Type::SelectionSet& set,
                                        std::vector<std::pair<int, std::string>>& items)
{
    if (set != SelectionSet_Configuration2D::Region())
        return false;
    // The region's id is the value of its item, and GetSelectedRegion later finds the region by
    // that id. Items are added to those already in the vector.
    for (const auto& region : m_regions)
        items.emplace_back(region->GetID(), "Region");
    return true;
}

Type::Result Configuration2D::OnOperation(Workflow::SelectionContext* selection, int direction,
                                          const Workflow::OperationInformation& operation)
{
    // The operation is const, while Get needs a state it may alter, so a copy provides the
    // snapshot.
    Workflow::OperationInformation record = operation;
    Region2D* region = nullptr;
    // The region comes from the selection recorded with the operation, which can differ from the
    // present one. It gets the first chance to handle the operation; only if there is none, or it
    // does not report true, does the base class take over.
    if (Get(record.GetSide(direction).snapshot, Datum_Configuration2D::Region(), region) &&
        region->OnOperation(selection, direction, operation).IsTrue())
        return Type::True();
    return DataContext::OnOperation(selection, direction, operation);
}

void Configuration2D::CreateSelectionSets(Workflow::SelectionContext* context, const BaseID& configurationSet)
{
    if (context == nullptr)
        return;
    // The given id is turned into a selection set with the same name and origin, so that it can
    // serve as the parent of the region set.
    const Type::SelectionSet parent(configurationSet.GetName(), configurationSet.GetSourceFile(),
                                    configurationSet.GetLine());
    // This set has to exist before the next call, which is given it as the parent for the region's
    // own sets.
    context->CreateSelectionSet(SelectionSet_Configuration2D::Region(), false, parent, -1, true, true).IsTrue();
    Region2D::CreateSelectionSets(context, SelectionSet_Configuration2D::Region());
}

void Configuration2D::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    // These are the ids that the Get overloads answer at this level; the region adds its own
    // below.
    for (const BaseID& id : {Datum_Configuration2D::Name(), Datum_Configuration2D::Region(),
                             Datum_Configuration2D::DesignWidth(), Datum_Configuration2D::DesignHeight()})
        context->CreateConnectionPoint(id).IsTrue();
    Region2D::CreateConnectionPoints(context);
}

// ---- the stored form ----

bool Configuration2D::Read(Tools::IFile& file)
{
    // The regions are dropped before the version is known, so a refused record leaves the
    // configuration without regions, whereas ReadAttributes keeps its entries in that case.
    RemoveAllRegions();
    int32_t version = 0;
    bool ok = file.ReadInt(version);
    if (version > kVersion)
        return false;
    int32_t references = 0;
    ok = ok && file.ReadInt(m_id) && file.ReadInt(references);
    // Exactly two sizes are read below, so another count would shift every field after it.
    if (references != kNumberOfReferenceSizes)
        return false;
    // Read into locals and taken over together, so a failure at the second size does not leave one
    // new and one old.
    Tools::Vector2D<float> sizes[kNumberOfReferenceSizes];
    ok = ok && ReadSize(file, sizes[0]) && ReadSize(file, sizes[1]);
    if (ok) {
        m_referenceSizes[0] = sizes[0];
        m_referenceSizes[1] = sizes[1];
    }
    int32_t count = 0;
    ok = ok && file.ReadInt(count);
    // The count is held against the bytes left before anything is made; past a failed read the regions are
    // still made, empty, as many as the record names.
    if (!FitsInStream(file, count, Region2D::kMinimumStoredSize)) {
        count = 0;
        ok = false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto region = std::make_unique<Region2D>();
        ok = ok && region->Read(file);
        // The counter is not reset by reading, so ids continue from those already handed out by
        // this configuration.
        region->AssignIDs(m_counter);
        Adopt(std::move(region));
    }
    ok = ok && ReadAttributes(file);
    m_changed = false;
    return ok;
}

// The fields must come in the order Read expects: version, id, reference sizes, regions and then
// attributes. After a failed write no more values are written, but the begin and end calls still
// run, so each opened object, loop and section is closed again.
bool Configuration2D::Write(Tools::IFile& file)
{
    file.BeginObject("Configuration2D", nullptr);
    bool ok = file.WriteInt(kVersion, "Configuration2D::VERSION") && file.WriteInt(m_id, "Configuration ID") &&
              file.WriteInt(kNumberOfReferenceSizes, "Number of References");
    file.BeginLoop("References", 0, nullptr);
    for (int i = 0; i < kNumberOfReferenceSizes; ++i) {
        file.BeginLoopItem(i, nullptr);
        file.BeginSection("Reference Size", nullptr);
        ok = ok && WriteSize(file, m_referenceSizes[i]);
        file.EndSection(0);
        file.EndLoopItem(0);
    }
    file.EndLoop(0);
    ok = ok && file.WriteInt(GetNumberOfRegions(), "Number of Regions");
    file.BeginLoop("Regions", 0, nullptr);
    for (int i = 0; i < GetNumberOfRegions(); ++i) {
        file.BeginLoopItem(i, nullptr);
        // Each region writes its own record, without an index in front; Read depends on the count
        // written above to know how many follow.
        ok = ok && m_regions[static_cast<size_t>(i)]->Write(file);
        file.EndLoopItem(0);
    }
    file.EndLoop(0);
    ok = ok && WriteAttributes(file);
    file.EndObject(0);
    m_changed = false;
    return ok;
}

}  // namespace Tessarin::Pivra
