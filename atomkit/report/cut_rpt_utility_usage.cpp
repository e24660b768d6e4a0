// What an atom netlist uses, as the reports count it: RAM and LUTRAM bits, RAM blocks, registers,
// pins, DDIO and Zelo registers, element counts through the atom counter; the atom predicates the
// report code shares; the device and model-status rows of a summary panel.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "atomkit/core/cut_util_internal.h"
#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_atom_counter.h"
#include "cut_atom_io.h"
#include "cut_atom_util.h"
#include "cut_cga_util.h"
#include "cut_debug.h"
#include "cut_hssi_util.h"
#include "cut_lcell_util.h"
#include "cut_logic_module_util.h"
#include "cut_ram_util.h"
#include "cut_rpt_parallel_sum.h"
#include "cut_rpt_utility.h"
#include "cut_zelo_util.h"
#include "platform/base/mem_segments.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"

// Counts what an atom netlist uses, so that the reports can set it against what the device offers.
// RAM bits and registers are per-atom shares added up by a parallel sum; pins, LUTRAM bits and RAM
// blocks come from plain walks over the FLATTEN view, and element kinds go through an atom
// counter. The atom predicates here hold the rules for wire LUTs, IOPLLs and register kinds. The
// last function writes the device row of a summary panel and, for most stages, its model status
// rows.
#define CUT_RPT_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")

namespace {

// A flag counts as set only where the atom's type allows it and it is set.
bool flag_set(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit) {
  // The legality test comes first, so test_bit is asked only about flags the atom's type has.
  return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

// Atoms of these types take their word count from their address range in
// get_ram_bits_used_in_atom, not from an output.
bool is_lutram_type(CDB_ATOM_TYPE type) {
  switch (type) {
    case CDB_ATOM_DRAVON_MLAB_ENUM:
    case CDB_ATOM_PELGAR_MLAB_ENUM:
    case CDB_ATOM_HALVRIN_MLAB_ENUM:
    case CDB_ATOM_LUTRAM_87_ENUM:
      return true;
    default:
      return false;
  }
}

// The IOPLL settings the reports tell apart.
constexpr int k_iopll_type_fabric = 2;
// Two protocol modes whose IOPLLs atom_is_iopll leaves out of the count.
constexpr int k_iopll_prot_mode_excluded_a = 3;
constexpr int k_iopll_prot_mode_excluded_b = 6;

// False means the setting could not be read, either for want of a current interface or because the
// atom does not give it. The callers choose their own answer for that case.
bool iopll_enum(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int* value) {
  const CGA_INTERFACE* cga = cga_current_interface();
  return cga != nullptr && cga->get_enum_data(atom, id, value);
}

// A count summed in 64 bits, answered as an int: held at the largest int (a block read from a file
// may give each output some 2^31 words).
int held_at_int(int64_t count) { return static_cast<int>(std::min<int64_t>(count, INT_MAX)); }

// The sum of the bits behind the atom's outputs used as `port`.
int ram_bits_of_outputs(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  // Adds one figure per output slot that serves as `port`. The sum is kept in 64 bits because a
  // few outputs of some 2^31 words each already exceed an int.
  int64_t bits = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (oterm == nullptr || oterm->is_empty_slot() || !platform::cut_serves_as(oterm, port)) continue;
    bits += CUT_RPT_UTILITY::get_ram_bits_used_in_atom(atom, oterm);
  }
  return held_at_int(bits);
}

// A RAM read through both ports stores its bits once, so the ports are not added: 8,192 bits on
// port A and 8,192 on port B give 8,192. Port B counts only when port A yields nothing.
int ram_bits_share(const CDB_ATOM_NODE* atom) {
  if (!atom->is_ram()) return 0;
  const int port_a = ram_bits_of_outputs(atom, DB_PORT_A_DATA_OUT);
  if (port_a > 0) return port_a;
  const int port_b = ram_bits_of_outputs(atom, DB_PORT_B_DATA_OUT);
  return port_b > 0 ? port_b : 0;
}

// The order of the tests matters: virtual IOs give 0 before the pin test can count their IO
// registers, and a pin may hold several registers while a flip-flop atom gives at most 1.
int register_share(const CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
  if (flag_set(atom, CDB_ATOM_BITS_VIRTUAL_IO)) return 0;
  if (atom->is_pin()) return CUT_ATOM_IO::get_number_of_io_registers(atom);
  // A bypassed flip-flop holds no state in the design, so it is not a used register.
  if (!atom->is_ff() || CUT_ZELO_UTIL::is_ff_bypassed(atom)) return 0;
  const int impl = platform::cut_rpt_register_impl(atom);
  return impl == LAB_FF || impl == LUT_FF || impl == ZELO_FF ? 1 : 0;
}

// The RAM-bit and register totals: each atom's share, summed on the task scheduler (over a vector,
// or over a netlist's FLATTEN walk in place). Every piece keeps its own sum and the sums are added
// once at the end: exact, the same for any number of threads.
void add_ram_bits(const CDB_ATOM_NODE* atom, int64_t& sum) {
  // Touches nothing but the sum it is handed, which is what lets the pieces run side by side
  // without a lock. add_registers keeps the same rule.
  sum += ram_bits_share(atom);
}

void add_registers(const CDB_ATOM_NODE* atom, int& sum) {
  sum += register_share(atom);
}

// A template so that vectors of const and of plain atom pointers share one body. The key names the
// report row that belongs to the figure.
template <class ATOM>
int ram_bits_used(const std::vector<ATOM*>& atoms, std::string& key) {
  key = RDB_TOTAL_MEMORY_BITS;
  return held_at_int(cut_rpt_parallel_sum<int64_t>(atoms, add_ram_bits));
}

// Counts through a fresh atom counter.
int counted(const CDB_ATOM_NETLIST* netlist, int (*count)(const CUT_ATOM_COUNTER&)) {
  // Every call walks the whole netlist again. Code that needs several counts should fill one
  // counter and use the overloads that take it.
  CUT_ATOM_COUNTER counter;
  // The cast is there because the counter takes a non-const netlist.
  counter.count_used_resources(const_cast<CDB_ATOM_NETLIST*>(netlist));
  return count(counter);
}

int sum_counts(const CUT_ATOM_COUNTER& counter, std::initializer_list<DEV_ELEMENT_ENUM> elements) {
  int total = 0;
  for (DEV_ELEMENT_ENUM element : elements) total += counter.get_count_of(element);
  return total;
}

}  // namespace

