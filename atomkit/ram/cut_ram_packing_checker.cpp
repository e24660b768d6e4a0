// The RAM packing checker: slice records, control-signal summaries of slice pairs, input
// comparisons, the clock-enable bypass test of packed slices, and packing groups.
#include "cut_ram_packing_checker.h"

#include <algorithm>
#include <limits>
#include <strings.h>

#include <string>

#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/device/dev_family_manager.h"

namespace {

// The RAM-input delay chain compared between slices.
constexpr int k_ram_input_delay_chain = 8;

bool connected(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_connected(true); }

bool contains(const std::vector<DB_INPUT_PORT_TYPE>& ports, DB_INPUT_PORT_TYPE port) {
  return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// A clock and its enable are compared as one unit. Two slices on the same clock with different
// enables therefore give one distinct clock but two distinct pairs.
struct SIGNAL_PAIR {
  CUT_SIGNAL clock;
  CUT_SIGNAL enable;
  bool equals(const SIGNAL_PAIR& other) const { return clock.is_equal_to(other.clock) && enable.is_equal_to(other.enable); }
};

// The distinct signals of the slices collected so far.
struct SIGNALS {
  std::vector<CUT_SIGNAL> clocks;
  std::vector<CUT_SIGNAL> clears;
  std::vector<SIGNAL_PAIR> pairs;
};

// The equality test is passed in because signals and pairs compare through different member
// functions. The search is linear, and the first of several equal values is the one kept.
template <class T, class EQ>
void add_distinct(std::vector<T>& list, const T& value, EQ eq) {
  for (const T& v : list) {
    if (eq(v, value)) return;
  }
  list.push_back(value);
}

// One slice's clock/enable pairs (position 0: clock_0, 1: clock_1) and its connected clock count.
unsigned collect_signals(const CDB_ATOM_NODE* atom, bool aclr_sclr, SIGNALS& distinct, SIGNAL_PAIR own[2]) {
  // The lists in distinct are added to, not reset, so calling this for two atoms with the same
  // SIGNALS gives the union of their signals. The returned count covers this atom alone and counts
  // both clock inputs even if they carry the same signal.
  unsigned clocks = 0;
  const DB_INPUT_PORT_TYPE clock_ports[2] = {DB_CLOCK0, DB_CLOCK1};
  const DB_INPUT_PORT_TYPE enable_ports[2] = {DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1};
  for (int i = 0; i < 2; ++i) {
    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(clock_ports[i], 0);
    const SIGNAL_PAIR pair{CUT_SIGNAL(clock), CUT_SIGNAL(atom->get_input_term_by_type(enable_ports[i], 0))};
    // An unconnected or assembler-special clock adds nothing to the count or the lists, and its
    // enable is left out with it.
    if (connected(clock) && !clock->is_special_for_assembler()) {
      ++clocks;
      add_distinct(distinct.clocks, pair.clock, [](const CUT_SIGNAL& x, const CUT_SIGNAL& y) { return x.is_equal_to(y); });
      add_distinct(distinct.pairs, pair, [](const SIGNAL_PAIR& x, const SIGNAL_PAIR& y) { return x.equals(y); });
    }
    // Both positions are filled even when the clock was not counted, because the bypass test
    // indexes own by a mode flag without asking whether that clock is connected.
    own[i] = pair;
  }
  // The family decides which two inputs act as clears. Looking up the wrong set would miss the
  // clears the slice really uses.
  const DB_INPUT_PORT_TYPE clear_ports[2] = {aclr_sclr ? DB_CLEAR : DB_CLEAR0, aclr_sclr ? DB_IPORT_SCLEAR : DB_CLEAR1};
  for (DB_INPUT_PORT_TYPE port : clear_ports) {
    const CDB_ATOM_ITERM* clear = atom->get_input_term_by_type(port, 0);
    // A clear held at a constant is not a signal to be shared, so it does not raise the number of
    // distinct clears.
    if (!connected(clear) || clear->is_logical_vcc() || clear->is_logical_gnd()) continue;
    add_distinct(distinct.clears, CUT_SIGNAL(clear), [](const CUT_SIGNAL& x, const CUT_SIGNAL& y) { return x.is_equal_to(y); });
  }
  return clocks;
}

bool uses_aclr_sclr(DEV_FAMILY_ENUM family) {
  return DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_USES_ACLR_SCLR_CLEARS);
}

bool term_matches(const CDB_ATOM_ITERM* t, const CDB_ATOM_NODE* other) {
  // The partner is found by port type and index, so bit 3 of a port is only ever compared with bit
  // 3 of the same port on the other slice.
  const CDB_ATOM_ITERM* u = other->get_input_term_by_type(t->get_port_type(), t->get_index());
  if (!connected(u)) return false;
  if (t->get_source(CDB_TRAVERSE::LOCAL) != u->get_source(CDB_TRAVERSE::LOCAL)) return false;
  const bool t_chain = t->use_delay_chain(k_ram_input_delay_chain);
  if (t_chain != u->use_delay_chain(k_ram_input_delay_chain)) return false;
  // The chain setting is read only when both terminals use the chain; the line before has ruled
  // out the case where just one does.
  if (t_chain && t->get_delay_chain_index(k_ram_input_delay_chain) != u->get_delay_chain_index(k_ram_input_delay_chain)) {
    return false;
  }
  // Constants: the same constant on both sides.
  if (t->get_source() == nullptr && (t->is_vcc() != u->is_vcc() || t->is_gnd() != u->is_gnd())) return false;
  return t->is_inverted() == u->is_inverted();
}

bool one_way_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b, const std::vector<DB_INPUT_PORT_TYPE>& ports,
                   bool exclude) {
  // Only the connected inputs of a are visited, so an input connected on b alone goes unnoticed.
  // The caller makes up for this by running the comparison in both directions.
  for (unsigned s = 0; s < a->iterm_slot_count(); ++s) {
    const CDB_ATOM_ITERM* t = a->iterm_slot(s);
    if (t->is_empty_slot() || !connected(t)) continue;
    // One comparison serves both meanings of the list. With exclude false, a port outside the list
    // is skipped; with exclude true, a port in the list is skipped.
    if (contains(ports, t->get_port_type()) == exclude) continue;
    if (!term_matches(t, b)) return false;
  }
  return true;
}

}  // namespace

