#pragma once

#include <string>
#include <vector>

namespace Tessarin::GL {

// One GL state parameter as read with glGetFloatv.
struct GLParameterRecord {
    int enumerant = 0;
    std::string name;
    std::string description;
    std::vector<float> values;
};

// Reads one parameter with the given number of values.
GLParameterRecord ReadGLParameter(int enumerant, const char* name, const char* description, int valueCount);
// Every state parameter of the fixed-function glGet list, with one record per clip plane and per light.
void DumpGLState(std::vector<GLParameterRecord>& records);
// The parameters present in both dumps whose records differ: the first dump's in one list, the second's in the
// other, both in the order of their enumerants.
void DiffGLStates(const std::vector<GLParameterRecord>& first, const std::vector<GLParameterRecord>& second,
                  std::vector<GLParameterRecord>& firstDifferences, std::vector<GLParameterRecord>& secondDifferences);

}  // namespace Tessarin::GL
