#pragma once

#include "Type/BaseID.h"

// The commands of an ordinary document application, named once for every workflow, menu, toolbar and shortcut.
// In a label the character after '&' is the mnemonic; the text after a tab is the shortcut the menu shows.
TESSARIN_COMMAND(Workflow::AppWorkflow, FileNew, "&New", "Open a new document")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileOpen, "&Open", "Open an existing document")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileClose, "&Close", "Close the document")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileSave, "&Save", "Save the document\tCtrl+S")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileSaveAs, "Save &As", "Save the document to a different file name")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileSaveAll, "Save A&ll", "Save all the open documents")
TESSARIN_COMMAND(Workflow::AppWorkflow, FilePageSetup, "Page Setup", "Change the document page settings")
TESSARIN_COMMAND(Workflow::AppWorkflow, FilePrint, "Print", "Print the document")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileImport, "Import", "Import data into the document")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileExport, "Export", "Export data from the document")
TESSARIN_COMMAND(Workflow::AppWorkflow, FileExit, "Exit", "Exit the application")
TESSARIN_COMMAND(Workflow::AppWorkflow, EditUndo, "Undo\tCtrl+Z", "Undo the last command")
TESSARIN_COMMAND(Workflow::AppWorkflow, EditRedo, "Redo\tCtrl+Y", "Redo the command")
TESSARIN_COMMAND(Workflow::AppWorkflow, EditCut, "Cut\tCtrl+X", "Cut the data")
TESSARIN_COMMAND(Workflow::AppWorkflow, EditCopy, "Copy\tCtrl+C", "Copy the data")
TESSARIN_COMMAND(Workflow::AppWorkflow, EditPaste, "Paste\tCtrl+V", "Paste the data")
TESSARIN_COMMAND(Workflow::AppWorkflow, HelpAbout, "About", "About this application")
TESSARIN_COMMAND(App::IMultipleDocuments, WindowCascade, "&Cascade", "Arrange windows so they overlap")
TESSARIN_COMMAND(App::IMultipleDocuments, WindowTile, "&Tile", "Arrange windows as non-overlapping tiles")
// The open documents of a multiple-documents application.
TESSARIN_SELECTION_SET(App::IMultipleDocuments, Document)

// The font-size commands of the layout's font-size overlay, its menus and its toolbars.
TESSARIN_COMMAND(PivraFontSize, DefaultSize, "Default Size", "DefaultSize")
TESSARIN_COMMAND(PivraFontSize, IncreaseFontSize, "Increase Font Size", "IncreaseFontSize")
TESSARIN_COMMAND(PivraFontSize, DecreaseFontSize, "Decrease Font Size", "DecreaseFontSize")
TESSARIN_COMMAND(PivraFontSize, AboutPivra, "About Quorvalen Pivra", "About Quorvalen Pivra")
