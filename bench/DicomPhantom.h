#pragma once

// A DICOM file of one slice of the CT body phantom, as the DICOM benchmarks load and pack them (the phantom is the
// tests' own, so that a unit test checks what its voxels hold).
#include "PeerTools.h"

namespace LumivaneBench {

using LumivaneTest::MakeCtSliceFile;

}  // namespace LumivaneBench
