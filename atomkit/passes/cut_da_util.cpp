// Trait definitions, the ignore-power-up query, the router record and IP-author detection
// (cut_da_util.h).
#include "cut_da_util.h"

#include <cmath>
#include <string>
#include <string_view>

#include "cut_debug.h"
#include "platform/hierarchy/hdb_ip.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_sgate_node.h"

namespace {

// Registers and finds per-object traits, answers whether the ignore-power-up option is on for an
// atom or gate, keeps 16-bit slots in a raw byte record, and decides from an IP's author whether a
// design name lies inside the maker's IP. Each trait has one name getter that its creating and its
// lookup-only accessor share, so both reach the same definition. The record functions reach slots
// through get and set, where a null record or a slot out of range ends in an internal error.
// Author answers are cached per name and reused when descendants of that name are asked about.
[[noreturn]] void fail(const char* condition, int line) {
  MSG_INTERNAL_ERROR::report(condition, "CUT", "cut_da_util", line);
}

// ---- traits

constexpr int k_trait_name_kind = 7;

// The object type and the value kind are template arguments, so each accessor is tied to one pair
// at compile time. The first call registers the definition, and later calls for the same trait get
// the existing record.
template <class OBJECT, int VALUE_KIND>
DTRAIT::DEFINITION<OBJECT> find_or_create(const DCL_TRAIT_NAME& name) {
  const auto [record, created] = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().find_or_create_definition_impl<VALUE_KIND>(
      KTL::CTTI::type_info_of<OBJECT>(), name, DTRAIT::DEFINITION_ATTRIBUTES{});
  // Whether this call made the record does not matter to the callers, which may ask in any order
  // and as often as they like.
  static_cast<void>(created);
  return DTRAIT::DEFINITION<OBJECT>(record);
}

// The bool value of IGNORE_POWER_UP set on an object, or `absent` when it is not set there.
bool ignore_power_up(const HDB_OPTION_INTERFACE* object, bool absent) {
  // A null object is answered like an object without the option, so callers need not tell the two
  // apart.
  if (object == nullptr) return absent;
  const auto* option = HDB_DERIVED_OPTION<1, 0>::get_single_option(object, ACF_VAR_IGNORE_POWER_UP, true);
  return option == nullptr ? absent : option->get_value();
}

// The atom's and the gate node's rule: the own name's value when it is on; else the value on the
// preferred output's name when that is another name.
bool ignore_power_up(const HDB_INSTANCE_NAME* own, const HDB_INSTANCE_NAME* output) {
  // An own value that is off does not end the search: own off with the output on still gives true,
  // while own on gives true without a look at the output.
  if (own != nullptr && ignore_power_up(own, false)) return true;
  // When both are the same name a second lookup could only repeat the answer just found.
  if (output == nullptr || output == own) return false;
  return ignore_power_up(output, false);
}

// ---- the router record

// The bytes of slot n; an unknown slot (or a null record) is refused before anything is touched.
size_t offset_of(CUT_DA_ROUTER_UTIL::DELAY_INFO_TYPE slot, const void* data) {
  if (data == nullptr) fail("data", __LINE__);
  // An enum can carry a number outside its list after a cast, so both ends are checked on the
  // signed value: -1 and k_slots are both refused.
  const int n = static_cast<int>(slot);
  if (n < 0 || n >= CUT_DA_ROUTER_UTIL::k_slots) fail("slot", __LINE__);
  // Slots lie back to back, so slot 3 starts at byte 3 * m_byte_num.
  return static_cast<size_t>(n) * CUT_DA_ROUTER_UTIL::m_byte_num;
}

// ---- IP authors

constexpr std::string_view k_maker_authors[] = {"Norvane Corporation", "Norvane FPGA"};

bool is_maker(const std::string& author) {
  for (const std::string_view maker : k_maker_authors) {
    // The match is exact, including case and spaces; an empty author matches neither entry.
    if (author == maker) return true;
  }
  return false;
}

}  // namespace

// ---- CUT_DA_UTIL

DCL_TRAIT_NAME CUT_DA_UTIL::get_place_effective_net_slacks_trait_name() {
  return DCL_TRAIT_NAME("effective_slack", "place", k_trait_name_kind);
}
DCL_TRAIT_NAME CUT_DA_UTIL::get_route_delay_trait_name() { return DCL_TRAIT_NAME("delay_info", "route", k_trait_name_kind); }
DCL_TRAIT_NAME CUT_DA_UTIL::get_route_heap_op_trait_name() { return DCL_TRAIT_NAME("heap_op", "route", k_trait_name_kind); }
DCL_TRAIT_NAME CUT_DA_UTIL::get_rtm_dont_touch_trait_name() { return DCL_TRAIT_NAME("dont_touch", "rtm", k_trait_name_kind); }
DCL_TRAIT_NAME CUT_DA_UTIL::get_spar_criticality_trait_name() {
  return DCL_TRAIT_NAME("criticality", "spar", k_trait_name_kind);
}

