// CUT_FP_MAC_UTIL: the register queries of the floating-point DSP blocks from the generation's
// port-to-register table, the connectivity predicates and shared rules of the legality checks, and
// the one error exit.
#include "cut_fp_mac_util.h"

#include <algorithm>
#include <set>

#include "atomkit/dsp/cut_fp_mac_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"

using namespace cut_mac;

// ---------------------------------------------------------------------------------------------------
// Tables

namespace cut_fp_mac {
namespace {

// Sets one bit per listed mode, so {18, 24} gives (1 << 18) | (1 << 24) = 0x1040000. Modes must
// lie in 0 to 63; a larger shift is undefined and stops a constexpr table from compiling.
constexpr uint64_t mode_mask(std::initializer_list<int> modes) {
  uint64_t mask = 0;
  for (int m : modes) mask |= uint64_t{1} << m;
  return mask;
}

// Appends the parameters in list order, so a parameter's position is the register level that
// get_enum_data_for_port_clock later uses as its index, and stages ends as the length of the list.
constexpr CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT row(DB_INPUT_PORT_TYPE port, uint64_t modes,
                                                    std::initializer_list<CGA_ENUM_DATA_ENUM> params) {
  CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT element{port, modes, {}, 0};
  for (CGA_ENUM_DATA_ENUM p : params) element.stage_params[element.stages++] = p;
  return element;
}

// The call parentheses keep the commas of a mode list inside one macro argument of FP_MAC_REG_ROW.
#define FP_MODES(...) mode_mask({__VA_ARGS__})
// The outer parentheses are needed: braces do not protect commas from the preprocessor, so without
// them a list of two stages would split into two arguments when FP_MAC_REG_ROW passes it on.
#define FP_STAGES(...) (std::initializer_list<CGA_ENUM_DATA_ENUM>{__VA_ARGS__})
// The separating comma belongs to the row, so a row that is switched off leaves no stray comma in
// the array initializer.
#define FP_ROW_ON(port, modes, stages) row(port, modes, stages),
#define FP_ROW_OFF(port, modes, stages)

// One row list serves all three tables. Before each include exactly one generation is mapped to
// FP_ROW_ON and the other two to FP_ROW_OFF, so each table keeps only its own rows.
#define FP_ROW_DW FP_ROW_ON
#define FP_ROW_PG FP_ROW_OFF
#define FP_ROW_HV FP_ROW_OFF
// Pasting gen onto FP_ROW_ picks the switch: a row marked DW becomes FP_ROW_DW(...), which is
// either a row or nothing. The macro is defined once for three includes, so the included list must
// leave it defined.
#define FP_MAC_REG_ROW(gen, port, modes, stages) FP_ROW_##gen(port, modes, stages)
constexpr CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT k_dw_table[] = {
#include "atomkit/dsp/cut_fp_mac_tables.def"
};
#undef FP_ROW_DW
#undef FP_ROW_PG
// Only the switches that change are redefined between passes; FP_ROW_HV is still off from the
// first one.
#define FP_ROW_DW FP_ROW_OFF
#define FP_ROW_PG FP_ROW_ON
constexpr CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT k_pg_table[] = {
#include "atomkit/dsp/cut_fp_mac_tables.def"
};
#undef FP_ROW_PG
#undef FP_ROW_HV
#define FP_ROW_PG FP_ROW_OFF
#define FP_ROW_HV FP_ROW_ON
constexpr CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT k_hv_table[] = {
#include "atomkit/dsp/cut_fp_mac_tables.def"
};
#undef FP_MAC_REG_ROW
#undef FP_ROW_DW
#undef FP_ROW_PG
#undef FP_ROW_HV
#undef FP_ROW_ON
#undef FP_ROW_OFF
#undef FP_STAGES
#undef FP_MODES

}  // namespace

// The spans refer to constexpr arrays with static storage, so they stay valid for the whole run.
// HV leaves the switch and shares the final return, which also gives any value outside the
// enumerators a table.
std::span<const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT> table(GENERATION generation) {
  switch (generation) {
    case GENERATION::DW:
      return k_dw_table;
    case GENERATION::PG:
      return k_pg_table;
    case GENERATION::HV:
      break;
  }
  return k_hv_table;
}

// ---------------------------------------------------------------------------------------------------
// Port summaries

namespace {
// Adds one term to the running counts. Every term raises terms, but only a connected one goes on
// to the connected, tied and logical-level counts, so those three are always counts within
// connected.
void add_iterm(IPORT_STATE& state, const CDB_ATOM_ITERM* term) {
  ++state.terms;
  const unsigned short index = term->get_index();
  // The term is stored before the connection test, so input_term can return an unconnected term as
  // well. An index past the end of low is still counted but can't be fetched from the summary.
  if (index < state.low.size()) state.low[index] = term;
  if (!term->is_connected(true)) return;
  ++state.connected;
  // The smallest connected index lets unconnect_input_legality test "is any of the low n bits
  // connected" with one comparison.
  state.lowest_connected = std::min<unsigned>(state.lowest_connected, index);
  if (is_tied(term)) ++state.tied;
  if (term->is_logical_gnd()) ++state.logical_gnd;
  if (term->is_logical_vcc()) ++state.logical_vcc;
}
// Connection is judged after flattening the hierarchy. first holds the term with index 0 and is
// not set when the port only has higher bits, a case that chain_port_rules handles.
void add_oterm(OPORT_STATE& state, const CDB_ATOM_OTERM* term) {
  ++state.terms;
  if (term->get_literal_index() == 0) state.first = term;
  if (cdb_is_connected(term, CDB_TRAVERSE::FLATTEN)) ++state.connected;
}
}  // namespace

// Walks the atom for a single port. It shares add_iterm with ATOM_PORTS, so a single query and the
// summary of a whole atom count in the same way.
IPORT_STATE iport_state(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  IPORT_STATE state;
  for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM* term) { add_iterm(state, term); });
  return state;
}

OPORT_STATE oport_state(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  OPORT_STATE state;
  for_each_oterm(atom, port, [&](const CDB_ATOM_OTERM* term) { add_oterm(state, term); });
  return state;
}

