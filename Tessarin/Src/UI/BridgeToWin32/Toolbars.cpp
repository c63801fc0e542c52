// Toolbars of windows: the native toolbar made from a workflow's toolbar items, and its place among the window's
// four toolbars.

#include "App/IWindow.h"
#include "Pivra/BuiltInImages.h"
#include "Platform/CommCtrl.h"
#include "Platform/Gdi.h"
#include "Tools/MutexLock.h"
#include "UI/BridgeToWin32/WindowImp.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/StandardCommands.h"

#include <map>
#include <string>
#include <vector>

namespace Tessarin::UI {

namespace {

constexpr const char* kToolbarWindowClass = "ToolbarWindow32";

// The commands whose buttons show the common-controls standard images.
int StandardImage(const Type::CommandID& command)
{
    static const std::map<std::string, int> images = {
        {Command_Workflow::AppWorkflow::EditCut().GetName(), STD_CUT},
        {Command_Workflow::AppWorkflow::EditCopy().GetName(), STD_COPY},
        {Command_Workflow::AppWorkflow::EditPaste().GetName(), STD_PASTE},
        {Command_Workflow::AppWorkflow::EditUndo().GetName(), STD_UNDO},
        {Command_Workflow::AppWorkflow::EditRedo().GetName(), STD_REDOW},
        {Command_Workflow::AppWorkflow::FileNew().GetName(), STD_FILENEW},
        {Command_Workflow::AppWorkflow::FileOpen().GetName(), STD_FILEOPEN},
        {Command_Workflow::AppWorkflow::FileSave().GetName(), STD_FILESAVE},
        {Command_Workflow::AppWorkflow::HelpAbout().GetName(), STD_HELP},
    };
    auto found = images.find(command.GetName());
    return found != images.end() ? found->second : -1;
}

using IconLoader = bool (*)(Tools::Image2DRgba&);

// The built-in icon of a font-size command at the toolbar's size; null for any other command.
IconLoader FontSizeIcon(const Type::CommandID& command, bool small)
{
    struct Loaders {
        IconLoader small;
        IconLoader large;
    };
    static const std::map<std::string, Loaders> loaders = {
        {Command_PivraFontSize::IncreaseFontSize().GetName(),
         {&Pivra::LoadIncreaseFontIcon16, &Pivra::LoadIncreaseFontIcon24}},
        {Command_PivraFontSize::DecreaseFontSize().GetName(),
         {&Pivra::LoadDecreaseFontIcon16, &Pivra::LoadDecreaseFontIcon24}},
        {Command_PivraFontSize::DefaultSize().GetName(), {&Pivra::LoadDefaultFontIcon16, &Pivra::LoadDefaultFontIcon24}},
        {Command_PivraFontSize::AboutPivra().GetName(), {&Pivra::LoadAboutPivraIcon16, &Pivra::LoadAboutPivraIcon24}},
    };
    auto found = loaders.find(command.GetName());
    if (found == loaders.end())
        return nullptr;
    return small ? found->second.small : found->second.large;
}

bool HasIcon(const ToolbarItem& item)
{
    return item.icon.GetWidth() > 0 && item.icon.GetHeight() > 0;
}

// Whether the button of the item shows an image of the second image list: its own icon or a built-in one.
bool ShowsOwnImage(const ToolbarItem& item)
{
    if (item.separator)
        return false;
    if (!item.command.IsEmpty())
        return StandardImage(item.command) < 0 && (HasIcon(item) || FontSizeIcon(item.command, true) != nullptr);
    return !item.selectionRequests.empty() && HasIcon(item);
}

// The image prepared for the image list: resampled to its size, laid over the button face, red and blue swapped
// for the bitmap; added with the mask of its transparent pixels. The face is blended in before the swap, so that
// each of its channels meets the same channel of the image.
void AddImage(HIMAGELIST list, const Tools::Image2DRgba& source, int size)
{
    Tools::Image2DRgba image;
    if (!BaseImp::ResampleImage(source, size, size, image))
        return;
    BaseImp::BlendOverButtonFace(image);
    BaseImp::SwapRedBlue(image);
    HBITMAP bitmap = CreateBitmap(size, size, 1, 32, image.GetRow(0));
    HBITMAP mask = BaseImp::CreateMaskBitmap(image);
    ImageList_Add(list, bitmap, mask);
    DeleteObject(bitmap);
    if (mask != nullptr)
        DeleteObject(mask);
}

void ReplaceImageList(HWND toolbar, WPARAM index, HIMAGELIST list)
{
    auto previous = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, TB_GETIMAGELIST, index, 0));
    SendMessageA(toolbar, TB_SETIMAGELIST, index, reinterpret_cast<LPARAM>(list));
    if (previous != nullptr && previous != list)
        ImageList_Destroy(previous);
}

}  // namespace

