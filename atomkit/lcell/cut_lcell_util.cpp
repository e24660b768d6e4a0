// CUT_LCELL_UTIL queries: kinds and modes, wire, inverter and constant cells, masks at outputs,
// logic types, used inputs, per-family limits and the debug text.
#include <unordered_set>

#include "atomkit/core/cut_load.h"
#include "cut_acf_assignment_util.h"
#include "cut_lcell_internal.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/netlist/cdb_hier_source.h"
#include "platform/netlist/cga_interface.h"

using namespace platform::cut_lc;

namespace platform::cut_lc {

// Falls back to the atom's own hierarchical path when it has no instance name, so report lines
// have a path to show in both cases.
std::string short_path(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
  return name != nullptr ? name->get_short_hpath() : atom->get_string_hpath();
}

std::string port_text(DB_INPUT_PORT_TYPE port) {
  return dsym_enum_text(port);
}
std::string port_text(DB_OUTPUT_PORT_TYPE port) {
  return dsym_enum_text(port);
}

// Gives true silently for a readable cell. Otherwise it posts a message and gives false, and the
// caller must then take the fallback that `instead` describes, since that text ends the sentence
// shown to the user.
bool readable_or_reported(const CDB_ATOM_NODE* atom, const char* instead) {
  if (readable_cell(atom)) return true;
  cut_post_atom_not_supported(atom, "primitive " + std::to_string(atom->get_wysiwyg_type()) +
                                        " is not a logic-cell primitive; " + instead);
  return false;
}

}  // namespace platform::cut_lc

namespace {

// 6-input tables of each input itself.
constexpr uint64_t k_input_true[6] = {
    0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
    0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull,
};

// One table bit per input combination: 2 inputs give (1 << 4) - 1 = 0xF, and 0 inputs give 1. Six
// inputs would need a shift by 64, which is undefined for a 64-bit value, so that case returns all
// ones directly.
constexpr uint64_t width_of(unsigned inputs) {
  return inputs >= 6 ? ~0ull : (1ull << (1u << inputs)) - 1;
}

// The input-port bit masks of inversion and rotation: a port's bit is its position in this list.
constexpr DB_INPUT_PORT_TYPE k_mask_ports[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E,
                                               DB_DATA_F, DB_DATA_G, DB_SHARE_IN, DB_CARRY_IN};

// Families no logic-cell code serves, and families whose cells carry a DK id.
bool family_in(DEV_FAMILY_ENUM family, int low, int high) {
  // Both ends of the range belong to it.
  return static_cast<int>(family) >= low && static_cast<int>(family) <= high;
}
// These are numeric values of DEV_FAMILY_ENUM compared after a cast, so renumbering the
// enumeration silently changes which families the two range tests match.
constexpr int k_unsupported_low = 45, k_unsupported_high = 49;
constexpr int k_dk_id_low = 38, k_dk_id_high = 40;

// Goes from family to primitive to kind. The result is null for a family without a logic-cell
// primitive, so callers check it before reading a field.
const platform::WYS_LCELL_KIND* family_kind(DEV_FAMILY_ENUM family) {
  CVE_DODIWYG_TYPE primitive{};
  if (!platform::wys_family_lcell_primitive(family, &primitive)) return nullptr;
  return platform::wys_lcell_kind(primitive);
}

// The class of a function from its table: the inputs it depends on, and whether it is their AND,
// OR, NAND or NOR. Computed from the function as it stands; no input is inverted first.
CUT_LCELL_UTIL::COMB_LOGIC_TYPE classify(const CDB_LUTMASK& mask) {
  // Bits of the mask above its 2^n entries play no part in the dependence test, because the input
  // patterns are cut to the width. The later comparisons use the whole value, so they rely on
  // those upper bits being 0.
  const unsigned n = mask.get_num_inputs();
  const uint64_t width = width_of(n);
  const uint64_t value = mask.get_value();
  // AND and OR of the inputs the function depends on, found in the same pass.
  unsigned support = 0;
  // The starting values are the AND and the OR of no inputs: all ones and all zeros. Each input
  // found in the support then narrows `all` and widens `any`.
  uint64_t all = width, any = 0;
  for (unsigned i = 0; i < n; ++i) {
    const unsigned shift = 1u << i;
    const uint64_t ones = k_input_true[i] & width;
    // Compares the half of the table where input i is 1, shifted down, with the half where it is
    // 0; equal halves mean the input has no influence. For the 2-input value 0x8 and i = 0, the
    // halves are (0x8 & 0xA) >> 1 = 0x4 and 0x8 & 0x5 = 0, so the function depends on input 0.
    if (((value & ones) >> shift) == (value & (ones >> shift))) continue;
    support |= 1u << i;
    all &= ones;
    any |= ones;
  }
  // No support means that all entries are equal, so this covers both constant 0 and constant 1.
  if (support == 0) return CUT_LCELL_UTIL::CONSTANT;
  // Clearing the lowest set bit leaves zero only when there is a single input. A function that
  // depends on exactly one input is that input or its complement, so whatever differs from `all`
  // here must be the inverter.
  if ((support & (support - 1)) == 0) return value == all ? CUT_LCELL_UTIL::WIRE : CUT_LCELL_UTIL::INVERTER;
  if (value == all) return CUT_LCELL_UTIL::AND;
  if (value == any) return CUT_LCELL_UTIL::OR;
  // The complement also sets bits above the table, so it is cut back to the width before
  // comparing. With 2 inputs, `all` is 0xA & 0xC = 0x8 and the NAND is 0x7. A function such as A
  // and not B, 0x2, matches none of the four and ends as COMPLEX.
  if (value == (~all & width)) return CUT_LCELL_UTIL::NAND;
  if (value == (~any & width)) return CUT_LCELL_UTIL::NOR;
  return CUT_LCELL_UTIL::COMPLEX;
}

// The port bit of a data input among dataa..dataf; the wire and inverter tests look at no more.
constexpr unsigned k_wire_inputs = 6;

}  // namespace

