// The report utility object, what the current device offers (whole device, regions, user pins,
// transceiver channels), location keys and names, the PG4P test and the meet-timing text.
#include "cut_rpt_utility.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "cut_atom_io.h"
#include "cut_debug.h"
#include "cut_ram_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dloc_location_strings.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/report/rdb_texts.h"

// Answers what the current device offers and gives atoms their report names, for the code that
// fills the compilation reports. The availability queries start from the device manager's current
// device and return 0 without one, so a caller needs a current device before asking. Most read a
// count from the device's element descriptions; pin, bank, channel and region figures walk pads or
// placement blocks, and the last three are then capped by the element count. Location keys pack x,
// y and z into one number and unpack it again. The greedy statistics and the meet-timing text are
// process-wide, the latter behind a mutex.
#define CUT_RPT_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_RPT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

// Constant initialization means the object is ready before any dynamic initializer of the process
// runs, so code in other static constructors can already use it.
constinit CUT_RPT_GREEDY_STATS cut_rpt_greedy_stats;

// Stores both figures for later readers, overwriting those of an earlier call; the debug line
// shows just the LAB count.
void CUT_RPT_GREEDY_STATS::set_post_greedy_ale_stats(int lab_count, int alut_ff_count) {
  m_post_greedy_lab_count = lab_count;
  m_post_greedy_alut_ff_count = alut_ff_count;
  cut_debug_line("cut rpt utility: greedy lab count was %d", lab_count);
}

namespace {

// The element kinds of each role.
constexpr DEV_ELEMENT_ENUM k_logic_elements[] = {DEV_ELEMENT_LE_COMB, DEV_ELEMENT_MACROCELL};
// get_ram_bits_available multiplies bits by count for each of these kinds, so a kind missing from
// this list adds nothing to the device's memory bits.
constexpr DEV_ELEMENT_ENUM k_memory_blocks[] = {DEV_ELEMENT_M9K, DEV_ELEMENT_EAB, DEV_ELEMENT_M512,
                                                DEV_ELEMENT_MEDIUM_EAB, DEV_ELEMENT_LARGE_EAB};
// The reports compare used with available, so this list and the three below must name the same
// kinds as the matching get_..._used functions, which spell out their own lists.
constexpr DEV_ELEMENT_ENUM k_vhr_rx[] = {DEV_ELEMENT_HSSI_RX, DEV_ELEMENT_XCVR_RX};
constexpr DEV_ELEMENT_ENUM k_vhr_tx[] = {DEV_ELEMENT_HSSI_TX, DEV_ELEMENT_XCVR_TX};
constexpr DEV_ELEMENT_ENUM k_rx_pma[] = {DEV_ELEMENT_RX_PMA, DEV_ELEMENT_RX_PMA_C, DEV_ELEMENT_RX_PMA_B};
constexpr DEV_ELEMENT_ENUM k_tx_pma[] = {DEV_ELEMENT_TX_PMA, DEV_ELEMENT_TX_PMA_C, DEV_ELEMENT_TX_PMA_B};

// Pad flags: a pad flag holds when the pad reports it valid and true.
bool pad_flag(const DEV_PAD& pad, DEV_PAD_BOOL_DATA_ENUM flag) {
  return pad.is_valid_bool_enum(flag) && pad.get_bool_data(flag);
}

// Folds "no device" and "device without basic info" into one null, which the callers answer with
// 0. get_dev_elements_available and get_user_pins_available are stricter: they assert that a
// current device has basic info.
const DEV_BASIC_INFO* basic_info_or_null(const DEV_DEVICE* device) {
  return device != nullptr ? device->get_basic_info() : nullptr;
}

// Datum `id` of the kind's description when valid.
bool element_datum(const DEV_BASIC_INFO& info, DEV_ELEMENT_ENUM element, DEV_ELEMENT_DESC_INT_DATA_ENUM id,
                   int* out) {
  const DEV_ELEMENT_DESC* desc = info.get_element_by_enum(element);
  // On false *out is left untouched, so callers set their variable to 0 first or look at the
  // result before using it. An unknown kind and a kind without this datum give the same answer.
  if (desc == nullptr || !desc->is_valid_int_enum(id)) return false;
  *out = desc->get_int_data(id);
  return true;
}

// Figures of a device file may be as large as the file says: sums and products are taken in 64
// bits and reported as the largest int when they do not fit.
int saturated(int64_t value) {
  // Clamps before narrowing: 4,000,000,000 comes back as 2,147,483,647 instead of wrapping to a
  // negative count.
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Taking the array by reference lets the compiler deduce N, so a role's list can grow without a
// size to keep in step.
template <size_t N>
int sum_of_element_counts(const DEV_ELEMENT_ENUM (&elements)[N]) {
  // Two kinds of 2,000,000,000 each would overflow an int here; in 64 bits they add up to
  // 4,000,000,000, which saturated() then reports as the largest int.
  int64_t total = 0;
  for (DEV_ELEMENT_ENUM element : elements) total += CUT_RPT_UTILITY::get_dev_elements_available(element);
  return saturated(total);
}

// Bonded transceiver pads that reach the core: the pad count the channel figures are capped at.
int count_bonded_transceiver_pads(const DEV_DEVICE& device) {
  const DEV_PAD_INFO* pad_info = device.get_pad_info();
  KORVAN_ASSERT_MODULE_TEXT(pad_info != nullptr, "CUT", "pad_info != NULL");
  int count = 0;
  for (unsigned id = 0; id < pad_info->get_number_of_pads(); ++id) {
    const DEV_PAD* pad = pad_info->get_pad(id);
    CUT_RPT_ASSERT(pad != 0);
    // Pads without a global id are left out before their flags are looked at.
    if (!pad->is_valid_int_enum(DEV_PAD_INT_GLOBAL_ID)) continue;
    if (!pad_flag(*pad, DEV_PAD_BOOL_TRANSCEIVER) || !pad_flag(*pad, DEV_PAD_BOOL_BONDED_CHANNEL) ||
        !pad_flag(*pad, DEV_PAD_BOOL_BONDED)) {
      continue;
    }
    // The flag must be present and false. pad_flag cannot express this, since it answers false
    // both for a pad that lacks the flag and for one that has it cleared; a pad that does not
    // report the flag is not counted.
    if (pad->is_valid_bool_enum(DEV_PAD_BOOL_NO_CORE_ROUTING) &&
        !pad->get_bool_data(DEV_PAD_BOOL_NO_CORE_ROUTING))
      ++count;
  }
  return count;
}

// Stops at the first box that holds the block, so a block lying in two overlapping boxes of one
// region still counts once.
bool block_in_any_box(const DEV_PLACE_BLOCK& block, const std::vector<KTL::BBOX<2, int>>& boxes) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const KTL::BBOX<2, int>& box) { return box.contains(block.x, block.y); });
}

