// Back-annotation of the loaded design's placement into the revision's assignments: the design is
// found and checked, the records are made in netlist order, then applied all or nothing.
#include "platform/design/asl_back_annotate.h"

#include <strings.h>

#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

using STATUS = ASL_BACK_ANNOTATER::BACK_ANNOTATION_STATUS;

// One text per thread, so calls on different threads do not overwrite each other's reason.
thread_local std::string t_last_error;

// Returns the status it was given, so that a refusal can record its reason and leave in one
// statement.
int fail(STATUS status, const std::string& why) {
  t_last_error = why;
  return status;
}

// The delay-chain kinds and the variable each becomes.
struct DELAY_CHAIN_VARIABLE {
  DB_DELAY_CHAIN_TYPE chain;
  ACF_VARIABLE_TYPE_ENUM variable;
};
// The numbers on the two sides need not agree: the TCO chain becomes variable 5 and the
// pad-to-input-register chain becomes variable 6. A kind without a row makes collect_records stop
// with BA_INTERNAL_FAILURE, so a new chain kind needs a row here.
constexpr DELAY_CHAIN_VARIABLE k_delay_chain_variables[] = {
    {DB_DELAY_CHAIN_2, ACF_VAR_DELAY_CHAIN_2},
    {DB_DELAY_CHAIN_3, ACF_VAR_DELAY_CHAIN_3},
    {DB_DELAY_CHAIN_4, ACF_VAR_DELAY_CHAIN_4},
    {DB_DELAY_CHAIN_TCO, ACF_VAR_DELAY_CHAIN_5},
    {DB_DELAY_CHAIN_PAD_TO_INPUT_REG, ACF_VAR_DELAY_CHAIN_6},
    {DB_DELAY_CHAIN_CORE_TO_OUTPUT_REG, ACF_VAR_DELAY_CHAIN_7},
    {DB_DELAY_CHAIN_PAD_TO_CORE, ACF_VAR_PAD_TO_CORE_DELAY},
    {DB_DELAY_CHAIN_9, ACF_VAR_DELAY_CHAIN_9},
};

// The kind arrives as a plain int. When no row matches, *variable keeps the value the caller gave
// it.
bool delay_chain_variable(int chain, ACF_VARIABLE_TYPE_ENUM* variable) {
  for (const DELAY_CHAIN_VARIABLE& row : k_delay_chain_variables) {
    if (row.chain == chain) {
      *variable = row.variable;
      return true;
    }
  }
  return false;
}

// Pin locations are left out on purpose of this set: they need the current device, but not the
// family trait that asl_back_annotate demands for these bits.
constexpr uint32_t k_node_location_bits = platform::ASL_BA_LOGIC_LOCATIONS |
                                          platform::ASL_BA_BLOCK_LOCATIONS |
                                          platform::ASL_BA_IO_BUFFER_LOCATIONS;

// The loaded design a call is about.
struct DESIGN_VIEW {
  // The pointers are borrowed from the design root and its loaded design, so a view is meant to
  // last for one call only.
  CMP_FACADE* facade = nullptr;
  CDB_CHIP_DB_ENTRY* chip = nullptr;
  CDB_ATOM_NETLIST* netlist = nullptr;
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
};

// Identifies the open design twice over: by directory and revision, then by text_a as the project
// name and text_b as the revision name. All four must agree with the attached facade. The view is
// filled only on success, after every check has passed.
int find_design(const std::string& project_dir, const std::string& revision, const std::string& text_a,
                const std::string& text_b, DESIGN_VIEW* view) {
  if (!KHD_ROOT::is_alive() || KHD_ROOT::get().get_facade() == nullptr) {
    return fail(STATUS::BA_NO_DESIGN, "no project is open in the design root");
  }
  KHD_ROOT& root = KHD_ROOT::get();
  CMP_FACADE* facade = root.get_facade();
  const std::string open_dir = platform::acf_normal_dir(facade->get_project_dir().str());
  const std::string where = "project \"" + facade->get_project_name() + "\" revision \"" +
                            facade->get_revision_name() + "\" (" + open_dir + ")";
  // Directories are compared in normal form, so "p" and "p/" are the same project. Revision names
  // must match exactly, including letter case.
  if (platform::acf_normal_dir(project_dir) != open_dir || revision != facade->get_revision_name()) {
    return fail(STATUS::BA_NO_DESIGN,
                "revision \"" + revision + "\" of " + project_dir + " is not the open design, " + where);
  }
  if (text_a != facade->get_project_name() || text_b != facade->get_revision_name()) {
    return fail(STATUS::BA_NO_DESIGN,
                "project \"" + text_a + "\" revision \"" + text_b + "\" is not the open " + where);
  }
  const KHD_DESIGN* design = root.get_design("");
  // A missing design, state or chip entry falls through as null, so all three end in the same "no
  // compiled design" refusal below.
  const KHD_DESIGN_STATE* state = design == nullptr ? nullptr : design->get_current_state();
  CDB_CHIP_DB_ENTRY* chip = state == nullptr ? nullptr : state->get_chip_entry();
  if (chip == nullptr || chip->get_atom_netlist() == nullptr) {
    return fail(STATUS::BA_NO_DESIGN, where + ": no compiled design is loaded");
  }
  view->facade = facade;
  view->chip = chip;
  view->netlist = chip->get_atom_netlist();
  // A negative family value in the chip entry means it has none to offer, and the project's own
  // family is used instead.
  view->family = chip->get_user_family_enum() >= 0
                     ? static_cast<DEV_FAMILY_ENUM>(chip->get_user_family_enum())
                     : facade->get_family();
  return STATUS::BA_SUCCESS;
}

