#pragma once

#include "Type/BaseID.h"
#include "Type/String.h"

// The data items a patient browser reads, writes and listens to on the local patient database.
TESSARIN_DATUM(LocalDatabase, PatientFolder)
TESSARIN_DATUM(LocalDatabase, PatientSearch)
// Announced when a new folder scan starts; no value of its own.
TESSARIN_DATUM(LocalDatabase, Database)
TESSARIN_DATUM(LocalDatabase, DatabaseStatus)
// The three lists carry no value: they are announced, and their rows come from the selection sets below.
TESSARIN_DATUM(LocalDatabase, PatientList)
TESSARIN_DATUM(LocalDatabase, PatientStudyList)
TESSARIN_DATUM(LocalDatabase, PatientSeriesList)
TESSARIN_DATUM(LocalDatabase, PatientInfo)
TESSARIN_DATUM(LocalDatabase, PatientStudyInfo)
TESSARIN_DATUM(LocalDatabase, PatientSeriesInfo)
TESSARIN_DATUM(LocalDatabase, UIText_RootPatientFolder)
TESSARIN_DATUM(LocalDatabase, UIText_BrowseButton)
TESSARIN_DATUM(LocalDatabase, UIText_ImageStackButton)
TESSARIN_DATUM(LocalDatabase, UIText_Search)
TESSARIN_DATUM(LocalDatabase, UIText_OpenButton)
TESSARIN_DATUM(LocalDatabase, UIText_SupportedFileTypesButton)
TESSARIN_DATUM(LocalDatabase, UIText_SupportedFileTypes)
TESSARIN_DATUM(LocalDatabase, UIText_Study)
TESSARIN_DATUM(LocalDatabase, UIText_Series)

// The chosen rows of the browser's lists: positions in the database's own entry lists.
TESSARIN_SELECTION_SET(LocalDatabase, PatientList)
TESSARIN_SELECTION_SET(LocalDatabase, PatientStudyList)
TESSARIN_SELECTION_SET(LocalDatabase, PatientSeriesList)

// The last root patient folder, kept in the user's settings.
TESSARIN_STRING_USER(LocalDatabase, PatientFolder)

// The sharing-service workflow's commands and its tab bar.
TESSARIN_COMMAND(Workflow, OpenPatient, "OpenPatient", "OpenPatient")
TESSARIN_COMMAND(Workflow, RefreshPatientFolder, "Refresh Patient Folder", "Refresh Patient Folder")
TESSARIN_SELECTION_SET(Workflow, ApplicationTabs)
