// Atom statistics of a netlist for the reports, counted in one parallel pass.
#include "cut_rpt_atom_stats.h"

#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_atom_io.h"
#include "cut_atom_util.h"
#include "cut_rpt_parallel_sum.h"
#include "cut_rpt_utility.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_family_manager.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

// Classifies every atom of a netlist once, in the constructor, and serves the getters from the
// stored totals. The pass hands each atom to count_atom, which adds to a COUNTS, and operator+=
// joins one COUNTS to another, so a new counter has to be added there too or its sums are lost.
// Virtual I/Os, wire LUTs and I/O registers are counted before the utilization filter; LUT sizes
// and modes, registers and LUTRAMs are counted after it.
#define CUT_RPT_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")

namespace {

// Legality is asked first, so a bit that the atom's type does not have reads as clear and is never
// tested.
bool flag_set(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit) {
  return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

// The families whose LUTRAM geometry is read from the atom.
bool reads_lutram_widths(DEV_FAMILY_ENUM family) {
  return family == DEV_FAMILY_DRAVON || family == DEV_FAMILY_TAVIK10GX || family == DEV_FAMILY_PELGAR;
}

}  // namespace

// The two arrays have different bounds: nlut is indexed by input count up to and including the
// maximum, lutram_depth stops one short of its constant.
CUT_RPT_ATOM_STATS::COUNTS& CUT_RPT_ATOM_STATS::COUNTS::operator+=(const COUNTS& other) {
  for (int i = 0; i <= CUT_RPT_MAX_SUPPORTED_LUT_PINS; ++i) nlut[i] += other.nlut[i];
  virtual_io += other.virtual_io;
  wire_lut += other.wire_lut;
  normal_mode_lut += other.normal_mode_lut;
  extended_mode_lut += other.extended_mode_lut;
  arithmetic_mode_lut += other.arithmetic_mode_lut;
  shared_arithmetic_mode_lut += other.shared_arithmetic_mode_lut;
  dff += other.dff;
  lab_dff += other.lab_dff;
  lutreg_dff += other.lutreg_dff;
  io_dff += other.io_dff;
  router_duplicated_lab_ff += other.router_duplicated_lab_ff;
  lutram += other.lutram;
  for (int i = 0; i < CUT_RPT_MAX_LUTRAM_ADDR_DEPTH; ++i) lutram_depth[i] += other.lutram_depth[i];
  return *this;
}

CUT_RPT_ATOM_STATS::CUT_RPT_ATOM_STATS(const CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family) {
  // Family trait 188: the family's reports leave wire LUTs uncounted.
  const bool no_wire_luts = DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_ATOM_METADATA);
  // The switch and the trait are read once before the pass, so all atoms are judged by the same
  // settings.
  const bool inverters_count = cfg_is_on("cut_invertors_are_routing_wires", false).value();
  if (netlist == nullptr) return;
  m_counts = cut_rpt_parallel_sum<COUNTS>(*netlist, CDB_TRAVERSE::FLATTEN,
                                          [&](const CDB_ATOM_NODE* atom, COUNTS& counts) {
                                            count_atom(atom, no_wire_luts, inverters_count, family, counts);
                                          });
}

