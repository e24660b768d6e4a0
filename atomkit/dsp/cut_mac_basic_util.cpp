// CUT_MAC_BASIC_UTIL: the table-driven register, width and mode queries of the fixed-point DSP
// blocks, the basic checks (register controls, input widths) and the one exit of DSP errors.
#include "cut_mac_basic_util.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <set>
#include <span>
#include <type_traits>
#include <utility>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/hierarchy/hdb_msg_location.h"

using namespace cut_mac;

namespace {

// The rows of cut_mac_basic_tables.def as constant data, each generation's rows of each kind an array
// in table order: every utility of a generation points at them, so a facade (the core builds one for
// each register question it asks of a DSP block) costs no table building. A row carries its
// generation (0 DW, 1 PG, 2 HV: the order of TABLE_FAMILY) until rows_of sorts it out.
template <typename ROW>
struct GENERATION_ROW {
  int generation;
  ROW row;
};
// The row macros paste these names from the fam token of a table row (k_generation_##fam), so the
// suffixes must be spelled as the table spells its families. The numbers double as indexes into
// k_basic_tables.
constexpr int k_generation_DW = 0;
constexpr int k_generation_PG = 1;
constexpr int k_generation_HV = 2;

// Every kind's rows expand to nothing, but those of the kind the array below takes, in turn.
#define MAC_ICLK(fam, port, w0, w1, w2, c0, c1, c2)
#define MAC_OWYSW(fam, port, w, fixed)
#define MAC_OCLK(fam, port, w, c)
#define MAC_IW(fam, port, c, fixed)
#define MAC_OW(fam, port, c, fixed)
#undef MAC_ICLK
// The table gives bare suffixes; the macro pastes the prefix of each enum in front. The order of
// the braces is the field order of the element: port, the WYS parameters of the input register and
// of the two pipeline registers, then the CGA attributes of the same three. The trailing comma
// lets the included rows stand directly as an initializer list.
#define MAC_ICLK(fam, port, w0, w1, w2, c0, c1, c2)                                                     \
  {k_generation_##fam,                                                                                  \
   {port, WYS_PARAM_##w0, WYS_PARAM_##w1, WYS_PARAM_##w2, CGA_ENUM_##c0, CGA_ENUM_##c1, CGA_ENUM_##c2}},
constexpr GENERATION_ROW<CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT> k_iport_to_clk_rows[] = {
#include "atomkit/dsp/cut_mac_basic_tables.def"
};
#undef MAC_ICLK
// Back to nothing before the next include; otherwise the clock rows would expand again inside an
// array of another element type.
#define MAC_ICLK(fam, port, w0, w1, w2, c0, c1, c2)
#undef MAC_OWYSW
// The fixed column is the width that the lookups use when the row's parameter is the end marker of
// its enum, which stands for a port without a width parameter.
#define MAC_OWYSW(fam, port, w, fixed) {k_generation_##fam, {port, WYS_PARAM_##w, fixed}},
constexpr GENERATION_ROW<CUT_MAC_OPORT_TO_WYS_WIDTH_PARAM_ELEMENT> k_oport_to_wys_width_rows[] = {
#include "atomkit/dsp/cut_mac_basic_tables.def"
};
#undef MAC_OWYSW
#define MAC_OWYSW(fam, port, w, fixed)
#undef MAC_OCLK
#define MAC_OCLK(fam, port, w, c) {k_generation_##fam, {port, WYS_PARAM_##w, CGA_ENUM_##c}},
constexpr GENERATION_ROW<CUT_MAC_WYS_OPORT_TO_CLK_PARAM_ELEMENT> k_oport_to_clk_rows[] = {
#include "atomkit/dsp/cut_mac_basic_tables.def"
};
#undef MAC_OCLK
#define MAC_OCLK(fam, port, w, c)
#undef MAC_IW
#define MAC_IW(fam, port, c, fixed) {k_generation_##fam, {port, CGA_UINT_##c, fixed}},
constexpr GENERATION_ROW<CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT> k_iport_to_width_rows[] = {
#include "atomkit/dsp/cut_mac_basic_tables.def"
};
#undef MAC_IW
#define MAC_IW(fam, port, c, fixed)
#undef MAC_OW
#define MAC_OW(fam, port, c, fixed) {k_generation_##fam, {port, CGA_UINT_##c, fixed}},
constexpr GENERATION_ROW<CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT> k_oport_to_width_rows[] = {
#include "atomkit/dsp/cut_mac_basic_tables.def"
};
#undef MAC_ICLK
#undef MAC_OWYSW
#undef MAC_OCLK
#undef MAC_IW
#undef MAC_OW

// The rows of one generation, in table order.
template <const auto& ROWS, int GENERATION>
constexpr auto rows_of() {
  // The size of a std::array must be a constant expression, so the rows are walked twice: once
  // here to count those of the generation, once below to copy them.
  constexpr size_t count = [] {
    size_t n = 0;
    for (const auto& row : ROWS) n += row.generation == GENERATION ? 1 : 0;
    return n;
  }();
  // Value-initialised because the elements are assigned one by one later. The copy loop uses the
  // same test as the count, so i ends at count and no blank row is left. A generation without rows
  // of a kind gets an array of size zero, and its span is simply empty.
  std::array<std::remove_cvref_t<decltype(ROWS[0].row)>, count> rows{};
  size_t i = 0;
  for (const auto& row : ROWS) {
    // Copying in source order matters: the lookups take the first row whose port matches, so if a
    // port had two rows the earlier one in the table would win.
    if (row.generation == GENERATION) rows[i++] = row.row;
  }
  return rows;
}
// A variable template gives each filtered array static storage. The spans in BASIC_TABLES point
// into these arrays; taken from the result of rows_of itself they would refer to a temporary that
// is gone.
template <const auto& ROWS, int GENERATION>
constexpr auto k_rows_of = rows_of<ROWS, GENERATION>();

// One generation's view of the five tables. The spans own nothing, so copying them copies no rows.
struct BASIC_TABLES {
  std::span<const CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT> iport_to_clk;
  std::span<const CUT_MAC_OPORT_TO_WYS_WIDTH_PARAM_ELEMENT> oport_to_wys_width;
  std::span<const CUT_MAC_WYS_OPORT_TO_CLK_PARAM_ELEMENT> oport_to_clk;
  std::span<const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT> iport_to_width;
  std::span<const CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT> oport_to_width;
};
template <int GENERATION>
constexpr BASIC_TABLES tables_of() {
  return {k_rows_of<k_iport_to_clk_rows, GENERATION>, k_rows_of<k_oport_to_wys_width_rows, GENERATION>,
          k_rows_of<k_oport_to_clk_rows, GENERATION>, k_rows_of<k_iport_to_width_rows, GENERATION>,
          k_rows_of<k_oport_to_width_rows, GENERATION>};
}
// Indexed by TABLE_FAMILY without a range check, so a new family needs its entry here at the
// position of its enumerator, along with a generation constant of the same number.
constexpr BASIC_TABLES k_basic_tables[] = {tables_of<k_generation_DW>(), tables_of<k_generation_PG>(),
                                           tables_of<k_generation_HV>()};

}  // namespace

// The atom's attribute snapshot is dropped before the write, so that a later read is not answered
// from values taken before it. The drop happens whether or not the write succeeds; the caller
// learns the outcome from the returned flag.
bool BASIC_MAC_ATOM_PARAM_MOD::set_bool_param(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM param, bool value) {
  ATTR_SNAPSHOT::forget(atom);
  return cga()->set_bool_data(atom, param, value);
}

// Works as set_bool_param does, for enum attributes. Callers hand over clock, enable, mode and
// clear selections as plain numbers, and no range is checked here.
bool BASIC_MAC_ATOM_PARAM_MOD::set_enum_param(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param, unsigned value) {
  ATTR_SNAPSHOT::forget(atom);
  return cga()->set_enum_data(atom, param, static_cast<int>(value));
}

// The tables are not attached here: that is the work of fill_tables, which must run before any
// port query. With empty spans a width query ends in CUT_MAC_FAIL, and an input clock lookup
// answers that the port has no parameter.
CUT_MAC_BASIC_UTIL::CUT_MAC_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump)
    : m_debug_dump(debug_dump), m_atom_param_mod(std::move(atom_param_mod)) {}

CUT_MAC_BASIC_UTIL::~CUT_MAC_BASIC_UTIL() = default;

// Points the five spans at the constant rows of the family, which costs five small assignments and
// no allocation.
void CUT_MAC_BASIC_UTIL::fill_tables(TABLE_FAMILY family) {
  const BASIC_TABLES& tables = k_basic_tables[static_cast<size_t>(family)];
  m_iport_to_clk_param_tbl = tables.iport_to_clk;
  m_oport_to_wys_width_param_tbl = tables.oport_to_wys_width;
  m_oport_to_clk_param_tbl = tables.oport_to_clk;
  m_iport_to_width_param_tbl = tables.iport_to_width;
  m_oport_to_width_param_tbl = tables.oport_to_width;
  // HV describes its registers by clock enable, so the clock columns of its rows name enable
  // selections. The other families leave the control type as the object was built with it; an
  // object is therefore to be filled for one family only.
  if (family == TABLE_FAMILY::HV) m_clk_param_type = CUT_MAC_CLK_PARAM_TYPE_CLKEN;
}

const CUT_MAC_CLEAR_GROUPINGS& CUT_MAC_BASIC_UTIL::clear_groupings(TABLE_FAMILY family) {
  // The groupings are not part of the constant tables above; they come from the load-time data,
  // and the returned reference points into it.
  const CUT_DSP_LOAD_TIME& tables = cut_load_time().dsp_tables.value;
  switch (family) {
    case TABLE_FAMILY::DW:
      return tables.dw_clear_groupings;
    case TABLE_FAMILY::PG:
      return tables.pg_clear_groupings;
    // HV leaves the switch and takes the return below it, which also gives the function a result
    // on the path after the switch.
    case TABLE_FAMILY::HV:
      break;
  }
  return tables.hv_clear_groupings;
}

// Answers whether any register that the given clear signal serves is in use. The family's grouping
// lists, for each clear bit, the register attributes that depend on it.
bool CUT_MAC_BASIC_UTIL::clear_bit_used(TABLE_FAMILY family, const CDB_ATOM_NODE* atom_mac,
                                        unsigned short clear_bit) const {
  CUT_MAC_ASSERT_TEXT(atom_mac && atom_mac->is_mac(), "atom_mac && atom_mac->is_mac()");
  const CUT_MAC_CLEAR_GROUPINGS& groups = clear_groupings(family);
  const unsigned short clear_bit_index = clear_bit;
  // The index comes from the caller and is used unchecked below, so it must be smaller than the
  // number of groups.
  CUT_MAC_ASSERT_TEXT(clear_bit_index < groups.size(), "clear_bit_index < s_clear_to_clk_groupings.size()");
  for (CGA_ENUM_DATA_ENUM param : groups[clear_bit_index]) {
    // Zero is an unused register. With a group of three attributes holding 0, 0 and 2 the answer
    // is true at the third; an empty group gives false.
    if (get_enum(atom_mac, param) != 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Mode and sub-location

CDB_MAC_MODE_ENUM CUT_MAC_BASIC_UTIL::get_basic_mode(const CDB_ATOM_NODE* atom_mac,
                                                     const CDB_SGATE_NODE* sgate_mac) const {
  // The two pointers are alternatives throughout this class: a block is asked about either as an
  // atom or as an sgate node. After this check a null sgate_mac is taken to mean that atom_mac is
  // present, and it is used without another test.
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) return static_cast<CDB_MAC_MODE_ENUM>(wys(sgate_mac)->get_param_int(WYS_PARAM_OPERATION_MODE));
  // The cast checks nothing, so the enum may carry a value that is none of its enumerators.
  // Callers that depend on the mode must allow for that, as mult_elements_of_mode does with its
  // default case.
  return static_cast<CDB_MAC_MODE_ENUM>(get_enum(atom_mac, CGA_ENUM_OPERATION_MODE));
}

void CUT_MAC_BASIC_UTIL::set_basic_mode(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac, CDB_MAC_MODE_ENUM mode) {
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    wys(sgate_mac)->set_param_int(WYS_PARAM_OPERATION_MODE, mode);
    return;
  }
  // Atom attributes are written through the modifier handed to the constructor, so a different
  // modifier can change how writes are done. Sgate parameters are set directly on the WYS object.
  m_atom_param_mod->set_enum_param(atom_mac, CGA_ENUM_OPERATION_MODE, static_cast<unsigned>(mode));
}

unsigned CUT_MAC_BASIC_UTIL::get_mode_sub_location(const CDB_ATOM_NODE* atom_mac,
                                                   const CDB_SGATE_NODE* sgate_mac) const {
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) return static_cast<unsigned>(wys(sgate_mac)->get_param_int(WYS_PARAM_MODE_SUB_LOCATION));
  return get_uint(atom_mac, CGA_UINT_MODE_SUB_LOCATION);
}

// Gives the number of multipliers a mode uses, and 0 for a mode the generation lacks. The zero is
// relied on: estimate_usage and check_known_mode use it as their test for an unknown mode, so a
// newly supported mode must get a nonzero count here.
unsigned CUT_MAC_BASIC_UTIL::mult_elements_of_mode(int mode, unsigned result_b_width, bool has_9x9_modes) {
  switch (mode) {
    case CDB_MAC_MODE_M18X18_FULL:
      // In this mode the second multiplier is in use only if the second result is. A
      // result_b_width of 37 gives 2, a width of 0 gives 1.
      return result_b_width != 0 ? 2 : 1;
    case CDB_MAC_MODE_M18X18_PLUS36:
    case CDB_MAC_MODE_M18X18_SYSTOLIC:
    case CDB_MAC_MODE_M18X18_SUMOF2:
      return 2;
    case CDB_MAC_MODE_M27X27:
      return 1;
    case CDB_MAC_MODE_M9X9_SUMOF4:
    case CDB_MAC_MODE_COMPLEX_MULT:
      // The complex mode depends on the 9x9 capability too, although its name does not say so:
      // without it the answer is 0, as for an unknown mode.
      return has_9x9_modes ? 4 : 0;
    case CDB_MAC_MODE_M9X9_SUMOF6:
      return has_9x9_modes ? 6 : 0;
    default:
      return 0;
  }
}

unsigned CUT_MAC_BASIC_UTIL::count_mult_elements(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                 bool has_9x9_modes) const {
  const int mode = get_basic_mode(atom_mac, sgate_mac);
  // The second result's width matters to one mode only, so the port lookup is made just for that
  // mode and 0 is passed for the others.
  const unsigned result_b = mode == CDB_MAC_MODE_M18X18_FULL ? get_output_port_width(atom_mac, sgate_mac, DB_RESULTB) : 0;
  // A netlist file may give a block any mode: one the generation does not have has no multipliers
  // (the checks report the mode itself).
  return mult_elements_of_mode(mode, result_b, has_9x9_modes);
}

// Returns the share of a DSP block that this node takes: 0.0, 0.5 or 1.0. The tests run in a fixed
// order, and the sub-location comes first, so a node away from sub-location 0 adds nothing
// whatever its mode.
double CUT_MAC_BASIC_UTIL::estimate_usage(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                          bool has_9x9_modes, bool sub_location_counts) const {
  if (sub_location_counts && get_mode_sub_location(atom_mac, sgate_mac) != 0) return 0.0;
  const int mode = get_basic_mode(atom_mac, sgate_mac);
  // A mode the generation does not have (a netlist file may hold any): the whole block, nothing of
  // it to recover.
  if (mult_elements_of_mode(mode, 1, has_9x9_modes) == 0) return 1.0;
  // The widths are unsigned, so the sum is zero only when both B inputs are absent. Then just one
  // of the two multipliers has work and half the block is free. With BY 18 and BX 0 the sum is 18
  // and the whole block counts.
  if (mode == CDB_MAC_MODE_M18X18_FULL &&
      get_input_port_width(atom_mac, sgate_mac, DB_BY) + get_input_port_width(atom_mac, sgate_mac, DB_BX) == 0) {
    return 0.5;
  }
  return 1.0;
}

bool CUT_MAC_BASIC_UTIL::check_known_mode(CDB_ATOM_NODE* atom_mac, bool has_9x9_modes) const {
  const int mode = get_basic_mode(atom_mac, nullptr);
  // The width of 1 is arbitrary: the full 18x18 mode yields 1 or 2 for any width, so the test
  // depends on the mode alone.
  if (mult_elements_of_mode(mode, 1, has_9x9_modes) != 0) return true;
  report_error(make_ECUT_CUT_MAC_UNSUPPORTED_MODE(path(atom_mac)), atom_mac);
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Widths

unsigned CUT_MAC_BASIC_UTIL::get_input_port_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                  DB_INPUT_PORT_TYPE port) const {
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    // An sgate's input width is the number of terms it has on the port, connected or not. A port
    // without terms gives 0 here, whereas on the atom side a port without a table row is a
    // failure.
    unsigned n = 0;
    for (const auto& term : sgate_mac->iterms()) n += term->get_port_type() == port ? 1 : 0;
    return n;
  }
  for (const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : m_iport_to_width_param_tbl) {
    if (row.port_type != port) continue;
    // CGA_UINT_DATA_MAX marks a port whose width no attribute holds; the table's fixed width is
    // the answer then, and the atom is not read.
    return row.width_param == CGA_UINT_DATA_MAX ? row.fixed_width : get_uint(atom_mac, row.width_param);
  }
  // Reached when no row names the port, since the first match returns. CUT_MAC_FAIL must not
  // return, as no value follows it.
  CUT_MAC_FAIL("Unhandled ports");
}

