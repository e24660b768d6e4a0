// The database version index: read or refused; what was read writes a text that reads back the same.
#include "fuzz/fuzz_support.h"
#include "platform/design/khd_project_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DBM_INFO_DATA info;
  std::string error;
  if (!DBM_INFO::parse(platform::fuzz::text_of(data, size), "fuzz.db_info", &info, &error)) {
    platform::fuzz::check_error_place(error, "fuzz.db_info", platform::fuzz::text_of(data, size));
    return 0;
  }
  const std::string written = DBM_INFO::text(info);
  DBM_INFO_DATA again;
  platform::fuzz::check(DBM_INFO::parse(written, "again.db_info", &again, &error), "what was written reads back",
                        written + error);
  platform::fuzz::check(DBM_INFO::text(again) == written, "to the same text", written);
  return 0;
}