bool has_placed_atom(const CDB_ATOM_NETLIST& netlist) {
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_placed()) return true;
  }
  return false;
}

bool is_io_atom(const CDB_ATOM_NODE* atom) {
  return atom->is_io_pad() || atom->is_io_ibuf() || atom->is_io_obuf();
}

// Applies the same filters as the delay-chain part of collect_records (IO atoms, occupied slots, a
// chain present), so a true answer means there is something for that part to record. It stops at
// the first hit.
bool has_io_delay_chain(const CDB_ATOM_NETLIST& netlist) {
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!is_io_atom(atom)) continue;
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      if (!term->is_empty_slot() && term->has_delay_chain()) return true;
    }
  }
  return false;
}

bool family_supports_delay_chains(DEV_FAMILY_ENUM family) {
  return DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_BUFFER_BASED_IO);
}

// A name as an assignment target: the wildcard characters and the backslash escaped. False for a
// name with a control character, which no assignment can target (nor a line of the settings file
// hold): the refusal names the atom, as the other writers of the project do.
bool target_of(const CDB_ATOM_NODE* atom, std::string* target) {
  const std::string path = atom->get_string_hpath();
  // This return comes before the target is cleared, so a refused name leaves the caller's previous
  // text untouched.
  if (!platform::is_clean_text(path)) return false;
  target->clear();
  target->reserve(path.size());
  for (char c : path) {
    // A name such as a*b\c becomes a\*b\\c. Without the escape, the star would match other names
    // too, and the name's own backslash would be taken for an escape.
    if (c == '*' || c == '?' || c == '\\') *target += '\\';
    *target += c;
  }
  return true;
}

struct RECORD {
  ACF_VARIABLE_TYPE_ENUM variable;
  // Empty for the records of the whole design, which are the device family and the device.
  std::string target;
  std::string value;
};

// Collects the records of one run, the first per (variable, target).
class RECORDS {
 public:
  void add(ACF_VARIABLE_TYPE_ENUM variable, std::string target, std::string value) {
    // The set stores its own copy of the target, so moving the string on the next line is fine. If
    // two terminals of one atom use the same chain kind with settings 3 and 5, the 3 is kept and
    // the 5 is dropped.
    if (!m_seen.emplace(variable, target).second) return;
    m_records.push_back({variable, std::move(target), std::move(value)});
  }
  const std::vector<RECORD>& get() const { return m_records; }

 private:
  std::set<std::pair<int, std::string>> m_seen;
  // Kept beside the set because the set sorts its entries, while the assignments are to be applied
  // in netlist order.
  std::vector<RECORD> m_records;
};

// Which location bit an atom falls under; 0 for none.
uint32_t location_bit_of(const CDB_ATOM_NODE* atom) {
  if (atom->is_io_pad()) return platform::ASL_BA_PIN_LOCATIONS;
  if (atom->is_io_ibuf() || atom->is_io_obuf()) return platform::ASL_BA_IO_BUFFER_LOCATIONS;
  if (atom->is_ram() || atom->is_mac()) return platform::ASL_BA_BLOCK_LOCATIONS;
  if (atom->is_lcell() || atom->is_lcell_comb() || atom->is_ff()) return platform::ASL_BA_LOGIC_LOCATIONS;
  // With 0 the test of mask and bit in collect_records fails for any mask, so such an atom gets no
  // location record.
  return 0;
}