void CUT_RPT_ATOM_STATS::count_atom(const CDB_ATOM_NODE* atom, bool no_wire_luts, bool inverters_count,
                                    DEV_FAMILY_ENUM family, COUNTS& counts) {
  if (flag_set(atom, CDB_ATOM_BITS_VIRTUAL_IO)) {
    ++counts.virtual_io;
  } else {
    // This count is independent of the filter below: a wire LUT that is also a user cell or
    // user-inserted is counted here and again by its size in nlut.
    if (atom->is_lcell_comb() && !no_wire_luts &&
        CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, inverters_count)) {
      ++counts.wire_lut;
    }
    if (atom->is_pin()) counts.io_dff += CUT_ATOM_IO::get_number_of_io_registers(atom);
  }
  // A virtual I/O is rejected here, so it adds to virtual_io and to nothing else.
  if (!should_atom_be_counted_in_utilization_stats(atom, inverters_count)) return;
  if (atom->is_lcell_comb()) {
    const int num_inputs = CUT_RPT_UTILITY::count_num_data_inputs(atom);
    CUT_RPT_ASSERT(num_inputs >= 0 && num_inputs <= CUT_RPT_MAX_SUPPORTED_LUT_PINS);
    ++counts.nlut[num_inputs];
    // The first match wins, so a LUT with both the shared-arithmetic and the extended bit counts
    // as shared arithmetic. Each LUT gets one mode, and the four mode counters add up to the LUT
    // count.
    if (flag_set(atom, CDB_ATOM_BITS_SHARED_ARITH)) {
      ++counts.shared_arithmetic_mode_lut;
    } else if (flag_set(atom, CDB_ATOM_BITS_EXTENDED_LUT)) {
      ++counts.extended_mode_lut;
    } else if (CUT_RPT_UTILITY::atom_is_arithmetic(atom)) {
      ++counts.arithmetic_mode_lut;
    } else {
      ++counts.normal_mode_lut;
    }
    return;
  }
  if (atom->is_ff()) {
    // Zelo registers pass the filter too and are counted here but in neither split below, so dff
    // can exceed lab_dff plus lutreg_dff.
    ++counts.dff;
    const int impl = platform::cut_rpt_register_impl(atom);
    if (impl == LAB_FF) {
      ++counts.lab_dff;
      if (flag_set(atom, CDB_ATOM_BITS_ROUTER_CREATED)) ++counts.router_duplicated_lab_ff;
    } else if (impl == LUT_FF) {
      ++counts.lutreg_dff;
    }
    return;
  }
  if (atom->is_lutram()) {
    ++counts.lutram;
    unsigned addr_width = 0;
    // A LUTRAM of a netlist file may lack its address width (counted at depth 0, as where the family
    // keeps none) or hold one deeper than the block has (counted in the last row); the legality
    // check reports such a block.
    if (reads_lutram_widths(family)) {
      const CGA_INTERFACE* iface = cga_current_interface();
      CUT_RPT_ASSERT(iface != nullptr);
      if (!iface->get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, &addr_width)) addr_width = 0;
    }
    // The width is clamped to the last row: 5 goes to row 5, 9 to row 6.
    ++counts.lutram_depth[addr_width < 6 ? addr_width : 6];
  }
}

bool CUT_RPT_ATOM_STATS::should_atom_be_counted_in_utilization_stats(const CDB_ATOM_NODE* atom,
                                                                     bool inverters_count) {
  if (flag_set(atom, CDB_ATOM_BITS_VIRTUAL_IO)) return false;
  if (atom->is_lcell_comb()) {
    return atom->is_user_lcell() || atom->is_user_inserted() ||
           !CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, inverters_count);
  }
  if (atom->is_ff()) {
    const int impl = platform::cut_rpt_register_impl(atom);
    // A register whose implementation stays unknown gets the enum's size, matches none of these
    // and is left out.
    return impl == LAB_FF || impl == LUT_FF || impl == ZELO_FF;
  }
  if (atom->is_lutram()) return true;
  return atom->has_kind(CDB_KIND_LOGIC_MODULE);
}

bool CUT_RPT_ATOM_STATS::should_virtual_ios_be_ignored_for_all_reporting() {
  static const platform::CFG_CACHED_BOOL s_hide("cut_rpt_hide_virtual_io", false);
  return s_hide.get();
}

int CUT_RPT_ATOM_STATS::get_nlut_count(int i) const {
  CUT_RPT_ASSERT(i >= 0 && i <= CUT_RPT_MAX_SUPPORTED_LUT_PINS);
  return m_counts.nlut[i];
}

int CUT_RPT_ATOM_STATS::get_lut_count() const {
  int total = 0;
  for (int count : m_counts.nlut) total += count;
  return total;
}

// A LUT, a LUT register and a LUTRAM each take one ALUT: 100, 5 and 20 of them give 125.
int CUT_RPT_ATOM_STATS::get_total_used_alut_count() const {
  return get_lut_count() + m_counts.lutreg_dff + m_counts.lutram;
}

// The assertion holds because duplicates are counted only inside the LAB register branch of
// count_atom.
int CUT_RPT_ATOM_STATS::get_design_lab_ff_count() const {
  CUT_RPT_ASSERT(m_counts.router_duplicated_lab_ff <= m_counts.lab_dff);
  return m_counts.lab_dff - m_counts.router_duplicated_lab_ff;
}

int CUT_RPT_ATOM_STATS::get_lutram_depth_count(int depth) const {
  CUT_RPT_ASSERT(depth >= 0 && depth < CUT_RPT_MAX_LUTRAM_ADDR_DEPTH);
  return m_counts.lutram_depth[depth];
}

int CUT_RPT_ATOM_STATS::get_virtual_io_count() const {
  return should_virtual_ios_be_ignored_for_all_reporting() ? 0 : m_counts.virtual_io;
}
