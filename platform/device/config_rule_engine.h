// The rule-based configuration solver of transceiver blocks (config_rule_engine) and the transceiver
// PMA rule files it reads (<family>.pma.json, docs/formats.md "Transceiver PMA rule files"): per
// family the silicon revisions of its transceivers, the fastest PMA data rate of each transceiver
// speed grade, and rule sets that give the legal values of block parameters (power modes, whether a
// channel must be GT capable) for the protocol mode, speed grade, link and data rate of a block.
#pragma once

// Overview
//   std::shared_ptr<const CONFIG_RULES> rules = config_rule_engine()->load_rules(device, "s3_default");
//   if (!rules) ...;                                             // no rules for the device's family
//   std::unique_ptr<CONFIG_RULE_EVALUATION> eval = rules->create_evaluation("pm_rx_path");
//   eval->set_string_parameter("speed_grade", "i2");
//   eval->set_int_parameter("datarate_bps", 10312500000, 64);
//   std::vector<std::string> modes = eval->get_legal_values("power_mode");   // rule order, distinct
//
//   A rule row holds conditions and the values it makes legal. A string condition names the
//   accepted texts of a parameter, an integer condition an inclusive range; a row applies when every
//   condition holds on a parameter the evaluation has set. The legal values of a parameter are the
//   values the applying rows give it, in row order, each once; none when no row applies.
//
//   The engine is a process-wide service: config_rule_engine() is the registered one, else the
//   engine over the device data (the rule file of the device's family in dev_data_dir()). Tests
//   register their own with config_rule_engine_set and clear it with null.
//
// Invariants
//   - a loaded rule file is immutable; the device-data engine reads each family's file once per
//     device data directory and keeps it (also a failed read) for the process;
//   - a reader finding names file, line and column; nothing of a refused file is kept.
//
// Threads: the device-data engine's cache is guarded by a lock; an evaluation serves one thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device/dev_enums.h"

// One rule row.
struct CONFIG_RULE {
  struct TEXT_CONDITION {
    std::string parameter;
    std::vector<std::string> accepted;
  };
  struct RANGE_CONDITION {
    std::string parameter;
    int64_t low = 0;   // inclusive
    int64_t high = 0;  // inclusive
  };
  struct LEGAL {
    std::string parameter;
    std::vector<std::string> values;
  };
  std::vector<TEXT_CONDITION> texts;
  std::vector<RANGE_CONDITION> ranges;
  std::vector<LEGAL> legal;
};

// A block under evaluation: parameter settings and the legal values the rules then give.
class CONFIG_RULE_EVALUATION {
 public:
  virtual ~CONFIG_RULE_EVALUATION() = default;
  virtual void set_string_parameter(const std::string& name, const std::string& value) = 0;
  // The value is kept to its low `bits` bits (1..64; other widths keep all 64).
  virtual void set_int_parameter(const std::string& name, int64_t value, unsigned bits) = 0;
  virtual std::vector<std::string> get_legal_values(const std::string& name) const = 0;
};

// Rules of one rule set.
class CONFIG_RULES {
 public:
  virtual ~CONFIG_RULES() = default;
  // Null when the rules have no block of the type.
  virtual std::unique_ptr<CONFIG_RULE_EVALUATION> create_evaluation(const std::string& block_type) const = 0;
};

class CONFIG_RULE_ENGINE {
 public:
  virtual ~CONFIG_RULE_ENGINE() = default;
  // The rule set of the device's family; null when the family has no rule file or no such set.
  virtual std::shared_ptr<const CONFIG_RULES> load_rules(DEV_DEVICE_ENUM device, const std::string& rule_set) = 0;
};

// The registered engine, else the device-data engine.
CONFIG_RULE_ENGINE* config_rule_engine();
// Registers an engine (not owned); null restores the device-data engine.
void config_rule_engine_set(CONFIG_RULE_ENGINE* engine);

namespace platform {

// The content of a transceiver PMA rule file.
struct DEV_PMA_RULE_FILE {
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  // (silicon revision, device) pairs in the file's order.
  std::vector<std::pair<int, int>> silicon_revisions;
  // The fastest PMA data rate (Mbps) of each transceiver speed grade 1..5 the family has.
  std::map<int, int64_t> max_data_rate_mbps;
  // Rule set name -> block type -> rows in the file's order.
  std::map<std::string, std::map<std::string, std::vector<CONFIG_RULE>>> rule_sets;
};

// Reads a rule file's text; false with "file:line:column: what" in *error.
bool dev_read_pma_rule_text(std::string_view text, const std::string& file_name,
                            std::unique_ptr<DEV_PMA_RULE_FILE>* out, std::string* error);

// The rule file of a family from dev_data_dir() ("<family symbol in lower case>.pma.json"); null
// when the family has none or it cannot be read (*error, when not null, then tells why, empty for
// a family without a file).
std::shared_ptr<const DEV_PMA_RULE_FILE> dev_pma_rules_of_family(DEV_FAMILY_ENUM family, std::string* error = nullptr);

// The fastest PMA data rate of a part (Mbps): its transceiver speed grade looked up in its family's
// rule file; 0 when the part has no grade, the family no file or the file no entry for the grade.
int64_t dev_pma_max_data_rate_mbps_of_part(int part);

// Rules over a rule file's set, for engines and tests: evaluations use the rows as given.
std::shared_ptr<const CONFIG_RULES> config_rules_from_rows(std::map<std::string, std::vector<CONFIG_RULE>> blocks);

}  // namespace platform
