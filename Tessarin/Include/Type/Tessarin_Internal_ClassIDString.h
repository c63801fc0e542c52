#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Type/Selection.h"

#include <array>
#include <map>
#include <string>

namespace Tessarin::Tools {
class Folder;
class IFile;
}  // namespace Tessarin::Tools

namespace Tessarin::Type {

class IDefaultSelectionTarget;

// A selection a screen saved for its selection set, and the index window it was saved for: first index and
// extent (last minus first). First -2 with extent 0 means no window.
struct DefaultSelection {
    Selection selection;
    int32_t first = SelectionBase::kAll;
    int32_t extent = 0;
};

// One store: text settings by name and default selections by selection set, both under the one lock.
struct SettingsStore {
    std::map<std::string, std::string> texts;
    std::map<SelectionSet, DefaultSelection> defaultSelections;
};

using ProtectedSettingsStore = Tools::ProtectWithReaderWriter<SettingsStore>;

TESSARIN_CLASS_ID(Tessarin_Internal_ClassIDString)

// The three text stores of the process (see String). The user and application stores are read from their
// settings files when the store is created and written back when it is destroyed; the session store lives in
// memory only.
class Tessarin_Internal_ClassIDString
    : public Tools::Singleton<Tessarin_Internal_ClassIDString, ClassID_Tessarin_Internal_ClassIDString, 0> {
public:
    static constexpr int32_t kNumberOfStores = 3;

    Tessarin_Internal_ClassIDString() = default;
    ~Tessarin_Internal_ClassIDString() override;

    void OnCreate() override;
    void OnDestroy() override;

    // The index is clamped to 0..2.
    ProtectedSettingsStore& GetStore(int32_t index);

private:
    // The current file name of a store and the older one it replaces; the name is empty when the application or
    // user name cannot be part of a file name, and the store then has no file.
    struct StoreFiles {
        std::string name;
        std::string olderName;
    };

    void Load(ProtectedSettingsStore& store, const StoreFiles& files, const char* label);
    void Save(ProtectedSettingsStore& store, const StoreFiles& files, const char* label);

    StoreFiles m_applicationFiles;
    StoreFiles m_userFiles;
    std::array<ProtectedSettingsStore, kNumberOfStores> m_stores;
};

// The process's string store, created (and its files read) on first use; null only when it could not be made.
Tessarin_Internal_ClassIDString* GetStringStore();

// The two parts of a settings file: the byte-order marker and the text settings, then the default selections.
// Readers empty the map first and stop at the first failed read, keeping what was read before it.
bool ReadStringStore(Tools::IFile& file, std::map<std::string, std::string>& texts);
bool WriteStringStore(Tools::IFile& file, const std::map<std::string, std::string>& texts);
bool ReadDefaultSelections(Tools::IFile& file, std::map<SelectionSet, DefaultSelection>& selections);
bool WriteDefaultSelections(Tools::IFile& file, const std::map<SelectionSet, DefaultSelection>& selections);

// Keep a selection of a set as its default, trimmed to the window first..last when both are 0 or more, in the
// application store or the user store.
void SaveDefaultAppSettings(const SelectionSet& set, const Selection& selection, int32_t first, int32_t last);
void SaveDefaultUserSettings(const SelectionSet& set, const Selection& selection, int32_t first, int32_t last);
// Select the saved defaults in a context. The application defaults add to what is selected; the user defaults
// first clear their window (or, saved without one, the whole set) and skip sets the context lacks.
void RestoreDefaultAppSettings(IDefaultSelectionTarget& context);
void RestoreDefaultUserSettings(IDefaultSelectionTarget& context);
void RestoreDefaultSettings(IDefaultSelectionTarget& context);

}  // namespace Tessarin::Type