// Collects the state of every port in one pass over the inputs and one over the outputs, so that
// rules need not walk the atom again for each port. It keeps pointers to the atom and its terms,
// so the atom must outlive the summary and keep its terms unchanged meanwhile.
ATOM_PORTS::ATOM_PORTS(const CDB_ATOM_NODE* atom) : m_atom(atom) {
  // Terms of one port usually follow each other: the last port found is tried first.
  unsigned last = kMaxPorts;
  const unsigned n = atom->iterm_slot_count();
  for (unsigned slot = 0; slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    // A free slot is either null or holds a term marked with kEmptyPort; neither counts as a term
    // of a port.
    if (term == nullptr || term->get_port_type() == static_cast<DB_INPUT_PORT_TYPE>(CDB_ATOM_ITERM::kEmptyPort)) continue;
    const DB_INPUT_PORT_TYPE port = term->get_port_type();
    // last equal to kMaxPorts means there is no previous port. It is tested first, so m_iports is
    // not read past its end.
    if (last == kMaxPorts || m_iports[last] != port) {
      // Only the first m_icount entries are searched, so a result equal to m_icount means the port
      // is new.
      last = static_cast<unsigned>(std::find(m_iports.begin(), m_iports.begin() + m_icount, port) - m_iports.begin());
      if (last == m_icount) {
        if (m_icount == kMaxPorts) {
          // The term is dropped and last stays an invalid position, which makes the next term
          // search afresh. With m_complete false, summary_of refuses this summary and the rules
          // walk the atom instead.
          last = kMaxPorts;
          m_complete = false;  // more ports than any DSP block has
          continue;
        }
        m_iports[m_icount++] = port;
      }
    }
    add_iterm(m_istates[last], term);
  }
  for_each_oterm_any(atom, [&](const CDB_ATOM_OTERM* term) {
    const DB_OUTPUT_PORT_TYPE port = term->get_port_type();
    unsigned at = static_cast<unsigned>(std::find(m_oports.begin(), m_oports.begin() + m_ocount, port) - m_oports.begin());
    if (at == m_ocount) {
      if (m_ocount == kMaxPorts) {
        m_complete = false;
        // Leaves the callback for this term only; terms of ports that already have a place are
        // still added.
        return;
      }
      m_oports[m_ocount++] = port;
    }
    add_oterm(m_ostates[at], term);
  });
}

// A port without terms gets the shared m_no_iport state rather than a null, so callers can read
// counts directly. The reference is valid only as long as this ATOM_PORTS object.
const IPORT_STATE& ATOM_PORTS::in(DB_INPUT_PORT_TYPE port) const {
  for (unsigned i = 0; i < m_icount; ++i) {
    if (m_iports[i] == port) return m_istates[i];
  }
  return m_no_iport;
}

// As for inputs, an absent port answers with a shared state, m_no_oport, and needs no null test.
const OPORT_STATE& ATOM_PORTS::out(DB_OUTPUT_PORT_TYPE port) const {
  for (unsigned i = 0; i < m_ocount; ++i) {
    if (m_oports[i] == port) return m_ostates[i];
  }
  return m_no_oport;
}

// A mode without a text is named by its number, which also keeps a null pointer out of the
// std::string constructor.
std::string mode_name(int mode) {
  const char* text = cdb_mac_mode_text(mode);
  return text != nullptr ? std::string(text) : std::to_string(mode);
}

// Values without a name are printed as numbers so that a message still shows them: 2 gives
// "bfloat16", 0 gives "none" and 7 gives "7".
std::string fp16_mode_name(int fp16_mode) {
  switch (fp16_mode) {
    case 1:
      return "extended";
    case 2:
      return "bfloat16";
    default:
      return fp16_mode == 0 ? "none" : std::to_string(fp16_mode);
  }
}

// An atom may have no instance name; the message then gets a default-constructed argument.
HUT_NAME_ARG instance_arg(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = atom->get_instance_name();
  return name != nullptr ? HUT_NAME_ARG(name) : HUT_NAME_ARG();
}

}  // namespace cut_fp_mac

using namespace cut_fp_mac;

// ---------------------------------------------------------------------------------------------------
// Construction and the static lists

const std::array<CGA_ENUM_DATA_ENUM, CUT_FP_MAC_UTIL::kAllParams> CUT_FP_MAC_UTIL::s_all_register_clock_params = {
    CGA_ENUM_ACCUMULATE_CLOCK,        CGA_ENUM_AX_CLOCK,
    CGA_ENUM_AY_CLOCK,                CGA_ENUM_AZ_CLOCK,
    CGA_ENUM_ACCUMULATE_CLKEN,        CGA_ENUM_FP32_ADDER_A_CLKEN,
    CGA_ENUM_FP32_ADDER_B_CLKEN,      CGA_ENUM_FP32_MULT_A_CLKEN,
    CGA_ENUM_FP32_MULT_B_CLKEN,       CGA_ENUM_FP16_MULT_INPUT_CLKEN,
    CGA_ENUM_ACCUM_PIPELINE_CLOCK,    CGA_ENUM_AX_CHAININ_PL_CLOCK,
    CGA_ENUM_MULT_PIPELINE_CLOCK,     CGA_ENUM_ACCUM_PIPELINE_CLKEN,
    CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN, CGA_ENUM_MULT_PIPELINE_CLKEN,
    CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK, CGA_ENUM_AX_CHAININ_2ND_PL_CLOCK,
    CGA_ENUM_MULT_2ND_PIPELINE_CLOCK, CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN,
    CGA_ENUM_FP32_ADDER_A_CHAININ_2ND_PL_CLKEN, CGA_ENUM_MULT_2ND_PIPELINE_CLKEN,
    CGA_ENUM_ACCUM_ADDER_CLOCK,       CGA_ENUM_ADDER_INPUT_CLOCK,
    CGA_ENUM_ACCUM_ADDER_CLKEN,       CGA_ENUM_ADDER_INPUT_CLKEN,
    CGA_ENUM_ADDER_PL_CLKEN,          CGA_ENUM_OUTPUT_CLOCK,
    CGA_ENUM_OUTPUT_CLKEN,
};

