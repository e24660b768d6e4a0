// CUT_PLL_UTIL: typed access, parameter records, counters, ports and output clocks, modes and
// feature queries, and the period, frequency and phase formulas.
#include "cut_pll_util.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "atomkit/core/cut_load.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_attr_bounds.h"

using platform::cut_pll::cga;

namespace {

// The condition text is passed by hand, so it stays "atom != 0" even where the caller's parameter
// is called pll, as in the record setters below.
void check_atom(const CDB_ATOM_NODE* atom) { CUT_PLL_CHECK(atom != nullptr, "atom != 0"); }
void check_pll(const CDB_ATOM_NODE* pll) { CUT_PLL_CHECK(pll != nullptr, "pll != 0"); }
// The null check has to come first, because the second check dereferences the atom.
void check_is_pll(const CDB_ATOM_NODE* atom) {
  check_atom(atom);
  CUT_PLL_CHECK(atom->is_pll(), "The atom being passed to this function must be a PLL");
}

// A value the PLL does not hold (a netlist file holds what it holds; a value that is not kept in
// files it never holds): the atom is reported, naming the attribute, and the getter answers as for
// a value never set, `fallback`.
template <class E>
void report_missing(const CDB_ATOM_NODE* atom, E id, const std::string& what, const char* fallback) {
  // `what` is put straight in front of the attribute's name and so carries its own trailing space:
  // "element 3 of " gives "it holds no element 3 of <name>; it is taken as 0". The kind comes from
  // the enum type E, which matters because one number may name attributes of several kinds.
  cut_post_atom_not_supported(atom, "it holds no " + what + platform::cga_id_to_debug_name(platform::cga_kind_of<E>, id) +
                                        "; it is taken as " + fallback);
}

// An int of 64 bits as a 32-bit time: CDB_ILLEGAL_TSM_DELAY when it does not fit (or is that value).
int as_time(__int128 value) {
  // The sentinel serves as the exclusive lower bound and is itself an int, so whatever passes this
  // test fits the cast below. INT_MAX passes; INT_MAX + 1 becomes CDB_ILLEGAL_TSM_DELAY. Callers
  // hand over the unrounded 128-bit result and need no range test of their own.
  if (value <= CDB_ILLEGAL_TSM_DELAY || value > INT_MAX) return CDB_ILLEGAL_TSM_DELAY;
  return static_cast<int>(value);
}

}  // namespace

// ---- typed access --------------------------------------------------------------------------------

bool CUT_PLL_UTIL::get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) {
  // The initial value is the answer for a missing attribute and must agree with the fallback text
  // given to report_missing. The other typed getters follow the same pattern.
  check_atom(atom);
  bool value = false;
  if (!cga()->get_bool_data(atom, id, &value)) report_missing(atom, id, "", "false");
  return value;
}

// A failed write is an internal error, while a failed read is only reported against the atom. The
// write happens inside the condition of CUT_PLL_CHECK, which evaluates it exactly once; were the
// macro ever changed to skip its condition, the setters would stop storing.
void CUT_PLL_UTIL::set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) {
  check_atom(atom);
  CUT_PLL_CHECK(cga()->set_bool_data(atom, id, value), "Failed setting CGA bool data for PLL atom");
}

int CUT_PLL_UTIL::get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) {
  check_atom(atom);
  int value = 0;
  if (!cga()->get_int_data(atom, id, &value)) report_missing(atom, id, "", "0");
  return value;
}

void CUT_PLL_UTIL::set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) {
  check_atom(atom);
  CUT_PLL_CHECK(cga()->set_int_data(atom, id, value), "Failed setting CGA int data for PLL atom");
}

// The one typed setter that hands the interface's answer back instead of checking it: a family
// without the attribute is no error here, and the caller decides what false means.
bool CUT_PLL_UTIL::set_delay_data_if_cga_variable_exists(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) {
  check_atom(atom);
  return cga()->set_int_data(atom, id, value);
}

unsigned CUT_PLL_UTIL::get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) {
  check_atom(atom);
  unsigned value = 0;
  if (!cga()->get_uint_data(atom, id, &value)) report_missing(atom, id, "", "0");
  return value;
}

// A negative index is caught before the cast, since -1 as unsigned would ask for element
// 4294967295. Thanks to the short circuit the interface never sees it; the atom is reported and 0
// returned, just as for an index the interface refuses.
int CUT_PLL_UTIL::get_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, int index) {
  check_atom(atom);
  int value = 0;
  // The index may come from the atom itself (its primary clock): a netlist file may name any.
  if (index < 0 || !cga()->get_int_vec_data(atom, id, static_cast<unsigned>(index), &value))
    report_missing(atom, id, "element " + std::to_string(index) + " of ", "0");
  return value;
}

// A vector the atom does not hold counts as empty, so a loop up to this size runs zero times,
// after the report.
int CUT_PLL_UTIL::get_int_vec_size(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id) {
  check_atom(atom);
  unsigned size = 0;
  if (!cga()->size_of_int_vec(atom, id, &size)) report_missing(atom, id, "", "empty");
  return static_cast<int>(size);
}

// Stricter than the getter: a negative index is an internal error here, because the index of a
// write is the caller's own and not something read from a netlist file.
void CUT_PLL_UTIL::set_int_vec_data(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, int index, int value) {
  check_atom(atom);
  CUT_PLL_CHECK(index >= 0 && cga()->set_int_vec_data(atom, id, static_cast<unsigned>(index), value),
                "Failed setting CGA int_vec data for PLL atom");
}

void CUT_PLL_UTIL::get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, std::string* value) {
  check_atom(atom);
  CUT_PLL_CHECK(value != nullptr, "value != 0");
  if (!cga()->get_string_data(atom, id, value)) {
    // The caller's string may still hold an earlier value. It is cleared so that what the caller
    // sees agrees with the "empty" in the report.
    value->clear();
    report_missing(atom, id, "", "empty");
  }
}

void CUT_PLL_UTIL::set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, const std::string& value) {
  check_atom(atom);
  CUT_PLL_CHECK(cga()->set_string_data(atom, id, value), "Failed setting CGA string data for PLL atom");
}

// Only the record is at hand, with no atom to report against, so a null record or an id it does
// not know is an internal error rather than a reported fallback. The three readers after this one
// keep the same rule.
int CUT_PLL_UTIL::get_pll_external_parameters_int_data(const CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, int id) {
  int value = 0;
  CUT_PLL_CHECK(ep != nullptr && ep->get_int_data(id, &value), "Failed getting CGA int data from PLL external parameters object");
  return value;
}

// The index goes to the record as it is, sign included; a refusal by the record ends in the check.
int CUT_PLL_UTIL::get_pll_external_parameters_int_vec_data(const CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, int id, int index) {
  int value = 0;
  CUT_PLL_CHECK(ep != nullptr && ep->get_int_vec_data(id, index, &value),
                "Failed getting CGA int vec data from PLL external parameters object");
  return value;
}

int CUT_PLL_UTIL::get_pll_internal_parameters_int_data(const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, int id) {
  int value = 0;
  CUT_PLL_CHECK(ip != nullptr && ip->get_int_data(id, &value), "Failed getting CGA int data from PLL internal parameters object");
  return value;
}

int CUT_PLL_UTIL::get_pll_internal_parameters_int_vec_data(const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, int id, int index) {
  int value = 0;
  CUT_PLL_CHECK(ip != nullptr && ip->get_int_vec_data(id, index, &value),
                "Failed getting CGA int vec data from PLL internal parameters object");
  return value;
}

// ---- named items ---------------------------------------------------------------------------------

#define CUT_PLL_BOOL_GETTER(name, id) \
  bool CUT_PLL_UTIL::name(const CDB_ATOM_NODE* pll) { return get_bool_data(pll, static_cast<CGA_BOOL_DATA_ENUM>(id)); }
// The generated setters go through the checked typed setters, so a family that lacks the attribute
// raises an internal error on write, while the matching getter reports the atom and answers false
// or 0.
#define CUT_PLL_BOOL_SETTER(name, id) \
  void CUT_PLL_UTIL::name(CDB_ATOM_NODE* pll, bool value) { set_bool_data(pll, static_cast<CGA_BOOL_DATA_ENUM>(id), value); }
// The number is cast to the enum of the macro's own kind. Using the BOOL macro for an int item
// would compile just as well and reach a different attribute.
#define CUT_PLL_INT_GETTER(name, id) \
  int CUT_PLL_UTIL::name(const CDB_ATOM_NODE* pll) { return get_int_data(pll, static_cast<CGA_INT_DATA_ENUM>(id)); }
#define CUT_PLL_INT_SETTER(name, id) \
  void CUT_PLL_UTIL::name(CDB_ATOM_NODE* pll, int value) { set_int_data(pll, static_cast<CGA_INT_DATA_ENUM>(id), value); }
// Writes whose success is not checked.
#define CUT_PLL_INT_SETTER_UNCHECKED(name, id)                                       \
  void CUT_PLL_UTIL::name(CDB_ATOM_NODE* pll, int value) {                           \
    check_atom(pll);                                                                 \
    cga()->set_int_data(pll, static_cast<CGA_INT_DATA_ENUM>(id), value);             \
  }

