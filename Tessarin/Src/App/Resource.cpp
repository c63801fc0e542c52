/*
 * Opens a resource file as a Kestrow store and reads items from it by path. Open connects the
 * store to the file and loads the generic layouts into memory straight away; other items are found
 * folder by folder and read when asked for. A loader that needs a real file gets a temporary copy.
 * The store works on m_file, so it is connected after the file is opened and disconnected before
 * the file is closed.
 */
#include "App/Resource.h"

#include "App/IApp.h"
#include "Pivra/Specification2D.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"

namespace Tessarin::App {

Resource::Resource() : m_store(kIdentification) {}

Resource::~Resource()
{
    DeleteGenericLayouts();
    Close();
}

bool Resource::Open(const Tools::FilePath& path)
{
    Close();
    if (!m_file.OpenForRead(path))
        return false;
    if (!m_store.Connect(&m_file, &Tools::NullProgressManager::GetInstance(), 0)) {
        m_file.Close();
        return false;
    }
    LoadGenericLayouts();
    return true;
}

// Leaves the generic layouts in memory; they go with DeleteGenericLayouts, which the next
// successful Open also calls.
void Resource::Close()
{
    m_store.Disconnect();
    m_file.Close();
}

void Resource::DeleteGenericLayouts()
{
    m_genericLayouts.clear();
}

// The layout stays owned by this object, and the pointer ends when the layouts are deleted or
// loaded again. Of several with the same name the first one loaded is found.
Pivra::Specification2D* Resource::FindGenericLayout(const std::string& name)
{
    for (const auto& layout : m_genericLayouts)
        if (layout->GetName() == name)
            return layout.get();
    return nullptr;
}

int Resource::GetNumberOfGenericLayouts()
{
    return static_cast<int>(m_genericLayouts.size());
}

Pivra::Specification2D* Resource::GetGenericLayout(int index)
{
    if (index < 0 || index >= GetNumberOfGenericLayouts())
        return nullptr;
    return m_genericLayouts[static_cast<size_t>(index)].get();
}

// Walks down from the root, whose handle is 0: for "A/B" it finds A under 0 and then B under A. A
// component that is not found is passed over, so with B missing the result is A, and with nothing
// found it is 0.
Tools::Kestrow::Handle Resource::FindFolder(const Tools::Folder& folder)
{
    Tools::Kestrow::Handle parentID = 0;
    Tools::Folder parent;
    if (folder.GetParent(parent))
        parentID = FindFolder(parent);
    std::string component = folder.GetLastComponent();
    // The last component may end in a separator, while the search needs the bare name: "B/" is
    // looked up as "B".
    if (!component.empty() && (component.back() == '/' || component.back() == '\\'))
        component.pop_back();
    if (component.empty())
        return parentID;
    Tools::Kestrow::HandleSet found = m_store.Find(component, parentID, false, true);
    return found.empty() ? parentID : *found.begin();
}

int64_t Resource::FindItem(const Tools::FilePath& path)
{
    Tools::Kestrow::Handle folder = FindFolder(path.GetFolder());
    Tools::Kestrow::HandleSet found = m_store.Find(path.GetNameAndExtension(), folder, false, true);
    return found.empty() ? -1 : static_cast<int64_t>(*found.begin());
}

bool Resource::ReadItem(const Tools::FilePath& resourcePath, Tools::IMemoryFile& content)
{
    int64_t item = FindItem(resourcePath);
    // Refuses both the -1 of an item not found and a handle of 0.
    return item > 0 && ReadData(static_cast<Tools::Kestrow::Handle>(item), content);
}

bool Resource::ReadData(Tools::Kestrow::Handle item, Tools::IMemoryFile& content)
{
    // Rewound after the read, so that whoever gets the content starts at its beginning.
    return m_store.ReadFileData(item, content, &Tools::NullProgressManager::GetInstance()) ==
               Tools::Kestrow::Success &&
           content.Rewind();
}

void Resource::LoadGenericLayouts()
{
    DeleteGenericLayouts();
    Tools::Kestrow::Handle group = FindFolder(Tools::Folder(kGenericLayoutsFolder));
    if (group == 0)
        return;
    for (Tools::Kestrow::Handle child : m_store.GetChildren(group)) {
        Tools::MemoryFile content;
        // A child that cannot be read is left out, and the others are still loaded.
        if (!ReadData(child, content))
            continue;
        auto layout = std::make_unique<Pivra::Specification2D>(Pivra::Attributes());
        if (layout->Read(content))
            m_genericLayouts.push_back(std::move(layout));
    }
}

// The copy exists only while load runs, so load must not keep the path for later.
bool Resource::LoadThroughTempFile(const Tools::FilePath& resourcePath,
                                   const std::function<bool(const Tools::FilePath&)>& load)
{
    Tools::MemoryFile content;
    if (!ReadItem(resourcePath, content))
        return false;
    Tools::FilePath copy = GetTemporaryFileName("tessarin", resourcePath.GetExtension());
    if (copy.IsEmpty())
        return false;
    bool loaded = false;
    {
        Tools::File file;
        // Read-write keeps the private file that was made; opening for writing would make a new one.
        bool written = file.OpenForReadWrite(copy) && file.WriteFrom(content);
        // Closed before load is called, so that the loader opens a finished file.
        file.Close();
        loaded = written && load(copy);
    }
    copy.Delete();
    return loaded;
}

// IDs are drawn from the caller's counter: starting at 5, "Resources" gets 5, "Strings" 6 and
// "Menu" 7, the last two under 5, and the counter is left at 8. Kind 0 makes a plain heading
// without a selection request.
void Resource::AddTreeItems(int parent, int& nextID, std::vector<std::pair<int, UI::IControl::TreeItem>>& items)
{
    auto add = [&](int under, const char* text, int kind) {
        UI::IControl::TreeItem item;
        item.parent = under;
        item.text = text;
        if (kind != 0)
            item.requests.emplace_back(SelectionSet_Resource::Type(), kind, 1);
        const int id = nextID++;
        items.emplace_back(id, std::move(item));
        return id;
    };
    const int resources = add(parent, "Resources", 0);
    add(resources, "Strings", 1);
    add(resources, "Menu", 2);
}

}  // namespace Tessarin::App
