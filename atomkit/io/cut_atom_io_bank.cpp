// IO banks of the current device: banks and sub-banks from pad UIDs, transceiver and bonded banks,
// device IO features, configuration pads, and the voltages of supplies, banks and VREF pins.
#include <algorithm>
#include <cstring>

#include "atomkit/io/cut_atom_io_internal.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dev_part_manager.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// Answers bank and voltage questions by scanning the pad, package and die tables of the current
// device, which is looked up afresh on each call rather than cached. Pad lookups go from a UID to
// pads to a bank number, and that number then indexes the bank name table. The bonding search
// builds on the two transceiver bank tests, and the VCCIO query builds on the general supply
// query. Optional table entries are tested with an is_valid call before being read, so absent data
// becomes false, -1, a skipped row or an assertion, depending on the caller.
const DEV_DEVICE* device() {
  return DMGR_UTILITY::get_current_device();
}

// A missing device and a device without pad information end in the same assertion; text is what
// that assertion reports, so callers pass their own wording.
const DEV_PAD_INFO* pad_info_or_die(const char* text) {
  const DEV_DEVICE* d = device();
  const DEV_PAD_INFO* info = d ? d->get_pad_info() : nullptr;
  CUT_IO_ASSERT_TEXT(info != nullptr, text);
  return info;
}

// The validity test must come first: a flag that this pad does not carry reads as false instead of
// being fetched. The id is a plain int so that numbers taken from device tables can be passed
// straight in.
bool pad_flag(const DEV_PAD* pad, int id) {
  const auto which = static_cast<DEV_PAD_BOOL_DATA_ENUM>(id);
  return pad->is_valid_bool_enum(which) && pad->get_bool_data(which);
}

// Gives -1 for a pad without a bank, so scans can compare the result with a bank number and pass
// over such pads without a separate test.
int pad_bank(const DEV_PAD* pad) {
  return pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID) ? pad->get_int_data(DEV_PAD_INT_IO_BANK_ID) : -1;
}

}  // namespace

// Looks only at the first pad with this UID. An unknown UID gives -1, but a pad that is found and
// has no bank is an assertion, so -1 means just "no such pad".
int CUT_ATOM_IO::get_bank_id_from_uid(const std::string& uid) {
  const DEV_PAD_INFO* info = pad_info_or_die("pad_info != nullptr");
  const unsigned pad_id = info->find_first_pad_by_uid(uid);
  if (pad_id == DEV_ILLEGAL_PAD_ID) return -1;
  const DEV_PAD* pad = info->get_pad(pad_id);
  CUT_IO_ASSERT(pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID));
  return pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
}

// Covers a UID shared by several pads that may lie in different banks. Results are added to
// whatever the set already holds, and an unknown UID adds nothing.
void CUT_ATOM_IO::get_bank_ids_from_uid_by_loop_all_pads(const std::string& uid, std::set<int>& banks) {
  const DEV_PAD_INFO* info = pad_info_or_die("pad_info != nullptr");
  for (unsigned pad_id : info->find_pads_by_uid(uid)) {
    const DEV_PAD* pad = info->get_pad(pad_id);
    CUT_IO_ASSERT(pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID));
    banks.insert(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID));
  }
}

namespace {

const std::string& bank_name(const DEV_PAD_INFO* info, int bank) {
  CUT_IO_ASSERT(info->is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES));
  const std::vector<std::string>& names = info->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES);
  // The cast makes a negative bank fail here too: -1 becomes the largest size_t, which no vector
  // size exceeds.
  CUT_IO_ASSERT_TEXT(names.size() > static_cast<size_t>(bank), "iobank_names.size() > bank_id");
  return names[static_cast<size_t>(bank)];
}

}  // namespace

// On false the name is left as it was, so callers must test the result before using it.
bool CUT_ATOM_IO::get_bank_name_from_uid(const std::string& uid, std::string& name) {
  const int bank = get_bank_id_from_uid(uid);
  if (bank == -1) return false;
  name = bank_name(pad_info_or_die("pad_info != nullptr"), bank);
  return true;
}

