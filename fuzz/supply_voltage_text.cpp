// The supply voltage texts of a revision's settings and the voltage-variable lists of the device
// data, as the voltage utilities read them. Input: byte 0 picks the power region and the variable
// alternative, the rest is the text, read both as a voltage and (when a list can be that long) as a
// variable list.
#include <climits>
#include <string>

#include "atomkit/include/cut_voltage_util.h"
#include "fuzz/fuzz_support.h"

using platform::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto region = static_cast<DEV_POWER_REGION_ENUM>(data[0] % DEV_POWER_REGION_MAX);
  const bool alternative = data[0] & 0x80;
  const std::string text(platform::fuzz::text_of(data + 1, size - 1));

  int mv = -1;
  std::string why;
  switch (CUT_VOLTAGE_UTIL::read_voltage_text(text, &mv, &why)) {
    case CUT_VOLTAGE_UTIL::VOLTAGE_TEXT::MILLIVOLTS:
      check(mv >= 0 && why.empty(), "a voltage read is a number of millivolts", text);
      break;
    case CUT_VOLTAGE_UTIL::VOLTAGE_TEXT::NO_VALUE:
      check(mv == -1 && why.empty(), "a voltage without millivolts leaves no value", text);
      break;
    case CUT_VOLTAGE_UTIL::VOLTAGE_TEXT::MALFORMED:
      check(mv == -1 && !why.empty(), "a malformed voltage says why and leaves no value", text);
      break;
  }
  // The device reader lets through lists of at most 253 characters with an item.
  if (text.size() <= 253 && text.find_first_not_of(',') != std::string::npos) {
    const ACF_VARIABLE_TYPE_ENUM variable = CUT_VOLTAGE_UTIL::parse_acf_variables(text, region, alternative);
    check(variable == ACF_VARIABLE_NONE || platform::acf_is_known_variable(variable),
          "a variable list names a known variable or none", text);
  }
  return 0;
}
