/*
 * Runs the window in which a user picks image files, puts them in order and saves them as a stack
 * with a name, spacings, units and a file format. Buttons arrive as commands in OnCommand, the
 * edit fields read and write through Get and Set, and the lists draw their items from
 * GetSelectionItems. The order of m_imageFiles is the order of the stack, and a change to it is
 * passed on by AnnounceImageList. Save checks the input and submits a command to the parent;
 * SaveStackInfo turns the same state into a path and an ImageStackInfo.
 */
#include "Tellarion/ImageStackWorkflow.h"

#include "Tools/PictureSize.h"
#include "Tools/StringUtilities.h"
#include "Tools/TiffStackFile.h"
#include "Tools/UnitsOfMeasure.h"
#include "UI/CommonDialogs.h"
#include "UI/IControl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace Tessarin::Tellarion {

namespace {

const char* const kNoImagesInStack = "Error: No images in stack";
const char* const kEnterStackName = "Enter a name in \"Stack Properties\"";
const char* const kDefaultStackExtension = ".isi";

// Unit codes offered, micrometres to miles; pixels are no length a stack can be measured in.
constexpr int kFirstStackUnit = 1;
constexpr int kLastStackUnit = 12;
constexpr int kDefaultStackUnit = 2;

// Ids of the image entries, one counter for the program's life.
int32_t g_lastImageFileEntryID = 0;

// The name becomes a file name beside the images: nothing that leaves their folder or hides in a listing.
bool IsUsableStackName(const std::string& name)
{
    // Two dots in a row are refused anywhere in the name, so "a..b" fails as well.
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    // Bytes from 0x80 up pass, which allows names in UTF-8. Without the cast they would be
    // negative where char is signed, and would count as control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

// A spacing as typed, blanks around it allowed, in any locale; false unless it is a finite number above 0.
bool ReadStackSpacing(const std::string& text, float& value)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    float read = 0;
    // std::from_chars skips no leading blanks, hence the trimming above, and it ignores the
    // locale. "0,5" and "0.5mm" are refused because reading stops before the end. It does accept
    // "inf" and "nan", which is why the value is also tested for being finite.
    const auto [stop, error] = std::from_chars(begin, end, read);
    if (error != std::errc() || stop != end || !std::isfinite(read) || read <= 0)
        return false;
    // Written only on success, so a refused text leaves the caller's value as it was; Set relies
    // on this.
    value = read;
    return true;
}

// Every image must be a regular file that reads as a picture of the first one's size: a damaged, vanished or
// mismatched slice is named now, before anything is written, rather than when the stack is opened.
bool CheckStackImages(const std::vector<ImageStackWorkflow::ImageFileEntry>& entries, std::string& problem)
{
    // A width of 0 stands for no image measured yet. The first image fixes the size, and the
    // others are compared with it.
    int32_t firstWidth = 0;
    int32_t firstHeight = 0;
    for (const ImageStackWorkflow::ImageFileEntry& entry : entries) {
        const std::string text = entry.GetPath().GetFullPath();
        std::error_code error;
        int32_t width = 0;
        int32_t height = 0;
        // The overload with an error code reports a missing or unreachable file as false instead
        // of throwing, so it ends in the same message as an unreadable picture.
        if (!std::filesystem::is_regular_file(text, error) ||
            !Tools::ReadPictureSize(entry.GetPath(), width, height)) {
            problem = Tools::FormatToString("Could not read image file: %s", text.c_str());
            return false;
        }
        if (firstWidth == 0) {
            firstWidth = width;
            firstHeight = height;
        } else if (width != firstWidth || height != firstHeight) {
            problem = Tools::FormatToString("Image file %s is %i x %i pixels, the first image %i x %i", text.c_str(),
                                            width, height, firstWidth, firstHeight);
            return false;
        }
    }
    return true;
}

// The chosen TIFF files whose samples are floating-point numbers, which a stack does not read: told as they are
// chosen rather than when the saved stack fails to open. Empty when there are none.
std::string FloatingPointTiffs(const std::vector<Tools::FilePath>& chosen)
{
    std::vector<std::string> refused;
    for (const Tools::FilePath& path : chosen) {
        const std::string extension = path.GetExtension();
        // Only the extension decides which files are opened here, in upper or lower case; other
        // formats pass unexamined.
        if (!Tools::EqualsIgnoreCase(extension, ".tif") && !Tools::EqualsIgnoreCase(extension, ".tiff"))
            continue;
        Tools::TiffStackFile file;
        // A file that cannot be opened is not reported at this point. CheckStackImages names
        // unreadable files when the stack is saved.
        if (file.OpenForRead(path) && file.HoldsFloatingPointSamples())
            refused.push_back(path.GetFullPath());
    }
    if (refused.empty())
        return std::string();
    // The verb goes with the count, since the shared ending follows directly: one file "holds",
    // while three give "3 of the chosen TIFF files, the first ..., hold".
    const std::string which = refused.size() == 1
                                  ? "The TIFF file " + refused.front() + " holds"
                                  : Tools::FormatToString("%zu of the chosen TIFF files, the first %s, hold",
                                                          refused.size(), refused.front().c_str());
    return which + " floating-point samples, which are not read: an image stack takes TIFF images of 8-bit or "
                   "16-bit integer samples or of 8-bit colour.";
}

}  // namespace

