/*
 * Compiles, links and runs small GLSL programs through the shader classes, which keep a separate
 * GL name for each window. The fixture owns two window surfaces, one shader of each kind and one
 * program; Build takes them through the order in which they have to be made, and TearDown removes
 * them per window while the context still exists. To prove that uniform locations are cached, the
 * tests put a counting function in place of GLEW's entry point and compare how many queries get
 * through. Other tests cover missing OpenGL 2.0, failed compiles and calls made before a program
 * exists.
 */
#include "GLDrawingFixture.h"
#include "GLObjectTestKit.h"
#include "OldDriverContext.h"
#include "TraceRecorder.h"

#include "GL/Shader.h"
#include "GL/ShaderProgram.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Tessarin;
using GLObjectTest::CountingSurface;
using GLTest::GLDrawing;
using UI::IGL;

namespace {

const char* const kNoGLSLText = "The current video hardware implementation does not support GLSL shaders.";

const char* const kPassVertex = "#version 110\n"
                                "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
const char* const kColourFragment = "#version 110\n"
                                    "uniform vec4 colour;\n"
                                    "void main() { gl_FragColor = colour; }\n";

std::atomic<int> g_locationQueries{0};
// The real entry point, saved while the counting one is installed; the wrapper calls through it.
PFNGLGETUNIFORMLOCATIONPROC g_driverGetUniformLocation = nullptr;

// GLAPIENTRY must stay: GL callers use that calling convention, and on 32-bit Windows a mismatch
// would corrupt the stack.
GLint GLAPIENTRY CountingGetUniformLocation(GLuint program, const GLchar* name)
{
    ++g_locationQueries;
    return g_driverGetUniformLocation(program, name);
}

// Counts the uniform-location queries that reach GL while it lives, by standing in for GLEW's entry point.
class CountedLocationQueries {
public:
    // Needs a current context whose entry points GLEW has loaded. One instance at a time: a second
    // would save the counting function as the driver's, and the wrapper would then call itself
    // without end.
    CountedLocationQueries()
    {
        g_locationQueries = 0;
        g_driverGetUniformLocation = glGetUniformLocation;
        glGetUniformLocation = CountingGetUniformLocation;
    }
    ~CountedLocationQueries() { glGetUniformLocation = g_driverGetUniformLocation; }
    int Count() const { return g_locationQueries; }
};

class ShaderTest : public GLDrawing {
protected:
    // Runs after failed tests too. Destroy answers false for a window without a record, and that
    // answer is ignored here, so a half-built set is cleaned up the same way.
    void TearDown() override
    {
        for (IGL* window : {static_cast<IGL*>(&first), static_cast<IGL*>(&second)}) {
            vertex.Destroy(window);
            fragment.Destroy(window);
            program.Destroy(window);
        }
        // Comes last, since deleting shaders and programs needs the context that the base fixture
        // set up.
        GLDrawing::TearDown();
    }

    // The renderers' order: the shaders, then the program, its shaders attached, linked and validated.
    bool Build(IGL* window)
    {
        std::string log;
        if (!vertex.Create(window, kPassVertex, log) || !fragment.Create(window, kColourFragment, log))
            return false;
        // Each step runs only if the one before it succeeded, so Link is not reached with a shader
        // missing and Validate sees a linked program.
        return program.Create(window, log) && program.Attach(window, &vertex) && program.Attach(window, &fragment) &&
               program.Link(window) && program.Validate(window) && program.IsValidProgram(window);
    }

    // Declared before the shaders and the program, so the surfaces are destroyed after the objects
    // that hold records for them.
    CountingSurface first, second;
    GL::VertexShader vertex;
    GL::FragmentShader fragment;
    GL::ShaderProgram program;
};

}  // namespace