// A getter and its setter must carry the same number. Numbers are unique only within a kind: 128
// is boost_bandwidth_setting as a bool and primary_clock as an int, and 124 to 127 appear here as
// bools and again as int items in the port counts further down. For the items with an unchecked
// setter, a write the interface refuses goes unnoticed until the getter reports the value missing
// and answers 0.
CUT_PLL_BOOL_GETTER(use_vco_bypass, 80)
CUT_PLL_BOOL_SETTER(set_use_vco_bypass, 80)
CUT_PLL_BOOL_SETTER(set_user_specified_as_advanced, 114)
CUT_PLL_BOOL_GETTER(get_qualify_conf_done, 115)
CUT_PLL_BOOL_GETTER(enable_switch_over_counter, 116)
CUT_PLL_BOOL_GETTER(get_gate_lock_signal, 117)
CUT_PLL_BOOL_GETTER(get_switch_over_on_lossclk, 119)
CUT_PLL_BOOL_GETTER(get_switch_over_on_gated_lock, 120)
CUT_PLL_BOOL_GETTER(is_configuration_final, 124)
CUT_PLL_BOOL_SETTER(set_configuration_final, 124)
CUT_PLL_BOOL_GETTER(allow_common_rx_tx, 125)
CUT_PLL_BOOL_GETTER(allow_skip_vco, 126)
CUT_PLL_BOOL_GETTER(use_dc_coupling, 127)
CUT_PLL_BOOL_SETTER(set_use_dc_coupling, 127)
CUT_PLL_BOOL_GETTER(boost_bandwidth_setting, 128)
CUT_PLL_BOOL_SETTER(set_boost_bandwidth_setting, 128)
CUT_PLL_INT_GETTER(get_primary_clock, 128)
CUT_PLL_INT_SETTER(set_primary_clock, 128)
CUT_PLL_INT_GETTER(get_glocked_counter, 129)
CUT_PLL_INT_GETTER(get_lock_high, 130)
CUT_PLL_INT_GETTER(get_lock_low, 131)
CUT_PLL_INT_GETTER(get_valid_lock_multiplier, 132)
CUT_PLL_INT_SETTER(set_valid_lock_multiplier, 132)
CUT_PLL_INT_GETTER(get_invalid_lock_multiplier, 133)
CUT_PLL_INT_SETTER(set_invalid_lock_multiplier, 133)
CUT_PLL_INT_GETTER(get_switch_over_counter, 134)
CUT_PLL_INT_GETTER(get_feedback_source, 135)
CUT_PLL_INT_GETTER(get_min_pfd_period, 136)
CUT_PLL_INT_SETTER_UNCHECKED(set_min_pfd_period, 136)
CUT_PLL_INT_GETTER(get_max_pfd_period, 137)
CUT_PLL_INT_SETTER_UNCHECKED(set_max_pfd_period, 137)
CUT_PLL_INT_GETTER(get_min_vco_period, 138)
CUT_PLL_INT_SETTER_UNCHECKED(set_min_vco_period, 138)
CUT_PLL_INT_GETTER(get_max_vco_period, 139)
CUT_PLL_INT_SETTER_UNCHECKED(set_max_vco_period, 139)
CUT_PLL_INT_GETTER(get_center_vco_period, 140)
CUT_PLL_INT_SETTER_UNCHECKED(set_center_vco_period, 140)
CUT_PLL_INT_GETTER(get_min_lock_period, 141)
CUT_PLL_INT_SETTER(set_min_lock_period, 141)
CUT_PLL_INT_GETTER(get_max_lock_period, 142)
CUT_PLL_INT_SETTER(set_max_lock_period, 142)
CUT_PLL_INT_GETTER(get_compensation_delay_chain, 143)
CUT_PLL_INT_SETTER(set_compensation_delay_chain, 143)
CUT_PLL_INT_GETTER(get_pll_clock_offset, 144)
CUT_PLL_INT_SETTER(set_pll_clock_offset, 144)
CUT_PLL_INT_GETTER(get_test_input_comp_delay, 377)
CUT_PLL_INT_SETTER(set_test_input_comp_delay, 377)
CUT_PLL_INT_GETTER(get_test_feedback_comp_delay, 378)
CUT_PLL_INT_SETTER(set_test_feedback_comp_delay, 378)

bool CUT_PLL_UTIL::is_user_specified_as_advanced(const CDB_ATOM_NODE* pll) {
  // The interface is asked directly instead of through get_bool_data, because a missing flag has a
  // meaning here and must not be reported. A null atom skips the query and is caught by check_atom
  // below. With the flag missing, a user M of 12 answers true and an M of 0 answers false.
  bool value = false;
  if (pll != nullptr && cga()->get_bool_data(pll, static_cast<CGA_BOOL_DATA_ENUM>(114), &value)) return value;
  check_atom(pll);
  // Without the flag, advanced parameters are those with an M count of their own.
  return get_user_internal_parameters(pll).get_m() > 0;
}

// The index is the number of the input clock. The formulas below read these periods as
// picoseconds, and a missing element arrives there as 0 after a report.
int CUT_PLL_UTIL::get_inclk_input_period(const CDB_ATOM_NODE* pll, int index) {
  return get_int_vec_data(pll, static_cast<CGA_INT_VEC_DATA_ENUM>(2), index);
}

void CUT_PLL_UTIL::set_inclk_input_period(CDB_ATOM_NODE* pll, int index, int period) {
  set_int_vec_data(pll, static_cast<CGA_INT_VEC_DATA_ENUM>(2), index, period);
}

void CUT_PLL_UTIL::get_scan_chain_mif_file(const CDB_ATOM_NODE* pll, std::string* file) {
  get_string_data(pll, static_cast<CGA_STRING_DATA_ENUM>(3), file);
}

// The string comes by pointer and is dereferenced right after, so null has to be stopped here.
void CUT_PLL_UTIL::set_scan_chain_mif_file(CDB_ATOM_NODE* pll, const std::string* file) {
  CUT_PLL_CHECK(file != nullptr, "file != 0");
  set_string_data(pll, static_cast<CGA_STRING_DATA_ENUM>(3), *file);
}

// ---- parameter records, type and compensated clock -----------------------------------------------

namespace {

// Reading never creates records: an atom without them answers from the shared default object. A
// reference taken at that point keeps naming the default, so fetch it again after any setter has
// given the atom records of its own.
const CDB_ATOM_PLL_PARAMETERS& records_of(const CDB_ATOM_NODE* pll) {
  check_atom(pll);
  const CDB_ATOM_PLL_PARAMETERS* records = pll->get_pll_parameters();
  return records != nullptr ? *records : cdb_default_pll_parameters();
}

}  // namespace

// The "real" internal record is the one that the period, frequency and phase formulas below
// compute from. The "user" record is consulted for the advanced-parameters question, so a change
// to one does not show in the other.
const CDB_ATOM_PLL_INTERNAL_PARAMETERS& CUT_PLL_UTIL::get_real_internal_parameters(const CDB_ATOM_NODE* pll) {
  return records_of(pll).real_internal;
}
const CDB_ATOM_PLL_INTERNAL_PARAMETERS& CUT_PLL_UTIL::get_user_internal_parameters(const CDB_ATOM_NODE* pll) {
  return records_of(pll).user_internal;
}
const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& CUT_PLL_UTIL::get_real_external_parameters(const CDB_ATOM_NODE* pll) {
  return records_of(pll).real_external;
}
const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& CUT_PLL_UTIL::get_user_external_parameters(const CDB_ATOM_NODE* pll) {
  return records_of(pll).user_external;
}

// The whole record is replaced. To change a single item, copy the current record, edit the copy
// and set it back; starting from a fresh record would lose the other items.
void CUT_PLL_UTIL::set_real_internal_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip) {
  check_atom(pll);
  pll->ensure_pll_parameters().real_internal = ip;
}
void CUT_PLL_UTIL::set_user_internal_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip) {
  check_atom(pll);
  pll->ensure_pll_parameters().user_internal = ip;
}
void CUT_PLL_UTIL::set_real_external_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep) {
  check_atom(pll);
  pll->ensure_pll_parameters().real_external = ep;
}
void CUT_PLL_UTIL::set_user_external_parameters(CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep) {
  check_atom(pll);
  pll->ensure_pll_parameters().user_external = ep;
}

// A null atom or one without records answers INVALID without raising an error, unlike the setter.
// The load-time table at the end of the file passes this answer on.
CDB_PLL_TYPE_ENUM CUT_PLL_UTIL::get_pll_type(const CDB_ATOM_NODE* pll) {
  if (pll == nullptr || pll->get_pll_parameters() == nullptr) return CDB_PLL_TYPE_INVALID;
  return static_cast<CDB_PLL_TYPE_ENUM>(pll->get_pll_parameters()->pll_type);
}

void CUT_PLL_UTIL::set_pll_type(CDB_ATOM_NODE* pll, CDB_PLL_TYPE_ENUM type) {
  check_atom(pll);
  // INVALID is allowed, so a type can be taken back; CDB_PLL_TYPE_MAX is one past the last
  // accepted value. The check stands before ensure_pll_parameters so that a bad type is noticed
  // before the records are touched.
  CUT_PLL_CHECK(type >= CDB_PLL_TYPE_INVALID && type < CDB_PLL_TYPE_MAX, "type >= CDB_PLL_TYPE_INVALID && type < CDB_PLL_TYPE_MAX");
  pll->ensure_pll_parameters().pll_type = type;
}

