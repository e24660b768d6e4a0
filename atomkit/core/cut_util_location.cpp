// CUT_UTIL: after the netlist is built, every location, region and I/O-standard assignment must have
// found an atom; those that did not are reported. Also the removal of an atom's placement.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "atomkit/core/cut_load.h"
#include "atomkit/core/cut_util_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_msg_factories.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_location.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Finds assignments that reach nothing in the netlist by mark and sweep:
// validate_location_assignments clears this flag, sets it on the assignments behind the options
// its atoms answer to, then sweeps the sections for those left without it. The flag lives on the
// shared HDB_ASSIGNMENT objects, so clearing must come first and marking must be complete before
// the sweep. FINDINGS gathers the results under one header per message kind. unplace_postfit_node
// is independent of this and takes an atom off its location.
constexpr HDB_ASSIGNMENT::FLAG_ENUM k_used = HDB_ASSIGNMENT::FLAG_LOCATION_CHECKED;

// The region variables, in the order they are asked on each name.
constexpr ACF_VARIABLE_TYPE_ENUM k_region_variables[] = {ACF_VAR_REGION_1794, ACF_VAR_REGION_1795,
                                                         ACF_VAR_REGION_1800, ACF_VAR_REGION_1802,
                                                         ACF_VAR_REGION_1803, ACF_VAR_REGION_1804};

// Reads the same table as the marking loop. A variable known to the sweep but not to the marking
// would be reported even where an atom carries it.
bool is_region_variable(ACF_VARIABLE_TYPE_ENUM variable) {
  for (ACF_VARIABLE_TYPE_ENUM region : k_region_variables) {
    if (region == variable) return true;
  }
  return false;
}

// A mark left from an earlier validation would hide an assignment that no longer finds an atom.
void clear_marks(const HDB_ASGN_CONTAINER& section) {
  for (auto it = section.begin_assignment(); it != section.end_assignment(); ++it) (*it)->clear_flag(k_used, nullptr);
}

// Atoms lead to options while the sweep walks assignments, so the mark goes on the assignment
// behind the option. An option without one is an internal error.
void mark_used(const HDB_OPTION* opt) {
  CUT_UTIL_CHECK(opt != nullptr);
  CUT_UTIL_CHECK(opt->get_assignment() != nullptr);
  HDB_ASSIGNMENT* asgn = opt->get_assignment();
  CUT_UTIL_CHECK(asgn != nullptr);
  asgn->set_flag(k_used, nullptr);
}

// The names an atom is known by in the name space: its output terms' own names in slot order, then
// its own.
std::vector<HDB_INSTANCE_NAME*> atom_names(const HDB_NAMESPACE& ns, const CDB_ATOM_NODE* atom) {
  std::vector<HDB_INSTANCE_NAME*> names;
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    // An unnamed term has no path to look up. Paths the name space does not know are dropped too,
    // so the list holds no null but can be empty.
    if (oterm->get_name_index() == CDB_ATOM_OTERM::kNoName) continue;
    if (HDB_INSTANCE_NAME* name = platform::cut_find_oterm_path_name(&ns, oterm)) names.push_back(name);
  }
  if (HDB_INSTANCE_NAME* own = platform::cut_atom_iname_in(&ns, atom)) names.push_back(own);
  return names;
}

// The exemption: a location exemption of value EXEMPT on the target, from no source.
bool is_exempt(const HDB_ASGN_CONTAINER& chip, const std::string& target) {
  // Both sweeps pass the chip section, so an exemption for a target in the individual nodes
  // section is sought in the chip section as well.
  const HDB_ASSIGNMENT* exemption = chip.find_assignment(ACF_VAR_LOCATION_EXEMPTION, target, "");
  if (exemption == nullptr) return false;
  std::string value;
  exemption->get_value_str(&value);
  return acf_string_to_enum_type_enum(value) == ACF_ENUM_VALUE_EXEMPT;
}

