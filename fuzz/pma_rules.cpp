// A transceiver PMA rule file: a refused text says why; an accepted one answers every block's
// evaluation with legal values that some rule of the block names.
#include <algorithm>
#include <set>

#include "fuzz/fuzz_support.h"
#include "platform/device/config_rule_engine.h"

// Reads the bytes as a rule file and, for each rule set, builds the rules once and evaluates every
// block type under the same fixed parameters. The answer for power_mode must hold no value twice
// and nothing the block's own rows do not name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<platform::DEV_PMA_RULE_FILE> file;
  std::string error;
  if (!platform::dev_read_pma_rule_text(platform::fuzz::text_of(data, size), "fuzz.pma.json", &file, &error)) {
    platform::fuzz::check_error_place(error, "fuzz.pma.json", platform::fuzz::text_of(data, size));
    return 0;
  }
  platform::fuzz::check(file != nullptr && file->family != DEV_FAMILY_INVALID, "an accepted rule file has a family");
  for (const auto& [name, blocks] : file->rule_sets) {
    const auto rules = platform::config_rules_from_rows(blocks);
    for (const auto& [type, rows] : blocks) {
      std::set<std::string> named;
      for (const CONFIG_RULE& row : rows) {
        // Values of all rows go in, whether or not a row applies to the parameters set below, so
        // the set bounds what any evaluation may answer.
        for (const auto& legal : row.legal) named.insert(legal.values.begin(), legal.values.end());
      }
      auto eval = rules->create_evaluation(type);
      platform::fuzz::check(eval != nullptr, "every block of a set can be evaluated");
      eval->set_string_parameter("speed_grade", "i2");
      eval->set_string_parameter("prot_mode", "basic_rx");
      eval->set_string_parameter("link", "lr");
      // Ten thousand million does not fit in 32 bits.
      eval->set_int_parameter("datarate_bps", 10'000'000'000, 64);
      const std::vector<std::string> modes = eval->get_legal_values("power_mode");
      // The set drops repeats, so a, b, a gives 2 against 3 and fails; an empty answer passes both
      // checks.
      const std::set<std::string> distinct(modes.begin(), modes.end());
      platform::fuzz::check(distinct.size() == modes.size(), "legal values are distinct");
      for (const std::string& mode : modes) platform::fuzz::check(named.count(mode) != 0, "a legal value comes from a rule");
    }
  }
  return 0;
}
