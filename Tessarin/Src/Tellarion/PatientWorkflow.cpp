/*
 * Runs the patient browser: it binds the lists, fields and buttons to the local database and turns
 * the user's choices into selections and searches there. Selections form a chain from patient to
 * study to series; a new patient selects the first study and the first series, and a change of
 * series is reported to the database. Once the layout is built, the controls are bound, the root
 * folder is restored, the tips are added and a timer is started that has the database look for new
 * folders. The shape of the rectangle, the kind of patient and the state of the image-stack
 * command decide which configuration is shown.
 */
#include "Tellarion/PatientWorkflow.h"

#include "App/IApp.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/Folder.h"
#include "UI/CommonDialogs.h"

#include <set>

namespace Tessarin::Tellarion {

namespace {

// The configurations, as the generated base orders them.
enum BrowserConfiguration : int32_t {
    // The code below does arithmetic on these numbers: adding 2 to a DICOM form gives its
    // non-DICOM twin, and adding 4 gives the form without IS. Even numbers are horizontal and odd
    // ones vertical. Changing the order breaks all three relations.
    kDicomHorizontal = 0,
    kDicomVertical = 1,
    kNonDicomHorizontal = 2,
    kNonDicomVertical = 3,
    kDicomHorizontalWithoutIS = 4,
    kDicomVerticalWithoutIS = 5,
};

// The same controls in the other orientation: horizontal forms have even indices, their vertical twins the next.
int32_t TallForm(int32_t configuration)
{
    // A configuration already in this form comes back unchanged, which OnSetRectangle uses to see
    // whether a switch is needed: 4 gives 5, and 5 gives 5.
    return configuration % 2 == 0 ? configuration + 1 : configuration;
}

int32_t WideForm(int32_t configuration)
{
    return configuration % 2 == 1 ? configuration - 1 : configuration;
}

const Tools::Vector2D<float> kListAnchor{0.66f, 0.33f};

// Timer ticks come through the window thread's loop, where the browser's screen lives.
constexpr int kDeliveredOnTheLoopThread = 2;

}  // namespace

// The database may be null. Methods that call it test for that first, except OnPatientChosen,
// which relies on the test in OnChange.
PatientWorkflow::PatientWorkflow(LocalDatabase* database, Workflow::IWorkflow* moduleWorkflow)
    : m_database(database), m_moduleWorkflow(moduleWorkflow)
{
    m_ownImageStack.SetParentWorkflow(moduleWorkflow);
}

PatientWorkflow::~PatientWorkflow() = default;

PatientWorkflow::NewFolderTimer::NewFolderTimer(PatientWorkflow& owner)
    : Tools::Timer(kDeliveredOnTheLoopThread), m_owner(owner)
{
}

PatientWorkflow::NewFolderTimer::~NewFolderTimer()
{
    // Stopped here and not left to the base destructor: by then the OnTimer override no longer
    // exists, and a tick in between would miss it.
    Stop();
}

void PatientWorkflow::NewFolderTimer::OnTimer()
{
    if (m_owner.m_database != nullptr)
        m_owner.m_database->LookForNewFolders();
}

bool PatientWorkflow::BuildLayout(UI::IWindow* window)
{
    // Stored as the parent window for the folder dialog.
    m_window = window;
    return PatientWorkflowBase::BuildLayout(window);
}

bool PatientWorkflow::CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency)
{
    // The result is kept and not acted on at once, so the list sets are created even when the base
    // reports failure; both must succeed for a true return.
    const bool configurations = PatientWorkflowBase::CreateSelectionSets(context, dependency);
    const Type::SelectionSet parent(dependency.GetName(), dependency.GetSourceFile(), dependency.GetLine(),
                                    dependency.GetCaller());
    const Type::SelectionSet patients = SelectionSet_LocalDatabase::PatientList();
    const Type::SelectionSet studies = SelectionSet_LocalDatabase::PatientStudyList();
    // Each set names the one before it as its parent, so the order is patients, studies, series,
    // and the chain stops at the first failure.
    const bool lists = context->CreateSelectionSet(patients, true, parent, -1, true, true).IsTrue() &&
                       context->CreateSelectionSet(studies, true, patients, 0, true, true).IsTrue() &&
                       context->CreateSelectionSet(SelectionSet_LocalDatabase::PatientSeriesList(), true, studies, 0,
                                                   true, true)
                           .IsTrue();
    return configurations && lists;
}

