// The main screen's menu bar and toolbar, and the toolbar's pictures from the resource bundle. Entries are built
// with the texts of their commands, or with the texts given here; what they show, whether they are enabled and
// checked is decided each time the window refreshes them (the command and selection hooks and the menu texts).
#include "MainWorkflow/MainWorkflow.h"

#include "Scan/ScanIdentifiers.h"

#include "App/IApp.h"
#include "App/IMultipleDocuments.h"
#include "UI/Menu.h"
#include "GLUI/Overlays/PivraFontSize.h"
#include "UI/ToolbarItems.h"
#include "Workflow/StandardCommands.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

using Tessarin::Tools::Image2DRgba;
using Tessarin::UI::Menu;

namespace {

// The pictures of the toolbar and the menus, by their index in the toolbar images.
enum ToolbarImage {
    // These values index both kToolbarImagePaths and m_toolbarImages, so a new or moved picture
    // has to change in all of them together. The first four must also stay consecutive and in tool
    // order, because the builders compute a landmark tool's picture as kSinglePointImage + tool -
    // 1.
    kSinglePointImage = 0,
    kCurveImage = 1,
    kPatchImage = 2,
    kEditLandmarksImage = 3,
    kLengthImage = 4,
    kAngleImage = 5,
    kPlaneImage = 6,
    kUseLightingImage = 7,
    kShowVolumeImage = 8,
    kShowSurfaceImage = 9,
    kShowLandmarksImage = 10,
    kShowSemiLandmarksImage = 11,
    kShowBoundsImage = 12,
    kBackgroundImage = 13,
    kPatchArrowImage = 14,
    kJoinImage = 15,
    kSplitImage = 16,
    kLandmarkSmallerImage = 17,
    kLandmarkBiggerImage = 18,
    kUnpinImage = 19,
    kSemiLandmarkLabelsImage = 20,
};

// The landmark tools, in menu order.
constexpr int kLandmarkTools[] = {1, 2, 3, 4};
// One entry of a selection: the item code that is handed to the selection set, and the text it is
// built with.
struct LabelledItem {
    int item;
    const char* label;
};

// The item code is the pixel limit itself, so 768 both selects and means 768 pixels; the last
// entry puts a limit of 32768 behind the words "Full resolution".
const LabelledItem kResampleCutoffItems[] = {
    {256, "256 pixels"},   {512, "512 pixels"},   {768, "768 pixels"},       {1024, "1024 pixels"},
    {1280, "1280 pixels"}, {1536, "1536 pixels"}, {32768, "Full resolution"},
};

// The metric units, then after a separator the imperial ones (item -1).
const LabelledItem kLengthUnitItems[] = {
    {1, "Micrometers"}, {2, "Millimeters"}, {3, "Centimeters"}, {5, "Meters"}, {8, "Kilometers"},
    {-1, nullptr},      {9, "Inches"},      {10, "Feet"},       {12, "Miles"},
};

// The item is a position and not a percentage: 25% is item 3. The specimen menu and the toolbar
// both walk this table, and kOpacityTexts in the menu texts uses the same codes, so the two tables
// have to change together.
const LabelledItem kOpacityItems[] = {{0, "100%"}, {1, "75%"}, {2, "50%"}, {3, "25%"}};

// A builder's success flag: each append runs only while every earlier one succeeded.
class Appends {
public:
    // The callable is run at once and not stored, which is why the builders can pass lambdas that
    // capture loop variables and locals by reference.
    template <typename Append>
    void operator()(Append&& append)
    {
        // Once an append has returned false nothing sets the flag back, so the remaining entries
        // are skipped and the builder ends up returning false.
        if (m_succeeded)
            m_succeeded = append();
    }
    bool Succeeded() const { return m_succeeded; }

private:
    bool m_succeeded = true;
};

// The units submenu over the set: each unit a toggle of its code, with its label as help text.
bool AddLengthUnitsMenu(Menu& menu, const Tessarin::Type::SelectionSet& set, const char* title)
{
    // The entries are gathered in a menu of their own and hung under the caller's menu as the last
    // step, so a failed entry leaves the caller's menu without the submenu.
    Menu units;
    Appends appends;
    for (const LabelledItem& unit : kLengthUnitItems) {
        // The null label marks the separator; the item code of -1 is not looked at.
        if (unit.label == nullptr)
            appends([&] { return units.AddSeparator(units.GetRootID()); });
        else
            appends([&] { return units.AddSelectionItem(units.GetRootID(), unit.item, set, unit.label, unit.label); });
    }
    // Being part of the same chain, this step runs only if all units and the separator went in,
    // and its own result becomes the return value.
    appends([&] { return menu.AddSubmenu(menu.GetRootID(), title, units); });
    return appends.Succeeded();
}

// Null when there is no application, since a dynamic_cast of a null pointer gives null, and also
// when the application does not implement the multiple-documents interface.
Tessarin::App::IMultipleDocuments* RunningMultipleDocuments()
{
    return dynamic_cast<Tessarin::App::IMultipleDocuments*>(Tessarin::App::IApp::GetApplication());
}

}  // namespace

