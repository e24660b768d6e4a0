// Logic-cell equations: the combinational output as the OR of its E/F quarters, the sum and carry
// outputs over the adder sub-equation and the share output over the share sub-equation.

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atomkit/include/cut_debug.h"
#include "atomkit/include/cut_eqn_util.h"
#include "atomkit/include/cut_msgr.h"
#include "atomkit/eqn/cut_eqn_internal.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/tst_regtest.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"

// Turns one logic-cell output into equation text by reading the cell's LUT masks and appending
// cells to the caller's equation. The entry point picks the form from the output's port; a builder
// then prints it, drawing operands from a per-call table that makes each input's cell once.
// Non-constant masks end up in the shared LUT expander, while open or tied selectors, the extended
// LUT mode and the adder's operands are settled here first. A false result means nothing was
// appended.
#define CUT_EQN_CHECK(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// The values of IN_A to IN_F, 0 to 5, double as input positions in a six-input mask, as in
// mask.is_independent_of(IN_E), and all values index k_rows, terms and m_cells. Reordering them
// would read the wrong truth-table input.
enum LCELL_INPUT : unsigned { IN_A, IN_B, IN_C, IN_D, IN_E, IN_F, IN_G, IN_CIN, IN_SHAREIN, IN_COUNT };

struct INPUT_ROW {
  DB_INPUT_PORT_TYPE port;
  const char* unconnected;
  const char* fallback;
};
const INPUT_ROW k_rows[IN_COUNT] = {
    {DB_DATA_A, "UNCONNECTED_DATAA", "A"},           {DB_DATA_B, "UNCONNECTED_DATAB", "B"},
    {DB_DATA_C, "UNCONNECTED_DATAC", "C"},           {DB_DATA_D, "UNCONNECTED_DATAD", "D"},
    {DB_DATA_E, "UNCONNECTED_DATAE", "E"},           {DB_DATA_F, "UNCONNECTED_DATAF", "F"},
    {DB_DATA_G, "UNCONNECTED_DATAG", "G"},           {DB_CARRY_IN, "UNCONNECTED_CIN", "CIN"},
    {DB_SHARE_IN, "UNCONNECTED_SHAREIN", "SHAREIN"},
};

// The terms of one logic cell's inputs, and their cells, each made when an expression first uses
// it: finding a source and its name is most of the work, and masks often leave inputs out.
class LCELL_EQN_CELLS {
 public:
  LCELL_EQN_CELLS(const CDB_ATOM_NODE* atom, CDB_EQN_INFO::SOURCE_RESOLVER resolver)
      : m_atom(atom), m_resolver(std::move(resolver)) {
    for (unsigned k = 0; k < IN_COUNT; ++k) terms[k] = atom->get_input_term_by_type(k_rows[k].port, 0);
  }

  // The returned reference stays valid as long as the table does, because the cells sit in a fixed
  // array and are made once; mask_expression relies on this when it gathers pointers to them.
  const CDB_EQN_CELL& cell(unsigned k) {
    if (m_made[k]) return m_cells[k];
    m_made[k] = true;
    const CDB_ATOM_ITERM* term = terms[k];
    // Open selector inputs read as the constant their port passes (see select_state).
    if ((k == IN_E || k == IN_F) &&
        !(term != nullptr && (term->is_connected(false) || term->is_constant()))) {
      m_cells[k] = m_atom->is_port_default_vcc(k_rows[k].port) ? vcc : gnd;
    } else {
      cut_eqn_make_input_cell(term, m_cells[k], gnd, vcc, k_rows[k].unconnected, k_rows[k].fallback,
                              m_resolver);
    }
    return m_cells[k];
  }

  const CDB_ATOM_ITERM* terms[IN_COUNT] = {};
  const CDB_EQN_CELL gnd{"GND"};
  const CDB_EQN_CELL vcc{"VCC"};

 private:
  const CDB_ATOM_NODE* m_atom;
  CDB_EQN_INFO::SOURCE_RESOLVER m_resolver;
  CDB_EQN_CELL m_cells[IN_COUNT];
  bool m_made[IN_COUNT] = {};
};

bool connected(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected(false);
}
bool tied(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_constant() && iterm->get_source() == nullptr;
}

// The selector inputs E and F: an input that is neither driven nor tied passes the value its port
// defaults to, so it reads as that constant rather than stopping the equation.
struct SELECT {
  // Both flags false means the selector is driven, so either half of the mask may apply.
  bool is_vcc = false;
  bool is_gnd = false;
};
SELECT select_state(const CDB_ATOM_NODE* atom, const LCELL_EQN_CELLS& t, unsigned input) {
  const CDB_ATOM_ITERM* term = t.terms[input];
  if (tied(term)) return {term->is_vcc(), term->is_gnd()};
  if (connected(term)) return {};
  const bool vcc = atom->is_port_default_vcc(k_rows[input].port);
  return {vcc, !vcc};
}