void CUT_ATOM_IO::get_bank_names_from_uid_by_loop_all_pads(const std::string& uid, std::set<std::string>& names) {
  std::set<int> banks;
  get_bank_ids_from_uid_by_loop_all_pads(uid, banks);
  const DEV_PAD_INFO* info = pad_info_or_die("pad_info != nullptr");
  // Bank numbers are unique in the source set, but two banks with the same name give one entry
  // here, and the names come out in string order rather than bank order.
  for (int bank : banks) names.insert(bank_name(info, bank));
}

// Picks the bank of the first pad with this UID that lies in the requested half, or -1 when none
// does. A pad without a decoder number is an assertion, even if a later pad would have matched.
int CUT_ATOM_IO::get_sub_bank_id_from_uid(const std::string& uid, IO96_SUB_BANK_POSITION position) {
  const DEV_PAD_INFO* info = pad_info_or_die("pad_info");
  for (unsigned pad_id : info->find_pads_by_uid(uid)) {
    const DEV_PAD* pad = info->get_pad(pad_id);
    CUT_IO_ASSERT(pad);
    CUT_IO_ASSERT(pad->is_valid_int_enum(DEV_PAD_INT_IO_DECODER_NUMBER));
    const int decoder = pad->get_int_data(DEV_PAD_INT_IO_DECODER_NUMBER);
    // The halves split between decoder 47 and 48: a pad with decoder 48 matches IO96_SUB_BANK_TOP,
    // one with 47 matches the other position. Any position value other than top selects the lower
    // half.
    if (position == IO96_SUB_BANK_TOP ? decoder > 47 : decoder <= 47) {
      CUT_IO_ASSERT(pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID));
      return pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
    }
  }
  return -1;
}

// Counts the pads of the bank in two groups and decides from the totals, because in some families
// a single ordinary pad changes the answer.
bool CUT_ATOM_IO::is_transceiver_bank(int bank) {
  const DEV_DEVICE* d = device();
  CUT_IO_ASSERT(d != NULL);
  const DEV_PAD_INFO* info = d->get_pad_info();
  int transceiver = 0;
  int other = 0;
  for (unsigned i = 0; i < info->get_number_of_pads(); ++i) {
    const DEV_PAD* pad = info->get_pad(i);
    if (pad_bank(pad) != bank) continue;
    if (pad_flag(pad, DEV_PAD_BOOL_TRANSCEIVER) || pad_flag(pad, DEV_PAD_BOOL_TRANSCEIVER_B))
      ++transceiver;
    else
      ++other;
  }
  if (transceiver == 0) return false;
  const int family = d->get_basic_info()->get_family_enum();
  const bool whole_bank = family == 15 || family == 29 || family == 52 || family == 54;
  // With 24 transceiver pads and 2 others, the four listed families answer false since other is
  // not 0, while any other family answers true. A bank without transceiver pads has already been
  // rejected above.
  return !whole_bank || other == 0;
}

