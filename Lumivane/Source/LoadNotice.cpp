#include "LoadNotice.h"

#include "App/IApp.h"
#include "Tools/QATestReport.h"
#include "Tools/LowMemoryNotice.h"
#include "UI/CommonDialogs.h"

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

bool IsAutomatedRun()
{
    Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication();
    return Tessarin::Tools::IsQATestMode() && application != nullptr && application->IsAutomationPending();
}

void ShowLoadNotice(const std::string& text)
{
    if (!IsAutomatedRun()) {
        Tessarin::UI::ShowMessageBox(text, nullptr, Tessarin::UI::kButtonOk);
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            Tessarin::Tools::ReportTestMessage(line);
    }
}

std::string UnopenableFileText(const Tessarin::Tools::FilePath& file)
{
    return "The file " + file.GetFullPath() + " is of no kind that this program opens.\r\n\r\n" +
           kSupportedFileTypesText;
}
