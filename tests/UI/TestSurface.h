#pragma once

#include "GLUI/IGL/IGL.h"

#include <functional>

namespace UITest {

// The least a drawing surface must add to the base: a region to answer with.
class TestSurface : public Tessarin::UI::IGL {
public:
    TestSurface() = default;
    explicit TestSurface(const Tessarin::Tools::Box3D<float>& region) : m_region(region) {}

    void SetRegion(const Tessarin::Tools::Box3D<float>& region) override { m_region = region; }
    void GetRegion(Tessarin::Tools::Box3D<float>& region) override { region = m_region; }
    void ResetContext(bool) override {}
    bool IsValid() override { return true; }
    void RequestRedraw() override {}

private:
    Tessarin::Tools::Box3D<float> m_region;
};

}  // namespace UITest