// The position of a path is its ToolbarImage value, for example 14 for the patch arrow, which
// comes from the Images folder while the others come from Icons. A path left out of the list would
// leave a null pointer at the end of the array.
const char* const MainWorkflow::kToolbarImagePaths[kNumberOfToolbarImages] = {
    "//Resources/Icons/SinglePointIcon.png",
    "//Resources/Icons/CurveIcon.png",
    "//Resources/Icons/PatchIcon.png",
    "//Resources/Icons/LMEditIcon.png",
    "//Resources/Icons/LengthIcon.png",
    "//Resources/Icons/AngleIcon.png",
    "//Resources/Icons/PlaneIcon.png",
    "//Resources/Icons/UseLightingIcon.png",
    "//Resources/Icons/ShowVolumeIcon.png",
    "//Resources/Icons/ShowSurfaceIcon.png",
    "//Resources/Icons/ShowLandmarksIcon.png",
    "//Resources/Icons/ShowSemiLandmarksIcon.png",
    "//Resources/Icons/ShowBoundsIcon.png",
    "//Resources/Icons/BlackWhiteBackgroundIcon.png",
    "//Resources/Images/PatchArrow.png",
    "//Resources/Icons/JoinLMIcon.png",
    "//Resources/Icons/SplitLMIcon.png",
    "//Resources/Icons/LandmarkSmaller.png",
    "//Resources/Icons/LandmarkBigger.png",
    "//Resources/Icons/UnpinIcon.png",
    "//Resources/Icons/ShowSemiLandmarksFlagIcon.png",
};

// Each index from 0 to 20 occurs once, with 19 and 20 taken right after 3. A new picture needs its
// index here too: a missing entry would be filled with 0, so picture 0 would load twice and the
// new one not at all.
const int MainWorkflow::kToolbarImageLoadOrder[kNumberOfToolbarImages] = {0, 1, 2, 3, 19, 20, 4, 5, 6, 7, 8,
                                                                          9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// Nothing is returned, so BuildFileMenu calls this outside its chain of appends and its own result
// does not depend on this submenu.
void AddResampleCutoffMenu(Menu& menu)
{
    Menu cutoffs;
    for (const LabelledItem& cutoff : kResampleCutoffItems)
        cutoffs.AddSelectionItem(cutoffs.GetRootID(), cutoff.item, SelectionSet_ViewOptions::ResampleCutoff(),
                                 cutoff.label, cutoff.label);
    menu.AddSubmenu(menu.GetRootID(), "Limit Surface Extraction Resolution To", cutoffs);
}

// Toggles the unit in the scan's own set. The codes are the same as in the display units menu, so
// 2 is millimeters in both, but each menu changes its own selection.
bool MainWorkflow::AddSpecimenUnitsMenu(Menu& menu)
{
    return AddLengthUnitsMenu(menu, SelectionSet_Scan::LengthUnits(), "&Specimen Units (per the file)");
}

// Toggles the preferred unit among the view options and leaves the specimen's unit alone.
bool MainWorkflow::AddDisplayUnitsMenu(Menu& menu)
{
    return AddLengthUnitsMenu(menu, SelectionSet_ViewOptions::PreferredLengthUnits(), "&Display Units");
}

// Turns a white icon background into a see-through one by clearing the alpha in place. An image
// without rows or columns is left as it is, and a second run finds nothing more to change.
void MainWorkflow::MakeWhiteTransparent(Image2DRgba& image)
{
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        Image2DRgba::Pixel* row = image.GetRow(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            Image2DRgba::Pixel& pixel = row[x];
            // Only fully opaque, pure white matches: (255, 255, 255, 255) becomes (255, 255, 255,
            // 0), while (254, 255, 255, 255) stays. Near-white pixels at the smoothed edge of a
            // drawing therefore remain visible, and white inside the drawing is cleared along with
            // the background.
            if (pixel.red == 255 && pixel.green == 255 && pixel.blue == 255 && pixel.alpha == 255)
                pixel.alpha = 0;
        }
    }
}

