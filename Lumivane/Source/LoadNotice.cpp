/*
 * Reports load problems either in a message box or, in an automated run, as lines of the test
 * report, where no one is there to press OK. Each notice is counted on both routes.
 */
#include "LoadNotice.h"

#include "App/IApp.h"
#include "Tools/QATestReport.h"
#include "Tools/LowMemoryNotice.h"
#include "UI/CommonDialogs.h"

#include <atomic>
#include <sstream>

const char* const kSupportedFileTypesText = "Supported file types include:\r\n"
                                            "\r\n- DICOM image files (*; *.dcm)"
                                            "\r\n- NIfTI image files (*.nii)"
                                            "\r\n- ANALYZE image files (*.hdr)"
                                            "\r\n- Bioptigen OCT image files (*.oct)"
                                            "\r\n"
                                            "\r\n- 3D Systems stereolithography format ASCII and binary (*.stl)"
                                            "\r\n- Stanford triangle format (*.ply)"
                                            "\r\n- Wavefront object format (*.obj)"
                                            "\r\n- VRML format (*.wrl)"
                                            "\r\n- Quillomere format (*.qlmr)";

namespace {

// Atomic, so notices and readers on different threads do not race on the count.
std::atomic<uint64_t> g_noticesShown{0};

}  // namespace

bool IsAutomatedRun()
{
    Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication();
    // Test mode alone is not enough: an application must exist and have automation pending, and
    // the null check has to come before that call.
    return Tessarin::Tools::IsQATestMode() && application != nullptr && application->IsAutomationPending();
}

void ShowLoadNotice(const std::string& text)
{
    // Counted before the routes part, so the total does not depend on how the notice is delivered.
    ++g_noticesShown;
    if (!IsAutomatedRun()) {
        Tessarin::UI::ShowMessageBox(text, nullptr, Tessarin::UI::kButtonOk);
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits at the line feed and leaves the carriage return. "A\r\n\r\nB" is reported
        // as "A" and "B", the blank line being dropped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            Tessarin::Tools::ReportTestMessage(line);
    }
}

uint64_t GetLoadNoticeCount()
{
    // The count only grows, so comparing two readings tells whether a notice came in between.
    return g_noticesShown.load();
}

std::string UnopenableFileText(const Tessarin::Tools::FilePath& file)
{
    return "The file " + file.GetFullPath() + " is of no kind that this program opens.\r\n\r\n" +
           kSupportedFileTypesText;
}
