// The settings file: any bytes are read or refused; what was read writes a text that reads back to
// the same text.
#include "fuzz/fuzz_support.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  HDB_KSF_RESULT result;
  const bool ok = hdb_read_settings_text(fuzz::text_of(data, size), "fuzz.ksf", ns, &result);
  fuzz::check(ok || !result.errors.empty(), "a refused text says why");
  for (const std::string& error : result.errors)
    fuzz::check_error_place(error, "fuzz.ksf", fuzz::text_of(data, size));
  if (!ok) return 0;
  const std::string written = hdb_settings_text(*ns);
  HDB_NAME_MGR again_names;
  HDB_NAMESPACE* again = again_names.create_namespace("top");
  HDB_KSF_RESULT again_result;
  fuzz::check(hdb_read_settings_text(written, "again.ksf", again, &again_result), "what was written reads back",
              again_result.errors.empty() ? written : again_result.errors.front());
  fuzz::check(hdb_settings_text(*again) == written, "and writes the same text", written);
  return 0;
}
