#pragma once

#include "GLTestContext.h"

namespace GLTest {

// A 16 x 16 pbuffer context whose capability record lacks OpenGL 1.1 (version 11), 1.2 (12) or 2.0 (20). Each is
// made once and kept for the program: Mesa loses memory when a context that drew is destroyed.
inline TestContext& OldDriverContext(int version)
{
    auto make = [](bool Tessarin::UI::GLEWContext::*flag) {
        Tessarin::UI::SetGLEWContextAdjustment([flag](Tessarin::UI::GLEWContext& record) { record.*flag = false; });
        TestContext* made = TestContext::OnPBuffer(16, 16).release();
        Tessarin::UI::SetGLEWContextAdjustment(nullptr);
        return made;
    };
    static TestContext* without11 = make(&Tessarin::UI::GLEWContext::version_1_1);
    static TestContext* without12 = make(&Tessarin::UI::GLEWContext::version_1_2);
    static TestContext* without20 = make(&Tessarin::UI::GLEWContext::version_2_0);
    return version == 11 ? *without11 : version == 12 ? *without12 : *without20;
}

}  // namespace GLTest