// The value kind given here fixes what the trait stores, an int on an input term, so code that
// reads or writes the trait has to use the same kind.
DTRAIT::DEFINITION<CDB_ATOM_ITERM> CUT_DA_UTIL::get_place_effective_net_slacks_trait_def() {
  return find_or_create<CDB_ATOM_ITERM, DTRAIT::k_value_int>(get_place_effective_net_slacks_trait_name());
}
DTRAIT::DEFINITION<CDB_ATOM_ITERM> CUT_DA_UTIL::get_route_delay_trait_def() {
  return find_or_create<CDB_ATOM_ITERM, DTRAIT::k_value_bytes>(get_route_delay_trait_name());
}
DTRAIT::DEFINITION<CDB_ATOM_OTERM> CUT_DA_UTIL::get_route_heap_op_trait_def() {
  return find_or_create<CDB_ATOM_OTERM, DTRAIT::k_value_int>(get_route_heap_op_trait_name());
}
DTRAIT::DEFINITION<CDB_ATOM_NODE> CUT_DA_UTIL::get_rtm_dont_touch_trait_def() {
  return find_or_create<CDB_ATOM_NODE, DTRAIT::k_value_bool>(get_rtm_dont_touch_trait_name());
}
DTRAIT::DEFINITION<CDB_ATOM_ITERM> CUT_DA_UTIL::get_spar_criticality_trait_def() {
  return find_or_create<CDB_ATOM_ITERM, DTRAIT::k_value_float>(get_spar_criticality_trait_name());
}

// Only looks the trait up, so asking never registers it. The optional is empty when no definition
// is found, and callers must test it before use.
std::optional<DTRAIT::DEFINITION<CDB_ATOM_ITERM>> CUT_DA_UTIL::get_place_effective_net_slacks_trait_def_if_exists() {
  return DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(get_place_effective_net_slacks_trait_name());
}
std::optional<DTRAIT::DEFINITION<CDB_ATOM_ITERM>> CUT_DA_UTIL::get_route_delay_trait_def_if_exists() {
  return DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(get_route_delay_trait_name());
}
std::optional<DTRAIT::DEFINITION<CDB_ATOM_OTERM>> CUT_DA_UTIL::get_route_heap_op_trait_def_if_exists() {
  return DTRAIT::BASIC_ENABLE<CDB_ATOM_OTERM>::find_trait_definition(get_route_heap_op_trait_name());
}
std::optional<DTRAIT::DEFINITION<CDB_ATOM_NODE>> CUT_DA_UTIL::get_rtm_dont_touch_trait_def_if_exists() {
  return DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>::find_trait_definition(get_rtm_dont_touch_trait_name());
}
std::optional<DTRAIT::DEFINITION<CDB_ATOM_ITERM>> CUT_DA_UTIL::get_spar_criticality_trait_def_if_exists() {
  return DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(get_spar_criticality_trait_name());
}

bool CUT_DA_UTIL::has_ignore_power_up_assignment(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return false;
  const CDB_ATOM_OTERM* output = atom->get_preferred_oterm();
  // An atom without a preferred output is judged by its own name alone.
  return ignore_power_up(atom->get_instance_name(), output != nullptr ? output->get_instance_name() : nullptr);
}

bool CUT_DA_UTIL::has_ignore_power_up_assignment(const CDB_SGATE_NODE* node) {
  if (node == nullptr) return false;
  const CDB_SGATE_OTERM* output = node->get_oterm();
  return ignore_power_up(node->get_instance_name(), output != nullptr ? output->get_instance_name() : nullptr);
}

// Looks at the value on this one name; neither an output's name nor a parent's is consulted here.
bool CUT_DA_UTIL::has_ignore_power_up_assignment(const HDB_INSTANCE_NAME* name) {
  return ignore_power_up(name, false);
}

// ---- CUT_DA_ROUTER_UTIL

std::vector<unsigned char> CUT_DA_ROUTER_UTIL::initialize() {
  // Bytes that no slot covers stay zero; the slots themselves are then set to their starting
  // limits.
  std::vector<unsigned char> record(k_record_bytes, 0);
  initialize(record.data());
  return record;
}

void CUT_DA_ROUTER_UTIL::initialize(unsigned char* data) {
  // Slots alternate by parity: 0, 2, 4 start at min_val and 1, 3, 5 at max_val. A change to the
  // slot numbering must keep each lower limit on an even number.
  for (int n = 0; n < k_slots; ++n) set(static_cast<DELAY_INFO_TYPE>(n), n % 2 == 0 ? min_val : max_val, data);
}

short CUT_DA_ROUTER_UTIL::get(DELAY_INFO_TYPE slot, const unsigned char* data) {
  const size_t at = offset_of(slot, data);
  // The low byte comes first whatever the host's byte order. Bytes 0x2C 0x01 give 0x012C, which is
  // 300; going through uint16_t lets 0xFE 0xFF come back as -2.
  return static_cast<short>(static_cast<uint16_t>(data[at] | (data[at + 1] << 8)));
}

