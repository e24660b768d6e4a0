// MIF text for a memory of up to 4096 x 4096 bits: read or refused; what was read has the shape it
// declares, within that memory (a larger declaration is refused, never allocated).
#include "fuzz/fuzz_support.h"
#include "platform/netlist/cdb_mem_init_file.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr unsigned k_memory_width = platform::k_cdb_mem_max_width;
  constexpr unsigned k_memory_depth = 4096;
  platform::CDB_MEM_CONTENTS contents;
  std::string error;
  if (!platform::cdb_parse_mif(platform::fuzz::text_of(data, size), "fuzz.mif", k_memory_width,
                               k_memory_depth, &contents, &error)) {
    platform::fuzz::check_error_place(error, "fuzz.mif", platform::fuzz::text_of(data, size));
    return 0;
  }
  platform::fuzz::check(contents.width <= k_memory_width && contents.depth <= k_memory_depth,
                        "what was read fits the memory");
  const uint64_t bits = uint64_t{contents.width} * contents.depth;
  platform::fuzz::check(contents.words.size() == (bits + 63) / 64, "the words hold exactly width * depth bits");
  return 0;
}