// The id is ignored: an atom has a single stored type, and both accessors work on it whatever id
// is given.
CDB_PLL_TYPE_ENUM CUT_PLL_UTIL::get_pll_type_data(const CDB_ATOM_NODE* pll, int /*id*/) { return get_pll_type(pll); }
void CUT_PLL_UTIL::set_pll_type_data(CDB_ATOM_NODE* pll, int /*id*/, CDB_PLL_TYPE_ENUM type) { set_pll_type(pll, type); }
CDB_PLL_TYPE_ENUM CUT_PLL_UTIL::get_reconfig_type(const CDB_ATOM_NODE* /*pll*/) { return CDB_PLL_TYPE_INVALID; }

// -1 stands for no compensated clock and is also the answer without records. The setter accepts -1
// too, so the result of this getter can be written back unchanged.
int CUT_PLL_UTIL::get_compensate_clock(const CDB_ATOM_NODE* pll) {
  if (pll == nullptr || pll->get_pll_parameters() == nullptr) return -1;
  return pll->get_pll_parameters()->compensate_clock;
}

void CUT_PLL_UTIL::set_compensate_clock(CDB_ATOM_NODE* pll, int clock_type) {
  check_atom(pll);
  CUT_PLL_CHECK(clock_type >= -1 && clock_type < CDB_PLL_CLOCK_TYPE_MAX, "clock_type >= -1 && clock_type < CDB_PLL_CLOCK_TYPE_MAX");
  pll->ensure_pll_parameters().compensate_clock = clock_type;
}

// These accessors hold no state: the getters answer -1 for any atom and the setters drop their
// value, so a set followed by a get still gives -1.
int CUT_PLL_UTIL::get_pll_clock_type_data(const CDB_ATOM_NODE* /*pll*/, int /*id*/) { return -1; }
void CUT_PLL_UTIL::set_pll_clock_type_data(CDB_ATOM_NODE* /*pll*/, int /*id*/, int /*clock_type*/) {}
int CUT_PLL_UTIL::get_rx_outclock_resource(const CDB_ATOM_NODE* /*pll*/) { return -1; }
void CUT_PLL_UTIL::set_rx_outclock_resource(CDB_ATOM_NODE* /*pll*/, int /*clock_type*/) {}
int CUT_PLL_UTIL::get_pll_switch_over_type_data(const CDB_ATOM_NODE* /*pll*/, int /*id*/) { return -1; }
void CUT_PLL_UTIL::set_pll_switch_over_type_data(CDB_ATOM_NODE* /*pll*/, int /*id*/, int /*value*/) {}

std::string CUT_PLL_UTIL::get_pll_type_user_name(const CDB_ATOM_NODE* pll, CDB_PLL_TYPE_ENUM /*type*/) {
  check_pll(pll);
  return std::string();
}

// ---- counters ------------------------------------------------------------------------------------

std::int64_t CUT_PLL_UTIL::get_counter_total_count(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter) {
  // M and N are kept as one count each, while an output counter is kept as a high and a low count.
  // The high count is widened before the addition, so two counts near INT_MAX add up without
  // overflow.
  if (counter == CDB_PLL_COUNTER_TYPE_M) return ip.get_m();
  if (counter == CDB_PLL_COUNTER_TYPE_N) return ip.get_n();
  return static_cast<std::int64_t>(ip.get_counter_high(counter)) + ip.get_counter_low(counter);
}

// (For M and N the total is the record's 32-bit count, so both halves fit an int.)
int CUT_PLL_UTIL::get_counter_high(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter) {
  if (counter != CDB_PLL_COUNTER_TYPE_M && counter != CDB_PLL_COUNTER_TYPE_N) return ip.get_counter_high(counter);
  const std::int64_t total = get_counter_total_count(ip, counter);
  // The high half takes the odd cycle: a total of 7 gives 4 here and 3 from get_counter_low, a
  // total of 8 gives 4 and 4. A total of 1 or less has no halves, and both functions answer 0.
  // Change the two together, or high plus low no longer equals the total.
  return total <= 1 ? 0 : static_cast<int>(total - total / 2);
}

int CUT_PLL_UTIL::get_counter_low(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter) {
  if (counter != CDB_PLL_COUNTER_TYPE_M && counter != CDB_PLL_COUNTER_TYPE_N) return ip.get_counter_low(counter);
  const std::int64_t total = get_counter_total_count(ip, counter);
  // The rounded-down half, which complements get_counter_high: 7 gives 3.
  return total <= 1 ? 0 : static_cast<int>(total / 2);
}

int CUT_PLL_UTIL::get_counter_mode(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter) {
  if (counter != CDB_PLL_COUNTER_TYPE_M && counter != CDB_PLL_COUNTER_TYPE_N) return ip.get_counter_mode(counter);
  // A total of 1 must be tested before the halves are compared: both halves are 0 then, and the
  // comparison would call it EVEN. Otherwise 8 splits into 4 and 4 and is EVEN, 7 into 4 and 3 and
  // is ODD.
  if (get_counter_total_count(ip, counter) == 1) return CDB_PLL_COUNTER_MODE_BYPASS;
  return get_counter_high(ip, counter) == get_counter_low(ip, counter) ? CDB_PLL_COUNTER_MODE_EVEN : CDB_PLL_COUNTER_MODE_ODD;
}

int CUT_PLL_UTIL::get_counter_spread_count(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, int counter) {
  // The second counts M2 and N2 matter only while the record's ss is above 0; otherwise the answer
  // is 0 whatever they hold. Counters other than M and N have no spread count, and asking for one
  // is an internal error.
  if (counter == CDB_PLL_COUNTER_TYPE_M) return ip.get_ss() > 0 ? ip.get_m2() : 0;
  if (counter == CDB_PLL_COUNTER_TYPE_N) return ip.get_ss() > 0 ? ip.get_n2() : 0;
  CUT_PLL_CHECK(false, "spread_count not supported for given counter");
  return 0;
}

int CUT_PLL_UTIL::get_loop_divider(const CDB_ATOM_NODE* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip) {
  check_pll(pll);
  CUT_PLL_CHECK(ip != nullptr, "ip != 0");
  // The product is formed in 64 bits and narrowed only after the range test. Post-scale 2 with M
  // 32 gives 64; 65536 with 32768 gives 2147483648, one more than an int holds, so it is reported
  // and answered as -1. get_spe_variation uses the 64-bit helper directly and has no such limit.
  const std::int64_t divider = platform::cut_pll::loop_divider(*ip);
  if (divider >= INT_MIN && divider <= INT_MAX) return static_cast<int>(divider);
  cut_post_atom_not_supported(pll, "its loop divider " + std::to_string(divider) + " (VCO post-scale " +
                                       std::to_string(ip->get_vco_post_scale()) + " times M " +
                                       std::to_string(ip->get_m()) +
                                       ") does not fit 32 bits; it is taken as -1");
  return -1;
}

// The answer is C0 for any PLL; the atom is only checked for null.
CDB_PLL_COUNTER_TYPE_ENUM CUT_PLL_UTIL::get_first_output_counter(const CDB_ATOM_NODE* pll) {
  check_pll(pll);
  return CDB_PLL_COUNTER_TYPE_C0;
}

CDB_PLL_COUNTER_TYPE_ENUM CUT_PLL_UTIL::get_last_output_counter(const CDB_ATOM_NODE* pll) {
  check_pll(pll);
  // A netlist file may give a PLL a primitive without clk outputs (an IO PLL's outputs are of
  // another port) or with more of them than there are output counters: reported, and answered as
  // no counter or as the last counter there is.
  const int counters = get_output_port_size(pll, DB_CLOCK_OUT);
  // Five clk outputs give C0 + 4, that is C4. With none, the sum falls just below C0, so the next
  // line tests the count as well as the upper end. The count is the port width of the primitive,
  // not the attribute that get_num_of_clk prefers.
  const int last = CDB_PLL_COUNTER_TYPE_C0 + counters - 1;
  if (counters > 0 && last <= CDB_PLL_COUNTER_TYPE_C9) return static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(last);
  cut_post_atom_not_supported(pll, "its primitive " + std::to_string(pll->get_wysiwyg_type()) + " has " +
                                       std::to_string(counters) + " clk outputs, not 1 .. " +
                                       std::to_string(CDB_PLL_COUNTER_TYPE_C9 - CDB_PLL_COUNTER_TYPE_C0 + 1) +
                                       "; its last output counter is taken as " + (counters > 0 ? "C9" : "none"));
  return counters > 0 ? CDB_PLL_COUNTER_TYPE_C9 : CDB_PLL_COUNTER_TYPE_INVALID;
}

namespace {
// INVALID is tested on its own first so that it is reported under its own text. Past these checks
// a counter lies in BEGIN up to but not including END, the range in which the cascade steps below
// move by one.
void check_counter(int counter) {
  CUT_PLL_CHECK(counter != CDB_PLL_COUNTER_TYPE_INVALID, "counter != CDB_PLL_COUNTER_TYPE_INVALID");
  CUT_PLL_CHECK(counter >= CDB_PLL_COUNTER_TYPE_BEGIN, "counter >= CDB_PLL_COUNTER_TYPE_BEGIN");
  CUT_PLL_CHECK(counter < CDB_PLL_COUNTER_TYPE_END, "counter < CDB_PLL_COUNTER_TYPE_END");
}
}  // namespace

