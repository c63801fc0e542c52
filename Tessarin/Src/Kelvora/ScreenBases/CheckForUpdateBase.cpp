#include "Kelvora/ScreenBases/CheckForUpdateBase.h"

#include <iterator>

using Tessarin::Tools::Vector2D;
using Tessarin::UI::GeneratedLayout;

namespace {

// Each page's heading comes first, in the big fonts.
const GeneratedLayout::Placement kCheckForUpdatePlacements[] = {
    {"m_staticPromptStart", "0", {{8, 8, 304, 36}, {168, 132, 512, 36}, {16, 16, 772, 76}}, "16", "36"},
    {"m_staticCheckStatus", "2", {{8, 76, 304, 44}, {168, 208, 512, 184}, {16, 168, 772, 416}}},
    {"m_staticStatusLabel", "1", {{8, 52, 304, 20}, {168, 184, 512, 20}, {16, 100, 772, 60}}},
    {"m_pivraResize", "3", {{304, 112, 16, 16}, {784, 584, 16, 16}, {784, 584, 16, 16}}},
};

const GeneratedLayout::Placement kFoundAnUpdatePlacements[] = {
    {"m_staticNewerPrompt", "0", {{8, 8, 284, 36}, {60, 48, 668, 36}, {8, 8, 784, 76}}, "16", "36"},
    {"m_staticFoundNote", "1", {{8, 52, 284, 60}, {60, 92, 668, 40}, {8, 88, 784, 148}}},
    {"m_staticReleaseNotesLabel", "2", {{8, 120, 284, 20}, {60, 156, 668, 20}, {8, 244, 784, 60}}},
    {"m_editReleaseNotes", "3", {{8, 140, 284, 56}, {60, 176, 668, 376}, {8, 304, 784, 208}}},
    {"m_butDownloadAndInstall", "4", {{36, 220, 148, 20}, {284, 572, 148, 20}, {84, 532, 396, 60}}},
    {"m_butCancelDownload", "5", {{196, 220, 68, 20}, {444, 572, 68, 20}, {500, 532, 204, 60}}},
    {"m_pivraResize", "3", {{284, 232, 16, 16}, {784, 584, 16, 16}, {784, 584, 16, 16}}},
};

const GeneratedLayout::Placement kDownloadNewAppPlacements[] = {
    {"m_staticPromptDownloadUpdate", "0", {{8, 8, 304, 36}, {152, 132, 512, 36}, {16, 16, 772, 76}}, "16", "36"},
    {"m_staticDownloadStatus", "2", {{8, 100, 304, 104}, {152, 232, 512, 184}, {16, 228, 772, 356}}},
    {"m_pivraResize", "3", {{304, 196, 16, 16}, {784, 584, 16, 16}, {784, 584, 16, 16}}},
    {"m_progressDownload", "4", {{8, 76, 304, 20}, {152, 208, 512, 20}, {16, 164, 772, 60}}},
};

const GeneratedLayout::Placement kInstallNewAppPlacements[] = {
    {"m_staticPromptInstallUpdate", "0", {{8, 8, 304, 36}, {152, 132, 512, 36}, {16, 16, 772, 76}}, "16", "36"},
    {"m_staticInstallInfo", "2", {{8, 48, 304, 56}, {152, 232, 512, 184}, {16, 144, 772, 356}}},
    {"m_pivraResize", "3", {{304, 132, 16, 16}, {784, 584, 16, 16}, {784, 584, 16, 16}}},
    {"m_butCancelDownload", "5", {{164, 116, 68, 20}, {408, 572, 68, 20}, {408, 532, 204, 60}}},
    {"m_butInstall", "1", {{84, 116, 68, 20}, {328, 572, 68, 20}, {192, 532, 204, 60}}},
};

const GeneratedLayout::Placement kNothingNewPlacements[] = {
    {"m_staticNothingNewPrompt", "0", {{8, 8, 348, 36}, {164, 196, 480, 36}, {16, 120, 772, 76}}, "16", "36"},
    {"m_staticNothingNewNote", "1", {{8, 48, 348, 40}, {164, 264, 480, 52}, {16, 220, 772, 148}}},
    {"m_butClose", "2", {{144, 104, 68, 20}, {364, 572, 68, 20}, {300, 532, 204, 60}}},
    {"m_pivraResize", "3", {{348, 116, 16, 16}, {784, 584, 16, 16}, {784, 584, 16, 16}}},
};

const GeneratedLayout::Placement kErrorPagePlacements[] = {
    {"m_staticErrorPrompt", "0", {{8, 8, 348, 36}, {164, 196, 480, 36}, {16, 120, 772, 76}}, "16", "36"},
    {"m_staticError", "1", {{8, 48, 348, 80}, {164, 256, 480, 300}, {16, 220, 772, 296}}},
    {"m_butClose", "2", {{144, 144, 68, 20}, {364, 572, 68, 20}, {300, 532, 204, 60}}},
    {"m_pivraResize", "3", {{348, 156, 16, 16}, {784, 584, 16, 16}, {784, 584, 16, 16}}},
};

const Vector2D<float> kCheckForUpdateLarge(800, 600);

const GeneratedLayout::ConfigurationTable kCheckForUpdatePages[] = {
    {"CheckForUpdate", Vector2D<float>(320, 128), kCheckForUpdateLarge, kCheckForUpdatePlacements,
     std::size(kCheckForUpdatePlacements)},
    {"FoundAnUpdate", Vector2D<float>(300, 248), kCheckForUpdateLarge, kFoundAnUpdatePlacements,
     std::size(kFoundAnUpdatePlacements)},
    {"DownloadNewApp", Vector2D<float>(320, 212), kCheckForUpdateLarge, kDownloadNewAppPlacements,
     std::size(kDownloadNewAppPlacements)},
    {"InstallNewApp", Vector2D<float>(320, 148), kCheckForUpdateLarge, kInstallNewAppPlacements,
     std::size(kInstallNewAppPlacements)},
    {"NothingNew", Vector2D<float>(364, 132), kCheckForUpdateLarge, kNothingNewPlacements,
     std::size(kNothingNewPlacements)},
    {"ErrorPage", Vector2D<float>(364, 172), kCheckForUpdateLarge, kErrorPagePlacements,
     std::size(kErrorPagePlacements)},
};

}  // namespace

