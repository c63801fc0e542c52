/*
 * Takes a snapshot of OpenGL's fixed-function state as a list of records and compares two such
 * snapshots. A constant table drives the snapshot: DumpGLState walks it in order, turns an
 * ordinary row into one record through ReadGLParameter, and expands the two marked rows into one
 * record per clip plane or light, as many as the driver reports. DiffGLStates works on finished
 * lists alone and makes no GL calls, so it needs no context. The reading functions do need a
 * current context and must be called outside glBegin and glEnd.
 */
#include <GL/glew.h>

#include "GL/GLStateDump.h"

#include "Tools/StringUtilities.h"

#include <algorithm>
#include <cstring>

namespace Tessarin::GL {

namespace {

// One row of the table below. Rows are initialised in this order of fields, both by the PARAMETER
// macro and by the two rows written out by hand, so a new or moved field has to be followed in all
// of them.
struct ParameterEntry {
    // Either a value that glGet accepts or one of the two markers below. DumpGLState tests for the
    // markers first, so they are never handed to GL and never end up in a record.
    GLenum enumerant;
    // Becomes the record's name. In the two marked rows it is a format with one %d, which
    // AppendNumbered fills with the index; the name of a plain row is passed on unformatted.
    const char* name;
    // How many of the values returned by glGet are kept. It has to match the parameter: 2 for
    // GL_SCISSOR_BOX would drop the width and height, while 6 would add two zeros from the cleared
    // buffer in ReadGLParameter. The count of a marked row is not read, because AppendNumbered
    // passes 1 itself.
    int valueCount;
    // In a marked row the same text goes to each record made from it, so the wording has to fit
    // any single plane or light.
    const char* description;
};

// Marks the places of the per-plane and per-light records in the list.
constexpr GLenum kClipPlanes = 0xFFFFFFF0u;
// The markers have to differ from each other and from the real enumerants in the table. If one
// matched a listed enumerant, DumpGLState would take that row for a numbered group and use its
// name as a format. They sit at the top of the unsigned 32-bit range, far above listed values such
// as 0x8074 for GL_VERTEX_ARRAY.
constexpr GLenum kLights = 0xFFFFFFF1u;

// Spells the enumerant once and uses it twice: bare, where GLEW's define turns it into the number,
// and behind #, which takes the argument's text before expansion. PARAMETER(GL_FOG, 1, "...") thus
// becomes {0x0B60, "GL_FOG", 1, "..."}. Passing the name through a second macro would expand it
// first and store the digits as the name. The two numbered rows cannot use it, since their marker
// and their name are different words.
#define PARAMETER(name, count, text) {name, #name, count, text}

// The fixed-function state that glGet reports, nearly in the alphabetical order of the names.
const ParameterEntry kParameters[] = {
    PARAMETER(GL_ACCUM_ALPHA_BITS, 1, "Alpha bitplanes of the accumulation buffer."),
    PARAMETER(GL_ACCUM_BLUE_BITS, 1, "Blue bitplanes of the accumulation buffer."),
    PARAMETER(GL_ACCUM_CLEAR_VALUE, 4, "Colour the accumulation buffer is cleared to (red, green, blue, alpha)."),
    PARAMETER(GL_ACCUM_GREEN_BITS, 1, "Green bitplanes of the accumulation buffer."),
    PARAMETER(GL_ACCUM_RED_BITS, 1, "Red bitplanes of the accumulation buffer."),
    PARAMETER(GL_ALPHA_BIAS, 1, "Bias added to alpha during pixel transfers."),
    PARAMETER(GL_ALPHA_BITS, 1, "Alpha bitplanes of each colour buffer."),
    PARAMETER(GL_ALPHA_SCALE, 1, "Factor alpha is multiplied by during pixel transfers."),
    PARAMETER(GL_ALPHA_TEST, 1, "Whether fragments are tested against the alpha reference."),
    PARAMETER(GL_ALPHA_TEST_FUNC, 1, "Comparison used by the alpha test."),
    PARAMETER(GL_ALPHA_TEST_REF, 1, "Reference value of the alpha test."),
    PARAMETER(GL_ATTRIB_STACK_DEPTH, 1, "Entries on the server attribute stack."),
    PARAMETER(GL_AUTO_NORMAL, 1, "Whether two-dimensional evaluators generate normals."),
    PARAMETER(GL_AUX_BUFFERS, 1, "Number of auxiliary colour buffers."),
    PARAMETER(GL_BLEND, 1, "Whether fragments are blended into the framebuffer."),
    PARAMETER(GL_BLEND_DST, 1, "Destination factor of blending."),
    PARAMETER(GL_BLEND_SRC, 1, "Source factor of blending."),
    PARAMETER(GL_BLUE_BIAS, 1, "Bias added to blue during pixel transfers."),
    PARAMETER(GL_BLUE_BITS, 1, "Blue bitplanes of each colour buffer."),
    PARAMETER(GL_BLUE_SCALE, 1, "Factor blue is multiplied by during pixel transfers."),
    PARAMETER(GL_CLIENT_ATTRIB_STACK_DEPTH, 1, "Entries on the client attribute stack."),
    {kClipPlanes, "GL_CLIP_PLANE%d", 1, "Whether this user clip plane is enabled."},
    PARAMETER(GL_COLOR_ARRAY, 1, "Whether the colour array is enabled."),
    PARAMETER(GL_COLOR_ARRAY_SIZE, 1, "Components per colour in the colour array."),
    PARAMETER(GL_COLOR_ARRAY_STRIDE, 1, "Byte offset between colours of the colour array."),
    PARAMETER(GL_COLOR_ARRAY_TYPE, 1, "Data type of the colour array."),
    PARAMETER(GL_COLOR_CLEAR_VALUE, 4, "Colour the colour buffers are cleared to."),
    PARAMETER(GL_COLOR_LOGIC_OP, 1, "Whether RGBA fragments are combined by a logical operation."),
    PARAMETER(GL_COLOR_MATERIAL, 1, "Whether material parameters follow the current colour."),
    PARAMETER(GL_COLOR_MATERIAL_FACE, 1, "Faces whose material follows the current colour."),
    PARAMETER(GL_COLOR_MATERIAL_PARAMETER, 1, "Material parameter that follows the current colour."),
    PARAMETER(GL_COLOR_WRITEMASK, 4, "Which of red, green, blue and alpha are written."),
    PARAMETER(GL_CULL_FACE, 1, "Whether polygons are culled by their facing."),
    PARAMETER(GL_CULL_FACE_MODE, 1, "Which facing is culled."),
    PARAMETER(GL_CURRENT_COLOR, 4, "The current colour."),
    PARAMETER(GL_CURRENT_INDEX, 1, "The current colour index."),
    PARAMETER(GL_CURRENT_NORMAL, 3, "The current normal."),
    PARAMETER(GL_CURRENT_RASTER_COLOR, 4, "Colour of the current raster position."),
    PARAMETER(GL_CURRENT_RASTER_DISTANCE, 1, "Distance from the eye to the current raster position."),
    PARAMETER(GL_CURRENT_RASTER_INDEX, 1, "Colour index of the current raster position."),
    PARAMETER(GL_CURRENT_RASTER_POSITION, 4, "The current raster position in window coordinates."),
    PARAMETER(GL_CURRENT_RASTER_POSITION_VALID, 1, "Whether the current raster position is valid."),
    PARAMETER(GL_CURRENT_RASTER_TEXTURE_COORDS, 4, "Texture coordinates of the current raster position."),
    PARAMETER(GL_CURRENT_TEXTURE_COORDS, 4, "The current texture coordinates."),
    PARAMETER(GL_DEPTH_BIAS, 1, "Bias added to depth during pixel transfers."),
    PARAMETER(GL_DEPTH_BITS, 1, "Bitplanes of the depth buffer."),
    PARAMETER(GL_DEPTH_CLEAR_VALUE, 1, "Value the depth buffer is cleared to."),
    PARAMETER(GL_DEPTH_FUNC, 1, "Comparison used by the depth test."),
    PARAMETER(GL_DEPTH_RANGE, 2, "Near and far ends of the window depth mapping."),
    PARAMETER(GL_DEPTH_SCALE, 1, "Factor depth is multiplied by during pixel transfers."),
    PARAMETER(GL_DEPTH_TEST, 1, "Whether fragments are tested against the depth buffer."),
    PARAMETER(GL_DEPTH_WRITEMASK, 1, "Whether the depth buffer is written."),
    PARAMETER(GL_DITHER, 1, "Whether colours are dithered."),
    PARAMETER(GL_DOUBLEBUFFER, 1, "Whether front and back buffers exist."),
    PARAMETER(GL_DRAW_BUFFER, 1, "Buffers that drawing goes to."),
    PARAMETER(GL_EDGE_FLAG, 1, "The current edge flag."),
    PARAMETER(GL_EDGE_FLAG_ARRAY, 1, "Whether the edge flag array is enabled."),
    PARAMETER(GL_EDGE_FLAG_ARRAY_STRIDE, 1, "Byte offset between flags of the edge flag array."),
    PARAMETER(GL_FEEDBACK_BUFFER_SIZE, 1, "Size of the feedback buffer."),
    PARAMETER(GL_FEEDBACK_BUFFER_TYPE, 1, "Kind of vertex data written to the feedback buffer."),
    PARAMETER(GL_FOG, 1, "Whether fog is applied."),
    PARAMETER(GL_FOG_COLOR, 4, "Colour of the fog."),
    PARAMETER(GL_FOG_DENSITY, 1, "Density of exponential fog."),
    PARAMETER(GL_FOG_END, 1, "Far distance of linear fog."),
    PARAMETER(GL_FOG_HINT, 1, "Quality hint for fog."),
    PARAMETER(GL_FOG_INDEX, 1, "Colour index of the fog."),
    PARAMETER(GL_FOG_MODE, 1, "Fog equation in use."),
    PARAMETER(GL_FOG_START, 1, "Near distance of linear fog."),
    PARAMETER(GL_FRONT_FACE, 1, "Winding that makes a polygon front-facing."),
    PARAMETER(GL_GREEN_BIAS, 1, "Bias added to green during pixel transfers."),
    PARAMETER(GL_GREEN_BITS, 1, "Green bitplanes of each colour buffer."),
    PARAMETER(GL_GREEN_SCALE, 1, "Factor green is multiplied by during pixel transfers."),
    PARAMETER(GL_INDEX_ARRAY, 1, "Whether the colour index array is enabled."),
    PARAMETER(GL_INDEX_ARRAY_STRIDE, 1, "Byte offset between indices of the colour index array."),
    PARAMETER(GL_INDEX_ARRAY_TYPE, 1, "Data type of the colour index array."),
    PARAMETER(GL_INDEX_BITS, 1, "Bitplanes of each colour index buffer."),
    PARAMETER(GL_INDEX_CLEAR_VALUE, 1, "Index the colour buffers are cleared to."),
    PARAMETER(GL_INDEX_LOGIC_OP, 1, "Whether index fragments are combined by a logical operation."),
    PARAMETER(GL_INDEX_MODE, 1, "Whether the context works in colour index mode."),
    PARAMETER(GL_INDEX_OFFSET, 1, "Offset added to indices during pixel transfers."),
    PARAMETER(GL_INDEX_SHIFT, 1, "Shift applied to indices during pixel transfers."),
    PARAMETER(GL_INDEX_WRITEMASK, 1, "Which index bitplanes are written."),
    {kLights, "GL_LIGHT%d", 1, "Whether this light is enabled."},
    PARAMETER(GL_LIGHTING, 1, "Whether lighting is computed."),
    PARAMETER(GL_LIGHT_MODEL_AMBIENT, 4, "Ambient light of the whole scene."),
    PARAMETER(GL_LIGHT_MODEL_LOCAL_VIEWER, 1, "Whether specular highlights use a local viewer."),
    PARAMETER(GL_LIGHT_MODEL_TWO_SIDE, 1, "Whether back faces are lit with their own material."),
    PARAMETER(GL_LINE_SMOOTH, 1, "Whether lines are antialiased."),
    PARAMETER(GL_LINE_SMOOTH_HINT, 1, "Quality hint for antialiased lines."),
    PARAMETER(GL_LINE_STIPPLE, 1, "Whether lines are stippled."),
    PARAMETER(GL_LINE_STIPPLE_PATTERN, 1, "The 16-bit line stipple pattern."),
    PARAMETER(GL_LINE_STIPPLE_REPEAT, 1, "How often each bit of the line stipple repeats."),
    PARAMETER(GL_LINE_WIDTH, 1, "Width of lines."),
    PARAMETER(GL_LINE_WIDTH_GRANULARITY, 1, "Step between supported antialiased line widths."),
    PARAMETER(GL_LINE_WIDTH_RANGE, 2, "Smallest and largest antialiased line width."),
    PARAMETER(GL_LIST_BASE, 1, "Offset added to names passed to glCallLists."),
    PARAMETER(GL_LIST_INDEX, 1, "Display list being built, 0 when none."),
    PARAMETER(GL_LIST_MODE, 1, "Mode of the display list being built."),
    PARAMETER(GL_LOGIC_OP_MODE, 1, "Logical operation applied to fragments."),
    PARAMETER(GL_MAP1_COLOR_4, 1, "Whether one-dimensional evaluation makes colours."),
    PARAMETER(GL_MAP1_GRID_DOMAIN, 2, "Domain of the one-dimensional evaluation grid."),
    PARAMETER(GL_MAP1_GRID_SEGMENTS, 1, "Partitions of the one-dimensional evaluation grid."),
    PARAMETER(GL_MAP1_INDEX, 1, "Whether one-dimensional evaluation makes colour indices."),
    PARAMETER(GL_MAP1_NORMAL, 1, "Whether one-dimensional evaluation makes normals."),
    PARAMETER(GL_MAP1_TEXTURE_COORD_1, 1, "Whether one-dimensional evaluation makes s coordinates."),
    PARAMETER(GL_MAP1_TEXTURE_COORD_2, 1, "Whether one-dimensional evaluation makes s and t coordinates."),
    PARAMETER(GL_MAP1_TEXTURE_COORD_3, 1, "Whether one-dimensional evaluation makes s, t and r coordinates."),
    PARAMETER(GL_MAP1_TEXTURE_COORD_4, 1, "Whether one-dimensional evaluation makes s, t, r and q coordinates."),
    PARAMETER(GL_MAP1_VERTEX_3, 1, "Whether one-dimensional evaluation makes x, y, z vertices."),
    PARAMETER(GL_MAP1_VERTEX_4, 1, "Whether one-dimensional evaluation makes x, y, z, w vertices."),
    PARAMETER(GL_MAP2_COLOR_4, 1, "Whether two-dimensional evaluation makes colours."),
    PARAMETER(GL_MAP2_GRID_DOMAIN, 4, "Domains of the two-dimensional evaluation grid."),
    PARAMETER(GL_MAP2_GRID_SEGMENTS, 2, "Partitions of the two-dimensional evaluation grid."),
    PARAMETER(GL_MAP2_INDEX, 1, "Whether two-dimensional evaluation makes colour indices."),
    PARAMETER(GL_MAP2_NORMAL, 1, "Whether two-dimensional evaluation makes normals."),
    PARAMETER(GL_MAP2_TEXTURE_COORD_1, 1, "Whether two-dimensional evaluation makes s coordinates."),
    PARAMETER(GL_MAP2_TEXTURE_COORD_2, 1, "Whether two-dimensional evaluation makes s and t coordinates."),
    PARAMETER(GL_MAP2_TEXTURE_COORD_3, 1, "Whether two-dimensional evaluation makes s, t and r coordinates."),
    PARAMETER(GL_MAP2_TEXTURE_COORD_4, 1, "Whether two-dimensional evaluation makes s, t, r and q coordinates."),
    PARAMETER(GL_MAP2_VERTEX_3, 1, "Whether two-dimensional evaluation makes x, y, z vertices."),
    PARAMETER(GL_MAP2_VERTEX_4, 1, "Whether two-dimensional evaluation makes x, y, z, w vertices."),
    PARAMETER(GL_MAP_COLOR, 1, "Whether colours go through the pixel maps during transfers."),
    PARAMETER(GL_MAP_STENCIL, 1, "Whether stencil indices go through the pixel maps during transfers."),
    PARAMETER(GL_MATRIX_MODE, 1, "Matrix stack that matrix calls work on."),
    PARAMETER(GL_MAX_ATTRIB_STACK_DEPTH, 1, "Greatest depth of the server attribute stack."),
    PARAMETER(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH, 1, "Greatest depth of the client attribute stack."),
    PARAMETER(GL_MAX_CLIP_PLANES, 1, "Number of user clip planes."),
    PARAMETER(GL_MAX_EVAL_ORDER, 1, "Greatest order of evaluator polynomials."),
    PARAMETER(GL_MAX_LIGHTS, 1, "Number of lights."),
    PARAMETER(GL_MAX_LIST_NESTING, 1, "Greatest nesting of display list calls."),
    PARAMETER(GL_MAX_MODELVIEW_STACK_DEPTH, 1, "Greatest depth of the modelview stack."),
    PARAMETER(GL_MAX_NAME_STACK_DEPTH, 1, "Greatest depth of the selection name stack."),
    PARAMETER(GL_MAX_PIXEL_MAP_TABLE, 1, "Largest pixel map table."),
    PARAMETER(GL_MAX_PROJECTION_STACK_DEPTH, 1, "Greatest depth of the projection stack."),
    PARAMETER(GL_MAX_TEXTURE_SIZE, 1, "Rough largest texture edge the driver takes."),
    PARAMETER(GL_MAX_TEXTURE_STACK_DEPTH, 1, "Greatest depth of the texture matrix stack."),
    PARAMETER(GL_MAX_VIEWPORT_DIMS, 2, "Largest viewport width and height."),
    PARAMETER(GL_MODELVIEW_MATRIX, 16, "The modelview matrix, column by column."),
    PARAMETER(GL_MODELVIEW_STACK_DEPTH, 1, "Entries on the modelview stack."),
    PARAMETER(GL_NAME_STACK_DEPTH, 1, "Entries on the selection name stack."),
    PARAMETER(GL_NORMAL_ARRAY, 1, "Whether the normal array is enabled."),
    PARAMETER(GL_NORMAL_ARRAY_STRIDE, 1, "Byte offset between normals of the normal array."),
    PARAMETER(GL_NORMAL_ARRAY_TYPE, 1, "Data type of the normal array."),
    PARAMETER(GL_NORMALIZE, 1, "Whether normals are scaled to unit length after transformation."),
    PARAMETER(GL_PACK_ALIGNMENT, 1, "Row alignment of pixels written to memory."),
    PARAMETER(GL_PACK_LSB_FIRST, 1, "Whether single-bit pixels written to memory start at the low bit."),
    PARAMETER(GL_PACK_ROW_LENGTH, 1, "Row length of pixels written to memory, 0 for the image width."),
    PARAMETER(GL_PACK_SKIP_PIXELS, 1, "Pixels skipped at the start of each row written to memory."),
    PARAMETER(GL_PACK_SKIP_ROWS, 1, "Rows skipped before pixels are written to memory."),
    PARAMETER(GL_PACK_SWAP_BYTES, 1, "Whether multi-byte values written to memory are byte-swapped."),
    PARAMETER(GL_PERSPECTIVE_CORRECTION_HINT, 1, "Quality hint for interpolation of colours and coordinates."),
    PARAMETER(GL_PIXEL_MAP_A_TO_A_SIZE, 1, "Size of the alpha-to-alpha pixel map."),
    PARAMETER(GL_PIXEL_MAP_B_TO_B_SIZE, 1, "Size of the blue-to-blue pixel map."),
    PARAMETER(GL_PIXEL_MAP_G_TO_G_SIZE, 1, "Size of the green-to-green pixel map."),
    PARAMETER(GL_PIXEL_MAP_I_TO_A_SIZE, 1, "Size of the index-to-alpha pixel map."),
    PARAMETER(GL_PIXEL_MAP_I_TO_B_SIZE, 1, "Size of the index-to-blue pixel map."),
    PARAMETER(GL_PIXEL_MAP_I_TO_G_SIZE, 1, "Size of the index-to-green pixel map."),
    PARAMETER(GL_PIXEL_MAP_I_TO_I_SIZE, 1, "Size of the index-to-index pixel map."),
    PARAMETER(GL_PIXEL_MAP_I_TO_R_SIZE, 1, "Size of the index-to-red pixel map."),
    PARAMETER(GL_PIXEL_MAP_R_TO_R_SIZE, 1, "Size of the red-to-red pixel map."),
    PARAMETER(GL_PIXEL_MAP_S_TO_S_SIZE, 1, "Size of the stencil-to-stencil pixel map."),
    PARAMETER(GL_POINT_SIZE, 1, "Diameter of points."),
    PARAMETER(GL_POINT_SIZE_GRANULARITY, 1, "Step between supported antialiased point sizes."),
    PARAMETER(GL_POINT_SIZE_RANGE, 2, "Smallest and largest antialiased point size."),
    PARAMETER(GL_POINT_SMOOTH, 1, "Whether points are antialiased."),
    PARAMETER(GL_POINT_SMOOTH_HINT, 1, "Quality hint for antialiased points."),
    PARAMETER(GL_POLYGON_MODE, 2, "How front and back faces are rasterised."),
    PARAMETER(GL_POLYGON_OFFSET_FACTOR, 1, "Slope factor of the polygon depth offset."),
    PARAMETER(GL_POLYGON_OFFSET_UNITS, 1, "Constant part of the polygon depth offset."),
    PARAMETER(GL_POLYGON_OFFSET_FILL, 1, "Whether filled polygons are offset in depth."),
    PARAMETER(GL_POLYGON_OFFSET_LINE, 1, "Whether polygons drawn as lines are offset in depth."),
    PARAMETER(GL_POLYGON_OFFSET_POINT, 1, "Whether polygons drawn as points are offset in depth."),
    PARAMETER(GL_POLYGON_SMOOTH, 1, "Whether polygons are antialiased."),
    PARAMETER(GL_POLYGON_SMOOTH_HINT, 1, "Quality hint for antialiased polygons."),
    PARAMETER(GL_POLYGON_STIPPLE, 1, "Whether polygons are stippled."),
    PARAMETER(GL_PROJECTION_MATRIX, 16, "The projection matrix, column by column."),
    PARAMETER(GL_PROJECTION_STACK_DEPTH, 1, "Entries on the projection stack."),
    PARAMETER(GL_READ_BUFFER, 1, "Colour buffer that pixels are read from."),
    PARAMETER(GL_RED_BIAS, 1, "Bias added to red during pixel transfers."),
    PARAMETER(GL_RED_BITS, 1, "Red bitplanes of each colour buffer."),
    PARAMETER(GL_RED_SCALE, 1, "Factor red is multiplied by during pixel transfers."),
    PARAMETER(GL_RENDER_MODE, 1, "Whether rendering, selection or feedback is on."),
    PARAMETER(GL_RGBA_MODE, 1, "Whether colour buffers hold RGBA values."),
    PARAMETER(GL_SCISSOR_BOX, 4, "Window rectangle of the scissor test (x, y, width, height)."),
    PARAMETER(GL_SCISSOR_TEST, 1, "Whether fragments outside the scissor box are discarded."),
    PARAMETER(GL_SELECTION_BUFFER_SIZE, 1, "Size of the selection buffer."),
    PARAMETER(GL_SHADE_MODEL, 1, "Whether colours are shaded smoothly or flat."),
    PARAMETER(GL_STENCIL_BITS, 1, "Bitplanes of the stencil buffer."),
    PARAMETER(GL_STENCIL_CLEAR_VALUE, 1, "Index the stencil buffer is cleared to."),
    PARAMETER(GL_STENCIL_FAIL, 1, "What the stencil test does when it fails."),
    PARAMETER(GL_STENCIL_FUNC, 1, "Comparison used by the stencil test."),
    PARAMETER(GL_STENCIL_PASS_DEPTH_FAIL, 1, "What the stencil test does when it passes and the depth test fails."),
    PARAMETER(GL_STENCIL_PASS_DEPTH_PASS, 1, "What the stencil test does when it and the depth test pass."),
    PARAMETER(GL_STENCIL_REF, 1, "Reference value of the stencil test."),
    PARAMETER(GL_STENCIL_TEST, 1, "Whether fragments are tested against the stencil buffer."),
    PARAMETER(GL_STENCIL_VALUE_MASK, 1, "Mask applied before the stencil comparison."),
    PARAMETER(GL_STENCIL_WRITEMASK, 1, "Which stencil bitplanes are written."),
    PARAMETER(GL_STEREO, 1, "Whether left and right buffers exist."),
    PARAMETER(GL_SUBPIXEL_BITS, 1, "Bits of subpixel precision for window positions."),
    PARAMETER(GL_TEXTURE_1D, 1, "Whether one-dimensional texturing is on."),
    PARAMETER(GL_TEXTURE_BINDING_1D, 1, "Texture bound to the one-dimensional target."),
    PARAMETER(GL_TEXTURE_2D, 1, "Whether two-dimensional texturing is on."),
    PARAMETER(GL_TEXTURE_BINDING_2D, 1, "Texture bound to the two-dimensional target."),
    PARAMETER(GL_TEXTURE_COORD_ARRAY, 1, "Whether the texture coordinate array is enabled."),
    PARAMETER(GL_TEXTURE_COORD_ARRAY_SIZE, 1, "Coordinates per element of the texture coordinate array."),
    PARAMETER(GL_TEXTURE_COORD_ARRAY_STRIDE, 1, "Byte offset between elements of the texture coordinate array."),
    PARAMETER(GL_TEXTURE_COORD_ARRAY_TYPE, 1, "Data type of the texture coordinate array."),
    PARAMETER(GL_TEXTURE_GEN_Q, 1, "Whether q texture coordinates are generated."),
    PARAMETER(GL_TEXTURE_GEN_R, 1, "Whether r texture coordinates are generated."),
    PARAMETER(GL_TEXTURE_GEN_S, 1, "Whether s texture coordinates are generated."),
    PARAMETER(GL_TEXTURE_GEN_T, 1, "Whether t texture coordinates are generated."),
    PARAMETER(GL_TEXTURE_MATRIX, 16, "The texture matrix, column by column."),
    PARAMETER(GL_TEXTURE_STACK_DEPTH, 1, "Entries on the texture matrix stack."),
    PARAMETER(GL_UNPACK_ALIGNMENT, 1, "Row alignment of pixels read from memory."),
    PARAMETER(GL_UNPACK_LSB_FIRST, 1, "Whether single-bit pixels read from memory start at the low bit."),
    PARAMETER(GL_UNPACK_ROW_LENGTH, 1, "Row length of pixels read from memory, 0 for the image width."),
    PARAMETER(GL_UNPACK_SKIP_PIXELS, 1, "Pixels skipped at the start of each row read from memory."),
    PARAMETER(GL_UNPACK_SKIP_ROWS, 1, "Rows skipped before pixels are read from memory."),
    PARAMETER(GL_UNPACK_SWAP_BYTES, 1, "Whether multi-byte values read from memory are byte-swapped."),
    PARAMETER(GL_VERTEX_ARRAY, 1, "Whether the vertex array is enabled."),
    PARAMETER(GL_VERTEX_ARRAY_SIZE, 1, "Coordinates per vertex of the vertex array."),
    PARAMETER(GL_VERTEX_ARRAY_STRIDE, 1, "Byte offset between vertices of the vertex array."),
    PARAMETER(GL_VERTEX_ARRAY_TYPE, 1, "Data type of the vertex array."),
    PARAMETER(GL_VIEWPORT, 4, "The viewport (x, y, width, height)."),
    PARAMETER(GL_ZOOM_X, 1, "Horizontal zoom of pixel drawing."),
    PARAMETER(GL_ZOOM_Y, 1, "Vertical zoom of pixel drawing."),
};

#undef PARAMETER

// Asks the driver for a limit that decides how many numbered records a marked row yields. The
// answer serves as a loop bound, so it is kept at zero or above.
int ReadCount(GLenum enumerant)
{
    // Starts at zero because glGetIntegerv writes nothing when it rejects the enumerant; the group
    // then yields no records instead of looping up to an indeterminate number.
    GLint count = 0;
    glGetIntegerv(enumerant, &count);
    return std::max(count, 0);
}

// Expands one marked row into count records with consecutive enumerants. This relies on OpenGL's
// rule that clip plane i is GL_CLIP_PLANE0 + i and light i is GL_LIGHT0 + i. Records are appended,
// so the group takes the place of its row between the neighbours from the table. A count of 0 adds
// nothing.
void AppendNumbered(std::vector<GLParameterRecord>& records, const ParameterEntry& entry, GLenum first,
                    int count)
{
    for (int i = 0; i < count; ++i) {
        // For the light row and i = 3 the format gives GL_LIGHT3, and the enumerant read below is
        // 0x4000 + 3 = 0x4003.
        std::string name = Tools::FormatToString(entry.name, i);
        // One value is enough, since glGet answers only whether the plane or light is enabled, as
        // 0 or 1. Light colours and plane equations come from other GL calls, glGetLight and
        // glGetClipPlane, and are not part of the snapshot.
        records.push_back(ReadGLParameter(static_cast<int>(first) + i, name.c_str(), entry.description, 1));
    }
}

// Decides whether a parameter kept its value between two snapshots. The enumerants are not
// compared here, because DiffGLStates calls this only for pairs in which they already match. The
// description is left out as well, as it explains the parameter and holds no state.
bool SameRecord(const GLParameterRecord& a, const GLParameterRecord& b)
{
    // The sizes are compared before memcmp, and && stops at the first mismatch, so memcmp never
    // reads past the shorter array. Comparing bytes is exact and has no tolerance: 1.0 and
    // 1.0000001 differ, and so do 0.0 and -0.0, whereas a NaN matches another NaN with the same
    // bits, which == would deny.
    return a.name == b.name && a.values.size() == b.values.size() &&
           std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0;
}

// Takes the list by value, so the sort works on a copy and the caller's snapshot keeps its table
// order.
std::vector<GLParameterRecord> SortedByEnumerant(std::vector<GLParameterRecord> records)
{
    // The merge in DiffGLStates needs ascending enumerants. A stable sort keeps records with the
    // same enumerant in their original order, so the first of them in one list meets the first in
    // the other. The comparison has to stay strict, since <= would not be a valid ordering for the
    // sort.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.enumerant < b.enumerant; });
    // Returning a by-value parameter moves the vector, so this makes no second copy of the
    // records.
    return records;
}

}  // namespace

// Reads one parameter as floats, whatever its own type. GL does the conversion: a boolean becomes
// 0 or 1, an integer its float value, and a symbolic setting its number, so a depth function of
// GL_LESS is recorded as 513 (0x0201). DumpGLState calls this for plain rows and AppendNumbered
// for numbered ones.
GLParameterRecord ReadGLParameter(int enumerant, const char* name, const char* description, int valueCount)
{
    GLParameterRecord record;
    record.enumerant = enumerant;
    record.name = name;
    record.description = description;
    // glGet writes up to sixteen values; the record keeps as many as the parameter has.
    float values[16] = {};
    // The enumerant must name a parameter with at most sixteen values, since glGetFloatv is not
    // told how large the buffer is. An enumerant the context does not accept leaves the buffer
    // untouched, and the record then holds the zeros it was cleared to.
    glGetFloatv(static_cast<GLenum>(enumerant), values);
    // The clamp keeps the copied range inside the buffer for any count a caller gives: 4 keeps
    // four values, 20 is cut to 16, and -1 becomes 0 and gives a record without values.
    record.values.assign(values, values + std::clamp(valueCount, 0, 16));
    return record;
}

// Replaces the content of the list with a fresh snapshot in table order. Texture rows such as
// GL_TEXTURE_2D and GL_TEXTURE_MATRIX describe the texture unit that is active at the time of the
// call, because the unit is not switched here. Two dumps are therefore comparable in those rows
// only if the same unit was active for both.
void DumpGLState(std::vector<GLParameterRecord>& records)
{
    // The steps below only append, so the records of an earlier dump have to go first.
    records.clear();
    // A plain row gives one record and a marked row as many as the driver has. With 6 clip planes
    // and 8 lights, the two marked rows turn into 14 records.
    for (const ParameterEntry& entry : kParameters) {
        // Both markers have to be caught before the last branch, which sends the row's enumerant
        // straight to glGet. The limits are asked for on each dump, so they follow whichever
        // context is current.
        if (entry.enumerant == kClipPlanes)
            AppendNumbered(records, entry, GL_CLIP_PLANE0, ReadCount(GL_MAX_CLIP_PLANES));
        else if (entry.enumerant == kLights)
            AppendNumbered(records, entry, GL_LIGHT0, ReadCount(GL_MAX_LIGHTS));
        else
            records.push_back(
                ReadGLParameter(static_cast<int>(entry.enumerant), entry.name, entry.description, entry.valueCount));
    }
}

// Lists the parameters that occur in both snapshots with different values. The outputs run in
// parallel: entry k of each holds the same parameter, once with its first and once with its second
// value. They are ordered by enumerant and not as in the table, so GL_CURRENT_COLOR (0x0B00) comes
// before GL_ACCUM_ALPHA_BITS (0x0D5B). A parameter found in one snapshot only, such as a light
// that the other context does not have, is left out. Equal snapshots give two empty lists.
void DiffGLStates(const std::vector<GLParameterRecord>& first, const std::vector<GLParameterRecord>& second,
                  std::vector<GLParameterRecord>& firstDifferences, std::vector<GLParameterRecord>& secondDifferences)
{
    // The outputs are emptied before the inputs are copied, so they have to be other objects than
    // the two snapshots.
    firstDifferences.clear();
    secondDifferences.clear();
    // Sorted copies allow a single joint pass over both lists, where unsorted ones would need a
    // search through the second list for each record of the first.
    std::vector<GLParameterRecord> a = SortedByEnumerant(first);
    std::vector<GLParameterRecord> b = SortedByEnumerant(second);
    size_t i = 0;
    size_t j = 0;
    // Each round advances at least one index, so the loop ends after at most a.size() + b.size()
    // rounds. With enumerants 2, 5, 7 against 5, 7, 9 it skips the 2, compares the 5s and the 7s,
    // and stops because the first list is used up. The 9 is never looked at, as nothing is left
    // that could match it.
    while (i < a.size() && j < b.size()) {
        // The other list is ascending and already past this enumerant, so the record has no
        // partner there and is passed over without being reported.
        if (a[i].enumerant < b[j].enumerant) {
            ++i;
        } else if (b[j].enumerant < a[i].enumerant) {
            ++j;
        } else {
            // Neither enumerant is smaller here, so they are equal and the two records form a
            // pair.
            if (!SameRecord(a[i], b[j])) {
                // Both sides are pushed together, which keeps the two outputs equal in length and
                // aligned by index.
                firstDifferences.push_back(a[i]);
                secondDifferences.push_back(b[j]);
            }
            // Both indices move on whether or not the pair differed. If an enumerant occurs twice
            // in one list and once in the other, the first occurrence is paired and the second is
            // passed over.
            ++i;
            ++j;
        }
    }
}

}  // namespace Tessarin::GL