// One header message and its findings; the header is made on the first finding.
class FINDINGS {
 public:
  // Takes a factory instead of a finished message, so a kind without findings builds and posts
  // nothing.
  FINDINGS(std::function<MSG_POST*()> header, std::string file)
      : m_make_header(std::move(header)), m_file(std::move(file)) {}
  void add(MSG_POST* sub, const std::string& target) {
    if (m_header == nullptr) m_header.reset(m_make_header());
    // The schema has room for one name, and the target fills it at index 0.
    MSG_ASE_LOCATION_SCHEMA schema(1);
    schema.add_iname(target, 0);
    sub->add_location(m_file, &schema, "", "");
    m_header->add_msg(sub);
  }
  // Answers false again after post(), which drops the header, so it must be asked before.
  bool any() const { return m_header != nullptr; }
  void post() {
    if (m_header != nullptr) m_header->post();
    m_header.reset();
  }

 private:
  std::function<MSG_POST*()> m_make_header;
  std::string m_file;
  std::unique_ptr<MSG_POST> m_header;
};

}  // namespace

// Returns false only when findings went out as errors, which takes the cmp_error_on_bad_assignment
// switch and an unattached target or an empty region. I/O-standard findings are posted but do not
// affect the result.
bool CUT_UTIL::validate_location_assignments(CDB_CHIP_DB_ENTRY* db_entry) {
  CUT_UTIL_CHECK(db_entry != nullptr);
  CDB_ATOM_NETLIST* netlist = db_entry->get_atom_netlist();
  const CUT_IO_LOAD_TIME& io_answers = cut_load_time().io_tables.value;
  // The helper must go back through the destroy function of the table that created it, so that
  // function is the deleter. If creation gives null, the deleter is not run and the extra step for
  // pins is skipped.
  const std::unique_ptr<CUT_ATOM_IO, void (*)(CUT_ATOM_IO*)> io(
      io_answers.create_util(MEM_MANAGER::get_default_segment(), db_entry->get_base_family_enum()),
      io_answers.destroy_util);
  // The assignments of the chip are the name space's top-level section.
  HDB_NAMESPACE* ns = platform::cut_namespace_of(netlist);
  if (ns == nullptr) return true;
  const HDB_SECTION& chip = *ns->get_root_section();
  clear_marks(chip);

  const HDB_SECTION* nodes_section = nullptr;
  if (cfg_is_on("assignment_check_section_options_for_individual_nodes_only", true)) {
    nodes_section = ns->find_section(ACF_SECTION_INDIVIDUAL_NODES, "");
    if (nodes_section != nullptr) clear_marks(*nodes_section);
  }
  // False when the switch is off and also when the section is absent. Region variables are then
  // neither marked nor reported, not even those in the chip section, which would all look
  // unattached.
  const bool regions = nodes_section != nullptr;

  // Without a netlist nothing gets marked, so the sweep sees the chip's assignments as unattached.
  if (netlist != nullptr) {
    std::vector<HDB_INSTANCE_NAME*> io_names;
    std::vector<HDB_LOCATION_OPTION*> location_options;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      CUT_UTIL_CHECK(atom != nullptr);
      atom->get_all_location_opt(&location_options);
      for (const HDB_LOCATION_OPTION* opt : location_options) mark_used(opt);
      // A pin can also get its location through further names that the table collects, so the
      // location option is looked up on each of them too.
      if (atom->is_pin() && io != nullptr) {
        io_answers.collect_pin_assignment_names(io.get(), atom, &io_names);
        for (HDB_INSTANCE_NAME* name : io_names) {
          if (name == nullptr) continue;
          if (HDB_LOCATION_OPTION* opt = HDB_LOCATION_OPTION::get_option(name, false)) mark_used(opt);
        }
      }
      const std::vector<HDB_INSTANCE_NAME*> names = atom_names(*ns, atom);
      for (HDB_INSTANCE_NAME* name : names) {
        if (HDB_STRING_OPTION* opt = HDB_STRING_OPTION::get_single_option(name, ACF_VAR_IO_STANDARD, false)) {
          mark_used(opt);
        }
      }
      // Stands after the location and I/O-standard marking, which is needed whether or not regions
      // are checked.
      if (!regions) continue;
      const HDB_GEN_ENUM_FLAG<HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM> no_global(4);
      for (ACF_VARIABLE_TYPE_ENUM variable : k_region_variables) {
        for (HDB_INSTANCE_NAME* name : names) {
          if (HDB_OPTION* opt = HDB_OPTION::get_option(name, variable, false, no_global)) mark_used(opt);
        }
      }
    }
  }

  const bool as_errors = cfg_is_on("cmp_error_on_bad_assignment").value();
  // Sets, because one target can turn up under several variables and in both sections; it is then
  // listed once per set, in sorted order.
  std::set<std::string> unattached, empty_region;
  std::string target;
  if (regions) {
    for (auto it = nodes_section->begin_assignment(); it != nodes_section->end_assignment(); ++it) {
      const HDB_ASSIGNMENT* asgn = *it;
      asgn->get_target_str(&target);
      if (asgn->test_flag(k_used)) {
        // For this variable being attached is itself a finding, and the target is reported as an
        // empty region.
        if (asgn->get_acf_type() == ACF_VAR_REGION_1804) empty_region.insert(target);
      } else if (is_region_variable(asgn->get_acf_type()) && !is_exempt(chip, target)) {
        unattached.insert(target);
      }
    }
  }

  // A root named top gives top.ksf as the file shown in the messages; without a root the file
  // stays empty.
  const std::string file = ns->get_rooted_at() != nullptr ? ns->get_rooted_at()->get_name() + ".ksf" : std::string();
  FINDINGS io_standard([] { return make_WCUT_CUT_UNATTACHED_IO_STANDARD_ASGN(); }, file);
  for (auto it = chip.begin_assignment(); it != chip.end_assignment(); ++it) {
    const HDB_ASSIGNMENT* asgn = *it;
    CUT_UTIL_CHECK(asgn != nullptr);
    const ACF_VARIABLE_TYPE_ENUM variable = asgn->get_acf_type();
    const bool candidate = variable == ACF_VAR_LOCATION || (regions && is_region_variable(variable));
    asgn->get_target_str(&target);
    if (asgn->test_flag(k_used)) {
      if (variable == ACF_VAR_REGION_1804) empty_region.insert(target);
    } else if (variable == ACF_VAR_IO_STANDARD) {
      // Added per assignment, not per target, so two unattached ones on the same target give two
      // submessages. Exemptions are not consulted here.
      io_standard.add(make_WCUT_CUT_UNATTACHED_IO_STANDARD_ASGN_SUB(target), target);
    } else if (candidate && !is_exempt(chip, target)) {
      unattached.insert(target);
    }
  }

  FINDINGS warning([] { return make_WCUT_CUT_UNATTACHED_ASGN(); }, file);
  FINDINGS error([] { return make_ECUT_CUT_UNATTACHED_ERROR_ASGN(); }, file);
  for (const std::string& missing : unattached) {
    // The bare "|" is left out of both reports.
    if (missing == "|") continue;
    if (as_errors) {
      error.add(make_ECUT_CUT_UNATTACHED_ERROR_ASGN_SUB(missing), missing);
    } else {
      warning.add(make_WCUT_CUT_UNATTACHED_ASGN_SUB(missing), missing);
    }
  }
  for (const std::string& empty : empty_region) {
    if (empty == "|") continue;
    if (as_errors) {
      error.add(make_ECUT_CUT_UNATTACHED_ERROR_ASGN_SUB_EMPTY_REGION(empty), empty);
    } else {
      warning.add(make_WCUT_CUT_UNATTACHED_ASGN_SUB_EMPTY_REGION(empty), empty);
    }
  }
  // Read before posting, as post() empties the findings.
  const bool failed = error.any();
  io_standard.post();
  warning.post();
  error.post();
  return !failed;
}

// Takes the atom off its location and, if asked, removes its postfit lock. A lock that is set but
// cannot be cleared is an internal error.
void CUT_UTIL::unplace_postfit_node(CDB_ATOM_NODE* node, bool clear_lock) {
  CUT_UTIL_CHECK(node);
  node->set_location(static_cast<CDB_DEV_ELEMENT>(0), 0xFFFFFFFF);
  if (!clear_lock) return;
  const CGA_INTERFACE* cga_iface = cga_current_interface();
  CUT_UTIL_CHECK(cga_iface);
  bool locked = false;
  // A lock that cannot be read and one that is already off both end here, so the write happens
  // only for a lock that is set.
  if (!cga_iface->get_bool_data(node, CGA_BOOL_POSTFIT_LOCKED, &locked) || !locked) return;
  const bool ok = cga_iface->set_bool_data(node, CGA_BOOL_POSTFIT_LOCKED, false);
  CUT_UTIL_CHECK(ok);
}