unsigned CUT_MAC_BASIC_UTIL::get_output_port_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                   DB_OUTPUT_PORT_TYPE port) const {
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    // Unlike an input width, an sgate's output width is not counted from its terms but read from a
    // WYS parameter. That needs a table of its own, because the atom table names CGA attributes.
    for (const CUT_MAC_OPORT_TO_WYS_WIDTH_PARAM_ELEMENT& row : m_oport_to_wys_width_param_tbl) {
      if (row.port_type != port) continue;
      return row.wys_width_param == WYS_MAX_PARAM_TYPE
                 ? row.fixed_width
                 : static_cast<unsigned>(wys(sgate_mac)->get_param_int(row.wys_width_param));
    }
    CUT_MAC_FAIL("Unhandled ports");
  }
  for (const CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : m_oport_to_width_param_tbl) {
    if (row.port_type != port) continue;
    return row.width_param == CGA_UINT_DATA_MAX ? row.fixed_width : get_uint(atom_mac, row.width_param);
  }
  CUT_MAC_FAIL("Unhandled ports");
}

void CUT_MAC_BASIC_UTIL::set_input_port_width(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                              DB_INPUT_PORT_TYPE port, unsigned width) {
  check_nodes(atom_mac, sgate_mac);
  // Sgate input widths are a count of terms, so there is no parameter that could be set for them.
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Not yet supported for sgate input ports");
  for (const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : m_iport_to_width_param_tbl) {
    if (row.port_type != port) continue;
    // This write goes straight to cga() and not through the modifier, so the snapshot has to be
    // dropped here by hand.
    ATTR_SNAPSHOT::forget(atom_mac);
    // The marker is tested first so that it is not passed on as an attribute. Setting a port of
    // fixed width on an atom is a failure, even if the width asked for equals the fixed one.
    if (row.width_param == CGA_UINT_DATA_MAX || !cga()->set_uint_data(atom_mac, row.width_param, width)) {
      CUT_MAC_FAIL("Unable to set the CGA_UINT_DATA_ENUM");
    }
    return;
  }
  CUT_MAC_FAIL("Unhandled ports");
}

