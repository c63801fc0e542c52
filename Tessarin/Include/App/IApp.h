#pragma once

#include "App/IBase.h"
#include "App/Resource.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <string>
#include <vector>

namespace Tessarin::UI {
class IWindow;
}

namespace Tessarin::App {

// The application object: exactly one per program, built on the stack by the program's entry, which hands
// Run the argument list and returns Run's answer as the exit code. The object owns its platform implementation
// (itself an IApp built around its owner) and the resource bundle found beside the executable.
class IApp : public IBase {
public:
    static constexpr const char* kDefaultApplicationName = "Quorvalen Tessarin Application";

    IApp();
    explicit IApp(IApp* owner);
    IApp(const IApp&) = delete;
    IApp& operator=(const IApp&) = delete;
    // The running application forgets this object when it is this one.
    ~IApp() override;

    // Records the application, keeps the arguments, runs the start-up entry points, lets the implementation and
    // then the application initialise, runs the implementation's loop and lets both see and change the exit code.
    virtual int Run(const std::vector<std::string>& arguments);
    virtual bool OnInitialize();
    virtual int OnRun();
    virtual void OnExit(int& exitCode);
    virtual bool OpenDocument(const Tools::FilePath& path);
    virtual std::string GetApplicationName();
    // Hooks for the application's own automation; the framework never calls them.
    virtual bool IsAutomationPending();
    virtual void ContinueAutomation(int step);

    static IApp* GetApplication();
    static void SetApplication(IApp* application);

    const std::vector<std::string>& GetArguments() const { return m_arguments; }
    Resource& GetResources() { return m_resources; }
    const Tools::FilePath& GetBundlePath() const { return m_bundlePath; }

    // Opens the first "*.bundle" of the folder (and no other); the bundle path stays empty when it does not open.
    bool OpenBundle(const Tools::Folder& folder);

    static Tools::FilePath GetExecutablePath();
    static Tools::Folder GetExecutableFolder();
    static Tools::Folder GetMyDocumentsFolder();
    static Tools::Folder GetCommonDocumentsFolder();
    static Tools::Folder GetLocalAppDataFolder();

protected:
    // Keeps a copy of the arguments; "/qatest" or "-qatest", in any case, switches the QA-test mode on.
    void ParseArguments(const std::vector<std::string>& arguments);
    // The implementation as an application, null without one (and on an implementation object).
    IApp* GetImplementation() const;

private:
    std::vector<std::string> m_arguments;
    Tools::FilePath m_bundlePath;
    Resource m_resources;
};

// Splits a command line: blanks (space, tab, carriage return, line feed) outside double quotes separate
// arguments; double quotes group and are dropped; a backslash is an ordinary character; an unclosed quote runs
// to the end of the text.
std::vector<std::string> SplitCommandLine(const std::string& text);
std::vector<std::string> MakeArgumentList(int count, const char* const* arguments);
// The process's arguments as the shell passed them, the program first.
std::vector<std::string> GetCommandLineArguments();

// The running application's name, else the default name.
std::string GetApplicationName();
// The running application's main window when it is an application with windows, else null.
UI::IWindow* GetMainWindow();

// A new, empty file of a private folder of the system's temporary folder, readable by this user alone, its name
// made of the prefix, random characters and the extension. Empty when it cannot be made. The private folder is
// made once per process and removed at exit when it is empty.
Tools::FilePath GetTemporaryFileName(const std::string& prefix, const std::string& extension = "");
// The private folder itself.
Tools::Folder GetTemporaryFolder();

// Forward to the running application with windows: start the end of its run, and ask whether it is ending.
void Quit(int exitCode);
bool IsQuitting();

}  // namespace Tessarin::App
