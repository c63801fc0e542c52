#pragma once

#include "Tools/FilePath.h"
#include "Type/Result.h"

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
    // Why the last LoadFromFile failed, for the user: the path and the reason (a file too short for its header or
    // its facet count, an ASCII solid without a complete facet, a file that cannot be read); empty after success.
    const Type::Result& GetLoadFailure() const { return m_failure; }
    // What the user should know of the last file loaded: the facets left out for a corner that is not a finite
    // point; empty when there is nothing to tell.
    const Type::Result& GetLoadNotice() const { return m_notice; }

    static bool Load(IFile& file, TriangleMesh& mesh, bool merge, ProgressManager* progress, bool* hasColours);
    static bool Save(IFile& file, TriangleMesh& mesh, ProgressManager* progress);
    // Binary when any of the 1000 bytes after the 80-byte header is 0x80 or more; the position is kept. Load also
    // takes a file whose length is just what its facet count needs as binary, whatever its header's first word.
    static bool IsBinary(IFile& file);
    static bool SkipBlanks(IFile& file);

private:
    FilePath m_path;
    Type::Result m_failure;
    Type::Result m_notice;
};

}  // namespace Tessarin::Tools