// Each entry must also be in s_all_register_clock_params, because timing_critical_mask shifts by
// its place there without a check. The order here has no effect on results. The first pipeline
// stage, the chain-in pipeline and the accumulator adder parameters are absent, so leaving one of
// those unregistered does not count as timing critical.
const std::array<CGA_ENUM_DATA_ENUM, 19> CUT_FP_MAC_UTIL::s_timing_critical_register_clock_params = {
    CGA_ENUM_ACCUMULATE_CLOCK,        CGA_ENUM_AX_CLOCK,           CGA_ENUM_AY_CLOCK,
    CGA_ENUM_AZ_CLOCK,                CGA_ENUM_ACCUMULATE_CLKEN,   CGA_ENUM_FP32_ADDER_A_CLKEN,
    CGA_ENUM_FP32_ADDER_B_CLKEN,      CGA_ENUM_FP32_MULT_A_CLKEN,  CGA_ENUM_FP32_MULT_B_CLKEN,
    CGA_ENUM_FP16_MULT_INPUT_CLKEN,   CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK, CGA_ENUM_MULT_2ND_PIPELINE_CLOCK,
    CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN, CGA_ENUM_MULT_2ND_PIPELINE_CLKEN, CGA_ENUM_ADDER_INPUT_CLOCK,
    CGA_ENUM_ADDER_INPUT_CLKEN,       CGA_ENUM_ADDER_PL_CLKEN,     CGA_ENUM_OUTPUT_CLOCK,
    CGA_ENUM_OUTPUT_CLKEN,
};

namespace {

// The place of a parameter in the reporting order; kAllParams when it has none.
unsigned reporting_index(CGA_ENUM_DATA_ENUM param) {
  // The index doubles as the bit number in the uint32_t masks, so the list must stay within 32
  // entries, and reordering it changes the order in which parameters are returned.
  const auto& all = CUT_FP_MAC_UTIL::s_all_register_clock_params;
  return static_cast<unsigned>(std::find(all.begin(), all.end(), param) - all.begin());
}

uint32_t timing_critical_mask() {
  // Built on the first call and then reused, since the list is constant. For example,
  // CGA_ENUM_AX_CLOCK has place 1 and contributes 0x2.
  static const uint32_t mask = [] {
    uint32_t m = 0;
    for (CGA_ENUM_DATA_ENUM p : CUT_FP_MAC_UTIL::s_timing_critical_register_clock_params) m |= 1u << reporting_index(p);
    return m;
  }();
  return mask;
}

// Reads the bits from the lowest up, so the result follows s_all_register_clock_params and holds
// no duplicates, whatever the order of the table rows. A mask of 0x6 gives CGA_ENUM_AX_CLOCK, then
// CGA_ENUM_AY_CLOCK.
std::vector<CGA_ENUM_DATA_ENUM> params_of_mask(uint32_t mask) {
  std::vector<CGA_ENUM_DATA_ENUM> out;
  for (unsigned i = 0; i < CUT_FP_MAC_UTIL::kAllParams; ++i) {
    if ((mask >> i) & 1u) out.push_back(CUT_FP_MAC_UTIL::s_all_register_clock_params[i]);
  }
  return out;
}

}  // namespace

// Stores only the reporting choice; the register table and m_clk_param_type, on which the queries
// below depend, are not chosen here.
CUT_FP_MAC_UTIL::CUT_FP_MAC_UTIL(bool dont_post_error_messages) : m_dont_post_error_messages(dont_post_error_messages) {}

CUT_FP_MAC_UTIL::~CUT_FP_MAC_UTIL() = default;

// ---------------------------------------------------------------------------------------------------
// Queries

CDB_MAC_MODE_ENUM CUT_FP_MAC_UTIL::get_fp_mode(const CDB_ATOM_NODE* atom) const {
  // The stored value is cast without a range check, so a number that matches no mode passes
  // through; it then simply matches no table row.
  return static_cast<CDB_MAC_MODE_ENUM>(get_enum(atom, CGA_ENUM_OPERATION_MODE));
}

bool CUT_FP_MAC_UTIL::is_enable_chain(const CDB_ATOM_NODE* atom) const { return get_bool(atom, CGA_BOOL_USE_CHAININ); }

// The first row that has both the port and the mode wins. One port may have several rows for
// different modes, but if two rows shared a mode, this lookup would see only the first while the
// loops over the table would see both. Null means the port has no register in that mode.
const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT* CUT_FP_MAC_UTIL::find_row(DB_INPUT_PORT_TYPE port, int mode) const {
  for (const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT& element : m_iport_to_clk_param_tbl) {
    if (element.port == port && element.has_mode(mode)) return &element;
  }
  return nullptr;
}

// Levels count from 0: a row with two stages answers levels 0 and 1, and level 2 gives
// CUT_FP_MAC_NO_PARAM.
CGA_ENUM_DATA_ENUM CUT_FP_MAC_UTIL::get_enum_data_for_port_clock(DB_INPUT_PORT_TYPE port, int mode,
                                                                 unsigned short level) const {
  const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT* element = find_row(port, mode);
  // The mode decides how many stages a port has, so a level beyond them is design data, not a
  // broken call: that port has no register there.
  if (element == nullptr || level >= element->stages) return CUT_FP_MAC_NO_PARAM;
  return element->stage_params[level];
}

CGA_ENUM_DATA_ENUM CUT_FP_MAC_UTIL::get_enum_data_for_port_clock(DB_OUTPUT_PORT_TYPE, int) const {
  // The output register's parameter follows the utility's kind, as the clock-enable reads do.
  return m_clk_param_type == CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN ? CGA_ENUM_OUTPUT_CLKEN : CGA_ENUM_OUTPUT_CLOCK;
}

CGA_ENUM_DATA_ENUM CUT_FP_MAC_UTIL::get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                                 unsigned short level) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "atom_fp_mac != nullptr");
  return get_enum_data_for_port_clock(port, get_fp_mode(atom), level);
}

CGA_ENUM_DATA_ENUM CUT_FP_MAC_UTIL::get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "atom_fp_mac != nullptr");
  return get_enum_data_for_port_clock(port, get_fp_mode(atom));
}

