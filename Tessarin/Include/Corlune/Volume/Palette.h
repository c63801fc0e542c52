#pragma once

#include "Tools/FilePath.h"
#include "Tools/Point3D.h"

#include <string>
#include <vector>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Corlune {

// A named list of colour stops (x red, y green, z blue, each 0..1): the first belongs to scalar 0, the last to 1,
// the others evenly between. Stored as a text file of the stop count and one "red green blue" line of 0..255 per
// stop; the name is not stored.
class Palette {
public:
    using Stops = std::vector<Tools::Point3D<float>>;

    static constexpr int kMaximumFileStops = 1024;
    static constexpr int kPresetCount = 15;

    Palette() = default;
    Palette(const Palette&) = default;
    Palette& operator=(const Palette&) = default;
    virtual ~Palette() = default;

    virtual void SetName(const std::string& name) { m_name = name; }
    virtual std::string GetName() const { return m_name; }
    // Empties the stops first; false when the file cannot be opened or announces fewer than 0 or more than
    // 1024 stops. Stops the file runs short of are black.
    virtual bool Read(const Tools::FilePath& path);
    // Through a temporary file beside the path, which replaces the old file only when every line was written.
    virtual bool Write(const Tools::FilePath& path) const;

    // The text form on an open stream, as Read and Write use it.
    bool ReadFrom(Tools::IFile& file);
    bool WriteTo(Tools::IFile& file) const;

    // By (red + green + blue) / 3; stops of equal brightness end in no defined order.
    void SortByBrightness(bool ascending = true);
    void Reverse();

    Stops& GetStops() { return m_stops; }
    const Stops& GetStops() const { return m_stops; }
    void AddStop(float red, float green, float blue) { m_stops.emplace_back(red, green, blue); }

    // Presets 0 ("Black and White") to 14; any other index builds preset 0 and answers false.
    static bool MakePreset(int index, Palette& palette);

private:
    Stops m_stops;
    std::string m_name;
};

}  // namespace Tessarin::Corlune
