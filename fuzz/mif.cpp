// MIF text: read or refused; what was read has the shape it declares.
#include "fuzz/fuzz_support.h"
#include "platform/netlist/cdb_mem_init_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::CDB_MEM_CONTENTS contents;
  std::string error;
  if (!platform::cdb_parse_mif(platform::fuzz::text_of(data, size), "fuzz.mif", &contents, &error)) {
    platform::fuzz::check(!error.empty(), "a refused text says why");
    return 0;
  }
  const uint64_t bits = uint64_t{contents.width} * contents.depth;
  platform::fuzz::check(contents.words.size() == (bits + 63) / 64, "the words hold exactly width * depth bits");
  return 0;
}