CheckForUpdateBase::CheckForUpdateBase() : AccountScreenLayout(SelectionSet_CheckForUpdateBase::ActiveConfiguration()) {}

CheckForUpdateBase::~CheckForUpdateBase() = default;

bool CheckForUpdateBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    bool ok = BeginSelectionSets();
    Tessarin::Pivra::IWidget2D* const widgets[] = {
        // CheckForUpdate
        &m_staticPromptStart, &m_staticCheckStatus, &m_staticStatusLabel, &m_pivraResize,
        // FoundAnUpdate
        &m_staticNewerPrompt, &m_staticFoundNote, &m_staticReleaseNotesLabel, &m_editReleaseNotes,
        &m_butDownloadAndInstall, &m_butCancelDownload, &m_pivraResize,
        // DownloadNewApp
        &m_staticPromptDownloadUpdate, &m_staticDownloadStatus, &m_pivraResize, &m_progressDownload,
        // InstallNewApp
        &m_staticPromptInstallUpdate, &m_staticInstallInfo, &m_pivraResize, &m_butCancelDownload, &m_butInstall,
        // NothingNew
        &m_staticNothingNewPrompt, &m_staticNothingNewNote, &m_butClose, &m_pivraResize,
        // ErrorPage
        &m_staticErrorPrompt, &m_staticError, &m_butClose, &m_pivraResize};
    AddConfigurations("CheckForUpdateBase", kCheckForUpdatePages, std::size(kCheckForUpdatePages), widgets);

    ok = ok && m_butCancelDownload.Create(this, parent, "Cancel", false);
    ok = ok && m_butClose.Create(this, parent, "Close", false);
    ok = ok && m_butDownloadAndInstall.Create(this, parent, "Download and Install", false);
    ok = ok && m_butInstall.Create(this, parent, "Install", false);
    ok = ok && m_editReleaseNotes.Create(this, parent,
                                         Tessarin::UI::IControl::kEditReadOnly | Tessarin::UI::IControl::kEditWrap);
    ok = ok && m_progressDownload.Create(this, parent);
    ok = ok && m_pivraResize.Create(this, parent);
    ok = ok && m_staticCheckStatus.Create(this, parent, "Status...");
    ok = ok && m_staticDownloadStatus.Create(this, parent, "Status...");
    ok = ok && m_staticError.Create(this, parent, "");
    ok = ok && m_staticErrorPrompt.Create(this, parent, "An Error Occured");
    ok = ok && m_staticFoundNote.Create(this, parent,
                                        "A newer version of this application is available for download and "
                                        "installation. The release notes are included below for your information.");
    ok = ok && m_staticInstallInfo.Create(this, parent,
                                          "The application must close in order to install the update. Please save "
                                          "your work before proceeding with the update installation.");
    ok = ok && m_staticNewerPrompt.Create(this, parent, "A Newer Version is Available");
    ok = ok && m_staticNothingNewNote.Create(
                   this, parent, "There are currently no updates available for this software. Please check again later.");
    ok = ok && m_staticNothingNewPrompt.Create(this, parent, "You Have the Most Current Version");
    ok = ok && m_staticPromptDownloadUpdate.Create(this, parent, "Downloading Update");
    ok = ok && m_staticPromptInstallUpdate.Create(this, parent, "Install Update");
    ok = ok && m_staticPromptStart.Create(this, parent, "Checking for Software Update");
    ok = ok && m_staticReleaseNotesLabel.Create(this, parent, "Release Notes:");
    ok = ok && m_staticStatusLabel.Create(this, parent, "Update Status:");
    return EndLayout(parent, ok);
}