// The counter is raised before it is used, so the first id is 1. The id belongs to the entry and
// not to its place in the list, and choosing the same file again gives a new one.
ImageStackWorkflow::ImageFileEntry::ImageFileEntry(const Tools::FilePath& path)
    : m_path(path), m_id(++g_lastImageFileEntryID)
{
}

ImageStackWorkflow::ImageStackWorkflow() = default;

ImageStackWorkflow::~ImageStackWorkflow() = default;

// Gives null when there is no parent or when it does not implement the host interface, so callers
// have to test the result.
IImageStackHost* ImageStackWorkflow::GetHost() const
{
    return dynamic_cast<IImageStackHost*>(m_parent);
}

bool ImageStackWorkflow::BuildLayout(UI::IWindow* window)
{
    if (!ImageStackBase::BuildLayout(window))
        return false;
    // The list is rebuilt each time the window is laid out, otherwise the formats would pile up. A
    // position in it serves as the item number in StackSaveOptions, so the order matters.
    m_saveFormats.clear();
    m_saveFormats.emplace_back("Quillomere Files (*.qlmr)", "*.qlmr");
    if (IImageStackHost* host = GetHost())
        host->AddStackSaveFormats(m_saveFormats);
    m_window = window;

    for (const Type::BaseID& id :
         {Datum_ImageStackWorkflow::ImageName(), Datum_ImageStackWorkflow::ImageList(),
          Datum_ImageStackWorkflow::PixelSpacingX(), Datum_ImageStackWorkflow::PixelSpacingY(),
          Datum_ImageStackWorkflow::SliceSpacing()})
        Workflow::DataContext::CreateConnectionPoint(id).IsTrue();
    // A set made by an earlier showing keeps what the user chose.
    const std::pair<Type::SelectionSet, int> sets[] = {
        {SelectionSet_ImageStackWorkflow::ImageFiles(), -1},
        {SelectionSet_ImageStackWorkflow::ImageUnits(), kDefaultStackUnit},
        {SelectionSet_ImageStackWorkflow::StackSaveOptions(), 0},
    };
    for (const auto& [set, defaultItem] : sets)
        if (!HasSelectionSet(set))
            CreateSelectionSet(set, true, defaultItem, true, true).IsTrue();
    // Comes after the connection points and selection sets have been created, because the controls
    // are bound to them by id.
    BindControls();
    return true;
}

