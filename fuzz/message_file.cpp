// The message file (<revision>.<program>.kmsg): read or refused with an error naming the file; what
// was read writes a text that reads back to the same text.
#include "fuzz/fuzz_support.h"
#include "platform/messages/msg_report_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MSG_REPORT_FILE file("");
  if (!file.parse_messages(platform::fuzz::text_of(data, size), "fuzz.kmsg")) {
    platform::fuzz::check_error_place(file.get_last_error(), "fuzz.kmsg",
                                      platform::fuzz::text_of(data, size));
    return 0;
  }
  const std::string written = file.to_text();
  MSG_REPORT_FILE again("");
  platform::fuzz::check(again.parse_messages(written, "again.kmsg") && again.to_text() == written,
                        "what was written reads back", written + again.get_last_error());
  return 0;
}
