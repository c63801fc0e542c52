#pragma once

#include "Tools/Ray3D.h"
#include "Tools/UnitsOfMeasure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Workflow {
class SelectionContextState;
}

class OrbelleLandmarkManager;

// What a landmark table holds and how its numbers are written, shared by the four table formats.
namespace LandmarkExport {

// One point of a table: its running number (from 1), name, whether a landmark of it is missing, and its position
// and surface direction in the scan's own unit.
struct Point {
    int32_t number = 0;
    std::string name;
    bool missing = false;
    Tessarin::Tools::Ray3D<float> ray;
};

// The settings an export reads at its start: the scan's unit, the unit the user prefers and whether points that
// repeat one written before are left out (while nothing is selected in the scan's duplicates set).
struct Settings {
    Tessarin::Tools::LengthUnit source = Tessarin::Tools::LengthUnit::Millimeters;
    Tessarin::Tools::LengthUnit target = Tessarin::Tools::LengthUnit::Millimeters;
    bool suppressDuplicates = true;

    static Settings Read(Tessarin::Workflow::SelectionContextState& selection);
};

// The single points in their user order, named by their landmark or "S.<landmark id>", then the semi-landmarks of
// the curves ("C.<id>") and of the patches ("P.<id>"). With suppression on, a semi-landmark within 1e-5 on every
// axis of any point written before is left out and takes no number; single points always go out. False at once
// when a listed id is not of its list's kind (or a single point's landmark is not a ScanLandmark).
bool Walk(const OrbelleLandmarkManager& manager, bool suppressDuplicates, std::vector<Point>& points);

// A stored value in the target unit as printf's "%e" writes it, after rounding to single precision.
std::string FormatNumber(float value, const Settings& settings);
// The same text appended to a table being written.
void AppendNumber(std::string& text, float value, const Settings& settings);
// The target unit's abbreviation; "?" for an unknown unit.
std::string TargetAbbreviation(const Settings& settings);

}  // namespace LandmarkExport
