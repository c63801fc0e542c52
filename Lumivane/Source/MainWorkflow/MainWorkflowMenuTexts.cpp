// The texts that the main screen's menu entries and toolbar buttons show in place of the ones they were built with.
#include "MainWorkflow/MainWorkflow.h"

#include "Scan/ScanIdentifiers.h"

#include "Tools/Box3D.h"
#include "Tools/StringUtilities.h"
#include "Tools/UnitsOfMeasure.h"

#include <string>


using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::MenuInformation;

namespace {

// The texts for one item of a selection set, found by the item code. Codes are unique only within
// a set, so each set has its own table.
struct ItemTexts {
    int item;
    const char* label;
    const char* help;
};

// The codes are those of kLandmarkTools. The builders create these entries with empty texts, so a
// tool added there without a row here would have no text from this table.
const ItemTexts kLandmarkToolTexts[] = {
    {1, "Add Single Landmark Point", "Add a single landmark point by shift-left-click"},
    {2, "Add Curve", "Adds a curve from three landmark points"},
    {3, "Add Patch", "Adds a 3x3 grid around the point when you shift-left-click on the surface; then drag its points into place"},
    {4, "Edit Landmarks", "Select landmark points, delete them, or add length, angle, or plane primitives: click the landmarks or "
     "their numbered badges in order, and each badge takes the colour of its place, red, white, blue, green"},
};

// The codes are written as plain numbers and have to equal the option constants, such as
// kBoundingBoxOption, with which the menus and the toolbar are built; a changed constant would
// silently lose its texts or pick up another option's.
const ItemTexts kViewOptionTexts[] = {
    {2, "Show bounding box", "Show the bounding box in the 3D view"},
    {3, "Use black background", "Use a black background"},
    {101, "Show Volume", "Renders the semi-transparent volume in the 3D view"},
    {102, "Use Lighting", "Uses lighting when rendering the semi-transparent volume in the 3D view"},
    {103, "Show Surface", "Renders the surface in the 3D view"},
    {104, "Show Crop Lines", "Enables cropping in the slice windows and show the cropped data in the 3D view"},
    {105, "Show Landmark Points", "Shows the landmark points"},
    {106, "Show Semi-landmark Points", "Shows the semi-landmark points in the 3D view"},
    {107, "Show Semi-landmark Labels", "Shows the semi-landmark labels in the 3D view"},
    {108, "Show Curve/Patch Direction Arrows", "Shows the direction arrows for curves/patches in the 3D view"},
    {109, "Use Natural Color", "Render using the natural color stored in the specimen file"},
    {110, "Anonymous", "Remove patient name from user interface to make it anonymous"},
    {111, "Show primitives from other surfaces", "Show primitives from other surfaces"},
};

// The opacity items also repeat their label as the third text.
const ItemTexts kOpacityTexts[] = {
    {0, "100%", "Render the surface at 100% opacity"},
    {1, "75%", "Render the surface at 75% opacity"},
    {2, "50%", "Render the surface at 50% opacity"},
    {3, "25%", "Render the surface at 25% opacity"},
};

// Overwrites all three texts. Leaving out the third one clears it, so nothing remains from an
// earlier use of the same information object.
void SetTexts(MenuInformation& information, const std::string& label, const std::string& help,
              const std::string& third = std::string())
{
    information.label = label;
    information.helpText = help;
    information.thirdText = third;
}

// Writes the item's texts when the table has them; an item it lacks leaves the caller's texts as they were.
template <size_t N>
void SetItemTexts(const ItemTexts (&table)[N], int item, MenuInformation& information, bool repeatLabel = false)
{
    // The table's size is deduced from the array, so rows can be added freely. The first row with
    // the item wins.
    for (const ItemTexts& entry : table)
        if (entry.item == item) {
            // For opacity item 2 with repeatLabel set this gives the label "50%", its help text
            // and "50%" again as the third text.
            SetTexts(information, entry.label, entry.help, repeatLabel ? entry.label : "");
            return;
        }
}

// "Millimeters (mm)"
std::string LengthUnitLabel(int code)
{
    // The item codes in the unit menus are cast straight to the enumeration, so they must be its
    // values.
    const auto unit = static_cast<Tessarin::Tools::LengthUnit>(code);
    // The strings behind the c_str() pointers are temporaries that live until the whole expression
    // is done, which covers the formatting call.
    return Tessarin::Tools::FormatToString("%s (%s)", Tessarin::Tools::GetLengthUnitName(unit, true).c_str(),
                                           Tessarin::Tools::GetLengthUnitAbbreviation(unit).c_str());
}

// The help text is made from the label, so "Millimeters (mm)" gives "Show length labels in
// Millimeters (mm)".
void SetLengthUnitTexts(MenuInformation& information, const std::string& label)
{
    SetTexts(information, label, Tessarin::Tools::FormatToString("Show length labels in %s", label.c_str()));
}

// The key is a command id obtained from a function call, so unlike the item tables this one is
// filled at run time.
struct CommandTexts {
    CommandID id;
    const char* label;
    const char* help;
};

}  // namespace