// A port with no row for the atom's mode has 0 stages, which agrees with the missing parameter
// that get_enum_data_for_port_clock returns for it.
unsigned short CUT_FP_MAC_UTIL::get_num_register_stages_for_port(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "mac != nullptr");
  const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT* element = find_row(port, get_fp_mode(atom));
  return element != nullptr ? element->stages : 0;
}

namespace {
// A parameter's value; a missing parameter (no register) reads as none.
int read_param(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) {
  // CUT_FP_MAC_NO_PARAM is not a parameter of the atom, so it must not reach get_enum.
  return param == CUT_FP_MAC_NO_PARAM ? 0 : get_enum(atom, param);
}
}  // namespace

// Goes from port, mode and level to a parameter through the table, then reads that parameter from
// the atom. The assertion matters because in a clock-enable utility the table query yields an
// enable parameter, whose value would be cast to the wrong enum.
CDB_MAC_CLK_ENUM CUT_FP_MAC_UTIL::get_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                 unsigned short level) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "atom_fp_mac != nullptr");
  CUT_MAC_ASSERT_TEXT(m_clk_param_type != CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN, "FP MAC atom clock parameter is *_clock not *_clken");
  return static_cast<CDB_MAC_CLK_ENUM>(read_param(atom, get_enum_data_for_port_clock(port, get_fp_mode(atom), level)));
}

// The port is unnamed because it has no influence: all outputs share CGA_ENUM_OUTPUT_CLOCK.
CDB_MAC_CLK_ENUM CUT_FP_MAC_UTIL::get_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "atom_fp_mac != nullptr");
  CUT_MAC_ASSERT_TEXT(m_clk_param_type != CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN, "FP MAC atom clock parameter is *_clock not *_clken");
  return static_cast<CDB_MAC_CLK_ENUM>(get_enum(atom, CGA_ENUM_OUTPUT_CLOCK));
}

// The counterpart of get_port_clock, with the opposite assertion. Callers that serve both kinds of
// utility must look at m_clk_param_type first, as is_port_registered does.
CDB_MAC_CLKEN_ENUM CUT_FP_MAC_UTIL::get_port_clock_enable(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                          unsigned short level) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "atom_fp_mac != nullptr");
  CUT_MAC_ASSERT_TEXT(m_clk_param_type == CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN, "FP MAC atom clock parameter is *_clken not *_clock");
  return static_cast<CDB_MAC_CLKEN_ENUM>(read_param(atom, get_enum_data_for_port_clock(port, get_fp_mode(atom), level)));
}

CDB_MAC_CLKEN_ENUM CUT_FP_MAC_UTIL::get_port_clock_enable(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr, "atom_fp_mac != nullptr");
  CUT_MAC_ASSERT_TEXT(m_clk_param_type == CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN, "FP MAC atom clock parameter is *_clken not *_clock");
  return static_cast<CDB_MAC_CLKEN_ENUM>(get_enum(atom, CGA_ENUM_OUTPUT_CLKEN));
}

// The kind is tested first because each getter asserts its own kind. A port without a row, or a
// level beyond its stages, reads as none and so counts as unregistered.
bool CUT_FP_MAC_UTIL::is_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short level) const {
  if (m_clk_param_type == CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK) return get_port_clock(atom, port, level) != CDB_MAC_CLK_NONE;
  return get_port_clock_enable(atom, port, level) != CDB_MAC_CLKEN_NONE;
}

bool CUT_FP_MAC_UTIL::is_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  if (m_clk_param_type == CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK) return get_port_clock(atom, port) != CDB_MAC_CLK_NONE;
  return get_port_clock_enable(atom, port) != CDB_MAC_CLKEN_NONE;
}

// Compares the raw value with 0, so it works for clock and clock-enable parameters alike and needs
// no test of the utility's kind.
bool CUT_FP_MAC_UTIL::is_param_registered(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const {
  return read_param(atom, param) != 0;
}

// Requires a setting for every stage of every row that applies to the atom's mode. Connections are
// not looked at and an enabled chain input gives no exemption, unlike in
// register_clock_param_mask. A mode with no rows at all answers true.
bool CUT_FP_MAC_UTIL::is_fully_registered(const CDB_ATOM_NODE* atom) const {
  CUT_MAC_ASSERT_TEXT(atom != nullptr && atom->is_fp_mac(), "atom && atom->is_fp_mac()");
  const int mode = get_fp_mode(atom);
  for (const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT& element : m_iport_to_clk_param_tbl) {
    if (!element.has_mode(mode)) continue;
    for (CGA_ENUM_DATA_ENUM param : element.clk_params()) {
      if (!is_param_registered(atom, param)) return false;
    }
  }
  return true;
}

// Collects the parameters that apply to one port, or to all with CUT_FP_MAC_ALL_PORTS. A null atom
// switches off the mode filter and gives the union over all modes, which is what
// get_all_register_clock_params of the unified utility asks for.
uint32_t CUT_FP_MAC_UTIL::register_clock_param_mask(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  const bool filter = atom != nullptr;
  const int mode = filter ? get_fp_mode(atom) : 0;
  // An enabled chain input replaces the AX operand in these modes.
  const bool skip_ax = filter && in_modes(mode, {18, 24, 29}) && is_enable_chain(atom);
  uint32_t mask = 0;
  for (const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT& element : m_iport_to_clk_param_tbl) {
    if (port != CUT_FP_MAC_ALL_PORTS && port != element.port) continue;
    if (filter && !element.has_mode(mode)) continue;
    for (CGA_ENUM_DATA_ENUM param : element.clk_params()) {
      // Both the clock and the clock-enable name are dropped, so the rule holds for either kind of
      // utility. In mode 18 with the chain enabled, bits 1 and 5 stay clear.
      if (skip_ax && (param == CGA_ENUM_AX_CLOCK || param == CGA_ENUM_FP32_ADDER_A_CLKEN)) continue;
      const unsigned index = reporting_index(param);
      // A parameter outside the reporting list is left out rather than shifted by kAllParams.
      // Setting a bit twice does nothing, so rows may share a parameter.
      if (index < kAllParams) mask |= 1u << index;
    }
  }
  return mask;
}

// Keeps what is both in use and timing critical. For example 0x402, the AX clock and the first
// accumulate pipeline clock, becomes 0x2. The unified utility walks this mask directly, which
// avoids building a vector for each query.
uint32_t CUT_FP_MAC_UTIL::timing_critical_clock_param_mask(const CDB_ATOM_NODE* atom) const {
  return register_clock_param_mask(atom, CUT_FP_MAC_ALL_PORTS) & timing_critical_mask();
}

std::vector<CGA_ENUM_DATA_ENUM> CUT_FP_MAC_UTIL::get_register_clock_params(const CDB_ATOM_NODE* atom,
                                                                           DB_INPUT_PORT_TYPE port) const {
  return params_of_mask(register_clock_param_mask(atom, port));
}

std::vector<CGA_ENUM_DATA_ENUM> CUT_FP_MAC_UTIL::get_timing_critical_clock_params(const CDB_ATOM_NODE* atom) const {
  return params_of_mask(timing_critical_clock_param_mask(atom));
}

// Answers true when no port that uses the parameter in this mode has a live term, where a live
// term is connected and not tied. One live bit on any such port makes it false. A parameter that
// no row of the mode uses answers true. The unified utility relies on this to excuse an
// unregistered parameter whose inputs never change.
bool CUT_FP_MAC_UTIL::is_clk_param_input_constant(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const {
  const int mode = get_fp_mode(atom);
  for (const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT& element : m_iport_to_clk_param_tbl) {
    if (!element.has_mode(mode)) continue;
    const auto params = element.clk_params();
    if (std::find(params.begin(), params.end(), param) == params.end()) continue;
    bool constant = true;
    for_each_iterm(atom, element.port, [&](const CDB_ATOM_ITERM* term) {
      if (term->is_connected(true) && !is_tied(term)) constant = false;
    });
    if (!constant) return false;
  }
  return true;
}

// Counts the terms that exist, connected or not; full_input_legality relies on that meaning when
// it has no summary.
unsigned CUT_FP_MAC_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  unsigned n = 0;
  for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM*) { ++n; });
  return n;
}

