#pragma once

#include "Tools/Folder.h"

#include <string>

namespace Tessarin::Tools {

// What the library's own services (the settings stores, the performance instrument) need to know of the running
// application. The application layer installs its own source when the application starts running; until then,
// and in programs without one, the defaults answer.
class ApplicationInformation {
public:
    static constexpr const char* kDefaultApplicationName = "Quorvalen Tessarin Application";

    virtual ~ApplicationInformation() = default;

    virtual std::string GetApplicationName() const { return kDefaultApplicationName; }
    // The folder of the running executable; empty when it cannot be told.
    virtual Folder GetExecutableFolder() const;
    // $XDG_DOCUMENTS_DIR, else $HOME/Documents, created when missing; empty when neither can be told.
    virtual Folder GetMyDocumentsFolder() const;
};

// Installs the source (owned by the caller, who keeps it alive while installed; null restores the defaults) and
// returns the one it replaced, null for the defaults.
ApplicationInformation* SetApplicationInformation(ApplicationInformation* information);
const ApplicationInformation& GetApplicationInformation();

}  // namespace Tessarin::Tools