// ---- slice record

void CUT_RAM_PACKING_CHECKER_SLICE_INFO::set_ram_mode(const CDB_RAM_FLAG_SET& flags, CDB_RAM_PORT_ENUM port) {
  set(m_flags, flags, port);
}

CDB_ATOM_ITERM* CUT_RAM_PACKING_CHECKER_SLICE_INFO::get_input_term_by_type(DB_INPUT_PORT_TYPE type, uint16_t n) const {
  // The largest enum value is not looked up as a port and gives null at once.
  if (static_cast<unsigned>(type) == dsym_get_max_enum<DB_INPUT_PORT_TYPE>()) return nullptr;
  // Here n counts matches in list order and is not a terminal index. If a port has only bits 0 and
  // 2 stored, in that order, n = 1 returns bit 2.
  for (CDB_ATOM_ITERM* t : m_iterms) {
    if (t->get_port_type() != type) continue;
    if (n == 0) return t;
    --n;
  }
  return nullptr;
}

// ---- packager

CUT_RAM_CHECKER_ATOM_PACKAGER::CUT_RAM_CHECKER_ATOM_PACKAGER(const DEV_BASIC_INFO* info) {
  if (info != nullptr) {
    m_family = info->get_family_enum();
    m_record_address_stall = info->is_valid_bool_enum(DEV_BASIC_INFO_BOOL_RAM_ADDRESS_STALL) &&
                             !info->get_bool_data(DEV_BASIC_INFO_BOOL_RAM_ADDRESS_STALL);
  }
  // The port lists depend on the family, so they are filled only after m_family has its final
  // value.
  fill_ports();
}

CUT_RAM_CHECKER_ATOM_PACKAGER::CUT_RAM_CHECKER_ATOM_PACKAGER(DEV_FAMILY_ENUM family) : m_family(family) { fill_ports(); }

