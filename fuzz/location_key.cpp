// The text form of report location keys, read back into x, y and z: any text reads without harm,
// a number reads into the fields of its 32-bit value, and a key made from those fields reads back
// the same.
#include <string>

#include "atomkit/include/cut_rpt_utility.h"
#include "fuzz/fuzz_support.h"

using platform::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(platform::fuzz::text_of(data, size));
  int x = -1, y = -1, z = -1;
  CUT_RPT_UTILITY::cut_get_location_from_key_string(text, x, y, z);
  check(y >= 0 && y <= 0xfff && z >= 0 && z <= 0xff, "y and z stay in their fields", text);
  check(x >= -2048 && x < 2048, "x is the top twelve bits of a 32-bit value", text);
  std::string key;
  CUT_RPT_UTILITY::cut_create_key_string_from_location(x, y, z, key);
  int x2 = -1, y2 = -1, z2 = -1;
  CUT_RPT_UTILITY::cut_get_location_from_key_string(key, x2, y2, z2);
  check(x2 == x && y2 == y && z2 == z, "a key made from the fields reads back the same", text + " -> " + key);
  return 0;
}