// ---- kinds and modes

bool CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(..) was passed a null atom pointer");
  return atom->is_lcell_comb();
}

bool CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr,
               "CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(..) was passed a null atom pointer");
  // A cell whose masks cannot be read answers false without a message, because this is only a
  // query.
  if (!readable_cell(atom)) return false;
  // The mode follows from use, not from the ports a cell has: a carry or sum output without
  // fan-out does not make the cell arithmetic.
  return has_fanout(oterm_of(atom, DB_CARRY_OUT)) || has_fanout(oterm_of(atom, DB_SUM_OUT));
}

bool CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr,
               "CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(..) was passed a null atom pointer");
  if (!readable_cell(atom)) return false;
  // Either end of the link is enough. The first cell of a chain may have only its carry output in
  // use, and the last one only its carry input connected. Sumout plays no part in this test.
  return has_fanout(oterm_of(atom, DB_CARRY_OUT)) || connected(iterm_of(atom, DB_CARRY_IN));
}

// ---- wires, inverters, constants

CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_wire_lut_iterm(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::get_wire_lut_iterm(..) was passed a null atom pointer");
  const CDB_LCELL_COMB_VIEW view(atom);
  if (!view) return nullptr;
  // The combout only has to exist. A wire without fan-out is still recognised, whereas the
  // inverter query requires fan-out.
  if (oterm_of(atom, DB_COMB_OUT) == nullptr) return nullptr;
  // In these cells the inputs also feed the adder, so the cell does more than pass one signal to
  // combout, even if its LUT mask looks like a wire.
  if (atom_is_lcell_in_carry_chain(atom) || atom_is_arithmetic_mode_lcell(atom)) return nullptr;
  CDB_ATOM_ITERM* terms[k_wire_inputs];
  int connected_count = 0;
  for (unsigned i = 0; i < k_wire_inputs; ++i) {
    terms[i] = iterm_of(atom, data_port(i));
    // A second connected input among dataa to dataf rules the cell out, whether or not the mask
    // depends on it.
    if (connected(terms[i]) && ++connected_count > 1) return nullptr;
  }
  const uint64_t mask = view.get_lutmask();
  for (unsigned i = 0; i < k_wire_inputs; ++i) {
    // The match is against the whole 64-bit table of the input. If datac is the only connected
    // input, the mask must be 0xF0F0F0F0F0F0F0F0; the table of any other input yields null, as the
    // signal would then not come from datac.
    if (connected(terms[i]) && mask == k_input_true[i]) return terms[i];
  }
  return nullptr;
}

// Unlike the wire query, this one allows further connected inputs: the exact mask match already
// shows that combout ignores them.
CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_inverter_lut_iterm(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::atom_is_inverter_lut(..) was passed a null atom pointer");
  const CDB_LCELL_COMB_VIEW view(atom);
  if (!view) return nullptr;
  if (!has_fanout(oterm_of(atom, DB_COMB_OUT)) || atom_is_lcell_in_carry_chain(atom)) return nullptr;
  const uint64_t mask = view.get_lutmask();
  for (unsigned i = 0; i < k_wire_inputs; ++i) {
    CDB_ATOM_ITERM* term = iterm_of(atom, data_port(i));
    // The six tables differ, so at most one input can match. The mask 0x3333333333333333 is the
    // complement of 0xCCCCCCCCCCCCCCCC and therefore names datab, provided that datab is
    // connected.
    if (connected(term) && mask == ~k_input_true[i]) return term;
  }
  return nullptr;
}