// The pointer is to a member that BuildMenuBar empties and refills, so it stays the same across
// rebuilds and is valid as long as the workflow lives.
Tessarin::UI::Menu* MainWorkflow::GetMenu()
{
    return &m_menu;
}

// As with the menu, callers get the address of the member that BuildToolbar refills in place.
Tessarin::UI::ToolbarItems* MainWorkflow::GetToolbar()
{
    return &m_toolbarItems;
}

// Rebuilds the whole bar from empty, so it can be called again without doubling the menus. A
// builder that fails costs only its own menu; the result is true either way. The pictures passed
// along come from m_toolbarImages, which LoadToolbarImages fills when BuildToolbar runs.
bool MainWorkflow::BuildMenuBar()
{
    // One menu is reused for all titles. This works because every builder clears it before adding
    // its own entries.
    Menu scratch;
    m_menu.Clear();
    // The builder call is the first argument, so it has finished filling scratch before this body
    // runs and attaches it under the title.
    const auto addWhenBuilt = [&](bool built, const char* title) {
        if (built)
            m_menu.AddSubmenu(m_menu.GetRootID(), title, scratch);
    };
    addWhenBuilt(BuildFileMenu(scratch), "&File");
    addWhenBuilt(BuildEditMenu(scratch), "&Edit");
    addWhenBuilt(BuildViewMenu(scratch), "&View");
    // BuildWindowMenu passes this same pointer on to its document entry, so the menu is built only
    // for an application that has the interface.
    if (RunningMultipleDocuments() != nullptr)
        addWhenBuilt(BuildWindowMenu(scratch), "&Window");
    addWhenBuilt(BuildHelpMenu(scratch), "&Help");
    return true;
}

bool MainWorkflow::BuildWindowMenu(Menu& menu)
{
    menu.Clear();
    const int32_t root = menu.GetRootID();
    Appends appends;
    appends([&] { return menu.AddCommand(root, Command_App::IMultipleDocuments::WindowCascade()); });
    appends([&] { return menu.AddCommand(root, Command_App::IMultipleDocuments::WindowTile()); });
    appends([&] { return menu.AddSeparator(root); });
    // The application is looked up a second time here; BuildMenuBar has already checked that the
    // result is not null.
    menu.AddCustom(root, SelectionSet_App::IMultipleDocuments::Document(), RunningMultipleDocuments());
    return appends.Succeeded();
}

// Like the other builders, it clears the menu it is given, adds entries in display order and
// returns false as soon as one chained append has failed, upon which BuildMenuBar leaves the menu
// out.
bool MainWorkflow::BuildFileMenu(Menu& menu)
{
    menu.Clear();
    const int32_t root = menu.GetRootID();
    Appends appends;
    appends([&] { return menu.AddCommand(root, Command_Workflow::AppWorkflow::FileSave()); });
    appends([&] { return menu.AddCommand(root, Command_Workflow::AppWorkflow::FileSaveAll()); });
    appends([&] { return menu.AddCommand(root, Command_OrbelleSource::CloseSpecimen()); });
    appends([&] { return menu.AddSeparator(root); });
    AddResampleCutoffMenu(menu);
    appends([&] { return menu.AddSeparator(root); });
    appends([&] { return menu.AddCommand(root, Command_Workflow::AppWorkflow::FileExit()); });
    return appends.Succeeded();
}

