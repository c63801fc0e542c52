#pragma once

namespace Tessarin::UI {

// The common implementation of the platform windows. Layout passes, configuration switches and layout building
// run inside a batch of window moves of the calling thread: the batches nest, and the moves asked for inside them
// are applied together at the outermost end.
class BaseImp {
public:
    static void PushOptimizeResizeForThread();
    static void PopOptimizeResizeForThread();
    // The calling thread's nesting of batches; 0 outside every batch.
    static int GetOptimizeResizeDepthForThread();
};

// Holds one batch of window moves of the calling thread for a scope.
class OptimizeResizeScope {
public:
    OptimizeResizeScope() { BaseImp::PushOptimizeResizeForThread(); }
    ~OptimizeResizeScope() { BaseImp::PopOptimizeResizeForThread(); }
    OptimizeResizeScope(const OptimizeResizeScope&) = delete;
    OptimizeResizeScope& operator=(const OptimizeResizeScope&) = delete;
};

}  // namespace Tessarin::UI