TEST_F(ShaderTest, CreateNeedsOpenGL20FirstAndAWindowSecond)
{
    std::string log;
    EXPECT_FALSE(vertex.Create(nullptr, kPassVertex, log));
    EXPECT_EQ(log, "You must pass a non-NULL UI::IGL pointer to Shader::Compile().");
    EXPECT_FALSE(program.Create(nullptr, log));
    EXPECT_EQ(log, "You must pass a non-NULL UI::IGL pointer to Shader::Compile().");
    {
        GLTest::BegunContext begun(GLTest::OldDriverContext(20));
        ASSERT_TRUE(begun.IsBegun());
        // Both elements are cast so that the list has one type. The null window gives the GLSL
        // text here, not the null-pointer text from above, which shows that the version is checked
        // first.
        for (IGL* window : {static_cast<IGL*>(nullptr), static_cast<IGL*>(&first)}) {
            EXPECT_FALSE(vertex.Create(window, kPassVertex, log));
            EXPECT_EQ(log, kNoGLSLText);
            EXPECT_FALSE(program.Create(window, log));
            EXPECT_EQ(log, kNoGLSLText);
        }
    }
    // A refused Create leaves no record behind, and a window without a record answers 0.
    EXPECT_EQ(vertex.GetID(&first), 0u);
    EXPECT_EQ(program.GetID(&first), 0u);
}

TEST_F(ShaderTest, AFailedCompileKeepsItsShaderAndALaterCreateReplacesIt)
{
    std::string log;
    // The fragment colour is taken from an undeclared identifier, so compilation fails although GL
    // has already given the shader a name.
    EXPECT_FALSE(fragment.Create(&first, "#version 110\nvoid main() { gl_FragColor = undefined; }\n", log));
    const uint32_t failed = fragment.GetID(&first);
    EXPECT_NE(failed, 0u);
    EXPECT_FALSE(fragment.IsCompiled(&first));
    EXPECT_FALSE(log.empty()) << "GL's own log";

    ASSERT_TRUE(fragment.Create(&first, kColourFragment, log));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(fragment.IsCompiled(&first));
    // The old shader is attached to no program, so GL frees its name at once. The check also
    // relies on the replacement having got a different name.
    EXPECT_FALSE(glIsShader(failed)) << "the first shader is deleted";
    std::string source;
    ASSERT_TRUE(fragment.GetProgram(&first, source));
    EXPECT_EQ(source, kColourFragment);

    ASSERT_TRUE(program.Create(&first, log));
    const uint32_t firstProgram = program.GetID(&first);
    ASSERT_TRUE(program.Create(&first, log));
    EXPECT_NE(program.GetID(&first), 0u);
    EXPECT_FALSE(glIsProgram(firstProgram)) << "the first program is deleted";

    EXPECT_TRUE(fragment.Destroy(&first));
    EXPECT_FALSE(fragment.Destroy(&first)) << "no record left";
    EXPECT_EQ(fragment.GetID(&first), 0u);
}

TEST_F(ShaderTest, SetDirtyMarksEveryWindowUncompiledAndKeepsTheNames)
{
    std::string log;
    ASSERT_TRUE(vertex.Create(&first, kPassVertex, log));
    ASSERT_TRUE(vertex.Create(&second, kPassVertex, log));
    // One shader object holds a name per window; the two must differ even though both were made
    // from the same source.
    const uint32_t names[2] = {vertex.GetID(&first), vertex.GetID(&second)};
    EXPECT_NE(names[0], names[1]);
    vertex.SetDirty();
    EXPECT_FALSE(vertex.IsCompiled(&first));
    EXPECT_FALSE(vertex.IsCompiled(&second));
    EXPECT_EQ(vertex.GetID(&first), names[0]);
    EXPECT_EQ(vertex.GetID(&second), names[1]);
}