bool MainWorkflow::BuildEditMenu(Menu& menu)
{
    menu.Clear();
    const int32_t root = menu.GetRootID();
    Appends appends;
    appends([&] { return menu.AddCommand(root, Command_Workflow::AppWorkflow::EditUndo()); });
    appends([&] { return menu.AddCommand(root, Command_Workflow::AppWorkflow::EditRedo()); });
    appends([&] { return menu.AddSeparator(root); });
    // The tools show the texts of the menu information; they are made without any.
    for (int tool : kLandmarkTools)
        appends([&] {
            // Tools count from 1 and pictures from 0, hence the - 1: tool 1 takes picture 0
            // (single point) and tool 4 takes picture 3 (edit landmarks).
            return menu.AddSelectionItem(root, tool, SelectionSet_MainWorkflow::LandmarkEditMode(), "", "",
                                         m_toolbarImages[kSinglePointImage + tool - 1]);
        });
    appends([&] { return menu.AddSeparator(root); });
    appends([&] { return menu.AddCommand(root, Command_MainWorkflow::AddLength(), m_toolbarImages[kLengthImage]); });
    appends([&] { return menu.AddCommand(root, Command_MainWorkflow::AddAngle(), m_toolbarImages[kAngleImage]); });
    appends([&] { return menu.AddCommand(root, Command_MainWorkflow::AddPlane(), m_toolbarImages[kPlaneImage]); });
    appends([&] { return menu.AddSeparator(root); });
    appends([&] {
        return menu.AddCommand(root, Command_MainWorkflow::CombineLandmarks(), m_toolbarImages[kJoinImage]);
    });
    appends([&] {
        return menu.AddCommand(root, Command_MainWorkflow::SplitPrimitives(), m_toolbarImages[kSplitImage]);
    });
    appends([&] { return menu.AddCommand(root, Command_MainWorkflow::UnPinLandmark()); });
    return appends.Succeeded();
}

// Mixes two ways of handling failure: the Specimen and Reset submenus are simply left out when
// their builders fail, while a failed entry or units submenu makes the whole View menu fail.
bool MainWorkflow::BuildViewMenu(Menu& menu)
{
    // Holds the Specimen submenu first and the Reset submenu later. It must be a different menu
    // from the one passed in, which is being filled at the same time.
    Menu scratch;
    menu.Clear();
    const int32_t root = menu.GetRootID();
    Appends appends;
    if (BuildSpecimenMenu(scratch))
        menu.AddSubmenu(root, "&Specimen", scratch);
    appends([&] { return menu.AddSeparator(root); });
    // Pointers avoid copying the pictures into the table, and null marks an option that has none.
    // The order here is the order in the menu.
    const std::pair<int, const Image2DRgba*> options[] = {
        {kLandmarkPointsOption, &m_toolbarImages[kShowLandmarksImage]},
        {kSemiLandmarkPointsOption, &m_toolbarImages[kShowSemiLandmarksImage]},
        {kOtherSurfacesOption, nullptr},
        {kDirectionArrowsOption, &m_toolbarImages[kPatchArrowImage]},
        {kBoundingBoxOption, &m_toolbarImages[kShowBoundsImage]},
        {kBlackBackgroundOption, &m_toolbarImages[kBackgroundImage]},
        {kAnonymousOption, nullptr},
    };
    for (const auto& [option, icon] : options)
        appends([&] {
            // The conditional yields a temporary image, either a copy of the icon or an empty one,
            // which lives until the call has returned.
            return menu.AddSelectionItem(root, option, SelectionSet_ViewOptions::ViewOptions(), "", "",
                                         icon != nullptr ? *icon : Image2DRgba());
        });
    // The separator belongs to the submenu and is added only along with it, so a failed Reset menu
    // does not leave two separators in a row.
    if (BuildResetMenu(scratch)) {
        appends([&] { return menu.AddSeparator(root); });
        menu.AddSubmenu(root, "&Reset", scratch);
    }
    appends([&] { return menu.AddSeparator(root); });
    // If the specimen units fail, the display units are not tried and the View menu returns false.
    appends([&] { return AddSpecimenUnitsMenu(menu); });
    appends([&] { return AddDisplayUnitsMenu(menu); });
    return appends.Succeeded();
}