// Cascade order is the numeric order of the enum. The last counter has no successor and answers
// INVALID, which must not be fed back in, since check_counter refuses it.
CDB_PLL_COUNTER_TYPE_ENUM CUT_PLL_UTIL::get_next_casc_counter(int counter) {
  check_counter(counter);
  return counter + 1 >= CDB_PLL_COUNTER_TYPE_END ? CDB_PLL_COUNTER_TYPE_INVALID : static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(counter + 1);
}

// The mirror of get_next_casc_counter: the counter at BEGIN answers INVALID. The cascade walk in
// output_division stops at BEGIN by itself and so never receives that answer.
CDB_PLL_COUNTER_TYPE_ENUM CUT_PLL_UTIL::get_previous_casc_counter(int counter) {
  check_counter(counter);
  return counter - 1 < CDB_PLL_COUNTER_TYPE_BEGIN ? CDB_PLL_COUNTER_TYPE_INVALID : static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(counter - 1);
}

// ---- six-entry tables ----------------------------------------------------------------------------

namespace {

using SIX = int[6];
// The parameter is a reference to an array of exactly six ints, so a table of another length does
// not compile. The index check guards the access that follows.
int six_entry(const SIX& table, int index) {
  CUT_PLL_CHECK(index >= 0 && index < 6, "index >= 0 && index < 6");
  return table[index];
}

constexpr SIX k_clock_types = {0, 1, 2, 3, 4, 0};
constexpr SIX k_counter_types = {10, 11, 12, 13, 14, 0};
constexpr SIX k_counter_high = {968, 990, 1035, 1078, 1098, 1114};
constexpr SIX k_counter_low = {970, 992, 1037, 1080, 1100, 0};
constexpr SIX k_counter_use_casc_in = {84679, -1, -1, -1, -1, 0};
// Shared by all the parameter lookups below that have no number of their own: indexes 0 to 4
// answer -1, index 5 answers 0.
constexpr SIX k_none = {-1, -1, -1, -1, -1, 0};

}  // namespace

// These lookups differ only in their table; the index range is checked in six_entry, so a new one
// needs no check of its own.
int CUT_PLL_UTIL::get_pll_clock_type_enum(int index) { return six_entry(k_clock_types, index); }
int CUT_PLL_UTIL::get_pll_counter_type_enum(int index) { return six_entry(k_counter_types, index); }
int CUT_PLL_UTIL::get_pll_wys_param_counter_high_enum(int index) { return six_entry(k_counter_high, index); }
int CUT_PLL_UTIL::get_pll_wys_param_counter_low_enum(int index) { return six_entry(k_counter_low, index); }
int CUT_PLL_UTIL::get_pll_wys_param_counter_use_casc_in_enum(int index) { return six_entry(k_counter_use_casc_in, index); }
int CUT_PLL_UTIL::get_pll_wys_param_clk_counter_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_clk_divide_by_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_clk_duty_cycle_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_clk_multiply_by_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_clk_phase_shift_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_clk_use_even_counter_mode_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_clk_use_even_counter_value_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_counter_initial_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_counter_mode_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_counter_ph_enum(int index) { return six_entry(k_none, index); }
int CUT_PLL_UTIL::get_pll_wys_param_counter_test_source_enum(int index) { return six_entry(k_none, index); }

// ---- ports, clocks and names ---------------------------------------------------------------------

int CUT_PLL_UTIL::get_input_port_size(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  check_is_pll(atom);
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1);
  // An entry counts only when it is of the very port asked for. A missing entry or one of another
  // port means the primitive lacks the port, and its size is 0, which the queries below read as
  // "not supported".
  return map != nullptr && map->port_type == port ? static_cast<int>(map->width) : 0;
}

int CUT_PLL_UTIL::get_output_port_size(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  check_is_pll(atom);
  const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1);
  return map != nullptr && map->port_type == port ? static_cast<int>(map->width) : 0;
}

namespace {

// The port count: the attribute when the atom has it, else the primitive's port width. A count
// beyond the terms a port can have (a netlist file may hold any) is reported, and the primitive's
// width stands for it, so no walk over the ports runs past them.
int port_count(const CDB_ATOM_NODE* pll, int item, int fallback) {
  // The caller works out the fallback from the primitive before this call, so it is checked even
  // when the attribute wins in the end.
  CUT_PLL_CHECK(fallback >= 0, "retval >= 0");
  const auto id = static_cast<CGA_INT_DATA_ENUM>(item);
  int value = 0;
  // The interface is asked directly because an atom without the attribute is normal here: the
  // primitive's width answers silently. Only a count that is present but negative or above the
  // limit is reported, for example -1, and then the same width stands in.
  if (!cga()->get_int_data(pll, id, &value)) return fallback;
  constexpr int k_most = static_cast<int>(platform::CDB_PORT_BITS_MAX);
  if (value >= 0 && value <= k_most) return value;
  cut_post_atom_not_supported(pll, "its " + platform::cga_id_to_debug_name(platform::CGA_KIND_INT, item) + " " +
                                       std::to_string(value) + " lies outside 0 .. " + std::to_string(k_most) +
                                       "; the primitive's " + std::to_string(fallback) + " is taken");
  return fallback;
}

}  // namespace

int CUT_PLL_UTIL::get_num_of_inclk(const CDB_ATOM_NODE* pll) {
  check_is_pll(pll);
  // The attribute, when present and in range, wins over the port width. The neighbouring count
  // functions differ only in the attribute number and the port.
  return port_count(pll, 123, get_input_port_size(pll, DB_CLOCK));
}

int CUT_PLL_UTIL::get_num_of_clk(const CDB_ATOM_NODE* pll) {
  check_atom(pll);
  // This count, unlike its neighbours, also admits atoms of the HSSI PLL kind, hence its own check
  // in place of check_is_pll.
  CUT_PLL_CHECK(pll->is_pll() || pll->has_kind(CDB_KIND_HSSI_PLL), "The atom being passed to this function must be a PLL or HSSI PLL");
  return port_count(pll, 124, get_output_port_size(pll, DB_CLOCK_OUT));
}

int CUT_PLL_UTIL::get_num_of_extclk(const CDB_ATOM_NODE* pll) {
  check_is_pll(pll);
  return port_count(pll, 125, get_output_port_size(pll, DB_EXTCLK));
}

int CUT_PLL_UTIL::get_num_of_clkbad(const CDB_ATOM_NODE* pll) {
  check_is_pll(pll);
  return port_count(pll, 126, get_output_port_size(pll, DB_CLKBAD));
}

int CUT_PLL_UTIL::get_num_of_clks_supported(const CDB_ATOM_NODE* /*pll*/) { return 0; }

namespace {

std::string port_name(const CVE_DODIWYG_PORT_MAP* map, int index) {
  if (map == nullptr) return std::string();
  // A port of one bit is named without an index, so -1 is acceptable for it; a wider port needs a
  // real index. A port "clk" ten wide with index 2 gives "clk[2]", one bit wide just "clk". A port
  // the primitive lacks gives an empty name.
  if (map->width <= 1) return map->name;
  CUT_PLL_CHECK(index != -1, "index != -1");
  return std::string(map->name) + "[" + std::to_string(static_cast<unsigned>(index)) + "]";
}

}  // namespace

std::string CUT_PLL_UTIL::get_input_port_wysiwyg_name(const CDB_ATOM_NODE* pll, DB_INPUT_PORT_TYPE port, int index) {
  check_is_pll(pll);
  return port_name(WYS_INFO::get_input_port_map_value(pll->get_wysiwyg_type(), port, 1), index);
}

std::string CUT_PLL_UTIL::get_output_port_wysiwyg_name(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index) {
  check_is_pll(pll);
  return port_name(WYS_INFO::get_output_port_map_value(pll->get_wysiwyg_type(), port, 1), index);
}

// Answers the clk port for any PLL, so callers that go through this function look for external
// clocks among the clk outputs.
DB_OUTPUT_PORT_TYPE CUT_PLL_UTIL::get_extclk_port_type(const CDB_ATOM_NODE* /*pll*/) { return DB_CLOCK_OUT; }

// Clock types of clk outputs are the index itself, which relies on those enumerators starting at
// 0; extclk index 2 gives EXTCLK0 + 2. Negative indexes fail the checks too, although the message
// texts quote only the upper bound. Any other port is an internal error.
int CUT_PLL_UTIL::get_output_clock_type(const CDB_ATOM_NODE* /*pll*/, DB_OUTPUT_PORT_TYPE port, int index) {
  if (port == DB_CLOCK_OUT) {
    CUT_PLL_CHECK(index >= 0 && index < 10, "index < 10");
    return index;
  }
  if (port == DB_EXTCLK) {
    CUT_PLL_CHECK(index >= 0 && index < 4, "index < 4");
    return CDB_PLL_CLOCK_TYPE_EXTCLK0 + index;
  }
  CUT_PLL_CHECK(false, "Invalid output port type for output clock");
  return CDB_PLL_CLOCK_TYPE_INVALID;
}