// Only reads the design and fills the records. A failure halfway leaves a partial list, which the
// caller discards before any assignment has changed. The device may be null when the mask asks for
// no locations, since it is used only under a location bit.
int collect_records(const DESIGN_VIEW& view, const DEV_DEVICE* device, uint32_t mask, RECORDS* records) {
  if (mask & platform::ASL_BA_DEVICE_FAMILY) {
    const std::string name = DEV_FAMILY_MANAGER().get_family_name(view.family);
    if (name.empty()) {
      return fail(STATUS::BA_NO_DESIGN,
                  "the compiled design names no family, so DEVICE_FAMILY cannot be set");
    }
    records->add(ACF_VAR_DEVICE_FAMILY, "", name);
  }
  // A chip entry without a part name is passed over silently, unlike a missing family name, which
  // is an error.
  if ((mask & platform::ASL_BA_DEVICE) && !view.chip->get_part_name().empty()) {
    records->add(ACF_VAR_DEVICE, "", view.chip->get_part_name());
  }
  // Asking for delay chains in a family without the trait is no error: the bit then has no effect.
  const bool delay_chains =
      (mask & platform::ASL_BA_DELAY_CHAINS) && family_supports_delay_chains(view.family);
  // Adds a record of the atom, whose target is made once, on its first record; false for an atom no
  // assignment can target, which `unnamable` refuses.
  std::string target;
  const CDB_ATOM_NODE* target_atom = nullptr;
  const auto add = [&](ACF_VARIABLE_TYPE_ENUM variable, const CDB_ATOM_NODE* atom, std::string value) {
    // Comparing with the last atom is enough because all records of one atom are added in a row.
    // An IO buffer with a location and two delay chains has its name escaped once, not three
    // times.
    if (target_atom != atom) {
      if (!target_of(atom, &target)) return false;
      target_atom = atom;
    }
    records->add(variable, target, std::move(value));
    return true;
  };
  const auto unnamable = [](const CDB_ATOM_NODE* atom) {
    return fail(STATUS::BA_STORE_FAILED, platform::khd_control_character_name_text(*atom));
  };
  for (const CDB_ATOM_NODE* atom : view.netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    const uint32_t bit = location_bit_of(atom);
    // An unplaced atom is skipped without an error, so a partly placed design yields records for
    // its placed atoms only.
    if ((mask & bit) && atom->is_placed()) {
      const DEV_DIE_INFO* die = device->get_die_info();
      const DEV_PLACE_BLOCK* block = die->get_block(atom->get_location_index());
      // The index alone does not prove a good placement, as it may hit a block of another element.
      // Without the element test, such an atom would be assigned a location that cannot hold it.
      if (block == nullptr || block->element != atom->get_location_element()) {
        return fail(STATUS::BA_BAD_PLACEMENT, "atom \"" + atom->get_string_hpath() + "\" is placed at " +
                                                  std::to_string(atom->get_location_index()) +
                                                  ", which is no block of its element in device " +
                                                  device->get_basic_info()->get_device_name());
      }
      // A pad is assigned by its package pin and not by its place on the die, so pin A5 gives the
      // value "PIN_A5". The other atoms take the die's location name.
      if (bit == platform::ASL_BA_PIN_LOCATIONS) {
        const DEV_PAD* pad = device->get_pad_info()->get_pad_by_global_id(atom->get_location_index());
        // A pad may exist on the die without being brought out to a pin of this package, and then
        // there is no pin name to assign.
        if (pad == nullptr || pad->get_pin_id() == DEV_ILLEGAL_PIN_ID) {
          return fail(STATUS::BA_BAD_PLACEMENT, "IO pad \"" + atom->get_string_hpath() + "\" is placed at " +
                                                    die->get_location_name(atom->get_location_index()) +
                                                    ", which has no package pin");
        }
        if (!add(ACF_VAR_LOCATION, atom, "PIN_" + device->get_pkg_info()->get_pin_name(pad->get_pin_id())))
          return unnamable(atom);
      } else if (!add(ACF_VAR_LOCATION, atom, die->get_location_name(atom->get_location_index()))) {
        return unnamable(atom);
      }
    }
    if (delay_chains && is_io_atom(atom)) {
      for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
        const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
        if (term->is_empty_slot() || !term->has_delay_chain()) continue;
        // One terminal can carry several chains, and each kind becomes a variable of its own on
        // the same atom. The value is the chain's setting in decimal text.
        for (const auto& [chain, index] : term->get_delay_chains()) {
          ACF_VARIABLE_TYPE_ENUM variable = ACF_VARIABLE_NONE;
          if (!delay_chain_variable(chain, &variable)) {
            return fail(STATUS::BA_INTERNAL_FAILURE, "atom \"" + atom->get_string_hpath() +
                                                         "\" uses delay-chain kind " + std::to_string(chain) +
                                                         ", which has no assignment variable");
          }
          if (!add(variable, atom, std::to_string(index))) return unnamable(atom);
        }
      }
    }
  }
  return STATUS::BA_SUCCESS;
}

