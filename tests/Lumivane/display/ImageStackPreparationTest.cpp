// The browser's image-stack preparation used as a person uses it, on the X server: the images chosen in the open
// dialog with a click and Control+A (the JPEG filter picked from its list first), a name and a slice spacing
// typed, Save Stack pressed; the stack it describes then opens as a specimen of all the slices, with the spacing
// typed and, for 8-bit TIFF slices, the values 0 to 255 the images hold.
#include "MessagePump.h"
#include "Support/SourceTestWorkflow.h"

#include "Scan/Scan.h"

#include "Platform/Testing.h"
#include "Tellarion/ImageStackInfo.h"
#include "Tellarion/ImageStackWorkflow.h"
#include "Tools/Image2DRgba.h"
#include "UI/Dialog.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kSlices = 7;

// The slice's value at a pixel: a disc whose radius follows the slice, over a ramp that reaches 255.
unsigned char SliceValue(int slice, int x, int y)
{
    const int dx = x - kWidth / 2, dy = y - kHeight / 2, radius = 8 + 2 * slice;
    return dx * dx + dy * dy < radius * radius ? 255 : static_cast<unsigned char>(x * 2);
}

// A grey TIFF of one sample per pixel opened for its rows; null when it cannot be written.
TIFF* OpenGreyTiff(const std::string& path, uint16_t bits, uint16_t format)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        return nullptr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, format);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    return tiff;
}

// One 8-bit unsigned grey TIFF, as scanners and image programs write them.
void WriteGreyTiff(const std::string& path, int slice)
{
    TIFF* tiff = OpenGreyTiff(path, 8, SAMPLEFORMAT_UINT);
    ASSERT_NE(tiff, nullptr);
    std::vector<unsigned char> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            row[size_t(x)] = SliceValue(slice, x, y);
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 1);
    }
    TIFFClose(tiff);
}

// One 32-bit floating-point grey TIFF, as analysis programs write them.
void WriteFloatTiff(const std::string& path)
{
    TIFF* tiff = OpenGreyTiff(path, 32, SAMPLEFORMAT_IEEEFP);
    ASSERT_NE(tiff, nullptr);
    std::vector<float> row(kWidth, 0.5f);
    for (int y = 0; y < kHeight; ++y)
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 1);
    TIFFClose(tiff);
}

void WriteJpeg(const std::string& path, int slice)
{
    Tessarin::Tools::Image2DRgba image;
    ASSERT_TRUE(image.Allocate(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char v = SliceValue(slice, x, y);
            image.GetRow(y)[x] = Tessarin::Tools::ColorRgba<unsigned char>(v, v, v, 255);
        }
    ASSERT_TRUE(image.SaveJPEG(Tessarin::Tools::FilePath(path), 95));
}

class PreparedStack : public Tessarin::Tellarion::ImageStackWorkflow {
public:
    using ImageStackBase::m_butSave;
    using ImageStackBase::m_butSelectImages;
    using ImageStackBase::m_editName;
    using ImageStackBase::m_editSliceSpacing;
    using ImageStackBase::m_listImageFiles;
};

POINT CentreOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void Click(POINT point)
{
    Platform::Testing::InjectMouseMove(point);
    Platform::Testing::InjectClick(point);
}

int SelectedRows(HWND list)
{
    int count = 0;
    for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
        count += SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? 1 : 0;
    return count;
}

// The message box on the screen, by its text and its OK button; null when none is up.
HWND ShownMessageBox()
{
    for (HWND modal = FindWindowExA(nullptr, nullptr, "PlatformModalWindow", nullptr); modal != nullptr;
         modal = FindWindowExA(nullptr, modal, "PlatformModalWindow", nullptr))
        if (IsWindowVisible(modal) && GetDlgItem(modal, 0xFFFF) != nullptr && GetDlgItem(modal, IDOK) != nullptr)
            return modal;
    return nullptr;
}

// Drives the open dialog from a timer while it runs its own loop: each step waits for the one before it.
// The dialog opens on the current folder: the person types the images' folder into the name field first. A
// dialog the steps cannot finish is closed after 20 seconds, so that the test ends.
struct ChooserSteps {
    static ChooserSteps* s_running;
    std::string folder;
    bool jpeg = false;
    int step = -1;
    int ticks = 0;
    // The text of a message box that came up after the choice, which is then answered with its OK button.
    std::string box;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ChooserSteps& steps = *s_running;
        if (HWND box = ShownMessageBox(); box != nullptr && steps.box.empty()) {
            char shown[2048] = "";
            GetWindowTextA(GetDlgItem(box, 0xFFFF), shown, sizeof shown);
            steps.box = shown;
            Click(CentreOf(GetDlgItem(box, IDOK)));
            return;
        }
        HWND chooser = FindWindowExA(nullptr, nullptr, "PlatformFileChooser", nullptr);
        if (chooser == nullptr || !IsWindowVisible(chooser))
            return;
        if (++steps.ticks > 400) {
            PostMessageA(chooser, WM_CLOSE, 0, 0);
            return;
        }
        HWND list = GetDlgItem(chooser, 101);
        const bool listed = SendMessageA(list, LB_GETCOUNT, 0, 0) == kSlices + 1;
        switch (steps.step) {
        case -1:
            Click(CentreOf(GetDlgItem(chooser, 102)));
            Platform::Testing::InjectText(steps.folder.c_str());
            Platform::Testing::InjectKeyPress(VK_RETURN);
            steps.step = 0;
            return;
        case 0:
            if (!steps.jpeg) {
                steps.step = 2;
                return;
            }
            Click(CentreOf(GetDlgItem(chooser, 103)));
            steps.step = 1;
            return;
        case 1:
            if (HWND open = FindWindowExA(nullptr, nullptr, "ComboLBox", nullptr)) {
                RECT rect{};
                GetWindowRect(open, &rect);
                Click(POINT{rect.left + 20, rect.bottom - (rect.bottom - rect.top) / 4});
                steps.step = 2;
            }
            return;
        case 2: {
            if (!listed)
                return;
            RECT row{};
            SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
            POINT point{row.left + 20, (row.top + row.bottom) / 2};
            ClientToScreen(list, &point);
            Click(point);
            steps.step = 3;
            return;
        }
        case 3:
            if (SelectedRows(list) != 1)
                return;
            Platform::Testing::InjectKey(VK_CONTROL, true);
            Platform::Testing::InjectKeyPress('A');
            Platform::Testing::InjectKey(VK_CONTROL, false);
            steps.step = 4;
            return;
        case 4:
            if (SelectedRows(list) != kSlices + 1)
                return;
            Click(CentreOf(GetDlgItem(chooser, IDOK)));
            steps.step = 5;
            return;
        default:
            return;
        }
    }
};

