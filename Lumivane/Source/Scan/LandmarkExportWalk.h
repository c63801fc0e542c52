#pragma once

#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "Tools/UnitsOfMeasure.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarin::Workflow {
class SelectionContextState;
}

class OrbelleLandmarkManager;

// What a landmark table holds and how its numbers are written, shared by the four table formats.
namespace LandmarkExport {

// One point of a table: its running number (from 1), where its name lies in the table's names, whether a
// landmark of it is missing, and its position and surface direction in the scan's own unit. Plain data, so that
// a table of many thousands of points grows by copying bytes.
struct Point {
    uint64_t nameOffset = 0;
    uint32_t nameLength = 0;
    int32_t number = 0;
    bool missing = false;
    Tessarin::Tools::Ray3D<float> ray;
};

// The positions written so far, hashed by cell so that each new point is compared with its neighbours only: an
// open-addressed table of the occupied cells, each the head of a list of its positions in one flat array, so that
// adding a position allocates nothing but the amortised growth of two arrays. Clear keeps the arrays' memory.
class WrittenPositions {
public:
    void Clear();
    void Reserve(size_t positions);
    void Add(const Tessarin::Tools::Point3D<float>& position);
    // Whether a position within the tolerance on every axis was added.
    bool Contains(const Tessarin::Tools::Point3D<float>& position) const;
    size_t CapacityInBytes() const;

private:
    using Cell = std::array<int32_t, 3>;
    // An occupied cell and its newest position (an index from 1; 0 marks a free slot).
    struct Slot {
        Cell cell{};
        uint32_t head = 0;
    };
    // A position and the one added before it in the same cell (from 1; 0 ends the list).
    struct Entry {
        Tessarin::Tools::Point3D<float> position;
        uint32_t next = 0;
    };

    size_t Find(const Cell& cell) const;
    void Rehash(size_t slots);
    static bool CellOf(const Tessarin::Tools::Point3D<float>& position, double offset, Cell& cell);

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    size_t m_cells = 0;
};

// The points of one export, their names one after the other in one text, and the positions the duplicate test
// has seen.
struct Table {
    std::vector<Point> points;
    std::string names;
    WrittenPositions written;

    std::string_view Name(const Point& point) const { return {names.data() + point.nameOffset, point.nameLength}; }
    size_t CapacityInBytes() const;
};

// The table an export works in: the one kept from the last export while no other export holds it, else one of
// its own. A large table touches megabytes of memory, whose first use costs more than the writing of the rows;
// a kept table is emptied before it is handed out, and given back unless it grew past a few megabytes.
class TableLease {
public:
    TableLease();
    ~TableLease();
    TableLease(const TableLease&) = delete;
    TableLease& operator=(const TableLease&) = delete;

    Table& Get() { return *m_table; }

private:
    std::unique_lock<std::mutex> m_lock;
    Table m_own;
    Table* m_table = &m_own;
};

// The settings an export reads at its start: the scan's unit, the unit the user prefers and whether points that
// repeat one written before are left out (while nothing is selected in the scan's duplicates set).
struct Settings {
    Tessarin::Tools::LengthUnit source = Tessarin::Tools::LengthUnit::Millimeters;
    Tessarin::Tools::LengthUnit target = Tessarin::Tools::LengthUnit::Millimeters;
    bool suppressDuplicates = true;

    static Settings Read(Tessarin::Workflow::SelectionContextState& selection);
};

// The single points in their user order, named by their landmark or "S.<single point id>", then the semi-landmarks of
// the curves ("C.<id>") and of the patches ("P.<id>"). With suppression on, a semi-landmark within 1e-5 on every
// axis of any point written before is left out and takes no number; single points always go out. False at once
// when a listed id is not of its list's kind (or a single point's landmark is not a ScanLandmark).
bool Walk(const OrbelleLandmarkManager& manager, bool suppressDuplicates, Table& table);

// A stored value in the target unit as printf's "%e" writes it, after rounding to single precision.
std::string FormatNumber(float value, const Settings& settings);
// The same text appended to a table being written.
void AppendNumber(std::string& text, float value, const Settings& settings);
// The target unit's abbreviation; "?" for an unknown unit.
std::string TargetAbbreviation(const Settings& settings);

}  // namespace LandmarkExport
