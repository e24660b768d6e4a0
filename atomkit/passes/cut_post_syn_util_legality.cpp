// Whole-netlist legality: every atom through the atom legality checker, every carry chain once, and
// the checked RAM atoms for duplicate logical RAM names.
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "cut_atom_legality.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_logic_module_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_post_syn_util.h"
#include "cut_ram_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_registry.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

// Checks a whole netlist in two passes and returns one combined verdict. The first pass walks the
// flattened atoms, checks a carry chain when it meets a member not yet covered, runs the atom
// checker on those that are not skipped, and collects the RAM atoms it checked. The second pass
// groups those RAMs by logical name, bit and first address and reports repeats, so it has to run
// after the walk has filled the list. A set of covered atoms, shared across the walk, is what
// keeps a chain from being checked again at its next member.
#define CUT_PSL_CHECK(cond, text) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_post_syn_util", __LINE__)

namespace {

std::string short_path(const HDB_INSTANCE_NAME* name) {
  return name == nullptr ? std::string() : name->get_short_hpath(HDB_HPATH_SHORT);
}

// How a finding names an atom: its instance name's short path; an atom whose text the name tree
// refused (a netlist file may name one so) by its id.
std::string atom_text(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = atom->get_instance_name();
  return name != nullptr ? short_path(name) : cut_atom_message_name(atom);
}

// The family whose attribute interface is current: the family the netlist library works for.
int netlist_library_family() {
  const CGA_INTERFACE* cga = cga_current_interface();
  return cga == nullptr ? -1 : cga->get_family();
}

// Consulted only after an atom has failed, to decide whether to add the message that device
// migration may be the cause. A missing device or missing migration data counts as not enabled.
bool migration_enabled() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return false;
  const DEV_MIGRATION_INFO* info = device->get_migration_info();
  return info != nullptr && info->get_number_of_migratable_parts() != 0;
}

// A register whose physical implementation is known and is not a core one (LAB or LUT register).
bool is_non_core_register(const CDB_ATOM_NODE* atom) {
  if (!atom->is_ff()) return false;
  const int impl = platform::cut_atom_mode_value(atom);
  // The enum's maximum stands for an unknown implementation; such a register returns false here
  // and so is still checked.
  return impl != static_cast<int>(dsym_get_max_enum<DEV_PHYS_IMPL_ENUM>()) && impl != LAB_FF &&
         impl != LUT_FF;
}

// The checked walk skips the Pelgar IO PLLs for now: their primitives map to the Dravon IO PLL atom,
// whose checks do not fit them.
void report_pelgar_iopll_skip_once() {
  static std::atomic<bool> s_once{false};
  cut_report_hack(
      &s_once, __FILE__, __LINE__, "atomkit", "0",
      "Pelgar legality checks are temporarily skipped for IO PLL primitives that map to the Dravon "
      "IO PLL atom type");
}

// Gathers the chain that `atom` belongs to, marks its members as covered and runs the connection
// check that fits the atom's kind. A failed gather already makes the result false, and the later
// `&=` steps can't turn it back to true.
bool check_carry_chain(CDB_ATOM_NODE* atom, std::unordered_set<const CDB_ATOM_NODE*>& covered,
                       bool pelgar_check) {
  std::vector<CDB_ATOM_NODE*> chain;
  const bool chain_ok = CUT_LCELL_UTIL::get_atoms_in_chain(atom, chain);
  bool result = chain_ok;
  for (CDB_ATOM_NODE* member : chain) {
    if (!chain_ok) {
      MSG_E* msg = make_ECUT_CARRY_CHAIN_LOOP_DETECTED(atom_text(member));
      msg->set_report(nullptr);
      msg->post();
      delete msg;
    }
    // Members are marked even when the gather failed; otherwise the walk would report the same
    // loop again on reaching each of them.
    covered.insert(member);
  }
  if (CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(atom)) {
    // The family tested here is that of the current attribute interface, not the `family` argument
    // given to the walk. With the switch off or another family current, the general connection
    // check is used.
    if (pelgar_check && netlist_library_family() == DEV_FAMILY_PELGAR) {
      result &= CUT_LCELL_UTIL::arithmetic_legal_carry_chain(chain, true);
    } else {
      result &= CUT_LCELL_UTIL::carry_chain_connections_are_legal(chain, true);
    }
  } else if (atom->has_kind(CDB_KIND_LOGIC_MODULE)) {
    result &= CUT_LOGIC_MODULE_UTIL::arithmetic_legal_carry_chain(chain);
  }
  return result;
}

