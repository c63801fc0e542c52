#include "Tools/OutOfCoreImageStack.h"

namespace Tessarin::Tools {

// The one instance in use: signed 16-bit grey slices of DICOM sections.
template class OutOfCoreImageStack<Gray_Base<short>>;

}  // namespace Tessarin::Tools
