// The switch settings file (korvan.ini): every line is taken or reported, never more.
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "platform/base/cfg_switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (platform::CFG_SECTIONS sections : {platform::CFG_SECTIONS::REFUSED, platform::CFG_SECTIONS::ALLOWED}) {
    std::istringstream in{std::string(platform::fuzz::text_of(data, size))};
    const platform::CFG_PARSED_SETTINGS parsed = platform::cfg_parse_settings(in, "fuzz.ini", sections);
    for (const auto& setting : parsed.settings) platform::fuzz::check(!setting.name.empty(), "a setting has a name");
  }
  return 0;
}