// The four view options and the opacity choices sit side by side in one menu, but the options come
// from the ViewOptions set and the opacities from a set of their own.
bool MainWorkflow::BuildSpecimenMenu(Menu& menu)
{
    menu.Clear();
    const int32_t root = menu.GetRootID();
    const Tessarin::Type::SelectionSet options = SelectionSet_ViewOptions::ViewOptions();
    Appends appends;
    appends([&] {
        return menu.AddSelectionItem(root, kUseLightingOption, options, "", "", m_toolbarImages[kUseLightingImage]);
    });
    appends([&] {
        return menu.AddSelectionItem(root, kShowVolumeOption, options, "", "", m_toolbarImages[kShowVolumeImage]);
    });
    appends([&] {
        // Natural color has no picture of its own and shares the volume's.
        return menu.AddSelectionItem(root, kNaturalColorOption, options, "", "", m_toolbarImages[kShowVolumeImage]);
    });
    appends([&] { return menu.AddSeparator(root); });
    appends([&] {
        return menu.AddSelectionItem(root, kShowSurfaceOption, options, "", "", m_toolbarImages[kShowSurfaceImage]);
    });
    // All four opacities carry the surface picture, because it is the surface whose opacity they
    // set; here they differ by label alone.
    for (const LabelledItem& opacity : kOpacityItems)
        appends([&] {
            return menu.AddSelectionItem(root, opacity.item, SelectionSet_ViewOptions::Opacity(), opacity.label, "",
                                         m_toolbarImages[kShowSurfaceImage]);
        });
    return appends.Succeeded();
}

bool MainWorkflow::BuildResetMenu(Menu& menu)
{
    menu.Clear();
    const int32_t root = menu.GetRootID();
    Appends appends;
    // The braced list of command ids lives until the loop ends, so the references to its elements
    // stay valid inside the appends.
    for (const Tessarin::Type::CommandID& reset :
         {Command_MainWorkflow::Reset3DView(), Command_MainWorkflow::ResetXYView(), Command_MainWorkflow::ResetXZView(),
          Command_MainWorkflow::ResetZYView()})
        appends([&] { return menu.AddCommand(root, reset); });
    return appends.Succeeded();
}

// None of these commands is in the table of GetCommandMenuInformation, so their texts are looked
// up through the base class.
bool MainWorkflow::BuildHelpMenu(Menu& menu)
{
    menu.Clear();
    const int32_t root = menu.GetRootID();
    Appends appends;
    appends([&] { return menu.AddCommand(root, Command_MainWorkflow::HelpCheckForUpdates()); });
    appends([&] { return menu.AddCommand(root, Command_MainWorkflow::HelpUserManual()); });
    appends([&] { return menu.AddSeparator(root); });
    appends([&] { return menu.AddCommand(root, Command_MainWorkflow::SystemResources()); });
    appends([&] { return menu.AddSeparator(root); });
    appends([&] { return menu.AddCommand(root, Command_Workflow::AppWorkflow::HelpAbout()); });
    return appends.Succeeded();
}

// Fills m_toolbarImages from the resources. It has to run before the toolbar items are added,
// since they are given these pictures.
void MainWorkflow::LoadToolbarImages()
{
    Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication();
    // Without an application nothing is loaded and the pictures keep whatever they held; the step
    // below still runs on them.
    if (application != nullptr)
        for (int index : kToolbarImageLoadOrder)
            application->GetResources().LoadThroughTempFile(Tessarin::Tools::FilePath(kToolbarImagePaths[index]),
                                                            m_toolbarImages[index]);
    // Must come after loading, which would otherwise bring the white background back. Only these
    // three pictures are treated; the others are used as they were loaded.
    for (int index : {kShowVolumeImage, kShowSurfaceImage, kShowBoundsImage})
        MakeWhiteTransparent(m_toolbarImages[index]);
}

