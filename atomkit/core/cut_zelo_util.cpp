// The texts of CUT_ZELO_DONT_TOUCH_REASONS (names for debug output and explanations for users) and
// the register predicates of CUT_ZELO_UTIL.
#include "cut_zelo_util.h"

#include <array>
#include <string_view>

#include "atomkit/core/cut_load.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

// One row of the reason table. The views point at string literals from the row list, so the table
// can be constexpr and owns no memory. The first text is what get_string joins, the second what
// get_user_str returns.
struct REASON_TEXTS {
  std::string_view type_string;
  std::string_view user_text;
};

// The row macro keeps the two texts and drops name and bit, so a reason's index here is purely its
// position in the row list. Surplus rows fail to compile, but missing ones would leave empty texts
// at the end, which rows_are_dense rules out.
constexpr std::array<REASON_TEXTS, CUT_ZELO_DONT_TOUCH_REASONS::kReasonCount> kReasonTexts = {{
#define CUT_ZELO_REASON_TEXTS(name, bit, type_string, user_text) {type_string, user_text},
    CUT_ZELO_DONT_TOUCH_REASON_ROWS(CUT_ZELO_REASON_TEXTS)
#undef CUT_ZELO_REASON_TEXTS
}};

// The table is indexed by bit: every row must sit at its own number.
constexpr bool rows_are_dense() {
  // Number the next row must carry; after the last row it equals the count of rows, provided none
  // was out of place.
  unsigned expected = 0;
  bool dense = true;
// The increment sits behind the short circuit, so counting stops at the first misplaced row. With
// bits 0, 1, 3 the third row compares 3 with 2, dense turns false and stays false. The final
// comparison with kReasonCount catches rows missing at the end, which this line cannot notice.
#define CUT_ZELO_REASON_CHECK(name, bit, type_string, user_text) dense = dense && (bit) == expected++;
  CUT_ZELO_DONT_TOUCH_REASON_ROWS(CUT_ZELO_REASON_CHECK)
#undef CUT_ZELO_REASON_CHECK
  return dense && expected == CUT_ZELO_DONT_TOUCH_REASONS::kReasonCount;
}
static_assert(rows_are_dense(), "reason rows are numbered 0..59 in order");

// Guards the table lookups below. The cast turns a negative value into a very large one, so a
// single comparison rejects both ends.
bool is_reason(CUT_ZELO_DONT_TOUCH_REASONS::TYPE type) {
  return static_cast<unsigned>(type) < CUT_ZELO_DONT_TOUCH_REASONS::kReasonCount;
}

}  // namespace

// Names come out in ascending bit order, whatever order the reasons were set in. An empty set
// gives NONE, so the result can be printed as it is.
std::string CUT_ZELO_DONT_TOUCH_REASONS::get_string() const {
  if (none()) return "NONE";
  std::string text;
  for (unsigned bit = 0; bit < kReasonCount; ++bit) {
    if (!test(bit)) continue;
    // The separator goes in before every name but the first, which leaves no space at either end.
    if (!text.empty()) text += ' ';
    text += kReasonTexts[bit].type_string;
  }
  return text;
}

// A value outside the table yields a fixed placeholder instead of an index past its end;
// get_user_str answers the same case with an empty string.
std::string CUT_ZELO_DONT_TOUCH_REASONS::get_type_string(TYPE type) {
  if (!is_reason(type)) return "<UNKNOWN RTM_DONT_TOUCH>";
  return std::string(kReasonTexts[static_cast<unsigned>(type)].type_string);
}

std::string CUT_ZELO_DONT_TOUCH_REASONS::get_user_str(TYPE type) {
  if (!is_reason(type)) return {};
  return std::string(kReasonTexts[static_cast<unsigned>(type)].user_text);
}

// ---- CUT_ZELO_UTIL ----


namespace {

// Reports the condition's own text and the line of the use. It expands to a bare if, so an else
// written straight after it would attach to the macro's if.
#define CUT_ZELO_CHECK(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_zelo_util", __LINE__)

// The LUTRAM atom type a Zelo register may feed directly.
constexpr CDB_ATOM_TYPE k_zelo_lutram_type = CDB_ATOM_HALVRIN_MLAB_ENUM;
// Ports named by role.
constexpr DB_INPUT_PORT_TYPE k_lutram_clock_enable0 = DB_ENA;
constexpr DB_INPUT_PORT_TYPE k_lutram_port_a_byte_enable = DB_PORT_A_BYTE_MASK;
// This output is exempt from the registered-output test in unregistered_with_fanout.
constexpr DB_OUTPUT_PORT_TYPE k_ram_ecc_status = DB_PORT_B_ECC_STATUS;

void check_ff(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != NULL);
  CUT_ZELO_CHECK(atom->is_ff());
}