// Climbs the die's block tree from each pad of the bank until it meets a block of element 444,
// then asks whether the parent of that block is enabled. One enabled parent is enough, so the scan
// stops at the first.
bool CUT_ATOM_IO::is_transceiver_bank_bonded(int bank) {
  const DEV_DEVICE* d = device();
  CUT_IO_ASSERT(d != NULL);
  const DEV_PAD_INFO* info = d->get_pad_info();
  const DEV_DIE_INFO* die = d->get_die_info();
  for (unsigned i = 0; i < info->get_number_of_pads(); ++i) {
    const DEV_PAD* pad = info->get_pad(i);
    if (pad_bank(pad) != bank || !pad->is_valid_int_enum(DEV_PAD_INT_GLOBAL_ID)) continue;
    const DEV_PLACE_BLOCK* block = die->get_block(static_cast<unsigned>(pad->get_int_data(DEV_PAD_INT_GLOBAL_ID)));
    unsigned tested = DEV_ILLEGAL_GLOBAL_ID;
    // The climb starts at the parent, so the pad's own block is not tested against 444. A missing
    // block starts the loop with the illegal id and skips it, leaving tested illegal as well.
    for (unsigned id = block ? block->parent : DEV_ILLEGAL_GLOBAL_ID; id != DEV_ILLEGAL_GLOBAL_ID;) {
      const DEV_PLACE_BLOCK* up = die->get_block(id);
      if (up == nullptr) break;
      if (up->element == 444) {
        tested = up->parent;
        break;
      }
      id = up->parent;
    }
    // A bank block without a parent names no block: that is no answer from the die.
    if (tested != DEV_ILLEGAL_GLOBAL_ID && die->is_global_id_enabled(tested)) return true;
  }
  return false;
}

// Fills banks in three passes whose order matters: transceiver banks and package pins set entries,
// then the bonding table clears some of them. Moving the last pass earlier would let a pin set a
// cleared bank again. The caller provides bank_count entries, and a pin naming a bank outside that
// range is an assertion.
void CUT_ATOM_IO::find_io_banks_bonded(bool* banks, int bank_count) {
  const DEV_DEVICE* d = device();
  CUT_IO_ASSERT(d != NULL);
  if (bank_count > 0) {
    std::fill(banks, banks + bank_count, false);
    for (int i = 0; i < bank_count; ++i) {
      if (is_transceiver_bank(i) && is_transceiver_bank_bonded(i)) banks[i] = true;
    }
  }
  const DEV_PKG_INFO* pkg_info = d->get_pkg_info();
  CUT_IO_ASSERT(pkg_info != NULL);
  for (unsigned pin = 0; pin < pkg_info->get_number_of_pins(); ++pin) {
    if (pkg_info->is_valid_pin_int_enum(pin, DEV_PIN_INT_IO_BANK_ID)) {
      const int current_bank = pkg_info->get_pin_int_data(pin, DEV_PIN_INT_IO_BANK_ID);
      CUT_IO_ASSERT(current_bank < bank_count && current_bank >= 0);
      // A pin with a single bank id uses only that id; the list of banks is read only for pins
      // without one that are marked as powering all supplies.
      banks[current_bank] = true;
    } else if (pkg_info->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_POWERS_ALL_SUPPLIES) &&
               pkg_info->get_pin_bool_data(pin, DEV_PIN_BOOL_POWERS_ALL_SUPPLIES) &&
               pkg_info->is_valid_pin_vec_int_enum(pin, DEV_PIN_VEC_INT_BANK_IDS)) {
      for (int bank_id : pkg_info->get_pin_vec_int_data(pin, DEV_PIN_VEC_INT_BANK_IDS)) {
        CUT_IO_ASSERT(bank_id < bank_count && bank_id >= 0);
        banks[bank_id] = true;
      }
    }
  }
  const DEV_PAD_INFO* pad_info = d->get_pad_info();
  CUT_IO_ASSERT(NULL != pad_info);
  const DEV_ELEMENT_DESC* bonding = d->get_basic_info()->get_element_by_enum(static_cast<DEV_ELEMENT_ENUM>(162));
  const auto rows_id = static_cast<DEV_ELEMENT_DESC_2D_INT_DATA_ENUM>(1);
  // Without the bonding element or its rows there is nothing to clear, and the result of the first
  // two passes stands.
  if (bonding == nullptr || !bonding->is_valid_2d_int_enum(rows_id)) return;
  for (const std::vector<int>& row : bonding->get_2d_int_data(rows_id)) {
    // Entry 0 of a row is a pad's global id. It must be checked for a negative value before the
    // cast, which would turn it into a huge unsigned id.
    if (row.empty() || row[0] < 0) continue;
    const DEV_PAD* pad = pad_info->get_pad_by_global_id(static_cast<unsigned>(row[0]));
    if (pad == nullptr || !pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID)) continue;
    const int current_bank = pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
    CUT_IO_ASSERT(current_bank < bank_count && current_bank >= 0);
    banks[current_bank] = false;
  }
}

