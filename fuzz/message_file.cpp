// The message file of a program run: read or refused; what was read writes a text that reads back
// to the same text.
#include "fuzz/fuzz_support.h"
#include "platform/messages/msg_report_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MSG_REPORT_FILE file("");
  if (!file.parse_messages(platform::fuzz::text_of(data, size), "fuzz.kmsg")) {
    platform::fuzz::check(!file.get_last_error().empty(), "a refused text says why");
    return 0;
  }
  const std::string written = file.to_text();
  MSG_REPORT_FILE again("");
  platform::fuzz::check(again.parse_messages(written, "again.kmsg"), "what was written reads back",
                        written + again.get_last_error());
  platform::fuzz::check(again.to_text() == written, "to the same text", written);
  return 0;
}