bool CUT_LCELL_UTIL::atom_is_wire_lut(const CDB_ATOM_NODE* atom) {
  return get_wire_lut_iterm(atom) != nullptr;
}

bool CUT_LCELL_UTIL::atom_is_inverter_lut(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::atom_is_inverter_lut(..) was passed a null atom pointer");
  return get_inverter_lut_iterm(atom) != nullptr;
}

bool CUT_LCELL_UTIL::atom_is_router_created_wire(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr,
               "CUT_LCELL_UTIL::atom_is_router_created_wire(..) was passed a null atom pointer");
  return bit_defined_and_set(atom, CDB_ATOM_BITS_ROUTER_CREATED) && atom_is_wire_lut(atom);
}

// Goes by the absence of both user marks and does not look at the router-created bit, so its
// answer can differ from atom_is_router_created_wire.
bool CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr,
               "CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(..) was passed a null atom pointer");
  return atom_is_wire_lut(atom) && !atom->is_user_lcell() && !atom->is_user_inserted();
}

bool CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(const CDB_ATOM_OTERM* oterm) {
  CUT_LC_CHECK(oterm != nullptr,
               "CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(..) was passed a null oterm pointer");
  return atom_is_wire_lut_used_for_routing(oterm->get_my_node());
}

// Walks upstream and returns the input pin where the walk ends, not its driver. With a source
// feeding router-created wire W1, then W2, then the given pin, the result is the input of W1. A
// null, unconnected or constant-tied pin comes back unchanged.
CDB_ATOM_ITERM* CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(CDB_ATOM_ITERM* iterm) {
  // Router-created wires can form a ring; each wire is passed once, so the walk ends.
  std::unordered_set<const CDB_ATOM_NODE*> passed;
  while (iterm != nullptr && iterm->is_connected(false) && !constant_tied(iterm)) {
    // An input fed by a blackbox whose inside drives nothing has no atom behind it: no wire to pass.
    const CDB_ATOM_NODE* atom = cdb_hier_get_source_node(iterm);
    // The source must be an atom the router created; a wire cell made by anyone else is a real end
    // point and stops the walk.
    if (atom == nullptr || !bit_defined_and_set(atom, CDB_ATOM_BITS_ROUTER_CREATED)) break;
    CDB_ATOM_ITERM* through = get_wire_lut_iterm(atom);
    // The insertion fails on a wire already passed, which ends a ring at the pin reached so far.
    if (through == nullptr || !passed.insert(atom).second) break;
    iterm = through;
  }
  return iterm;
}

// The downstream counterpart: it moves from an output to the combout of the wire it feeds, and
// returns the last output reached. Null or an output without fan-out ends the loop at once.
CDB_ATOM_OTERM* CUT_LCELL_UTIL::get_oterm_from_non_router_created_wire(CDB_ATOM_OTERM* oterm) {
  std::unordered_set<const CDB_ATOM_NODE*> passed;
  while (has_fanout(oterm)) {
    // Only the first fan-out decides the way. Where an output branches, the other destinations are
    // not looked at.
    const CDB_ATOM_ITERM* dest = oterm->get_first_fanout(k_flat);
    CUT_LC_CHECK(dest != nullptr, "dest_iterm != 0");
    const CDB_ATOM_NODE* atom = dest->get_my_node();
    CUT_LC_CHECK(atom != nullptr,
                 "CUT_LCELL_UTIL::atom_is_router_created_wire(..) was passed a null atom pointer");
    // Steps on only through router-created wires not yet passed, so a closed ring of wires ends
    // here too.
    if (!atom_is_router_created_wire(atom) || !passed.insert(atom).second) break;
    CDB_ATOM_OTERM* next = oterm_of(atom, DB_COMB_OUT);
    if (next == nullptr) break;
    oterm = next;
  }
  return oterm;
}

