#pragma once

namespace Tessarin::GL {

class IGLObject;

// The steps of a GPU object's deletion, for a deriving class whose own deletion does more first: cancels the
// object's transfers, runs the destructors from the most-derived class and frees the object's block.
void CancelTransfersAndDelete(IGLObject* object);

}  // namespace Tessarin::GL