void CUT_MAC_BASIC_UTIL::set_output_port_width(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                               DB_OUTPUT_PORT_TYPE port, unsigned width) {
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    // The sgate side is more lenient than the atom side below: a request to set a fixed width is
    // accepted and changes nothing.
    for (const CUT_MAC_OPORT_TO_WYS_WIDTH_PARAM_ELEMENT& row : m_oport_to_wys_width_param_tbl) {
      if (row.port_type != port) continue;
      // A fixed width has no parameter to write.
      if (row.wys_width_param != WYS_MAX_PARAM_TYPE) {
        wys(sgate_mac)->set_param_int(row.wys_width_param, static_cast<int>(width));
      }
      return;
    }
    CUT_MAC_FAIL("Unhandled ports");
  }
  for (const CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : m_oport_to_width_param_tbl) {
    if (row.port_type != port) continue;
    // Dropped by hand for the same reason as in set_input_port_width: the modifier is bypassed.
    ATTR_SNAPSHOT::forget(atom_mac);
    if (row.width_param == CGA_UINT_DATA_MAX || !cga()->set_uint_data(atom_mac, row.width_param, width)) {
      CUT_MAC_FAIL("Unable to set the CGA_UINT_DATA_ENUM");
    }
    return;
  }
  CUT_MAC_FAIL("Unhandled ports");
}