// Unlike the input overload, this counts only the terms still connected after flattening, so an
// output port with terms but no fanout has width 0.
unsigned CUT_FP_MAC_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  return oport_state(atom, port).connected;
}

// ---------------------------------------------------------------------------------------------------
// Connectivity predicates

bool CUT_FP_MAC_UTIL::is_port_type(const CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE port) {
  return term != nullptr && term->get_port_type() == port;
}

bool CUT_FP_MAC_UTIL::is_port_type(const CDB_ATOM_OTERM* term, DB_OUTPUT_PORT_TYPE port) {
  return term != nullptr && term->get_port_type() == port;
}

// A null on either side counts as different.
bool CUT_FP_MAC_UTIL::is_same_atom_type(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) {
  return a != nullptr && b != nullptr && a->get_wysiwyg_type() == b->get_wysiwyg_type();
}

namespace {
// The state of the selected bits of the term's port: one bit, or every term of the port.
IPORT_STATE selected(const CDB_ATOM_ITERM* term, int bit) {
  const CDB_ATOM_NODE* atom = term->get_my_node();
  // A negative bit selects the whole port; the term passed in then only identifies the atom and
  // the port, and its own index is irrelevant.
  if (bit < 0) return iport_state(atom, term->get_port_type());
  // Counts one bit by the same steps as add_iterm but leaves low and lowest_connected untouched,
  // so this state suits only tests on the counts. A bit that does not exist leaves terms at 0.
  IPORT_STATE state;
  const CDB_ATOM_ITERM* one = atom->get_input_term_by_type(term->get_port_type(), static_cast<unsigned short>(bit));
  if (one != nullptr) {
    ++state.terms;
    if (one->is_connected(true)) {
      ++state.connected;
      if (is_tied(one)) ++state.tied;
      if (one->is_logical_gnd()) ++state.logical_gnd;
      if (one->is_logical_vcc()) ++state.logical_vcc;
    }
  }
  return state;
}
DB_OUTPUT_PORT_TYPE port_of(const CDB_ATOM_OTERM* term) { return term->get_port_type(); }
// Every output term of the term's port, each with its index.
template <typename FN>
void for_each_port_oterm(const CDB_ATOM_OTERM* term, FN&& fn) {
  for_each_oterm(term->get_my_node(), port_of(term), fn);
}
}  // namespace

bool CUT_FP_MAC_UTIL::port_is_connected(const CDB_ATOM_ITERM* term, int bit) {
  return term != nullptr && selected(term, bit).is_connected();
}

// True if the chosen bit, or with a negative bit any bit of the port, is connected after
// flattening.
bool CUT_FP_MAC_UTIL::port_is_connected(const CDB_ATOM_OTERM* term, int bit) {
  if (term == nullptr) return false;
  bool any = false;
  for_each_port_oterm(term, [&](const CDB_ATOM_OTERM* t) {
    if ((bit < 0 || t->get_literal_index() == bit) && cdb_is_connected(t, CDB_TRAVERSE::FLATTEN)) any = true;
  });
  return any;
}

bool CUT_FP_MAC_UTIL::port_is_constant(const CDB_ATOM_ITERM* term, int bit) {
  return term != nullptr && selected(term, bit).is_constant();
}

bool CUT_FP_MAC_UTIL::port_is_gnd(const CDB_ATOM_ITERM* term, int bit) {
  return term != nullptr && selected(term, bit).is_gnd();
}

bool CUT_FP_MAC_UTIL::port_is_vcc(const CDB_ATOM_ITERM* term, int bit) {
  return term != nullptr && selected(term, bit).is_vcc();
}