const char* CUT_PLL_UTIL::get_clock_port_name(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index) {
  // The sclkout and enable ports must be dealt with before get_output_clock_type is called, since
  // that function knows only clk and extclk and treats the rest as an internal error. The index
  // plays no part for the enable ports.
  if (port == DB_SCLKOUT) {
    CUT_PLL_CHECK(index == 0 || index == 1, "bad index for SCLKOUT");
    return index == 0 ? "sclkout0" : "sclkout1";
  }
  if (port == DB_ENABLE0) return "enable0";
  if (port == DB_ENABLE1) return "enable1";
  const int clock_type = get_output_clock_type(pll, port, index);
  CUT_PLL_CHECK(clock_type >= 0 && clock_type < CDB_PLL_CLOCK_TYPE_MAX, "clock_type >= 0 && clock_type < CDB_PLL_CLOCK_TYPE_MAX");
  return cdb_pll_clock_type_name(clock_type);
}

// Decided by the primitive alone: it says whether the port exists, not whether anything is
// connected to it.
bool CUT_PLL_UTIL::is_separate_enableout_supported(const CDB_ATOM_NODE* pll) {
  return get_output_port_size(pll, DB_ENABLE0) > 0;
}

bool CUT_PLL_UTIL::is_separate_sclkout_supported(const CDB_ATOM_NODE* pll) {
  return get_output_port_size(pll, DB_SCLKOUT) > 0;
}

bool CUT_PLL_UTIL::is_output_clock_used(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, int index) {
  check_is_pll(pll);
  // The terms are looked up by a 16-bit index. Without this bound 65536 would wrap to 0 and answer
  // for the wrong output.
  if (index < 0 || index > 0xFFFF) return false;
  const CDB_ATOM_OTERM* oterm = pll->get_output_term_by_type(port, static_cast<unsigned short>(index));
  if (oterm != nullptr && cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN)) return true;
  // A clk output with no connection of its own still counts as used when the sclkout of the same
  // index is connected. This holds only for the clk port and only on primitives that have sclkout
  // outputs; everything else is answered by the term looked up above.
  if (port != DB_CLOCK_OUT || !is_separate_sclkout_supported(pll)) return false;
  // There may be fewer sclkout than clk outputs: with two of them, clk index 3 has no partner and
  // is unused.
  if (index >= port_count(pll, 127, get_output_port_size(pll, DB_SCLKOUT))) return false;
  const CDB_ATOM_OTERM* sclkout = pll->get_output_term_by_type(DB_SCLKOUT, static_cast<unsigned short>(index));
  return sclkout != nullptr && cdb_is_connected(sclkout, CDB_TRAVERSE::FLATTEN);
}

void CUT_PLL_UTIL::get_used_output_clocks_list(const CDB_ATOM_NODE* pll, std::list<CUT_PLL_OUTPUT_CLOCK>* clocks) {
  CUT_PLL_CHECK(clocks != nullptr, "clocks != 0");
  check_atom(pll);
  CUT_PLL_CHECK(pll->is_pll(), "Bad atom type");
  // Earlier entries are dropped, so the list holds this PLL's outputs only, in rising index order.
  clocks->clear();
  // A PLL has clk[0 .. 9]: the outputs beyond, which a count of a netlist file may take in, have no
  // clock type and are not listed (reported).
  constexpr int k_clk_outputs = 10;
  const int count = get_num_of_clk(pll);
  if (count > k_clk_outputs) {
    cut_post_atom_not_supported(pll, "its clk output count " + std::to_string(count) + " is more than the " +
                                         std::to_string(k_clk_outputs) + " a PLL has; the outputs beyond are not listed");
  }
  // Both bounds are needed: a count of 12 is reported above and the walk still ends at index 9,
  // the last one get_output_clock_type accepts.
  for (int index = 0; index < count && index < k_clk_outputs; ++index) {
    if (is_output_clock_used(pll, DB_CLOCK_OUT, index)) {
      clocks->push_back({DB_CLOCK_OUT, static_cast<unsigned short>(index), nullptr});
    }
  }
}

namespace {

// Connected to a driver: neither open nor a constant tie.
bool is_driven(const CDB_ATOM_ITERM* term) { return term != nullptr && term->is_connected(false) && !term->is_constant(); }

}  // namespace

bool CUT_PLL_UTIL::is_input_clock_used(const CDB_ATOM_NODE* pll, int inclk_index) {
  // get_num_of_inclk checks that the atom is a PLL as part of this condition, before the term
  // lookup below dereferences it.
  CUT_PLL_CHECK(inclk_index >= 0 && inclk_index < get_num_of_inclk(pll), "inclk_index < CUT_PLL_UTIL::get_num_of_inclk(pll)");
  return is_driven(pll->get_input_term_by_type(DB_CLOCK, static_cast<unsigned short>(inclk_index)));
}

// Switch-over needs at least two driven clock inputs. Two driven inputs answer true; one driven
// and one tied to a constant answer false. The bound on the index keeps the 16-bit cast from
// wrapping.
bool CUT_PLL_UTIL::is_using_switch_over(const CDB_ATOM_NODE* pll) {
  int used = 0;
  for (int index = 0, n = get_num_of_inclk(pll); index < n && index <= 0xFFFF; ++index) {
    if (is_driven(pll->get_input_term_by_type(DB_CLOCK, static_cast<unsigned short>(index)))) ++used;
  }
  return used > 1;
}

// ---- mode, types, switches -----------------------------------------------------------------------

namespace {

// The order is also the priority: get_pll_mode returns the first mode whose bit is set. Bit 20,
// the one of CUT_PLL_MODE_4, is read as well by phase_counts, where it decides whether the M
// counter's phase is taken off; changing a mode can therefore change phase results.
constexpr std::pair<CUT_PLL_MODE_ENUM, int> k_mode_bits[] = {
    {CUT_PLL_MODE_1, 21}, {CUT_PLL_MODE_2, 18}, {CUT_PLL_MODE_3, 45}, {CUT_PLL_MODE_4, 20}};

}  // namespace

CUT_PLL_MODE_ENUM CUT_PLL_UTIL::get_pll_mode(const CDB_ATOM_NODE* pll) {
  check_atom(pll);
  for (const auto& [mode, bit] : k_mode_bits) {
    const auto b = static_cast<CDB_ATOM_BITS_ENUM>(bit);
    // Legality is asked first, so a bit this atom does not have is passed over rather than tested.
    if (pll->bit_is_legal(b) && pll->test_bit(b)) return mode;
  }
  return CUT_PLL_MODE_NONE;
}

void CUT_PLL_UTIL::set_pll_mode(CDB_ATOM_NODE* pll, CUT_PLL_MODE_ENUM mode) {
  CUT_PLL_CHECK(pll != nullptr, "pll_atom != 0");
  // Every mode bit is cleared before one is set, to keep at most one mode active. Going from
  // MODE_1 to MODE_3 with bit 21 left on would still read back as MODE_1, which comes earlier in
  // the table. A mode that is not in the table, such as NONE, leaves all four bits clear.
  for (const auto& [m, bit] : k_mode_bits) pll->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(bit), false);
  for (const auto& [m, bit] : k_mode_bits) {
    if (m == mode) pll->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(bit), true);
  }
}

int CUT_PLL_UTIL::get_number_of_lcell_comb_input(CVE_DODIWYG_TYPE type) {
  // The switch runs on the plain number because the cases are written as numbers. A primitive type
  // not listed is an internal error, so a new one has to be added here before it is asked about.
  switch (static_cast<int>(type)) {
    case 10011:
    case 10328:
    case 10363:
      return 6;
    case 10441:
      return 4;
    default:
      CUT_PLL_CHECK(false, "Bad wysiwyg type");
      return 0;
  }
}

// Only the listed types have an answer; any other, INVALID included, is an internal error. Callers
// therefore need to know the PLL type before asking.
int CUT_PLL_UTIL::get_number_of_remap_lut_inputs(CDB_PLL_TYPE_ENUM type) {
  switch (type) {
    case CDB_PLL_TYPE_ENHANCED:
      return 4;
    case CDB_PLL_TYPE_FAST:
    case CDB_PLL_TYPE_GPLL:
    case CDB_PLL_TYPE_MPLL:
      return 3;
    default:
      CUT_PLL_CHECK(false, "Unexpected PLL type");
      return 0;
  }
}

bool CUT_PLL_UTIL::is_high_speed_vco_allowed() {
  // The switch object is a function static: it is built on the first call and shared by all later
  // ones. Without the setting the answer is false.
  static platform::CFG_CACHED_BOOL s_allowed("pll_allow_high_speed_vco", false);
  return s_allowed.get();
}

bool CUT_PLL_UTIL::is_high_speed_vco_required(const CDB_ATOM_NODE* /*pll*/) {
  // Forcing has an effect only while the high-speed VCO is allowed as well, so both switches must
  // be on for a true answer. The PLL itself plays no part.
  if (!is_high_speed_vco_allowed()) return false;
  static platform::CFG_CACHED_BOOL s_forced("pll_force_high_speed_vco", false);
  return s_forced.get();
}