// Applies two independent checks per atom, the chain check and the atom check, and lets the walk
// continue after a failure so that later atoms are examined too. Checked RAM atoms are appended to
// `ram_atoms` for the duplicate-name pass.
bool check_netlist_atoms(DEV_FAMILY_ENUM family, boost::optional<int> message_limit,
                         CDB_ATOM_NETLIST* netlist, bool* non_wysiwyg_failure, bool post_fit_only, bool quiet,
                         const std::set<const CDB_ATOM_NETLIST*>& netlists_to_skip,
                         std::vector<CDB_ATOM_NODE*>& ram_atoms) {
  GEN_PROFILER profile("CUT", "cut_check_illegal_nonwys", nullptr);
  CUT_ATOM_LEGALITY legality(family, message_limit);
  if (quiet) {
    legality.set_always_post_warnings(false);
    legality.set_dont_post_error_messages(true);
  }
  cut_debug_printf(2, "%s", "Legality checking Atom netlist.");

  const KVTGEN_FLOW_TYPE_ENUM post_fit_flow =
      static_cast<bool>(cfg_is_on("kvtgen_perform_postfit_kvt_checks", false)) ? KVTGEN_FLOW_TYPE_TIMING
                                                                               : KVTGEN_FLOW_TYPE_ASSEMBLER;
  const bool skip_io_ff = static_cast<bool>(cfg_is_on("cut_khd_skip_io_ff_check", true));
  const bool pelgar_carry_check = static_cast<bool>(cfg_is_on("cut_pelgar_lcell_carry_check", true));
  const bool carry_chain_check = static_cast<bool>(cfg_is_on("cut_carry_chain_check", true));

  bool result = true;
  bool non_wysiwyg_failed = false;
  std::unordered_set<const CDB_ATOM_NODE*> covered;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    CUT_PSL_CHECK(atom != nullptr, "atom != 0");
    const CDB_ATOM_NETLIST* parent = atom->get_parent_netlist();
    CUT_PSL_CHECK(parent != nullptr, "parent_netlist");
    // The walk is flattened, so atoms of nested netlists turn up here as well; the skip set is
    // matched against each atom's own parent netlist.
    if (netlists_to_skip.count(parent) != 0) continue;

    // The legality of the bit is asked first, so `test_bit` runs only on atoms that can carry it.
    // Clock buffers are never treated as post-fit, whatever their bit says.
    const bool post_fit = atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT) &&
                          atom->test_bit(CDB_ATOM_BITS_POST_FIT) && !atom->is_clkbuf();
    report_pelgar_iopll_skip_once();
    bool skip = false;
    // This assigns rather than accumulates, so it must stay ahead of the two tests below, which
    // only ever turn `skip` on.
    if (family == DEV_FAMILY_PELGAR) skip = atom->get_atom_type() == CDB_ATOM_DRAVON_IOPLL_ENUM;
    if (skip_io_ff && is_non_core_register(atom)) skip = true;
    if (atom->get_atom_type() == CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM ||
        atom->get_atom_type() == CDB_ATOM_PSEUDO_DIFF_OUT_70_ENUM) {
      skip = true;
    }

    // This stands before the `skip` and `post_fit_only` test on purpose of neither: a chain is
    // checked even if the atom that leads to it is skipped below. If the gather from A returns A,
    // B and C, all three become covered and B and C pass by here later.
    if ((CUT_LCELL_UTIL::is_atom_part_of_chain(atom) || CUT_LOGIC_MODULE_UTIL::is_atom_part_of_chain(atom)) &&
        carry_chain_check && covered.count(atom) == 0) {
      result &= check_carry_chain(atom, covered, pelgar_carry_check);
    }

    if ((!post_fit_only || post_fit) && !skip) {
      // One checker object serves the whole walk, so its mode has to be set again for each atom
      // before the check.
      legality.set_post_fit_mode(post_fit);
      const bool ok = legality.is_post_fit_mode() ? legality.check_atom(atom, post_fit_flow)
                                                  : legality.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER);
      if (!ok) {
        result = false;
        cut_debug_line("Atom %d failed CUT checks!", atom->get_id());
        // Set only when the failing atom is neither WYSIWYG nor an I/O pad, so the function can
        // return false while this flag stays false.
        if (!atom->is_wysiwyg() && !atom->is_io_pad()) non_wysiwyg_failed = true;
        if (migration_enabled()) {
          MSG_E* msg = make_ECUT_CUT_LEGALITY_MAY_HAVE_FAILED_BECAUSE_OF_MIGRATION();
          msg->post();
          delete msg;
        }
      }
      // Reached whether or not the atom passed, so a RAM that failed its own check still takes
      // part in the duplicate search; a skipped one does not.
      if (atom->is_ram()) ram_atoms.push_back(atom);
    }
  }
  // Written on success as well, so the caller need not initialise it; null means the caller does
  // not want it.
  if (non_wysiwyg_failure != nullptr) *non_wysiwyg_failure = non_wysiwyg_failed;
  return result;
}