namespace {

// The combout mask of a constant candidate, or false when the term is none (a cell of a netlist file
// may have a primitive without a LUT: it is no constant).
bool comb_mask(const CDB_ATOM_OTERM* oterm, CDB_LUTMASK* mask) {
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  CUT_LC_CHECK(atom != nullptr, "atom!=0");
  // Only a combout in use qualifies. The constant tests therefore answer false for an output
  // without fan-out, even when its mask is all zeros or all ones. On false, `*mask` is left as it
  // was.
  if (!atom->is_lcell_comb() || !used_as(oterm, DB_COMB_OUT) || !has_fanout(oterm)) return false;
  // Tested here because get_lutmask_at_oterm would post a message for such a cell, and a constant
  // query should stay silent.
  if (!CDB_LCELL_COMB_VIEW(atom)) return false;
  *mask = CUT_LCELL_UTIL::get_lutmask_at_oterm(oterm);
  return true;
}

bool data_is_logical_vcc(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  const CDB_ATOM_ITERM* term = iterm_of(atom, port);
  // A missing input counts as not tied to VCC.
  return term != nullptr && term->is_logical_vcc();
}

}  // namespace

bool CUT_LCELL_UTIL::oterm_is_comb_gnd(const CDB_ATOM_OTERM* oterm) {
  CUT_LC_CHECK(oterm != nullptr, "CUT_LCELL_UTIL::oterm_is_comb_gnd(..) was passed a null oterm pointer");
  CDB_LUTMASK mask;
  if (!comb_mask(oterm, &mask)) return false;
  // An all-zero mask is ground whatever its inputs carry. The cases below need inputs at known
  // levels.
  if (mask.is_gnd()) return true;
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  const uint64_t value = mask.get_value();
  const bool a = data_is_logical_vcc(atom, DB_DATA_A);
  const bool b = data_is_logical_vcc(atom, DB_DATA_B);
  // With A and B at 1, 0x6666666666666666 is A xor B = 0; with A at 1, 0x5555555555555555 is not A
  // = 0. These are whole-mask matches, so a mask that is constant for some other reason is not
  // recognised.
  if (a && ((b && value == 0x6666666666666666ull) || value == 0x5555555555555555ull)) return true;
  const CDB_ATOM_ITERM* dataa = iterm_of(atom, DB_DATA_A);
  // The mask here is dataa itself, so a grounded dataa gives 0.
  return dataa != nullptr && dataa->is_logical_gnd() && value == 0xAAAAAAAAAAAAAAAAull;
}

bool CUT_LCELL_UTIL::oterm_is_comb_vcc(const CDB_ATOM_OTERM* oterm) {
  CUT_LC_CHECK(oterm != nullptr, "CUT_LCELL_UTIL::oterm_is_comb_vcc(..) was passed a null oterm pointer");
  CDB_LUTMASK mask;
  if (!comb_mask(oterm, &mask)) return false;
  if (mask.is_vcc()) return true;
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  const uint64_t value = mask.get_value();
  const bool a = data_is_logical_vcc(atom, DB_DATA_A);
  const bool b = data_is_logical_vcc(atom, DB_DATA_B);
  // With A and B at 1, 0x8888888888888888 is A and B = 1; with A at 1, 0xAAAAAAAAAAAAAAAA passes
  // that 1 through.
  return a && ((b && value == 0x8888888888888888ull) || value == 0xAAAAAAAAAAAAAAAAull);
}

namespace {

// A plain logic cell whose combout a constant test may judge (the user-made mark is the lower of
// the two user flags).
const CDB_ATOM_OTERM* plain_comb_out(const CDB_ATOM_NODE* atom) {
  // Null from any of these tests means "not to be judged", and the node queries turn it into
  // false. They are therefore stricter than the output queries, which accept a user-made cell.
  if (atom->is_user_lcell()) return nullptr;
  if (!atom->is_lcell_comb()) return nullptr;
  if (CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(atom) || CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(atom))
    return nullptr;
  if (bit_defined_and_set(atom, CDB_ATOM_BITS_SHARED_ARITH)) return nullptr;
  if (bit_defined_and_set(atom, CDB_ATOM_BITS_EXTENDED_LUT)) return nullptr;
  // The bit counts only where the atom type defines it. Types without the bit pass this test;
  // those with it must have it set.
  if (atom->bit_is_legal(CDB_ATOM_BITS_PLAIN_COMB) && !atom->test_bit(CDB_ATOM_BITS_PLAIN_COMB)) return nullptr;
  if (atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) return nullptr;
  if (!has_oport(atom, DB_COMB_OUT)) return nullptr;
  return oterm_of(atom, DB_COMB_OUT);
}

}  // namespace

bool CUT_LCELL_UTIL::node_is_comb_gnd(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::node_is_comb_gnd(..) was passed a null node pointer");
  const CDB_ATOM_OTERM* out = plain_comb_out(atom);
  return out != nullptr && oterm_is_comb_gnd(out);
}