namespace {

// Whether the atom's type is the one registered under a name (a static row's enumerator or debug
// name, or a dynamic primitive's name), looked up on every call. The catalogue registers neither
// name these ask about: a name nothing registers is the type of no atom.
bool is_registered_type(CDB_ATOM_TYPE type, const char* name) {
  // `registered` is compared only after a successful lookup; on failure the short circuit answers
  // false.
  CDB_ATOM_TYPE registered{};
  return cdb_atom_type_from_name(name, &registered) && registered == type;
}

}  // namespace

bool CUT_PLL_UTIL::is_tennm_ph2_iopll(const CDB_ATOM_NODE* atom) {
  check_atom(atom);
  const CDB_ATOM_TYPE type = atom->get_atom_type();
  return is_registered_type(type, "TENNM_PH2_IOPLL") || is_registered_type(type, "NORVANESIXTEEN_IOPLL");
}

// Looked up on each call, unlike the two VCO switches above, which keep a static object.
bool CUT_PLL_UTIL::skip_set_pll_compensation_mode_to_lvds_check() {
  return static_cast<bool>(cfg_is_on("cut_skip_set_pll_compensation_mode_to_lvds_check", false));
}

// Each entry of the included list becomes a query that checks its PLL for null and answers false.
// The macro has to be defined before the include and is removed afterwards. A query that needs a
// real answer cannot keep its entry beside a body of its own, as the member would then be defined
// twice.
#define CUT_PLL_FEATURE_DECLARE(name)                   \
  bool CUT_PLL_UTIL::name(const CDB_ATOM_NODE* pll) {   \
    check_pll(pll);                                     \
    return false;                                       \
  }
#include "cut_pll_features.def"
#undef CUT_PLL_FEATURE_DECLARE

// The two int pointers are neither checked nor written, so callers must not read them after the
// false answer.
bool CUT_PLL_UTIL::uses_iqtxrxclk_compensation_path(const CDB_ATOM_NODE* pll, int* /*a*/, int* /*b*/) {
  check_pll(pll);
  return false;
}

// ---- not supported -------------------------------------------------------------------------------

int CUT_PLL_UTIL::get_pll_scan_chain_data(const CDB_ATOM_NODE* /*pll*/, int /*id*/) {
  // The accessors of this group must not be called: each raises an internal error, and the
  // returned 0 only completes the signature.
  CUT_PLL_CHECK(false, "dead code");
  return 0;
}
void CUT_PLL_UTIL::set_pll_scan_chain_data(CDB_ATOM_NODE* /*pll*/, int /*id*/, int /*value*/) { CUT_PLL_CHECK(false, "dead code"); }
int CUT_PLL_UTIL::get_scan_chain(const CDB_ATOM_NODE* /*pll*/) {
  CUT_PLL_CHECK(false, "dead code");
  return 0;
}
void CUT_PLL_UTIL::set_scan_chain(CDB_ATOM_NODE* /*pll*/, int /*value*/) { CUT_PLL_CHECK(false, "dead code"); }

void CUT_PLL_UTIL::change_clkout(CDB_ATOM_NODE* pll, int index, CDB_PLL_COUNTER_TYPE_ENUM counter) {
  check_is_pll(pll);
  CUT_PLL_CHECK(index >= 0 && index < 10, "index < 10");
  CUT_PLL_CHECK(counter >= CDB_PLL_COUNTER_TYPE_C0 && counter <= CDB_PLL_COUNTER_TYPE_C9,
                "counter >= CDB_PLL_COUNTER_TYPE_C0 && counter <= CDB_PLL_COUNTER_TYPE_C9");
  // Only the real internal record changes; the user's stays as it is. The period and phase
  // formulas look the counter up in the real record on every call, so they follow the new
  // assignment at once. The checks above keep the index within clk[0 .. 9] and the counter within
  // C0 to C9, so an output cannot be detached here.
  pll->ensure_pll_parameters().real_internal.set_clk_counter(DB_CLOCK_OUT, static_cast<unsigned>(index), counter);
}

// Calling this or the next query is an internal error for any PLL; the false only completes the
// signature.
bool CUT_PLL_UTIL::is_used_as_egpp_pll(const CDB_ATOM_NODE* /*pll*/) {
  CUT_PLL_CHECK(false, "CUT_PLL_UTIL::is_separate_gpp_egpp_supported(pll)");
  return false;
}
bool CUT_PLL_UTIL::is_used_as_gpp_pll(const CDB_ATOM_NODE* /*pll*/) {
  CUT_PLL_CHECK(false, "CUT_PLL_UTIL::is_separate_gpp_egpp_supported(pll)");
  return false;
}

// The answer is false for every PLL, but a null atom or one that is not a PLL is still an internal
// error.
bool CUT_PLL_UTIL::is_output_counter_in_hssi_clock_divider(const CDB_ATOM_NODE* atom) {
  check_atom(atom);
  CUT_PLL_CHECK(atom->is_pll(), "Bad atom type");
  return false;
}

// ---- periods, frequencies and phases -------------------------------------------------------------

namespace {

// The input period a formula uses: the argument, or the primary input clock's period.
std::int64_t input_period(const CDB_ATOM_NODE* pll, int period) {
  // CDB_ILLEGAL_TSM_DELAY as an argument means "no period given", so any other value is used as it
  // stands, 0 included. Otherwise the primary clock's number picks the element of the input period
  // vector; if either is missing it is reported and read as 0.
  if (period != CDB_ILLEGAL_TSM_DELAY) return period;
  return CUT_PLL_UTIL::get_inclk_input_period(pll, CUT_PLL_UTIL::get_primary_clock(pll));
}

// "clkout[2]": an output in messages.
std::string output_text(DB_OUTPUT_PORT_TYPE port, unsigned index) {
  return dsym_enum_text(port, ENUM_STRING_REP_USER) + "[" + std::to_string(index) + "]";
}

// The total division of an output; none when the product of its counters leaves 64 bits (reported).
std::optional<std::int64_t> output_division(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                            unsigned index) {
  // An sclkout output takes no counter division, so its answer is 1 before any record is read. The
  // DPA output has a divider of its own and likewise never enters the counter walk.
  if (port == DB_SCLKOUT) return 1;
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = CUT_PLL_UTIL::get_real_internal_parameters(pll);
  if (port == DB_DPA_CLK_OUT) return ip.get_dpa_divider();
  int counter = ip.get_clk_counter(port, index);
  // An output with no counter assigned is undivided. Leaving here also keeps INVALID from being
  // used as a counter in the loop.
  if (counter == CDB_PLL_COUNTER_TYPE_INVALID) return 1;
  std::int64_t division = 1;
  while (true) {
    // Multiplies the divisions along the cascade. A counter of 5 + 5 fed by one of 4 + 4 without a
    // cascade input gives 10 x 8 = 80. A bypassed counter divides by 1, so its counts are ignored,
    // whatever they hold. The high count is widened before the sum, and the multiplication itself
    // tells when the product leaves 64 bits.
    if (ip.get_counter_mode(counter) != CDB_PLL_COUNTER_MODE_BYPASS &&
        __builtin_mul_overflow(
            division, static_cast<std::int64_t>(ip.get_counter_high(counter)) + ip.get_counter_low(counter),
            &division)) {
      cut_post_atom_not_supported(pll, "the counters of its output " + output_text(port, index) +
                                           " divide by more than 64 bits hold; the output has no period");
      return std::nullopt;
    }
    // Without a cascade input the chain ends here. Otherwise the walk goes on with the counter
    // before this one; the number falls by one each round, so the loop ends at BEGIN at the
    // latest.
    if (!ip.get_counter_use_casc_in(counter)) return division;
    // This test must come before the step back: the previous counter of BEGIN is INVALID, which
    // the record cannot be asked about. The product so far is kept as the answer.
    if (counter == CDB_PLL_COUNTER_TYPE_BEGIN) {
      platform::cut_pll::report_cascade_before_first(pll, counter);
      return division;
    }
    counter = CUT_PLL_UTIL::get_previous_casc_counter(counter);
  }
}

}  // namespace

std::int64_t CUT_PLL_UTIL::get_output_counter_division(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                       unsigned index) {
  // 0 stands for a product beyond 64 bits. It can also come from a counter that is not bypassed
  // and whose counts add up to 0, so callers that divide by the result have to test it either way.
  return output_division(pll, port, index).value_or(0);
}

// A division beyond 64 bits gives no period (reported by the division).
int CUT_PLL_UTIL::get_real_output_clock_period(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                               int period) {
  check_pll(pll);
  // The division is worked out before M is looked at, so its reports appear even when there is no
  // period to give.
  const std::optional<std::int64_t> division = output_division(pll, port, index);
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = get_real_internal_parameters(pll);
  if (ip.get_m() == 0 || !division) return CDB_ILLEGAL_TSM_DELAY;
  // Output period = input period x N x division / M: 10000 ps with N 1, division 5 and M 10 gives
  // 5000 ps. Multiplying first leaves a single truncation at the end. Two 32-bit factors and one
  // of 64 bits fit into 128, so the product cannot overflow; as_time deals with a result too large
  // for an int.
  const __int128 product = static_cast<__int128>(input_period(pll, period)) * ip.get_n() * *division;
  return as_time(product / ip.get_m());
}