void CUT_DA_ROUTER_UTIL::set(DELAY_INFO_TYPE slot, short value, unsigned char* data) {
  const size_t at = offset_of(slot, data);
  // The shift and mask below work on the unsigned pattern, so a negative value keeps its bits: -2
  // becomes 0xFFFE and is stored as 0xFE, 0xFF, which get reverses.
  const auto bits = static_cast<uint16_t>(value);
  data[at] = static_cast<unsigned char>(bits & 0xFFu);
  data[at + 1] = static_cast<unsigned char>(bits >> 8);
}

void CUT_DA_ROUTER_UTIL::first_iteration_pack(short a, short b, unsigned char* data) {
  set(FIRST_ITERATION_MIN, a, data);
  set(FIRST_ITERATION_MAX, b, data);
}

void CUT_DA_ROUTER_UTIL::slack_allocation_pack(short a, short b, unsigned char* data) {
  set(SLACK_ALLOCATION_MIN, a, data);
  set(SLACK_ALLOCATION_MAX, b, data);
}

// The last two values go to the LOW slots and the first two to the plain ones: (1, 2, 3, 4) stores
// LOW_MIN 3, LOW_MAX 4, MIN 1 and MAX 2.
void CUT_DA_ROUTER_UTIL::final_iteration_pack(short a, short b, short c, short d, unsigned char* data) {
  set(FINAL_ITERATION_LOW_MIN, c, data);
  set(FINAL_ITERATION_LOW_MAX, d, data);
  set(FINAL_ITERATION_MIN, a, data);
  set(FINAL_ITERATION_MAX, b, data);
}

short CUT_DA_ROUTER_UTIL::safe_cast_to_short(float x) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it, so it is
  // mapped to 0 first.
  if (std::isnan(x)) return 0;
  // Limits are tested before the cast because converting a float outside the range of short is
  // undefined. Infinities end at the limits too, and a value between them loses its fraction
  // toward zero.
  if (x >= static_cast<float>(max_val)) return max_val;
  if (x <= static_cast<float>(min_val)) return min_val;
  return static_cast<short>(x);
}

void CUT_DA_ROUTER_UTIL::dump(const unsigned char* data) {
  std::string values;
  for (int n = 0; n < k_slots; ++n) values += std::to_string(get(static_cast<DELAY_INFO_TYPE>(n), data)) + "  ";
  // The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
  // The other debug lines here do the same.
  cut_debug_printf(2, "%s", cut_safe_printf_text("Unpacking %s", values).c_str());
}

// ---- CUT_DA_IP_UTIL

bool CUT_DA_IP_UTIL::is_norvane_ip_name(const HDB_INSTANCE_NAME* name, bool verbose) {
  if (name == nullptr) return false;
  // The name itself is tried before its parents, and the walk stops at the first match, so
  // anything nested below a maker's IP counts as part of it.
  if (is_norvane_ip_name_helper(name, verbose)) return true;
  for (const HDB_INSTANCE_NAME* up = name->get_parent(); up != nullptr; up = up->get_parent()) {
    if (is_norvane_ip_name_helper(up, verbose)) return true;
  }
  return false;
}

bool CUT_DA_IP_UTIL::is_norvane_ip_name_helper(const HDB_INSTANCE_NAME* name, bool verbose) {
  if (name == nullptr) return false;
  const auto cached = m_cache.find(name);
  // The cached answer is about this name alone, not its parents, and false answers are kept as
  // well. A cached name returns before the verbose block, so its details are printed only on the
  // query that fills the cache.
  if (cached != m_cache.end()) return cached->second;
  HDB_IP_BASIC_INFO info = HDB_IP::get_basic_ip_info(name, true);
  // The fields read below, the author among them, are taken only after the info has been loaded.
  if (!info.is_loaded()) info.load_ip_info();
  if (verbose) {
    const std::string path = name->get_short_hpath(HDB_HPATH_SHORT);
    cut_debug_printf(2, "%s", cut_safe_printf_text("IP DETECTED: %s:", path).c_str());
    cut_debug_printf(2, "%s", cut_safe_printf_text("   Component Name = %s", info.get_component_name()).c_str());
    cut_debug_printf(2, "%s", cut_safe_printf_text("   Display Name = %s", info.get_display_name()).c_str());
    cut_debug_printf(2, "%s", cut_safe_printf_text("   Description = %s", info.get_description()).c_str());
    cut_debug_printf(2, "%s", cut_safe_printf_text("   Author = %s", info.get_author()).c_str());
    cut_debug_printf(2, "%s", cut_safe_printf_text("   Group = %s", info.get_group()).c_str());
    cut_debug_printf(2, "%s", cut_safe_printf_text("   Entity Name = %s", info.get_entity_name()).c_str());
  }
  // All three must hold: an IP reference, a component name and a maker's author. An author text
  // alone does not make a name an IP.
  const bool answer = info.has_ip_ref() && !info.get_component_name().empty() && is_maker(info.get_author());
  m_cache.insert(name, answer);
  return answer;
}
