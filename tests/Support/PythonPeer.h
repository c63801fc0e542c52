#pragma once

#include "TempFolder.h"

#include <cstdlib>
#include <string>

namespace LumivaneTest {

// Whether the system's Python imports the module (python3-vtk9's "vtkmodules.vtkIOPLY", for one).
inline bool HasPythonModule(const std::string& module)
{
    return std::system(("/usr/bin/python3 -c 'import " + module + "' > /dev/null 2>&1").c_str()) == 0;
}

// Runs a Python script inside the folder; its standard output, or "failed: " and its standard error.
inline std::string RunPythonScript(const TempFolder& folder, const std::string& script)
{
    folder.Write("peer.py", script);
    const std::string command = "cd '" + folder.Text() + "' && /usr/bin/python3 peer.py > out.txt 2> err.txt";
    if (std::system(command.c_str()) != 0)
        return "failed: " + folder.Read("err.txt");
    return folder.Read("out.txt");
}

}  // namespace LumivaneTest
