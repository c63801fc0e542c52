/*
 * Turns the current context's version and extension strings into a GLCapabilities value, which
 * wglMakeCurrent stores once per context.
 */
#include "GLCapabilitiesReader.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace Platform {

bool GLCapabilities::HasExtension(const char* name) const
{
    // Compares whole names, so a name that is only the beginning of a listed extension does not
    // match.
    return std::find(extensions.begin(), extensions.end(), name) != extensions.end();
}

}  // namespace Platform

namespace Platform::Detail {

namespace {

std::vector<std::string> ReadExtensions()
{
    std::vector<std::string> extensions;
    // A null string, as when no context is current, gives an empty list.
    if (const GLubyte* text = glGetString(GL_EXTENSIONS)) {
        std::istringstream words(reinterpret_cast<const char*>(text));
        for (std::string word; words >> word;)
            extensions.push_back(word);
    }
    return extensions;
}

}  // namespace

Platform::GLCapabilities ReadCurrentGLCapabilities()
{
    Platform::GLCapabilities capabilities;
    const GLubyte* version = glGetString(GL_VERSION);
    // Text after the two numbers is ignored. If they cannot be read, the version flags and
    // extensions keep their defaults.
    if (!version || std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &capabilities.major,
                                &capabilities.minor) != 2)
        return capabilities;
    auto atLeast = [&](int major, int minor) {
        // For 2.1, atLeast(1, 5) holds through the major number alone, and atLeast(2, 0) through
        // the minor.
        return capabilities.major > major || (capabilities.major == major && capabilities.minor >= minor);
    };
    capabilities.version_1_1 = atLeast(1, 1);
    capabilities.version_1_2 = atLeast(1, 2);
    capabilities.version_1_3 = atLeast(1, 3);
    capabilities.version_1_5 = atLeast(1, 5);
    capabilities.version_2_0 = atLeast(2, 0);
    capabilities.extensions = ReadExtensions();
    // Searches the list filled just above, so the order matters.
    capabilities.shadingLanguage100 = capabilities.HasExtension("GL_ARB_shading_language_100");
    return capabilities;
}

}  // namespace Platform::Detail
