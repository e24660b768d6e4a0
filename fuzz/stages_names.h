// The queries that take an atom's or an output's instance name, on every atom of a loaded netlist,
// as the netlist_tools target runs them: assignment lookups of every value kind (with wildcard
// assignments of each kind in the name space, so that a named atom finds them and an atom whose name
// the name tree refused finds none), the compiler-generated mark, the lookups by instance name, the
// logical RAM names, the power-up assignment, the names reports give, the location assignments, and
// the fractional entity utilization table, which counts every atom at its name. A netlist file may
// name an atom with a text the tree refuses (an empty text, a control character, an empty level, any
// text below a blackbox whose name was refused): such an atom has no instance name, and each query
// answers it as for a missing name.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atomkit/include/cut_acf_assignment_util.h"
#include "atomkit/include/cut_atom_util.h"
#include "atomkit/include/cut_da_util.h"
#include "atomkit/include/cut_ram_util.h"
#include "atomkit/include/cut_rpt_utility.h"
#include "atomkit/include/cut_util.h"
#include "fuzz/netlist_queries.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_report.h"

namespace platform::fuzz {

namespace name_stage {

// One variable of each value kind a lookup reads, with a value of its kind.
struct WILDCARD_ASSIGNMENT {
  ACF_VARIABLE_TYPE_ENUM variable;
  const char* value;
};
inline constexpr WILDCARD_ASSIGNMENT k_wildcard_assignments[] = {
    {ACF_VAR_IGNORE_POWER_UP, "ON"},
    {ACF_VAR_REPORT_EXCLUDED_83, "text"},
    {ACF_VAR_OUTPUT_SECONDARY_LOAD, "3"},
    {ACF_VAR_NEUTRON_FLUX_MULTIPLIER, "1.5"},
    {ACF_VAR_PLL_COMPENSATION_MODE, "PLL_COMP_MODE_0"},
    {ACF_VAR_INPUT_TRANSITION_TIME, "2 ns"},
    {ACF_VAR_CLOCK_FREQUENCY, "100 MHz"},
};

// The assignments on every name ("*"), and from every name to every name.
inline void add_wildcard_assignments(HDB_NAMESPACE* ns) {
  for (const WILDCARD_ASSIGNMENT& row : k_wildcard_assignments) {
    for (const bool point_to_point : {false, true}) {
      HDB_ASSIGNMENT_FIELDS fields;
      fields.variable = row.variable;
      fields.value = row.value;
      fields.target = "*";
      if (point_to_point) fields.source = "*";
      std::string error;
      check(ns->add_assignment(fields, &error) != nullptr, "the name stage's wildcard assignment is taken",
            error);
    }
  }
}

// Every overload of the lookup on one output, with and without the extended search.
inline void look_up_assignments(CDB_ATOM_OTERM* destination, const std::vector<CDB_ATOM_OTERM*>& sources) {
  using UTIL = CUT_ACF_ASSIGNMENT_UTIL;
  for (const bool extended : {false, true}) {
    std::vector<std::pair<CDB_ATOM_OTERM*, bool>> bools;
    std::vector<std::pair<CDB_ATOM_OTERM*, std::string>> texts;
    std::vector<std::pair<CDB_ATOM_OTERM*, int>> ints;
    std::vector<std::pair<CDB_ATOM_OTERM*, double>> doubles;
    std::vector<std::pair<CDB_ATOM_OTERM*, ACF_ENUM_VALUE_ENUM>> enums;
    std::vector<std::pair<CDB_ATOM_OTERM*, BIG_TIME>> times;
    for (const std::vector<CDB_ATOM_OTERM*>& candidates : {std::vector<CDB_ATOM_OTERM*>(), sources}) {
      (void)UTIL::get_acf_assignments(ACF_VAR_IGNORE_POWER_UP, extended, candidates, destination, &bools);
      (void)UTIL::get_acf_assignments(ACF_VAR_REPORT_EXCLUDED_83, extended, candidates, destination, &texts);
      (void)UTIL::get_acf_assignments(ACF_VAR_OUTPUT_SECONDARY_LOAD, extended, candidates, destination,
                                      &ints);
      (void)UTIL::get_acf_assignments(ACF_VAR_NEUTRON_FLUX_MULTIPLIER, extended, candidates, destination,
                                      &doubles);
      (void)UTIL::get_acf_assignments(ACF_VAR_PLL_COMPENSATION_MODE, extended, candidates, destination,
                                      &enums);
      (void)UTIL::get_acf_assignments(ACF_VAR_INPUT_TRANSITION_TIME, extended, candidates, destination,
                                      &times);
      (void)UTIL::get_acf_assignments(ACF_VAR_CLOCK_FREQUENCY, extended, candidates, destination, &times);
    }
  }
}

// The outputs that drive the atom's inputs: the candidate sources of a point-to-point lookup.
inline std::vector<CDB_ATOM_OTERM*> driving_outputs(const CDB_ATOM_NODE* atom) {
  std::vector<CDB_ATOM_OTERM*> sources;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
    if (iterm->is_empty_slot()) continue;
    if (CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN)) sources.push_back(source);
  }
  return sources;
}

}  // namespace name_stage