unsigned CUT_MAC_BASIC_UTIL::get_output_fanout_width(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                     DB_OUTPUT_PORT_TYPE port) const {
  check_nodes(atom_mac, sgate_mac);
  // After this only an sgate is left, so sgate_mac is used below without a null test.
  if (atom_mac != nullptr) CUT_MAC_FAIL("Not yet supported for atom output ports");
  bool found = false;
  unsigned width = 0;
  for (const auto& term : sgate_mac->oterms()) {
    if (term->get_port_type() != port) continue;
    found = true;
    // The last connected term of the walk decides, so the result is the highest connected bit plus
    // one provided the port's terms come in rising index order. With bits 0, 1 and 5 connected the
    // width is 6, gaps included.
    if (term->is_connected()) width = term->get_literal_index() + 1u;
  }
  // Tells a port that is absent, which is an error, from one that exists with nothing connected,
  // which has width 0.
  CUT_MAC_ASSERT_TEXT(found, "Indicated DB_OUTPUT_PORT_TYPE not found");
  return width;
}

// ---------------------------------------------------------------------------------------------------
// Clock table lookups

// A stage the port has no register at (the generation's blocks have fewer pipeline stages than the
// block a netlist file names by its primitive) has no parameter, as a port outside the table.
CGA_ENUM_DATA_ENUM CUT_MAC_BASIC_UTIL::cga_clock_param(DB_INPUT_PORT_TYPE port, short stage) const {
  CUT_MAC_ASSERT_TEXT(stage >= 0, "stage >= 0");
  for (const CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT& row : m_iport_to_clk_param_tbl) {
    if (row.port_type != port) continue;
    // Checked only once the port is found: a port without a row answers "no parameter" for any
    // stage from 0 up. Stage 0 is the input register, stages 1 and 2 are the pipeline registers.
    if (stage > 2) CUT_MAC_FAIL("Invalid stage");
    return stage == 0 ? row.cga_clk_param : stage == 1 ? row.cga_pipe1_clk_param : row.cga_pipe2_clk_param;
  }
  return CGA_ENUM_MAC_NONE;
}

// The WYS counterpart of cga_clock_param, reading the other three columns of the same rows. The
// two must agree on what a stage means, as input_control picks one or the other by the kind of
// node.
WYS_PARAM_TYPE CUT_MAC_BASIC_UTIL::wys_clock_param(DB_INPUT_PORT_TYPE port, short stage) const {
  CUT_MAC_ASSERT_TEXT(stage >= 0, "stage >= 0");
  for (const CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT& row : m_iport_to_clk_param_tbl) {
    if (row.port_type != port) continue;
    if (stage > 2) CUT_MAC_FAIL("Invalid stage");
    return stage == 0 ? row.wys_clk_param : stage == 1 ? row.wys_pipe1_clk_param : row.wys_pipe2_clk_param;
  }
  return WYS_MAX_PARAM_TYPE;
}

// An output port without a row is a failure here, whereas the input lookups answer with a marker.
// Callers may therefore use the returned row at once; it refers to the table itself, not to a
// copy.
const CUT_MAC_WYS_OPORT_TO_CLK_PARAM_ELEMENT& CUT_MAC_BASIC_UTIL::oport_clock_row(DB_OUTPUT_PORT_TYPE port) const {
  for (const CUT_MAC_WYS_OPORT_TO_CLK_PARAM_ELEMENT& row : m_oport_to_clk_param_tbl) {
    if (row.port_type == port) return row;
  }
  CUT_MAC_FAIL("found");
}

// The common reader behind the clock and the clock enable queries. The caller passes its own "no
// parameter" value as none, since the two enums differ.
int CUT_MAC_BASIC_UTIL::input_control(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                      DB_INPUT_PORT_TYPE port, short stage, int none) const {
  if (sgate_mac != nullptr) {
    const WYS_PARAM_TYPE param = wys_clock_param(port, stage);
    // On an sgate a missing parameter reads as 0, an unused register, and none is not used. On an
    // atom the caller's marker comes back instead, so code that tells the two cases apart can do
    // so for atoms only.
    return param == WYS_MAX_PARAM_TYPE ? 0 : wys(sgate_mac)->get_param_int(param);
  }
  const CGA_ENUM_DATA_ENUM param = cga_clock_param(port, stage);
  return param == CGA_ENUM_MAC_NONE ? none : get_enum(atom_mac, param);
}

int CUT_MAC_BASIC_UTIL::output_control(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                       DB_OUTPUT_PORT_TYPE port, int none) const {
  if (sgate_mac != nullptr) {
    const WYS_PARAM_TYPE param = oport_clock_row(port).wys_clk_param;
    // A row without a WYS parameter stops an sgate query, while the atom path below answers with
    // none.
    CUT_MAC_ASSERT_TEXT(param != WYS_MAX_PARAM_TYPE, "wys_type != WYS_MAX_PARAM_TYPE");
    return wys(sgate_mac)->get_param_int(param);
  }
  const CGA_ENUM_DATA_ENUM param = oport_clock_row(port).cga_clk_param;
  return param == CGA_ENUM_MAC_NONE ? none : get_enum(atom_mac, param);
}

// ---------------------------------------------------------------------------------------------------
// Clocks

CDB_MAC_CLK_ENUM CUT_MAC_BASIC_UTIL::get_input_port_clock(const CDB_ATOM_NODE* atom_mac,
                                                          const CDB_SGATE_NODE* sgate_mac, DB_INPUT_PORT_TYPE port,
                                                          short stage) const {
  check_nodes(atom_mac, sgate_mac);
  // The same table columns hold clock selections in some families and enable selections in others.
  // Without this check an enable number could be returned as if it were a clock number.
  CUT_MAC_ASSERT_TEXT(m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLOCK,
                      "m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLOCK");
  return static_cast<CDB_MAC_CLK_ENUM>(input_control(atom_mac, sgate_mac, port, stage, CDB_MAC_CLK_NO_PARAM));
}

CDB_MAC_CLK_ENUM CUT_MAC_BASIC_UTIL::get_input_port_clock(const CDB_ATOM_NODE* atom_mac,
                                                          const CDB_SGATE_NODE* sgate_mac,
                                                          DB_INPUT_PORT_TYPE port) const {
  return get_input_port_clock(atom_mac, sgate_mac, port, 0);
}

