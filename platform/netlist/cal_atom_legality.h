// The outside atom-legality service: cal_is_atom_legal answers whether an atom may stand in a netlist
// of a given compilation flow. Its answers follow from a rule table per atom type (cal_atom_rules.def
// by default), which a caller or a test may replace.
#pragma once
// Overview
//   bool ok = cal_is_atom_legal(KVTGEN_FLOW_TYPE_MAPPER, atom);
//   platform::CAL_SCOPED_RULES rules({{type, platform::cal_flow_bit(KVTGEN_FLOW_TYPE_FITTER),
//                                      platform::CAL_RULE_FORBIDDEN, 0, 0}});   // for one test
//
//   An atom type without rows is legal in every flow. A rule whose port the atom lacks is met for
//   FORBID_INPUT and MAX_FANOUT and failed for REQUIRE_INPUT. The service posts nothing: its caller
//   reports what it needs. Lookups are safe from many threads while nobody replaces the table.
#include <cstdint>
#include <vector>

#include "platform/netlist/cdb_atom_node.h"

// The compilation flows a legality question is asked for.
enum KVTGEN_FLOW_TYPE_ENUM : int {
  KVTGEN_FLOW_TYPE_MAPPER = 0,
  KVTGEN_FLOW_TYPE_FITTER = 1,
  KVTGEN_FLOW_TYPE_ASSEMBLER = 2,
  KVTGEN_FLOW_TYPE_TIMING = 3,
  KVTGEN_FLOW_TYPE_MAX = 4,
};

// Whether `atom` is legal in `flow` by the current rule table; false for a null atom.
bool cal_is_atom_legal(KVTGEN_FLOW_TYPE_ENUM flow, const CDB_ATOM_NODE* atom);

namespace platform {

enum CAL_RULE_KIND : int {
  CAL_RULE_REQUIRE_INPUT = 0,
  CAL_RULE_FORBID_INPUT = 1,
  CAL_RULE_MAX_FANOUT = 2,
  CAL_RULE_FORBIDDEN = 3,
};

inline constexpr uint32_t cal_flow_bit(KVTGEN_FLOW_TYPE_ENUM flow) { return 1u << flow; }
inline constexpr uint32_t CAL_ALL_FLOWS = (1u << KVTGEN_FLOW_TYPE_MAX) - 1;

struct CAL_ATOM_RULE {
  CDB_ATOM_TYPE atom_type;
  uint32_t flows;  // mask of cal_flow_bit values
  CAL_RULE_KIND kind;
  int port;   // a DB_INPUT_PORT_TYPE or DB_OUTPUT_PORT_TYPE by kind; unused for FORBIDDEN
  int value;  // the fan-out limit of MAX_FANOUT
};

// The rows of cal_atom_rules.def.
std::vector<CAL_ATOM_RULE> cal_default_rules();
// Replaces the table; the previous table is returned so that a caller can put it back.
std::vector<CAL_ATOM_RULE> cal_set_rules(std::vector<CAL_ATOM_RULE> rules);
// The table in force, in row order.
std::vector<CAL_ATOM_RULE> cal_get_rules();

// Replaces the table for a scope (tests).
class CAL_SCOPED_RULES {
 public:
  explicit CAL_SCOPED_RULES(std::vector<CAL_ATOM_RULE> rules) : m_previous(cal_set_rules(std::move(rules))) {}
  ~CAL_SCOPED_RULES() { cal_set_rules(std::move(m_previous)); }
  CAL_SCOPED_RULES(const CAL_SCOPED_RULES&) = delete;
  CAL_SCOPED_RULES& operator=(const CAL_SCOPED_RULES&) = delete;

 private:
  std::vector<CAL_ATOM_RULE> m_previous;
};

}  // namespace platform
