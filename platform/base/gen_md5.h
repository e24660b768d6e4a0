// MD5 digests of texts and files as 32 lower-case hex digits, computed by the system's crypto
// library (OpenSSL libcrypto, EVP interface).
#pragma once

// Overview
//   The digest stamps source files so that a later run can tell whether a file changed since; it is
//   no security measure. Files are read in chunks, so their size does not matter:
//       std::string hex, error;
//       if (!platform::gen_md5_file(path, &hex, &error)) post(error);
//
// Threads: both functions are safe from many threads.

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

}  // namespace platform