// The same finding as a warning (the downgrade switch): same id, same text.
MSG_POST* as_warning(MSG_E* error) {
  MSG_W* warning = platform::msg_make_warning(error->get_id(), -1, nullptr, {});
  const std::string stored = "%1!s!/" + error->get_id_name();
  warning->fill_args_list(stored.c_str(), {error->get_text()});
  warning->set_id(error->get_id());
  // The id and text are read from the error above, so the delete must come last. The caller's
  // pointer is dead after this call.
  delete error;
  return warning;
}

// Takes over `error` either way: it comes back unchanged or is replaced and deleted, so callers
// must go on with the returned pointer only.
MSG_POST* finding(MSG_E* error, bool downgrade) {
  return downgrade ? as_warning(error) : error;
}

// The text of a logical RAM name id, in the name space of the atom's netlist.
std::string logical_name_text(const CDB_ATOM_NODE* atom, const CDB_RAM_SLICE_INFO& slice) {
  const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  const HDB_NAMESPACE* names = netlist != nullptr ? netlist->get_namespace() : nullptr;
  if (names != nullptr) {
    if (const HDB_INSTANCE_NAME* name = names->get_instance_name(slice.logical_ram_name_id))
      return short_path(name);
  }
  std::string text;
  return CUT_RAM_UTIL::get_logical_name_str(atom, &text);
}

// How a RAM is named in a group: by its representative output's name, or by its own instance name.
std::string ram_text(const CDB_ATOM_NODE* atom) {
  // Tries the output's name object first, then the output's own text, and falls back to the atom's
  // name when there is no output or both are empty.
  if (const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm()) {
    if (const HDB_INSTANCE_NAME* name = oterm->get_instance_name()) return short_path(name);
    std::string own;
    oterm->append_name_to(own);
    if (!own.empty()) return own;
  }
  return atom_text(atom);
}

// Whether the block keeps slice information for its port-A data output.
bool holds_slice_info(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* data_out) {
  const CGA_INTERFACE* cga = cga_current_interface();
  unsigned words = 0;
  if (cga == nullptr || !cga->size_of_uint_vec(atom, CGA_UINT_VEC_RAM_PORT_A_SLICE_INFO, &words)) return false;
  // The output's index must lie inside the slice table: index 3 needs at least 4 entries. The
  // duplicate check relies on this before it asks for the slice.
  return CUT_RAM_UTIL::size_of_slice_info(*atom, CDB_RAM_PORT_A) > data_out->get_literal_index();
}

// Two RAMs clash only if all three fields agree: keys (7, 0, 0) and (7, 1, 0) are different bits
// of one logical RAM and both are fine. The defaulted comparison supplies the ordering that
// `std::map` needs.
struct RAM_SLICE_KEY {
  unsigned logical_name;
  unsigned bit;
  unsigned first_address;
  auto operator<=>(const RAM_SLICE_KEY&) const = default;
};