unsigned short CUT_MAC_BASIC_UTIL::get_input_port_clock_value(const CDB_ATOM_NODE* atom_mac,
                                                              const CDB_SGATE_NODE* sgate_mac,
                                                              DB_INPUT_PORT_TYPE port, short stage) const {
  // The node not wanted is replaced by null, so an sgate takes precedence if both are passed.
  const int clock = sgate_mac != nullptr ? get_input_port_clock(nullptr, sgate_mac, port, stage)
                                         : get_input_port_clock(atom_mac, nullptr, port, stage);
  switch (clock) {
    case CDB_MAC_CLK_0:
    case CDB_MAC_CLK_1:
    case CDB_MAC_CLK_2:
    case CDB_MAC_CLK_3:
      // The selections are stored one higher than the clock they name, because 0 means unused:
      // stored 1 to 4 become clocks 0 to 3. The default value 5 lies outside that range, so
      // callers must test for it before using the result as a clock index.
      return static_cast<unsigned short>(clock - 1);
    default:
      // Unused, no such register, or a selection no clock has (a netlist file may hold any word;
      // the register check reports it): no clock.
      return 5;
  }
}

unsigned short CUT_MAC_BASIC_UTIL::get_input_port_clock_value(const CDB_ATOM_NODE* atom_mac,
                                                              const CDB_SGATE_NODE* sgate_mac,
                                                              DB_INPUT_PORT_TYPE port) const {
  return get_input_port_clock_value(atom_mac, sgate_mac, port, 0);
}

void CUT_MAC_BASIC_UTIL::set_input_port_clock(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                              DB_INPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock, short stage) {
  check_nodes(atom_mac, sgate_mac);
  CUT_MAC_ASSERT_TEXT(m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLOCK,
                      "Only the CLKENA port can be set in this device family");
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  const CGA_ENUM_DATA_ENUM param = cga_clock_param(port, stage);
  // A getter can answer "no such register", but a setter has nothing to write to, so the missing
  // parameter is a failure here.
  CUT_MAC_ASSERT_TEXT(param != CGA_ENUM_MAC_NONE, "Unhandled input port");
  // Writes only on a change, which spares an unchanged atom the write and the loss of its
  // snapshot.
  if (get_enum(atom_mac, param) != clock) m_atom_param_mod->set_enum_param(atom_mac, param, clock);
}

void CUT_MAC_BASIC_UTIL::set_input_port_clock(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                              DB_INPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock) {
  set_input_port_clock(atom_mac, sgate_mac, port, clock, 0);
}

CDB_MAC_CLK_ENUM CUT_MAC_BASIC_UTIL::get_output_port_clock(const CDB_ATOM_NODE* atom_mac,
                                                           const CDB_SGATE_NODE* sgate_mac,
                                                           DB_OUTPUT_PORT_TYPE port) const {
  check_nodes(atom_mac, sgate_mac);
  CUT_MAC_ASSERT_TEXT(m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLOCK,
                      "m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLOCK");
  return static_cast<CDB_MAC_CLK_ENUM>(output_control(atom_mac, sgate_mac, port, CDB_MAC_CLK_NO_PARAM));
}

void CUT_MAC_BASIC_UTIL::set_output_port_clock(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                               DB_OUTPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock) {
  check_nodes(atom_mac, sgate_mac);
  CUT_MAC_ASSERT_TEXT(m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLOCK,
                      "Only the CLKENA port can be set in this device family");
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // An output port without a row has already failed inside oport_clock_row, so no separate test
  // for a missing port is needed.
  const CGA_ENUM_DATA_ENUM param = oport_clock_row(port).cga_clk_param;
  if (get_enum(atom_mac, param) != clock) m_atom_param_mod->set_enum_param(atom_mac, param, clock);
}

CDB_MAC_CLKEN_ENUM CUT_MAC_BASIC_UTIL::get_input_port_clock_enable(const CDB_ATOM_NODE* atom_mac,
                                                                   const CDB_SGATE_NODE* sgate_mac,
                                                                   DB_INPUT_PORT_TYPE port, short stage) const {
  check_nodes(atom_mac, sgate_mac);
  CUT_MAC_ASSERT_TEXT((stage >= 0) && (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN),
                      "(stage >= 0) && (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN)");
  return static_cast<CDB_MAC_CLKEN_ENUM>(input_control(atom_mac, sgate_mac, port, stage, CDB_MAC_CLKEN_NO_PARAM));
}

CDB_MAC_CLKEN_ENUM CUT_MAC_BASIC_UTIL::get_output_port_clock_enable(const CDB_ATOM_NODE* atom_mac,
                                                                    const CDB_SGATE_NODE* sgate_mac,
                                                                    DB_OUTPUT_PORT_TYPE port) const {
  check_nodes(atom_mac, sgate_mac);
  CUT_MAC_ASSERT_TEXT(m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN,
                      "m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN");
  return static_cast<CDB_MAC_CLKEN_ENUM>(output_control(atom_mac, sgate_mac, port, CDB_MAC_CLKEN_NO_PARAM));
}

void CUT_MAC_BASIC_UTIL::set_input_port_clock_enable(CDB_ATOM_NODE* atom_mac, DB_INPUT_PORT_TYPE port,
                                                     CDB_MAC_CLKEN_ENUM value, unsigned short stage) {
  CUT_MAC_ASSERT_TEXT((atom_mac != nullptr) && (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN),
                      "(atom_mac != nullptr) && (stage >= 0) && (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN)");
  // The stage arrives unsigned but the lookup takes a signed one. A value above 32767 turns
  // negative in the cast and is caught by the lookup's own stage assertion; a stage of 3 or more
  // fails there once the port is found.
  const CGA_ENUM_DATA_ENUM param = cga_clock_param(port, static_cast<short>(stage));
  CUT_MAC_ASSERT_TEXT(param != CGA_ENUM_MAC_NONE, "Unhandled input port");
  // Written without comparing first, unlike set_input_port_clock, so each call reaches the
  // modifier.
  m_atom_param_mod->set_enum_param(atom_mac, param, value);
}

void CUT_MAC_BASIC_UTIL::set_output_port_clock_enable(CDB_ATOM_NODE* atom_mac, DB_OUTPUT_PORT_TYPE port,
                                                      CDB_MAC_CLKEN_ENUM value) {
  CUT_MAC_ASSERT_TEXT((atom_mac != nullptr) && (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN),
                      "(atom_mac != nullptr) && (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN)");
  m_atom_param_mod->set_enum_param(atom_mac, oport_clock_row(port).cga_clk_param, value);
}

// Hides the two control types from callers: it asks for the enable or the clock, whichever the
// family uses, and so never trips the type assertions of those getters. "Unused" and "no such
// register" both count as not registered; any other stored value counts as registered, even one
// outside the valid range.
bool CUT_MAC_BASIC_UTIL::is_input_port_registered(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                  DB_INPUT_PORT_TYPE port, short stage) const {
  if (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN) {
    const int clken = get_input_port_clock_enable(atom_mac, sgate_mac, port, stage);
    return clken != CDB_MAC_CLKEN_NONE && clken != CDB_MAC_CLKEN_NO_PARAM;
  }
  const int clock = get_input_port_clock(atom_mac, sgate_mac, port, stage);
  return clock != CDB_MAC_CLK_NONE && clock != CDB_MAC_CLK_NO_PARAM;
}