void CUT_RAM_CHECKER_ATOM_PACKAGER::fill_ports() {
  // The data list is what packaging leaves out of a slice record; the control list is what the
  // clock, enable and clear comparison looks at. A port added to one changes only that use.
  m_data_ports = {DB_PORT_A_DATA_IN, DB_PORT_B_DATA_IN, DB_PORT_A_BYTE_MASK, DB_PORT_B_BYTE_MASK};
  m_control_ports = {DB_CLOCK0, DB_CLOCK1};
  // Families with the separate asynchronous and synchronous clear inputs get six control ports,
  // the others eight, since only the latter also compare clock enables 2 and 3.
  if (uses_aclr_sclr(m_family)) {
    m_control_ports.insert(m_control_ports.end(), {DB_CLEAR, DB_IPORT_SCLEAR});
  } else {
    m_control_ports.insert(m_control_ports.end(),
                           {DB_CLEAR0, DB_CLEAR1, DB_IPORT_CLOCK_ENABLE2, DB_IPORT_CLOCK_ENABLE3});
  }
  m_control_ports.insert(m_control_ports.end(), {DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1});
}

bool CUT_RAM_CHECKER_ATOM_PACKAGER::package_atom_data(CDB_ATOM_NODE* atom, CUT_RAM_PACKING_CHECKER_SLICE_INFO* info) const {
  // Both failure paths return before the first write to info, so a false result leaves the
  // caller's record as it was.
  if (atom == nullptr || info == nullptr || !atom->is_ram()) return false;
  using SIZE = CUT_RAM_UTIL::SIZE;
  // These are the sizes the accessors in the loop below read, so a size accessor added there
  // should be added to this list too.
  const std::string missing = CUT_RAM_UTIL::get_missing_size(
      atom, CDB_RAM_PORT_BOTH,
      {SIZE::first_address, SIZE::last_address, SIZE::address_width, SIZE::byte_enable_mask_width,
       SIZE::data_width, SIZE::logical_width, SIZE::logical_depth});
  if (!missing.empty()) {
    cut_post_atom_not_supported(atom, "its slice is not packed: it holds no " + missing);
    return false;
  }
  info->set_atom(atom);
  info->set_slice_id(atom->get_id());
  for (CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
    info->set_ram_mode(CUT_RAM_UTIL::get_ram_mode(atom, port), port);
    info->set_first_address(CUT_RAM_UTIL::get_first_address(atom, port), port);
    info->set_last_address(CUT_RAM_UTIL::get_last_address(atom, port), port);
    info->set_address_width(CUT_RAM_UTIL::get_address_width(atom, port), port);
    info->set_byte_ena_mask_width(CUT_RAM_UTIL::get_byte_enable_mask_width(atom, port), port);
    info->set_data_width(CUT_RAM_UTIL::get_data_width(atom, port), port);
    info->set_logical_width(CUT_RAM_UTIL::get_logical_width(atom, port), port);
    info->set_logical_depth(CUT_RAM_UTIL::get_logical_depth(atom, port), port);
    // When stalls are not recorded, the stall fields are not written and keep whatever the record
    // already held.
    if (m_record_address_stall) {
      const CDB_ATOM_ITERM* stall = atom->get_input_term_by_type(
          port == CDB_RAM_PORT_A ? DB_PORT_A_ADDRESS_STALL : DB_PORT_B_ADDRESS_STALL, 0);
      info->set_address_stall(connected(stall), port);
    }
  }
  info->set_block_type(CUT_RAM_UTIL::get_block_type(atom));
  info->set_mixed_port_feed_through_mode(CUT_RAM_UTIL::get_mixed_port_feed_through_mode(atom));
  std::vector<CDB_ATOM_ITERM*> iterms;
  iterms.reserve(atom->iterm_slot_count());
  for (unsigned s = 0; s < atom->iterm_slot_count(); ++s) {
    CDB_ATOM_ITERM* t = atom->iterm_slot(s);
    // The record keeps pointers to the atom's own terminals, so it must not be used after those
    // terminals are gone. Data inputs and byte masks are dropped, so looking them up in the record
    // finds nothing.
    if (!t->is_empty_slot() && connected(t) && !contains(m_data_ports, t->get_port_type())) iterms.push_back(t);
  }
  info->set_iterms(iterms);
  info->set_intrinsic_rom(CUT_RAM_UTIL::is_intrinsic_rom(atom));
  return true;
}