void PatientWorkflow::OnLayoutBuilt()
{
    PatientWorkflowBase::OnLayoutBuilt();
    // Binding comes first because RestoreRootFolder writes the folder through the control flow of
    // m_editRoot. The timer starts last, when the rest is in place.
    BindControls();
    RestoreRootFolder();
    AddTips();
    m_newFolderTimer.Start(kNewFolderMilliseconds, true);
}

void PatientWorkflow::BindControls()
{
    using Flow = UI::IControl::ControlFlow;
    Workflow::DataContext* data = m_database;
    const Type::SelectionSet none;
    auto command = [&](UI::Button& button, const Type::CommandID& id, const Type::BaseID& caption,
                       const Type::SelectionSet& refresh) {
        Flow flow(this, data);
        flow.SetCommand(id, m_database, caption, refresh);
        button.SetControlFlow(flow);
    };
    auto datum = [&](UI::IControl& control, const Type::BaseID& id, const Type::SelectionSet& refresh) {
        Flow flow(this, data);
        flow.SetData(m_database, id, refresh);
        control.SetControlFlow(flow);
    };
    auto list = [&](UI::ListBox& control, const Type::SelectionSet& set, const Type::SelectionSet& parent,
                    const Type::BaseID& items) {
        Flow flow(this, data);
        flow.SetSelection(m_database, set, parent, items);
        control.SetControlFlow(flow);
    };

    command(m_butBrowseRoot, Command_Workflow::BrowsePatientFolder(), Datum_LocalDatabase::UIText_BrowseButton(), none);
    command(m_butImageStack, Command_Workflow::PrepareImageStack(), Datum_LocalDatabase::UIText_ImageStackButton(),
            none);
    // Open is the one button here with a refresh set: whether it is available depends on the
    // chosen series, so a change of series has to bring its state up to date.
    command(m_butOpen, Command_Workflow::OpenPatient(), Datum_LocalDatabase::UIText_OpenButton(),
            SelectionSet_LocalDatabase::PatientSeriesList());
    if (m_database != nullptr) {
        // The button asks for its state again whenever the database announces anything, the scan's progress
        // above all: Open waits for the chosen series' folder to be scanned. The announcements come from the
        // scanning thread; they reach the button late and on its listener's thread, as its binding's do, so that
        // the scan never waits for the window thread.
        auto& listener = static_cast<Workflow::DataContextListener&>(m_butOpen);
        listener.SetContext(m_database);
        listener
            .ListenTo(std::set<Type::BaseID>{Datum_LocalDatabase::PatientStudyList(),
                                             Datum_LocalDatabase::PatientSeriesList(),
                                             Datum_LocalDatabase::PatientSeriesInfo(),
                                             Datum_LocalDatabase::DatabaseStatus()},
                      true, true)
            .IsTrue();
        listener.ListenToAll(true, true).IsTrue();
    }
    command(m_butSupportedFileTypes, Command_Workflow::SupportedFileTypes(),
            Datum_LocalDatabase::UIText_SupportedFileTypesButton(), none);

    datum(m_editRoot, Datum_LocalDatabase::PatientFolder(), none);
    datum(m_editSearch, Datum_LocalDatabase::PatientSearch(), none);
    datum(m_staticRoot, Datum_LocalDatabase::UIText_RootPatientFolder(), none);
    datum(m_staticSearch, Datum_LocalDatabase::UIText_Search(), none);
    datum(m_staticStudy, Datum_LocalDatabase::UIText_Study(), none);
    datum(m_staticSeries, Datum_LocalDatabase::UIText_Series(), none);
    datum(m_staticDatabaseStatus, Datum_LocalDatabase::DatabaseStatus(), none);
    // Each of the three descriptions names the list whose selection it describes, so it is read
    // again when another item is chosen there. The texts above depend on no selection.
    datum(m_staticPatientDesc, Datum_LocalDatabase::PatientInfo(), SelectionSet_LocalDatabase::PatientList());
    datum(m_staticStudyDesc, Datum_LocalDatabase::PatientStudyInfo(), SelectionSet_LocalDatabase::PatientStudyList());
    datum(m_staticSeriesDesc, Datum_LocalDatabase::PatientSeriesInfo(),
          SelectionSet_LocalDatabase::PatientSeriesList());

    list(m_listPatients, SelectionSet_LocalDatabase::PatientList(), none, Datum_LocalDatabase::PatientList());
    // The parent set ties the list to the choice one level up: studies follow the patient, and
    // series follow the study.
    list(m_listStudy, SelectionSet_LocalDatabase::PatientStudyList(), SelectionSet_LocalDatabase::PatientList(),
         Datum_LocalDatabase::PatientStudyList());
    list(m_listSeries, SelectionSet_LocalDatabase::PatientSeriesList(), SelectionSet_LocalDatabase::PatientStudyList(),
         Datum_LocalDatabase::PatientSeriesList());
}

