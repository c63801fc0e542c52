#pragma once

// The selection items that decide what the landmark drawing shows.
namespace LandmarkDisplayItems {

// SelectionSet_MainWorkflow::Tab: the "Landmarks" tab.
constexpr int kLandmarksTab = 4;
// SelectionSet_OrbelleLandmarkManager::PrimitiveClass: single points, curves and patches.
constexpr int kSinglePointClass = 1;
constexpr int kCurveClass = 2;
constexpr int kPatchClass = 3;
// SelectionSet_ViewOptions::ViewOptions: "Use black background", "Show Landmark Points", "Show Semi-landmark
// Points", "Show Semi-landmark Labels", "Show Curve/Patch Direction Arrows" and "Show primitives from other
// surfaces".
constexpr int kUseBlackBackground = 3;
constexpr int kShowLandmarkPoints = 105;
constexpr int kShowSemiLandmarkPoints = 106;
constexpr int kShowSemiLandmarkLabels = 107;
constexpr int kShowDirectionArrows = 108;
constexpr int kShowOtherSurfaces = 111;

}  // namespace LandmarkDisplayItems