TEST_F(ShaderTest, LookupsWithoutAProgramAnswerWithoutAskingGL)
{
    CountedLocationQueries queries;
    // Without a program the two plain lookups answer 0 and GetLoc answers -1, so a caller must
    // know which of them it uses.
    EXPECT_EQ(program.GetUniformLocation(&first, "colour"), 0);
    EXPECT_EQ(program.GetAttributeLocation(&first, "position"), 0);
    EXPECT_EQ(program.GetLoc(&first, "colour"), -1);
    EXPECT_FALSE(program.Enable(&first));
    EXPECT_FALSE(program.Link(&first));
    // The 7 shows that the list is emptied even when the call fails; a stale name would otherwise
    // look like an attached shader.
    std::vector<uint32_t> attached{7};
    EXPECT_FALSE(program.GetAttachedShaders(&first, attached));
    EXPECT_TRUE(attached.empty());
    EXPECT_EQ(queries.Count(), 0);

    std::string log;
    ASSERT_TRUE(program.Create(&first, log));
    // A program without shaders is a success with an empty list, unlike the missing program above.
    EXPECT_TRUE(program.GetAttachedShaders(&first, attached));
    EXPECT_TRUE(attached.empty());
}

TEST_F(ShaderTest, UniformLocationsAreCachedUntilTheNextLinkAndUnknownNamesAreNever)
{
    ASSERT_TRUE(Build(&first));
    std::vector<uint32_t> attached;
    ASSERT_TRUE(program.GetAttachedShaders(&first, attached));
    EXPECT_EQ(attached.size(), 2u);

    // Installed after Build, so queries made while building do not count. The running total is 1
    // after two lookups, 2 after the relink and 4 after two lookups of an unknown name.
    CountedLocationQueries queries;
    const GLint location = program.GetLoc(&first, "colour");
    EXPECT_GE(location, 0);
    EXPECT_EQ(program.GetLoc(&first, "colour"), location);
    EXPECT_EQ(queries.Count(), 1);
    ASSERT_TRUE(program.Link(&first));
    // Neither shader has changed, so the new link is expected to give the same location; what
    // matters is that GL was asked again.
    EXPECT_EQ(program.GetLoc(&first, "colour"), location);
    EXPECT_EQ(queries.Count(), 2) << "Link empties the cache";

    LumivaneTest::TraceRecorder traces;
    // The uniform is spelled colour. A miss is not remembered, so both calls reach GL and both
    // write a trace line.
    EXPECT_EQ(program.GetLoc(&first, "color"), -1);
    EXPECT_EQ(program.GetLoc(&first, "color"), -1);
    EXPECT_EQ(queries.Count(), 4);
    EXPECT_EQ(traces.Lines(), std::vector<std::string>(2, "GL::ShaderProgram: Not a valid uniform variable name: color\r\n"));

    GLint uniforms = 0;
    ASSERT_TRUE(program.GetParameter(&first, GL_ACTIVE_UNIFORMS, &uniforms));
    bool found = false;
    // Searches by name, because the driver chooses the order and may also list built-in uniforms
    // such as the matrix used by the vertex shader.
    for (GLuint index = 0; index < GLuint(uniforms); ++index) {
        std::string name;
        GLenum type = 0;
        GLint size = 0;
        ASSERT_TRUE(program.GetUniformInfo(&first, index, name, &type, &size));
        if (name == "colour") {
            found = true;
            EXPECT_EQ(type, GLenum(GL_FLOAT_VEC4));
            EXPECT_EQ(size, 1);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ShaderTest, AProgramBuiltInTheRenderersOrderDrawsItsUniformColour)
{
    ASSERT_TRUE(Build(&first));
    ASSERT_TRUE(program.Enable(&first));
    // glUniform calls act on the current program, so this has to follow Enable.
    program.SetUniform4fByName(&first, "colour", 0.0f, 1.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(32, 0);
    glVertex2f(32, 32);
    glVertex2f(0, 32);
    glEnd();
    ASSERT_TRUE(program.Disable(&first));
    // (16, 16) lies inside the 32 x 32 quad and takes the uniform's green; (48, 48) lies outside
    // and keeps the cleared zero.
    EXPECT_EQ(PixelAt(16, 16), (std::array<GLubyte, 4>{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(48, 48), (std::array<GLubyte, 4>{0, 0, 0, 0}));
    // Starts at -1 so that a query which writes nothing cannot pass for program 0.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    // Each window has its program.
    ASSERT_TRUE(Build(&second));
    EXPECT_NE(program.GetID(&first), program.GetID(&second));
}