// The name queries on every atom, then the compiler-generated mark set on every atom and read back,
// and the fractional entity utilization table under `family` (its typical device current).
inline void run_name_queries(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                             DEV_FAMILY_ENUM family) {
  using UTIL = CUT_ACF_ASSIGNMENT_UTIL;
  HDB_NAMESPACE* ns = netlist.get_namespace();
  if (ns != nullptr) name_stage::add_wildcard_assignments(ns);
  CUT_RAM_UTIL::load_logical_name_map(&netlist);
  for (CDB_ATOM_NODE* atom : atoms) {
    (void)platform::cut_get_atom_iname(atom);
    (void)UTIL::get_bool_option_from_acf(atom, ACF_VAR_IGNORE_POWER_UP);
    (void)UTIL::get_int_option_from_acf(atom, ACF_VAR_OUTPUT_SECONDARY_LOAD);
    (void)UTIL::get_enum_option_from_acf(atom, ACF_VAR_PLL_COMPENSATION_MODE);
    if (HDB_OPTION* option = UTIL::get_option_from_acf(atom, ACF_VAR_INPUT_TRANSITION_TIME))
      (void)UTIL::get_option_value_type(option);
    const std::vector<CDB_ATOM_OTERM*> sources = name_stage::driving_outputs(atom);
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (oterm->is_empty_slot()) continue;
      (void)platform::cut_get_oterm_iname(oterm);
      (void)platform::cut_get_oterm_hpath(oterm);
      name_stage::look_up_assignments(oterm, sources);
    }
    (void)CUT_ATOM_UTIL::check_cmp_generated_flag(atom);
    (void)CUT_UTIL::find_atom_by_instance_name(&netlist, atom->get_instance_name());
    CUT_UTIL::add_flag_to_all_atom_names(atom, HDB_INSTANCE_NAME_FLAG());
    (void)CUT_DA_UTIL::has_ignore_power_up_assignment(atom);
    (void)CUT_RPT_UTILITY::get_atom_name(atom);
    (void)CUT_RPT_UTILITY::get_pin_iname(atom);
    std::vector<HDB_LOCATION_OPTION*> locations;
    atom->get_all_location_opt(&locations);
    if (atom->is_ram()) {
      std::string text;
      (void)CUT_RAM_UTIL::get_logical_name_str(atom, &text);
      const std::list<HDB_INSTANCE_NAME*>* names = nullptr;
      CUT_RAM_UTIL::get_atom_names_by_logical_name(CUT_RAM_UTIL::get_logical_name(atom), &names);
    }
  }
  CUT_RAM_UTIL::destroy_logical_name_map();
  for (CDB_ATOM_NODE* atom : atoms) {
    CUT_ATOM_UTIL::set_atom_with_cmp_generated_flag(atom);
    (void)CUT_ATOM_UTIL::check_cmp_generated_flag(atom);
  }
  if (ns != nullptr) {
    const SCOPED_KEPT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(family));
    for (const bool placed : {false, true}) {
      std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
          &netlist, ns, family, placed, CUT_RPT_REPORT_MODE_NORMAL));
    }
  }
}

}  // namespace platform::fuzz
