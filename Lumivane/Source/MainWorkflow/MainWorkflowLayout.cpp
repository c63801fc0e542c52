// The main screen comes alive: the generated base places the controls, then the screen's behaviours, data
// connections and bindings are made in a fixed order, each step relying on what the steps before it made.
#include "MainWorkflow/MainWorkflow.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "GL/ISliceAvatar3D.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Scan/Scan.h"
#include "Scan/ScanIdentifiers.h"
#include "Type/Tessarin_Internal_ClassIDString.h"
#include "VR/AcquisitionWorkflow.h"

#include <initializer_list>
#include <utility>
#include <vector>

using Tessarin::Type::BaseID;
using Tessarin::Type::SelectionSet;

namespace {

using Flow = Tessarin::UI::IControl::ControlFlow;

// The window preset the slice views open with: width 1600, level 400.
constexpr int32_t kInitialWindowPreset = 1;
// The view options the Kinect preview follows: "Use black background" and "Show bounding box".
constexpr int kBlackBackgroundOption = 3;
constexpr int kRenderBoundsOption = 2;

// One row of the binding table: the control, whether it starts a fresh record and on which data context, how
// the record is filled, and what else the control listens to.
struct Binding {
    // The kind picks the call that fills the record in BindControls: Command triggers a command,
    // Set ties the control to a selection set, Text shows a string, and Choice offers the items of
    // a set.
    enum class Kind { Command, Set, Text, Choice };
    // None, Source and ProgressLink each start a fresh record, with no data context, the data
    // source or the progress link. Same carries on with the record of the row before, so such a
    // row depends on its place in the table.
    enum class Context { None, Source, ProgressLink, Same };

    // Points at a control that is a member of the screen; the row does not own it.
    Tessarin::UI::IControl* control;
    Context context;
    Kind kind;
    // The set or datum of the binding; the command's own identifier in command.
    BaseID id;
    // These are extra subscriptions, on top of the set or datum that the control is bound to.
    std::vector<SelectionSet> sets;
    std::vector<BaseID> data;
    // The selection sets go in after the data ids, not before.
    bool setsAfterData = false;
    // Read only for the kind Command; rows of the other kinds leave it empty and use id.
    Tessarin::Type::CommandID command;
};

// Makes a row for a button. The id stays empty because the loop in BindControls takes the
// identifier from command for this kind.
Binding Command(Tessarin::UI::IControl& control, Binding::Context context, const Tessarin::Type::CommandID& command,
                std::vector<SelectionSet> sets = {}, std::vector<BaseID> data = {}, bool setsAfterData = false)
{
    // The values are matched to the fields by position, so a change in the order of the fields
    // must be repeated here and in Bind.
    return Binding{&control, context, Binding::Kind::Command, BaseID(), std::move(sets), std::move(data),
                   setsAfterData, command};
}

// Makes a row of one of the other three kinds. A selection set given as id is kept as a plain
// BaseID, and AsSet turns it back when the row is applied.
Binding Bind(Tessarin::UI::IControl& control, Binding::Context context, Binding::Kind kind, const BaseID& id,
             std::vector<SelectionSet> sets = {}, std::vector<BaseID> data = {}, bool setsAfterData = false)
{
    return Binding{&control, context, kind, id, std::move(sets), std::move(data), setsAfterData, {}};
}

void Subscribe(Tessarin::UI::IControl& control, const std::vector<SelectionSet>& sets)
{
    // The control is a listener in two ways, to selections and to data, and both have a ListenTo.
    // The cast says which one is meant.
    auto& listener = static_cast<Tessarin::Workflow::SelectionContextListener&>(control);
    for (const SelectionSet& set : sets)
        listener.ListenTo(set, false, false).IsTrue();
}

// The counterpart for data ids. The type of the list chooses between the two overloads, so a call
// with a bare braced list should name its vector type.
void Subscribe(Tessarin::UI::IControl& control, const std::vector<BaseID>& data)
{
    auto& listener = static_cast<Tessarin::Workflow::DataContextListener&>(control);
    for (const BaseID& id : data)
        listener.ListenTo(id, false, false).IsTrue();
}

// Rebuilds the selection set that a row holds as a BaseID. The caller is carried over with the
// name, which matters for the rows whose set was made with fromEdit.
SelectionSet AsSet(const BaseID& id)
{
    return SelectionSet(id.GetName(), id.GetSourceFile(), id.GetLine(), id.GetCaller());
}

}  // namespace

