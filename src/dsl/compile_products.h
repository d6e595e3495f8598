#ifndef VORN_DSL_COMPILE_PRODUCTS_H_
#define VORN_DSL_COMPILE_PRODUCTS_H_

// Stand-ins for compile products whose stages are not built yet. Each is replaced by the real
// record (and its header included by compile.h) when its stage lands.

namespace vorn::dsl::pending {

/// Stand-in for the Vorn's lifecycle semantics.
struct VornLifecycleSemantics {};
/// Stand-in for the workloads' lifecycle semantics.
struct WorkloadLifecycleSet {};

}  // namespace vorn::dsl::pending

#endif  // VORN_DSL_COMPILE_PRODUCTS_H_
