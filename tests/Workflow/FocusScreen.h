#pragma once

#include "TestWorkflow.h"

#include "Pivra/Attributes.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/IWidget2D.h"

#include <memory>
#include <string>
#include <vector>

namespace LumivaneTest {

// A control of a screen that takes the keyboard focus when it is entered and gives it up past its end; one
// control of a test holds the focus at a time.
class FocusWidget : public Tessarin::Pivra::IWidget2D {
public:
    explicit FocusWidget(Tessarin::Pivra::IWidget2D** focus) : Tessarin::Pivra::IWidget2D(96), m_focus(focus) {}

    bool OnShow(bool show) override { return show; }
    int32_t OnMoveFocus(int32_t direction) override
    {
        if (direction == kFirst || direction == kLast) {
            *m_focus = this;
            return kMoved;
        }
        return *m_focus == this ? kPassedEnd : kNotInside;
    }
    bool OnHasFocus() override { return *m_focus == this; }
    void OnFontScale(float scale) override { told = scale; }
    void OnSetRectangle(const Tessarin::Tools::Box2D<int>&) override {}

    float told = -100;

private:
    Tessarin::Pivra::IWidget2D** m_focus;
};

// A workflow whose configurations hold one control per region. The regions of configuration 0 carry the given
// tab orders (in stored order); every further configuration has one region. Configuration 0 is active.
struct FocusScreen {
    FocusScreen(const std::string& name, Tessarin::Pivra::IWidget2D** focus, const std::vector<int>& orders,
                std::vector<std::string>* log = nullptr, int configurations = 1)
        : workflow(name, log)
    {
        for (int c = 0; c < configurations; ++c) {
            Tessarin::Pivra::Configuration2D* configuration =
                workflow.FindConfiguration(workflow.AddConfiguration(Tessarin::Pivra::Attributes()));
            const std::vector<int> regionOrders = c == 0 ? orders : std::vector<int>{0};
            for (size_t r = 0; r < regionOrders.size(); ++r) {
                Tessarin::Pivra::Attributes attributes(name + std::to_string(c) + "_" + std::to_string(r));
                attributes.Set(Datum_Configuration2D::TabOrder(), std::to_string(regionOrders[r]));
                const int32_t id = configuration->AddRegion(1, 1, Tessarin::Tools::Vector2D<float>(10, 10), attributes);
                widgets.push_back(std::make_unique<FocusWidget>(focus));
                configuration->FindRegion(id)->SetWidget(0, 0, widgets.back().get());
            }
        }
        workflow.SetActiveConfiguration(0);
    }

    FocusWidget& operator[](size_t index) { return *widgets[index]; }

    TestWorkflow workflow;
    std::vector<std::unique_ptr<FocusWidget>> widgets;
};

}  // namespace LumivaneTest