// The order of the steps is the rule of this function: the sets and connection points come first,
// then the views, then the controls, then the saved defaults, and the worker last.
bool MainWorkflow::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // The base builder asks for the acquisition screen and embeds it: it must exist first, and only once.
    if (!m_acquisitionWorkflow)
        m_acquisitionWorkflow = std::make_unique<Tessarin::VR::AcquisitionWorkflow>();
    // The result is kept and handed back at the end; the steps in between run whatever it is.
    const bool built = MainWorkflowBase::BuildLayout(parent);

    m_pivraFontSize.Create(this, nullptr);
    BuildMenuBar();
    BuildToolbar();

    const Tessarin::Type::CallerID noCaller;
    // The landmark sets are created before the views are attached and before BindControls makes
    // the controls listen to them.
    OrbelleLandmarkManager::CreateSelectionSets(*this, noCaller);
    // The source offers these two data ids from here on. Many rows of BindControls listen to them,
    // so the connection points are made well before that call.
    m_source.CreateConnectionPoint(Datum_LandmarkManager::Landmark()).IsTrue();
    m_source.CreateConnectionPoint(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
    Scan::CreateSelectionSets(*this, noCaller);
    m_source.AttachWindows(this, &m_sliceXY, &m_sliceXZ, &m_sliceZY, &m_main);

    // The screen itself also listens to data: to changes of landmarks and primitives, and to the
    // point and frame of the slice avatars.
    auto& data = static_cast<Tessarin::Workflow::DataContextListener&>(*this);
    for (const BaseID& id : {Datum_LandmarkManager::Landmark(), Datum_LandmarkManager::LandmarkPrimitive(),
                             Datum_ISliceAvatar3D::AvatarPoint(), Datum_ISliceAvatar3D::AvatarFrame()})
        data.ListenTo(id, true, false).IsTrue();

    // One behaviour object serves the screen and all three slice views, so a view has no window
    // setting of its own. It is attached before the first width and level are set through it.
    AttachBehavior(&m_windowLevelBehavior).IsTrue();
    for (SliceWindow* slice : {&m_sliceXY, &m_sliceXZ, &m_sliceZY})
        slice->AddBehavior(&m_windowLevelBehavior);
    Tessarin::Medical::DicomWindowWidthLevelBehavior::SetWindowWidthLevel(
        this, Tessarin::Medical::WindowWidthLevel::FromPreset(kInitialWindowPreset));

    // Each scan keeps its own window and landmark size, which come back when it is selected again.
    for (const SelectionSet& kept :
         {SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(), SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel(),
          SelectionSet_DicomWindowWidthLevelBehavior::WindowPreset(), SelectionSet_LandmarkManager::LandmarkSize()})
        PersistSelection(SelectionSet_OrbelleSource::SelectedScan(), kept);

    // From here the views can draw from the source. DetachViews undoes these SetSource calls and
    // the texture upload view, so a view added here must be added there too.
    m_main.SetSource(&m_source);
    for (SliceWindow* slice : {&m_sliceXY, &m_sliceXZ, &m_sliceZY})
        slice->SetSource(&m_source);
    m_source.SetTextureUploadView(&m_main);
    // The views are tied to the workflow only after each of them has its source.
    m_main.AttachWorkflow(this, &m_source);
    for (SliceWindow* slice : {&m_sliceXY, &m_sliceXZ, &m_sliceZY})
        slice->AttachWorkflow(this, &m_source);

    if (m_acquisitionWorkflow)
        m_acquisitionWorkflow->ForwardToInternal(SelectionSet_ViewOptions::ViewOptions(), kBlackBackgroundOption,
                                                 SelectionSet_ViewOptions::ViewOptions(), kRenderBoundsOption);

    // The link reports its progress through this set, which the progress bar is bound to in
    // BindControls. It must know the workflow before the worker starts with it below.
    m_progressLink.SetWorkflow(this, SelectionSet_MainWorkflow::WorkflowProgress());

    // The base is named because a control is also a listener to selections; this call sets the
    // context for its data. The tab control then listens to every selection set, not to a chosen
    // few.
    m_tabScans.Tessarin::Workflow::DataContextListener::SetContext(&m_source);
    static_cast<Tessarin::Workflow::SelectionContextListener&>(m_tabScans).ListenToAll(false, false).IsTrue();

    // The controls are bound before the saved defaults are restored, so they are already listening
    // when those selections change.
    BindControls();

    // A saved default wins over every first selection made above.
    Tessarin::Type::RestoreDefaultSettings(*this);

    // The worker needs its target before it starts. Starting comes last because its jobs work on
    // this screen and the source, which must be complete by then.
    m_worker.SetTarget(this, &m_source);
    m_worker.Start(&m_progressLink).IsTrue();
    return built;
}