// ---- atom predicates ----

bool CUT_RPT_UTILITY::atom_is_a_wire_lut(const CDB_ATOM_NODE* atom, bool inverters_count) {
  // True for a LUT that merely passes a signal on. Inverters count as well when the caller asks
  // for them or when the router made them, and the exclusion flag overrules both.
  CUT_RPT_ASSERT(atom != 0);
  if (!atom->is_lcell_comb()) return false;
  const bool wire = CUT_LCELL_UTIL::atom_is_wire_lut(atom);
  const bool inverter = (inverters_count || flag_set(atom, CDB_ATOM_BITS_ROUTER_CREATED)) &&
                        CUT_LCELL_UTIL::atom_is_inverter_lut(atom);
  if (!wire && !inverter) return false;
  return !flag_set(atom, CDB_ATOM_BITS_WIRE_LUT_EXCLUDED);
}

bool CUT_RPT_UTILITY::atom_is_arithmetic(const CDB_ATOM_NODE* atom) {
  CUT_RPT_ASSERT(atom != 0);
  // The caller must have checked that the atom is an lcell_comb; other kinds stop at this
  // assertion instead of answering false.
  CUT_RPT_ASSERT(atom->is_lcell_comb());
  return CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(atom) ||
         CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(atom);
}

bool CUT_RPT_UTILITY::atom_is_iopll(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr || !atom->has_kind(CDB_KIND_IOPLL)) return false;
  int mode = -1;
  // An IOPLL whose protocol mode cannot be read is kept, so only a mode known to be excluded
  // removes it from the count.
  if (!iopll_enum(atom, CGA_ENUM_IOPLL_PROT_MODE, &mode)) return true;
  return mode != k_iopll_prot_mode_excluded_a && mode != k_iopll_prot_mode_excluded_b;
}

