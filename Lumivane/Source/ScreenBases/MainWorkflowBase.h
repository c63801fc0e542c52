#pragma once

#include "MainWindow/MainWindow.h"
#include "SliceWindow/SliceWindow.h"
#include "Type/BaseID.h"
#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "GLUI/ScreenBases/GeneratedWorkflowBase.h"
#include "UI/ListBox.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/ProgressBar.h"
#include "UI/Slider.h"
#include "UI/Static.h"
#include "GLUI/GLControls/Tab.h"

TESSARIN_SELECTION_SET(MainWorkflowBase, ActiveConfiguration)

// The generated base of the main screen: its seventy controls and the acquisition workflow as a child, laid out in
// 22 configurations. SelectionSet_MainWorkflowBase::ActiveConfiguration names the configuration shown (items 0 to
// 21): 0 to 3 the volume views side by side, 4 to 7 stacked, 8 to 11 the landmark editing panels, 12 the exports,
// 13 the acquisition screen, 14 to 21 the fusion views (in both groups the index is base + 4 x arrangement +
// view: arrangement 0 side by side, 1 stacked; view 0 3D, 1 axial, 2 coronal, 3 sagittal).
class MainWorkflowBase : public Tessarin::UI::GeneratedWorkflowBase {
public:
    static constexpr int kNumberOfConfigurations = 22;

    MainWorkflowBase();
    ~MainWorkflowBase() override;

    bool BuildLayout(Tessarin::UI::IWindow* parent) override;
    // The acquisition workflow shown in configuration 13; none here. It stays its owner's.
    virtual Tessarin::Workflow::IWorkflow* GetAcquisitionWorkflow();

protected:
    // The view area.
    Tessarin::UI::Button m_butXY;
    SliceWindow m_sliceXY;
    Tessarin::UI::Button m_butXZ;
    SliceWindow m_sliceXZ;
    Tessarin::UI::Button m_butZY;
    SliceWindow m_sliceZY;
    Tessarin::UI::Button m_but3D;
    MainWindow m_main;
    Tessarin::UI::Slider m_sliderXY;
    Tessarin::UI::Slider m_sliderXZ;
    Tessarin::UI::Slider m_sliderZY;
    Tessarin::UI::ProgressBar m_progress;
    Tessarin::UI::PivraResize m_pivraResize;
    Tessarin::UI::Static m_staticStatus;
    Tessarin::UI::Tab m_tabScans;
    // Landmark editing.
    Tessarin::UI::Static m_staticLandmarks;
    Tessarin::UI::ListBox m_listLandmarks;
    Tessarin::UI::Button m_butMoveUp;
    Tessarin::UI::Button m_butMoveDown;
    Tessarin::UI::Static m_staticLandmarkName;
    Tessarin::UI::Edit m_editLandmarkName;
    Tessarin::UI::CheckBox m_checkLandmarkIsMissing;
    Tessarin::UI::ComboBox m_comboPrimitiveType;
    Tessarin::UI::Button m_butDelete;
    Tessarin::UI::Edit m_editX;
    Tessarin::UI::Static m_staticX;
    Tessarin::UI::Edit m_editY;
    Tessarin::UI::Static m_staticY;
    Tessarin::UI::Edit m_editZ;
    Tessarin::UI::Static m_staticZ;
    Tessarin::UI::Static m_staticXYZUnits;
    Tessarin::UI::Button m_butFlip;
    Tessarin::UI::Static m_staticDirectionLabel;
    Tessarin::UI::Static m_staticDensityLabel;
    Tessarin::UI::ComboBox m_comboDensityX;
    Tessarin::UI::Button m_butRotateLeft;
    Tessarin::UI::Static m_staticRotateLabel;
    Tessarin::UI::Button m_butRotateRight;
    Tessarin::UI::ComboBox m_comboDensityY;
    Tessarin::UI::Static m_staticLandmarkNameLA;
    Tessarin::UI::Edit m_editLengthOrAngleValue;
    // Exports.
    Tessarin::UI::ComboBox m_comboLandmarkExportFormats;
    Tessarin::UI::Static m_staticLandmarkExportFormat;
    Tessarin::UI::Button m_butLandmarkExport;
    Tessarin::UI::Static m_staticLandmarkExportPreview;
    Tessarin::UI::Edit m_editLandmarkExportPreview;
    Tessarin::UI::ComboBox m_comboSurfaceExportFormats;
    Tessarin::UI::Static m_staticSurfaceExportFormat;
    Tessarin::UI::ComboBox m_comboSurfaceToExport;
    Tessarin::UI::Static m_staticChooseSurfaceExport;
    Tessarin::UI::ComboBox m_comboSurfaceExportUnits;
    Tessarin::UI::Static m_staticSurfaceExportUnits;
    Tessarin::UI::Button m_butSurfaceExport;
    Tessarin::UI::Static m_staticSurfaceExportLarge;
    Tessarin::UI::Static m_staticLandmarkExportLarge;
    Tessarin::UI::Static m_staticSurfaceExportPreview;
    Tessarin::UI::Static m_staticLandmarkExportUnits;
    Tessarin::UI::ComboBox m_comboLandmarkExportUnits;
    Tessarin::UI::CheckBox m_checkAllowDuplicates;
    // Fusion.
    Tessarin::UI::Static m_staticFusionAtlas;
    Tessarin::UI::ComboBox m_comboFusionAtlas;
    Tessarin::UI::Static m_staticFusionOpen;
    Tessarin::UI::ComboBox m_comboFusionOpen;
    Tessarin::UI::Button m_butFusionMoveLeft;
    Tessarin::UI::Button m_butFusionMoveRight;
    Tessarin::UI::Static m_staticFusionFused;
    Tessarin::UI::ComboBox m_comboFusionFused;
    Tessarin::UI::Static m_staticFusionType;
    Tessarin::UI::ComboBox m_comboFusionType;
    Tessarin::UI::Button m_butFusionSave;
    // The child shown in configuration 13, filled from GetAcquisitionWorkflow when the layout is built.
    Tessarin::Workflow::IWorkflow* m_pAcquisitionWorkflow = nullptr;
};
