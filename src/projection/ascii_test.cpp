/*
 * Checks the ASCII test at lengths around its eight-byte steps, with the one byte beyond ASCII
 * placed at each position in turn.
 */
#include "projection/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::projection {
namespace {

TEST(AsciiTextTest, FindsAByteBeyondASCIIAnywhere) {
  EXPECT_TRUE(isAsciiText(""));
  EXPECT_TRUE(isAsciiText("relationship:workload-a:binds:gpu-profile:h100\x7f"));
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 17u}) {
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      // The lowest byte beyond ASCII; 0xff below is the highest.
      text[at] = '\x80';
      EXPECT_FALSE(isAsciiText(text)) << length << " " << at;
      text[at] = '\xff';
      EXPECT_FALSE(isAsciiText(text)) << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace vorn::projection