// Returns true without looking at any RAM for a post-fit-only run or a family without the trait.
// Otherwise it collects all groups first and then posts them under a single header.
bool check_duplicate_logical_ram_names(DEV_FAMILY_ENUM family, bool post_fit_only,
                                       const std::vector<CDB_ATOM_NODE*>& ram_atoms) {
  GEN_PROFILER profile("CUT", "cut_check_duplicate_logic_ram_name", nullptr);
  const bool downgrade = static_cast<bool>(cfg_is_on("cut_disable_duplicate_logical_ram_name_errors", false));
  if (post_fit_only ||
      !DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_CHECKS_DUPLICATE_LOGICAL_RAM_NAMES)) {
    return true;
  }
  // One group per key, holding every RAM with that key: the first duplicate, then the RAM it
  // repeats, then each later one in list order.
  struct GROUP {
    std::string name;
    std::vector<const CDB_ATOM_NODE*> atoms;
  };
  std::map<RAM_SLICE_KEY, const CDB_ATOM_NODE*> first_of;
  // Holds positions in `groups`, not pointers, because `push_back` may move the elements.
  std::map<RAM_SLICE_KEY, size_t> group_of;
  std::vector<GROUP> groups;
  bool result = true;
  for (const CDB_ATOM_NODE* atom : ram_atoms) {
    const CDB_ATOM_OTERM* data_out = atom->get_output_term_by_type(DB_PORT_A_DATA_OUT, 0);
    if (data_out == nullptr) continue;
    // A block read from a netlist that keeps no slice information for the output has no logical
    // name to repeat: nothing to compare, as for a block without the output.
    if (!holds_slice_info(atom, data_out)) {
      cut_debug_line("RAM %s keeps no slice information: its logical name is not compared",
                     short_path(atom->get_instance_name()).c_str());
      continue;
    }
    const CDB_RAM_SLICE_INFO slice = CUT_RAM_UTIL::get_slice_info(atom, data_out);
    const RAM_SLICE_KEY key{slice.logical_ram_name_id, slice.bit_number, slice.first_address};
    // `emplace` keeps an existing entry, so `first` stays the earliest RAM with the key. For A, B,
    // C sharing one key, A is only remembered, B opens the group {B, A}, and C makes it {B, A, C}.
    const auto [first, is_new] = first_of.emplace(key, atom);
    if (is_new) continue;
    // With the downgrade switch on, duplicates are still reported, but as warnings that leave the
    // result true.
    if (!downgrade) result = false;
    // `groups.size()` is taken before the push below, so it is exactly the index the new group
    // will get.
    const auto [group, new_group] = group_of.emplace(key, groups.size());
    if (new_group) {
      groups.push_back({logical_name_text(atom, slice), {atom, first->second}});
    } else {
      groups[group->second].atoms.push_back(atom);
    }
  }
  if (!groups.empty()) {
    MSG_POST* header = finding(make_ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES_HDR(), downgrade);
    for (const GROUP& group : groups) {
      MSG_POST* group_msg = finding(make_ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES_2ND_HDR(group.name), downgrade);
      for (const CDB_ATOM_NODE* atom : group.atoms) {
        MSG_POST* line = finding(make_ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES(ram_text(atom)), downgrade);
        cdb_add_msg_location(line, atom, false);
        group_msg->add_msg(line);
      }
      header->add_msg(group_msg);
    }
    // Only the header is posted; the group messages and their RAM lines go out as its children, so
    // they must be attached before this point.
    header->post();
    delete header;
  }
  return result;
}

}  // namespace

bool cut_legality_check_atom_netlist(DEV_FAMILY_ENUM family, boost::optional<int> message_limit,
                                     CDB_ATOM_NETLIST* netlist, bool* non_wysiwyg_failure, bool post_fit_only,
                                     bool quiet, std::set<const CDB_ATOM_NETLIST*> netlists_to_skip) {
  GEN_PROFILER profile("CUT", "cut_legality_check_atom_netlist", nullptr);
  CUT_PSL_CHECK(netlist != nullptr, "netlist");
  cut_debug_printf(2, "%s", "Legality checking Atom netlist.");
  std::vector<CDB_ATOM_NODE*> ram_atoms;
  const bool atoms_ok = check_netlist_atoms(family, message_limit, netlist, non_wysiwyg_failure,
                                            post_fit_only, quiet, netlists_to_skip, ram_atoms);
  // Runs even if atoms failed, so one call reports both kinds of finding; folding it into the `&&`
  // below would skip it after an atom failure.
  const bool rams_ok = check_duplicate_logical_ram_names(family, post_fit_only, ram_atoms);
  return atoms_ok && rams_ok;
}
