/*
 * Collects the points of a landmark export into one table and writes their numbers in the user's
 * unit. Walk empties the table, then lets a Walker append the single points, the curves'
 * semi-landmarks and the patches' semi-landmarks, in that order. With suppression on, each point
 * that goes out is also entered in WrittenPositions, a spatial hash that later semi-landmarks are
 * looked up in, so the order decides which of two equal points survives. TableLease supplies the
 * table, reusing the memory of an earlier export where it can.
 */
#include "Scan/LandmarkExportWalk.h"

#include "Landmark/ISemiLandmarkProducer.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Scan/ScanIdentifiers.h"
#include "Scan/ScientificText.h"
#include "Tools/StringUtilities.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextState.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

using Tessarin::Tools::Point3D;

namespace LandmarkExport {

namespace {

// Equal positions are within the tolerance on every axis; the cells are far wider, so that the box of the
// tolerance around a position almost always lies in one cell and one lookup decides.
constexpr double kWrittenTolerance = 1.5e-5;
constexpr double kWrittenCellSize = 1e-3;
// Cells beyond about a kilometre from the origin share the outermost cells, where the exact test decides.
constexpr double kCellLimit = 1e9;

class Walker {
public:
    Walker(const OrbelleLandmarkManager& manager, bool suppress, Table& table)
        : m_manager(manager), m_suppress(suppress), m_table(table)
    {
    }

    bool SinglePoints()
    {
        std::vector<int32_t> identifiers;
        m_manager.GetSortedPrimitives(identifiers, ClassID_SinglePoint());
        m_table.points.reserve(m_table.points.size() + identifiers.size());
        // The positions are only filled with suppression on, so without it their memory is not
        // touched.
        if (m_suppress)
            m_table.written.Reserve(identifiers.size());
        for (int32_t identifier : identifiers) {
            // The cast of a null pointer is null, so an id without a primitive fails here just
            // like one of another kind. Points already appended stay in the table.
            const auto* point = dynamic_cast<const SinglePoint*>(m_manager.GetPrimitive(identifier));
            if (point == nullptr)
                return false;
            const auto* landmark =
                dynamic_cast<const ScanLandmark*>(m_manager.GetLandmark(point->GetLandmarkIdentifier()));
            if (landmark == nullptr)
                return false;
            // The name is appended first and found again by its offset. A pointer would not do,
            // since the names move when the string grows.
            const size_t start = m_table.names.size();
            const std::string name = landmark->GetName();
            // Unnamed, a point goes out under the number it is shown with: its own, which a project file keeps.
            if (name.empty())
                AppendDefaultName(identifier);
            else
                m_table.names += name;
            // Single points are not looked up, only entered, so two at the same place both go out
            // and a semi-landmark there does not.
            GoOut(start, landmark->IsMissing(), *landmark);
        }
        return true;
    }

    // The semi-landmarks of the curves or the patches, named from the prefix and the primitive's id.
    bool Producers(const Tessarin::Type::ClassID& classId, const char* prefix)
    {
        std::vector<int32_t> identifiers;
        m_manager.GetSortedPrimitives(identifiers, classId);
        std::vector<SemiLandmark> semiLandmarks;
        for (int32_t identifier : identifiers) {
            const Tessarin::Corlune::LandmarkPrimitive* primitive = m_manager.GetPrimitive(identifier);
            const auto* producer = dynamic_cast<const ISemiLandmarkProducer*>(primitive);
            if (producer == nullptr || primitive->GetClassID() != classId)
                return false;
            semiLandmarks.clear();
            // A primitive without semi-landmarks adds nothing, whatever it answers.
            producer->GetSemiLandmarks(m_manager, Tessarin::Tools::FormatToString(prefix, identifier), semiLandmarks);
            // Asked once for the whole primitive: one missing landmark marks all of its
            // semi-landmarks as missing.
            const bool missing = primitive->IsAnyLandmarkMissing(m_manager);
            for (const SemiLandmark& semiLandmark : semiLandmarks) {
                // Tested before the name is appended, so a point left out leaves neither a name
                // nor a gap in the numbers. GoOut enters each point at once, so two equal ones
                // within the same primitive are caught as well.
                if (m_suppress && m_table.written.Contains(semiLandmark.ray.origin))
                    continue;
                const size_t start = m_table.names.size();
                m_table.names += semiLandmark.name;
                GoOut(start, missing, semiLandmark.ray);
            }
        }
        return true;
    }

private:
    // "S.<single point id>", written straight into the names.
    void AppendDefaultName(int32_t identifier)
    {
        // Two characters and at most eleven for a 32-bit number, as in "S.-2147483648", fit the
        // 16.
        char text[16] = {'S', '.'};
        m_table.names.append(text, std::to_chars(text + 2, text + sizeof(text), identifier).ptr);
    }