bool CUT_RPT_UTILITY::atom_is_fabric_iopll(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr || !atom->has_kind(CDB_KIND_IOPLL)) return false;
  int type = -1;
  // Here an unreadable type answers no, the opposite default to atom_is_iopll.
  return iopll_enum(atom, CGA_ENUM_IOPLL_IOPLL_TYPE, &type) && type == k_iopll_type_fabric;
}

// Defined as the remainder: an IOPLL that counts and is not known to be a fabric one. One with
// neither setting readable is therefore an IO bank IOPLL.
bool CUT_RPT_UTILITY::atom_is_io_bank_iopll(const CDB_ATOM_NODE* atom) {
  return atom_is_iopll(atom) && !atom_is_fabric_iopll(atom);
}

bool CUT_RPT_UTILITY::atom_is_lab_ff(const CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
  const int impl = platform::cut_rpt_register_impl(atom);
  // HLE registers pass as LAB registers here, though register_share does not count them; the two
  // tests are not interchangeable.
  return impl == LAB_FF || impl == HLE;
}

bool CUT_RPT_UTILITY::atom_is_lut_ff(const CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
  return platform::cut_rpt_is_lut_reg(atom);
}

// Accepts lcell_comb and logic module atoms; any other kind fails the assertion.
int CUT_RPT_UTILITY::count_num_data_inputs(const CDB_ATOM_NODE* atom) {
  CUT_RPT_ASSERT(atom != 0);
  if (atom->is_lcell_comb()) return CUT_LCELL_UTIL::get_num_lut_inputs(atom);
  KORVAN_ASSERT_MODULE_TEXT(atom->has_kind(CDB_KIND_LOGIC_MODULE), "CUT",
                            "atom->is_lcell_comb() || atom->is_logic_module()");
  return CUT_LOGIC_MODULE_UTIL::get_num_lut_inputs(atom);
}

// ---- RAM bits ----

int CUT_RPT_UTILITY::get_ram_bits_used_in_atom(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm) {
  // For a LUTRAM type the output is not looked at and may be null; for the other types it is
  // required.
  KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
  if (is_lutram_type(atom->get_atom_type())) {
    CUT_RPT_ASSERT(atom->is_lutram());
    // A LUTRAM without its address range has no words to count.
    const unsigned first = cut_cga_get_uint_data(atom, CGA_UINT_FIRST_ADDRESS, true);
    const unsigned last = cut_cga_get_uint_data(atom, CGA_UINT_LAST_ADDRESS, true);
    // UINT_MAX is what a missing address reads as. The reversed range must be caught here too,
    // since last - first is unsigned and would wrap to a huge count.
    if (first == UINT_MAX || last == UINT_MAX || last < first) return 0;
    // Both ends belong to the range: addresses 0 to 31 give 31 - 0 + 1 = 32. The cap is INT_MAX -
    // 1 so that adding 1 still fits an int.
    return static_cast<int>(std::min<unsigned>(last - first, INT_MAX - 1) + 1);
  }
  KORVAN_ASSERT_MODULE_TEXT(oterm != nullptr, "CUT", "oterm != nullptr");
  return platform::cut_rpt_ram_words_of_output(atom, oterm);
}

int CUT_RPT_UTILITY::get_ram_bits_used(const std::vector<CDB_ATOM_NODE*>& atoms, std::string& key) {
  return ram_bits_used(atoms, key);
}

int CUT_RPT_UTILITY::get_ram_bits_used(const std::vector<const CDB_ATOM_NODE*>& atoms, std::string& key) {
  return ram_bits_used(atoms, key);
}

int CUT_RPT_UTILITY::get_ram_bits_used(const CDB_ATOM_NETLIST* netlist, std::string* key) {
  std::string ignored;
  // Lets callers without interest in the row name pass null; the text then goes to a local string.
  std::string& out = key != nullptr ? *key : ignored;
  if (netlist == nullptr) {
    out = RDB_TOTAL_MEMORY_BITS;
    return 0;
  }
  out = RDB_TOTAL_MEMORY_BITS;
  // Sums over the walk in place, without first copying the atoms into a vector.
  return held_at_int(cut_rpt_parallel_sum<int64_t>(*netlist, CDB_TRAVERSE::FLATTEN, add_ram_bits));
}