ChooserSteps* ChooserSteps::s_running = nullptr;

class ImageStackPreparation : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        Platform::Testing::ResetInput();
        Platform::Testing::ClearAnswers();
    }
    void TearDown() override
    {
        m_dialog.Destroy();
        Platform::Testing::RunUntilIdle();
        Platform::Testing::ResetInput();
    }

    // Chooses the folder's images through the screen's open dialog, as Prepare does; answers whether the steps
    // reached the dialog's Open.
    bool ChooseAll(ChooserSteps& steps)
    {
        ChooserSteps::s_running = &steps;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, ChooserSteps::Tick);
        Click(CentreOf(m_screen.m_butSelectImages.GetHandle()));
        const bool shown = LumivaneTest::PumpMessagesUntil([&] { return !steps.box.empty(); });
        KillTimer(nullptr, timer);
        ChooserSteps::s_running = nullptr;
        return shown;
    }

    // Prepares the stack of the slices through the screen and answers the description it saves.
    void Prepare(const std::string& folder, bool jpeg, Tessarin::Tools::FilePath& path,
                 Tessarin::Tellarion::ImageStackInfo& info)
    {
        ASSERT_TRUE(m_dialog.ShowModeless(&m_screen, "Prepare Image Stack", nullptr,
                                          Tessarin::UI::IWindow::Point(480, 640),
                                          Tessarin::UI::IWindow::Point(40, 40)));
        Platform::Testing::RunUntilIdle();
        ChooserSteps steps;
        steps.folder = folder;
        steps.jpeg = jpeg;
        ChooserSteps::s_running = &steps;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, ChooserSteps::Tick);
        Click(CentreOf(m_screen.m_butSelectImages.GetHandle()));
        const HWND files = m_screen.m_listImageFiles.GetHandle();
        const bool chosen =
            LumivaneTest::PumpMessagesUntil([&] { return SendMessageA(files, LB_GETCOUNT, 0, 0) == kSlices; });
        KillTimer(nullptr, timer);
        ChooserSteps::s_running = nullptr;
        ASSERT_TRUE(chosen) << "the dialog reached step " << steps.step;

        Type(m_screen.m_editName.GetHandle(), jpeg ? "mrjpg" : "mrtif");
        Type(m_screen.m_editSliceSpacing.GetHandle(), "2.5");
        Click(CentreOf(m_screen.m_butSave.GetHandle()));
        // Without the browser's sharing workflow nothing is written: Save Stack closes the screen.
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !IsWindowVisible(m_dialog.GetHandle()); }));
        m_screen.SaveStackInfo(path, info);
    }
    // A click into the field, what it holds deleted from the end, then the text typed.
    static void Type(HWND edit, const char* text)
    {
        Click(CentreOf(edit));
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return GetFocus() == edit; }));
        auto shown = [&] {
            char typed[64] = "";
            GetWindowTextA(edit, typed, sizeof typed);
            return std::string(typed);
        };
        Platform::Testing::InjectKeyPress(VK_END);
        for (size_t i = shown().size(); i > 0; --i)
            Platform::Testing::InjectKeyPress(VK_BACK);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return shown().empty(); }));
        Platform::Testing::InjectText(text);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return shown() == text; }));
    }

    PreparedStack m_screen;
    Tessarin::UI::Dialog m_dialog;
};

}  // namespace

