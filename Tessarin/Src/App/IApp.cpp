#include "App/IApp.h"

#include "App/IStaticEntryPoint.h"
#include "App/Tessarin_Internal_ApplicationSingleton.h"
#include "Platform/Shell.h"
#include "Tools/FolderListing.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/StringUtilities.h"

#include <unistd.h>

#include <climits>

namespace Tessarin::App {

namespace {

Tools::Folder GetShellFolder(int csidl)
{
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return Tools::Folder("");
    return Tools::Folder(path);
}

}  // namespace

// Critical-error dialogs do not exist here, so the error mode has nothing to change; only the application
// object looks for the bundle, since nothing reads an implementation's copy.
IApp::IApp()
{
    OpenBundle(GetExecutableFolder());
}

IApp::IApp(IApp* owner) : IBase(owner) {}

IApp::~IApp()
{
    if (Tessarin_Internal_ApplicationSingleton* singleton = Tessarin_Internal_ApplicationSingleton::Peek())
        singleton->ForgetApplication(this);
}

int IApp::Run(const std::vector<std::string>& arguments)
{
    SetApplication(this);
    ParseArguments(arguments);
    IStaticEntryPoint::ExecuteAll();
    IApp* implementation = GetImplementation();
    int exitCode = -1;
    if (implementation != nullptr && implementation->OnInitialize() && OnInitialize())
        exitCode = implementation->OnRun();
    if (implementation != nullptr)
        implementation->OnExit(exitCode);
    OnExit(exitCode);
    return exitCode;
}

bool IApp::OnInitialize()
{
    return true;
}

int IApp::OnRun()
{
    return 0;
}

void IApp::OnExit(int&) {}

bool IApp::OpenDocument(const Tools::FilePath& path)
{
    IApp* implementation = GetImplementation();
    return implementation != nullptr && implementation->OpenDocument(path);
}

std::string IApp::GetApplicationName()
{
    return kDefaultApplicationName;
}

bool IApp::IsAutomationPending()
{
    return false;
}

void IApp::ContinueAutomation(int) {}

IApp* IApp::GetApplication()
{
    Tessarin_Internal_ApplicationSingleton* singleton = Tessarin_Internal_ApplicationSingleton::GetInstance();
    return singleton != nullptr ? singleton->GetApplication() : nullptr;
}

void IApp::SetApplication(IApp* application)
{
    if (Tessarin_Internal_ApplicationSingleton* singleton = Tessarin_Internal_ApplicationSingleton::GetInstance())
        singleton->SetApplication(application);
}

void IApp::ParseArguments(const std::vector<std::string>& arguments)
{
    m_arguments = arguments;
    for (const std::string& argument : m_arguments)
        if (Tools::EqualsIgnoreCase(argument, "/qatest") || Tools::EqualsIgnoreCase(argument, "-qatest"))
            Tools::SetQATestMode(true);
}

IApp* IApp::GetImplementation() const
{
    return OwnsBridge() ? dynamic_cast<IApp*>(GetBridge()) : nullptr;
}

bool IApp::OpenBundle(const Tools::Folder& folder)
{
    Tools::FolderListing listing;
    listing.List(folder, "*.bundle", false);
    std::vector<Tools::FilePath> bundles;
    if (!listing.GetFiles(bundles))
        return false;
    m_bundlePath = Tools::FilePath();
    if (!m_resources.Open(bundles.front()))
        return false;
    m_bundlePath = bundles.front();
    return true;
}

Tools::FilePath IApp::GetExecutablePath()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return Tools::FilePath();
    return Tools::FilePath(std::string(buffer, static_cast<size_t>(length)));
}

Tools::Folder IApp::GetExecutableFolder()
{
    return GetExecutablePath().GetFolder();
}

Tools::Folder IApp::GetMyDocumentsFolder()
{
    return GetShellFolder(CSIDL_PERSONAL);
}

Tools::Folder IApp::GetCommonDocumentsFolder()
{
    return GetShellFolder(CSIDL_COMMON_DOCUMENTS);
}

Tools::Folder IApp::GetLocalAppDataFolder()
{
    return GetShellFolder(CSIDL_LOCAL_APPDATA);
}

std::string GetApplicationName()
{
    IApp* application = IApp::GetApplication();
    return application != nullptr ? application->GetApplicationName() : IApp::kDefaultApplicationName;
}

}  // namespace Tessarin::App