// Answers for the commands listed here and passes the rest, such as saving, undo and the view
// resets, to the base class.
bool MainWorkflow::GetCommandMenuInformation(const CommandID& id, MenuInformation& information)
{
    // Being static, the table is built on the first call and then kept, so a refresh of the window
    // does not build it again for each entry.
    static const CommandTexts texts[] = {
        {Command_MainWorkflow::AddLength(), "Add length", "Add a length primitive between the two selected points"},
        {Command_MainWorkflow::AddAngle(), "Add angle",
         "Add an angle primitive between the three selected points (or two selected planes)"},
        {Command_MainWorkflow::AddPlane(), "Add plane",
         "Add a plane primitive defined by the three (or four) selected points"},
        {Command_MainWorkflow::CombineLandmarks(), "Combine Landmarks",
         "Combine Red and White landmarks to the Red mark's position"},
        {Command_MainWorkflow::SplitPrimitives(), "Split Primitives", "Split primitives sharing a landmark"},
        {Command_MainWorkflow::DecreaseLandmarkSize(), "Decrease Landmark Size", "Decrease Landmark Size"},
        {Command_MainWorkflow::IncreaseLandmarkSize(), "Increase Landmark Size", "Increase Landmark Size"},
        {Command_MainWorkflow::UnPinLandmark(), "Unpin Patch Control Point",
         "Unpin the selected patch control point so it can be determined automatically"},
    };
    for (const CommandTexts& entry : texts)
        if (entry.id == id) {
            SetTexts(information, entry.label, entry.help);
            return true;
        }
    return MainWorkflowBase::GetCommandMenuInformation(id, information);
}

// Tells from the set which texts apply and then looks up or composes them for the item. A set
// handled here returns true even when its table lacks the item, in which case the information
// stays as the caller passed it in.
bool MainWorkflow::GetSelectionMenuInformation(const SelectionSet& set, int item, MenuInformation& information)
{
    if (set == SelectionSet_MainWorkflow::LandmarkEditMode()) {
        SetItemTexts(kLandmarkToolTexts, item, information);
        return true;
    }
    if (set == SelectionSet_ViewOptions::ViewOptions()) {
        SetItemTexts(kViewOptionTexts, item, information);
        return true;
    }
    if (set == SelectionSet_ViewOptions::PreferredLengthUnits()) {
        // No table is needed: the label is composed from the unit's name and abbreviation.
        SetLengthUnitTexts(information, LengthUnitLabel(item));
        return true;
    }
    if (set == SelectionSet_Scan::LengthUnits()) {
        // The specimen's own unit carries the size of its data in that unit.
        Tessarin::Tools::Box3D<float> bounds(0, 0, 0, 0, 0, 0);
        // The box starts at zero size, so it holds defined values before the source fills it in.
        m_source.GetDataBounds(bounds, *this);
        const int selected = GetSelection(SelectionSet_Scan::LengthUnits());
        std::string label = LengthUnitLabel(item);
        // Only the selected unit gets the size, and only when there is a volume or surface to
        // measure. With millimeters selected and a size of 12.5 by 8 by 3.256, its label becomes
        // "Millimeters (mm)", a tab and "[12.50 8.00 3.26]"; the other units show just name and
        // abbreviation.
        if (HasVolumeOrSurface(m_source, *this) && item == selected)
            label += Tessarin::Tools::FormatToString("\t[%1.2f %1.2f %1.2f]", bounds.size.x, bounds.size.y,
                                                     bounds.size.z);
        SetLengthUnitTexts(information, label);
        return true;
    }
    if (set == SelectionSet_ViewOptions::Opacity()) {
        SetItemTexts(kOpacityTexts, item, information, true);
        return true;
    }
    // Other sets, among them the resolution limit of the File menu, are left to the base class.
    return MainWorkflowBase::GetSelectionMenuInformation(set, item, information);
}