BIG_TIME CUT_PLL_UTIL::get_real_output_clock_period_big_time(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                             unsigned short index, int period) {
  check_pll(pll);
  const std::optional<std::int64_t> division = output_division(pll, port, index);
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = get_real_internal_parameters(pll);
  // The same formula as get_real_output_clock_period, in BIG_TIME arithmetic and without the
  // narrowing to 32 bits. A missing division, an M of 0 or an arithmetic error all give a default
  // BIG_TIME, so callers see one kind of "no period".
  if (ip.get_m() == 0 || !division) return BIG_TIME();
  try {
    BIG_TIME time(input_period(pll, period), BIG_TIME::UNIT_PS);
    time *= ip.get_n();
    time *= *division;
    time /= ip.get_m();
    return time;
  } catch (const platform::big_time_error&) {
    return BIG_TIME();
  }
}

int CUT_PLL_UTIL::get_nominal_pfd_period(const CDB_ATOM_NODE* pll, int period) {
  check_pll(pll);
  // The phase detector compares after the N division, so its period is N times the input's: 10000
  // ps with N 2 gives 20000 ps. A product that does not fit an int becomes CDB_ILLEGAL_TSM_DELAY.
  return as_time(static_cast<__int128>(input_period(pll, period)) * get_real_internal_parameters(pll).get_n());
}

BIG_FREQUENCY CUT_PLL_UTIL::get_nominal_vco_frequency(const CDB_ATOM_NODE* pll, int period) {
  check_pll(pll);
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = get_real_internal_parameters(pll);
  const BIG_FREQUENCY input(input_period(pll, period));
  // The ratio M / N is the inverse of the N / M used for the VCO period. N is the denominator
  // here, so it must not be 0, a test the period formula does not need. An invalid input frequency
  // or an M of 0 also ends in a default BIG_FREQUENCY.
  if (!input.is_valid() || ip.get_m() == 0 || ip.get_n() == 0) return BIG_FREQUENCY();
  try {
    return BIG_FREQUENCY(BIG_TIME(input) * BIG_FRACTION(ip.get_m(), ip.get_n()));
  } catch (const platform::big_time_error&) {
    return BIG_FREQUENCY();
  }
}

int CUT_PLL_UTIL::get_nominal_vco_period(const CDB_ATOM_NODE* pll, int period) {
  check_pll(pll);
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = get_real_internal_parameters(pll);
  if (ip.get_m() == 0) return CDB_ILLEGAL_TSM_DELAY;
  // input x N / M to the nearest unit, halves up.
  __int128 numerator = static_cast<__int128>(input_period(pll, period)) * ip.get_n();
  // The rounding below needs a positive divisor, so a negative M hands its sign to the numerator.
  __int128 denominator = ip.get_m();
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // With n = 5 and d = 2, twice is 12 and 12 / 4 = 3, so 2.5 rounds up to 3. With n = 10000 and d
  // = 3, 20003 / 6 gives 3333.
  __int128 twice = 2 * numerator + denominator;  // floor((2n + d) / 2d) = floor(n/d + 1/2)
  __int128 quotient = twice / (2 * denominator);
  // C++ division truncates toward zero, which is one too high for a negative quotient with a
  // remainder. For n = -7 and d = 3, twice is -11 and -11 / 6 gives -1; the correction makes it
  // -2, the nearest whole to -2.33.
  if (twice % (2 * denominator) != 0 && twice < 0) --quotient;
  return as_time(quotient);
}

namespace {

// The fine (VCO taps) and coarse (VCO periods) phase counts of an output, exactly: each is a sum of
// two 32-bit items. An output without a counter has none (reported, phase 0).
struct PHASE_COUNTS {
  // One coarse count is a whole VCO period and one fine count an eighth of it, the proportion all
  // the users below apply. The sums can need 33 bits or more, hence 64-bit fields. The zero
  // defaults are the answer for an output without a counter.
  std::int64_t fine = 0;
  std::int64_t coarse = 0;
};

PHASE_COUNTS phase_counts(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = CUT_PLL_UTIL::get_real_internal_parameters(pll);
  const int counter = ip.get_clk_counter(port, index);
  if (counter == CDB_PLL_COUNTER_TYPE_INVALID) {
    // An output the PLL's records give no counter (those of a netlist file, or none at all): no
    // phase shift to tell.
    cut_post_atom_not_supported(
        pll, "its output " + output_text(port, index) + " has no counter; its phase shift is taken as 0");
    return {};
  }
  // Initial counts start at 1, so an initial of 1 means no coarse shift and 3 means two VCO
  // periods. An sclkout output has only the fine part.
  PHASE_COUNTS counts{
      ip.get_counter_ph(counter),
      port == DB_SCLKOUT ? 0 : static_cast<std::int64_t>(ip.get_counter_initial(counter)) - 1};
  // Unless the bit of CUT_PLL_MODE_4 is set, the shift is taken relative to the M counter, so M's
  // own phase and initial count are subtracted. An output with phase 2 and initial 3 against an M
  // with phase 1 and initial 2 ends with fine 2 - 1 = 1 and coarse 2 + 1 - 2 = 1.
  if (!pll->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(20))) {
    counts.fine -= ip.get_counter_ph(CDB_PLL_COUNTER_TYPE_M);
    counts.coarse += 1 - static_cast<std::int64_t>(ip.get_counter_initial(CDB_PLL_COUNTER_TYPE_M));
  }
  return counts;
}

}  // namespace

void CUT_PLL_UTIL::get_real_output_clock_phase_shift_settings(const CDB_ATOM_NODE* pll,
                                                              DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                                              int* fine_vco_phase_count,
                                                              int* course_vco_phase_count) {
  check_pll(pll);
  CUT_PLL_CHECK(fine_vco_phase_count != nullptr, "fine_vco_phase_count != 0");
  CUT_PLL_CHECK(course_vco_phase_count != nullptr, "course_vco_phase_count != 0");
  // The exact counts are clamped into the two ints: a coarse count of 3000000000 is stored as
  // 2147483647.
  const PHASE_COUNTS counts = phase_counts(pll, port, index);
  *fine_vco_phase_count = static_cast<int>(std::clamp<std::int64_t>(counts.fine, INT_MIN, INT_MAX));
  *course_vco_phase_count = static_cast<int>(std::clamp<std::int64_t>(counts.coarse, INT_MIN, INT_MAX));
  // Comparing the stored ints with the exact counts shows whether the clamp changed either one;
  // only then is the atom reported, with both the exact and the stored values.
  if (*fine_vco_phase_count != counts.fine || *course_vco_phase_count != counts.coarse) {
    cut_post_atom_not_supported(
        pll, "the phase counts of its output " + output_text(port, index) + " (fine " +
                 std::to_string(counts.fine) + ", coarse " + std::to_string(counts.coarse) +
                 ") do not fit 32 bits; they are taken as " + std::to_string(*fine_vco_phase_count) +
                 " and " + std::to_string(*course_vco_phase_count));
  }
}

int CUT_PLL_UTIL::get_real_output_clock_phase_shift(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                    unsigned short index, int period) {
  check_pll(pll);
  const PHASE_COUNTS counts = phase_counts(pll, port, index);
  const int vco = get_nominal_vco_period(pll, period);
  if (vco == CDB_ILLEGAL_TSM_DELAY) return CDB_ILLEGAL_TSM_DELAY;
  // With a VCO period of 1000 ps, coarse 2 and fine 3 give 2000 + 375 = 2375 ps. The fine count is
  // multiplied before the division by 8, so only the last step of that term truncates. The VCO
  // period is already rounded to whole picoseconds here; get_pll_output_counter_phase_shift avoids
  // that by working without it.
  return as_time(static_cast<__int128>(counts.coarse) * vco + static_cast<__int128>(counts.fine) * vco / 8);
}

double CUT_PLL_UTIL::get_real_output_clock_phase_shift_in_degrees(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                                  unsigned short index) {
  check_pll(pll);
  const PHASE_COUNTS counts = phase_counts(pll, port, index);
  // Degrees refer to the output clock's own period. A VCO period is 360 degrees and an eighth of
  // it 45, and the division stretches the output period, so the sum is divided by it: fine 2 and
  // coarse 1 with division 5 give (90 + 360) / 5 = 90. The result is not brought into 0 .. 360.
  const std::int64_t division = get_output_counter_division(pll, port, index);
  if (division == 0) return 0.0;  // no output to shift
  return (static_cast<double>(counts.fine) * 45.0 + static_cast<double>(counts.coarse) * 360.0) /
         static_cast<double>(division);
}

bool CUT_PLL_UTIL::get_pll_output_counter_phase_shift(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port,
                                                      unsigned short index, BIG_FRACTION& phase) {
  check_pll(pll);
  const PHASE_COUNTS counts = phase_counts(pll, port, index);
  const std::int64_t division = get_output_counter_division(pll, port, index);
  // Set before any return, so `phase` is 0 whenever the answer is false.
  phase = BIG_FRACTION(0);
  if (division == 0) return false;
  try {
    // The shift as an exact share of the output period: fine 2 and coarse 1 with division 5 give
    // (1/4 + 1) / 5 = 1/4, the 90 degrees of the function above. The sum is built in a local and
    // copied only when complete, so an error halfway cannot leave a partial value in `phase`.
    BIG_FRACTION value(0);
    value += BIG_FRACTION(counts.fine, 8);
    value += BIG_FRACTION(counts.coarse, 1);
    value /= BIG_FRACTION(division, 1);
    phase = value;
    return true;
  } catch (const platform::big_time_error&) {
    cut_post_atom_not_supported(pll, "the phase of its output " + output_text(port, index) + " ((" +
                                         std::to_string(counts.fine) + " / 8 + " +
                                         std::to_string(counts.coarse) + ") / " + std::to_string(division) +
                                         " periods) is no fraction of 64-bit terms; it is taken as 0");
    return false;
  }
}

