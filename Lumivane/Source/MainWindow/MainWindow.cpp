#include "MainWindow/MainWindow.h"

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() = default;
