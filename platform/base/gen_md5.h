// MD5 and SHA-256 digests of texts and files as lower-case hex digits, computed by the system's
// crypto library (OpenSSL libcrypto, EVP interface).
#pragma once

// Overview
//   The digest stamps source files so that a later run can tell whether a file changed since; it is
//   no security measure. Files are read in chunks, so their size does not matter:
//       std::string hex, error;
//       if (!platform::gen_md5_file(path, &hex, &error)) post(error);
//   SHA-256 tells whether a file is still the one a record describes (the commit record of a change):
//   a file made to share a digest with another is known to be feasible for MD5, not for SHA-256.
//
// Threads: both functions are safe from many threads.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The digest of `data`; empty only when the crypto library refuses MD5 (a FIPS-only build).
std::string gen_md5_hex(std::string_view data);

// The digest of the file's bytes into *hex. False with *error ("path: cannot read the file: why",
// or the crypto library's complaint) when the file cannot be read to its end; *hex is then
// unchanged.
bool gen_md5_file(const std::string& path, std::string* hex, std::string* error);

// True for 32 lower-case hex digits (the form these functions give).
bool gen_is_md5_hex(std::string_view text);

// The SHA-256 digest of `data` (64 lower-case hex digits); empty only when the crypto library fails.
std::string gen_sha256_hex(std::string_view data);
// The SHA-256 digest of the first `bytes` bytes of the file open at `fd`, read from its start (pread,
// so the file's offset stays) in chunks: no more than `bytes` is read, whatever the file holds. False
// with *error (the system's or the crypto library's reason, "the file ends before byte N") when they
// cannot be read; *hex is then unchanged.
bool gen_sha256_of_fd(int fd, uint64_t bytes, std::string* hex, std::string* error);
// True for 64 lower-case hex digits (the form gen_sha256_hex gives).
bool gen_is_sha256_hex(std::string_view text);

}  // namespace platform