bool CUT_LCELL_UTIL::node_is_comb_vcc(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::node_is_comb_vcc(..) was passed a null node pointer");
  const CDB_ATOM_OTERM* out = plain_comb_out(atom);
  return out != nullptr && oterm_is_comb_vcc(out);
}

bool CUT_LCELL_UTIL::node_is_comb_gnd_or_vcc(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::node_is_comb_gnd_or_vcc(..) was passed a null node pointer");
  const CDB_ATOM_OTERM* out = plain_comb_out(atom);
  // Fetches the output once for both tests, so the cell's eligibility is not worked out twice.
  return out != nullptr && (oterm_is_comb_gnd(out) || oterm_is_comb_vcc(out));
}

// ---- masks

namespace {

// The view of a logic cell for the mask getters and setters: a null atom, or one that is no logic
// cell, is the caller's misuse ("node"); a logic cell of a primitive without a LUT is reported and
// has no view.
CDB_LCELL_COMB_VIEW mask_view(const CDB_ATOM_NODE* atom, const char* instead) {
  CUT_LC_CHECK(atom != nullptr, "node");
  CUT_LC_CHECK(atom->is_lcell_comb(), "node");
  const CDB_LCELL_COMB_VIEW view(atom);
  // Called only for its message; the empty view itself tells the getter or setter to take the
  // fallback.
  if (!view) readable_or_reported(atom, instead);
  return view;
}

// Endings for the sentence that readable_or_reported posts. Each must stay true of what the
// getters or setters below do without a view.
constexpr const char* k_reads_zero = "its LUT masks read as 0";
constexpr const char* k_not_written = "its LUT mask is not written";

}  // namespace

uint64_t CUT_LCELL_UTIL::get_lutmask(const CDB_ATOM_NODE* atom) {
  const CDB_LCELL_COMB_VIEW view = mask_view(atom, k_reads_zero);
  // A result of 0 is ambiguous: it is a genuine all-zero mask or an unreadable cell. Only the
  // posted message tells the two apart.
  return view ? view.get_lutmask() : 0;
}
uint64_t CUT_LCELL_UTIL::get_lutmask(const CDB_ATOM_NODE* atom, CDB_LUTMASK select) {
  const CDB_LCELL_COMB_VIEW view = mask_view(atom, k_reads_zero);
  return view ? view.get_lutmask(select) : 0;
}
uint64_t CUT_LCELL_UTIL::get_adder_lutmask(const CDB_ATOM_NODE* atom, bool own_inputs) {
  const CDB_LCELL_COMB_VIEW view = mask_view(atom, k_reads_zero);
  return view ? view.get_adder_lutmask(own_inputs) : 0;
}
uint64_t CUT_LCELL_UTIL::get_share_lutmask(const CDB_ATOM_NODE* atom) {
  const CDB_LCELL_COMB_VIEW view = mask_view(atom, k_reads_zero);
  return view ? view.get_share_lutmask() : 0;
}
void CUT_LCELL_UTIL::set_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) {
  // The declaration in the condition limits the write to a valid view. Without one, the atom is
  // left untouched after the report.
  if (const CDB_LCELL_COMB_VIEW view = mask_view(atom, k_not_written)) view.set_lutmask(atom, mask, place);
}
void CUT_LCELL_UTIL::set_sum_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) {
  if (const CDB_LCELL_COMB_VIEW view = mask_view(atom, k_not_written))
    view.set_sum_lutmask(atom, mask, place);
}
void CUT_LCELL_UTIL::set_carry_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) {
  if (const CDB_LCELL_COMB_VIEW view = mask_view(atom, k_not_written))
    view.set_carry_lutmask(atom, mask, place);
}

namespace {

// Which of the cell's masks drives an output: the LUT mask (combout), the adder mask (sumout,
// cout) or the share mask (shareout). A netlist file may give a logic cell an output of any other
// port, which no mask drives: reported, none.
enum class DRIVING_MASK { LUT, ADDER, SHARE, NONE };

DRIVING_MASK driving_mask(const CDB_ATOM_OTERM* oterm, const char* instead) {
  if (used_as(oterm, DB_COMB_OUT)) return DRIVING_MASK::LUT;
  // Both adder outputs answer with the same mask, so the mask alone does not tell sumout from
  // cout.
  if (used_as(oterm, DB_SUM_OUT) || used_as(oterm, DB_CARRY_OUT)) return DRIVING_MASK::ADDER;
  if (used_as(oterm, DB_SHARE_OUT)) return DRIVING_MASK::SHARE;
  cut_post_atom_not_supported(oterm->get_my_node(), "output port " + port_text(oterm->get_port_type()) +
                                                        " is not a logic-cell output; " + instead);
  return DRIVING_MASK::NONE;
}

CDB_LUTMASK mask_of(DRIVING_MASK which, const CDB_LCELL_COMB_VIEW& view) {
  switch (which) {
    case DRIVING_MASK::LUT:
      return view.get_lutmask_mask();
    case DRIVING_MASK::ADDER:
      return view.get_adder_lutmask_mask();
    case DRIVING_MASK::SHARE:
      return view.get_share_lutmask_mask();
    case DRIVING_MASK::NONE:
      break;
  }
  // Reached for NONE, whose answer is a default-constructed mask; driving_mask has already
  // reported the port.
  return CDB_LUTMASK();
}

}  // namespace