// Ties each control to this object in one of three ways: buttons send a command, edit fields show
// and change a datum, and lists and combo boxes work on a selection set.
void ImageStackWorkflow::BindControls()
{
    using Flow = UI::IControl::ControlFlow;
    Workflow::DataContext* data = this;
    const Type::SelectionSet none;
    auto command = [&](UI::Button& button, const Type::CommandID& id) {
        Flow flow(this, data);
        flow.SetCommand(id, none);
        button.SetControlFlow(flow);
    };
    auto datum = [&](UI::Edit& edit, const Type::BaseID& id) {
        Flow flow(this, data);
        flow.SetData(this, id, none);
        edit.SetControlFlow(flow);
    };
    auto selection = [&](UI::IControl& control, const Type::SelectionSet& set, const Type::BaseID& items) {
        Flow flow(this, data);
        flow.SetSelection(this, set, none, items);
        control.SetControlFlow(flow);
    };

    command(m_butSelectImages, Command_ImageStackWorkflow::SelectImageFiles());
    command(m_butCancel, Command_ImageStackWorkflow::Cancel());
    command(m_butMoveUp, Command_ImageStackWorkflow::MoveUp());
    command(m_butSave, Command_ImageStackWorkflow::SaveStackInfo());
    command(m_butMoveDown, Command_ImageStackWorkflow::MoveDown());
    command(m_butReverse, Command_ImageStackWorkflow::ReverseStackOrder());
    selection(m_listImageFiles, SelectionSet_ImageStackWorkflow::ImageFiles(), Datum_ImageStackWorkflow::ImageList());
    datum(m_editName, Datum_ImageStackWorkflow::ImageName());
    datum(m_editPixelXSpacing, Datum_ImageStackWorkflow::PixelSpacingX());
    datum(m_editPixelYSpacing, Datum_ImageStackWorkflow::PixelSpacingY());
    datum(m_editSliceSpacing, Datum_ImageStackWorkflow::SliceSpacing());
    // The two combo boxes name no datum for their items, unlike the image list: units are fixed,
    // and the save formats are filled in before the controls are bound.
    selection(m_comboUnits, SelectionSet_ImageStackWorkflow::ImageUnits(), Type::BaseID());
    selection(m_comboSaveStackAs, SelectionSet_ImageStackWorkflow::StackSaveOptions(), Type::BaseID());

    // The buttons whose state follows the length of the list ask again when it changes.
    for (UI::Button* button : {&m_butMoveUp, &m_butSave, &m_butMoveDown, &m_butReverse}) {
        auto& listener = static_cast<Workflow::DataContextListener&>(*button);
        listener.SetContext(data);
        listener.ListenTo(Datum_ImageStackWorkflow::ImageList(), true, true).IsTrue();
    }
}

// Answers 1 when the command has something to work on and 2 when it has not: moving and reversing
// take two images, saving takes one. Move, Reverse and Save test the same limits again themselves.
int ImageStackWorkflow::GetCommandStateHook(const Type::CommandID& id)
{
    if (id == Command_ImageStackWorkflow::SelectImageFiles() || id == Command_ImageStackWorkflow::Cancel())
        return 1;
    if (id == Command_ImageStackWorkflow::MoveUp() || id == Command_ImageStackWorkflow::MoveDown() ||
        id == Command_ImageStackWorkflow::ReverseStackOrder())
        return m_imageFiles.size() >= 2 ? 1 : 2;
    if (id == Command_ImageStackWorkflow::SaveStackInfo())
        return m_imageFiles.empty() ? 2 : 1;
    return ImageStackBase::GetCommandStateHook(id);
}

// Up means towards the front of m_imageFiles, hence the step of -1. Commands that are not handled
// here go on to the base class.
void ImageStackWorkflow::OnCommand(const Type::CommandID& id)
{
    if (id == Command_ImageStackWorkflow::SelectImageFiles())
        SelectImageFiles();
    else if (id == Command_ImageStackWorkflow::Cancel())
        CloseWindow();
    else if (id == Command_ImageStackWorkflow::MoveUp())
        Move(-1);
    else if (id == Command_ImageStackWorkflow::MoveDown())
        Move(1);
    else if (id == Command_ImageStackWorkflow::ReverseStackOrder())
        Reverse();
    else if (id == Command_ImageStackWorkflow::SaveStackInfo())
        Save();
    else
        ImageStackBase::OnCommand(id);
}

int ImageStackWorkflow::GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag)
{
    if (set == SelectionSet_ImageStackWorkflow::ImageFiles() || set == SelectionSet_ImageStackWorkflow::ImageUnits() ||
        set == SelectionSet_ImageStackWorkflow::StackSaveOptions())
        return 1;
    return ImageStackBase::GetSelectionStateHook(set, item, flag);
}

