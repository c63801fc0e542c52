#include "Type/Tessarin_Internal_ClassIDString.h"

#include "Tools/ApplicationInformation.h"
#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/MachineInfo.h"
#include "Tools/ReaderLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"
#include "Tools/Trace.h"
#include "Tools/WriterLock.h"
#include "Type/IDefaultSelectionTarget.h"
#include "Type/String.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Tessarin::Type {

namespace {

using Tools::FilePath;
using Tools::Folder;

constexpr int32_t kPartVersion = 1;

Tools::SingletonCleanup<Tessarin_Internal_ClassIDString> g_stringStoreCleanup;

// The application and user names become parts of file names: nothing in them may lead out of the folder.
bool IsSafeFileNamePart(const std::string& text)
{
    return text.find_first_of(std::string("/\\\0", 3)) == std::string::npos && text.find("..") == std::string::npos;
}

// An existing file is replaced only when it may be written; a file without any write permission bit is left
// alone even by a user the system would let write it.
bool MayReplace(const FilePath& path)
{
    struct stat info {};
    std::string full = path.GetFullPath();
    if (stat(full.c_str(), &info) != 0)
        return true;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(full.c_str(), W_OK) == 0;
}

bool ReadSettingsFile(Tools::IFile& file, SettingsStore& store)
{
    if (!ReadStringStore(file, store.texts))
        return false;
    return ReadDefaultSelections(file, store.defaultSelections);
}

// Forces the bytes of a finished file to the disk, so that the rename that follows never leaves an empty file in
// place of the old one after a crash.
bool SyncToDisk(const std::string& path)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

// Written to a private temporary file beside the target (mode 0600) and renamed over it, so a reader never sees
// half a file and a failed write leaves the old file as it was.
bool WriteSettingsFile(const Folder& folder, const std::string& name, const SettingsStore& store)
{
    std::string target = FilePath(folder, name).GetFullPath();
    std::string pattern = folder.GetFullPath() + "." + name + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    // Held until the file is renamed or removed: a later load removes only temporaries nobody holds, the ones
    // of a save that was killed.
    flock(descriptor, LOCK_EX);
    std::string written = temporary.data();

    Tools::File file;
    bool ok = file.OpenForReadWrite(FilePath(written)) && WriteStringStore(file, store.texts) &&
              WriteDefaultSelections(file, store.defaultSelections);
    file.Close();
    ok = ok && SyncToDisk(written) && std::rename(written.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(written.c_str());
    close(descriptor);
    return ok;
}

// Removes the temporaries ".<name>.XXXXXX" that saves killed before their rename left in folder.
void RemoveAbandonedTemporaries(const Folder& folder, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    std::string path = folder.GetFullPath();
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return;
    while (dirent* entry = readdir(directory)) {
        std::string entryName = entry->d_name;
        if (entryName.size() != prefix.size() + 6 || entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string temporary = path + entryName;
        int descriptor = open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        struct stat info {};
        if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            unlink(temporary.c_str());
        close(descriptor);
    }
    closedir(directory);
}

std::vector<Folder> NonEmpty(std::initializer_list<Folder> folders)
{
    std::vector<Folder> result;
    for (const Folder& folder : folders) {
        if (!folder.IsEmpty())
            result.push_back(folder);
    }
    return result;
}

void SaveDefault(int32_t index, const char* label, const SelectionSet& set, const Selection& selection, int32_t first,
                 int32_t last)
{
    Tessarin_Internal_ClassIDString* strings = GetStringStore();
    if (strings == nullptr)
        return;
    DefaultSelection saved{selection, first, 0};
    if (first < 0 || last < 0)
        first = last = SelectionBase::kAll;
    if (last < first)
        std::swap(first, last);
    saved.first = first;
    saved.extent = last - first;
    // Only real indices are trimmed: the none and all markers are no index that could lie outside the window.
    Selection& copy = saved.selection;
    if (first >= 0 && last >= 0) {
        int32_t lowest = copy.GetSelection();
        if (lowest >= 0 && lowest < first)
            copy.UnSelectRange(lowest, first - 1);
        int32_t highest = copy.GetLastSelection();
        if (highest >= 0 && highest > last)
            copy.UnSelectRange(last + 1, highest);
    }
    ProtectedSettingsStore& store = strings->GetStore(index);
    Tools::WriterLock lock(&store, label);
    store.defaultSelections[set] = std::move(saved);
}

void RestoreDefaults(int32_t index, const char* label, IDefaultSelectionTarget& context, bool userStore)
{
    Tessarin_Internal_ClassIDString* strings = GetStringStore();
    if (strings == nullptr)
        return;
    ProtectedSettingsStore& store = strings->GetStore(index);
    Tools::WriterLock lock(&store, label);
    for (const auto& [set, saved] : store.defaultSelections) {
        if (userStore && !context.HasDefaultSelectionSet(set))
            continue;
        bool clearWindow = saved.first >= 0 || (userStore && saved.first == SelectionBase::kAll);
        if (clearWindow) {
            // The window comes from a file: its end is kept within 32 bits.
            int64_t last = std::clamp<int64_t>(int64_t{saved.first} + saved.extent, INT32_MIN, INT32_MAX);
            context.UnSelectDefaultItems(set, saved.first, static_cast<int32_t>(last));
        }
        for (const SelectionBase::Range& range : saved.selection.GetRanges()) {
            if (!context.HasDefaultSelectionSet(set)) {
                Tools::Trace("RestoreDefaultAppSettings(): Selection set [%s] has not been created in this "
                             "context.\r\n",
                             set.GetName().c_str());
                continue;
            }
            for (int64_t item = range.minimum; item <= range.maximum; ++item)
                context.SelectDefaultItem(set, static_cast<int32_t>(item));
        }
    }
}

}  // namespace

Tessarin_Internal_ClassIDString::~Tessarin_Internal_ClassIDString()
{
    Forget(this);
}

ProtectedSettingsStore& Tessarin_Internal_ClassIDString::GetStore(int32_t index)
{
    return m_stores[static_cast<size_t>(Tools::Clamp(index, 0, kNumberOfStores - 1))];
}

void Tessarin_Internal_ClassIDString::OnCreate()
{
    std::string application = Tools::GetApplicationInformation().GetApplicationName();
    std::string user = Tools::GetUserOrComputerName(0);
    bool applicationSafe = IsSafeFileNamePart(application);
    bool userSafe = IsSafeFileNamePart(user);
    if (!applicationSafe || !userSafe) {
        Tools::Trace("String::OnCreate(): the application name [%s] or the user name [%s] cannot be part of a file "
                     "name; those settings are kept for this session only.\r\n",
                     application.c_str(), user.c_str());
    }
    if (applicationSafe)
        m_applicationFiles = {Tools::FormatToString("%s.settings", application.c_str()), "AppStrings.data"};
    if (applicationSafe && userSafe)
        m_userFiles.name = Tools::FormatToString("%s.%s.usersettings", application.c_str(), user.c_str());
    if (userSafe)
        m_userFiles.olderName = Tools::FormatToString("UserStrings.%s.data", user.c_str());

    Load(GetStore(String::kApplicationStore), m_applicationFiles, "String::OnCreate()");
    Load(GetStore(String::kUserStore), m_userFiles, "String::OnCreate()");
}

void Tessarin_Internal_ClassIDString::OnDestroy()
{
    Save(GetStore(String::kApplicationStore), m_applicationFiles, "String::OnDestroy()");
    Save(GetStore(String::kUserStore), m_userFiles, "String::OnDestroy()");
}

// The current name in the program folder, then in the documents folder, then the older name in both. A
// program-folder file that may not be replaced is read after the documents folder's, since that is where the
// store is saved: what a run changed is what the next run reads.
void Tessarin_Internal_ClassIDString::Load(ProtectedSettingsStore& store, const StoreFiles& files, const char* label)
{
    Tools::WriterLock lock(&store, label);
    const Tools::ApplicationInformation& information = Tools::GetApplicationInformation();
    Folder program = information.GetExecutableFolder();
    Folder documents = information.GetMyDocumentsFolder();

    if (!files.name.empty()) {
        for (const Folder& folder : NonEmpty({program, documents}))
            RemoveAbandonedTemporaries(folder, files.name);
    }
    std::vector<FilePath> candidates;
    if (!files.name.empty()) {
        bool programFirst = program.IsEmpty() || MayReplace(FilePath(program, files.name));
        for (const Folder& folder : programFirst ? NonEmpty({program, documents}) : NonEmpty({documents, program}))
            candidates.emplace_back(folder, files.name);
    }
    if (!files.olderName.empty()) {
        for (const Folder& folder : NonEmpty({program, documents}))
            candidates.emplace_back(folder, files.olderName);
    }
    for (const FilePath& candidate : candidates) {
        Tools::File file;
        if (!file.OpenForRead(candidate))
            continue;
        ReadSettingsFile(file, store);
        return;
    }
}

// To the program folder, else to the documents folder; once written, the older files go from both.
void Tessarin_Internal_ClassIDString::Save(ProtectedSettingsStore& store, const StoreFiles& files, const char* label)
{
    Tools::ReaderLock lock(&store, label);
    if ((store.texts.empty() && store.defaultSelections.empty()) || files.name.empty())
        return;
    const Tools::ApplicationInformation& information = Tools::GetApplicationInformation();
    std::vector<Folder> folders = NonEmpty({information.GetExecutableFolder(), information.GetMyDocumentsFolder()});
    bool written = false;
    for (const Folder& folder : folders) {
        if (MayReplace(FilePath(folder, files.name)) && WriteSettingsFile(folder, files.name, store)) {
            written = true;
            break;
        }
    }
    if (!written || files.olderName.empty())
        return;
    for (const Folder& folder : folders)
        FilePath(folder, files.olderName).Delete();
}

Tessarin_Internal_ClassIDString* GetStringStore()
{
    return Tessarin_Internal_ClassIDString::Obtain();
}

bool ReadStringStore(Tools::IFile& file, std::map<std::string, std::string>& texts)
{
    texts.clear();
    int32_t version = 0;
    int32_t count = 0;
    if (!file.ReadEndianMarker() || !file.ReadInt(version) || version > kPartVersion || !file.ReadInt(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        std::string value;
        if (!file.ReadString(name) || !file.ReadString(value))
            return false;
        texts[name] = std::move(value);
    }
    return count >= 0;
}

bool WriteStringStore(Tools::IFile& file, const std::map<std::string, std::string>& texts)
{
    bool ok = file.WriteEndianMarker() && file.WriteInt(kPartVersion, "") &&
              file.WriteInt(static_cast<int32_t>(texts.size()), "");
    for (const auto& [name, value] : texts)
        ok = ok && file.WriteString(name, "") && file.WriteString(value, "");
    return ok;
}

bool ReadDefaultSelections(Tools::IFile& file, std::map<SelectionSet, DefaultSelection>& selections)
{
    selections.clear();
    int32_t version = 0;
    int32_t count = 0;
    if (!file.ReadInt(version) || version > kPartVersion || !file.ReadInt(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        DefaultSelection entry;
        if (!file.ReadString(name) || !file.ReadInt(entry.first) || !file.ReadInt(entry.extent) ||
            !entry.selection.Read(file))
            return false;
        selections[SelectionSet(name, "", -1)] = std::move(entry);
    }
    return count >= 0;
}

bool WriteDefaultSelections(Tools::IFile& file, const std::map<SelectionSet, DefaultSelection>& selections)
{
    bool ok = file.WriteInt(kPartVersion, "") && file.WriteInt(static_cast<int32_t>(selections.size()), "");
    for (const auto& [set, entry] : selections) {
        ok = ok && file.WriteString(set.GetName(), "") && file.WriteInt(entry.first, "X Position") &&
             file.WriteInt(entry.extent, "W Width") && entry.selection.Write(file);
    }
    return ok;
}

void SaveDefaultAppSettings(const SelectionSet& set, const Selection& selection, int32_t first, int32_t last)
{
    SaveDefault(String::kApplicationStore, "SaveDefaultAppSettings", set, selection, first, last);
}

void SaveDefaultUserSettings(const SelectionSet& set, const Selection& selection, int32_t first, int32_t last)
{
    SaveDefault(String::kUserStore, "SaveDefaultUserSettings", set, selection, first, last);
}

void RestoreDefaultAppSettings(IDefaultSelectionTarget& context)
{
    RestoreDefaults(String::kApplicationStore, "RestoreDefaultAppSettings", context, false);
}

void RestoreDefaultUserSettings(IDefaultSelectionTarget& context)
{
    RestoreDefaults(String::kUserStore, "RestoreDefaultUserSettings", context, true);
}

void RestoreDefaultSettings(IDefaultSelectionTarget& context)
{
    RestoreDefaultAppSettings(context);
    RestoreDefaultUserSettings(context);
}

}  // namespace Tessarin::Type