// An output without fan-out is answered as one with fan-out: the mask that would drive it.
CDB_LUTMASK CUT_LCELL_UTIL::get_lutmask_at_oterm(const CDB_ATOM_OTERM* oterm) {
  CUT_LC_CHECK(oterm != nullptr, "CUT_LCELL_UTIL::get_lutmask_at_oterm(..) was passed a null oterm pointer");
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  CUT_LC_CHECK(atom != nullptr, "atom!=0");
  CUT_LC_CHECK(atom->is_lcell_comb(), "CUT_LCELL_UTIL::get_lutmask_at_oterm(..) called for a non-lcell oterm");
  constexpr const char* k_empty = "the mask at its output is empty";
  // Settled before the view is built, since mask_of reads from the view without testing it.
  if (!readable_or_reported(atom, k_empty)) return CDB_LUTMASK();
  return mask_of(driving_mask(oterm, k_empty), CDB_LCELL_COMB_VIEW(atom));
}

CUT_LCELL_UTIL::COMB_LOGIC_TYPE CUT_LCELL_UTIL::get_logic_type_at_oterm(const CDB_ATOM_OTERM* oterm) {
  CUT_LC_CHECK(oterm != nullptr, "CUT_LCELL_UTIL::get_logic_type_at_oterm(..) was passed a null oterm pointer");
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  CUT_LC_CHECK(atom != nullptr, "atom!=0");
  CUT_LC_CHECK(atom->is_lcell_comb(), "CUT_LCELL_UTIL::get_logic_type_at_oterm(..) called for a non-lut oterm");
  // A function the utility cannot read is no simple one.
  constexpr const char* k_complex = "its output counts as COMPLEX";
  if (!readable_or_reported(atom, k_complex)) return COMPLEX;
  // The bit is tested whether or not the atom type defines it.
  const bool extended = ((atom->get_bits() >> CDB_ATOM_BITS_EXTENDED_LUT) & 1u) != 0;
  // An extended cell's combout also involves datag, and sumout and cout also involve the carry
  // input. A table over six inputs cannot describe these, so they are not classified. The extended
  // bit decides for every output of the cell, shareout included.
  if (extended || used_as(oterm, DB_SUM_OUT) || used_as(oterm, DB_CARRY_OUT))
    return COMPLEX;
  const DRIVING_MASK which = driving_mask(oterm, k_complex);
  if (which == DRIVING_MASK::NONE) return COMPLEX;
  const CDB_LUTMASK mask = mask_of(which, CDB_LCELL_COMB_VIEW(atom));
  // classify indexes a table of six input patterns, so a wider mask would read past its end.
  CUT_LC_CHECK(mask.get_num_inputs() <= 6, "mask.get_num_inputs()<=6");
  return classify(mask);
}

// Counts connected pins, not distinct signals: a net on both dataa and datab counts twice. Carry
// and share inputs do not count unless they are used as a data port.
int CUT_LCELL_UTIL::get_num_lut_inputs(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "CUT_LCELL_UTIL::get_num_lut_inputs(..) was passed a null atom pointer");
  if (!atom->is_lcell_comb()) return 0;
  int count = 0;
  const unsigned slots = atom->iterm_slot_count();
  for (unsigned slot = 0; slot < slots; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term->is_empty_slot() || !term->is_connected(false)) continue;
    if (CDB_LCELL_COMB_VIEW::data_input_index(term->get_port_type()) >= 0) {
      ++count;
      continue;
    }
    // The pin's own port type is no data input, but it may still serve as one. The break makes it
    // count once even if it serves as several.
    for (unsigned i = 0; i < 8; ++i) {
      if (term->is_used_as(data_port(i))) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// An unconnected input matters only if some output depends on it; unconnected inputs that the
// masks ignore are accepted.
bool CUT_LCELL_UTIL::all_lutmask_inputs_connected(const CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom != nullptr");
  const CDB_LCELL_COMB_VIEW view(atom);
  if (!view) return true;  // only logic cells have mask inputs
  // Outputs are taken without a fan-out test, so one that drives nothing can still make the answer
  // false.
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    for (unsigned i = 0; i < 8; ++i) {
      const DB_INPUT_PORT_TYPE port = data_port(i);
      const CDB_ATOM_ITERM* term = iterm_of(atom, port);
      if (term != nullptr && term->is_connected(true)) continue;
      if (view.output_depends_on(oterm->get_port_type(), port)) return false;
    }
  }
  return true;
}