class LCELL_EQN_BUILDER {
 public:
  LCELL_EQN_BUILDER(const CDB_ATOM_NODE* atom, LCELL_EQN_CELLS& t) : m_atom(atom), m_t(t) {}

  // A literal of an input: true, or complemented. A missing term counts as not inverted.
  void literal(CDB_EQN_INFO* eq, unsigned input, bool positive) const {
    const CDB_ATOM_ITERM* term = m_t.terms[input];
    const bool global = term != nullptr && term->is_global();
    const bool inverted = term != nullptr && term->invert_for_eqn(false);
    eq->push_back_global(m_t.cell(input), global, positive ? inverted : !inverted);
  }

  // Appends `mask` (read over `inputs`) as VCC, GND or its expression; with `drop`, over the inputs
  // it depends on only.
  void mask_expression(CDB_EQN_INFO* eq, CDB_LUTMASK mask, std::initializer_list<unsigned> inputs, bool drop,
                       bool complement = false) const {
    // Constants are settled first because the expander needs at least one input, and past this
    // test at least one survives the dropping below. With `complement`, a GND mask prints VCC.
    if (mask.is_vcc() || mask.is_gnd()) {
      eq->push_back(mask.is_vcc() != complement ? m_t.vcc : m_t.gnd);
      return;
    }
    // The inputs the function depends on, as cut_eqn_drop_unused_lut_inputs keeps them.
    std::array<bool, CDB_LUTMASK::max_num_inputs> used{};
    // Indexed by place in `inputs`, not by LCELL_INPUT. For {A, B, C, F} and a mask that depends
    // on A and F alone, it ends as true, false, false, true, and F moves from mask position 3 to
    // 1.
    used.fill(true);
    if (drop) {
      // Goes from the highest position down, since removing an input shifts those above it and
      // would otherwise spoil the indexes still to be tested.
      for (unsigned i = mask.get_num_inputs(); i-- > 0;) {
        if (!mask.is_independent_of(i)) continue;
        mask.make_independent_of(i);
        used[i] = false;
      }
    }
    if (complement) mask = ~mask;
    platform::cut_eqn::LUT_INPUTS gathered;
    unsigned k = 0;
    for (const unsigned input : inputs) {
      if (!used[k++]) continue;
      const CDB_ATOM_ITERM* term = m_t.terms[input];
      const bool live = connected(term);
      gathered.cells[gathered.size] = &m_t.cell(input);
      gathered.inverted[gathered.size] = live && term->invert_for_eqn(false);
      gathered.global[gathered.size] = live && term->is_global();
      ++gathered.size;
    }
    // The expander checks the gathered count against the mask's inputs, so without `drop` the
    // caller's list must have exactly that many entries.
    platform::cut_eqn::lutmask_to_eqn(mask, gathered, eq);
  }

  void comb(CDB_EQN_INFO* eq, const CDB_LUTMASK& mask) const {
    CUT_EQN_CHECK(mask.get_num_inputs() == CDB_LUTMASK::max_num_inputs,
                  "lutmask.get_num_inputs() == static_cast<unsigned int>(NUM_6LUT_INPUTS)");
    const bool user = m_atom->is_user_lcell();
    if (user) eq->push_back(CDB_EQN_CELL("LCELL("));
    comb_body(eq, mask);
    if (user) eq->push_back(CDB_EQN_CELL(")"));
  }