bool CUT_ATOM_IO::device_has_dqs_in_buffer_reduction() {
  const DEV_DEVICE* d = device();
  CUT_IO_ASSERT(d != NULL);
  return DEV_PART_MANAGER().test_device_trait_of(d->get_basic_info()->get_device_enum(),
                                                 static_cast<DEV_DEVICE_TRAIT_ENUM>(35));
}

bool CUT_ATOM_IO::is_device_hv_phase2() {
  const DEV_DEVICE* d = device();
  CUT_IO_ASSERT(d != NULL);
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM own = d->get_basic_info()->get_device_enum();
  const DEV_DEVICE_ENUM base = parts.get_base_device_of(own);
  // The trait is read from the base device when there is one, so a derived device answers as its
  // base does; a device without a base is tested itself.
  return parts.test_device_trait_of(base == DEV_DEVICE_INVALID ? own : base, static_cast<DEV_DEVICE_TRAIT_ENUM>(64));
}

bool CUT_ATOM_IO::is_block_gid_under_top_level_block_type(unsigned block_gid, DEV_ELEMENT_ENUM element,
                                                          const PVKN_PLACE_BLOCK_HIERARCHY_INFO* hierarchy,
                                                          const PVKN_DIE_INFO* die) {
  if (hierarchy == nullptr || die == nullptr) return false;
  const unsigned top = hierarchy->get_top_level_block_gid(block_gid);
  if (top == DEV_ILLEGAL_GLOBAL_ID) return false;
  // Both sides are narrowed to 16 bits, so only the low 16 bits of the element numbers take part
  // in the comparison.
  return static_cast<uint16_t>(die->get_element_enum(top)) == static_cast<uint16_t>(element);
}

// Uses the first table row whose entry 0 equals the mode; the remaining entries are pad flag ids,
// and one set flag suffices. With a row {2, 40, 41}, mode 2 accepts a pad that has flag 40 or 41.
// A row holding only the mode accepts no pad.
bool CUT_ATOM_IO::is_current_configuration_pad(const DEV_PAD* pad, const DEV_PAD_INFO* pad_info,
                                               DEV_FAMILY_ENUM /*unused*/, CDB_MGR_PROGRAMMING_MODE_ENUM mode) {
  CUT_IO_ASSERT(NULL != pad);
  CUT_IO_ASSERT(NULL != pad_info);
  if (!pad_info->is_valid_2d_int_enum(DEV_PAD_INFO_2D_INT_CONFIGURATION_PADS)) return false;
  for (const std::vector<int>& row : pad_info->get_2d_int_data(DEV_PAD_INFO_2D_INT_CONFIGURATION_PADS)) {
    if (row.empty() || row[0] != mode) continue;
    return std::any_of(row.begin() + 1, row.end(), [pad](int id) { return pad_flag(pad, id); });
  }
  const bool found_mode = false;
  // Reached only when the device has a configuration table but no row for this mode, which is
  // treated as a broken precondition, unlike a device with no table at all.
  CUT_IO_ASSERT(found_mode);
  return false;
}