// ---- per family

unsigned CUT_LCELL_UTIL::max_lut_inputs(DEV_FAMILY_ENUM family) {
  const platform::WYS_LCELL_KIND* kind = family_kind(family);
  // A family without a logic-cell primitive fails this check, so callers must not use the function
  // to find out whether a family has one.
  CUT_LC_CHECK(kind != nullptr, "Family not supported by CUT_LCELL_UTIL::max_lut_inputs");
  return kind->data_inputs;
}

unsigned CUT_LCELL_UTIL::max_lutmask_inputs(DEV_FAMILY_ENUM family) {
  const platform::WYS_LCELL_KIND* kind = family_kind(family);
  CUT_LC_CHECK(kind != nullptr, "Unexpected family encountered");
  return kind->lutmask_inputs;
}

bool CUT_LCELL_UTIL::family_is_supported(DEV_FAMILY_ENUM family) {
  // Only the unsupported range is refused; any other value gives true, without a lookup of the
  // family's logic-cell kind.
  return !family_in(family, k_unsupported_low, k_unsupported_high);
}

bool CUT_LCELL_UTIL::requires_dk_id(DEV_FAMILY_ENUM family) {
  return family_in(family, k_dk_id_low, k_dk_id_high);
}

int CUT_LCELL_UTIL::get_dk_id_from_atom_properties(const DEV_DK_INFO* dev_dk_info, const CDB_ATOM_NODE* lcell,
                                                   int /*unused*/) {
  CUT_LC_CHECK(lcell != nullptr, "lcell != 0");
  CUT_LC_CHECK(dev_dk_info != nullptr, "dev_dk_info != 0");
  CUT_LC_CHECK(lcell->is_lcell_comb() || lcell->is_lcell() || lcell->is_ff(),
               "get_dk_id_from_atom_properties() called for non LCELL atom");
  return -1;
}

int CUT_LCELL_UTIL::get_num_lcell_combs_needed_for_lutram(CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  CUT_LC_ASSERT(atom->is_lutram());
  // The LUT-RAM primitives that fit in one logic cell. A netlist file may give a LUT RAM any other
  // primitive: reported, and counted as those are.
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  // Either way the count is 1, so the unexpected primitive affects only the message.
  if (wys != platform::WYS_LUTRAM_10 && wys != platform::WYS_LUTRAM_54) {
    cut_post_atom_not_supported(atom, "primitive " + std::to_string(wys) +
                                          " is not a LUT-RAM primitive; it is counted as one logic cell");
  }
  return 1;
}

int CUT_LCELL_UTIL::get_num_lcell_combs_needed_for_lutreg(CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  CUT_LC_ASSERT(atom->is_ff());
  return 2;
}

// Answers one of two separate questions, chosen by `check_datae_dataf`: whether the pair uses too
// many inputs together, or whether either cell uses datae or dataf. The CGA block flags count only
// in the second.
bool CUT_LCELL_UTIL::is_slm_atoms_pair(const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta, CGA_INTERFACE* cga,
                                       bool check_datae_dataf) {
  CUT_LC_CHECK(alpha != nullptr, "alpha");
  CUT_LC_CHECK(beta != nullptr, "beta");
  // The limit is nine connected pins in total: 5 + 4 gives false and 5 + 5 gives true. A signal
  // shared by both cells counts once in each.
  if (!check_datae_dataf) return get_num_lut_inputs(alpha) + get_num_lut_inputs(beta) > 9;
  const auto uses = [](const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    // The port is checked first, since an atom need not have a datae or dataf port.
    return has_iport(atom, port) && connected(iterm_of(atom, port));
  };
  const bool any = uses(alpha, DB_DATA_E) || uses(alpha, DB_DATA_F) || uses(beta, DB_DATA_E) ||
                   uses(beta, DB_DATA_F);
  const auto blocked = [cga](const CDB_ATOM_NODE* atom) {
    // Starts as false so that a missing interface, or a query that stores nothing, leaves the atom
    // unblocked.
    bool value = false;
    if (cga != nullptr) cga->get_bool_data(atom, CGA_BOOL_SLM_PAIR_BLOCK, &value);
    return value;
  };
  // A single use of datae or dataf in either cell is enough, but a block on either cell overrides
  // it.
  return any && !blocked(alpha) && !blocked(beta);
}