bool CUT_MAC_BASIC_UTIL::is_input_port_registered(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                  DB_INPUT_PORT_TYPE port) const {
  return is_input_port_registered(atom_mac, sgate_mac, port, 0);
}

bool CUT_MAC_BASIC_UTIL::is_output_port_registered(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                   DB_OUTPUT_PORT_TYPE port) const {
  // The same choice as for inputs. A port outside the output table does not answer false but fails
  // in oport_clock_row.
  if (m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN) {
    const int clken = get_output_port_clock_enable(atom_mac, sgate_mac, port);
    return clken != CDB_MAC_CLKEN_NONE && clken != CDB_MAC_CLKEN_NO_PARAM;
  }
  const int clock = get_output_port_clock(atom_mac, sgate_mac, port);
  return clock != CDB_MAC_CLK_NONE && clock != CDB_MAC_CLK_NO_PARAM;
}

// ---------------------------------------------------------------------------------------------------
// Clear type

// A generation without a clear type (Dravon) clears by its clear-bit groupings: every block reads
// as none. A block loaded with another clear type is reported (the generation cannot honour it).
CDB_MAC_CLEAR_TYPE_ENUM CUT_MAC_BASIC_UTIL::get_clear_type(const CDB_ATOM_NODE* atom_mac,
                                                           const CDB_SGATE_NODE* sgate_mac) const {
  check_nodes(atom_mac, sgate_mac);
  int held = CDB_MAC_CLEAR_TYPE_NONE;
  // The null test comes first because an sgate query has no atom to read. An attribute that cannot
  // be read is passed over silently and treated like none.
  if (atom_mac != nullptr && read_enum(atom_mac, CGA_ENUM_CLEAR_TYPE, &held) && held != CDB_MAC_CLEAR_TYPE_NONE) {
    cut_post_atom_not_supported(atom_mac, "it holds clear type " + std::to_string(held) +
                                              ", which DSP blocks of its generation do not have; read as none");
  }
  return CDB_MAC_CLEAR_TYPE_NONE;
}

// Writing none (what every block of such a generation reads as) changes nothing; another type only
// a caller can ask for.
void CUT_MAC_BASIC_UTIL::set_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                        CDB_MAC_CLEAR_TYPE_ENUM type) {
  check_nodes(atom_mac, sgate_mac);
  if (type != CDB_MAC_CLEAR_TYPE_NONE) CUT_MAC_FAIL("The DSP on this family do not support this function");
}

// Returns the stored type as it stands, where get_clear_type answers none for any block. It is the
// reader for generations that do have a clear type, with write_clear_type as its counterpart.
CDB_MAC_CLEAR_TYPE_ENUM CUT_MAC_BASIC_UTIL::read_clear_type(const CDB_ATOM_NODE* atom_mac,
                                                            const CDB_SGATE_NODE* sgate_mac) const {
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) return static_cast<CDB_MAC_CLEAR_TYPE_ENUM>(wys(sgate_mac)->get_param_int(WYS_PARAM_CLEAR_TYPE));
  return static_cast<CDB_MAC_CLEAR_TYPE_ENUM>(get_enum(atom_mac, CGA_ENUM_CLEAR_TYPE));
}

void CUT_MAC_BASIC_UTIL::write_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                          CDB_MAC_CLEAR_TYPE_ENUM type) {
  check_nodes(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    wys(sgate_mac)->set_param_int(WYS_PARAM_CLEAR_TYPE, type);
    return;
  }
  const CUT_MAC_ATOM_PARAM_MOD_PTR writer = m_atom_param_mod;  // kept for the call
  writer->set_enum_param(atom_mac, CGA_ENUM_CLEAR_TYPE, static_cast<unsigned>(type));
}

// ---------------------------------------------------------------------------------------------------
// Packing

std::vector<DB_INPUT_PORT_TYPE> CUT_MAC_BASIC_UTIL::get_packable_iport_types() const {
  std::vector<DB_INPUT_PORT_TYPE> out;
  // A port can be packed if it has a row in the clock table, that is, a register to pack into. The
  // list keeps the table order.
  for (const auto& row : m_iport_to_clk_param_tbl) out.push_back(row.port_type);
  return out;
}

std::vector<DB_INPUT_PORT_TYPE> CUT_MAC_BASIC_UTIL::get_packable_iport_data_types() const {
  std::vector<DB_INPUT_PORT_TYPE> out;
  for (const auto& row : m_iport_to_clk_param_tbl) {
    const DB_INPUT_PORT_TYPE p = row.port_type;
    // Leaves out the four ports that steer the operation instead of carrying operands. The packing
    // level is built on this list, so a registered control alone does not count as a register
    // stage.
    if (p != DB_NEGATE && p != DB_LOADCONST && p != DB_ACCUMULATE && p != DB_SUB) out.push_back(p);
  }
  return out;
}

std::vector<DB_OUTPUT_PORT_TYPE> CUT_MAC_BASIC_UTIL::get_packable_oport_types() const {
  std::vector<DB_OUTPUT_PORT_TYPE> out;
  for (const auto& row : m_oport_to_clk_param_tbl) out.push_back(row.port_type);
  return out;
}

// Counts the register levels in use along the path: one for each stage where at least one data
// port is registered, plus one for the output. Example: a generation with one pipeline stage, AX
// registered at stage 0 but nothing at stage 1, and RESULTA registered, gives 2.
unsigned short CUT_MAC_BASIC_UTIL::get_register_packing_level(const CDB_ATOM_NODE* atom_mac) const {
  CUT_MAC_ASSERT_TEXT(atom_mac && atom_mac->is_mac(), "atom_mac && atom_mac->is_mac()");
  short depth = 0;
  for (const auto& row : m_iport_to_clk_param_tbl) {
    if (row.port_type != DB_AX) continue;
    // The AX row stands for the depth of the whole block. The second pipeline stage is tested
    // first, since having it settles the depth at 2. Without an AX row the depth stays 0 and only
    // the input registers are looked at.
    depth = row.cga_pipe2_clk_param != CGA_ENUM_MAC_NONE ? 2 : row.cga_pipe1_clk_param != CGA_ENUM_MAC_NONE ? 1 : 0;
    break;
  }
  const std::vector<DB_INPUT_PORT_TYPE> data_ports = get_packable_iport_data_types();
  unsigned short level = 0;
  for (short stage = 0; stage <= depth; ++stage) {
    for (DB_INPUT_PORT_TYPE port : data_ports) {
      if (is_input_port_registered(atom_mac, nullptr, port, stage)) {
        ++level;
        // One registered port is enough for the stage; without the break, a stage would be counted
        // once per port.
        break;
      }
    }
  }
  if (is_output_port_registered(atom_mac, nullptr, DB_RESULTA)) ++level;
  return level;
}