// Loads the pictures, empties the old items and adds the new ones from left to right. The three
// small helpers all feed one Appends, so the first failure stops every later helper call.
bool MainWorkflow::BuildToolbar()
{
    LoadToolbarImages();
    m_toolbarItems.clear();
    const Tessarin::Type::SelectionSet tools = SelectionSet_MainWorkflow::LandmarkEditMode();
    const Tessarin::Type::SelectionSet options = SelectionSet_ViewOptions::ViewOptions();
    Tessarin::UI::ToolbarItems& items = m_toolbarItems;
    Appends appends;
    const auto command = [&](const Tessarin::Type::CommandID& id, const Image2DRgba& icon) {
        appends([&] { return items.AddCommand(id, icon); });
    };
    const auto selection = [&](const Tessarin::Type::SelectionSet& set, int item, const char* text,
                               const Image2DRgba& icon) {
        appends([&] { return items.AddSelectionItem(item, set, text, "", icon); });
    };
    const auto separator = [&] { appends([&] { return items.AddSeparator(); }); };
    // An empty picture for items that are given none.
    const Image2DRgba none;

    command(Command_Workflow::AppWorkflow::FileSave(), none);
    command(Command_Workflow::AppWorkflow::EditUndo(), none);
    command(Command_Workflow::AppWorkflow::EditRedo(), none);
    separator();
    for (int tool : kLandmarkTools)
        selection(tools, tool, "", m_toolbarImages[kSinglePointImage + tool - 1]);
    separator();
    command(Command_MainWorkflow::AddLength(), m_toolbarImages[kLengthImage]);
    command(Command_MainWorkflow::AddAngle(), m_toolbarImages[kAngleImage]);
    command(Command_MainWorkflow::AddPlane(), m_toolbarImages[kPlaneImage]);
    separator();
    command(Command_MainWorkflow::CombineLandmarks(), m_toolbarImages[kJoinImage]);
    command(Command_MainWorkflow::SplitPrimitives(), m_toolbarImages[kSplitImage]);
    command(Command_MainWorkflow::UnPinLandmark(), m_toolbarImages[kUnpinImage]);
    separator();
    selection(options, kUseLightingOption, "", m_toolbarImages[kUseLightingImage]);
    selection(options, kShowVolumeOption, "", m_toolbarImages[kShowVolumeImage]);
    selection(options, kShowSurfaceOption, "", m_toolbarImages[kShowSurfaceImage]);
    separator();
    // The two landmark size commands are offered in the toolbar but in none of the menus built
    // above.
    command(Command_MainWorkflow::DecreaseLandmarkSize(), m_toolbarImages[kLandmarkSmallerImage]);
    command(Command_MainWorkflow::IncreaseLandmarkSize(), m_toolbarImages[kLandmarkBiggerImage]);
    // Here the opacities get their label and no picture, where the specimen menu gives them both.
    for (const LabelledItem& opacity : kOpacityItems)
        selection(SelectionSet_ViewOptions::Opacity(), opacity.item, opacity.label, none);
    selection(options, kLandmarkPointsOption, "", m_toolbarImages[kShowLandmarksImage]);
    selection(options, kSemiLandmarkPointsOption, "", m_toolbarImages[kShowSemiLandmarksImage]);
    // The semi-landmark labels can be switched from the toolbar but not from the View menu, while
    // natural color, other surfaces and anonymous are in the menus only.
    selection(options, kSemiLandmarkLabelsOption, "", m_toolbarImages[kSemiLandmarkLabelsImage]);
    selection(options, kDirectionArrowsOption, "", m_toolbarImages[kPatchArrowImage]);
    selection(options, kBoundingBoxOption, "", m_toolbarImages[kShowBoundsImage]);
    selection(options, kBlackBackgroundOption, "", m_toolbarImages[kBackgroundImage]);
    separator();

    // This call stands outside the chain, so the font size items are added even if an earlier
    // append failed, and they do not affect the result.
    Tessarin::UI::PivraFontSize::AddToolbarItems(items);
    items.SetPlacement(0, 1, &m_source);
    return appends.Succeeded();
}