// Entry 0 of a rail row is the supply and the voltages start at entry 2. A row {s, x, 7} returns
// 7; {s, x, 7, 9} returns DEV_VOLTAGE_MULTIPLE and sets voltages[7] and voltages[9]. The optional
// array needs DEV_VOLTAGE_MAX entries, and it is left untouched when the package has no rail
// table.
DEV_VOLTAGE_ENUM CUT_ATOM_IO::get_power_supply_voltage(const DEV_PKG_INFO* package, DEV_POWER_SUPPLY_ENUM supply,
                                                       bool* voltages) {
  if (!package->is_valid_2d_int_enum(DEV_PKG_INFO_2D_INT_RAIL_TABLE)) return DEV_VOLTAGE_INVALID;
  if (voltages != nullptr) std::fill(voltages, voltages + DEV_VOLTAGE_MAX, false);
  const auto flag = [voltages](int v) {
    if (voltages != nullptr && v >= 0 && v < DEV_VOLTAGE_MAX) voltages[v] = true;
  };
  for (const std::vector<int>& row : package->get_2d_int_data(DEV_PKG_INFO_2D_INT_RAIL_TABLE)) {
    if (row.empty() || row[0] != supply) continue;
    if (row.size() < 3) return DEV_VOLTAGE_INVALID;
    if (row.size() == 3) {
      flag(row[2]);
      return static_cast<DEV_VOLTAGE_ENUM>(row[2]);
    }
    for (size_t i = 2; i < row.size(); ++i) flag(row[i]);
    return DEV_VOLTAGE_MULTIPLE;
  }
  return DEV_VOLTAGE_INVALID;
}

// Derives the voltage from the design, not from the package: it finds the pads behind all
// power-bonded VREF pins of the same bank, then the input and bidirectional pins placed on them,
// and reads the VREF voltage of their IO standards.
DEV_VOLTAGE_ENUM CUT_ATOM_IO::get_voltage_at_power_bonded_vref_pin_for_new_families(
    unsigned vref_pin_id, const CDB_ATOM_NETLIST* atom_netlist) const {
  CUT_IO_ASSERT(vref_pin_id != DEV_ILLEGAL_PIN_ID);
  const DEV_DEVICE* d = device();
  if (d == nullptr) return DEV_VOLTAGE_NONE;
  const DEV_PAD_INFO* pad_info = d->get_pad_info();
  const DEV_PKG_INFO* pkg_info = d->get_pkg_info();
  CUT_IO_ASSERT(pkg_info->is_valid_pin_bool_enum(vref_pin_id, DEV_PIN_BOOL_IS_POWER_BONDED_VREF) &&
                pkg_info->get_pin_bool_data(vref_pin_id, DEV_PIN_BOOL_IS_POWER_BONDED_VREF));
  CUT_IO_ASSERT(pad_info->is_valid_bool_enum(DEV_PAD_INFO_BOOL_VREFS_ARE_POWER_BONDED) &&
                pad_info->get_bool_data(DEV_PAD_INFO_BOOL_VREFS_ARE_POWER_BONDED));
  CUT_IO_ASSERT(pkg_info->is_valid_pin_int_enum(vref_pin_id, DEV_PIN_INT_IO_BANK_ID));
  const int bank = pkg_info->get_pin_int_data(vref_pin_id, DEV_PIN_INT_IO_BANK_ID);
  std::vector<unsigned> ids;
  for (unsigned pin_id = 0; pin_id < pkg_info->get_number_of_pins(); ++pin_id) {
    if (!pkg_info->is_valid_pin_bool_enum(pin_id, DEV_PIN_BOOL_IS_POWER_BONDED_VREF) ||
        !pkg_info->get_pin_bool_data(pin_id, DEV_PIN_BOOL_IS_POWER_BONDED_VREF))
      continue;
    CUT_IO_ASSERT(pkg_info->is_valid_pin_int_enum(pin_id, DEV_PIN_INT_IO_BANK_ID));
    if (pkg_info->get_pin_int_data(pin_id, DEV_PIN_INT_IO_BANK_ID) != bank) continue;
    CUT_IO_ASSERT(pkg_info->is_valid_pin_string_enum(pin_id, DEV_PIN_STRING_TYPE_NAME));
    const std::string& type_name = pkg_info->get_pin_string_data(pin_id, DEV_PIN_STRING_TYPE_NAME);
    for (unsigned p = 0; p < pad_info->get_number_of_pads(); ++p) {
      const DEV_PAD* pad = pad_info->get_pad(p);
      CUT_IO_ASSERT(pad != 0);
      // Pins and pads are tied together by equal power type names. The requested pin passes the
      // same filters as its neighbours, so its own pads are gathered here too.
      if (pad->is_valid_string_enum(DEV_PAD_STRING_POWER_TYPE_NAME) &&
          pad->get_string_data(DEV_PAD_STRING_POWER_TYPE_NAME) == type_name &&
          pad->is_valid_int_enum(DEV_PAD_INT_GLOBAL_ID))
        ids.push_back(static_cast<unsigned>(pad->get_int_data(DEV_PAD_INT_GLOBAL_ID)));
    }
  }
  if (ids.empty()) return DEV_VOLTAGE_NONE;
  // Checked only now because the netlist is not needed when no pad matched.
  CUT_IO_ASSERT(atom_netlist != NULL);
  std::vector<int> found;
  for (const CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_pin() || !(atom->is_input() || atom->is_bidir()) || !atom->is_placed()) continue;
    for (unsigned id : ids) {
      if (id != atom->get_location_index()) continue;
      const DEV_PAD* pad = pad_info->get_pad_by_global_id(id);
      const DEV_IO_STANDARD_DESC* desc = pad ? pad->get_io_standard_desc_by_enum(get_atom_io_std_using_cga(atom)) : nullptr;
      if (desc == nullptr || !desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_VREF_VOLTAGE)) continue;
      const int v = desc->get_int_data(DEV_IO_STANDARD_DESC_INT_VREF_VOLTAGE);
      if (v != DEV_VOLTAGE_NONE) found.push_back(v);
    }
  }
  if (found.empty()) return DEV_VOLTAGE_NONE;
  const bool all_equal = std::all_of(found.begin(), found.end(), [&](int v) { return v == found.front(); });
  // One agreed value is required: {3, 3} gives 3, while {3, 5} gives DEV_VOLTAGE_NONE, the same
  // answer as when no pin asked for a VREF.
  return all_equal ? static_cast<DEV_VOLTAGE_ENUM>(found.front()) : DEV_VOLTAGE_NONE;
}