    // The point whose name was appended to the names from start on.
    void GoOut(size_t start, bool missing, const Tessarin::Tools::Ray3D<float>& ray)
    {
        Point point;
        point.nameOffset = start;
        point.nameLength = uint32_t(m_table.names.size() - start);
        // Taken before the point is added, so the first point gets 1 and the numbers run on across
        // all three passes.
        point.number = int32_t(m_table.points.size()) + 1;
        point.missing = missing;
        point.ray = ray;
        m_table.points.push_back(point);
        if (m_suppress)
            m_table.written.Add(ray.origin);
    }

    const OrbelleLandmarkManager& m_manager;
    bool m_suppress;
    Table& m_table;
};

}  // namespace

void WrittenPositions::Clear()
{
    // The slots are emptied but their number stays, so the next export starts with the table
    // already grown.
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_entries.clear();
    m_cells = 0;
}

void WrittenPositions::Reserve(size_t positions)
{
    m_entries.reserve(positions);
    // Find masks the hash, so the number of slots must be a power of two. Twice the positions
    // keeps the table at most half full even if each lies in a cell of its own: 100 positions give
    // 256 slots.
    size_t slots = 16;
    while (slots < 2 * positions)
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
}

void WrittenPositions::Add(const Point3D<float>& position)
{
    Cell cell;
    if (!CellOf(position, 0.0, cell))
        return;
    // Grown before the slot is looked up, because Rehash moves the slots. With 16 slots the ninth
    // cell makes 18 > 16 and doubles them to 32; the free half is what ends the search in Find.
    if (2 * (m_cells + 1) > m_slots.size())
        Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
    Slot& slot = m_slots[Find(cell)];
    if (slot.head == 0) {
        slot.cell = cell;
        ++m_cells;
    }
    // The new entry points to the cell's former newest one and then becomes the head. Its index
    // from 1 equals the size after adding, which keeps 0 free for the end of the list.
    m_entries.push_back(Entry{position, slot.head});
    slot.head = uint32_t(m_entries.size());
}

bool WrittenPositions::Contains(const Point3D<float>& position) const
{
    Cell low, high;
    // The test for no cells also keeps Find away from a table without slots, where its mask would
    // be meaningless.
    if (m_cells == 0 || !CellOf(position, -kWrittenTolerance, low) || !CellOf(position, kWrittenTolerance, high))
        return false;
    // At most two cells on each axis, eight in all, and usually one. For x = 0.00001 the tolerance
    // reaches from -0.000005 to 0.000025, so cells -1 and 0 are both searched.
    for (int32_t x = low[0]; x <= high[0]; ++x)
        for (int32_t y = low[1]; y <= high[1]; ++y)
            for (int32_t z = low[2]; z <= high[2]; ++z)
                for (uint32_t e = m_slots[Find(Cell{x, y, z})].head; e != 0; e = m_entries[e - 1].next)
                    if (Point3D<float>::IsEqual(m_entries[e - 1].position, position))
                        return true;
    return false;
}

size_t WrittenPositions::CapacityInBytes() const
{
    return m_slots.capacity() * sizeof(Slot) + m_entries.capacity() * sizeof(Entry);
}

// The slot of the cell, or the free slot where it would go.
size_t WrittenPositions::Find(const Cell& cell) const
{
    const uint64_t h = uint64_t(uint32_t(cell[0])) * 0x9E3779B97F4A7C15ull ^
                       uint64_t(uint32_t(cell[1])) * 0xC2B2AE3D27D4EB4Full ^
                       uint64_t(uint32_t(cell[2])) * 0x165667B19E3779F9ull;
    const size_t mask = m_slots.size() - 1;
    // Steps to the next slot, round the end, until the cell or a free slot turns up. Slots are not
    // freed one by one, so a free slot proves that the cell is absent.
    for (size_t i = size_t(h ^ (h >> 29)) & mask;; i = (i + 1) & mask)
        if (m_slots[i].head == 0 || m_slots[i].cell == cell)
            return i;
}

void WrittenPositions::Rehash(size_t slots)
{
    std::vector<Slot> old(slots);
    // After the swap m_slots is the new, empty table that Find searches. Only the slots move: the
    // lists hang on indexes into m_entries, which stay valid.
    old.swap(m_slots);
    for (const Slot& slot : old)
        if (slot.head != 0)
            m_slots[Find(slot.cell)] = slot;
}

// The cell of the position moved by the offset on every axis; false for a position that equals nothing (a
// component that is not a number).
bool WrittenPositions::CellOf(const Point3D<float>& position, double offset, Cell& cell)
{
    const float components[3] = {position.x, position.y, position.z};
    for (int i = 0; i < 3; ++i) {
        if (std::isnan(components[i]))
            return false;
        // Computed in double, because near 1000 neighbouring floats lie about 0.00006 apart and
        // the tolerance would be lost in rounding.
        const double index = std::floor((double(components[i]) + offset) / kWrittenCellSize);
        // The clamp also brings infinite components into the range of int32_t, outside which the
        // cast would be undefined.
        cell[size_t(i)] = int32_t(std::clamp(index, -kCellLimit, kCellLimit));
    }
    return true;
}

size_t Table::CapacityInBytes() const
{
    return points.capacity() * sizeof(Point) + names.capacity() + written.CapacityInBytes();
}

namespace {

// Held by a TableLease for its whole life, so only one export at a time works in the kept table.
std::mutex g_keptTableMutex;
Table g_keptTable;
constexpr size_t kKeptTableBytes = size_t(8) << 20;

}  // namespace

// Trying instead of waiting means that a second export running at the same time never blocks; it
// keeps the pointer to its own table.
TableLease::TableLease() : m_lock(g_keptTableMutex, std::try_to_lock)
{
    if (m_lock.owns_lock())
        m_table = &g_keptTable;
}

TableLease::~TableLease()
{
    // The lock is still held here, as members are destroyed after this body. Above 8 MiB of
    // capacity, not of content, the kept table is replaced by an empty one, which gives the memory
    // back.
    if (m_lock.owns_lock() && g_keptTable.CapacityInBytes() > kKeptTableBytes)
        g_keptTable = Table();
}

Settings Settings::Read(Tessarin::Workflow::SelectionContextState& selection)
{
    Settings settings;
    settings.source = Tessarin::Tools::LengthUnit(selection.GetSelection(SelectionSet_Scan::LengthUnits()));
    settings.target =
        Tessarin::Tools::LengthUnit(selection.GetSelection(SelectionSet_ViewOptions::PreferredLengthUnits()));
    settings.suppressDuplicates = selection.GetSelection(SelectionSet_Scan::AllowDuplicates()) == -1;
    return settings;
}

bool Walk(const OrbelleLandmarkManager& manager, bool suppressDuplicates, Table& table)
{
    // A leased table may still hold the last export's points; clearing keeps the capacity for this
    // one.
    table.points.clear();
    table.names.clear();
    table.written.Clear();
    Walker walker(manager, suppressDuplicates, table);
    return walker.SinglePoints() && walker.Producers(ClassID_Curve(), "C.%i") &&
           walker.Producers(ClassID_Patch(), "P.%i");
}

void AppendNumber(std::string& text, float value, const Settings& settings)
{
    // The conversion runs in double and is rounded to float once, at the end.
    ScientificText::Append(text,
                           float(Tessarin::Tools::ConvertLength(double(value), settings.source, settings.target)));
}

std::string FormatNumber(float value, const Settings& settings)
{
    std::string text;
    AppendNumber(text, value, settings);
    return text;
}

std::string TargetAbbreviation(const Settings& settings)
{
    return Tessarin::Tools::GetLengthUnitAbbreviation(settings.target);
}

}  // namespace LandmarkExport