HWND WindowImp::CreateToolbar(HWND parent, Workflow::IWorkflow* workflow, const ToolbarItems& items,
                              CommandNumbers& numbers, CommandTable& commands, SelectionTable& selections)
{
    commands.clear();
    selections.clear();
    const bool small = items.GetLargeIcons() == 0;
    const int size = small ? 16 : 24;
    const int count = static_cast<int>(items.size());
    const int position = items.GetPosition();
    const DWORD placement = position == 1 || position == 3 ? CCS_BOTTOM : CCS_TOP;
    const DWORD style = WS_CHILD | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_WRAPABLE | placement;
    HWND toolbar = CreateWindowChecked(0, kToolbarWindowClass, "", style, 0, 0, 0, 0, parent, nullptr, nullptr,
                                       nullptr, nullptr);
    if (toolbar == nullptr)
        return nullptr;
    SendMessageA(toolbar, CCM_SETVERSION, 5, 0);
    ReplaceImageList(toolbar, 0, ImageList_Create(size, size, ILC_COLOR16 | ILC_MASK, count, 0));

    int iconCount = 0;
    for (const ToolbarItem& item : items)
        iconCount += (HasIcon(item) ? 1 : 0) + (FontSizeIcon(item.command, small) != nullptr ? 1 : 0);
    if (iconCount > 0) {
        HIMAGELIST own = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 0, 0);
        for (const ToolbarItem& item : items) {
            if (!ShowsOwnImage(item))
                continue;
            if (IconLoader load = FontSizeIcon(item.command, small)) {
                Tools::Image2DRgba icon;
                if (load(icon))
                    AddImage(own, icon, size);
            } else {
                AddImage(own, item.icon, size);
            }
        }
        ReplaceImageList(toolbar, 1, own);
    }
    SendMessageA(toolbar, TB_LOADIMAGES, small ? IDB_STD_SMALL_COLOR : IDB_STD_LARGE_COLOR,
                 reinterpret_cast<LPARAM>(HINST_COMMCTRL));

    // The buttons point at their texts until they are added.
    std::vector<std::string> texts(items.size());
    std::vector<TBBUTTON> buttons(items.size());
    const auto inThisBuild = [&](int number) { return commands.count(number) != 0 || selections.count(number) != 0; };
    int nextIcon = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const ToolbarItem& item = items[i];
        TBBUTTON& button = buttons[i];
        button.iBitmap = I_IMAGENONE;
        if (item.separator) {
            button.iBitmap = 0;
            button.fsStyle = BTNS_SEP;
            continue;
        }
        button.idCommand = numbers.Take(inThisBuild);
        button.fsStyle = BTNS_AUTOSIZE;
        Workflow::MenuInformation information;
        bool described = false;
        if (!item.command.IsEmpty()) {
            const int standard = StandardImage(item.command);
            if (standard >= 0)
                button.iBitmap = standard;
            else if (ShowsOwnImage(item))
                button.iBitmap = MAKELONG(nextIcon++, 1);
            commands[button.idCommand] = item.command;
            described = workflow != nullptr && workflow->GetMenuInformation(item.command, information);
        } else if (!item.selectionRequests.empty()) {
            if (ShowsOwnImage(item))
                button.iBitmap = MAKELONG(nextIcon++, 1);
            selections[button.idCommand] = item.selectionRequests;
            const Workflow::SelectionRequest& first = item.selectionRequests.front();
            described = workflow != nullptr && workflow->GetMenuInformation(first.GetSet(), first.GetItem(), information);
        }
        if (described) {
            texts[i] = information.thirdText;
            button.iString = reinterpret_cast<INT_PTR>(texts[i].c_str());
        }
    }
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageA(toolbar, WM_SIZE, SIZE_RESTORED, 0);
    ShowWindow(toolbar, SW_SHOWNA);
    return toolbar;
}

void BaseImp::SetToolbar(ToolbarItems& items)
{
    HWND window = m_window.load();
    const int position = items.GetPosition();
    if (window == nullptr || position < 0 || position >= CommandCenter::kToolbarCount)
        return;
    HWND made = nullptr;
    {
        Tools::MutexLock lock(&m_commandCenter, "WindowImp::SetMenu");
        CommandCenter::ToolbarHook& hook = m_commandCenter.toolbarHooks[static_cast<size_t>(position)];
        if (hook.toolbarWindow != nullptr) {
            DestroyWindowHandle(hook.toolbarWindow);
            hook.toolbarWindow = nullptr;
        }
        App::IWindow* application = GetWindowApplication();
        Workflow::IWorkflow* workflow = application != nullptr ? application->GetActiveWorkflow() : nullptr;
        made = WindowImp::CreateToolbar(window, workflow, items, m_commandCenter.numbers,
                                        m_commandCenter.toolbarCommands, m_commandCenter.toolbarSelections);
        hook.toolbarWindow = made;
        if (Workflow::DataContext* context = items.GetDataContext()) {
            hook.SetContext(context);
            hook.ListenToAll(true, false).IsTrue();
        }
        if (workflow != nullptr) {
            m_commandCenter.SetContext(workflow);
            m_commandCenter.ListenToAll(true, false).IsTrue();
        }
    }
    if (made != nullptr)
        UpdateToolbar(made);
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
}

}  // namespace Tessarin::UI