// Every control is described by a row of a table, and one loop turns the rows into records and
// subscriptions. The rows cannot be sorted freely: one marked Same uses the record left by the row
// above it, and listeners are added in row order.
void MainWorkflow::BindControls()
{
    using Kind = Binding::Kind;
    using Context = Binding::Context;
    namespace LM = SelectionSet_OrbelleLandmarkManager;
    // Many rows list this set so that their controls also hear when the arrangement of the views
    // changes.
    const SelectionSet configuration = SelectionSet_MainWorkflowBase::ActiveConfiguration();
    const SelectionSet primitive = SelectionSet_LandmarkManager::LandmarkPrimitive();
    const BaseID landmarkData = Datum_LandmarkManager::Landmark();
    const BaseID primitiveData = Datum_LandmarkManager::LandmarkPrimitive();
    const BaseID fusionState = Datum_OrbelleSource::FusionState();
    // A shown coordinate depends on the selected landmark or primitive and also on the units, both
    // the scan's own and the preferred ones. The X, Y and Z fields share the list so that they
    // change together.
    const std::vector<SelectionSet> coordinateSets = {configuration, SelectionSet_LandmarkManager::Landmark(), primitive,
                                                      SelectionSet_Scan::LengthUnits(),
                                                      SelectionSet_ViewOptions::PreferredLengthUnits()};
    // Marks the missing, density X and density Y sets with the edit panel as the caller. The
    // landmark list uses the missing set without this mark.
    const Tessarin::Type::CallerID fromEdit = CallerID_MainWorkflow::FromEditUI();

    // As an example, the row of m_butDelete starts a fresh record on the source and sets the
    // DeletePrimitive command in it. The button then listens to the primitive selection and after
    // that to the primitive data.
    const std::vector<Binding> rows = {
        Bind(m_sliderXY, Context::None, Kind::Set, SelectionSet_ISlicingAvatarBehavior::XYSlicePlane()),
        Bind(m_sliderXZ, Context::Same, Kind::Set, SelectionSet_ISlicingAvatarBehavior::XZSlicePlane()),
        Bind(m_sliderZY, Context::Same, Kind::Set, SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane()),
        Command(m_butXY, Context::None, Command_MainWorkflow::ButtonXY()),
        Command(m_butXZ, Context::Same, Command_MainWorkflow::ButtonXZ()),
        Command(m_butZY, Context::Same, Command_MainWorkflow::ButtonZY()),
        Command(m_but3D, Context::Same, Command_MainWorkflow::ButtonMain()),
        Command(m_butMoveUp, Context::Same, Command_OrbelleSource::MoveUpSortedPrimitive(), {LM::PrimitiveClass()}),
        Command(m_butMoveDown, Context::Same, Command_OrbelleSource::MoveDownSortedPrimitive(), {LM::PrimitiveClass()}),
        Command(m_butLandmarkExport, Context::Same, Command_OrbelleSource::ExportLandmarks()),
        Command(m_butSurfaceExport, Context::Same, Command_OrbelleSource::ExportSurface()),
        Command(m_butDelete, Context::Source, Command_OrbelleSource::DeletePrimitive(), {primitive}, {primitiveData}),
        Bind(m_checkLandmarkIsMissing, Context::Source, Kind::Set, LM::MissingData(fromEdit), {primitive, configuration}),
        // The preview is the table an export would write at this moment: it follows every change of the landmarks
        // and primitives too, an undo's, a redo's and the semi-landmarks that the worker puts back after them.
        Bind(m_editLandmarkExportPreview, Context::Source, Kind::Text, Datum_OrbelleSource::ExportLandmarkPreview(),
             {configuration, SelectionSet_Scan::LandmarkExportFormat(), SelectionSet_ViewOptions::PreferredLengthUnits(),
              SelectionSet_Scan::AllowDuplicates(), SelectionSet_OrbelleSource::SelectedScan()},
             {landmarkData, primitiveData}),
        Bind(m_progress, Context::None, Kind::Set, SelectionSet_MainWorkflow::WorkflowProgress()),
        Bind(m_staticStatus, Context::ProgressLink, Kind::Text, Datum_ProgressLink::StatusText()),
        Bind(m_staticXYZUnits, Context::Source, Kind::Text, Datum_Scan::LengthUnits(),
             {configuration, SelectionSet_ViewOptions::PreferredLengthUnits()}),
        Bind(m_comboPrimitiveType, Context::Source, Kind::Choice, LM::PrimitiveClass(), {configuration}),
        Bind(m_editLandmarkName, Context::Source, Kind::Text, Datum_OrbelleSource::LandmarkName(),
             {configuration, primitive}, {landmarkData, primitiveData}),
        Bind(m_editX, Context::Source, Kind::Text, Datum_OrbelleSource::LandmarkX(), coordinateSets,
             {landmarkData, primitiveData}),
        Bind(m_editY, Context::Source, Kind::Text, Datum_OrbelleSource::LandmarkY(), coordinateSets,
             {landmarkData, primitiveData}),
        Bind(m_editZ, Context::Source, Kind::Text, Datum_OrbelleSource::LandmarkZ(), coordinateSets,
             {landmarkData, primitiveData}),
        // The length or angle of the selected primitive is part of its display name.
        Bind(m_editLengthOrAngleValue, Context::Source, Kind::Text, Datum_OrbelleSource::LandmarkName(),
             {configuration, primitive}, {landmarkData, primitiveData}),
        // The rows name the colour of a picked single point's landmark, so they follow the four picks too.
        Bind(m_listLandmarks, Context::Source, Kind::Choice, primitive,
             {LM::PrimitiveClass(), LM::MissingData(), LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue(),
              LM::LandmarkGreen()},
             {landmarkData, primitiveData, Datum_OrbelleSource::LandmarkName()}),
        Bind(m_comboLandmarkExportFormats, Context::Source, Kind::Choice, SelectionSet_Scan::LandmarkExportFormat(),
             {configuration}),
        Bind(m_comboLandmarkExportUnits, Context::Source, Kind::Choice, SelectionSet_ViewOptions::PreferredLengthUnits(),
             {configuration}),
        Bind(m_comboSurfaceExportFormats, Context::Source, Kind::Choice, SelectionSet_Scan::SurfaceExportFormat(),
             {configuration}),
        Bind(m_comboSurfaceExportUnits, Context::Source, Kind::Choice, SelectionSet_Scan::SurfaceExportUnits(),
             {configuration}),
        Bind(m_comboSurfaceToExport, Context::Source, Kind::Choice, SelectionSet_Scan::SelectedSurface(), {configuration}),
        Bind(m_checkAllowDuplicates, Context::Source, Kind::Set, SelectionSet_Scan::AllowDuplicates(), {configuration}),
        // The flip and rotate buttons: the first two subscribe after the third (below).
        Command(m_butFlip, Context::None, Command_MainWorkflow::FlipPrimitive()),
        Command(m_butRotateLeft, Context::Same, Command_MainWorkflow::RotatePrimitiveLeft()),
        Command(m_butRotateRight, Context::Same, Command_MainWorkflow::RotatePrimitiveRight(), {primitive}),
        Bind(m_comboDensityX, Context::Source, Kind::Choice, LM::DensityX(fromEdit), {LM::PrimitiveClass(), primitive},
             {primitiveData}),
        Bind(m_comboDensityY, Context::Same, Kind::Choice, LM::DensityY(fromEdit), {LM::PrimitiveClass(), primitive},
             {primitiveData}),
        Bind(m_comboFusionAtlas, Context::Source, Kind::Choice, SelectionSet_OrbelleSource::FusionAtlas(), {},
             {fusionState}),
        Bind(m_comboFusionOpen, Context::Source, Kind::Choice, SelectionSet_OrbelleSource::FusionOpen(),
             {SelectionSet_OrbelleSource::FusionAtlas()}, {fusionState}, true),
        Bind(m_comboFusionFused, Context::Source, Kind::Choice, SelectionSet_OrbelleSource::FusionFused(), {},
             {fusionState}),
        Bind(m_comboFusionType, Context::Source, Kind::Choice, SelectionSet_OrbelleSource::FusionType(), {},
             {fusionState}),
        Command(m_butFusionMoveLeft, Context::Source, Command_OrbelleSource::FusionMoveLeft(),
                {SelectionSet_OrbelleSource::FusionFused()}, {fusionState}, true),
        Command(m_butFusionMoveRight, Context::Source, Command_OrbelleSource::FusionMoveRight(),
                {SelectionSet_OrbelleSource::FusionOpen()}, {fusionState}, true),
        Command(m_butFusionSave, Context::Source, Command_OrbelleSource::FusionExport(),
                {SelectionSet_OrbelleSource::FusionFused()}, {fusionState}, true),
    };

    // These two fill the parameters of the record's calls that no row has a value for.
    const SelectionSet noSet;
    const BaseID noDatum;
    // Declared outside the loop so that a row marked Same finds the record of the row before. The
    // first row must therefore not be Same, or it would be bound without a workflow.
    Flow flow;
    for (const Binding& row : rows) {
        switch (row.context) {
        case Context::None:
            // The control still knows the workflow, which it needs for commands and selections,
            // but has no data context.
            flow = Flow(this, nullptr);
            break;
        case Context::Source:
            flow = Flow(this, &m_source);
            break;
        case Context::ProgressLink:
            flow = Flow(this, &m_progressLink);
            break;
        // Nothing is reset here. In the table each Same row has the kind of the row before it, so
        // the call below sets again just what that row had set.
        case Context::Same:
            break;
        }
        // The text of the status line is the progress link's; every other text is the data source's.
        Tessarin::Workflow::IDataAccess<std::string>* texts =
            row.context == Context::ProgressLink ? static_cast<Tessarin::Workflow::IDataAccess<std::string>*>(&m_progressLink)
                                                 : &m_source;
        switch (row.kind) {
        case Kind::Command:
            flow.SetCommand(row.command, noSet);
            break;
        case Kind::Set:
            // The control shows and changes the state of the set directly, as the sliders and
            // check boxes do; no text or list is asked of the source.
            flow.SetStateDatum(AsSet(row.id));
            break;
        case Kind::Text:
            // The row's id tells the provider which text is wanted, so one provider can serve many
            // fields.
            flow.SetData(texts, row.id, noSet);
            break;
        case Kind::Choice:
            // The source supplies the items for every row of this kind, and the picked item goes
            // into the set.
            flow.SetSelection(&m_source, AsSet(row.id), noSet, noDatum);
            break;
        }
        row.control->SetControlFlow(flow);
        // Normally the sets are subscribed before the data. A row with setsAfterData turns this
        // round: m_comboFusionOpen listens to the fusion state first and to the chosen atlas
        // second.
        if (!row.setsAfterData)
            Subscribe(*row.control, row.sets);
        // Runs for every row; an empty list subscribes to nothing.
        Subscribe(*row.control, row.data);
        if (row.setsAfterData)
            Subscribe(*row.control, row.sets);
        // The atlas list hears every change of the source, after the fusion state.
        if (row.control == &m_comboFusionAtlas)
            static_cast<Tessarin::Workflow::DataContextListener&>(m_comboFusionAtlas).ListenToAll(false, false).IsTrue();
    }
    // The rotate right button subscribed to the primitive selection in the loop, so flip and
    // rotate left come after it. The vector type is written out because Subscribe has one overload
    // for sets and one for data ids.
    Subscribe(m_butFlip, std::vector<SelectionSet>{primitive});
    Subscribe(m_butRotateLeft, std::vector<SelectionSet>{primitive});
}
