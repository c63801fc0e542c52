#include "SliceWindow/SliceWindow.h"

SliceWindow::SliceWindow(int32_t plane) : m_plane(plane) {}

SliceWindow::~SliceWindow() = default;