// Failure is not returned: with no current interface, or when the interface refuses the value,
// only a debug line is left. A caller that depends on the change has to read it back with
// is_ff_bypassed.
void set_bypassed(CDB_ATOM_NODE* atom, bool bypassed) {
  check_ff(atom);
  const CGA_INTERFACE* cga = cga_current_interface();
  if (cga == nullptr || !cga->set_bool_data(atom, CGA_BOOL_BYPASSED, bypassed)) {
    cut_debug_line("CUT_ZELO_UTIL: the bypass attribute of atom %u was not set to %s", atom->get_id(),
                   bypassed ? "true" : "false");
  }
}

bool read_bypassed(const CDB_ATOM_NODE* atom) {
  check_ff(atom);
  // This default stands when there is no current interface, so such a register counts as enabled.
  bool bypassed = false;
  if (const CGA_INTERFACE* cga = cga_current_interface()) cga->get_bool_data(atom, CGA_BOOL_BYPASSED, &bypassed);
  return bypassed;
}

// A terminal that has a source does not count as tied, even if it calls itself constant.
bool tied_to_constant(const CDB_ATOM_ITERM* iterm) {
  return iterm->is_constant() && iterm->get_source() == nullptr;
}

// An output that drives nothing cannot make a RAM unregistered. The ECC status port is recognised
// both by use and by port type. The whole-atom and single-port RAM predicates share this test, so
// they agree.
bool unregistered_with_fanout(const CDB_ATOM_OTERM* oterm) {
  return oterm->has_fanout(CDB_TRAVERSE::FLATTEN) && !oterm->is_registered() && !oterm->is_used_as(k_ram_ecc_status) &&
         oterm->get_port_type() != k_ram_ecc_status;
}

bool is_pravix(const CDB_ATOM_NODE* atom) { return atom->has_kind(CDB_KIND_DSP_PRAVIX); }

// The DSP facades answer through the functions the dsp area registers at load.
const CUT_DSP_LOAD_TIME& dsp_answers() {
  // The check looks at one entry, but callers also go through input_port_registered and
  // output_port_registered, so whoever fills this table has to supply all three.
  const CUT_DSP_LOAD_TIME& dsp = cut_load_time().dsp_tables.value;
  CUT_ZELO_CHECK(dsp.sufficiently_registered != nullptr);
  return dsp;
}

}  // namespace

// Bypass is the inverse of enable: disabling writes true, enabling writes false.
void CUT_ZELO_UTIL::disable_ff(CDB_ATOM_NODE* atom) { set_bypassed(atom, true); }
void CUT_ZELO_UTIL::enable_ff(CDB_ATOM_NODE* atom) { set_bypassed(atom, false); }
bool CUT_ZELO_UTIL::is_ff_bypassed(const CDB_ATOM_NODE* atom) { return read_bypassed(atom); }
bool CUT_ZELO_UTIL::is_ff_enabled(const CDB_ATOM_NODE* atom) { return !read_bypassed(atom); }

// A register is simple when data and clock are its only driven inputs. One driven clear or enable
// makes the answer false; a register with no driven input at all passes.
bool CUT_ZELO_UTIL::is_ff_atom_a_simple_ff(const CDB_ATOM_NODE* ff) {
  const CDB_ATOM_NODE* ff_node = ff;
  CUT_ZELO_CHECK(ff_node);
  for (const CDB_ATOM_ITERM* iterm : iterms(ff)) {
    if (iterm->get_source(CDB_TRAVERSE::FLATTEN) == nullptr) continue;
    const DB_INPUT_PORT_TYPE port = iterm->get_port_type();
    // A terminal qualifies by its port type or by the role it is used in; either is enough.
    const bool data = port == DB_DATA_IN || iterm->is_used_as(DB_DATA_IN);
    const bool clock = port == DB_CLOCK || iterm->is_used_as(DB_CLOCK);
    if (!data && !clock) return false;
  }
  return true;
}

// With require_zelo_mark false, any flip-flop can qualify, marked or not.
bool CUT_ZELO_UTIL::is_zelo_ff_atom_driving_lutram(const CDB_ATOM_NODE* atom, bool require_zelo_mark) {
  CUT_ZELO_CHECK(atom);
  if (!atom->is_ff()) return false;
  if (require_zelo_mark && !CUT_ATOM_UTIL::is_zelo_marked_reg(atom)) return false;
  const CDB_ATOM_OTERM* reg_out = atom->get_output_term_by_type(DB_REG_OUT, 0);
  // This test must come before get_only_fanout_or_die, which expects a single fanout. A register
  // feeding two LUTRAM inputs is therefore rejected.
  if (reg_out == nullptr || !reg_out->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)) return false;
  const CDB_ATOM_ITERM* driving_iterm = reg_out->get_only_fanout_or_die(CDB_TRAVERSE::FLATTEN);
  CUT_ZELO_CHECK(driving_iterm);
  const CDB_ATOM_NODE* driving_node = driving_iterm->get_my_node();
  CUT_ZELO_CHECK(driving_node);
  return driving_node->get_atom_type() == k_zelo_lutram_type;
}