namespace {

bool vccpgm_flag(const DEV_PAD* pad) {
  return pad_flag(pad, 99) || pad_flag(pad, 97) || pad_flag(pad, 98);
}

}  // namespace

// Within families 15 and 54 this is the exact opposite of is_vccpgm_powered. In other families
// both are false, so a false from one does not imply a true from the other.
bool CUT_ATOM_IO::is_vccio_powered(const DEV_PAD* pad, DEV_FAMILY_ENUM family) {
  return (family == 15 || family == 54) && !vccpgm_flag(pad);
}

bool CUT_ATOM_IO::is_vccpgm_powered(const DEV_PAD* pad, DEV_FAMILY_ENUM family) {
  return (family == 15 || family == 54) && vccpgm_flag(pad);
}

namespace {

// The chip entry of the design whose name space is `cap`: the design of the attached facade.
CDB_CHIP_DB_ENTRY* chip_entry_of(const HDB_NAMESPACE* cap) {
  const KHD_DESIGN_STATE* db_entries = khd_get_db_entries(cap);
  CUT_IO_ASSERT(db_entries != NULL);
  CDB_CHIP_DB_ENTRY* cdb_chip = db_entries->get_chip_entry();
  CUT_IO_ASSERT(cdb_chip != NULL);
  return cdb_chip;
}

void check_bank_preconditions(int iobank_id, HDB_NAMESPACE* cap) {
  CUT_IO_ASSERT(iobank_id >= 0);
  CUT_IO_ASSERT(cap != NULL);
  // Called for its assertions alone; the entry it returns is not needed here.
  chip_entry_of(cap);
}

}  // namespace

