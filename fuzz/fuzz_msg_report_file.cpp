// libFuzzer target of the message-file reader: any bytes either fail with a placed error or read as
// messages whose written text reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/messages/msg_report_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MSG_REPORT_FILE file("");
  if (!file.parse_messages(text, "fuzz.kmsg")) {
    if (file.get_last_error().rfind("fuzz.kmsg", 0) != 0) std::abort();  // every error names the file
    return 0;
  }
  const std::string written = file.to_text();
  MSG_REPORT_FILE again("");
  if (!again.parse_messages(written, "again.kmsg") || again.to_text() != written) std::abort();
  return 0;
}