bool CUT_RAM_CHECKER_ATOM_PACKAGER::package_atom_control_signal_data(
    CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2, CUT_RAM_PACKING_CHECKER_CONTROL_SIGNAL_INFO* info) const {
  if (atom1 == nullptr || atom2 == nullptr || info == nullptr || !atom1->is_ram() || !atom2->is_ram()) return false;
  info->set_slice1_id(atom1->get_id());
  info->set_slice2_id(atom2->get_id());
  // One SIGNALS is shared by both calls so that the totals are for the pair. Two slices on the
  // same clock with different enables report one clock each and two clock/enable pairs.
  SIGNALS distinct;
  SIGNAL_PAIR own1[2], own2[2];
  const bool aclr_sclr = uses_aclr_sclr(m_family);
  const unsigned clocks1 = collect_signals(atom1, aclr_sclr, distinct, own1);
  const unsigned clocks2 = collect_signals(atom2, aclr_sclr, distinct, own2);
  info->set_num_clk_ce(static_cast<unsigned>(distinct.pairs.size()));
  info->set_num_clr(static_cast<unsigned>(distinct.clears.size()));
  info->set_slice1_num_clk(clocks1);
  info->set_slice2_num_clk(clocks2);
  info->set_all_non_datain_iterms_match_connectivity(all_non_datain_iterms_match(atom1, atom2));
  // With exclude false only the control ports are compared; a difference in an address or data
  // input does not affect this result.
  info->set_all_clk_ena_clr_iterms_match_connectivity(all_inputs_match(atom1, atom2, m_control_ports, false));
  return true;
}

bool CUT_RAM_CHECKER_ATOM_PACKAGER::all_inputs_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b,
                                                     const std::vector<DB_INPUT_PORT_TYPE>& ports, bool exclude) const {
  // Two missing atoms count as matching, one missing atom does not.
  if (a == nullptr || b == nullptr) return a == b;
  return one_way_match(a, b, ports, exclude) && one_way_match(b, a, ports, exclude);
}

bool CUT_RAM_CHECKER_ATOM_PACKAGER::is_ce_bypass_flag_legal_in_packed_mode(const CDB_ATOM_NODE* atom1,
                                                                           const CDB_ATOM_NODE* atom2,
                                                                           DEV_ELEMENT_ENUM element) const {
  // For this element the bypass flags place no limit on packing, and a missing atom likewise
  // leaves nothing to compare, so both cases are legal.
  if (element == DEV_ELEMENT_LARGE_EAB) return true;
  if (atom1 == nullptr || atom2 == nullptr) return true;
  // Only own1 and own2 are read afterwards; distinct is here because collect_signals needs
  // somewhere to gather its lists.
  SIGNALS distinct;
  SIGNAL_PAIR own1[2], own2[2];
  const bool aclr_sclr = uses_aclr_sclr(m_family);
  collect_signals(atom1, aclr_sclr, distinct, own1);
  collect_signals(atom2, aclr_sclr, distinct, own2);
  // Both halves of the test use the flags of port A only.
  auto is = [](const CDB_ATOM_NODE* atom, CDB_RAM_FLAG_ENUM flag) {
    return CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, flag);
  };
  if (is(atom1, CDB_RAM_REG_ADDRESS) && is(atom2, CDB_RAM_REG_ADDRESS)) {
    // The clock selection flag picks the position: 1 for clock 1, 0 for clock 0. Slices may use
    // different positions and still compare equal if the same clock and enable signals arrive
    // there.
    const SIGNAL_PAIR& p1 = own1[is(atom1, CDB_RAM_INPUT_CLOCK1) ? 1 : 0];
    const SIGNAL_PAIR& p2 = own2[is(atom2, CDB_RAM_INPUT_CLOCK1) ? 1 : 0];
    // Slices that share clock and enable must agree on the bypass. If they agree, control goes on
    // to the output registers, so returning true here would skip that half.
    if (p1.equals(p2) && is(atom1, CDB_RAM_INPUT_CE_BYPASS) != is(atom2, CDB_RAM_INPUT_CE_BYPASS)) return false;
  }
  if (is(atom1, CDB_RAM_REG_DATA_OUT) && is(atom2, CDB_RAM_REG_DATA_OUT)) {
    const SIGNAL_PAIR& p1 = own1[is(atom1, CDB_RAM_OUTPUT_CLOCK1) ? 1 : 0];
    const SIGNAL_PAIR& p2 = own2[is(atom2, CDB_RAM_OUTPUT_CLOCK1) ? 1 : 0];
    // The output side follows the same rule with its own clock selection and bypass flags.
    // Different signals, or an output register in only one slice, leave the packing legal.
    if (p1.equals(p2)) return is(atom1, CDB_RAM_OUTPUT_CE_BYPASS) == is(atom2, CDB_RAM_OUTPUT_CE_BYPASS);
  }
  return true;
}

