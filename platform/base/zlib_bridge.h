// The compression bridge: zlib's stream calls under the library's own names, over the system zlib.
#pragma once

// Overview
//   ZLIB_STREAM is zlib's stream record; the calls take it as zlib's do and answer zlib's result
//   codes (ZLIB_OK 0, ZLIB_STREAM_END 1, ZLIB_STREAM_ERROR -2, ...):
//       ZLIB_STREAM strm{};                                  // default allocators
//       if (zlib_deflateInit(&strm, ZLIB_DEFAULT_COMPRESSION) != ZLIB_OK) ...
//       strm.next_in = ...; strm.avail_in = ...; strm.next_out = ...; strm.avail_out = ...;
//       zlib_deflate(&strm, ZLIB_FINISH);                    // ZLIB_STREAM_END once all is out
//       zlib_deflateEnd(&strm);
//   avail_in and avail_out are 32-bit: callers with larger buffers feed them in pieces
//   (zlib_deflate_all and zlib_inflate_all do that for a whole buffer).
//
// Threads: a stream serves one thread at a time; distinct streams are independent.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

using ZLIB_STREAM = z_stream;

inline constexpr int ZLIB_OK = Z_OK;
inline constexpr int ZLIB_STREAM_END = Z_STREAM_END;
inline constexpr int ZLIB_STREAM_ERROR = Z_STREAM_ERROR;
inline constexpr int ZLIB_DATA_ERROR = Z_DATA_ERROR;
inline constexpr int ZLIB_BUF_ERROR = Z_BUF_ERROR;
inline constexpr int ZLIB_NO_FLUSH = Z_NO_FLUSH;
inline constexpr int ZLIB_PARTIAL_FLUSH = Z_PARTIAL_FLUSH;
inline constexpr int ZLIB_FINISH = Z_FINISH;
inline constexpr int ZLIB_DEFAULT_COMPRESSION = Z_DEFAULT_COMPRESSION;
inline constexpr int ZLIB_BEST_SPEED = Z_BEST_SPEED;

int zlib_deflateInit(ZLIB_STREAM* strm, int level);
int zlib_deflate(ZLIB_STREAM* strm, int flush);
int zlib_deflateEnd(ZLIB_STREAM* strm);
int zlib_inflateInit(ZLIB_STREAM* strm);
int zlib_inflate(ZLIB_STREAM* strm, int flush);
int zlib_inflateEnd(ZLIB_STREAM* strm);

namespace platform {

// Deflates `size` bytes into one finished zlib stream (any size; fed in pieces). False with *error
// when zlib refuses; *out holds the whole stream on success.
bool zlib_deflate_all(const void* data, size_t size, int level, std::string* out, std::string* error);
// Inflates a whole zlib stream into exactly `size` bytes at `data`. False with *error for a stream
// that is damaged, ends early, is not finished, or holds more or fewer bytes than `size`.
bool zlib_inflate_all(const void* stream, size_t stream_size, void* data, size_t size, std::string* error);

}  // namespace platform