TEST_F(ImageStackPreparation, SevenTiffAndSevenJpegSlicesOpenAsAStackWithTheSpacingTyped)
{
    for (const bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "JPEG" : "TIFF");
        LumivaneTest::SpecimenFiles files;
        for (int i = 0; i < kSlices; ++i) {
            const std::string name = files.folder.File("slice" + std::to_string(i + 1) + (jpeg ? ".jpg" : ".tif"));
            if (jpeg)
                WriteJpeg(name, i);
            else
                WriteGreyTiff(name, i);
        }
        Tessarin::Tools::FilePath path;
        Tessarin::Tellarion::ImageStackInfo info;
        ASSERT_NO_FATAL_FAILURE(Prepare(files.folder.Text(), jpeg, path, info));
        ASSERT_EQ(info.GetFiles().size(), size_t(kSlices));
        EXPECT_EQ(info.GetFiles().front().GetNameAndExtension(), jpeg ? "slice1.jpg" : "slice1.tif");
        EXPECT_EQ(path.GetNameAndExtension(), jpeg ? "mrjpg.qlmr" : "mrtif.qlmr");
        EXPECT_EQ(info.GetSpacing(), Tessarin::Tools::Point3D<float>(1, 1, 2.5f));

        // The description opened as a specimen.
        Tessarin::Tools::FilePath described(files.folder.File("mr.isi"));
        ASSERT_TRUE(info.Write(described));
        LumivaneTest::SourceTestWorkflow workflow;
        OrbelleSource source;
        ASSERT_EQ(workflow.OpenSpecimen(source, files.SeriesOf({"mr.isi"})), 0);
        workflow.WithSelectedScan(source, [&](Scan& scan) {
            ASSERT_EQ(scan.GetNumberOfSections(), 1);
            const Tessarin::Tools::Array3DLarge<short>* voxels = scan.GetRawVolume(0);
            ASSERT_NE(voxels, nullptr);
            EXPECT_EQ(voxels->GetWidth(), kWidth);
            EXPECT_EQ(voxels->GetHeight(), kHeight);
            EXPECT_EQ(voxels->GetDepth(), kSlices);
            EXPECT_EQ(scan.GetImageStackInfo().GetSpacing(), Tessarin::Tools::Point3D<float>(1, 1, 2.5f));
            if (!jpeg) {
                EXPECT_EQ(scan.GetHistogram().GetMinimum(), 0.0f) << "8-bit unsigned values";
                EXPECT_EQ(scan.GetHistogram().GetMaximum(), 255.0f);
            }
        });
        m_dialog.Destroy();
        Platform::Testing::RunUntilIdle();
    }
}

// Floating-point TIFF slices are refused as they are chosen, in one box that the person closes with OK, and the
// list stays empty, so that nothing is saved that would not open.
TEST_F(ImageStackPreparation, FloatingPointTiffSlicesAreRefusedInABoxAsTheyAreChosen)
{
    LumivaneTest::SpecimenFiles files;
    for (int i = 0; i < kSlices; ++i)
        ASSERT_NO_FATAL_FAILURE(WriteFloatTiff(files.folder.File("slice" + std::to_string(i + 1) + ".tif")));
    ASSERT_TRUE(m_dialog.ShowModeless(&m_screen, "Prepare Image Stack", nullptr, Tessarin::UI::IWindow::Point(480, 640),
                                      Tessarin::UI::IWindow::Point(40, 40)));
    Platform::Testing::RunUntilIdle();
    ChooserSteps steps;
    steps.folder = files.folder.Text();
    ASSERT_TRUE(ChooseAll(steps)) << "no box came up; the dialog reached step " << steps.step;
    EXPECT_EQ(steps.box, "7 of the chosen TIFF files, the first " + files.folder.File("slice1.tif") +
                             ", hold floating-point samples, which are not read: an image stack takes TIFF images "
                             "of 8-bit or 16-bit integer samples or of 8-bit colour.");
    const HWND list = m_screen.m_listImageFiles.GetHandle();
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([] { return ShownMessageBox() == nullptr; }))
        << "the box is closed by its OK";
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0) << "nothing is listed";
}
