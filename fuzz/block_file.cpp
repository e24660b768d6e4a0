// The block file (header, instance names, assignments and the embedded netlist): read or refused
// with a message; a text it accepts writes and reads back the same.
#include "fuzz/fuzz_support.h"
#include "platform/design/khd_partition_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::KHD_BLOCK_FILE block;
  std::string error;
  if (!platform::khd_parse_block_text(platform::fuzz::text_of(data, size), "fuzz.kblk", &block, &error)) {
    platform::fuzz::check_error_place(error, "fuzz.kblk", platform::fuzz::text_of(data, size));
    return 0;
  }
  const std::string written = platform::khd_block_text(block);
  platform::KHD_BLOCK_FILE again;
  platform::fuzz::check(platform::khd_parse_block_text(written, "again.kblk", &again, &error),
                        "the written form of an accepted text reads", error);
  platform::fuzz::check(platform::khd_block_text(again) == written, "the written form reads back the same", written);
  return 0;
}
