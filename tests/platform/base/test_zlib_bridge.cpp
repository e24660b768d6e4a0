// The compression bridge: whole buffers deflate into one finished stream and inflate back to exactly
// the bytes given; damaged, short, unfinished or oversized streams are refused with a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/zlib_bridge.h"

namespace {

// Runs zlib_deflate_all and zlib_inflate_all against each other on generated bytes that are mostly
// zero: only positions divisible by 13 take the low byte of their index. Inflating needs the exact
// expanded size from the caller and fails when the stream holds more or less. The refused streams
// are made from one good stream by cutting it, extending it or stating a wrong size, and by ending
// a stream early through the lower-level calls.
std::string sample_bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7) % 13 == 0 ? i & 0xFF : 0);
  return s;
}

std::string deflated(const std::string& data) {
  std::string out;
  std::string error;
  EXPECT_TRUE(platform::zlib_deflate_all(data.data(), data.size(), ZLIB_DEFAULT_COMPRESSION, &out, &error)) << error;
  return out;
}

TEST(ZlibBridge, WholeBuffersRoundTrip) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{52}, size_t{100000}}) {
    SCOPED_TRACE(n);
    const std::string data = sample_bytes(n);
    const std::string z = deflated(data);
    // Filled with x because the sample is mostly zero; in a zeroed buffer, bytes that were never
    // written would pass as right.
    std::string back(n, 'x');
    std::string error;
    ASSERT_TRUE(platform::zlib_inflate_all(z.data(), z.size(), back.data(), back.size(), &error)) << error;
    EXPECT_EQ(back, data);
  }
}

// A stream that was only flushed, never finished, as a writer that forgets to finish leaves it.
std::string unfinished(const std::string& data) {
  ZLIB_STREAM strm{};
  EXPECT_EQ(zlib_deflateInit(&strm, ZLIB_DEFAULT_COMPRESSION), ZLIB_OK);
  // The spare 16384 bytes leave room for the whole output in a single deflate call, even if the
  // data does not shrink.
  std::string out(data.size() + 16384, '\0');
  strm.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  strm.avail_in = static_cast<uInt>(data.size());
  strm.next_out = reinterpret_cast<Bytef*>(out.data());
  strm.avail_out = static_cast<uInt>(out.size());
  // A partial flush writes out all input so far but no final block and no checksum, which is what
  // makes the stream unfinished.
  EXPECT_EQ(zlib_deflate(&strm, ZLIB_PARTIAL_FLUSH), ZLIB_OK);
  // avail_out holds the bytes left over, so the difference is what was written.
  out.resize(out.size() - strm.avail_out);
  // Frees the stream's state. zlib reports an error for a stream ended before it is finished, so
  // the result is not checked.
  zlib_deflateEnd(&strm);
  return out;
}

TEST(ZlibBridge, BadStreamsAreRefused) {
  const std::string data = sample_bytes(5000);
  const std::string z = deflated(data);
  struct ROW {
    const char* what;
    std::string stream;
    size_t expected;
    const char* error;
  };
  // The sizes in the messages follow from the 5000 sample bytes: asking for one fewer gives 4999,
  // for one more 5001.
  const ROW rows[] = {
      {"cut short", z.substr(0, z.size() / 2), data.size(), "the compressed data ends before its stream is finished"},
      {"never finished", unfinished(data), data.size(), "the compressed data ends before its stream is finished"},
      {"more than expected", z, data.size() - 1, "the compressed data holds more than the 4999 bytes expected"},
      {"fewer than expected", z, data.size() + 1, "the compressed data holds 5000 bytes, 5001 were expected"},
      {"bytes after the end", z + "zz", data.size(), "2 bytes follow the end of the compressed stream"},
      {"not zlib at all", std::string("garbage bytes here"), data.size(), "expanding failed (zlib -3: incorrect header check)"},
      {"empty", std::string(), data.size(), "the compressed data ends before its stream is finished"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<char> back(row.expected + 1);
    std::string error;
    // The bridge is told row.expected, not the buffer's real size, which is one byte larger.
    EXPECT_FALSE(platform::zlib_inflate_all(row.stream.data(), row.stream.size(), back.data(), row.expected, &error));
    EXPECT_EQ(error, row.error);
  }
}

}  // namespace
