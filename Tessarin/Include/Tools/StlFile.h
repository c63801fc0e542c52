#pragma once

#include "Tools/FilePath.h"

namespace Tessarin::Tools {

class IFile;
class ProgressManager;
class TriangleMesh;

// STL surfaces: binary and ASCII files are read, binary files are written, with a 16-bit colour word per facet
// (bit 15 set, 5 bits per channel, red in bits 10-14; a "COLOR=" tag in the header swaps red and blue and
// gives the default colour).
class StlFile {
public:
    StlFile() = default;
    virtual ~StlFile() = default;

    // The merge flag goes to every TriangleMesh::AddVertex; the colour flag (may be null) tells whether the
    // facets carried colours.
    bool LoadFromFile(const FilePath& path, TriangleMesh& mesh, bool merge, ProgressManager* progress,
                      bool* hasColours);
    bool SaveToFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress);
    const FilePath& GetFilePath() const { return m_path; }

    static bool Load(IFile& file, TriangleMesh& mesh, bool merge, ProgressManager* progress, bool* hasColours);
    static bool Save(IFile& file, TriangleMesh& mesh, ProgressManager* progress);
    // Binary when any of the 1000 bytes after the 80-byte header is 0x80 or more; the position is kept.
    static bool IsBinary(IFile& file);
    static bool SkipBlanks(IFile& file);

private:
    FilePath m_path;
};

}  // namespace Tessarin::Tools
