// The constraints companion of an atom dump: two lines per constraint of the netlist's store, every
// target named by a short tagged text. docs/formats.md ("Constraints companion") describes it.
#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "atomkit/dump/cut_atom_dumper_internal.h"
#include "cut_debug.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

std::string atom_path(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = atom != nullptr ? atom->get_instance_name() : nullptr;
  return name != nullptr ? name->get_short_hpath(HDB_HPATH_SHORT) : std::string();
}

// The port text of a term: the port type's name, or "_IPORT[i]" / "_OPORT[i]" for the "any port"
// number (the enum's size), which names no port. The netlist reader and the subgraph import refuse
// that number as a term's port, so such a term comes only from a stage that makes its terms itself
// (CDB_ATOM_NODE::create_iterm, create_oterm); the last named port is written by its name.
template <typename PORT>
std::string port_text(PORT port, unsigned index, const char* catch_all) {
  if (static_cast<unsigned>(port) == dsym_get_max_enum<PORT>()) {
    return std::string(catch_all) + "[" + std::to_string(index) + "]";
  }
  return dsym_enum_text(port, ENUM_STRING_REP_USER);
}

const char* gate_target_type(const CDB_CONSTRAINT_TARGET& target) {
  static const char* const k_names[] = {"CDB_SGATE_NODE", "CDB_SGATE_ITERM", "CDB_SGATE_OTERM"};
  return target.index() < 3 ? k_names[target.index()] : nullptr;
}

}  // namespace

std::string cut_constraint_value_to_string(const std::optional<CDB_CONSTRAINT_VALUE>& value) {
  std::ostringstream out;
  if (!value) {
    out << "--";
  } else {
    out << " ";
    std::visit([&out](const auto& v) { out << v; }, *value);
  }
  return out.str();
}

std::string cut_constraint_target_to_string(const CDB_CONSTRAINT_TARGET& target) {
  if (const auto* atom = std::get_if<const CDB_ATOM_NODE*>(&target)) return "(#atom)" + atom_path(*atom);
  if (const auto* iterm = std::get_if<const CDB_ATOM_ITERM*>(&target)) {
    return "(#iterm)" + atom_path((*iterm)->get_my_node()) + "|" +
           port_text((*iterm)->get_port_type(), (*iterm)->get_index(), "_IPORT");
  }
  if (const auto* oterm = std::get_if<const CDB_ATOM_OTERM*>(&target)) {
    return "(#oterm)" + atom_path((*oterm)->get_my_node()) + "|" +
           port_text((*oterm)->get_port_type(), (*oterm)->get_literal_index(), "_OPORT");
  }
  if (const auto* clock = std::get_if<const CDB_CONSTRAINTS_CLK*>(&target))
    return "(#clk)" + (*clock)->get_name();
  return std::string();
}

bool cut_constraint_target_less(const CDB_CONSTRAINT_TARGET& a, const CDB_CONSTRAINT_TARGET& b) {
  return cut_constraint_target_to_string(a) < cut_constraint_target_to_string(b);
}

void cut_dump_constraint(const CDB_CONSTRAINTS_T& store, CDB_CONSTRAINT_T id, std::ostream& out) {
  const CDB_CONSTRAINT_RECORD* record = nullptr;
  try {
    record = &store.record(id);
  } catch (const std::out_of_range&) {
    cut_debug_line("Constraint %u is listed without a record", id);
    out << "# constraint " << id << ": no record" << std::endl;
    return;
  }
  out << "### ";
  if (record->text && out.good()) out << " " << *record->text;
  if (record->number) {
    out << ":";
    if (out.good()) out << " " << *record->number;
  }
  out << std::endl;
  out << record->kind << " ";
  for (const auto& [name, value] : record->parameters) {
    out << " [" << name << "] { " << cut_constraint_value_to_string(value) << " } ";
  }
  std::vector<std::string> left_out;
  std::vector<std::string> texts;
  for (const auto& [group, targets] : record->target_groups) {
    // The group as a set ordered by cut_constraint_target_less: each text once, in byte order. Each
    // target's text is made once, not at every comparison.
    texts.clear();
    texts.reserve(targets.size());
    for (const CDB_CONSTRAINT_TARGET_ENTRY& entry : targets) {
      if (const char* gate = gate_target_type(entry.target)) {
        left_out.push_back("# constraint " + std::to_string(id) + ": group " + group +
                           ": gate-netlist target (" + gate + ") left out");
        continue;
      }
      texts.push_back(cut_constraint_target_to_string(entry.target));
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    out << " [" << group << "] { ";
    for (const std::string& text : texts) out << text << " ";
    out << " }";
  }
  out << std::endl;
  for (const std::string& line : left_out) {
    cut_debug_line("%s", line.c_str());
    out << line << std::endl;
  }
}

void cut_dump_constraints(const CDB_CONSTRAINTS_T& store, std::ostream& out) {
  for (const CDB_CONSTRAINT_T id : store.constraints()) cut_dump_constraint(store, id, out);
}

void cut_write_constraints_companion(const std::string& dump_fullpath, const CDB_ATOM_NETLIST* netlist) {
  const CDB_CONSTRAINTS_T* store = CDB_CONSTRAINTS_MGR::get(netlist);
  if (store == nullptr || store->constraints().empty()) return;
  const std::string path = dump_fullpath + ".constraints";
  platform::ostrel_ofstream out;
  out.open(path.c_str(), std::ios_base::out, 64);
  if (out.fail()) {
    cut_debug_line("Atom dumper could not write the constraints companion \"%s\"", path.c_str());
    return;
  }
  cut_dump_constraints(*store, out);
}