// Stricter than the packing level: every driven input of the clock table, controls included, must
// be registered, as must each pipeline stage the generation has and the output.
bool CUT_MAC_BASIC_UTIL::is_fully_registered(const CDB_ATOM_NODE* atom_mac) const {
  CUT_MAC_ASSERT_TEXT(atom_mac && atom_mac->is_mac(), "atom_mac && atom_mac->is_mac()");
  for (const auto& row : m_iport_to_clk_param_tbl) {
    // Bit 0 stands for the whole port. If it is missing or has no source, the port is taken as
    // unused and needs no register.
    const CDB_ATOM_ITERM* bit0 = iterm(atom_mac, row.port_type, 0);
    if (bit0 != nullptr && bit0->get_source() != nullptr &&
        !is_input_port_registered(atom_mac, nullptr, row.port_type, 0)) {
      return false;
    }
    if (row.port_type != DB_AX) continue;
    // The pipeline is judged by AX alone, and without regard to whether AX is driven. Stages the
    // generation does not have are not asked for, so a block without pipeline registers can still
    // be fully registered.
    if (row.cga_pipe2_clk_param != CGA_ENUM_MAC_NONE) {
      if (!is_input_port_registered(atom_mac, nullptr, DB_AX, 1) || !is_input_port_registered(atom_mac, nullptr, DB_AX, 2)) {
        return false;
      }
    } else if (row.cga_pipe1_clk_param != CGA_ENUM_MAC_NONE && !is_input_port_registered(atom_mac, nullptr, DB_AX, 1)) {
      return false;
    }
  }
  return is_output_port_registered(atom_mac, nullptr, DB_RESULTA);
}

// ---------------------------------------------------------------------------------------------------
// Dump file and errors

bool CUT_MAC_BASIC_UTIL::is_dumping() const { return dump_enabled(m_debug_dump); }

void CUT_MAC_BASIC_UTIL::dump_debug_file(const char* format, ...) const {
  // Returns before va_start, so that each va_start is matched by the va_end below.
  if (!dump_enabled(m_debug_dump)) return;
  va_list args;
  va_start(args, format);
  dump_write(DUMP_FILE::BASIC, format, args);
  va_end(args);
}

// Delivers an error to the message system or, when posting is switched off, to the debug output.
// It does not free the message; the caller still owns it.
void CUT_MAC_BASIC_UTIL::process_error_msg(MSG_E* error_msg) const {
  CUT_MAC_ASSERT_TEXT(error_msg != nullptr, "error_msg != 0");
  // Counted before the choice of output, so the checks that compare this counter see an error even
  // when it is not posted.
  ++m_errors_reported;
  if (!m_dont_post_error_messages) {
    error_msg->post();
    return;
  }
  const std::string text = std::string("atom check failure") + ": " + error_msg->get_text();
  cut_debug_line("%s", text);
}

void CUT_MAC_BASIC_UTIL::report_error(MSG_E* error_msg, const CDB_ATOM_NODE* atom_mac) const {
  // The location has to be attached before the message goes out. The message is deleted at the
  // end, so report_error takes ownership and callers pass a freshly made message that they do not
  // touch again.
  if (atom_mac != nullptr) cdb_add_msg_location(error_msg, atom_mac, false);
  process_error_msg(error_msg);
  delete error_msg;
}

// Frees the message as report_error does, but leaves the error counter alone, so a warning does
// not make a block illegal.
void CUT_MAC_BASIC_UTIL::post_warning(MSG_POST* warning, const CDB_ATOM_NODE* atom_mac, bool locate) {
  if (locate && atom_mac != nullptr) cdb_add_msg_location(warning, atom_mac, false);
  warning->post();
  delete warning;
}

// ---------------------------------------------------------------------------------------------------
// Basic checks

bool CUT_MAC_BASIC_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  CUT_MAC_ASSERT(atom_mac != nullptr);
  // The counter is remembered so that an error reported anywhere during the checks makes the block
  // illegal, even if the check itself returned true.
  const unsigned before = m_errors_reported;
  // The width check is skipped when the register check fails, so a block with both problems
  // reports the register one first.
  const bool ok = mac_internal_register_check(atom_mac) && input_ports_to_parameters_check(atom_mac);
  return ok && m_errors_reported == before;
}