// Applies the records to the top level of the name space; on any refusal undoes what it did.
int apply_records(HDB_NAMESPACE* ns, const std::vector<RECORD>& records, bool replace) {
  // Every record is checked before anything changes.
  for (const RECORD& r : records) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = r.variable;
    fields.target = r.target;
    fields.value = r.value;
    std::string why;
    // A record that fails here is refused while the name space is still untouched, so there is
    // nothing to undo yet.
    if (!platform::hdb_check_assignment_fields(fields, &why, nullptr)) {
      return fail(STATUS::BA_STORE_FAILED, "assignment of \"" + r.target + "\" refused: " + why);
    }
  }
  // The latest top-level assignment of each (variable, target), as the settings file honours it.
  std::map<std::pair<int, std::string>, HDB_ASSIGNMENT*> existing;
  // Only the root section is searched. An assignment with the same variable and target in another
  // section is neither changed nor counted as existing.
  const HDB_SECTION* top = ns->get_root_section();
  for (auto it = top->begin_assignment(); it != top->end_assignment(); ++it) {
    HDB_ASSIGNMENT* a = *it;
    // A record has one target and no second end, so a point-to-point assignment is not its
    // counterpart and must not be overwritten by it.
    if (a->get_acf_type() != ACF_VARIABLE_NONE && !a->is_point_to_point()) {
      // A later assignment overwrites the map entry of an earlier one. Of two locations for the
      // same atom, the second is the one compared and replaced below.
      existing[{a->get_acf_type(), a->get_target()}] = a;
    }
  }
  struct UNDO {
    HDB_ASSIGNMENT* assignment;
    std::string old_value;
    bool added;
  };
  std::vector<UNDO> undo;
  // Goes backwards so that each step meets the state its change left behind. Added assignments are
  // removed, and changed ones get their old value back. Messages from the undo go to a separate
  // string, which preserves the error that caused it.
  auto roll_back = [&] {
    std::string ignored;
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      if (it->added) {
        ns->remove_assignment(it->assignment);
      } else {
        ns->set_assignment_value(it->assignment, it->old_value, &ignored);
      }
    }
  };
  for (const RECORD& r : records) {
    std::string error;
    auto found = existing.find({r.variable, r.target});
    if (found != existing.end()) {
      HDB_ASSIGNMENT* a = found->second;
      // With an existing PIN_A5 and a record of PIN_B7, the old pin stays unless replace is set.
      // An equal value is skipped as well and needs no undo entry.
      if (!replace || a->get_value() == r.value) continue;
      // Copied before the change, because afterwards the assignment no longer holds the value to
      // restore.
      std::string old_value = a->get_value();
      if (!ns->set_assignment_value(a, r.value, &error)) {
        roll_back();
        return fail(STATUS::BA_STORE_FAILED, "assignment of \"" + r.target + "\" refused: " + error);
      }
      undo.push_back({a, std::move(old_value), false});
      continue;
    }
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = r.variable;
    fields.target = r.target;
    fields.value = r.value;
    // The map of existing assignments is not extended with the new one. That is enough because
    // RECORDS holds each pair of variable and target once.
    HDB_ASSIGNMENT* a = ns->add_assignment(fields, &error);
    if (a == nullptr) {
      roll_back();
      return fail(STATUS::BA_STORE_FAILED, "assignment of \"" + r.target + "\" refused: " + error);
    }
    undo.push_back({a, std::string(), true});
  }
  return STATUS::BA_SUCCESS;
}

// The current device when it is the chip entry's; null otherwise.
const DEV_DEVICE* device_of(const CDB_CHIP_DB_ENTRY* chip) {
  const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
  if (current == nullptr) return nullptr;
  if (chip->get_device() == current) return current;
  // Reached when the chip entry refers to a different device object or to none. The same part
  // name, in any letter case, is then accepted as the same device.
  return strcasecmp(current->get_basic_info()->get_part_name().c_str(), chip->get_part_name().c_str()) == 0
             ? current
             : nullptr;
}

}  // namespace

