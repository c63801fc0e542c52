#pragma once

// The platform implementations of the application kinds: each application class asks its kind's factory for an
// implementation built around itself and owns what it gets; null when it cannot be made.

namespace Tessarin::App {

class IConsole;
class IDialog;
class IEmbedded;
class IMultipleDocuments;

IConsole* CreateConsoleImp(IConsole* owner);
IDialog* CreateDialogImp(IDialog* owner);
IEmbedded* CreateEmbeddedImp(IEmbedded* owner);
IMultipleDocuments* CreateMultipleDocumentsImp(IMultipleDocuments* owner);

}  // namespace Tessarin::App
