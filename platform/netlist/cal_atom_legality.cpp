// The outside atom-legality service: a rule table indexed by atom type.
#include "platform/netlist/cal_atom_legality.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "platform/netlist/cdb_atom_node.h"

namespace platform {
namespace {

// The table keeps its rows in order and an index from atom type to the first of its rows, so a type
// without rows costs one bounds check and one load.
struct CAL_TABLE {
  std::vector<CAL_ATOM_RULE> rows;
  std::vector<std::vector<uint32_t>> by_type;  // row positions per atom type

  // The type index grows only as far as the largest atom type that has a row: a single row for
  // type 5 gives six lists, the first five empty. Positions are pushed in ascending order, so a
  // type's rules are later checked in table order.
  explicit CAL_TABLE(std::vector<CAL_ATOM_RULE> in) : rows(std::move(in)) {
    for (uint32_t i = 0; i < rows.size(); ++i) {
      const auto type = static_cast<size_t>(rows[i].atom_type);
      if (type >= by_type.size()) by_type.resize(type + 1);
      by_type[type].push_back(i);
    }
  }
};

std::shared_mutex& table_mutex() {
  static std::shared_mutex mutex;
  return mutex;
}

// The default table is built on the first call. The returned reference is to shared state, so read
// or assign it only while holding table_mutex.
std::shared_ptr<const CAL_TABLE>& table_slot() {
  static std::shared_ptr<const CAL_TABLE> table = std::make_shared<const CAL_TABLE>(cal_default_rules());
  return table;
}

// Copies the pointer under the shared lock, so a reader keeps its table alive and unchanged even
// if cal_set_rules swaps in another one meanwhile.
std::shared_ptr<const CAL_TABLE> current_table() {
  std::shared_lock lock(table_mutex());
  return table_slot();
}

bool rule_holds(const CAL_ATOM_RULE& rule, const CDB_ATOM_NODE* atom) {
  switch (rule.kind) {
    case CAL_RULE_REQUIRE_INPUT: {
      // Only index 0 of the port is looked at, here and for FORBID_INPUT.
      const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(rule.port), 0);
      return term != nullptr && term->is_connected(true);
    }
    case CAL_RULE_FORBID_INPUT: {
      const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(rule.port), 0);
      return term == nullptr || !term->is_connected(false);
    }
    case CAL_RULE_MAX_FANOUT:
      for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
        const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
        if (out == nullptr || out->is_empty_slot() || out->get_port_type() != rule.port) continue;
        // The limit is inclusive and applies to each output of the port separately: with value 4,
        // a fan-out of 4 passes and 5 fails.
        if (out->has_fanout_greater_than(rule.value, CDB_TRAVERSE::FLATTEN)) return false;
      }
      return true;
    case CAL_RULE_FORBIDDEN:
      return false;
  }
  return true;
}

}  // namespace

std::vector<CAL_ATOM_RULE> cal_default_rules() {
  return {
#define CAL_ATOM_RULE(type, flows, kind, port, value) {type, flows, kind, static_cast<int>(port), value},
#include "platform/netlist/cal_atom_rules.def"
#undef CAL_ATOM_RULE
  };
}

std::vector<CAL_ATOM_RULE> cal_set_rules(std::vector<CAL_ATOM_RULE> rules) {
  // Building the index before taking the lock keeps readers waiting only for the copy and the
  // swap.
  auto table = std::make_shared<const CAL_TABLE>(std::move(rules));
  std::unique_lock lock(table_mutex());
  std::vector<CAL_ATOM_RULE> previous = table_slot()->rows;
  table_slot() = std::move(table);
  return previous;
}

std::vector<CAL_ATOM_RULE> cal_get_rules() { return current_table()->rows; }

}  // namespace platform

bool cal_is_atom_legal(KVTGEN_FLOW_TYPE_ENUM flow, const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return false;
  // Must come before cal_flow_bit, which shifts by the flow number.
  if (flow < 0 || flow >= KVTGEN_FLOW_TYPE_MAX) return false;
  const std::shared_ptr<const platform::CAL_TABLE> table = platform::current_table();
  const auto type = static_cast<size_t>(atom->get_atom_type());
  if (type >= table->by_type.size()) return true;
  for (uint32_t row : table->by_type[type]) {
    const platform::CAL_ATOM_RULE& rule = table->rows[row];
    // A mask of 2 covers the fitter flow alone, so a timing question (bit 8) skips the row.
    if ((rule.flows & platform::cal_flow_bit(flow)) == 0) continue;
    if (!platform::rule_holds(rule, atom)) return false;
  }
  return true;
}
