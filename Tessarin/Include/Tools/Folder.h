#pragma once

#include <string>

namespace Tessarin::Tools {

// Drops a double quote at either end and turns '\' into '/', so names read from stored text or typed on a
// command line with either separator mean the same; with addSeparator a non-empty result ends in '/'.
std::string NormalizePath(const std::string& text, bool addSeparator);

// The drive-type values the library reports, numbered as the system it came from numbers them.
enum class DriveType { Unknown = 0, NoRootDirectory = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// A folder as a value: a drive (always empty here) and a directory that ends in '/' unless it is empty.
class Folder {
public:
    // The process's current folder (empty when it cannot be read).
    Folder();
    explicit Folder(const std::string& text);
    Folder(const Folder& folder, const std::string& relativePath);

    // False, with the folder left empty, when the text is too long to be a folder name here.
    bool Set(const std::string& text);

    const std::string& GetDrive() const { return m_drive; }
    const std::string& GetDirectory() const { return m_directory; }
    std::string GetFullPath() const { return m_drive + m_directory; }
    bool IsEmpty() const { return m_drive.empty() && m_directory.empty(); }

    // "/a/b/" -> "/a/" -> "/" -> none.
    bool GetParent(Folder& parent) const;
    // "b/" for "/a/b/"; empty for an empty or one-character directory.
    std::string GetLastComponent() const;

    bool operator==(const Folder& other) const;
    bool operator<(const Folder& other) const;

    bool Exists() const;
    bool Create(bool createParents) const;
    bool MakeCurrent() const;
    void ChangeTo() const;
    void SetToCurrent();
    DriveType GetDriveType() const;

    static constexpr size_t kMaximumDirectoryLength = 4095;

private:
    std::string m_drive;
    std::string m_directory;
};

}  // namespace Tessarin::Tools
