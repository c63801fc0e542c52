#pragma once

#include "Tools/FilePath.h"

namespace Tessarin::Tools {

class IFile;
class ProgressManager;
class TriangleMesh;

// Wavefront OBJ surfaces: "v" lines (with an optional colour on a 0 to 255 scale after the coordinates) and
// "f" lines are read, every other keyword is skipped; positions and triangles are written.
class ObjFile {
public:
    ObjFile() = default;
    virtual ~ObjFile() = default;

    bool LoadFromFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours);
    bool SaveToFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress);
    const FilePath& GetFilePath() const { return m_path; }

    static bool Load(IFile& file, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours);
    static bool Save(IFile& file, TriangleMesh& mesh, ProgressManager* progress);
    static bool SkipBlanks(IFile& file);

private:
    FilePath m_path;
};

}  // namespace Tessarin::Tools
