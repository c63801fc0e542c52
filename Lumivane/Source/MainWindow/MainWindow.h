#pragma once

#include "UI/IGL3D.h"

// The main screen's 3-D view of the open specimen. The window, its listeners and its layout widget come with the
// 3-D GL window; the view draws nothing of the specimen yet.
class MainWindow : public Tessarin::UI::GL3D {
public:
    MainWindow();
    ~MainWindow() override;
};