namespace {

const DEV_ELEMENT_DESC* pll_element() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  // No device loaded gives null, and so may a device without this element; callers must test the
  // result. A device without basic info, however, is an internal error.
  if (device == nullptr) return nullptr;
  const DEV_BASIC_INFO* basic = device->get_basic_info();
  CUT_PLL_CHECK(basic != nullptr, "basic_info != NULL");
  return basic->get_element_by_enum(static_cast<DEV_ELEMENT_ENUM>(49));
}

// The entries after the key of the first row of a 2-D table whose first entry is the key.
bool get_keyed_2d_int_row(const DEV_ELEMENT_DESC* element, int key, DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table,
                          std::vector<int>* row) {
  CUT_PLL_CHECK(element != nullptr, "pll_desc != 0");
  CUT_PLL_CHECK(row != nullptr, "int_array != 0");
  row->clear();
  if (!element->is_valid_2d_int_enum(table)) return false;
  // The first matching row wins and later ones with the same key are ignored. For key 2 the row
  // {2, 300, 400} yields {300, 400}. A row that holds just the key still answers true, with an
  // empty result, so callers that need an entry must test for that.
  for (const std::vector<int>& candidate : element->get_2d_int_data(table)) {
    if (!candidate.empty() && candidate[0] == key) {
      row->assign(candidate.begin() + 1, candidate.end());
      return true;
    }
  }
  return false;
}

// Only the first entry after the key is used, scaled down by 1000: 250 becomes 0.25. Without such
// an entry the result is false and `out` holds the largest double, a mark that get_spe_variation
// relies on.
bool get_spe_constant(const DEV_ELEMENT_DESC* element, int key, int table, double* out) {
  *out = std::numeric_limits<double>::max();
  std::vector<int> row;
  if (!get_keyed_2d_int_row(element, key, static_cast<DEV_ELEMENT_DESC_2D_INT_DATA_ENUM>(table), &row) || row.empty()) {
    return false;
  }
  *out = row[0] / 1000.0;
  return true;
}

}  // namespace

bool CUT_PLL_UTIL::get_spe_variation(const CDB_ATOM_NODE* pll, int* spe_pull_in, int* spe_push_out, int period) {
  check_pll(pll);
  CUT_PLL_CHECK(spe_pull_in != nullptr, "spe_pull_in != 0");
  CUT_PLL_CHECK(spe_push_out != nullptr, "spe_push_out != 0");
  *spe_pull_in = 0;
  *spe_push_out = 0;
  // The device is fetched separately because pll_element answers null both without a device and
  // without the element. The first is an internal error here, the second just means no variation.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_PLL_CHECK(device != nullptr, "device not loaded but trying to get SPE constants");
  // A device without PLL elements (a netlist file may hold a PLL whatever the device) has no
  // constants to tell the variation with.
  const DEV_ELEMENT_DESC* element = pll_element();
  if (element == nullptr) return false;
  double c[7];
  if (!get_spe_constant(element, -1, 20, &c[0]) || c[0] == std::numeric_limits<double>::max()) return false;
  // The results of these lookups are ignored on purpose of the mark above: a missing constant
  // stays at the largest double and normally drives the sums far beyond an int, so the range test
  // below refuses them. Only c[0], the threshold, must be present from the start.
  for (int i = 1; i < 7; ++i) get_spe_constant(element, -1, 20 + i, &c[i]);
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = get_real_internal_parameters(pll);
  if (ip.get_charge_pump_current() == 0) return false;  // no ratio without a pump current
  const double ratio =
      static_cast<double>(platform::cut_pll::loop_divider(ip)) / ip.get_charge_pump_current();
  // The variation applies only above the threshold; a ratio equal to c[0] answers false. A loop
  // divider of 64 with a pump current of 32 gives a ratio of 2.
  if (!(ratio > c[0])) return false;
  const int vco = get_nominal_vco_period(pll, period);
  if (vco == CDB_ILLEGAL_TSM_DELAY || vco == 0) return false;
  // The VCO period is in picoseconds, so this is its frequency in hertz: 1000 ps gives 1e9. The
  // test above keeps 0 out of the divisor.
  const double f = 1e12 / vco;
  // Each sum is linear in frequency and ratio. The added 0.5 makes the later truncation round a
  // positive sum to the nearest unit: 12.6 becomes 13.1 and then 13.
  const double push_out = f * c[2] + ratio * c[1] + c[3] + 0.5;
  const double pull_in = f * c[5] + ratio * c[4] + c[6] + 0.5;
  // Truncated to whole units; a variation an int cannot hold is no answer.
  auto whole = [](double v) { return v > -2147483649.0 && v < 2147483648.0; };
  // Converting a double outside the int range is undefined in C++, so this test has to precede the
  // casts. A NaN fails both comparisons and is refused as well. Both results are checked before
  // either is stored, so a false answer leaves both outputs at 0.
  if (!whole(push_out) || !whole(pull_in)) {
    cut_post_atom_not_supported(pll, "its static phase error variation (push-out " +
                                         std::to_string(push_out) + ", pull-in " + std::to_string(pull_in) +
                                         ") does not fit 32 bits; it is taken as none");
    return false;
  }
  *spe_push_out = static_cast<int>(push_out);
  *spe_pull_in = static_cast<int>(pull_in);
  return true;
}

namespace {

// The row of a loop table for a PLL type: types 1, 15 and 16 have one (row 0); the tables lack
// every other type, which is refused before any lookup.
const std::vector<int>* loop_table_row(DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table, CDB_PLL_TYPE_ENUM type) {
  // All three accepted types share row 0. The pointer returned leads into the element's own table,
  // so the caller neither owns nor frees it. Null stands for a refused type, a missing element or
  // table, or an empty row, which lets callers use front() without a test.
  if (type != CDB_PLL_TYPE_FAST && type != CDB_PLL_TYPE_GPLL && type != CDB_PLL_TYPE_MPLL) return nullptr;
  const DEV_ELEMENT_DESC* element = pll_element();
  if (element == nullptr || !element->is_valid_2d_int_enum(table)) return nullptr;
  const platform::DEV_INT_2D& rows = element->get_2d_int_data(table);
  if (rows.empty() || rows[0].empty()) return nullptr;
  return &rows[0];
}

int value_from_bits(int bits, DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table, CDB_PLL_TYPE_ENUM type) {
  const std::vector<int>* row = loop_table_row(table, type);
  if (row == nullptr) return -1;
  // The bit setting is the position in the row, and anything below 0 is read as 0. For a row {10,
  // 20, 30}, setting 2 gives 30, setting -4 gives 10 and setting 3, past the end, gives -1.
  if (bits <= 0) return row->front();
  return bits < static_cast<int>(row->size()) ? (*row)[bits] : -1;
}

}  // namespace

// This and the two functions after it differ only in the table they read; -1 means the type or the
// setting has no value.
int CUT_PLL_UTIL::get_charge_pump_current_value_from_bit_setting(int bits, CDB_PLL_TYPE_ENUM type) {
  return value_from_bits(bits, DEV_ELEMENT_DESC_2D_INT_CHARGE_PUMP_CURRENTS, type);
}
int CUT_PLL_UTIL::get_loop_filter_r_value_from_bit_setting(int bits, CDB_PLL_TYPE_ENUM type) {
  return value_from_bits(bits, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_RESISTANCES, type);
}
int CUT_PLL_UTIL::get_loop_filter_c_value_from_bit_setting(int bits, CDB_PLL_TYPE_ENUM type) {
  return value_from_bits(bits, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_CAPACITANCES, type);
}

int CUT_PLL_UTIL::get_bit_setting_for_charge_pump_or_loop_filter_value(int value, DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table,
                                                                        CDB_PLL_TYPE_ENUM type) {
  const std::vector<int>* row = loop_table_row(table, type);
  if (row == nullptr) return -1;
  // The inverse of value_from_bits, by exact match. When a value occurs more than once the lowest
  // setting is returned, so going from bits to value and back may end at a smaller setting. -1
  // means no table or no such value.
  const auto it = std::find(row->begin(), row->end(), value);
  return it == row->end() ? -1 : static_cast<int>(it - row->begin());
}

// The IO area sits below this one and reads these answers through the load-time table.
CUT_PLL_LOAD_TIME::CUT_PLL_LOAD_TIME() {
  // The table holds the type as a plain int, so a small lambda converts the enum; the period
  // function fits as it is and is stored directly. Changing the parameters of either function
  // therefore affects this table too.
  pll_type = [](const CDB_ATOM_NODE* pll) { return static_cast<int>(CUT_PLL_UTIL::get_pll_type(pll)); };
  output_clock_period = &CUT_PLL_UTIL::get_real_output_clock_period;
}
