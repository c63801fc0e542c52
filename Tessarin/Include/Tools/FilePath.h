#pragma once

#include "Tools/Folder.h"

#include <string>

namespace Tessarin::Tools {

class FileFilter;

// A file name as a value: its folder, the name without extension and the extension with its dot.
class FilePath {
public:
    FilePath();
    explicit FilePath(const std::string& text);
    FilePath(const Folder& folder, const std::string& name);
    // A text without extension takes the first pattern's extension: "scan" with "*.ply" is "scan.ply".
    FilePath(const std::string& text, const FileFilter& filter);

    // False, with the path left empty, when a part is longer than a file-system name may be here.
    bool Set(const std::string& text);

    const std::string& GetName() const { return m_name; }
    const std::string& GetExtension() const { return m_extension; }
    const Folder& GetFolder() const { return m_folder; }
    std::string GetNameAndExtension() const { return m_name + m_extension; }
    std::string GetFullPath() const { return m_folder.GetFullPath() + m_name + m_extension; }
    bool IsEmpty() const { return m_folder.IsEmpty() && m_name.empty() && m_extension.empty(); }

    void SetName(const std::string& name) { m_name = name; }
    void SetExtension(const std::string& extension);
    void SetFolder(const Folder& folder) { m_folder = folder; }

    bool operator==(const FilePath& other) const;
    bool operator<(const FilePath& other) const;

    bool Exists() const;
    // True when the file is not there, or was removed.
    bool Delete() const;

    static constexpr size_t kMaximumNameLength = 255;

private:
    Folder m_folder;
    std::string m_name;
    std::string m_extension;
};

}  // namespace Tessarin::Tools