// Checks in the order design, placement, settings, and reports the first that is lacking. It
// changes nothing but the thread's error text, which success clears.
int asl_can_back_annotate(const std::string& project_dir, const std::string& revision,
                          const std::string& text_a, const std::string& text_b) {
  DESIGN_VIEW view;
  if (const int status = find_design(project_dir, revision, text_a, text_b, &view);
      status != STATUS::BA_SUCCESS) {
    return status;
  }
  if (!has_placed_atom(*view.netlist)) {
    return fail(STATUS::BA_NOT_PLACED,
                "revision \"" + revision + "\": the compiled design has no placed atom");
  }
  if (ACF_MANAGER::get_acf_manager()->get_revision_namespace() == nullptr) {
    return fail(STATUS::BA_NO_SETTINGS,
                "revision \"" + revision + "\": the assignment manager has no settings");
  }
  t_last_error.clear();
  return STATUS::BA_SUCCESS;
}

int asl_back_annotate(const std::string& project_dir, const std::string& revision, const std::string& text_a,
                      const std::string& text_b, uint32_t mask) {
  if ((mask & ~platform::ASL_BA_ALL_BITS) != 0) {
    // The longest text, "0xFFFFFFFF", takes 10 characters and a terminator, so 16 bytes hold it
    // without truncation.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(mask & ~platform::ASL_BA_ALL_BITS));
    return fail(STATUS::BA_INVALID_MASK, std::string("the back-annotation mask has unknown bits ") + text);
  }
  if (const int status = asl_can_back_annotate(project_dir, revision, text_a, text_b);
      status != STATUS::BA_SUCCESS) {
    return status;
  }
  DESIGN_VIEW view;
  // The status is not looked at because asl_can_back_annotate has just passed the same lookup with
  // the same arguments. This call only fills the view.
  find_design(project_dir, revision, text_a, text_b, &view);
  if ((mask & k_node_location_bits) &&
      !DEV_FAMILY_MANAGER().test_trait_of(view.family, DEV_FAMILY_TRAIT_HAS_RCF_SUPPORT)) {
    return fail(STATUS::BA_NODE_LOCATION_NOT_SUPPORTED,
                "family \"" + DEV_FAMILY_MANAGER().get_family_name(view.family) +
                    "\" does not support back-annotation of node locations");
  }
  // Stays null for a mask with only family, device or delay-chain bits, so those can be annotated
  // while another device is current.
  const DEV_DEVICE* device = nullptr;
  if (mask & (platform::ASL_BA_PIN_LOCATIONS | k_node_location_bits)) {
    device = device_of(view.chip);
    if (device == nullptr) {
      return fail(STATUS::BA_NO_DEVICE, "the device of part \"" + view.chip->get_part_name() +
                                            "\" is not current, so locations cannot be named");
    }
  }
  RECORDS records;
  // Everything is collected before the first assignment changes, so a bad placement or an unusable
  // name leaves the settings as they were.
  if (const int status = collect_records(view, device, mask, &records); status != STATUS::BA_SUCCESS)
    return status;
  // Not null here, as asl_can_back_annotate has already refused the case without settings.
  HDB_NAMESPACE* ns = ACF_MANAGER::get_acf_manager()->get_revision_namespace();
  // This changes the settings name space in memory only. Writing the settings file is a separate
  // step, ACF_REVISION_MANAGER::write_back_assignments, which is not called here.
  if (const int status = apply_records(ns, records.get(), (mask & platform::ASL_BA_REPLACE) != 0);
      status != STATUS::BA_SUCCESS) {
    return status;
  }
  t_last_error.clear();
  return STATUS::BA_SUCCESS;
}

bool asl_supports_delay_chain_back_annotation(const std::string& project_dir, const std::string& revision,
                                              const std::string& text_a, const std::string& text_b) {
  DESIGN_VIEW view;
  // False can mean a refusal or a design without such chains. The error text tells them apart: it
  // is set for a refusal and empty otherwise.
  if (find_design(project_dir, revision, text_a, text_b, &view) != STATUS::BA_SUCCESS) return false;
  t_last_error.clear();
  return family_supports_delay_chains(view.family) && has_io_delay_chain(*view.netlist);
}

namespace platform {
// Returns a reference to the calling thread's own text, which the next call on that thread may
// overwrite. Copy it to keep it longer.
const std::string& asl_last_error() {
  return t_last_error;
}
}  // namespace platform