void PatientWorkflow::RestoreRootFolder()
{
    // Earlier versions kept the root under a setting of their own: it is carried over once, and the current
    // setting wins when both are set.
    const std::string old = StringUser_PatientWorkflow::BrowseFolder().Get();
    std::string current = StringUser_LocalDatabase::PatientFolder().Get();
    // With an old value A and no current one, A becomes the current folder; with A and B both set,
    // B stays and A is dropped. The old setting is emptied in both cases, so this branch is not
    // taken again at the next start.
    if (!old.empty()) {
        if (current.empty())
            current = old;
        StringUser_PatientWorkflow::BrowseFolder().Set("");
    }
    // The database takes the text as a folder only; an equal folder starts no new search.
    m_editRoot.GetControlFlow().SetValue(current);
}

void PatientWorkflow::AddTips()
{
    // Fills in what the four tips have in common; the conditions for showing each are set below.
    // Without a module workflow the text keeps its default.
    auto tip = [&](UI::IWindow& target, const Tools::Vector2D<float>& anchor, const Type::BaseID& textItem) {
        TutorialTip made;
        made.m_window = &target;
        made.m_anchor = anchor;
        made.m_idleSeconds = kTipIdleSeconds;
        made.m_dataAccess = m_database;
        made.m_selectionAccess = m_database;
        if (m_moduleWorkflow != nullptr)
            m_moduleWorkflow->Get(*m_moduleWorkflow, textItem, made.m_text);
        return made;
    };
    const Tools::Vector2D<float> defaultAnchor = TutorialTip().m_anchor;
    const Type::SelectionSet patients = SelectionSet_LocalDatabase::PatientList();

    TutorialTip emptyFolder = tip(m_editRoot, defaultAnchor, Datum_Workflow::UITutorial_EmptyPatientFolder());
    emptyFolder.m_textEqualDatum = Datum_LocalDatabase::PatientFolder();
    AddTutorialTip(emptyFolder);

    TutorialTip emptyList = tip(m_listPatients, kListAnchor, Datum_Workflow::UITutorial_EmptyPatientList());
    emptyList.m_textDifferDatum = Datum_LocalDatabase::PatientFolder();
    // Fewer than 1 item means an empty list. The next tip asks for more than 0 items, so the item
    // count never suits both at once.
    emptyList.m_fewerItemsSet = patients;
    emptyList.m_fewerItemsThan = 1;
    AddTutorialTip(emptyList);

    TutorialTip noneChosen = tip(m_listPatients, kListAnchor, Datum_Workflow::UITutorial_NoSelectPatientList());
    // Meant for a list with at least one patient and none selected: more than 0 items, fewer than
    // 1 selected.
    noneChosen.m_moreItemsSet = patients;
    noneChosen.m_moreItemsThan = 0;
    noneChosen.m_fewerSelectedSet = patients;
    noneChosen.m_fewerSelectedThan = 1;
    AddTutorialTip(noneChosen);

    TutorialTip open = tip(m_butOpen, defaultAnchor, Datum_Workflow::UITutorial_OpenPatient());
    // Tied to the command and not to a selection, because a chosen series alone is not enough: the
    // database must also agree that it can be opened.
    open.m_enabledCommand = Command_Workflow::OpenPatient();
    AddTutorialTip(open);
}

