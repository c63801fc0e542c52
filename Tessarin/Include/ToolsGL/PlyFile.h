#pragma once

#include "Tools/FilePath.h"
#include "Type/Result.h"

#include <string>

namespace Tessarin::Tools {

class IFile;
class ProgressManager;
class TriangleMesh;

// PLY surfaces: ascii, binary_little_endian and binary_big_endian files are read (positions, vertex colours and
// faces; every other property is skipped), binary files are written with float positions, byte colours and
// triangles in the file's byte order.
class PlyFile {
public:
    // What ReadProperty makes of a property line.
    enum PropertyCode : int {
        kNotProperty = 0,
        kOther = 1,
        kX = 2,
        kY = 3,
        kZ = 4,
        kConfidence = 5,
        kRed = 6,
        kGreen = 7,
        kBlue = 8,
    };

    PlyFile() = default;
    virtual ~PlyFile() = default;

    bool LoadFromFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours);
    bool SaveToFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress);
    const FilePath& GetFilePath() const { return m_path; }
    // Why the last LoadFromFile failed, for the user: the path and the reason (a header line that breaks the
    // format, data shorter than the header counts, a file that cannot be read); empty after a load that succeeded.
    const Type::Result& GetLoadFailure() const { return m_failure; }
    // What the user should know of the last load that succeeded: how many faces were left out for indices
    // outside the vertices; empty when none was.
    const Type::Result& GetLoadNotice() const { return m_notice; }

    // The header is read from the file itself; with buffer set the data part is first copied into memory. The
    // mesh's derived data is left to the caller (PerformWork).
    static bool ReadData(IFile& file, TriangleMesh& mesh, bool buffer, ProgressManager* progress, bool* hasColours);
    static bool WriteData(IFile& file, TriangleMesh& mesh, bool buffer, ProgressManager* progress);
    // One header line: the property's code and the byte size of its type (4 when the type is not known); for a
    // line that is no property line, kNotProperty and its first word.
    static int ReadProperty(IFile& file, std::string& word, int& size);
    static bool WriteProperty(IFile& file, int code);
    static bool SkipLineEnds(IFile& file);

private:
    FilePath m_path;
    Type::Result m_failure;
    Type::Result m_notice;
};

}  // namespace Tessarin::Tools
