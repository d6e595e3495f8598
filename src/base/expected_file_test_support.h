#ifndef VORN_BASE_EXPECTED_FILE_TEST_SUPPORT_H_
#define VORN_BASE_EXPECTED_FILE_TEST_SUPPORT_H_

// Compares a whole output with its reviewed expected file. VORN_UPDATE_GOLDEN=1 rewrites the
// expected files instead, the same variable the golden command-line cases answer to, so one
// run of `VORN_UPDATE_GOLDEN=1 ctest` refreshes every expected file there is; read every
// rewritten line before keeping it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vorn::base::expected_file {

/// The whole file, or empty when it cannot be read.
inline std::string read(const std::string& path) {
  std::string out;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  std::fclose(file);
  return out;
}

/// Whether this run rewrites the expected files rather than checking them.
inline bool updating() {
  const char* value = std::getenv("VORN_UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

/// One line of a failure message, escape characters shown as \e.
inline std::string shown(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '\x1b') {
      out += "\\e";
    } else {
      out += c;
    }
  }
  return out;
}

/// The line of `text` from `start` up to `end` (npos: the end of the text).
inline std::string_view lineAt(std::string_view text, size_t start, size_t end) {
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

/// Expects `got` to equal the file at `path` byte for byte; a failure names the first line
/// that differs. When updating, writes `got` to `path` first.
inline void expectMatches(const std::string& got, const std::string& path) {
  if (updating()) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << "cannot write " << path;
    const size_t written = std::fwrite(got.data(), 1, got.size(), file);
    std::fclose(file);
    ASSERT_EQ(written, got.size()) << "cannot write " << path;
  }
  const std::string want = read(path);
  ASSERT_FALSE(want.empty()) << "missing expected file " << path;
  if (got == want) return;
  size_t start = 0;
  size_t line = 1;
  while (true) {
    const size_t wantEnd = want.find('\n', start);
    const size_t gotEnd = got.find('\n', start);
    const std::string_view wantLine = lineAt(want, start, wantEnd);
    const std::string_view gotLine = lineAt(got, start, gotEnd);
    if (wantLine != gotLine || wantEnd != gotEnd || wantEnd == std::string::npos) {
      ADD_FAILURE() << path << " differs at line " << line << "\n  want: " << shown(wantLine) << "\n  got:  "
                    << shown(gotLine);
      return;
    }
    start = wantEnd + 1;
    ++line;
  }
}

}  // namespace vorn::base::expected_file

#endif  // VORN_BASE_EXPECTED_FILE_TEST_SUPPORT_H_