// The process's meet-timing text: a copy owned here, or the not-applicable text.
std::mutex g_meet_timing_mutex;
// Owns the characters that cut_meet_timing_requirements points to once a text has been set. Both
// variables change together under the mutex.
std::unique_ptr<std::string> g_meet_timing_text;
const char* cut_meet_timing_requirements = RDB_NOT_APPLICABLE;

}  // namespace

// The facade must not be null. Without an hdb the netlist member is not assigned here, but once
// there is an hdb a chip entry is required. The family is read in both cases.
CUT_RPT_UTILITY::CUT_RPT_UTILITY(CMP_FACADE* facade) : m_facade(facade) {
  KORVAN_ASSERT_MODULE_TEXT(m_facade != nullptr, "CUT", "m_facade != NULL");
  m_cap = m_facade->get_hdb();
  if (m_cap != nullptr) {
    const CDB_CHIP_DB_ENTRY* chip = m_facade->get_chip_entry();
    CUT_RPT_ASSERT_TEXT(chip != nullptr, "db_entries != NULL && db_entries->get_chip_db_entry() != NULL");
    m_atom_netlist = chip->get_atom_netlist();
  }
  m_family = m_facade->get_family();
}

// ---- availability ----

int CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_ENUM element) {
  // The device is looked up on every call and not remembered, so the answer follows a change of
  // the current device.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return 0;
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  KORVAN_ASSERT_MODULE_TEXT(basic_info != nullptr, "CUT", "basic_info != NULL");
  int count = 0;
  // A kind without a valid count gives 0 at once; the fallback is not tried for it.
  if (!element_datum(*basic_info, element, DEV_ELEMENT_DESC_INT_COUNT, &count)) return 0;
  int fallback = 0;
  // The fallback replaces a count that is present but not positive: count 0 with fallback 12 gives
  // 12, while count 8 stays 8 whatever the fallback says. Without a valid fallback the count is
  // returned as it is.
  if (count <= 0 && element_datum(*basic_info, element, DEV_ELEMENT_DESC_INT_COUNT_FALLBACK, &fallback))
    count = fallback;
  return count;
}

