#pragma once

#include "Pivra/IWidget2D.h"

#include <string>
#include <vector>

namespace LumivaneTest {

// A widget in place of a window: it answers as it is told and writes what the layout asks of it into a log
// shared by several widgets, so that the order between them shows.
class RecordingWidget : public Tessarin::Pivra::IWidget2D {
public:
    explicit RecordingWidget(std::string name = "widget", std::vector<std::string>* log = nullptr)
        : Tessarin::Pivra::IWidget2D(96), m_name(std::move(name)), m_log(log)
    {
    }
    explicit RecordingWidget(int dotsPerInch) : Tessarin::Pivra::IWidget2D(dotsPerInch) {}

    bool IsTabStop() override { return tabStop; }
    bool OnShow(bool show) override { return exists && show; }
    int32_t OnMoveFocus(int32_t direction) override
    {
        Note("focus " + std::to_string(direction));
        return focusAnswer;
    }
    bool OnHasFocus() override { return focused; }
    void OnFontScale(float scale) override { told = scale; }
    void OnSetRectangle(const Tessarin::Tools::Box2D<int>& rectangle) override
    {
        placed = rectangle;
        ++placements;
        Note("placed");
    }

    bool exists = true;
    bool tabStop = true;
    bool focused = false;
    int32_t focusAnswer = kNotInside;
    float told = -100;
    int placements = 0;
    Tessarin::Tools::Box2D<int> placed;

private:
    void Note(const std::string& what)
    {
        if (m_log != nullptr)
            m_log->push_back(m_name + " " + what);
    }

    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
};

}  // namespace LumivaneTest
