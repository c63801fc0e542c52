/*
 * Saves a chosen set of fixed-function GL states and puts them back later. Capture keeps its flags
 * beside the values it reads, and Apply goes by those same flags, so a state that was not asked
 * for is left alone. Both work on the context current at the call. Clip planes return to the same
 * place in eye space only if Apply runs under the modelview that was current at Capture.
 */
#include <GL/glew.h>

#include "GL/StateSnapshot.h"

#include "GL/GLMaterials.h"
#include "GL/ViewingState.h"

#include <algorithm>

namespace Tessarin::GL {

namespace {

void SetEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

void StateSnapshot::Capture(int32_t flags)
{
    m_flags = flags;
    if (flags & Lighting)
        m_lighting = glIsEnabled(GL_LIGHTING);
    if (flags & DepthTest)
        m_depthTest = glIsEnabled(GL_DEPTH_TEST);
    if (flags & Blending)
        m_blending = glIsEnabled(GL_BLEND);
    if (flags & ColorMaterial)
        CaptureMaterial();
    if (flags & CurrentColor)
        glGetFloatv(GL_CURRENT_COLOR, m_currentColor);
    if (flags & ClipPlanes)
        CaptureClipPlanes();
}

void StateSnapshot::CaptureMaterial()
{
    m_colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    float diffuse[4] = {0, 0, 0, 0};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    m_materialColor.Set(diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    float specular[4] = {0, 0, 0, 0};
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    // Only the mean of red, green and blue is kept: 0.2, 0.4, 0.6 gives 0.4, so a tinted specular
    // colour comes back as one level.
    m_specularLevel = (specular[0] + specular[1] + specular[2]) / 3.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &m_shininess);
}

// glGetClipPlane answers eye coordinates; glClipPlane takes object coordinates of the modelview current when it
// is called. The transposed modelview carries the one into the other.
void StateSnapshot::CaptureClipPlanes()
{
    GLint count = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &count);
    m_clipPlanes.assign(static_cast<size_t>(std::max(count, 0)), ClipPlane());
    ViewingState viewing;
    viewing.Update();
    Math::Matrix4x4<double> transposed = viewing.GetModelview();
    transposed.Transpose();
    for (size_t i = 0; i < m_clipPlanes.size(); ++i) {
        GLenum plane = GL_CLIP_PLANE0 + static_cast<GLenum>(i);
        ClipPlane& record = m_clipPlanes[i];
        record.enabled = glIsEnabled(plane);
        // The equation of a disabled plane is not read; Apply restores only that it is off.
        if (!record.enabled)
            continue;
        double eye[4] = {0, 0, 0, 0};
        glGetClipPlane(plane, eye);
        // With a modelview that moves z by -5, the eye plane (0, 0, 1, 2) becomes (0, 0, 1, -3):
        // the last row gives -5 * 1 + 1 * 2.
        for (int row = 0; row < 4; ++row) {
            record.equation[row] = 0;
            for (int column = 0; column < 4; ++column)
                record.equation[row] += transposed.GetValue(row, column) * eye[column];
        }
    }
}

void StateSnapshot::Apply() const
{
    if (m_flags & Lighting)
        SetEnabled(GL_LIGHTING, m_lighting);
    if (m_flags & DepthTest)
        SetEnabled(GL_DEPTH_TEST, m_depthTest);
    if (m_flags & Blending)
        SetEnabled(GL_BLEND, m_blending);
    if (m_flags & ColorMaterial) {
        SetEnabled(GL_COLOR_MATERIAL, m_colorMaterial);
        SetMaterialColor(m_materialColor, m_specularLevel, m_shininess);
    }
    // Comes after the material: while GL_COLOR_MATERIAL is enabled, glColor4f also writes the
    // material colours that track it.
    if (m_flags & CurrentColor)
        glColor4f(m_currentColor[0], m_currentColor[1], m_currentColor[2], m_currentColor[3]);
    if (m_flags & ClipPlanes)
        ApplyClipPlanes();
}

void StateSnapshot::ApplyClipPlanes() const
{
    for (size_t i = 0; i < m_clipPlanes.size(); ++i) {
        GLenum plane = GL_CLIP_PLANE0 + static_cast<GLenum>(i);
        if (!m_clipPlanes[i].enabled) {
            glDisable(plane);
            continue;
        }
        glEnable(plane);
        glClipPlane(plane, m_clipPlanes[i].equation);
    }
}

}  // namespace Tessarin::GL