int CUT_RPT_UTILITY::get_element_available(DEV_ELEMENT_ENUM element) {
  return get_dev_elements_available(element);
}

int CUT_RPT_UTILITY::get_dsp_mac_elements_available() {
  return get_dev_elements_available(DEV_ELEMENT_MAC);
}

int CUT_RPT_UTILITY::get_dlls_available() {
  return get_dev_elements_available(DEV_ELEMENT_DLL);
}

int CUT_RPT_UTILITY::get_vhr_rxs_available() {
  return sum_of_element_counts(k_vhr_rx);
}

int CUT_RPT_UTILITY::get_vhr_txs_available() {
  return sum_of_element_counts(k_vhr_tx);
}

// Each PMA kind is capped at the bonded pad count on its own, before the sum. With 24 such pads
// and kinds of 30, 10 and 0 elements the result is 24 + 10 + 0 = 34.
int CUT_RPT_UTILITY::get_vl_rx_pma_available() {
  int64_t total = 0;
  for (DEV_ELEMENT_ENUM element : k_rx_pma) total += get_user_hssi_channels_available(element);
  return saturated(total);
}

int CUT_RPT_UTILITY::get_vl_tx_pma_available() {
  int64_t total = 0;
  for (DEV_ELEMENT_ENUM element : k_tx_pma) total += get_user_hssi_channels_available(element);
  return saturated(total);
}

// Reads the plain count of each kind. The fallback count that get_dev_elements_available may
// substitute plays no part here.
int CUT_RPT_UTILITY::get_logic_elements_available() {
  const DEV_BASIC_INFO* info = basic_info_or_null(DMGR_UTILITY::get_current_device());
  if (info == nullptr) return 0;
  int64_t total = 0;
  for (DEV_ELEMENT_ENUM element : k_logic_elements) {
    int count = 0;
    if (element_datum(*info, element, DEV_ELEMENT_DESC_INT_COUNT, &count)) total += count;
  }
  return saturated(total);
}

int CUT_RPT_UTILITY::get_ram_bits_available() {
  const DEV_BASIC_INFO* info = basic_info_or_null(DMGR_UTILITY::get_current_device());
  if (info == nullptr) return 0;
  // Five products of two 32-bit figures: the sum needs up to 65 bits.
  __int128 total = 0;
  for (DEV_ELEMENT_ENUM element : k_memory_blocks) {
    int bits = 0;
    int count = 0;
    // Both figures must be valid for a kind to contribute; for example 9,216 bits times 100 blocks
    // adds 921,600. The widening to 128 bits has to come before the multiplication.
    if (element_datum(*info, element, DEV_ELEMENT_DESC_INT_BITS, &bits) &&
        element_datum(*info, element, DEV_ELEMENT_DESC_INT_COUNT, &count)) {
      total += __int128{bits} * count;
    }
  }
  // Narrows in two steps: the 128-bit sum is first held to the 64-bit range so that the cast keeps
  // its value, then saturated() holds it to an int.
  return saturated(static_cast<int64_t>(std::clamp<__int128>(total, INT64_MIN, INT64_MAX)));
}

int CUT_RPT_UTILITY::get_ufm_blocks_available() {
  const DEV_BASIC_INFO* info = basic_info_or_null(DMGR_UTILITY::get_current_device());
  int count = 0;
  if (info == nullptr || !element_datum(*info, DEV_ELEMENT_UFM, DEV_ELEMENT_DESC_INT_COUNT, &count)) return 0;
  return count;
}