// ---- packing groups

CUT_RAM_PACKING_GROUP_INFO::CUT_RAM_PACKING_GROUP_INFO(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice,
                                                       unsigned num_slices, int group_id,
                                                       const std::vector<int>& node_ids)
    : m_slice(slice), m_num_slices(num_slices), m_group_id(group_id), m_node_ids(node_ids) {
  // The width starts as that of the one slice given and is not multiplied by num_slices; further
  // slices are added through add_data_width.
  m_data_width = {slice.get_data_width(CDB_RAM_PORT_A), slice.get_data_width(CDB_RAM_PORT_B)};
}

namespace {

// A group's width grows by a slice's width (up to 65536 bits, from the netlist file) per slice: held
// at the largest unsigned, which no block takes, rather than wrapping to a small width.
void add_width(unsigned* width, unsigned value) {
  *width = value > std::numeric_limits<unsigned>::max() - *width ? std::numeric_limits<unsigned>::max()
                                                                  : *width + value;
}

}  // namespace

void CUT_RAM_PACKING_GROUP_INFO::add_data_width(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice) {
  // Only the widths change here. The slice count and the node ids of the group stay as the
  // constructor set them.
  add_width(&m_data_width[0], slice.get_data_width(CDB_RAM_PORT_A));
  add_width(&m_data_width[1], slice.get_data_width(CDB_RAM_PORT_B));
}

void CUT_RAM_PACKING_GROUP_INFO::add_data_width(unsigned value, CDB_RAM_PORT_ENUM port) {
  if (port == CDB_RAM_PORT_BOTH) {
    add_width(&m_data_width[0], value);
    add_width(&m_data_width[1], value);
  } else {
    // Once BOTH has been handled, a port other than A lands in the second entry.
    add_width(&m_data_width[port == CDB_RAM_PORT_A ? 0 : 1], value);
  }
}

namespace {

bool byte_enables_match(const CDB_ATOM_ITERM* x, const CDB_ATOM_ITERM* y) {
  const bool cx = x != nullptr && x->is_connected(true);
  const bool cy = y != nullptr && y->is_connected(true);
  // A connected enable never matches an unconnected one, while two unconnected ones match. Past
  // these two lines both pointers are known to be non-null.
  if (cx != cy) return false;
  if (!cx) return true;
  const bool constant_x = x->is_constant() && x->get_source() == nullptr;
  const bool constant_y = y->is_constant() && y->get_source() == nullptr;
  // A constant input has no output term to compare, so the constants themselves and the inversion
  // decide.
  if (constant_x || constant_y) {
    return x->is_vcc() == y->is_vcc() && x->is_gnd() == y->is_gnd() && x->is_inverted() == y->is_inverted();
  }
  const CDB_ATOM_OTERM* sx = x->get_source(CDB_TRAVERSE::FLATTEN);
  const CDB_ATOM_OTERM* sy = y->get_source(CDB_TRAVERSE::FLATTEN);
  // The same output term is the same source atom and port.
  return sx == sy;
}

bool lists_match(const std::vector<CDB_ATOM_ITERM*>& stored, const std::vector<CDB_ATOM_ITERM*>& given) {
  bool all = true;
  // The given list is indexed by the size of the stored one, so both must be equally long; the
  // caller compares the sizes first.
  for (size_t i = 0; i < stored.size(); ++i) all = byte_enables_match(stored[i], given[i]) && all;
  return all;
}

bool equal_nocase(const std::string& value, const char* text) { return strcasecmp(value.c_str(), text) == 0; }

}  // namespace

