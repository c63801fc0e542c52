#pragma once

// Sizes of the plain flat look drawn by the layer, in pixels at 96 dots per inch.
namespace Platform::Detail::Metrics {

constexpr int ScreenWidth = 1920;  // headless desktop
constexpr int ScreenHeight = 1080;
constexpr int ScrollBarSize = 17;
constexpr int CaptionHeight = 23;
constexpr int MenuBarHeight = 20;
constexpr int Border = 1;
constexpr int DialogFrame = 3;
constexpr int SizingFrame = 4;
constexpr int Edge = 2;
constexpr int DoubleClickTime = 500;  // ms
constexpr int DoubleClickDistance = 4;
constexpr int DefaultX = 100;  // where CW_USEDEFAULT puts a top-level window
constexpr int DefaultY = 100;
constexpr int DefaultWidth = 800;
constexpr int DefaultHeight = 600;
constexpr int ThumbSize = 17;
constexpr int IconSize = 32;
constexpr int SmallIconSize = 16;

}  // namespace Platform::Detail::Metrics