// The device and the flag are accepted but do not affect the result. The key is set even when the
// netlist is null, so the row can still be written with 0.
int CUT_RPT_UTILITY::get_lutram_bits_used(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE* /*device*/,
                                          bool /*unused*/, std::string* key) {
  if (key != nullptr) *key = RDB_TOTAL_LUTRAM_BITS;
  if (netlist == nullptr) return 0;
  int64_t bits = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_lutram()) continue;
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (oterm == nullptr || oterm->is_empty_slot()) continue;
      // A port B output counts only if something reads it. An output that serves as plain data out
      // counts with or without a fanout, and one that meets both conditions still counts once.
      const bool read_port_b = platform::cut_serves_as(oterm, DB_PORT_B_DATA_OUT) &&
                               oterm->get_first_fanout(CDB_TRAVERSE::FLATTEN) != nullptr;
      if (read_port_b || platform::cut_serves_as(oterm, DB_DATA_OUT))
        bits += get_ram_bits_used_in_atom(atom, oterm);
    }
  }
  return held_at_int(bits);
}

// Counts physical blocks, not atoms: several RAM atoms can share one block. The outputs are reset
// first, so earlier values in them do not matter, and the three pointers must not be null. The
// netlist must not be null either.
bool CUT_RPT_UTILITY::get_memory_block_counts(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE* device,
                                              int* small_blocks, int* medium_blocks, int* large_blocks) {
  const CDB_ATOM_NETLIST* atom_netlist = netlist;
  CUT_RPT_ASSERT(atom_netlist);
  *small_blocks = 0;
  *medium_blocks = 0;
  *large_blocks = 0;
  std::set<unsigned> blocks;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
    if (!atom->is_ram()) continue;
    const int element = atom->get_location_element();
    // Element 0 means the atom has no location yet, so there is no block to count.
    if (element == 0) continue;
    // The block's identity is its uid for atoms located by uid, otherwise the location index.
    const unsigned identity = element == DEV_ELEMENT_RAM_UID
                                  ? CUT_RAM_UTIL::get_ram_uid_location(device, atom)
                                  : atom->get_location_index();
    // insert reports whether the identity is new. Three atoms in one block therefore add 1, and
    // the first of them in the walk decides the size class.
    if (identity == DEV_ILLEGAL_GLOBAL_ID || !blocks.insert(identity).second) continue;
    switch (platform::cut_rpt_ram_block_type(atom)) {
      case 0:
        ++*small_blocks;
        break;
      case 1:
        ++*medium_blocks;
        break;
      case 2:
        ++*large_blocks;
        break;
      default:
        break;
    }
  }
  return true;
}

// ---- registers ----

int CUT_RPT_UTILITY::get_registers_used(const std::vector<CDB_ATOM_NODE*>& atoms) {
  // No RAM-like saturation is applied here: the shares are summed directly in an int.
  return cut_rpt_parallel_sum<int>(atoms, add_registers);
}

int CUT_RPT_UTILITY::get_registers_used(const std::vector<const CDB_ATOM_NODE*>& atoms) {
  return cut_rpt_parallel_sum<int>(atoms, add_registers);
}

int CUT_RPT_UTILITY::get_registers_used(const CDB_ATOM_NETLIST* netlist) {
  const CDB_ATOM_NETLIST* atom_netlist = netlist;
  KORVAN_ASSERT_MODULE_TEXT(atom_netlist != nullptr, "CUT", "atom_netlist != NULL");
  return cut_rpt_parallel_sum<int>(*atom_netlist, CDB_TRAVERSE::FLATTEN, add_registers);
}

int CUT_RPT_UTILITY::get_ddio_registers_used(const CDB_ATOM_NETLIST* netlist) {
  const CDB_ATOM_NETLIST* atom_netlist = netlist;
  KORVAN_ASSERT_MODULE_TEXT(atom_netlist != nullptr, "CUT", "atom_netlist != NULL");
  int count = 0;
  for (const CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
    // Each DDIO atom stands for two registers, so three such atoms give 6. The roles are joined in
    // one test, so an atom adds 2 once even if several of them hold.
    if (atom->is_ddio_in() || atom->is_ddio_oe() || atom->is_ddio_out()) count += 2;
  }
  return count;
}

