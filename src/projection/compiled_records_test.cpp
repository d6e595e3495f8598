#include "projection/compiled_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace vorn::projection {
namespace {

dsl::CompileResult compiled() {
  dsl::CompileResult c;
  c.Manifest.Name = "edge";
  c.Program.Hash = "abc";
  c.Vorn.Intent = "serve";
  c.Workloads.Workloads.resize(2);
  return c;
}

// What each record reads as: its mark, or "absent" once given up.
std::string reads(const CompiledRecords& r) {
  std::string out;
  out += r.manifest() != nullptr ? r.manifest()->Name : "absent";
  out += r.program() != nullptr ? " " + r.program()->Hash : " absent";
  out += r.lifecycle() != nullptr ? " " + r.lifecycle()->Intent : " absent";
  out += r.workloads() != nullptr ? " " + std::to_string(r.workloads()->Workloads.size()) : " absent";
  return out;
}

TEST(CompiledRecordsTest, ARecordGivenUpReadsAsAbsentAndTheOthersStay) {
  struct Case {
    const char* name;
    std::function<void(CompiledRecords&)> release;
    std::string want;
  };
  const Case cases[] = {
      {"manifest", [](CompiledRecords& r) { r.releaseManifest(); }, "absent abc serve 2"},
      {"program", [](CompiledRecords& r) { r.releaseProgram(); }, "edge absent serve 2"},
      {"lifecycle", [](CompiledRecords& r) { r.releaseLifecycle(); }, "edge abc absent 2"},
      {"workloads", [](CompiledRecords& r) { r.releaseWorkloads(); }, "edge abc serve absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledRecords handed(compiled());
    EXPECT_EQ(reads(handed), "edge abc serve 2");
    c.release(handed);
    EXPECT_EQ(reads(handed), c.want);
    c.release(handed);  // giving up twice is giving up once
    EXPECT_EQ(reads(handed), c.want);

    // Lent records read as absent too, so a step reading one too late fails in every caller,
    // while the lender's records are left as they were.
    const dsl::CompileResult kept = compiled();
    CompiledRecords lent(&kept.Manifest, &kept.Program, &kept.Vorn, &kept.Workloads);
    c.release(lent);
    EXPECT_EQ(reads(lent), c.want);
    EXPECT_EQ(kept.Manifest.Name, "edge");
    EXPECT_EQ(kept.Program.Hash, "abc");
    EXPECT_EQ(kept.Vorn.Intent, "serve");
    EXPECT_EQ(kept.Workloads.Workloads.size(), 2u);
  }
}

TEST(CompiledRecordsTest, LentWithoutWorkloadsReadsThemAsAbsent) {
  const dsl::CompileResult kept = compiled();
  CompiledRecords lent(&kept.Manifest, &kept.Program, &kept.Vorn, nullptr);
  EXPECT_EQ(reads(lent), "edge abc serve absent");
}

}  // namespace
}  // namespace vorn::projection
