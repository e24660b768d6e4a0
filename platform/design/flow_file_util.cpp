// The flow's file services: digests of source files on disk.
#include "platform/design/flow_file_util.h"

#include "platform/base/gen_md5.h"
#include "platform/hierarchy/hdb_source_file.h"

namespace {

// Computes a source file's digest by finding its path and then hashing it; a failure gives an
// empty digest and leaves its reason in this string, kept per thread so that threads do not
// overwrite each other's.
thread_local std::string t_last_error;

}  // namespace

FLOW_FILE_UTIL* FLOW_FILE_UTIL::get_instance() {
  static FLOW_FILE_UTIL instance;
  return &instance;
}

const std::string& FLOW_FILE_UTIL::last_error() {
  return t_last_error;
}

std::string FLOW_FILE_UTIL::get_md5_digest_on_disk(const HDB_SOURCE_FILE* file, bool /*reserved*/) {
  // Cleared first, so an earlier failure's reason does not outlast a success.
  t_last_error.clear();
  if (file == nullptr) {
    t_last_error = "no source file given";
    return std::string();
  }
  std::string path;
  if (!file->get_fullpath(&path)) {
    t_last_error = path + ": no such file";
    return std::string();
  }
  std::string hex;
  if (!platform::gen_md5_file(path, &hex, &t_last_error)) return std::string();
  return hex;
}