int CUT_RPT_UTILITY::get_zelo_registers_used(const CDB_ATOM_NETLIST* netlist) {
  const CDB_ATOM_NETLIST* atom_netlist = netlist;
  KORVAN_ASSERT_MODULE_TEXT(atom_netlist != nullptr, "CUT", "atom_netlist != NULL");
  int count = 0;
  for (const CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
    // Virtual IOs are left out, as they are in the general register count.
    if (!flag_set(atom, CDB_ATOM_BITS_VIRTUAL_IO) && platform::cut_rpt_is_zelo_reg(atom)) ++count;
  }
  return count;
}

// ---- pins and simple counts ----

int CUT_RPT_UTILITY::get_user_pins_used(const CDB_ATOM_NETLIST* netlist) {
  if (netlist == nullptr) return 0;
  // Stays null when there is no current device or its family has no IO helper. The walk below
  // still runs then, with a null helper handed to the user-pin test.
  std::unique_ptr<CUT_ATOM_IO> io;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device != nullptr && device->get_basic_info() != nullptr) {
    const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_enum();
    if (CUT_ATOM_IO::is_available(family))
      io.reset(CUT_ATOM_IO::create_util(MEM_MANAGER::get_default_segment(), family, false));
  }
  int count = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    KORVAN_ASSERT_MODULE_TEXT(atom != nullptr, "CUT", "atom != NULL");
    if (!atom->is_pin()) continue;
    // Applied only when the family has an IO helper; vtile IOs are then dropped before the
    // user-pin test.
    if (io != nullptr && CUT_HSSI_UTIL::is_vtile_io(const_cast<CDB_ATOM_NODE*>(atom))) continue;
    if (platform::cut_rpt_is_user_pin(io.get(), atom)) ++count;
  }
  return count;
}

// Counts boundary ports, the form pins have before they become pads; 12 ports give 12 and the pads
// are not looked at.
int CUT_RPT_UTILITY::get_user_pins_used_synth(const CDB_ATOM_NETLIST* netlist) {
  if (netlist == nullptr) return 0;
  int count = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_boundary_port()) ++count;
  }
  // A netlist whose ports are already pads (a synthesized netlist written with its IO) has no
  // boundary ports: its pins are its user pins.
  return count > 0 ? count : get_user_pins_used(netlist);
}

// Always 0, as are the two SERDES FIFO counts below; the netlist is not read.
int CUT_RPT_UTILITY::get_ufm_blocks_used(const CDB_ATOM_NETLIST* /*netlist*/) {
  return 0;
}

int CUT_RPT_UTILITY::get_serdes_rx_fifos_used(const CDB_ATOM_NETLIST* /*netlist*/) {
  return 0;
}

int CUT_RPT_UTILITY::get_serdes_tx_fifos_used(const CDB_ATOM_NETLIST* /*netlist*/) {
  return 0;
}

// ---- through the atom counter ----

int CUT_RPT_UTILITY::get_dlls_used(const CDB_ATOM_NETLIST* netlist) {
  // The lambda captures nothing, so it converts to the plain function pointer that counted()
  // takes.
  return counted(netlist, [](const CUT_ATOM_COUNTER& c) { return c.get_count_of(DEV_ELEMENT_DLL); });
}

int CUT_RPT_UTILITY::get_vhr_rxs_used(const CUT_ATOM_COUNTER& counter) {
  return sum_counts(counter, {DEV_ELEMENT_HSSI_RX, DEV_ELEMENT_XCVR_RX});
}

int CUT_RPT_UTILITY::get_vhr_rxs_used(const CDB_ATOM_NETLIST* netlist) {
  // Inside the lambda the argument is a counter, so the call picks the counter overload above and
  // does not recurse.
  return counted(netlist, [](const CUT_ATOM_COUNTER& c) { return get_vhr_rxs_used(c); });
}

int CUT_RPT_UTILITY::get_vhr_txs_used(const CUT_ATOM_COUNTER& counter) {
  return sum_counts(counter, {DEV_ELEMENT_HSSI_TX, DEV_ELEMENT_XCVR_TX});
}