// The first fanout of bit 0 sets the target, and every fanout of every bit must land on it. If bit
// 0 feeds X while bit 5 feeds X and Y, the answer is false. When bit 0 is missing or feeds nothing
// the target is null, so any fanout elsewhere gives false, while a port with no fanout at all
// gives true.
bool CUT_FP_MAC_UTIL::port_terms_connect_single_atom(const CDB_ATOM_OTERM* term) {
  if (term == nullptr) return false;
  const CDB_ATOM_NODE* owner = term->get_my_node();
  const CDB_ATOM_OTERM* first = owner->get_output_term_by_type(port_of(term), 0);
  const CDB_ATOM_ITERM* first_fanout = first != nullptr ? first->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;
  const CDB_ATOM_NODE* target = first_fanout != nullptr ? first_fanout->get_my_node() : nullptr;
  bool single = true;
  // Every term of the port, connected bits at any index (a missing index is skipped).
  for_each_port_oterm(term, [&](const CDB_ATOM_OTERM* t) {
    for (auto it = t->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != t->end_iterm_fanout(); ++it) {
      if ((*it)->get_my_node() != target) single = false;
    }
  });
  return single;
}

// Checks that bits are not swapped or shifted on the way: output bit 3 feeding input bit 4 gives
// false. It looks at indexes only, not at which atom or port is fed, and a port without fanout
// passes.
bool CUT_FP_MAC_UTIL::oterm_connected_to_same_iterm_idx(const CDB_ATOM_OTERM* term) {
  if (term == nullptr) return false;
  bool same = true;
  for_each_port_oterm(term, [&](const CDB_ATOM_OTERM* t) {
    for (auto it = t->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != t->end_iterm_fanout(); ++it) {
      if ((*it)->get_index() != t->get_literal_index()) same = false;
    }
  });
  return same;
}

// Returns the largest fanout of any single bit, not the sum: 32 bits feeding one input each give
// 1, and one of them feeding a second input gives 2.
unsigned CUT_FP_MAC_UTIL::get_port_number_of_fanout(const CDB_ATOM_OTERM* term) {
  if (term == nullptr) return 0;
  unsigned most = 0;
  for_each_port_oterm(term, [&](const CDB_ATOM_OTERM* t) { most = std::max(most, t->count_flatten_fanouts()); });
  return most;
}

// ---------------------------------------------------------------------------------------------------
// Error exit

void CUT_FP_MAC_UTIL::process_error_msg(MSG_E* error_msg) {
  CUT_MAC_ASSERT_TEXT(error_msg != nullptr, "error_msg != 0");
  // With posting suppressed the text goes to the debug output instead. Neither path frees the
  // message; that is left to report_error.
  if (!is_dont_post_error_messages()) {
    error_msg->post();
    return;
  }
  const std::string text = std::string("atom check failure") + ": " + error_msg->get_text();
  cut_debug_line("%s", text);
}

// Takes ownership: the message is deleted here on both paths, so callers pass a fresh one and must
// not use it afterwards. The location is attached before the message goes out.
void CUT_FP_MAC_UTIL::report_error(MSG_E* error_msg, const CDB_ATOM_NODE* atom) {
  cdb_add_msg_location(error_msg, atom, false);
  process_error_msg(error_msg);
  delete error_msg;
}

// Also takes ownership and deletes the message, but posts it without asking
// is_dont_post_error_messages, so suppressing errors does not silence warnings.
void CUT_FP_MAC_UTIL::post_warning(MSG_POST* warning, const CDB_ATOM_NODE* atom) {
  cdb_add_msg_location(warning, atom, false);
  warning->post();
  delete warning;
}

// ---------------------------------------------------------------------------------------------------
// Rules

const IPORT_STATE* CUT_FP_MAC_UTIL::summary_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  // The summary is used only if it belongs to this atom and holds all of its ports; an incomplete
  // one could make a dropped port look absent. Null tells the caller to walk the atom itself.
  return m_ports != nullptr && m_ports->atom() == atom && m_ports->complete() ? &m_ports->in(port) : nullptr;
}

const CDB_ATOM_ITERM* CUT_FP_MAC_UTIL::input_term(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                  unsigned short bit) const {
  const IPORT_STATE* state = summary_of(atom, port);
  // Within the range of low the summary's answer is final, including null for a term that does not
  // exist. Higher bits are looked up on the atom.
  if (state != nullptr && bit < state->low.size()) return state->bit(bit);
  return atom->get_input_term_by_type(port, bit);
}

// Lends the summary to the rules for the lifetime of the scope. Only a pointer is kept, so ports
// must outlive the scope object.
CUT_FP_MAC_UTIL::SUMMARY_SCOPE::SUMMARY_SCOPE(CUT_FP_MAC_UTIL& util, const ATOM_PORTS& ports) : m_util(util) {
  m_util.m_ports = &ports;
}
// Resets to null rather than to an earlier value, so scopes do not nest: after an inner one ends,
// the rules fall back to walking the atom.
CUT_FP_MAC_UTIL::SUMMARY_SCOPE::~SUMMARY_SCOPE() { m_util.m_ports = nullptr; }

// Judges bit 0 only; a port without that term passes.
bool CUT_FP_MAC_UTIL::acc_port_must_gnd_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  const CDB_ATOM_ITERM* term = input_term(atom, port, 0);
  // A term with no driver that is not tied to VCC leaves the accumulator off.
  if (term == nullptr || (!term->is_connected(false) && !term->is_vcc())) return true;
  report_error(make_ECUT_CUT_FP_MAC_INVALID_ACC(path(atom)), atom);
  return false;
}

// Requires exactly n terms, connected or not: for n = 32, both 31 and 33 fail. The count found is
// passed to the message.
bool CUT_FP_MAC_UTIL::full_input_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned n) {
  const IPORT_STATE* state = summary_of(atom, port);
  const unsigned found = state != nullptr ? state->terms : get_port_width(atom, port);
  if (found == n) return true;
  report_error(make_ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH(path(atom), iport_name(port), static_cast<int>(n),
                                                     static_cast<int>(found)),
               atom);
  return false;
}

// Only bits below n must be free. With n = 16, a lowest connected bit of 16 passes and one of 15
// fails.
bool CUT_FP_MAC_UTIL::unconnect_input_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short n) {
  const IPORT_STATE* state = summary_of(atom, port);
  bool connected = state != nullptr && state->lowest_connected < n;
  // Without a usable summary the same question is answered by a walk over the port's terms.
  if (state == nullptr) {
    for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM* term) {
      if (term->get_index() < n && term->is_connected(true)) connected = true;
    });
  }
  if (!connected) return true;
  report_error(make_ECUT_CUT_FP_MAC_INVALID_PORT_IN_MODE(path(atom), iport_name(port), mode_name(get_fp_mode(atom))), atom);
  return false;
}

