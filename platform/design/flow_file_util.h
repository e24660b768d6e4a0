// File services of the compilation flow for a design's source files: the digest of a source file
// as it is on disk now.
#pragma once

// Overview
//   FLOW_FILE_UTIL::get_instance() is the process-wide object (it holds no state):
//       std::string md5 = FLOW_FILE_UTIL::get_instance()->get_md5_digest_on_disk(file, true);
//       if (!md5.empty()) file->set_md5_digest(md5);
//   Files are found as HDB_SOURCE_FILE::get_fullpath finds them (relative names under the project
//   directory).

#include <string>

class HDB_SOURCE_FILE;

class FLOW_FILE_UTIL {
 public:
  static FLOW_FILE_UTIL* get_instance();

  // The MD5 digest (32 lower-case hex digits) of the source file at its full path; empty when there
  // is no such regular file or it cannot be read (then last_error() says why). The second argument
  // is reserved; callers pass true.
  std::string get_md5_digest_on_disk(const HDB_SOURCE_FILE* file, bool reserved);
  // Why the last call of this thread gave an empty digest; empty after a success.
  static const std::string& last_error();

 private:
  FLOW_FILE_UTIL() = default;
};
