#pragma once

#include "Tellarion/ScreenBases/ImageStackBase.h"
#include "Tellarion/ImageStackInfo.h"
#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Tools/Point3D.h"
#include "Type/BaseID.h"

#include <cstdint>
#include <string>
#include <vector>

TESSARIN_COMMAND(ImageStackWorkflow, SelectImageFiles, "SelectImageFiles", "SelectImageFiles")
TESSARIN_COMMAND(ImageStackWorkflow, Cancel, "Cancel", "Cancel")
TESSARIN_COMMAND(ImageStackWorkflow, MoveUp, "MoveUp", "MoveUp")
TESSARIN_COMMAND(ImageStackWorkflow, MoveDown, "MoveDown", "MoveDown")
TESSARIN_COMMAND(ImageStackWorkflow, SaveStackInfo, "Save Stack Info", "Save Stack Info")
TESSARIN_COMMAND(ImageStackWorkflow, ReverseStackOrder, "Reverse the Image Stack Order",
                 "Reverse the Image Stack Order")
TESSARIN_DATUM(ImageStackWorkflow, ImageName)
// Carries no value: announced whenever the list of images changes.
TESSARIN_DATUM(ImageStackWorkflow, ImageList)
TESSARIN_DATUM(ImageStackWorkflow, PixelSpacingX)
TESSARIN_DATUM(ImageStackWorkflow, PixelSpacingY)
TESSARIN_DATUM(ImageStackWorkflow, SliceSpacing)
TESSARIN_SELECTION_SET(ImageStackWorkflow, ImageFiles)
TESSARIN_SELECTION_SET(ImageStackWorkflow, ImageUnits)
TESSARIN_SELECTION_SET(ImageStackWorkflow, StackSaveOptions)

namespace Tessarin::Tellarion {

// What the workflow that receives a prepared stack may add to the image-stack screen: file filters for the image
// files and formats to save the stack in, each a (description, pattern) pair appended to the list.
class IImageStackHost {
public:
    virtual ~IImageStackHost() = default;
    virtual void AddImageFileFilters(std::vector<Tools::FileFilter>& filters) = 0;
    virtual void AddStackSaveFormats(std::vector<Tools::FileFilter>& formats) = 0;
};

// Prepares a stack of single-slice TIFF or JPEG images for loading as a specimen: the user picks the files, puts
// them in slice order, names the stack, gives its pixel and slice spacing and length unit, and saves. Saving
// submits Command_ImageStackWorkflow::SaveStackInfo to the parent workflow, which asks SaveStackInfo for the
// target and the description and writes them; the screen then closes. Nothing is reset between showings.
class ImageStackWorkflow : public ImageStackBase {
public:
    // One image of the stack. Its id comes from one counter of the program, from 1, is never reused and is the
    // file's item in SelectionSet_ImageStackWorkflow::ImageFiles, so a selection follows the file when it moves.
    class ImageFileEntry {
    public:
        explicit ImageFileEntry(const Tools::FilePath& path);

        const Tools::FilePath& GetPath() const { return m_path; }
        int32_t GetID() const { return m_id; }

    private:
        Tools::FilePath m_path;
        int32_t m_id;
    };

    ImageStackWorkflow();
    ~ImageStackWorkflow() override;

    // The workflow that receives the save command (not owned); its hooks are asked when it is an
    // IImageStackHost.
    void SetParentWorkflow(Workflow::IWorkflow* parent) { m_parent = parent; }

    // Builds the screen in the window, remembered as the owner of the dialogs and the window that is closed,
    // rebuilds the save formats and binds the controls; false, with nothing bound, when the screen fails.
    bool BuildLayout(UI::IWindow* window) override;
    int GetCommandStateHook(const Type::CommandID& id) override;
    void OnCommand(const Type::CommandID& id) override;
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag) override;

    using ImageStackBase::Get;
    using ImageStackBase::Set;
    // The stack's name and the three spacings ("%1.3f"); any other item is refused.
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    // A name is kept as typed; a spacing only when it reads as a finite number above 0, else it is refused and
    // the bound edit shows the kept value again.
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           Items& items) override;

    // The target and the description of the stack as it stands: the files in list order, the path in the first
    // image's folder with the chosen format's extension (".isi" when no format is chosen), the spacing and the
    // unit's abbreviation ("?" for none).
    void SaveStackInfo(Tools::FilePath& path, ImageStackInfo& info);
    const Tools::Point3D<float>& GetSpacing() const { return m_spacing; }
    const std::vector<ImageFileEntry>& GetImageFiles() const { return m_imageFiles; }
    const std::vector<Tools::FileFilter>& GetSaveFormats() const { return m_saveFormats; }

private:
    void BindControls();
    void SelectImageFiles();
    void Move(int step);
    void Reverse();
    void Save();
    void CloseWindow();
    void AnnounceImageList();
    IImageStackHost* GetHost() const;

    std::vector<Tools::FileFilter> m_saveFormats;
    std::vector<ImageFileEntry> m_imageFiles;
    Tools::FilePath m_stackPath;
    Tools::Point3D<float> m_spacing{1.0f, 1.0f, 1.0f};
    UI::IWindow* m_window = nullptr;
    Workflow::IWorkflow* m_parent = nullptr;
    // A parent whose tree holds this screen would hand the save command back to it.
    bool m_saving = false;
};

}  // namespace Tessarin::Tellarion
