#include "Platform/Testing.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/StlFile.h"
#include "ToolsGL/TriangleMesh.h"
#include "UI/CommonDialogs.h"
#include "VR/IScan.h"
#include "VR/ScanCapture.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/IWorkflow.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace Tessarin;
using VR::ScanCapture;

namespace {

// A device whose mesh is two triangles, or none when told to fail.
class TwoTriangleScan : public VR::IScan {
public:
    TwoTriangleScan() : IScan(nullptr) {}
    bool fail = false;
    bool BuildMesh(Tools::TriangleMesh& mesh) override
    {
        if (fail)
            return false;
        const int a = mesh.AddVertex(Tools::Point3D<float>(0, 0, 500), false);
        const int b = mesh.AddVertex(Tools::Point3D<float>(10, 0, 500), false);
        const int c = mesh.AddVertex(Tools::Point3D<float>(10, 10, 500), false);
        const int d = mesh.AddVertex(Tools::Point3D<float>(0, 10, 500), false);
        mesh.AddTriangle(Tools::Point3D<int>(a, b, c), 1);
        mesh.AddTriangle(Tools::Point3D<int>(a, c, d), 1);
        return true;
    }
};

// The screen's root: counts the patient-folder refreshes that reach it.
class CaptureRoot : public Workflow::IWorkflow {
public:
    bool BuildLayout(UI::IWindow*) override { return true; }
    void OnCommand(const Type::CommandID& id) override
    {
        if (id == Command_Workflow::RefreshPatientFolder())
            ++refreshes;
    }
    int refreshes = 0;
};

// The three filters' places in the dialog's filter text, as "PLY OBJ STL" in their order.
std::string FilterOrder(const std::string& filter)
{
    std::vector<std::pair<size_t, std::string>> places = {
        {filter.find("PLY Files (*.ply)"), "PLY"}, {filter.find("OBJ Files (*.obj)"), "OBJ"},
        {filter.find("STL Files (*.stl)"), "STL"}};
    std::sort(places.begin(), places.end());
    return places[0].second + " " + places[1].second + " " + places[2].second;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// One run's captures in order: the name, folder, format and number of one capture lead to the next.
TEST(ScanCapture, EachCaptureProposesTheNextNumberInTheLastFolderAndFormat)
{
    LumivaneTest::TempFolder folder;
    TwoTriangleScan device;
    CaptureRoot root;
    VR::String_AcquisitionWorkflowInternal::SupportEmail().Set("scans@example.invalid");
    Platform::Testing::ClearAnswers();

    const ScanCapture::History start = ScanCapture::GetHistory();
    ASSERT_EQ(start.counter, 1) << "no other test of this program captures";
    EXPECT_TRUE(start.lastFolder.IsEmpty());

    // Saved as a.STL: the file holds the built triangles.
    Platform::Testing::QueueFileAnswer({folder.File("a.STL")});
    ScanCapture::Capture(&device, root);
    Platform::Testing::FileDialogRecord dialog = Platform::Testing::LastFileDialog();
    EXPECT_FALSE(dialog.open);
    EXPECT_TRUE(EndsWith(dialog.name, "Scan01.ply")) << dialog.name;
    EXPECT_EQ(FilterOrder(dialog.filter), "PLY OBJ STL");
    Tools::TriangleMesh read;
    ASSERT_TRUE(Tools::StlFile().LoadFromFile(Tools::FilePath(folder.File("a.STL")), read, false,
                                              &Tools::NullProgressManager::GetInstance(), nullptr));
    EXPECT_EQ(read.GetNumberOfTriangles(), 2);
    EXPECT_EQ(root.refreshes, 1);

    // A cancelled capture uses up its number and writes and refreshes nothing.
    Platform::Testing::QueueCancelAnswer();
    ScanCapture::Capture(&device, root);
    dialog = Platform::Testing::LastFileDialog();
    EXPECT_TRUE(EndsWith(dialog.name, "Scan02.STL")) << dialog.name;
    EXPECT_NE((dialog.initialDir + dialog.name).find(folder.Path().string()), std::string::npos)
        << "proposed in the folder of a.STL";
    EXPECT_EQ(FilterOrder(dialog.filter), "STL OBJ PLY");
    EXPECT_EQ(root.refreshes, 1);

    // An unknown extension: the format message naming the support address, no file, still a refresh.
    Platform::Testing::QueueFileAnswer({folder.File("b.txt")});
    Platform::Testing::QueueButtonAnswer(UI::kButtonOk);
    ScanCapture::Capture(&device, root);
    EXPECT_TRUE(EndsWith(Platform::Testing::LastFileDialog().name, "Scan03.STL"));
    const std::string format = Platform::Testing::LastMessageBox().text;
    EXPECT_NE(format.find("scans@example.invalid"), std::string::npos) << format;
    EXPECT_NE(format.find(".txt"), std::string::npos) << format;
    EXPECT_FALSE(std::filesystem::exists(folder.File("b.txt")));
    EXPECT_EQ(root.refreshes, 2);

    // A folder where no file can be made, even by root: the error with the path, and the next name keeps ".txt"
    // with PLY first.
    const std::string missing = "/proc/scan.ply";
    Platform::Testing::QueueFileAnswer({missing});
    Platform::Testing::QueueButtonAnswer(UI::kButtonOk);
    ScanCapture::Capture(&device, root);
    dialog = Platform::Testing::LastFileDialog();
    EXPECT_TRUE(EndsWith(dialog.name, "Scan04.txt")) << dialog.name;
    EXPECT_EQ(FilterOrder(dialog.filter), "PLY OBJ STL");
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "An error occured while saving this scan:\r\n" + missing);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(root.refreshes, 3);

    // A mesh that cannot be built ends the capture before anything is asked or counted.
    device.fail = true;
    Platform::Testing::QueueCancelAnswer();
    ScanCapture::Capture(&device, root);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "no dialog was shown";
    EXPECT_EQ(ScanCapture::GetHistory().counter, 5);
    EXPECT_EQ(root.refreshes, 3);
    ScanCapture::Capture(nullptr, root);
    EXPECT_EQ(ScanCapture::GetHistory().counter, 5);
    Platform::Testing::ClearAnswers();
    VR::String_AcquisitionWorkflowInternal::SupportEmail().Set("");
}
