// Tests of the stream over a text made piece by piece: what a reader reads, where it says it is,
// and going back by making the text again.
#include "platform/base/piece_stream.h"

#include <gtest/gtest.h>

#include <istream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A text given as fixed pieces (some of them empty), counting how often it is made again.
struct MAKER {
  std::vector<std::string> pieces;
  size_t next = 0;
  int restarts = 0;
  std::string text() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }
  platform::PIECE_STREAM_BUF buffer() {
    return platform::PIECE_STREAM_BUF(
        [this](std::string* out) {
          if (next == pieces.size()) return false;
          *out += pieces[next++];
          return true;
        },
        [this] {
          next = 0;
          ++restarts;
        });
  }
};

TEST(PieceStream, ReadsTellsAndGoesBackByMakingTheTextAgain) {
  const std::vector<std::vector<std::string>> layouts = {
      {},
      {""},
      {"one piece holds it all\n"},
      {"", "ab", "", "", "cdef", "g", "", "hijklmnop", ""},
      {"a", "b", "c", "d", "e", "f", "g"},
  };
  for (const auto& layout : layouts) {
    MAKER maker{layout};
    const std::string text = maker.text();
    SCOPED_TRACE(text);
    platform::PIECE_STREAM_BUF buffer = maker.buffer();
    std::istream in(&buffer);
    EXPECT_EQ(in.tellg(), std::streampos(0));
    // Its end is not known: the seek fails, and the reader clears the state and goes on.
    in.seekg(0, std::ios::end);
    EXPECT_TRUE(in.fail());
    in.clear();
    // Read in steps of three bytes, the place told after each.
    std::string read;
    char step[3];
    while (in.read(step, sizeof step) || in.gcount() > 0) {
      read.append(step, static_cast<size_t>(in.gcount()));
      if (!in.eof()) {
        EXPECT_EQ(in.tellg(), std::streampos(static_cast<std::streamoff>(read.size())));
      }
    }
    EXPECT_EQ(read, text);
    // Back to every place of the text (and its end); a place past the end is refused.
    for (size_t at = 0; at <= text.size(); ++at) {
      in.clear();
      const int restarts = maker.restarts;
      ASSERT_TRUE(in.seekg(static_cast<std::streamoff>(at)).good()) << at;
      EXPECT_EQ(maker.restarts, restarts + 1);
      EXPECT_EQ(in.tellg(), std::streampos(static_cast<std::streamoff>(at)));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text.substr(at)) << at;
    }
    in.clear();
    EXPECT_TRUE(in.seekg(static_cast<std::streamoff>(text.size() + 1)).fail());
  }
}

}  // namespace
