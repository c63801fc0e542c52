#include "Tellarion/ImageStackInfo.h"

#include "Tools/File.h"
#include "Tools/FileBuffering.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <cstdlib>

namespace Tessarin::Tellarion {

namespace {

int32_t LeadingInteger(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Names come from other machines (stacks received from the sharing service): only a name that stays inside the
// information file's folder is ever joined to it.
bool StaysInFolder(const std::string& name)
{
    if (name.empty())
        return true;
    if (name[0] == '/' || name[0] == '\\' || name[0] == '~')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// The image file a name of the list at the given line stands for, or false with why it cannot be one.
bool NamedFile(const Tools::Folder& folder, const std::string& name, int32_t line, Tools::FilePath& file,
               std::string& error)
{
    const char* problem = nullptr;
    if (name.find('\0') != std::string::npos)
        problem = "holds a NUL character";
    else if (!StaysInFolder(name))
        problem = "leads outside the folder of the stack";
    else if (!file.Set(folder.GetFullPath() + name))
        problem = "is longer than a path can be";
    if (problem != nullptr)
        error = Tools::FormatToString("Line %d: the file name %s.", line, problem);
    return problem == nullptr;
}

}  // namespace

bool ImageStackInfo::Write(Tools::FilePath& path) const
{
    if (m_files.empty())
        return false;
    path.SetExtension(".isi");
    // Through a temporary file that replaces the old one only once complete and on the disk.
    return Tools::WritePath(
        path, -1,
        [&](Tools::IFile& file) {
            file.BeginObject("Image Stack Info", nullptr);
            bool ok = file.WriteLine(Tools::FormatToString("%i", kVersion), "Version", nullptr, true);
            ok = ok && file.WriteLine(Tools::FormatToString("%f %f %f", static_cast<double>(m_spacing.x),
                                                            static_cast<double>(m_spacing.y),
                                                            static_cast<double>(m_spacing.z)),
                                      "Spacing", nullptr, true);
            ok = ok && file.WriteLine(m_units, "Units", nullptr, true);
            ok = ok && file.WriteLine(Tools::FormatToString("%i", static_cast<int>(m_files.size())),
                                      "Number of files", nullptr, true);
            for (const Tools::FilePath& image : m_files)
                ok = ok && file.WriteLine(image.GetNameAndExtension(), "File Name", nullptr, true);
            file.EndObject(0);
            return ok;
        },
        true);
}

bool ImageStackInfo::Read(const Tools::FilePath& path)
{
    m_readError.clear();
    Tools::Folder folder = path.GetFolder();
    Tools::File file;
    if (!file.OpenForRead(path))
        return false;
    std::string line;
    if (!file.ReadLine(line) || LeadingInteger(line) > kVersion)
        return false;
    bool ok = true;
    float* spacing[3] = {&m_spacing.x, &m_spacing.y, &m_spacing.z};
    for (float* value : spacing) {
        std::string word;
        ok = ok && file.ReadWord(word);
        if (ok)
            *value = std::strtof(word.c_str(), nullptr);
    }
    ok = ok && file.ReadLine(m_units);
    int32_t count = 0;
    ok = ok && file.ReadLine(line);
    if (ok)
        count = LeadingInteger(line);
    m_files.clear();
    ok = ok && count >= 0;
    if (ok) {
        // Each name takes at least its line feed: a count beyond the bytes left cannot be met.
        m_files.reserve(std::min<uint64_t>(static_cast<uint64_t>(count), file.GetBytesLeft()));
        for (int32_t i = 0; ok && i < count; ++i) {
            Tools::FilePath image;
            ok = file.ReadLine(line) && NamedFile(folder, line, kFirstNameLine + i, image, m_readError);
            if (ok)
                m_files.push_back(std::move(image));
        }
    }
    if (!ok)
        m_files.clear();
    return ok;
}

}  // namespace Tessarin::Tellarion