  void adder(CDB_EQN_INFO* eq, const CDB_LUTMASK& mask0, const CDB_LUTMASK& mask1) const {
    eq->push_back(CDB_EQN_CELL("( "));
    mask_expression(eq, mask0, {IN_A, IN_B, IN_C, IN_D}, true);
    eq->push_back(CDB_EQN_CELL(" ) + ( "));
    // In shared arithmetic the share-in takes the second operand's place and mask1 is not read.
    if (m_atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH)) {
      literal(eq, IN_SHAREIN, true);
    } else {
      // mask1 is printed complemented, so a mask1 of GND adds VCC; its fourth input is F, where
      // mask0 has D.
      mask_expression(eq, mask1, {IN_A, IN_B, IN_C, IN_F}, true, true);
    }
    if (connected(m_t.terms[IN_CIN])) {
      eq->push_back(CDB_EQN_CELL(" ) + ( "));
      literal(eq, IN_CIN, true);
    }
    eq->push_back(CDB_EQN_CELL(" )"));
  }

 private:
  void comb_body(CDB_EQN_INFO* eq, const CDB_LUTMASK& mask) const {
    if (mask.is_vcc() || mask.is_gnd()) {
      eq->push_back(mask.is_vcc() ? m_t.vcc : m_t.gnd);
      return;
    }
    // Must come before the shortcut for masks that ignore E and F. In extended mode mask input 2
    // reads G while E is high and C while E is low, so a mask that ignores E can still vary with
    // it.
    if (m_atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT)) {
      extended(eq, mask);
      return;
    }
    const bool ind_e = mask.is_independent_of(IN_E);
    const bool ind_f = mask.is_independent_of(IN_F);
    // With neither selector mattering the four quarters are equal, so the first stands for the
    // whole mask.
    if (ind_e && ind_f) {
      mask_expression(eq, mask.get_sub_lutmask_from_4luts(true, false, false, false),
                      {IN_A, IN_B, IN_C, IN_D}, true);
      return;
    }
    static const bool remap = cfg_is_on("bexl_do_lutmask_remap_test") && tst_is_regtest_mode();
    if (remap) {
      mask_expression(eq, mask, {IN_A, IN_B, IN_C, IN_D, IN_E, IN_F}, true);
      return;
    }
    quarters(eq, mask, ind_e, ind_f);
  }

  // Each quarter is the four-input mask for one setting of the selectors, bit 0 of q being E and
  // bit 1 F. If both matter, E is tied to VCC and F is driven, quarters 0 and 2 are skipped,
  // leaving "( !F & ( q1 ) ) # ( F & ( q3 ) )" when neither q1 nor q3 is constant.
  void quarters(CDB_EQN_INFO* eq, const CDB_LUTMASK& mask, bool ind_e, bool ind_f) const {
    const SELECT e_state = select_state(m_atom, m_t, IN_E);
    const SELECT f_state = select_state(m_atom, m_t, IN_F);
    bool written = false;
    for (unsigned q = 0; q < 4; ++q) {
      const bool e = q & 1u;
      const bool f = q & 2u;
      // A quarter that differs only in an ignored selector would repeat a term already considered.
      if ((e && ind_e) || (f && ind_f)) continue;
      if (!ind_e && (e ? e_state.is_gnd : e_state.is_vcc)) continue;
      if (!ind_f && (f ? f_state.is_gnd : f_state.is_vcc)) continue;
      const CDB_LUTMASK quarter = mask.get_sub_lutmask_from_4luts(q == 0, q == 1, q == 2, q == 3);
      if (quarter.is_gnd()) continue;
      if (written) eq->push_back(CDB_EQN_CELL(" # "));
      // Set only past the skips above, so that " # " never leads or doubles.
      written = true;
      std::array<std::pair<unsigned, bool>, 2> literals;
      std::size_t count = 0;
      // A selector held at VCC drops out of its term, while one held at GND is still written as a
      // complemented literal.
      if (!ind_e && !(e && e_state.is_vcc)) literals[count++] = {IN_E, e};
      if (!ind_f && !(f && f_state.is_vcc)) literals[count++] = {IN_F, f};
      for (std::size_t k = 0; k < count; ++k) {
        // Each literal opens a parenthesis that the last loop closes, so two driven selectors nest
        // as "( E & ( F & ( mask ) ) )". A VCC quarter has nothing to follow its last literal,
        // hence no " & " there.
        eq->push_back(CDB_EQN_CELL("( "));
        literal(eq, literals[k].first, literals[k].second);
        if (k + 1 < count || !quarter.is_vcc()) eq->push_back(CDB_EQN_CELL(" & "));
      }
      if (!quarter.is_vcc()) {
        eq->push_back(CDB_EQN_CELL("( "));
        mask_expression(eq, quarter, {IN_A, IN_B, IN_C, IN_D}, true);
        eq->push_back(CDB_EQN_CELL(" )"));
      } else if (count == 0) {
        // A VCC quarter whose selectors are all tied to their values: the term is VCC, not nothing.
        eq->push_back(m_t.vcc);
      }
      for (std::size_t k = 0; k < count; ++k) eq->push_back(CDB_EQN_CELL(" )"));
    }
    // Every quarter the constant selectors leave is GND: the output is GND, not an empty equation.
    if (!written) eq->push_back(m_t.gnd);
  }

  // With E driven and relevant this prints "( E & ( h1 ) ) # ( !E & ( h0 ) )"; with E constant,
  // only the half it selects, without literals.
  void extended(CDB_EQN_INFO* eq, const CDB_LUTMASK& mask) const {
    const CDB_ATOM_ITERM* datae = m_t.terms[IN_E];
    const SELECT e_state = select_state(m_atom, m_t, IN_E);
    // C counts as well, because its mask position switches between G and C with E. If neither
    // matters the halves are equal and h1 alone is printed.
    const bool uses_e = !(mask.is_independent_of(IN_E) && mask.is_independent_of(IN_C));
    const bool split = uses_e && connected(datae);
    // Quarters 1 and 3 are those with E high; taking both keeps F as the fifth input.
    const CDB_LUTMASK h1 = mask.get_sub_lutmask_from_4luts(false, true, false, true);
    const CDB_LUTMASK h0 = mask.get_sub_lutmask_from_4luts(true, false, true, false);
    if (split) {
      eq->push_back(CDB_EQN_CELL("( "));
      literal(eq, IN_E, true);
      eq->push_back(CDB_EQN_CELL(" & ( "));
    }
    if (!(e_state.is_gnd && uses_e)) mask_expression(eq, h1, {IN_A, IN_B, IN_G, IN_D, IN_F}, false);
    if (split) {
      eq->push_back(CDB_EQN_CELL(" )"));
      eq->push_back(CDB_EQN_CELL(" ) # "));
      eq->push_back(CDB_EQN_CELL("( "));
      literal(eq, IN_E, false);
      eq->push_back(CDB_EQN_CELL(" & ( "));
    }
    if (!e_state.is_vcc && uses_e) mask_expression(eq, h0, {IN_A, IN_B, IN_C, IN_D, IN_F}, false);
    if (split) {
      eq->push_back(CDB_EQN_CELL(" )"));
      eq->push_back(CDB_EQN_CELL(" )"));
    }
  }

  const CDB_ATOM_NODE* m_atom;
  LCELL_EQN_CELLS& m_t;
};

