// The compression bridge over the system zlib, and the whole-buffer deflate and inflate built on it.
#include "platform/base/zlib_bridge.h"

#include <algorithm>
#include <limits>

// deflateInit and inflateInit are zlib macros that also pass the header's version and the record's
// size, so a library that does not match is refused at the start.
int zlib_deflateInit(ZLIB_STREAM* strm, int level) { return deflateInit(strm, level); }
int zlib_deflate(ZLIB_STREAM* strm, int flush) { return deflate(strm, flush); }
int zlib_deflateEnd(ZLIB_STREAM* strm) { return deflateEnd(strm); }
int zlib_inflateInit(ZLIB_STREAM* strm) { return inflateInit(strm); }
int zlib_inflate(ZLIB_STREAM* strm, int flush) { return inflate(strm, flush); }
int zlib_inflateEnd(ZLIB_STREAM* strm) { return inflateEnd(strm); }

namespace platform {

namespace {

// zlib counts in 32 bits; larger buffers go in pieces of this size.
constexpr size_t k_piece = size_t{1} << 30;

// The cast cannot lose bits, as a piece is at most 1 GiB: 2.5 GiB left gives pieces of 1, 1 and
// 0.5 GiB.
uInt piece_of(size_t left) { return static_cast<uInt>(std::min(left, k_piece)); }

std::string zlib_text(const char* what, int ret, const ZLIB_STREAM& strm) {
  return std::string(what) + " failed (zlib " + std::to_string(ret) + (strm.msg != nullptr ? std::string(": ") + strm.msg : "") +
         ")";
}

}  // namespace

bool zlib_deflate_all(const void* data, size_t size, int level, std::string* out, std::string* error) {
  // Zeroed allocator fields make zlib use its default allocators; it reads them during the init
  // call, so the record must be cleared first.
  ZLIB_STREAM strm{};
  int ret = zlib_deflateInit(&strm, level);
  if (ret != ZLIB_OK) {
    *error = zlib_text("starting compression", ret, strm);
    return false;
  }
  const auto* in = static_cast<const Bytef*>(data);
  size_t in_left = size;
  out->clear();
  // deflateBound takes a 32-bit length: bound each piece and add the stream's own overhead.
  size_t bound = 64;
  // An empty input adds nothing here, and the 64 bytes alone hold its stream.
  for (size_t left = size; left > 0; left -= piece_of(left)) bound += deflateBound(&strm, piece_of(left));
  out->resize(bound);
  auto* dst = reinterpret_cast<Bytef*>(out->data());
  size_t out_left = bound;
  do {
    strm.next_in = const_cast<Bytef*>(in);
    strm.avail_in = piece_of(in_left);
    strm.next_out = dst;
    strm.avail_out = piece_of(out_left);
    const uInt given_in = strm.avail_in;
    const uInt given_out = strm.avail_out;
    // Finishing starts once the piece covers all remaining input: with 2 GiB left, the first call
    // gets 1 GiB and no finish. Empty input finishes at once, and later rounds keep finishing
    // because in_left never grows.
    const bool last = in_left == given_in;
    ret = zlib_deflate(&strm, last ? ZLIB_FINISH : ZLIB_NO_FLUSH);
    // ZLIB_BUF_ERROR is not fatal to zlib: the call ran short of input or room, and a further
    // round may go on.
    if (ret != ZLIB_OK && ret != ZLIB_STREAM_END && ret != ZLIB_BUF_ERROR) {
      *error = zlib_text("compressing", ret, strm);
      zlib_deflateEnd(&strm);
      return false;
    }
    const size_t used_in = given_in - strm.avail_in;
    const size_t used_out = given_out - strm.avail_out;
    in += used_in;
    in_left -= used_in;
    dst += used_out;
    out_left -= used_out;
    // Without this exit, a call that moves no bytes would repeat unchanged forever.
    if (ret == ZLIB_BUF_ERROR && used_in == 0 && used_out == 0) {
      *error = zlib_text("compressing (no progress)", ret, strm);
      zlib_deflateEnd(&strm);
      return false;
    }
  } while (ret != ZLIB_STREAM_END);
  zlib_deflateEnd(&strm);
  out->resize(bound - out_left);
  return true;
}

bool zlib_inflate_all(const void* stream, size_t stream_size, void* data, size_t size, std::string* error) {
  ZLIB_STREAM strm{};
  int ret = zlib_inflateInit(&strm);
  if (ret != ZLIB_OK) {
    *error = zlib_text("starting expansion", ret, strm);
    return false;
  }
  const auto* in = static_cast<const Bytef*>(stream);
  size_t in_left = stream_size;
  auto* dst = static_cast<Bytef*>(data);
  size_t out_left = size;
  // One spare byte of output shows a stream that holds more than `size` bytes.
  Bytef spare = 0;
  for (;;) {
    strm.next_in = const_cast<Bytef*>(in);
    strm.avail_in = piece_of(in_left);
    // With `data` full, the stream may still have its checksum to read, so inflate gets one byte
    // of room outside the buffer. A byte landing there proves the stream too long. With `size` 0
    // this holds from the first round, and `data` is never written.
    const bool into_spare = out_left == 0;
    strm.next_out = into_spare ? &spare : dst;
    strm.avail_out = into_spare ? 1 : piece_of(out_left);
    const uInt given_in = strm.avail_in;
    const uInt given_out = strm.avail_out;
    ret = zlib_inflate(&strm, ZLIB_NO_FLUSH);
    const size_t used_in = given_in - strm.avail_in;
    const size_t used_out = given_out - strm.avail_out;
    in += used_in;
    in_left -= used_in;
    if (into_spare && used_out > 0) {
      *error = "the compressed data holds more than the " + std::to_string(size) + " bytes expected";
      zlib_inflateEnd(&strm);
      return false;
    }
    if (!into_spare) {
      dst += used_out;
      out_left -= used_out;
    }
    // The counts above are already updated, so bytes delivered by the finishing call are included
    // in the checks after the loop.
    if (ret == ZLIB_STREAM_END) break;
    if (ret == ZLIB_OK) continue;
    if (ret == ZLIB_BUF_ERROR && used_in == 0 && used_out == 0) {
      *error = in_left == 0 ? "the compressed data ends before its stream is finished"
                            : zlib_text("expanding (no progress)", ret, strm);
      zlib_inflateEnd(&strm);
      return false;
    }
    // A ZLIB_BUF_ERROR that moved bytes goes round again; other codes end here, including zlib's
    // positive answer for a stream that needs a preset dictionary.
    if (ret != ZLIB_BUF_ERROR) {
      *error = zlib_text("expanding", ret, strm);
      zlib_inflateEnd(&strm);
      return false;
    }
  }
  zlib_inflateEnd(&strm);
  if (out_left != 0) {
    *error = "the compressed data holds " + std::to_string(size - out_left) + " bytes, " + std::to_string(size) +
             " were expected";
    return false;
  }
  if (in_left != 0) {
    *error = std::to_string(in_left) + " bytes follow the end of the compressed stream";
    return false;
  }
  return true;
}

}  // namespace platform
