// A small device for the pair and assignment checks: IO standards with the properties those checks
// read (differential, true-differential output, barred uses, current strengths, slew rates,
// termination capability), two pads, read from texts so no shipped data is touched. No test
// framework here: the benchmarks use it too.
#pragma once

#include <memory>
#include <string>

#include "tests/support/device_fixtures.h"

namespace cut_io_test {

// Standards by index: 0 LVDS (true differential out), 1 Differential SSTL-12 (pseudo-differential),
// 2 mini-LVDS (differential, output barred), 3 RSDS (differential, input and pseudo-differential
// barred), 4 1.8 V (strengths 4 and 8, rates 0 and 1, a termination capability), 5 1.2 V
// (strengths 2 and 3, one rate), 6 SSTL-12 (no descriptor flags, no tables).
inline std::string pair_device_text(const std::string& family) {
  return R"({
"format": "korvan-device",
"version": 1,
"family": ")" + family + R"(",
"device": "P1",
"elements": [{"element": "IO_PAD"}],
"io_standards": [
  {"standard": "LVDS", "bool": {"DEFAULT": true, "DIFFERENTIAL": true, "WANTS_TRUE_DIFF_OUTPUT": true}},
  {"standard": "DIFF_SSTL_12", "bool": {"DEFAULT": true, "DIFFERENTIAL": true}},
  {"standard": "MINI_LVDS", "bool": {"DEFAULT": true, "DIFFERENTIAL": true, "OUTPUT_BARRED": true}},
  {"standard": "RSDS", "bool": {"DEFAULT": true, "DIFFERENTIAL": true, "INPUT_BARRED": true, "PSEUDO_DIFF_BARRED": true}},
  {"standard": "LVCMOS_18", "bool": {"DEFAULT": true, "TERMINATION_CAPABILITY_38": true},
   "int_2d": {"CURRENT_STRENGTHS": [[4, 8]], "SLEW_RATES": [[0, 1]]}},
  {"standard": "LVCMOS_12", "bool": {"DEFAULT": true}, "int_2d": {"CURRENT_STRENGTHS": [[3, 2]], "SLEW_RATES": [[0]]}},
  {"standard": "SSTL_12", "bool": {"DEFAULT": true}}
],
"banks": ["2A"],
"pads": [
  {"bank": 0, "block": 0, "io_standards": [0, 1, 2, 3, 4, 5, 6]},
  {"bank": 0, "block": 1, "io_standards": [4]}
],
"pins": [{"name": "A1", "pads": [0]}, {"name": "A2", "pads": [1]}],
"die": {"width": 4, "height": 8, "blocks": [["IO_PAD", 0, 1, 0], ["IO_PAD", 0, 2, 0]]}
}
)";
}

// The device of part `part` in a one-device family `family`; null with *error when refused.
inline std::unique_ptr<DEV_DEVICE> make_pair_device(const std::string& family, int part, std::string* error) {
  const std::string family_text = R"({"format": "korvan-device-family", "version": 1, "family": ")" + family +
                                  R"(", "typical_part": "P1-A", "devices": [{"name": "P1", "number": )" +
                                  std::to_string(part) + R"(, "file": "p1.device.json"}], "parts": [{"name": "P1-A", "number": )" +
                                  std::to_string(part) + R"(, "device": "P1", "temperature": "INDUSTRIAL"}]})";
  return platform::test::device_from_texts(family_text, "p.family.json", pair_device_text(family), "p1.device.json",
                                           part, error);
}

}  // namespace cut_io_test
