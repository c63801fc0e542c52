#pragma once

#include "Tools/FilePath.h"
#include "Tools/Point3D.h"

#include <string>
#include <vector>

namespace Tessarin::Tellarion {

// A stack of 2-D image files that together form a volume: spacing, its unit and the files in slice order. Its
// ".isi" text file names the images relative to its own folder, so it lies beside them.
class ImageStackInfo {
public:
    ImageStackInfo() = default;

    // Replaces the path's extension by ".isi" and writes the file; false, writing nothing, without files.
    bool Write(Tools::FilePath& path) const;
    // False for a file that cannot be opened or whose version is above 1 (the record untouched), and for one that
    // ends early or holds a name that is no file of its own folder (the file list empty).
    bool Read(const Tools::FilePath& path);
    // Why the last Read refused a name, naming its line; empty after any other outcome.
    const std::string& GetReadError() const { return m_readError; }

    const Tools::Point3D<float>& GetSpacing() const { return m_spacing; }
    void SetSpacing(const Tools::Point3D<float>& spacing) { m_spacing = spacing; }
    const std::string& GetUnits() const { return m_units; }
    void SetUnits(const std::string& units) { m_units = units; }
    const std::vector<Tools::FilePath>& GetFiles() const { return m_files; }
    void SetFiles(const std::vector<Tools::FilePath>& files) { m_files = files; }
    // Held and copied with the record; nothing gives it a value or stores it.
    const Tools::Point3D<float>& GetReservedTriple() const { return m_reserved; }

    static constexpr int32_t kVersion = 1;

private:
    // The version, spacing, units and count lines come before the names.
    static constexpr int32_t kFirstNameLine = 5;

    Tools::Point3D<float> m_reserved;
    Tools::Point3D<float> m_spacing;
    std::string m_units;
    std::vector<Tools::FilePath> m_files;
    std::string m_readError;
};

}  // namespace Tessarin::Tellarion