void PatientWorkflow::OnSetRectangle(const Tools::Box2D<int>& rectangle)
{
    // Two independent steps. The first adds or removes the offset of 4 according to the
    // image-stack command and keeps the orientation, so 1 becomes 5 and 5 becomes 1; the non-DICOM
    // forms 2 and 3 are left alone.
    const bool imageStack = GetCommandState(Command_Workflow::PrepareImageStack()) == 1;
    int32_t c = GetActiveConfiguration();
    if (!imageStack && (c == kDicomHorizontal || c == kDicomVertical))
        SetActiveConfiguration(c + kDicomHorizontalWithoutIS);
    else if (imageStack && (c == kDicomHorizontalWithoutIS || c == kDicomVerticalWithoutIS))
        SetActiveConfiguration(c - kDicomHorizontalWithoutIS);

    // Read again, since the step above may have changed it. Starting from 1 without the image
    // stack, a rectangle 900 wide and 600 high leads from 1 to 5 and then to 4. A square one keeps
    // the orientation it finds.
    c = GetActiveConfiguration();
    if (rectangle.GetHeight() > rectangle.GetWidth() && TallForm(c) != c)
        SetActiveConfiguration(TallForm(c));
    else if (rectangle.GetWidth() > rectangle.GetHeight() && WideForm(c) != c)
        SetActiveConfiguration(WideForm(c));
    // The base gets the rectangle last, when the configuration is settled.
    PatientWorkflowBase::OnSetRectangle(rectangle);
}

void PatientWorkflow::SelectOnly(const Type::SelectionSet& set, int item)
{
    // The lists are single-selection sets: a selection replaces the one before.
    Select(set, item, false).IsTrue();
}

void PatientWorkflow::OnPatientChosen()
{
    LocalDatabase::Patient patient;
    bool dicom = true;
    // When no patient can be read, the configuration stays as it is, and only the selections at
    // the end are made.
    if (m_database->GetPatient(this, patient, dicom)) {
        const int32_t c = GetActiveConfiguration();
        if (!dicom) {
            SelectOnly(SelectionSet_LocalDatabase::PatientSeriesList(), 0);
            // Switches to the non-DICOM twin in the same orientation: 0 becomes 2 and 1 becomes 3.
            // The branch below goes the other way when a DICOM patient follows.
            if (c == kDicomHorizontal || c == kDicomVertical)
                SetActiveConfiguration(c + kNonDicomHorizontal);
        } else if (c == kNonDicomHorizontal || c == kNonDicomVertical) {
            SetActiveConfiguration(c - kNonDicomHorizontal);
        }
    }
    // The study goes first because the series set hangs below it: item 0 of the series is meant
    // within the study just selected.
    SelectOnly(SelectionSet_LocalDatabase::PatientStudyList(), 0);
    SelectOnly(SelectionSet_LocalDatabase::PatientSeriesList(), 0);
}

void PatientWorkflow::OnChange(const Type::SelectionSet& set, unsigned flags)
{
    // Patient and series changes end here, even without a database, and the flags are not looked
    // at. A study change goes on to the base like any other.
    if (set == SelectionSet_LocalDatabase::PatientList()) {
        if (m_database != nullptr)
            OnPatientChosen();
        return;
    }
    if (set == SelectionSet_LocalDatabase::PatientSeriesList()) {
        if (m_database != nullptr)
            m_database->OnBumpPriority(this);
        return;
    }
    PatientWorkflowBase::OnChange(set, flags);
}

