#pragma once

#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/Kestrow.h"
#include "Type/BaseID.h"
#include "UI/IControl.h"
#include "Workflow/DataContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessarin::Pivra {
class Specification2D;
}

// The kind of resource a tree of the bundle's entries shows: 1 strings, 2 menus.
TESSARIN_SELECTION_SET(Resource, Type)

namespace Tessarin::App {

// The application's read-only resources: images, icons and generic layouts packed into one block store beside
// the executable. Items are named by resource paths such as "//Resources/Images/splash.png"; '\' and '/' both
// separate, and names are compared exactly. Without a bundle every lookup fails.
class Resource : public Workflow::DataContext {
public:
    static constexpr const char* kIdentification = "Quorvalen Tessarin Kestrow(TM)";
    static constexpr const char* kGenericLayoutsFolder = "//GenericLayouts/";

    Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    ~Resource() override;

    // Closes any bundle first; true when the file is a bundle with our identification.
    virtual bool Open(const Tools::FilePath& path);
    virtual void Close();
    virtual void DeleteGenericLayouts();
    // The first layout of that name (case-sensitive), null when none; the resource keeps it.
    virtual Pivra::Specification2D* FindGenericLayout(const std::string& name);
    virtual int GetNumberOfGenericLayouts();
    virtual Pivra::Specification2D* GetGenericLayout(int index);

    bool IsOpen() const { return m_store.IsConnected(); }

    // Copies the item into a private temporary file with the item's extension and lets the target load it from
    // there (so the target picks its decoder by that extension); the copy is removed on every path.
    template <typename Target>
    bool LoadThroughTempFile(const Tools::FilePath& resourcePath, Target& target)
    {
        return LoadThroughTempFile(resourcePath, [&target](const Tools::FilePath& copy) { return target.Load(copy); });
    }
    bool LoadThroughTempFile(const Tools::FilePath& resourcePath,
                             const std::function<bool(const Tools::FilePath&)>& load);
    // Reads the item whole; false when it is missing or does not read.
    bool ReadItem(const Tools::FilePath& resourcePath, Tools::IMemoryFile& content);

    // Appends the bundle's entries for a tree control below the parent item, each under the next free identifier:
    // "Resources", and below it "Strings" and "Menu", which select items 1 and 2 of SelectionSet_Resource::Type.
    static void AddTreeItems(int parent, int& nextID, std::vector<std::pair<int, UI::IControl::TreeItem>>& items);

    void LoadGenericLayouts();
    // The group a folder path names, descending from the root while the groups exist (0 is the root).
    Tools::Kestrow::Handle FindFolder(const Tools::Folder& folder);
    // The item a path names, or -1.
    int64_t FindItem(const Tools::FilePath& path);

private:
    // The item's data, rewound; false when it does not read.
    bool ReadData(Tools::Kestrow::Handle item, Tools::IMemoryFile& content);

    Tools::File m_file;
    Tools::Kestrow m_store;
    std::vector<std::unique_ptr<Pivra::Specification2D>> m_genericLayouts;
};

}  // namespace Tessarin::App