int CUT_RPT_UTILITY::get_user_pins_available() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return 0;
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  CUT_RPT_ASSERT_TEXT(basic_info != nullptr, "basic_info");
  // Devices with this trait report 0 without a look at their pads.
  if (DEV_PART_MANAGER().test_device_trait_of(basic_info->get_device_enum(),
                                              DEV_DEVICE_TRAIT_HAS_NO_USER_PINS))
    return 0;
  const DEV_PAD_INFO* pad_info = device->get_pad_info();
  KORVAN_ASSERT_MODULE_TEXT(pad_info != nullptr, "CUT", "pad_info != NULL");
  const DEV_PKG_INFO* pkg_info = device->get_pkg_info();
  int count = 0;
  for (unsigned id = 0; id < pad_info->get_number_of_pads(); ++id) {
    const DEV_PAD* pad = pad_info->get_pad(id);
    CUT_RPT_ASSERT(pad != 0);
    if (!pad_flag(*pad, DEV_PAD_BOOL_BONDED)) continue;
    // A bonded pad qualifies through any one of these four flags, and a pad with several of them
    // still counts once.
    if (!pad_flag(*pad, DEV_PAD_BOOL_USER_PIN) && !pad_flag(*pad, DEV_PAD_BOOL_TRANSCEIVER) &&
        !pad_flag(*pad, DEV_PAD_BOOL_TRANSCEIVER_B) && !pad_flag(*pad, DEV_PAD_BOOL_USER_PIN_B)) {
      continue;
    }
    // A package pin of -1 stands for no pin. The test must come before the cast to unsigned below,
    // which would turn -1 into a huge pin number.
    if (pad->is_valid_int_enum(DEV_PAD_INT_PACKAGE_PIN) && pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN) != -1 &&
        pkg_info != nullptr) {
      const unsigned pin = static_cast<unsigned>(pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN));
      // Pins reserved for configuration are not offered to the user. A pad whose package pin is
      // unknown, or a device without package info, skips this test and the pad is counted.
      if (pkg_info->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_CONFIG_ONLY) &&
          pkg_info->get_pin_bool_data(pin, DEV_PIN_BOOL_CONFIG_ONLY)) {
        continue;
      }
    }
    ++count;
  }
  return count;
}

int CUT_RPT_UTILITY::get_user_hssi_channels_available(DEV_ELEMENT_ENUM element) {
  // Read once (again only after the switches change), as the reports of one compilation must agree.
  static const platform::CFG_CACHED_BOOL s_bonded_only("cut_report_bonded_hssi_channels", true);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return 0;
  const int elements = get_dev_elements_available(element);
  // With the switch off the raw element count is reported. With it on, the default, the bonded
  // pads limit it: 48 elements but 24 pads that reach the core give 24.
  if (!s_bonded_only.get()) return elements;
  return std::min(count_bonded_transceiver_pads(*device), elements);
}

int CUT_RPT_UTILITY::count_num_bonded_banks() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return 0;
  const DEV_PAD_INFO* pad_info = device->get_pad_info();
  CUT_RPT_ASSERT(pad_info != nullptr);
  // A set, because many pads share one bank and each bank may count once.
  std::set<int> banks;
  for (unsigned id = 0; id < pad_info->get_number_of_pads(); ++id) {
    const DEV_PAD* pad = pad_info->get_pad(id);
    CUT_RPT_ASSERT(pad != nullptr);
    if (pad_flag(*pad, DEV_PAD_BOOL_BONDED) && pad_flag(*pad, DEV_PAD_BOOL_BANK_BONDING) &&
        pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID)) {
      banks.insert(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID));
    }
  }
  // The bank count is held to the device's IOPLL count: five distinct banks on a device with four
  // IOPLLs give 4.
  return std::min(static_cast<int>(banks.size()), get_dev_elements_available(DEV_ELEMENT_IOPLL));
}

// Counts the placement blocks of one kind that lie in at least one box. An empty box list gives 0,
// and the result does not exceed the whole-device figure.
int CUT_RPT_UTILITY::get_dev_elements_available_in_region(DEV_ELEMENT_ENUM element,
                                                          const std::vector<KTL::BBOX<2, int>>& boxes) {
  const GEN_PROFILER profile("CUT", "get_dev_elements_available_in_region", nullptr);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return 0;
  const DEV_DIE_INFO* place_info = device->get_die_info();
  KORVAN_ASSERT_MODULE_TEXT(place_info != nullptr, "CUT", "place_info != NULL");
  int count = 0;
  for (unsigned gid : place_info->get_blocks_of_element(element)) {
    const DEV_PLACE_BLOCK* block = place_info->get_block(gid);
    if (block != nullptr && block_in_any_box(*block, boxes)) ++count;
  }
  return std::min(count, get_dev_elements_available(element));
}