int CUT_RPT_UTILITY::get_vhr_txs_used(const CDB_ATOM_NETLIST* netlist) {
  return counted(netlist, [](const CUT_ATOM_COUNTER& c) { return get_vhr_txs_used(c); });
}

// Sums the same three kinds as get_vl_rx_pma_available, so the used and available figures of a row
// speak of the same elements.
int CUT_RPT_UTILITY::get_vl_rx_pma_used(const CUT_ATOM_COUNTER& counter) {
  return sum_counts(counter, {DEV_ELEMENT_RX_PMA, DEV_ELEMENT_RX_PMA_C, DEV_ELEMENT_RX_PMA_B});
}

int CUT_RPT_UTILITY::get_vl_rx_pma_used(const CDB_ATOM_NETLIST* netlist) {
  return counted(netlist, [](const CUT_ATOM_COUNTER& c) { return get_vl_rx_pma_used(c); });
}

int CUT_RPT_UTILITY::get_vl_tx_pma_used(const CUT_ATOM_COUNTER& counter) {
  return sum_counts(counter, {DEV_ELEMENT_TX_PMA, DEV_ELEMENT_TX_PMA_C, DEV_ELEMENT_TX_PMA_B});
}

int CUT_RPT_UTILITY::get_vl_tx_pma_used(const CDB_ATOM_NETLIST* netlist) {
  return counted(netlist, [](const CUT_ATOM_COUNTER& c) { return get_vl_tx_pma_used(c); });
}

// The kinds match those of get_logic_elements_available; a kind added on one side must be added on
// the other or the percentage is off.
int CUT_RPT_UTILITY::get_logic_elements_used(const CUT_ATOM_COUNTER& counter) {
  return sum_counts(counter, {DEV_ELEMENT_LE_COMB, DEV_ELEMENT_MACROCELL});
}

int CUT_RPT_UTILITY::get_logic_elements_used(const CDB_ATOM_NETLIST* netlist) {
  return counted(netlist, [](const CUT_ATOM_COUNTER& c) { return get_logic_elements_used(c); });
}

// ---- summary panel rows ----

void CUT_RPT_UTILITY::set_summary_panel_timing_power_device_status(RDB_SUMMARY_TABLE_OBJECT* summary,
                                                                   int part, DEV_FAMILY_ENUM family,
                                                                   CUT_SUMMARY_TYPE summary_type) {
  const int part_enum = part;
  // The part must be a concrete one: neither the invalid nor the generic value has a device name
  // or model status to show.
  KORVAN_ASSERT_MODULE(part_enum != DEV_PART_INVALID && part_enum != DEV_PART_GENERIC, "CUT");
  const DEV_PART_MANAGER parts;
  // Written before the early return below, so every summary type gets its device row.
  rdb_set_summary_data(summary, RDB_DEVICE, parts.get_user_string_name(part));
  const std::string timing = parts.get_timing_model_status_of(part);
  DEV_POWER_MODEL_STATUS_ENUM power_status = parts.get_power_model_status(part);
  // This check runs for every summary type, also for those that return before the power row is
  // written. A family that requires the status stops here; others carry on as preliminary.
  if (power_status == DEV_POWER_MODEL_STATUS_INVALID) {
    // Families that require a power model status have one for every part.
    const bool required =
        DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_REQUIRES_POWER_MODEL_STATUS);
    KORVAN_ASSERT_MODULE_TEXT(!required, "CUT", "power_status != DEV_POWER_MODEL_STATUS_INVALID");
    cut_debug_line("%s", "This part does not have a power model status enum. Assuming preliminary.");
    power_status = DEV_POWER_MODEL_STATUS_PRELIMINARY;
  }
  const std::string device_status = parts.get_device_model_status_of(part);
  // These three summary types end with the device row and show no timing, power or device status.
  if (summary_type == CUT_SUMMARY_GENERATE_WPX_FILE || summary_type == CUT_SUMMARY_FFC ||
      summary_type == CUT_SUMMARY_SYN) {
    return;
  }
  rdb_set_summary_data(summary, RDB_TIMING_MODELS, timing);
  rdb_set_summary_data(summary, RDB_POWER_MODELS, dstr_get_user_string(power_status));
  rdb_set_summary_data(summary, RDB_DEVICE_STATUS, device_status);
}
