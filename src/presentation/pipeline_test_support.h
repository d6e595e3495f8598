#ifndef VORN_PRESENTATION_PIPELINE_TEST_SUPPORT_H_
#define VORN_PRESENTATION_PIPELINE_TEST_SUPPORT_H_

// Runs example contracts through the pipeline for the perspective tests, and compares whole
// texts line by line so a failure names the first differing line.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/pipeline.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation::pipeline_test {

/// The whole file, or empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::string out;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  std::fclose(file);
  return out;
}

/// The lines of a text, without their line ends.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

/// The products of `path` seen through `lens`, up to the render input; null (with a test
/// failure) when a stage fails.
inline std::unique_ptr<pipeline::LifeResult> expectLifeResult(const std::string& path, std::string_view lens) {
  base::Result<std::unique_ptr<pipeline::LifeResult>> life = pipeline::BuildLifeResult(path, lens);
  EXPECT_TRUE(life.ok()) << path << ": " << life.error().message();
  return life.ok() ? std::move(*life) : nullptr;
}

/// The model of `path` seen through `lens`; an empty model (with a test failure) when a stage
/// fails.
inline Model expectModelThroughPipeline(const std::string& path, std::string_view lens) {
  std::unique_ptr<pipeline::LifeResult> life = expectLifeResult(path, lens);
  return life ? std::move(life->Presentation) : Model{};
}

/// Runs `path` through the pipeline with the plan of `lens` and returns what
/// `render(const RenderInput&)` writes; empty (with a test failure) when a stage fails.
template <typename Render>
std::string renderThroughPipeline(const std::string& path, std::string_view lens, Render render) {
  std::unique_ptr<pipeline::LifeResult> life = expectLifeResult(path, lens);
  if (!life) return {};
  base::Result<std::string> text = render(life->Render);
  EXPECT_TRUE(text.ok()) << text.error().message();
  return text.ok() ? *text : std::string();
}

/// Expects `text` to equal the expected file byte for byte, naming the first differing line.
inline void expectTextMatchesFile(const std::string& text, const std::string& expectedPath) {
  const std::string want = readFile(expectedPath);
  ASSERT_FALSE(want.empty()) << "missing expected text " << expectedPath;
  const std::vector<std::string> got = splitLines(text);
  const std::vector<std::string> expected = splitLines(want);
  for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
    ASSERT_EQ(got[i], expected[i]) << "line " << i + 1;
  }
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_EQ(text, want);
}

}  // namespace vorn::presentation::pipeline_test

#endif  // VORN_PRESENTATION_PIPELINE_TEST_SUPPORT_H_