// The wrapper text brings its own opening parenthesis, as in "SUM(", and the closing one is added
// here. Ownership of `sub` passes to the new cell.
void append_sub_equation(CDB_EQN_INFO* eq, const char* wrapper, std::unique_ptr<CDB_EQN_INFO> sub,
                         std::string name) {
  CDB_EQN_CELL cell;
  cell.replace_with_sub_equation(std::move(sub), std::move(name));
  eq->push_back(CDB_EQN_CELL(wrapper));
  eq->push_back(std::move(cell));
  eq->push_back(CDB_EQN_CELL(")"));
}

}  // namespace

namespace platform::cut_eqn {

bool fill_in_lcell_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom) {
  CUT_EQN_CHECK(eq != nullptr && atom != nullptr && oterm != nullptr, "m_eq!=0 && atom!=0 && m_oterm!=0");
  // The other logic-cell kind has no equation builder: it reads as unsupported.
  if (atom->get_atom_type() != CDB_ATOM_DRAVON_LCELL_COMB_ENUM) {
    static std::atomic<bool> s_pelgar_noted{false};
    if (atom->get_atom_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM)
      cut_report_hack(&s_pelgar_noted, "cut_eqn_util_lcell", __LINE__, "atomkit", "3",
                      "CUT_EQN_UTIL disabled for Pelgar");
    return false;
  }
  CDB_LCELL_COMB_VIEW view(atom);
  if (!view) return false;
  LCELL_EQN_CELLS table(atom, eq->get_source_resolver());
  const LCELL_EQN_BUILDER builder(atom, table);
  auto used_as = [&](DB_OUTPUT_PORT_TYPE port) {
    return oterm->get_port_type() == port || oterm->is_used_as(port);
  };
  // Only the sub-equations are named after the output.
  const auto name = [oterm] { return cut_eqn_very_short_name(oterm); };
  // The first matching port decides, so an output used as both sum and carry prints as SUM.
  if (used_as(DB_COMB_OUT)) {
    builder.comb(eq, view.get_lutmask_mask());
  } else if (used_as(DB_SUM_OUT) || used_as(DB_CARRY_OUT)) {
    const CDB_LUTMASK adder = view.get_adder_lutmask_mask();
    // The sub-equation is given no source resolver; its operand cells come from the table, which
    // already resolves through the outer equation's.
    auto sub = std::make_unique<CDB_EQN_INFO>();
    builder.adder(sub.get(), adder.get_sub_lutmask_from_4luts(true, false, false, false),
                  adder.get_sub_lutmask_from_4luts(false, true, false, false));
    append_sub_equation(eq, used_as(DB_SUM_OUT) ? "SUM(" : "CARRY(", std::move(sub), name() + "_adder_eqn");
  } else if (used_as(DB_SHARE_OUT)) {
    auto sub = std::make_unique<CDB_EQN_INFO>();
    builder.mask_expression(sub.get(), view.get_share_lutmask_mask(), {IN_A, IN_B, IN_C, IN_D}, true);
    append_sub_equation(eq, "SHARE(", std::move(sub), name() + "_share_eqn");
  } else {
    // A netlist file may give a logic cell any output port; only the LUT outputs have equations.
    cut_post_atom_not_supported(atom, "output port " + dsym_enum_text(oterm->get_port_type()) +
                                          " is not a logic-cell output and has no equation");
    return false;
  }
  return true;
}

}  // namespace platform::cut_eqn
