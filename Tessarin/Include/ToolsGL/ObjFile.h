#pragma once

#include "Tools/FilePath.h"
#include "Type/Result.h"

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
    // Why the last LoadFromFile failed, for the user: the path and the reason (no vertex in the file, a file that
    // cannot be read); empty after success.
    const Type::Result& GetLoadFailure() const { return m_failure; }
    // What the user should know of the last load that succeeded: how many faces were left out for indices
    // outside the vertices; empty when none was.
    const Type::Result& GetLoadNotice() const { return m_notice; }

    static bool Load(IFile& file, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours);
    static bool Save(IFile& file, TriangleMesh& mesh, ProgressManager* progress);
    static bool SkipBlanks(IFile& file);

private:
    FilePath m_path;
    Type::Result m_failure;
    Type::Result m_notice;
};

}  // namespace Tessarin::Tools
