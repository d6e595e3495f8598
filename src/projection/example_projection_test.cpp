#include <gtest/gtest.h>

#include <string>

#include "base/expected_file_test_support.h"
#include "dsl/compile.h"
#include "projection/build.h"
#include "projection/listing.h"

namespace vorn::projection {
namespace {

// The whole graph of each shipped example, compared byte for byte with its expected listing:
// every node, relationship, transition with triggers and bounds, loop and diagnostic, in order.
TEST(ExampleProjectionTest, ListingsMatchExpected) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    auto compiled = dsl::CompileFile(std::string("examples/") + name + ".vorn");
    ASSERT_TRUE(compiled.ok()) << compiled.error().message();
    auto built = BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn);
    ASSERT_TRUE(built.ok()) << built.error().message();
    std::string path = std::string("tests/fixtures/projection/") + name + ".listing";
    base::expected_file::expectMatches(projectionListing(*built), path);
  }
}

}  // namespace
}  // namespace vorn::projection