// Does the work of get_dev_elements_available_in_region for many regions and kinds in one pass
// over the die's blocks. Rows follow the order of `regions`, columns are the element enum values.
KTL_2D_ARRAY<int> CUT_RPT_UTILITY::get_dev_elements_available_for_regions(
    const std::vector<REGION_UTILIZATION_ARGS>& regions,
    const std::unordered_set<DEV_ELEMENT_ENUM>& elements) {
  const GEN_PROFILER profile("CUT", "get_dev_elements_available_for_regions", nullptr);
  KTL_2D_ARRAY<int> counts(regions.size(), static_cast<size_t>(dsym_get_max_dev_element_enum()));
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return counts;
  const DEV_DIE_INFO* place_info = device->get_die_info();
  CUT_RPT_ASSERT(place_info != nullptr);
  for (unsigned gid = 0; gid < place_info->get_number_of_blocks(); ++gid) {
    const DEV_PLACE_BLOCK* block = place_info->get_block(gid);
    if (block == nullptr || elements.count(block->element) == 0) continue;
    // No early exit here: a block that lies in several regions counts for each of them, so the
    // rows may add up to more than the device has.
    for (size_t r = 0; r < regions.size(); ++r) {
      if (block_in_any_box(*block, regions[r].placement_boxes))
        ++counts(r, static_cast<size_t>(block->element));
    }
  }
  for (DEV_ELEMENT_ENUM element : elements) {
    // The kinds come from the caller; a value outside the enum's range has no column and would
    // index past the array.
    if (element < 0 || element >= dsym_get_max_dev_element_enum()) continue;
    const int cap = get_dev_elements_available(element);
    for (size_t r = 0; r < regions.size(); ++r) {
      int& cell = counts(r, static_cast<size_t>(element));
      cell = std::min(cell, cap);
    }
  }
  return counts;
}

// ---- location keys and names ----

uint64_t CUT_RPT_UTILITY::cut_create_key_int_from_location(const uint64_t& x, const int& y, const int& z) {
  // Layout: x from bit 20 up, y in bits 8 to 19, z in bits 0 to 7. Location (5, 7, 3) gives 5 *
  // 1,048,576 + 7 * 256 + 3 = 5,244,675. Keys are distinct only while y stays within 0 to 4095 and
  // z within 0 to 255, since larger values run into the neighbouring field.
  return ((x << 12) | static_cast<uint64_t>(static_cast<int64_t>(y))) << 8 |
         static_cast<uint64_t>(static_cast<int64_t>(z));
}

void CUT_RPT_UTILITY::cut_create_key_string_from_location(const int& x, const int& y, const int& z,
                                                          std::string& key) {
  // The 32-bit form of the integer key; unsigned arithmetic keeps every input defined.
  const uint32_t value =
      ((static_cast<uint32_t>(x) << 12) | static_cast<uint32_t>(y)) << 8 | static_cast<uint32_t>(z);
  // Written as a signed number, so an x with bit 11 set gives a key with a minus sign;
  // cut_get_location_from_key_string relies on that to restore a negative x.
  key = std::to_string(static_cast<int32_t>(value));
}

void CUT_RPT_UTILITY::cut_get_location_from_key_string(const std::string& key, int& x, int& y, int& z) {
  int64_t parsed = 0;
  try {
    size_t used = 0;
    parsed = std::stoll(key, &used);
    // stoll stops quietly at the first character that is not a digit, so "12abc" would pass as 12.
    // Requiring the whole string turns it into 0, and the caller gets location (0, 0, 0), the same
    // as for the key "0".
    if (used != key.size()) parsed = 0;
  } catch (const std::exception&) {
    parsed = 0;
  }
  const int32_t value = static_cast<int32_t>(parsed);
  // The shift keeps the sign, so x comes back within -2048 to 2047, while the masks make y and z
  // non-negative. Key "5244675" gives 5, 7 and 3.
  x = value >> 20;
  y = (value >> 8) & 0xfff;
  z = value & 0xff;
}