bool CUT_RAM_PACKING_GROUP_INFO::add_byte_enable_and_slice_count_info(const std::vector<CDB_ATOM_ITERM*>& port_a,
                                                                      const std::vector<CDB_ATOM_ITERM*>& port_b,
                                                                      unsigned slice_count) {
  for (BYTE_ENABLE_RECORD& record : m_byte_enables) {
    // Lists of different lengths cannot match, and lists_match relies on that having been checked.
    // Order matters as well, since entries are compared position by position.
    if (record.port_a.size() != port_a.size() || record.port_b.size() != port_b.size()) continue;
    const bool a = lists_match(record.port_a, port_a);
    const bool b = lists_match(record.port_b, port_b);
    // Both ports must match before the slices are added to an existing record. True tells the
    // caller that the byte enables were already known; false, below, that a new record was made.
    if (a && b) {
      record.slice_count += slice_count;
      return true;
    }
  }
  m_byte_enables.push_back({port_a, port_b, slice_count});
  return false;
}

void CUT_RAM_PACKING_GROUP_INFO::get_num_ram_group_byte_enables(unsigned& out_a, unsigned& out_b) const {
  out_a = 0;
  out_b = 0;
  const unsigned da = m_slice.get_data_width(CDB_RAM_PORT_A);
  const unsigned db = m_slice.get_data_width(CDB_RAM_PORT_B);
  const unsigned ea = m_slice.get_byte_ena_mask_width(CDB_RAM_PORT_A);
  const unsigned eb = m_slice.get_byte_ena_mask_width(CDB_RAM_PORT_B);
  // The division is integral and zero is ruled out first. 16 data bits with 2 enables give 8 and
  // 18 with 2 give 9, so both count as byte-sized; 4 bits with 1 enable do not.
  auto byte_sized = [](unsigned d, unsigned e) { return d != 0 && e != 0 && (d / e == 8 || d / e == 9); };
  const bool bytes = byte_sized(da, ea) || byte_sized(db, eb);
  // The ratio of the wider to the narrower port, or 1 when a port has no data, which also keeps
  // the division away from zero.
  const unsigned ratio = da != 0 && db != 0 ? std::max(da, db) / std::min(da, db) : 1;
  for (const BYTE_ENABLE_RECORD& record : m_byte_enables) {
    const auto na = static_cast<unsigned>(record.port_a.size());
    const auto nb = static_cast<unsigned>(record.port_b.size());
    // If either port is byte-sized, the enables of both ports are counted as they are listed, and
    // the slice count plays no part.
    if (bytes) {
      out_a += na;
      out_b += nb;
      continue;
    }
    // Otherwise there is one enable for every nine slices, rounded up: 9 slices give 1 and 10 give
    // 2. The wider port needs ratio times as many. With widths 4 and 1 and 10 slices, port A gets
    // 2 * 4 = 8 and port B gets 2.
    const unsigned q = (record.slice_count + 8) / 9;
    const unsigned to_a = da >= db ? q * ratio : q;
    const unsigned to_b = da >= db ? q : q * ratio;
    // A record without enables on a port adds nothing to that port, whatever the slice count.
    if (na != 0) out_a += to_a;
    if (nb != 0) out_b += to_b;
  }
}

// These queries compare the stored setting without regard to case. A text that is none of the
// expected words makes them false rather than raising an error, so callers need a path for when no
// query holds.
bool CUT_RAM_PACKING_GROUP_INFO::dont_power_optimize() const { return equal_nocase(m_dont_power_optimize, "ON"); }
bool CUT_RAM_PACKING_GROUP_INFO::possibly_power_optimize() const {
  return equal_nocase(m_dont_power_optimize, "POSSIBLE");
}
// The three low-power queries read one setting, so at most one of them is true at a time. It is
// independent of the setting read by the two queries above.
bool CUT_RAM_PACKING_GROUP_INFO::use_balancer_power_optimization() const {
  return equal_nocase(m_low_power_mode, "BALANCER");
}
bool CUT_RAM_PACKING_GROUP_INFO::use_default_power_optimization() const { return equal_nocase(m_low_power_mode, "AUTO"); }
bool CUT_RAM_PACKING_GROUP_INFO::use_extra_power_optimization() const { return equal_nocase(m_low_power_mode, "ALL"); }