// Checks the low n bits in both directions. Each input bit, if asked for, must be driven by the
// chain output of a floating-point block, and each connected output bit may feed only the same bit
// of such a block's chain input. The outputs must be connected all together or not at all. Input
// and output faults are reported separately, so one call can report both.
bool CUT_FP_MAC_UTIL::chain_connection_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE chain_in,
                                                DB_OUTPUT_PORT_TYPE chain_out, unsigned n, bool check_input) {
  bool input_ok = true;
  bool outputs_ok = true;
  unsigned connected_outputs = 0;
  // The chain terms by index, from one walk over the atom's terms (a lookup walks them all).
  constexpr unsigned k_collected = 64;
  std::array<const CDB_ATOM_ITERM*, k_collected> ins{};
  std::array<const CDB_ATOM_OTERM*, k_collected> outs{};
  // The arrays serve any n up to 64; for a larger n each bit is looked up on the atom instead.
  const bool collected = n <= k_collected;
  if (collected) {
    for_each_iterm(atom, chain_in, [&](const CDB_ATOM_ITERM* t) {
      // Terms with an index of 64 or more are skipped. That loses nothing, since the arrays are
      // read only below n, which is at most 64 here.
      if (t->get_index() < k_collected) ins[t->get_index()] = t;
    });
    for_each_oterm(atom, chain_out, [&](const CDB_ATOM_OTERM* t) {
      if (t->get_literal_index() < k_collected) outs[t->get_literal_index()] = t;
    });
  }
  for (unsigned e = 0; e < n && input_ok; ++e) {
    const auto bit = static_cast<unsigned short>(e);
    if (check_input) {
      const CDB_ATOM_ITERM* in = collected ? ins[e] : atom->get_input_term_by_type(chain_in, bit);
      const CDB_ATOM_OTERM* source = in != nullptr ? in->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
      // The order of these tests matters: source must be known to be non-null before its node and
      // its use are read.
      if (in == nullptr || !in->is_connected(true) || is_tied(in) || source == nullptr ||
          source->get_my_node()->get_basic_type() != CDB_ATOM_FP_MAC_ENUM || !source->is_used_as(chain_out)) {
        input_ok = false;
      }
    }
    const CDB_ATOM_OTERM* out = collected ? outs[e] : atom->get_output_term_by_type(chain_out, bit);
    // An unconnected output is no error by itself; the count decides after the loop.
    if (out == nullptr || !cdb_is_connected(out, CDB_TRAVERSE::FLATTEN)) continue;
    ++connected_outputs;
    // After the first bad output the remaining bits are only counted.
    if (!outputs_ok) continue;
    // Starts anew for each bit, so it compares the fanouts of one bit with each other and not
    // those of different bits.
    const CDB_ATOM_NODE* target = nullptr;
    for (auto it = out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != out->end_iterm_fanout() && outputs_ok; ++it) {
      const CDB_ATOM_ITERM* fed = *it;
      const CDB_ATOM_NODE* node = fed->get_my_node();
      if (target == nullptr) target = node;
      if (node->get_basic_type() != CDB_ATOM_FP_MAC_ENUM || !iterm_is(fed, chain_in) || fed->get_index() != bit ||
          node != target) {
        outputs_ok = false;
      }
    }
  }
  bool ok = true;
  if (check_input && !input_ok) {
    report_error(make_ECUT_CUT_FP_MAC_INVALID_CHAININ(path(atom), iport_name(chain_in)), atom);
    ok = false;
  }
  // A partly connected chain is an error too: with n = 32, 0 or 32 connected outputs pass and 31
  // do not.
  if (!outputs_ok || (connected_outputs != 0 && connected_outputs != n)) {
    report_error(make_ECUT_CUT_FP_MAC_INVALID_CHAINOUT(path(atom), oport_name(chain_out)), atom);
    ok = false;
  }
  return ok;
}

// A clear that the registers refer to must be connected. One held at VCC is accepted with a
// warning, so the result is still true.
bool CUT_FP_MAC_UTIL::register_aclr_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE clear_port,
                                             unsigned short bit) {
  const CDB_ATOM_ITERM* term = input_term(atom, clear_port, bit);
  if (term == nullptr || !term->is_connected(true)) {
    report_error(make_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED(path(atom), iport_name(clear_port), bit), atom);
    return false;
  }
  if (term->is_logical_vcc()) post_warning(make_WCUT_CUT_MAC_PORT_CLEAR_IS_VCC(path(atom), iport_name(clear_port), bit), atom);
  return true;
}

// Clock and enable are checked independently, so both can be reported in one call. A missing
// connection is an error, while a constant clock or a grounded enable only draws a warning and
// leaves the result true.
bool CUT_FP_MAC_UTIL::register_ports_legality(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE clock_port,
                                              DB_INPUT_PORT_TYPE enable_port, unsigned short bit) {
  bool ok = true;
  const CDB_ATOM_ITERM* clock = input_term(atom, clock_port, bit);
  if (clock == nullptr || !clock->is_connected(true)) {
    report_error(make_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED(path(atom), iport_name(clock_port), bit), atom);
    ok = false;
  } else if (is_tied(clock)) {
    post_warning(make_WCUT_CUT_MAC_PORT_CLOCK_IS_CONSTANT(path(atom), iport_name(clock_port), bit), atom);
  }
  const CDB_ATOM_ITERM* enable = input_term(atom, enable_port, bit);
  if (enable == nullptr || !enable->is_connected(true)) {
    report_error(make_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED(path(atom), iport_name(enable_port), bit), atom);
    ok = false;
  } else if (enable->is_gnd()) {
    post_warning(make_WCUT_CUT_MAC_PORT_CLOCK_ENABLE_IS_GND(instance_arg(atom), path(atom), iport_name(enable_port), bit),
                 atom);
  }
  return ok;
}

