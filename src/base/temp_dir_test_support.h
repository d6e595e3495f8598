#ifndef VORN_BASE_TEMP_DIR_TEST_SUPPORT_H_
#define VORN_BASE_TEMP_DIR_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::base {

/// A directory of its own for one test, with what the test puts there removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "vorn_XXXXXX";
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~TempDir() {
    for (const std::string& f : files_) std::remove(f.c_str());
    for (const std::string& d : dirs_) rmdir(d.c_str());
    rmdir(path_.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// Writes a file of `bytes` under `name`; returns its path.
  std::string write(std::string_view name, std::string_view bytes) {
    std::string p = path_ + "/" + std::string(name);
    FILE* f = std::fopen(p.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
      std::fclose(f);
    }
    files_.push_back(p);
    return p;
  }
  /// Makes a directory under `name`; returns its path.
  std::string mkdir(std::string_view name) {
    std::string p = path_ + "/" + std::string(name);
    EXPECT_EQ(::mkdir(p.c_str(), 0700), 0);
    dirs_.push_back(p);
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
  std::vector<std::string> dirs_;
};

}  // namespace vorn::base

#endif  // VORN_BASE_TEMP_DIR_TEST_SUPPORT_H_
