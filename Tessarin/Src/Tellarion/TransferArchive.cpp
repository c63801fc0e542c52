/*
 * Packs a folder into one zip file inside a private temporary folder and deletes that folder when
 * the archive is no longer wanted. Pack clears an earlier result, makes the work folder and lets
 * PackInto write the entries; the path is set after that has succeeded. Remove can be called
 * repeatedly and also runs from the destructor, so the packed copy lasts no longer than the
 * object.
 */
#include "Tellarion/TransferArchive.h"

#include "App/IApp.h"
#include "Tools/File.h"
#include "Tools/MemoryFile.h"
#include "Tools/ZipArchive.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Tessarin::Tellarion {

namespace {

constexpr size_t kLongestName = 64;
// The archive attribute of a plain file, as the DICOM archives give their entries.
constexpr uint32_t kFileAttributes = 0x20u;

bool IsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// The regular files below the folder, in a stable order, as paths relative to it.
bool ListFiles(const std::filesystem::path& root, std::vector<std::filesystem::path>& files)
{
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(root, error);
    if (error)
        return false;
    for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return false;
        std::error_code kind;
        // An entry whose type cannot be read counts as not regular and is passed over; it does not
        // end the listing.
        if (it->is_regular_file(kind))
            files.push_back(it->path().lexically_relative(root));
    }
    // A failed increment turns the iterator into the end iterator, so the loop simply stops and
    // the error shows up here.
    if (error)
        return false;
    std::sort(files.begin(), files.end());
    return true;
}

}  // namespace

TransferArchive::~TransferArchive()
{
    Remove();
}

void TransferArchive::Remove()
{
    // An empty name means that no folder was made, and nothing is deleted.
    if (!m_workFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_workFolder, ignored);
    }
    m_workFolder.clear();
    m_path = Tools::FilePath();
}

std::string TransferArchive::ArchiveNameFor(const Tools::Folder& folder)
{
    std::string name = folder.GetLastComponent();
    // Separators go before the replacement below, which would turn them into underscores: "My
    // Scans/" becomes "My_Scans.zip".
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    name.resize(std::min(name.size(), kLongestName));
    std::replace_if(name.begin(), name.end(), [](char c) { return !IsNameByte(c); }, '_');
    // Catches an empty name as well as one made of dots, such as "..", since both lack any other
    // character.
    if (name.find_first_not_of('.') == std::string::npos)
        name = kDefaultName;
    return name + ".zip";
}

bool TransferArchive::Pack(const Tools::Folder& folder)
{
    Remove();
    const std::string temporary = App::GetTemporaryFolder().GetFullPath();
    if (temporary.empty() || folder.IsEmpty())
        return false;
    // mkdtemp makes the folder with mode 0700: no other user sees or replaces what is packed in it.
    std::string pattern = temporary + "send-XXXXXX";
    // mkdtemp writes the real name over the six X characters, so pattern holds the folder
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    m_workFolder = pattern;
    const std::string archivePath = m_workFolder + "/" + ArchiveNameFor(folder);
    if (!PackInto(folder, archivePath)) {
        Remove();
        return false;
    }
    m_path = Tools::FilePath(archivePath);
    return true;
}

bool TransferArchive::PackInto(const Tools::Folder& folder, const std::string& archivePath)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root(folder.GetFullPath());
    // A folder without regular files counts as a failure.
    if (!ListFiles(root, files) || files.empty())
        return false;
    Tools::ZipArchive archive;
    if (!archive.Open(Tools::FilePath(archivePath)))
        return false;
    for (const std::filesystem::path& relative : files) {
        Tools::File source;
        Tools::MemoryFile data;
        const Tools::FilePath file((root / relative).string());
        // The chain stops at the first step that fails. The entry name is the relative path with
        // forward slashes, as zip files use.
        const bool added = source.OpenForRead(file) && data.OpenForReadWrite(file.GetFullPath()) &&
                           data.ReadFrom(source, source.GetLength()) && source.Close() &&
                           archive.AddEntry(data, Tools::FilePath(relative.generic_string()), kFileAttributes);
        if (!added)
            return false;
    }
    archive.Close();
    return true;
}

}  // namespace Tessarin::Tellarion
