// HEX text for a memory whose width and depth come from the first two bytes of the input.
#include "fuzz/fuzz_support.h"
#include "platform/netlist/cdb_mem_init_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned width = 1u + data[0] % 72u;
  const unsigned depth = 1u + data[1] * 3u;
  platform::CDB_MEM_CONTENTS contents;
  std::string error;
  if (!platform::cdb_parse_hex(platform::fuzz::text_of(data + 2, size - 2), "fuzz.hex", width, depth, &contents,
                               &error)) {
    platform::fuzz::check_error_place(error, "fuzz.hex", platform::fuzz::text_of(data + 2, size - 2));
    return 0;
  }
  platform::fuzz::check(contents.width == width && contents.depth == depth, "the memory has the asked shape");
  platform::fuzz::check(contents.words.size() == (uint64_t{width} * depth + 63) / 64, "and exactly its bits");
  return 0;
}
