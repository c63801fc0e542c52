#include "Scan/LandmarkExportWalk.h"

#include "Landmark/ISemiLandmarkProducer.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Scan/ScanIdentifiers.h"
#include "Tools/StringUtilities.h"
#include "ViewOptions/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextState.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

using Tessarin::Tools::Point3D;

namespace LandmarkExport {

namespace {

// Equal positions are within the tolerance on every axis; the cells are far wider, so that the box of the
// tolerance around a position almost always lies in one cell and one lookup decides.
constexpr double kWrittenTolerance = 1.5e-5;
constexpr double kWrittenCellSize = 1e-3;

// The positions written so far, hashed by cell so that each new point is compared with its neighbours only.
class WrittenPositions {
public:
    void Add(const Point3D<float>& position)
    {
        Cell cell;
        if (CellOf(position, 0.0, cell))
            m_cells[cell].push_back(position);
    }

    bool Contains(const Point3D<float>& position) const
    {
        Cell low, high;
        if (!CellOf(position, -kWrittenTolerance, low) || !CellOf(position, kWrittenTolerance, high))
            return false;
        for (int64_t x = low[0]; x <= high[0]; ++x)
            for (int64_t y = low[1]; y <= high[1]; ++y)
                for (int64_t z = low[2]; z <= high[2]; ++z) {
                    const auto found = m_cells.find(Cell{x, y, z});
                    if (found == m_cells.end())
                        continue;
                    for (const Point3D<float>& written : found->second)
                        if (Point3D<float>::IsEqual(written, position))
                            return true;
                }
        return false;
    }

private:
    using Cell = std::array<int64_t, 3>;
    struct CellHash {
        size_t operator()(const Cell& cell) const
        {
            const uint64_t h = uint64_t(cell[0]) * 0x9E3779B97F4A7C15ull ^ uint64_t(cell[1]) * 0xC2B2AE3D27D4EB4Full ^
                               uint64_t(cell[2]) * 0x165667B19E3779F9ull;
            return size_t(h ^ (h >> 29));
        }
    };

    // The cell of the position moved by the offset on every axis; false for a position that equals nothing (a
    // component that is not a number). Huge components share the outermost cells, where the exact test decides.
    static bool CellOf(const Point3D<float>& position, double offset, Cell& cell)
    {
        const float components[3] = {position.x, position.y, position.z};
        constexpr double kLimit = double(std::numeric_limits<int64_t>::max() / 4);
        for (int i = 0; i < 3; ++i) {
            if (std::isnan(components[i]))
                return false;
            const double index = std::floor((double(components[i]) + offset) / kWrittenCellSize);
            cell[size_t(i)] = int64_t(std::clamp(index, -kLimit, kLimit));
        }
        return true;
    }

    std::unordered_map<Cell, std::vector<Point3D<float>>, CellHash> m_cells;
};

class Walker {
public:
    Walker(const OrbelleLandmarkManager& manager, bool suppress, std::vector<Point>& points)
        : m_manager(manager), m_suppress(suppress), m_points(points)
    {
    }

    bool SinglePoints()
    {
        std::vector<int32_t> identifiers;
        m_manager.GetSortedPrimitives(identifiers, ClassID_SinglePoint());
        m_points.reserve(m_points.size() + identifiers.size());
        for (int32_t identifier : identifiers) {
            const auto* point = dynamic_cast<const SinglePoint*>(m_manager.GetPrimitive(identifier));
            if (point == nullptr)
                return false;
            const auto* landmark =
                dynamic_cast<const ScanLandmark*>(m_manager.GetLandmark(point->GetLandmarkIdentifier()));
            if (landmark == nullptr)
                return false;
            std::string name = landmark->GetName();
            if (name.empty())
                name = "S." + std::to_string(landmark->GetIdentifier());
            GoOut(std::move(name), landmark->IsMissing(), *landmark);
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
            const bool missing = primitive->IsAnyLandmarkMissing(m_manager);
            for (SemiLandmark& semiLandmark : semiLandmarks) {
                if (m_suppress && m_written.Contains(semiLandmark.ray.origin))
                    continue;
                GoOut(std::move(semiLandmark.name), missing, semiLandmark.ray);
            }
        }
        return true;
    }

private:
    void GoOut(std::string name, bool missing, const Tessarin::Tools::Ray3D<float>& ray)
    {
        m_points.push_back(Point{int32_t(m_points.size()) + 1, std::move(name), missing, ray});
        if (m_suppress)
            m_written.Add(ray.origin);
    }

    const OrbelleLandmarkManager& m_manager;
    bool m_suppress;
    std::vector<Point>& m_points;
    WrittenPositions m_written;
};

}  // namespace

Settings Settings::Read(Tessarin::Workflow::SelectionContextState& selection)
{
    Settings settings;
    settings.source = Tessarin::Tools::LengthUnit(selection.GetSelection(SelectionSet_Scan::LengthUnits()));
    settings.target =
        Tessarin::Tools::LengthUnit(selection.GetSelection(SelectionSet_ViewOptions::PreferredLengthUnits()));
    settings.suppressDuplicates = selection.GetSelection(SelectionSet_Scan::AllowDuplicates()) == -1;
    return settings;
}

bool Walk(const OrbelleLandmarkManager& manager, bool suppressDuplicates, std::vector<Point>& points)
{
    points.clear();
    Walker walker(manager, suppressDuplicates, points);
    return walker.SinglePoints() && walker.Producers(ClassID_Curve(), "C.%i") &&
           walker.Producers(ClassID_Patch(), "P.%i");
}

void AppendNumber(std::string& text, float value, const Settings& settings)
{
    const float converted = float(Tessarin::Tools::ConvertLength(double(value), settings.source, settings.target));
    // Six digits after the point, correctly rounded, and two exponent digits at least: what printf's "%e" writes,
    // without its format parsing, for hundreds of thousands of numbers.
    char digits[32];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof(digits), double(converted), std::chars_format::scientific, 6);
    text.append(digits, written.ptr);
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