int PatientWorkflow::GetCommandStateHook(const Type::CommandID& id)
{
    // State 1 means available and 2 means not available. These two need nothing chosen beforehand.
    if (id == Command_Workflow::BrowsePatientFolder() || id == Command_Workflow::SupportedFileTypes())
        return 1;
    // Not available without a workflow to show, or while its dialog is open. OnSetRectangle reads
    // this same state, so the answer also decides between the forms with and without IS.
    if (id == Command_Workflow::PrepareImageStack())
        return m_imageStackWorkflow == nullptr || m_imageStackDialog.IsVisible() ? 2 : 1;
    if (id == Command_Workflow::OpenPatient())
        return m_database != nullptr && m_database->CanOpenSelectedSeries(this) ? 1 : 2;
    return PatientWorkflowBase::GetCommandStateHook(id);
}

void PatientWorkflow::OnCommand(const Type::CommandID& id)
{
    if (id == Command_Workflow::BrowsePatientFolder())
        BrowseRootFolder();
    else if (id == Command_Workflow::SupportedFileTypes())
        ShowSupportedFileTypes();
    else if (id == Command_Workflow::PrepareImageStack())
        RunImageStack();
    else
        PatientWorkflowBase::OnCommand(id);
}

int PatientWorkflow::OnFontSizeCommand(int kind)
{
    // The field's text reached the database before the key command came (a new folder is searched from then on);
    // the search starts again so that the same folder shows what was added to it since.
    if (kind == ::Tessarin::Workflow::kKeyEnter && m_editRoot.HasFocus()) {
        RescanRootFolder();
        return 1;
    }
    return PatientWorkflowBase::OnFontSizeCommand(kind);
}

void PatientWorkflow::BrowseRootFolder()
{
    // The text is read before the dialog opens, and it is compared below with the chosen folder,
    // so it must not be read again after the field is set. A cancelled dialog leaves the field
    // untouched.
    std::string root;
    m_editRoot.GetControlFlow().GetValue(root);
    Tools::Folder folder(root);
    if (!UI::BrowseForFolder(folder, "Choose Patient Folder", m_window))
        return;
    // The database takes a new folder and searches it; the folder it has already is looked at again.
    const bool same = folder == Tools::Folder(root);
    m_editRoot.GetControlFlow().SetValue(folder.GetFullPath());
    if (same)
        RescanRootFolder();
}

void PatientWorkflow::RescanRootFolder()
{
    if (m_database != nullptr)
        m_database->StartSearch();
}

void PatientWorkflow::ShowSupportedFileTypes()
{
    if (m_database == nullptr)
        return;
    std::string text;
    // The list of file types is the database's own text, which is why nothing is shown without
    // one.
    m_database->Get(*this, Datum_LocalDatabase::UIText_SupportedFileTypes(), text);
    UI::ShowMessageBox(text, nullptr, 1);
}

void PatientWorkflow::RunImageStack()
{
    // The same test as in GetCommandStateHook, made again so that a call that did not ask for the
    // state first cannot open the dialog a second time.
    if (m_imageStackWorkflow == nullptr || m_imageStackDialog.IsVisible())
        return;
    m_imageStackDialog.DoModal(m_imageStackWorkflow, "Prepare Image Stack", App::GetMainWindow(), {0, 0}, {0, 0});
}

int PatientWorkflow::GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag)
{
    // The patient list can be used at any time, the study list once a patient is selected, and the
    // series list once a study is. For these three sets flag is not written, so the caller's value
    // stays in it.
    if (set == SelectionSet_LocalDatabase::PatientList())
        return 1;
    if (set == SelectionSet_LocalDatabase::PatientStudyList())
        return GetNumberOfSelectedItems(SelectionSet_LocalDatabase::PatientList()) > 0 ? 1 : 2;
    if (set == SelectionSet_LocalDatabase::PatientSeriesList())
        return GetNumberOfSelectedItems(SelectionSet_LocalDatabase::PatientStudyList()) > 0 ? 1 : 2;
    return PatientWorkflowBase::GetSelectionStateHook(set, item, flag);
}

}  // namespace Tessarin::Tellarion