// Equal settings pass, including two that are both none. With one clock set and the other none,
// the result depends on allow_none: true passes, false reports an error.
bool CUT_FP_MAC_UTIL::same_clock_setting_legality(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM a, CGA_ENUM_DATA_ENUM b,
                                                  bool allow_none) {
  const int va = get_enum(atom, a);
  const int vb = get_enum(atom, b);
  if (va == vb || (allow_none && (va == CDB_MAC_CLK_NONE || vb == CDB_MAC_CLK_NONE))) return true;
  report_error(make_ECUT_CUT_FP_MAC_CLOCK_MUST_SAME(path(atom), enum_param_name(a), enum_param_name(b)), atom);
  return false;
}

// A setting other than none is only warned about, so there is no result for the caller to combine.
void CUT_FP_MAC_UTIL::unregister_clock_legality(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) {
  if (get_enum(atom, param) != CDB_MAC_CLK_NONE) {
    post_warning(make_WCUT_CUT_FP_MAC_CLOCK_NOT_NONE(path(atom), enum_param_name(param)), atom);
  }
}

// Checks both sides of the 32-bit chain between blocks of the same atom type: what drives the
// chain input, in agreement with use_chainin, and what the chain output feeds.
bool CUT_FP_MAC_UTIL::chain_port_rules(const CDB_ATOM_NODE* atom, const ATOM_PORTS& ports, bool use_chainin,
                                       const char* chainin_name, const char* chainout_name) {
  bool ok = true;
  // Reports and records the failure without leaving, so the later rules still run and one call can
  // report several errors.
  auto error = [&](MSG_E* message) {
    report_error(message, atom);
    ok = false;
  };
  const std::string p = path(atom);
  const IPORT_STATE& chainin = ports.in(DB_CHAININ);
  // The driver of bit 0 stands for the driver of the whole port.
  const CDB_ATOM_ITERM* chainin0 = chainin.bit(0);
  const CDB_ATOM_OTERM* source = chainin0 != nullptr ? chainin0->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (use_chainin) {
    // source is tested for null before its port type and node are read.
    if (chainin.terms != 32 || chainin.is_constant() || source == nullptr || source->get_port_type() != DB_CHAINOUT ||
        !is_same_atom_type(source->get_my_node(), atom)) {
      error(make_ECUT_CUT_FP_MAC_INVALID_CHAININ(p, chainin_name));
    }
  } else if (chainin.is_connected() && !chainin.is_gnd()) {
    // With the chain off, a grounded input is accepted; any other connection contradicts the
    // parameter.
    error(make_ECUT_MAC_PORT_CONNECTED_W_PARAM(p, chainin_name, "use_chainin", "false"));
  }
  const OPORT_STATE& chainout = ports.out(DB_CHAINOUT);
  // A block may end a chain, so an unconnected chain output needs no further checks.
  if (chainout.connected == 0) return ok;
  const CDB_ATOM_OTERM* out0 = chainout.first;
  const CDB_ATOM_ITERM* fed = out0 != nullptr ? out0->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;
  // A port connected at high bits only is still judged: through any of its terms.
  const CDB_ATOM_OTERM* any_out = out0;
  // Keeps the last term visited. Which one it is makes no difference, because the helpers below
  // use it only to find the atom and the port.
  if (any_out == nullptr) for_each_oterm(atom, DB_CHAINOUT, [&](const CDB_ATOM_OTERM* t) { any_out = t; });
  const bool single = port_terms_connect_single_atom(any_out);
  const bool same_type = fed != nullptr && is_same_atom_type(fed->get_my_node(), atom);
  if (fed == nullptr || fed->get_port_type() != DB_CHAININ || !same_type || !single) {
    error(make_ECUT_CUT_FP_MAC_INVALID_CHAINOUT(p, chainout_name));
  }
  // At least one bit is connected here, so a larger value than 1 means that some bit feeds more
  // than one input.
  if (get_port_number_of_fanout(any_out) != 1) error(make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(p, chainout_name));
  // Asked only when the target is one atom of the right type; otherwise the rule above has already
  // reported the port.
  if (single && same_type && !oterm_connected_to_same_iterm_idx(any_out)) {
    error(make_ECUT_CUT_FP_MAC_INVALID_CHAINOUT(p, chainout_name));
  }
  // All 32 bits must be connected; a chain output with only 16 in use is an error.
  if (chainout.connected != 32) error(make_ECUT_CUT_FP_MAC_INVALID_CHAINOUT(p, chainout_name));
  return ok;
}

// Follows bit 0 of the chain input back from driver to driver and records each driver's id. The
// starting atom is not recorded at the outset, so its id appears only if the walk comes back to
// it. If X is fed by Y and Y by X, the walk records Y, then X, and stops when it meets Y again.
bool CUT_FP_MAC_UTIL::cycle_chain_check(const CDB_ATOM_NODE* atom, const char* chainout_name) {
  std::set<unsigned> seen;
  const CDB_ATOM_ITERM* in = atom->get_input_term_by_type(DB_CHAININ, 0);
  while (in != nullptr && in->is_connected(false) && !is_tied(in)) {
    const CDB_ATOM_OTERM* source = in->get_source(CDB_TRAVERSE::FLATTEN);
    // A connected input that no atom drives once the hierarchy is flattened (a blackbox whose
    // inside drives nothing) ends the chain.
    const CDB_ATOM_NODE* driver = source != nullptr ? source->get_my_node() : nullptr;
    // A failed insert means this driver was seen before. That stops the walk even when the loop
    // lies further up the chain and does not contain the starting atom.
    if (driver == nullptr || !seen.insert(driver->get_id()).second) break;
    in = driver->get_input_term_by_type(DB_CHAININ, 0);
  }
  // A loop elsewhere in the chain is not this atom's error; it is found when an atom inside the
  // loop is checked.
  if (seen.count(atom->get_id()) == 0) return true;
  bool chainout_connected = false;
  for_each_oterm(atom, DB_CHAINOUT, [&](const CDB_ATOM_OTERM* t) {
    if (cdb_is_connected(t, CDB_TRAVERSE::FLATTEN)) chainout_connected = true;
  });
  // The error names the chain output, so nothing is reported when that port is unconnected.
  if (!chainout_connected) return true;
  report_error(make_ECUT_CUT_FP_MAC_INVALID_CHAINOUT(path(atom), chainout_name), atom);
  return false;
}