// A new choice replaces the whole list instead of adding to it. The stack is then placed in the
// folder of the first image after sorting, under the name already entered. Cancelling the dialog,
// or choosing a file that is refused, leaves both the list and the path as they were.
void ImageStackWorkflow::SelectImageFiles()
{
    std::vector<Tools::FileFilter> filters = {
        {"Tag Image File Format (*.tif;*.tiff)", "*.tif;*.tiff"},
        {"JPEG Files (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
    };
    if (IImageStackHost* host = GetHost())
        host->AddImageFileFilters(filters);
    std::vector<Tools::FilePath> chosen;
    if (!UI::ShowFileDialog(true, true, filters, chosen, Tools::FilePath(), m_window) || chosen.empty())
        return;
    // The list stays as it was, so that nothing is saved that would not open.
    const std::string refused = FloatingPointTiffs(chosen);
    // One refused file rejects the whole choice, including the files that could have been used.
    if (!refused.empty()) {
        UI::ShowMessageBox(refused, m_window, UI::kButtonOk);
        return;
    }
    // Byte order of the whole path: upper case before lower, "Slice10" before "Slice9".
    std::sort(chosen.begin(), chosen.end(), [](const Tools::FilePath& a, const Tools::FilePath& b) {
        return a.GetFullPath() < b.GetFullPath();
    });
    m_imageFiles.clear();
    for (const Tools::FilePath& path : chosen)
        m_imageFiles.emplace_back(path);
    // A name typed earlier stays; read again as a path, a dot in it starts an extension.
    m_stackPath = Tools::FilePath(m_imageFiles.front().GetPath().GetFolder().GetFullPath() +
                                  m_stackPath.GetNameAndExtension());
    // Comes after the path is set, so that a listener finds the list and the path already in
    // agreement.
    AnnounceImageList();
}

void ImageStackWorkflow::Move(int step)
{
    if (m_imageFiles.size() < 2)
        return;
    // The selection holds the id of an entry, not its position. Without a selected image the
    // search below finds nothing and the order stays as it is.
    const int selected = GetSelection(SelectionSet_ImageStackWorkflow::ImageFiles());
    auto found = std::find_if(m_imageFiles.begin(), m_imageFiles.end(),
                              [&](const ImageFileEntry& entry) { return entry.GetID() == selected; });
    if (found == m_imageFiles.end())
        return;
    const auto index = found - m_imageFiles.begin();
    const auto other = index + step;
    // At either end nothing moves: with three images, index 0 and step -1 give -1, and index 2 and
    // step 1 give 3.
    if (other < 0 || other >= std::ssize(m_imageFiles))
        return;
    // Whole entries change places, ids included, so the moved image stays selected and pressing
    // the button again carries it further.
    std::swap(m_imageFiles[static_cast<size_t>(index)], m_imageFiles[static_cast<size_t>(other)]);
    AnnounceImageList();
}

void ImageStackWorkflow::Reverse()
{
    if (m_imageFiles.size() < 2)
        return;
    std::reverse(m_imageFiles.begin(), m_imageFiles.end());
    AnnounceImageList();
}

// The checks run from cheap to costly, and the images are read last. The first one that fails
// shows its message and returns, leaving the window open for the user to correct the input.
void ImageStackWorkflow::Save()
{
    if (m_imageFiles.empty()) {
        UI::ShowMessageBox(kNoImagesInStack, m_window, UI::kButtonOk);
        return;
    }
    if (!IsUsableStackName(m_stackPath.GetName())) {
        UI::ShowMessageBox(kEnterStackName, m_window, UI::kButtonOk);
        return;
    }
    std::string problem;
    if (!CheckStackImages(m_imageFiles, problem)) {
        UI::ShowMessageBox(problem, m_window, UI::kButtonOk);
        return;
    }
    // The submitted command has the same id as the one that leads into Save. Should the parent
    // route it back here, m_saving is already set, and the nested call does not submit it again.
    if (m_parent != nullptr && !m_saving) {
        m_saving = true;
        m_parent->SubmitCommand(Command_ImageStackWorkflow::SaveStackInfo());
        m_saving = false;
    }
    CloseWindow();
}

void ImageStackWorkflow::CloseWindow()
{
    if (m_window != nullptr)
        m_window->Close();
}

// Has to follow each change of m_imageFiles, as it does in SelectImageFiles, Move and Reverse.
// Both the image list and the buttons that depend on its length listen to this datum.
void ImageStackWorkflow::AnnounceImageList()
{
    Workflow::DataContext::UpdateListeners(Datum_ImageStackWorkflow::ImageList()).IsTrue();
}

// Fills both arguments from the state of the window and writes no file. The images go in as they
// are ordered in the list.
void ImageStackWorkflow::SaveStackInfo(Tools::FilePath& path, ImageStackInfo& info)
{
    std::vector<Tools::FilePath> files;
    for (const ImageFileEntry& entry : m_imageFiles)
        files.push_back(entry.GetPath());
    info.SetFiles(files);
    path = Tools::FilePath(m_stackPath.GetFullPath());
    std::string extension = kDefaultStackExtension;
    const int format = GetSelection(SelectionSet_ImageStackWorkflow::StackSaveOptions());
    std::string pattern;
    // A selection outside the list, such as a negative one, or a format without a first pattern
    // keeps the default extension. With the first format the pattern "*.qlmr" is read as a path,
    // which yields ".qlmr".
    if (format >= 0 && static_cast<size_t>(format) < m_saveFormats.size() &&
        m_saveFormats[static_cast<size_t>(format)].GetItem(0, pattern))
        extension = Tools::FilePath(pattern).GetExtension();
    path.SetExtension(extension);
    info.SetSpacing(m_spacing);
    // The item numbers of ImageUnits are the unit codes themselves, as GetSelectionItems hands
    // them out, so the selection can be cast directly.
    info.SetUnits(Tools::GetLengthUnitAbbreviation(
        static_cast<Tools::LengthUnit>(GetSelection(SelectionSet_ImageStackWorkflow::ImageUnits()))));
}

bool ImageStackWorkflow::Get(Workflow::SelectionContextState&, const Type::BaseID& id, std::string& value)
{
    if (id == Datum_ImageStackWorkflow::ImageName()) {
        value = m_stackPath.GetName();
        return true;
    }
    // Picks the component that belongs to the datum: x and y are the spacing within an image, z
    // the one between slices. Any other datum gives null and is answered with false.
    const float* spacing = id == Datum_ImageStackWorkflow::PixelSpacingX()   ? &m_spacing.x
                           : id == Datum_ImageStackWorkflow::PixelSpacingY() ? &m_spacing.y
                           : id == Datum_ImageStackWorkflow::SliceSpacing()  ? &m_spacing.z
                                                                             : nullptr;
    if (spacing == nullptr)
        return false;
    // Three decimals are for display only: 0.12345 is shown as "0.123" while m_spacing keeps the
    // full value.
    value = Tools::FormatToString("%1.3f", static_cast<double>(*spacing));
    return true;
}

bool ImageStackWorkflow::Set(Workflow::SelectionContextState&, const Type::BaseID& id, const std::string& value)
{
    if (id == Datum_ImageStackWorkflow::ImageName()) {
        // The name is taken over unchecked, so that it can be typed freely; Save tests it with
        // IsUsableStackName.
        m_stackPath.SetName(value);
        return true;
    }
    float* spacing = id == Datum_ImageStackWorkflow::PixelSpacingX()   ? &m_spacing.x
                     : id == Datum_ImageStackWorkflow::PixelSpacingY() ? &m_spacing.y
                     : id == Datum_ImageStackWorkflow::SliceSpacing()  ? &m_spacing.z
                                                                       : nullptr;
    if (spacing == nullptr)
        return false;
    // On failure the stored spacing is unchanged, and the update makes the field fetch it again
    // through Get in place of the refused text.
    if (!ReadStackSpacing(value, *spacing)) {
        // A spacing of 0 would make a flat volume: the kept value is shown again.
        Workflow::DataContext::UpdateListeners(id).IsTrue();
        return false;
    }
    return true;
}

// The meaning of an item number depends on the set: the id of an entry for images, the unit code
// for units, and the position in m_saveFormats for save formats. SaveStackInfo and Move read the
// selections back in the same sense, so the two sides have to change together.
bool ImageStackWorkflow::GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                                           Items& items)
{
    if (set == SelectionSet_ImageStackWorkflow::ImageFiles()) {
        items.clear();
        for (const ImageFileEntry& entry : m_imageFiles)
            items.emplace_back(entry.GetID(), entry.GetPath().GetName());
        // An empty image list is reported as false, whereas the other two sets return true.
        return !items.empty();
    }
    if (set == SelectionSet_ImageStackWorkflow::ImageUnits()) {
        items.clear();
        for (int code = kFirstStackUnit; code <= kLastStackUnit; ++code)
            items.emplace_back(code, Tools::GetLengthUnitAbbreviation(static_cast<Tools::LengthUnit>(code)));
        return true;
    }
    if (set == SelectionSet_ImageStackWorkflow::StackSaveOptions()) {
        items.clear();
        for (size_t i = 0; i < m_saveFormats.size(); ++i)
            items.emplace_back(static_cast<int>(i), m_saveFormats[i].GetDescription());
        return true;
    }
    return ImageStackBase::GetSelectionItems(state, set, items);
}

}  // namespace Tessarin::Tellarion