unsigned CUT_LCELL_UTIL::get_iport_bit_mask(DB_INPUT_PORT_TYPE port) {
  for (unsigned i = 0; i < std::size(k_mask_ports); ++i) {
    // The position gives the bit: dataa is 1, datad is 8, datag is 64 and the carry input is 256.
    // Reordering the list would change the meaning of every mask built from these bits.
    if (k_mask_ports[i] == port) return 1u << i;
  }
  CUT_LC_CHECK(false, "found");
  return 0;
}

std::string CUT_LCELL_UTIL::debug_output(CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom!=0");
  // The strings carry the line break, so each result added with this helper ends its own line.
  const auto yes_no = [](bool b) { return b ? "true\n" : "false\n"; };
  std::string text = "========  CUT_LCELL_UTIL Results  ========================\n";
  text += std::string("CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb   = ") + yes_no(atom_is_lcell_or_lcell_comb(atom));
  text += std::string("CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell = ") +
          yes_no(atom_is_arithmetic_mode_lcell(atom));
  text += std::string("CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain  = ") + yes_no(atom_is_lcell_in_carry_chain(atom));
  text += std::string("CUT_LCELL_UTIL::atom_is_wire_lut     = ") + yes_no(atom_is_wire_lut(atom));
  text += std::string("CUT_LCELL_UTIL::atom_is_inverter_lut = ") + yes_no(atom_is_inverter_lut(atom));
  // A logic cell of a primitive without a LUT has no masks to show.
  if (readable_cell(atom)) {
    // Combout only has to exist here. Without fan-out both constant lines still appear and read
    // false.
    if (const CDB_ATOM_OTERM* comb = oterm_of(atom, DB_COMB_OUT)) {
      text += std::string("CUT_LCELL_UTIL::oterm_is_comb_vcc    = ") + yes_no(oterm_is_comb_vcc(comb));
      text += std::string("CUT_LCELL_UTIL::oterm_is_comb_gnd    = ") + yes_no(oterm_is_comb_gnd(comb));
    }
    const struct {
      DB_OUTPUT_PORT_TYPE port;
      const char* label;
    } k_outputs[] = {
        {DB_COMB_OUT, "CUT_LCELL_UTIL::get_lutmask_at_oterm  (combout) = "},
        {DB_SUM_OUT, "CUT_LCELL_UTIL::get_lutmask_at_oterm   (sumout) = "},
        {DB_CARRY_OUT, "CUT_LCELL_UTIL::get_lutmask_at_oterm     (cout) = "},
        {DB_SHARE_OUT, "CUT_LCELL_UTIL::get_lutmask_at_oterm (shareout) = "},
    };
    for (const auto& output : k_outputs) {
      const CDB_ATOM_OTERM* oterm = oterm_of(atom, output.port);
      // Skips absent and unused outputs, so the text lists masks only for outputs that drive
      // something.
      if (!has_fanout(oterm)) continue;
      const CDB_LUTMASK mask = get_lutmask_at_oterm(oterm);
      // Passes the largest input count rather than the mask's own, so all masks are formatted
      // alike.
      text += output.label + get_string_value(mask.get_value(), CDB_LUTMASK::max_num_inputs) + "\n";
    }
  }
  text += "==========================================================\n\n";
  return text;
}

// Step 13 of the library's load sequence (atomkit/core/cut_load_steps.def): the core's clean-up and
// traversal ask these through the load-time table, since the logic-cell area sits above the core.
CUT_LCELL_LOAD_TIME::CUT_LCELL_LOAD_TIME() {
  // The four targets check their argument for null, so the core must pass a real atom or output.
  // The two input queries report "no wire" or "no inverter" as null, which callers must handle.
  wire_lut_iterm = &CUT_LCELL_UTIL::get_wire_lut_iterm;
  inverter_lut_iterm = &CUT_LCELL_UTIL::get_inverter_lut_iterm;
  oterm_is_comb_gnd = &CUT_LCELL_UTIL::oterm_is_comb_gnd;
  oterm_is_comb_vcc = &CUT_LCELL_UTIL::oterm_is_comb_vcc;
}