DEV_VOLTAGE_ENUM CUT_ATOM_IO::get_voltage_at_io_bank(int bank, DEV_POWER_SUPPLY_ENUM supply,
                                                     const DEV_PKG_INFO* package, HDB_NAMESPACE* cap) const {
  const int iobank_id = bank;
  CUT_IO_ASSERT(iobank_id >= 0);
  const DEV_PKG_INFO* pkg_info = package;
  CUT_IO_ASSERT(pkg_info != NULL);
  CUT_IO_ASSERT(cap != NULL);
  const CDB_CHIP_DB_ENTRY* chip = chip_entry_of(cap);
  // The value 1 stands for "no voltage found" throughout this method and in its VCCIO caller.
  int result = 1;
  for (unsigned pin = 0; pin < pkg_info->get_number_of_pins(); ++pin) {
    // A pin counts when its power type is the requested supply or when either of the two
    // all-supplies flags is set, whatever its power type.
    const bool of_supply = (pkg_info->is_valid_pin_int_enum(pin, DEV_PIN_INT_POWER_TYPE) &&
                            pkg_info->get_pin_int_data(pin, DEV_PIN_INT_POWER_TYPE) == supply) ||
                           (pkg_info->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_POWERS_ALL_SUPPLIES) &&
                            pkg_info->get_pin_bool_data(pin, DEV_PIN_BOOL_POWERS_ALL_SUPPLIES)) ||
                           (pkg_info->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_COUNTS_FOR_ALL_SUPPLIES) &&
                            pkg_info->get_pin_bool_data(pin, DEV_PIN_BOOL_COUNTS_FOR_ALL_SUPPLIES));
    if (!of_supply) continue;
    std::vector<int> banks;
    if (pkg_info->is_valid_pin_int_enum(pin, DEV_PIN_INT_IO_BANK_ID)) {
      banks.push_back(pkg_info->get_pin_int_data(pin, DEV_PIN_INT_IO_BANK_ID));
    } else if (pkg_info->is_valid_pin_vec_int_enum(pin, DEV_PIN_VEC_INT_BANK_IDS)) {
      banks = pkg_info->get_pin_vec_int_data(pin, DEV_PIN_VEC_INT_BANK_IDS);
    } else {
      // The assertion covers every pin of the supply, before it is known whether the pin belongs
      // to the requested bank, since without bank data that cannot be decided.
      CUT_IO_ASSERT_TEXT(false, "Pin " + std::to_string(pin) +
                                    " is missing INT_IO_BANK_ID or VEC_INT_BANK_IDS required for INT_POWER_TYPE=" +
                                    dstr_get_debug_string(supply) + " (expecting bank ID " + std::to_string(bank) +
                                    ")");
    }
    if (std::find(banks.begin(), banks.end(), bank) == banks.end()) continue;
    const int v = chip->get_voltage_at_pin(pin);
    if (v == 1) continue;
    // Pins without a voltage are skipped, and the rest must agree: 1, 6, 6 gives 6, while 1, 6, 8
    // fails here at the third pin.
    CUT_IO_ASSERT_TEXT(result == 1 || result == v, "More than one voltage found in an iobank.");
    result = v;
  }
  return static_cast<DEV_VOLTAGE_ENUM>(result);
}

DEV_VOLTAGE_ENUM CUT_ATOM_IO::get_vccio_voltage_at_io_bank(int bank, const DEV_PKG_INFO* package,
                                                           HDB_NAMESPACE* cap) const {
  check_bank_preconditions(bank, cap);
  const DEV_VOLTAGE_ENUM vccio = get_voltage_at_io_bank(bank, DEV_POWER_SUPPLY_VCCIO, package, cap);
  if (static_cast<int>(vccio) != 1) return vccio;
  // The HV supply is asked only when no VCCIO pin of the bank has a voltage, so a VCCIO value
  // takes precedence and the two are not checked against each other.
  return get_voltage_at_io_bank(bank, DEV_POWER_SUPPLY_VCCIO_HV, package, cap);
}