// Wider than the DSP predicates further down: a pravix block is a MAC here, yet those predicates
// answer false for it.
bool CUT_ZELO_UTIL::is_a_mac(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != nullptr);
  return atom->is_mac() || atom->has_kind(CDB_KIND_FP_MAC) || atom->has_kind(CDB_KIND_DSP_PRAVIX);
}

bool CUT_ZELO_UTIL::is_a_sdm(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != 0);
  return atom->has_kind(CDB_KIND_SDM);
}

bool CUT_ZELO_UTIL::is_dual_clock_ram(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != nullptr);
  CUT_ZELO_CHECK(atom->is_ram() || atom->is_lutram());
  if (!atom->implements(DB_CLOCK0) || !atom->implements(DB_CLOCK1)) return false;
  const CDB_ATOM_ITERM* clock0 = atom->get_input_term_by_type(DB_CLOCK0, 0);
  const CDB_ATOM_ITERM* clock1 = atom->get_input_term_by_type(DB_CLOCK1, 0);
  if (clock0 == nullptr || clock1 == nullptr || tied_to_constant(clock0) || tied_to_constant(clock1)) return false;
  // Sources are compared after flattening, so two clock pins reached from one output through
  // different hierarchy count as one clock.
  const CDB_ATOM_OTERM* source0 = clock0->get_source(CDB_TRAVERSE::FLATTEN);
  const CDB_ATOM_OTERM* source1 = clock1->get_source(CDB_TRAVERSE::FLATTEN);
  return source0 != nullptr && source1 != nullptr && source0 != source1;
}

bool CUT_ZELO_UTIL::is_lutram_intrinsic_rom(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != nullptr);
  CUT_ZELO_CHECK(atom->is_lutram());
  const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_lutram_clock_enable0, 0);
  // A clock enable that is absent, unconnected or grounded is enough to call the LUTRAM a ROM.
  bool rom = enable == nullptr || !enable->is_connected(false) || enable->is_logical_gnd();
  const CDB_ATOM_ITERM* byte_enable = atom->get_input_term_by_type(k_lutram_port_a_byte_enable, 0);
  // The byte mask can only turn the answer to true, and only when it is connected and grounded; a
  // missing mask proves nothing.
  if (byte_enable != nullptr && byte_enable->is_connected(true) && byte_enable->is_logical_gnd()) rom = true;
  return rom;
}

// Call it for RAM atoms only, since anything else is reported as an internal error. A RAM whose
// outputs all lack fanout counts as registered.
bool CUT_ZELO_UTIL::has_all_oterms_registered(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != 0);
  CUT_ZELO_CHECK(atom->is_ram());
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (unregistered_with_fanout(oterm)) return false;
  }
  return true;
}

bool CUT_ZELO_UTIL::is_ram_output_port_unregistered(const CDB_ATOM_OTERM* oterm) {
  CUT_ZELO_CHECK(oterm);
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  return atom != nullptr && atom->is_ram() && unregistered_with_fanout(oterm);
}

bool CUT_ZELO_UTIL::is_ram_with_unpipelined_ecc(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != 0);
  if (!atom->is_ram()) return false;
  return cut_load_time().ram_answers.value.ecc_without_pipeline_stage(atom);
}

bool CUT_ZELO_UTIL::is_unregistered_ram_node(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != nullptr);
  // Has to precede has_all_oterms_registered, which reports an error for an atom that is not a
  // RAM.
  if (!atom->is_ram()) return false;
  return !has_all_oterms_registered(atom) || is_ram_with_unpipelined_ecc(atom);
}

bool CUT_ZELO_UTIL::is_dsp_input_port_unregistered(const CDB_ATOM_ITERM* iterm) {
  CUT_ZELO_CHECK(iterm != nullptr);
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  CUT_ZELO_CHECK(atom != nullptr);
  if (is_pravix(atom) || !(atom->is_mac() || atom->is_fp_mac())) return false;
  const DB_INPUT_PORT_TYPE port = iterm->get_port_type();
  // Clear, enable, chain-in and clock inputs are never reported as unregistered, whatever the DSP
  // tables would say.
  if (port == DB_CLEAR || port == DB_ENA || port == DB_CHAININ || CUT_ATOM_UTIL::is_iterm_clock(iterm)) return false;
  return !dsp_answers().input_port_registered(atom, port);
}

bool CUT_ZELO_UTIL::is_dsp_output_port_unregistered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  CUT_ZELO_CHECK(atom != nullptr);
  if (is_pravix(atom) || !(atom->is_mac() || atom->is_fp_mac())) return false;
  return !dsp_answers().output_port_registered(atom, port);
}

// False can also mean that the atom was not judged: pravix blocks and atoms that are no MAC leave
// here before the DSP tables are asked.
bool CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(const CDB_ATOM_NODE* atom) {
  CUT_ZELO_CHECK(atom != nullptr);
  if (is_pravix(atom) || !(atom->is_mac() || atom->is_fp_mac())) return false;
  return !dsp_answers().sufficiently_registered(atom);
}