std::string CUT_RPT_UTILITY::get_atom_location_name(const CDB_ATOM_NODE* atom, bool location_for_pins,
                                                    bool ram_by_uid) {
  // The unassigned text is the answer whenever a later step fails: no device, no atom, no
  // translation, or an unbonded pad.
  std::string name = RDB_UNASSIGNED;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr || atom == nullptr) return name;
  const DLOC_TRANSLATOR translator = dloc_get_translator(*device);
  const auto element = static_cast<DEV_ELEMENT_ENUM>(atom->get_location_element());
  std::string text;
  if (!atom->is_pin() || location_for_pins) {
    // For a placed RAM located by uid the name comes from the block behind the uid, translated
    // with that block's own element kind instead of the atom's.
    if (ram_by_uid && atom->is_ram() && element == DEV_ELEMENT_RAM_UID && atom->is_placed()) {
      const unsigned uid = CUT_RAM_UTIL::get_ram_uid_location(device, atom);
      const DEV_PLACE_BLOCK* block = device->get_die_info()->get_block(uid);
      if (block != nullptr && translator.translate(block->element, uid, &text)) name = text;
    } else if (translator.translate(element, atom->get_location_index(), &text)) {
      name = text;
    }
    return name;
  }
  const DEV_PAD_INFO* pad_info = device->get_pad_info();
  CUT_RPT_ASSERT(pad_info != 0);
  // The atom's location index is a global id and the pad table is indexed by pad id, hence the
  // conversion before the lookup.
  const DEV_PAD* pad = pad_info->get_pad(pad_info->get_pad_id_by_global_id(atom->get_location_index()));
  if (pad == nullptr || !pad_flag(*pad, DEV_PAD_BOOL_BONDED)) return name;
  if (!translator.translate(element, atom->get_location_index(), &text)) return name;
  return dloc_user_pin_name_from_location_string(text);
}

// IO pads carry the user's pin name; other atoms are named after their preferred output, which
// must exist. An output without an instance name gives an empty string.
std::string CUT_RPT_UTILITY::get_atom_name(const CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
  if (atom->is_io_pad()) return CUT_ATOM_IO::get_user_pin_name(atom);
  const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
  CUT_RPT_ASSERT(oterm);
  const HDB_INSTANCE_NAME* iname = oterm->get_instance_name();
  return iname != nullptr ? iname->get_short_hpath(static_cast<HDB_HPATH_FORMAT_TYPE>(0)) : std::string();
}

HDB_INSTANCE_NAME* CUT_RPT_UTILITY::get_pin_iname(const CDB_ATOM_NODE* atom) {
  CUT_RPT_ASSERT(atom != nullptr);
  if (atom->is_io_pad()) return CUT_ATOM_IO::get_user_pin_iname(atom);
  const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
  CUT_RPT_ASSERT(oterm);
  return oterm->get_instance_name();
}

bool CUT_RPT_UTILITY::is_pg4p_device() {
  const CMP_FACADE* facade = KHD_ROOT::get().get_facade();
  if (facade == nullptr) return false;
  const DEV_PART_MANAGER parts;
  const std::string name = parts.get_device_name_of(parts.get_device_of(facade->get_part()));
  cut_debug_line("Debug: The device_part is = %s", name.c_str());
  std::string upper = name;
  // The search is made case-insensitive by raising the name first. The cast to unsigned char is
  // needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool pg4p = upper.find("PG4P") != std::string::npos;
  cut_debug_line(pg4p ? "Debug: PG4P, The device_part is = %s" : "Debug: Non-PG4P, The device_part is = %s",
                 name.c_str());
  return pg4p;
}

// After a text has been set, the pointer leads into the copy owned here and stays valid until the
// next set_meet_timing_requirements. The lock covers the read of the pointer, not the caller's
// later use of it.
const char* CUT_RPT_UTILITY::get_meet_timing_requirements() {
  const std::lock_guard<std::mutex> lock(g_meet_timing_mutex);
  CUT_RPT_ASSERT(cut_meet_timing_requirements != 0);
  return cut_meet_timing_requirements;
}

void CUT_RPT_UTILITY::set_meet_timing_requirements(const char* text) {
  const std::lock_guard<std::mutex> lock(g_meet_timing_mutex);
  // A copy, so that the caller's buffer may go as soon as the call returns. Null is kept as null
  // (the getter refuses it).
  g_meet_timing_text = text != nullptr ? std::make_unique<std::string>(text) : nullptr;
  // Must follow the assignment above under the same lock: that assignment frees the old copy, and
  // the pointer would otherwise still lead to it.
  cut_meet_timing_requirements = g_meet_timing_text != nullptr ? g_meet_timing_text->c_str() : nullptr;
}
