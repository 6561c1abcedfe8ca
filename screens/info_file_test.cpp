// The Pantry file 'info' that the instruction pages send users to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/os/files.h"

namespace {

TEST(InfoFile, OpensAtItsPositionLineAndFitsTheEditorWindow) {
  const char* data = std::getenv("NUTRIMIX_DATA");
  ASSERT_NE(data, nullptr);
  std::ifstream in(std::string(data) + "/info", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "20   ");
  EXPECT_EQ(platform::parse_whole_number(line), 20);
  int n = 1;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 76u) << "line " << n;
    EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << n;
  }
  EXPECT_GT(n, 100);  // a guide, not a stub
}

}  // namespace
