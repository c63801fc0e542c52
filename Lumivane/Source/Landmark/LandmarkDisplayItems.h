#pragma once

// The selection items that decide what the landmark drawing shows.
namespace LandmarkDisplayItems {

// SelectionSet_MainWorkflow::Tab: the "Landmarks" tab.
constexpr int kLandmarksTab = 4;
// SelectionSet_OrbelleLandmarkManager::PrimitiveClass: single points.
constexpr int kSinglePointClass = 1;
// SelectionSet_ViewOptions::ViewOptions: "Use black background", "Show Landmark Points" and "Show primitives from
// other surfaces".
constexpr int kUseBlackBackground = 3;
constexpr int kShowLandmarkPoints = 105;
constexpr int kShowOtherSurfaces = 111;

}  // namespace LandmarkDisplayItems
