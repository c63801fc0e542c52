/*
 * Holds GLSL texts that draw slices of a 3D texture: one vertex text and three pairs of fragment
 * texts, for flat, blended and lit slices. In a pair, one text windows a single channel and looks
 * its colour up in a table, while the other takes the RGBA texel as it is. The fragment bodies are
 * joined from macros that share local names, so order matters: col must exist before a is worked
 * out from it, and the lighting reads both.
 */
#include "Corlune/Volume/Insight3DShaders.h"

namespace Tessarin::Corlune {

namespace {

// The windowed sample of a luminance text, as fS, and its colour from the table, as col.
#define INSIGHT3D_WINDOWED_COLOR                                                                                   \
    "    float fS = texture3D(tex, gl_TexCoord[0].stp).x;\n"                                                       \
    "    fS = clamp((fS+fWindowLevel)/fWindowWidth, 0.0, 1.0);\n"                                                  \
    "    vec4 col = texture1D(texCol, fS);\n"

// The level is added to the sample, so it is the negated lower edge of the window. With level
// -0.25 and width 0.5, a sample of 0.5 lands at 0.5 in the table, 0.25 or less at 0 and 0.75 or
// more at 1. The width is a divisor and must not be 0.
#define INSIGHT3D_LUMINANCE_UNIFORMS                                                                               \
    "uniform sampler3D tex;\n"                                                                                     \
    "uniform sampler1D texCol;\n"                                                                                  \
    "uniform float fWindowWidth;\n"                                                                                \
    "uniform float fWindowLevel;\n"                                                                                \
    "uniform float fSliceOpacityExponent;\n"

// Needs col in scope and leaves the opacity in a. Cubing thins out faint texels, and the cut at
// 0.005 drops alphas below about 0.171. The cut comes before the exponent, so changing the
// exponent does not change which fragments are dropped. The exponent acts like stacking that many
// equal layers: alpha 0.5 cubes to 0.125, and exponent 2 gives 1 - 0.875 * 0.875, about 0.234. It
// must be positive, since pow(0, y) is undefined for y <= 0 and a can be 1.
#define INSIGHT3D_CUBED_ALPHA                                                                                      \
    "    float a = pow(col.a, 3.0);\n"                                                                             \
    "    if(a < 0.005)discard;\n"                                                                                  \
    "    if(fSliceOpacityExponent != 1.0)a = 1.0 - pow(1.0 - a, fSliceOpacityExponent);\n"

// Lighting from the central differences of the raw samples around the texture coordinate, taken a whole voxel
// (twice the offset) either side and halved back to the offset's step: probes half a voxel apart differentiate the
// trilinear interpolation itself, whose kinks at every voxel plane show the grid in the light. Where the gradient
// vanishes the normal is taken as zero, which leaves the ambient term alone.
#define INSIGHT3D_GRADIENT_LIGHTING                                                                                \
    "    const float fAmbient = 0.5;\n"                                                                            \
    "    const float fSpecAmount = 0.5;\n"                                                                         \
    "    const float fDiffuseAmount = 1.0 - 0.5;\n"                                                                \
    "    float fProbe = 2.0 * fGradientOffset;\n"                                                                  \
    "    vec3 sample1;\n"                                                                                          \
    "    vec3 sample2;\n"                                                                                          \
    "    sample1.x = texture3D(tex, gl_TexCoord[0].xyz+vec3(fProbe,0.0,0.0)).x;\n"                                 \
    "    sample2.x = texture3D(tex, gl_TexCoord[0].xyz-vec3(fProbe,0.0,0.0)).x;\n"                                 \
    "    sample1.y = texture3D(tex, gl_TexCoord[0].xyz+vec3(0.0,fProbe,0.0)).x;\n"                                 \
    "    sample2.y = texture3D(tex, gl_TexCoord[0].xyz-vec3(0.0,fProbe,0.0)).x;\n"                                 \
    "    sample1.z = texture3D(tex, gl_TexCoord[0].xyz+vec3(0.0,0.0,fProbe)).x;\n"                                 \
    "    sample2.z = texture3D(tex, gl_TexCoord[0].xyz-vec3(0.0,0.0,fProbe)).x;\n"                                 \
    "    vec3 vNormal = 0.5 * (sample1 - sample2);\n"                                                              \
    "    float fInf = clamp(length(vNormal), 0.0, 1.0);\n"                                                         \
    "    vec3 vNormalN = fInf > 0.0 ? normalize(vNormal) : vec3(0.0);\n"                                           \
    "    vec3 vLightN = normalize(vLight);\n"                                                                      \
    "    vec3 vViewLocalN = normalize(vViewLocal);\n"                                                              \
    "    vec3 vReflect = reflect(-vLightN, vNormalN);\n"                                                           \
    "    float fSpec = clamp(dot(vReflect, vViewLocalN), 0.0, 1.0);\n"                                             \
    "    fSpec = pow(fSpec, 6.0);\n"                                                                               \
    "    gl_FragColor.rgb = col.rgb * (fAmbient + fDiffuseAmount * max(dot(vLightN,vNormalN), 0.0))\n"             \
    "        + (gl_LightSource[0].specular * fSpecAmount * fSpec * fInf).rgb;\n"                                   \
    "    gl_FragColor.a = a;\n"

}  // namespace

// The #version line has to stay first, as GLSL allows only white space and comments before it.
// ftransform gives the same position as the fixed pipeline, so depths match geometry drawn without
// a shader. User clip planes are held in eye space, so gl_ClipVertex must carry the eye position
// for them to cut the slices.
const std::string Insight3DVertexSource =
    "#version 110\n"
    "varying vec3 vLight;\n"
    "varying vec3 vViewLocal;\n"
    "void main()\n"
    "{\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    vec4 ecPos = gl_ModelViewMatrix * gl_Vertex;\n"
    "    vLight = vec3(normalize(ecPos - (gl_ModelViewMatrixInverse * gl_LightSource[0].position)));\n"
    "    vec4 v = gl_ModelViewProjectionMatrixInverse * vec4(0,0,1,0);\n"
    "    vViewLocal = v.xyz / -v.w;\n"
    "    gl_Position = ftransform();\n"
    "    gl_ClipVertex = ecPos;\n"
    "}\n";

// The multiplier replaces the table's alpha, so the whole slice has one opacity, whatever the
// table says.
const std::string Insight3DSliceSource =
    "#version 110\n"
    INSIGHT3D_LUMINANCE_UNIFORMS
    "uniform float fOpacityMultiplier;\n"
    "void main()\n"
    "{\n"
    INSIGHT3D_WINDOWED_COLOR
    "    col.a = fOpacityMultiplier;\n"
    "    gl_FragColor = col;\n"
    "}\n";

// Here the multiplier scales the texel's own alpha, so transparent texels stay transparent: alpha
// 0.5 with multiplier 0.5 gives 0.25.
const std::string Insight3DSliceSourceRgba =
    "#version 110\n"
    "uniform sampler3D tex;\n"
    "uniform float fOpacityMultiplier;\n"
    "void main()\n"
    "{\n"
    "    vec4 col = texture3D(tex, gl_TexCoord[0].stp);\n"
    "    col.a *= fOpacityMultiplier;\n"
    "    gl_FragColor = col;\n"
    "}\n";

// The colour is written without being multiplied by a, so the blend function has to weight it by
// source alpha.
const std::string Insight3DVolumeSource =
    "#version 110\n"
    INSIGHT3D_LUMINANCE_UNIFORMS
    "void main()\n"
    "{\n"
    INSIGHT3D_WINDOWED_COLOR
    INSIGHT3D_CUBED_ALPHA
    "    gl_FragColor = vec4(col.rgb, a);\n"
    "}\n";

const std::string Insight3DVolumeSourceRgba =
    "#version 110\n"
    "uniform sampler3D tex;\n"
    "uniform float fSliceOpacityExponent;\n"
    "void main()\n"
    "{\n"
    "    vec4 col = texture3D(tex, gl_TexCoord[0].stp);\n"
    INSIGHT3D_CUBED_ALPHA
    "    gl_FragColor = vec4(col.rgb, a);\n"
    "}\n";

// The gradient comes from unwindowed samples, so moving the window recolours the volume without
// turning its normals. The highlight is scaled by gradient length to keep nearly flat regions from
// glinting: probes of 0.6 and 0.4 along x give a normal of length 0.1, which limits the highlight
// to 0.05 of the light's specular colour.
const std::string Insight3DGradientSource =
    "#version 110\n"
    INSIGHT3D_LUMINANCE_UNIFORMS
    "uniform float fGradientOffset;\n"
    "varying vec3 vLight;\n"
    "varying vec3 vViewLocal;\n"
    "void main()\n"
    "{\n"
    INSIGHT3D_WINDOWED_COLOR
    INSIGHT3D_CUBED_ALPHA
    INSIGHT3D_GRADIENT_LIGHTING
    "}\n";

// The lighting reads the x component, so with an RGBA texture the normals follow the red channel
// alone.
const std::string Insight3DGradientSourceRgba =
    "#version 110\n"
    "uniform sampler3D tex;\n"
    "uniform float fSliceOpacityExponent;\n"
    "uniform float fGradientOffset;\n"
    "varying vec3 vLight;\n"
    "varying vec3 vViewLocal;\n"
    "void main()\n"
    "{\n"
    "    vec4 col = texture3D(tex, gl_TexCoord[0].stp);\n"
    INSIGHT3D_CUBED_ALPHA
    INSIGHT3D_GRADIENT_LIGHTING
    "}\n";

#undef INSIGHT3D_WINDOWED_COLOR
#undef INSIGHT3D_LUMINANCE_UNIFORMS
#undef INSIGHT3D_CUBED_ALPHA
#undef INSIGHT3D_GRADIENT_LIGHTING

}  // namespace Tessarin::Corlune