// Works in two passes. The first reads the selection of each register, rejects impossible values
// and gathers which clocks, enables and clears are in use; the second checks that the ports behind
// them are connected. Gathering first means that a signal shared by many registers is checked
// once.
bool CUT_MAC_BASIC_UTIL::mac_internal_register_check(CDB_ATOM_NODE* atom_mac) {
  const unsigned before = m_errors_reported;
  const bool clken = m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN;
  // The braces turn both enumerators into int, giving the two branches one common type, and would
  // refuse a narrowing conversion.
  const int unused_no_param = clken ? int{CDB_MAC_CLKEN_NO_PARAM} : int{CDB_MAC_CLK_NO_PARAM};
  const int highest = clken ? int{CDB_MAC_CLKEN_2} : int{CDB_MAC_CLK_3};
  // (clock bit, enable bit) of every register in use: bit 4 * clock + enable.
  unsigned controls = 0;
  // Clear 0 serves the input registers and the scan output, clear 1 the other outputs.
  bool clear0 = false;
  bool clear1 = false;
  // Attributes read already (several rows share one register's attribute).
  std::array<CGA_ENUM_DATA_ENUM, 64> seen_store{};
  unsigned seen_count = 0;
  bool unused_flag = false;  // marks the pipeline registers, which are only validated
  bool ok = true;
  auto take = [&](CGA_ENUM_DATA_ENUM param, bool* clear_flag) {
    // The address of the flag, not its value, tells a pipeline register from the others, so
    // unused_flag must be passed for pipeline registers only.
    const bool pipeline = clear_flag == &unused_flag;
    if (param == CGA_ENUM_MAC_NONE) return;
    // Searches just the filled part of the store: the rest holds zeros, which could equal a real
    // attribute.
    const bool read_before =
        std::find(seen_store.begin(), seen_store.begin() + seen_count, param) != seen_store.begin() + seen_count;
    // A pipeline attribute seen before has nothing left to add. Any other one goes on, because
    // this row may need a different clear flag from the row that read it first.
    if (read_before && pipeline) return;
    // When the store is full, further attributes are still checked but no longer remembered; the
    // cost is a repeated read, or a repeated report of a bad value.
    if (!read_before && seen_count < seen_store.size()) seen_store[seen_count++] = param;
    const int value = get_enum(atom_mac, param);
    if (value == 0 || value == unused_no_param) return;
    if (value < 1 || value > highest) {
      // A selection no register has: a finding (once per attribute), never a stop.
      ok = false;
      if (read_before) return;  // reported once
      report_error(make_ECUT_CUT_MAC_UNSUPPORTED_PARAM(enum_param_name(param), std::to_string(value), path(atom_mac)),
                   atom_mac);
      return;
    }
    if (pipeline) return;
    const auto index = static_cast<unsigned short>(value - 1);
    // With clock selections, clock k goes with enable k: value 3 gives index 2 and bit 10, which
    // is clock 2 with enable 2. With enable selections the clock is always clock 0: value 2 gives
    // index 1 and bit 1, which is clock 0 with enable 1.
    controls |= 1u << (clken ? index : 4u * index + index);
    *clear_flag = true;
  };
  for (const auto& row : m_iport_to_clk_param_tbl) take(row.cga_clk_param, &clear0);
  // Pipeline registers have no clear of their own to check, but their selections must exist too:
  // the pipeline checks of the families read them.
  for (const auto& row : m_iport_to_clk_param_tbl) {
    take(row.cga_pipe1_clk_param, &unused_flag);
    take(row.cga_pipe2_clk_param, &unused_flag);
  }
  for (const auto& row : m_oport_to_clk_param_tbl) take(row.cga_clk_param, row.port_type == DB_SCANOUT ? &clear0 : &clear1);
  // The walk above goes through all registers, so every bad selection has been reported by now.
  // The connections are not checked after that, since the gathered signals would be incomplete.
  if (!ok) return false;

  bool result = true;
  if (clear0) result = is_mac_clr_port_connected(atom_mac, 0);
  if (clear1 && result) result = is_mac_clr_port_connected(atom_mac, 1);
  // Stops after the first pair with an error, though both the clock and the enable of that pair
  // are examined and may each report.
  for (unsigned pair = 0; pair < 16 && result; ++pair) {
    if ((controls & (1u << pair)) == 0) continue;
    // Undoes the packing of controls: pair 10 splits into clock 2 and enable 2, pair 1 into clock
    // 0 and enable 1.
    const auto clock_bit = static_cast<unsigned short>(pair / 4);
    const auto enable_bit = static_cast<unsigned short>(pair % 4);
    const CDB_ATOM_ITERM* clock = iterm(atom_mac, DB_CLOCK, clock_bit);
    const CDB_ATOM_ITERM* enable = iterm(atom_mac, DB_ENA, enable_bit);
    if (clock != nullptr && clock->is_connected(true)) {
      // A connected clock must also be a real signal; one tied to a constant is an error, while a
      // grounded enable further down earns only a warning.
      if (is_tied(clock)) {
        report_error(make_ECUT_CUT_MAC_PORT_CLOCK_IS_CONSTANT(path(atom_mac), iport_name(DB_CLOCK), clock_bit), atom_mac);
        result = false;
      }
    } else {
      report_error(make_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED(path(atom_mac), iport_name(DB_CLOCK), clock_bit),
                   atom_mac);
      result = false;
    }
    if (enable == nullptr || !enable->is_connected(true)) {
      report_error(make_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED(path(atom_mac), iport_name(DB_ENA), enable_bit),
                   atom_mac);
      result = false;
    } else if (enable->is_gnd()) {
      // The instance may have no name, so an empty argument takes its place in the warning. The
      // result is left unchanged.
      const HDB_INSTANCE_NAME* name = atom_mac->get_instance_name();
      const HUT_NAME_ARG name_arg = name != nullptr ? HUT_NAME_ARG(name) : HUT_NAME_ARG();
      post_warning(make_WCUT_CUT_MAC_PORT_CLOCK_ENABLE_IS_GND(name_arg, path(atom_mac), iport_name(DB_ENA), enable_bit),
                   atom_mac);
    }
  }
  return result && m_errors_reported == before;
}

// A clear bit that registers use must be connected. One at constant high is warned about but still
// passes, so the return value speaks of the connection only.
bool CUT_MAC_BASIC_UTIL::is_mac_clr_port_connected(CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const {
  const CDB_ATOM_ITERM* clear = iterm(atom_mac, DB_CLEAR, clear_bit);
  if (clear != nullptr && clear->is_connected(true)) {
    if (clear->is_logical_vcc()) {
      post_warning(make_WCUT_CUT_MAC_PORT_CLEAR_IS_VCC(path(atom_mac), iport_name(DB_CLEAR), clear_bit), atom_mac);
    }
    return true;
  }
  report_error(make_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED(path(atom_mac), iport_name(DB_CLEAR), clear_bit),
               atom_mac);
  return false;
}

// Compares the bits actually connected on each port with the width the block declares. With bits 0
// and 17 connected the used width is 18; a declared width of 16 is an error, one of 18 or 27 is
// accepted.
bool CUT_MAC_BASIC_UTIL::input_ports_to_parameters_check(CDB_ATOM_NODE* atom_mac) const {
  // The used width of each row's port is its highest connected bit plus one: a sparse port is
  // judged by every bit. One walk over the atom's terms serves every row; a family's table has a
  // few dozen rows (cut_mac_basic_tables.def).
  constexpr size_t k_max_rows = 64;
  const size_t rows = m_iport_to_width_param_tbl.size();
  // The row number indexes the fixed array below, so a table that outgrows it must stop here;
  // raise k_max_rows with the table.
  CUT_MAC_ASSERT(rows <= k_max_rows);
  std::array<unsigned, k_max_rows> used_of{};
  // A port has one row in a family's table; a port's terms lie next to each other, so the row is
  // looked up once per run of terms.
  const unsigned n = atom_mac->iterm_slot_count();
  // Needed because the initial value of port may itself be a valid port type: without the flag, a
  // first term of that type would skip its lookup.
  bool have_port = false;
  DB_INPUT_PORT_TYPE port{};
  // A row equal to rows means that the port has no entry; terms of such a port are ignored.
  size_t row = rows;
  for (unsigned slot = 0; slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = atom_mac->iterm_slot(slot);
    if (term == nullptr) continue;
    // Adjacent terms only save lookups. If a port's terms came in several runs, its row would be
    // found again and the maximum would carry on from where it stood.
    if (!have_port || term->get_port_type() != port) {
      have_port = true;
      port = term->get_port_type();
      row = 0;
      while (row < rows && m_iport_to_width_param_tbl[row].port_type != port) ++row;
    }
    // The maximum makes the result independent of the order of the bits within a port.
    if (row < rows && term->is_connected(true)) used_of[row] = std::max(used_of[row], term->get_index() + 1u);
  }
  for (size_t i = 0; i < rows; ++i) {
    const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT& entry = m_iport_to_width_param_tbl[i];
    const unsigned used = used_of[i];
    // A port with nothing connected fits any width, so its attribute is not even read.
    if (used == 0) continue;
    const unsigned allowed =
        entry.width_param == CGA_UINT_DATA_MAX ? entry.fixed_width : get_uint(atom_mac, entry.width_param);
    if (allowed < used) {
      report_error(make_ECUT_CUT_ATOM_QUOR_BAD_INPUT_WIDTH(iport_name(entry.port_type), path(atom_mac),
                                                           static_cast<int>(allowed)),
                   atom_mac);
      // Stops at the first port that is too wide, in table order, so one call reports at most one
      // width error.
      return false;
    }
  }
  return true;
}
