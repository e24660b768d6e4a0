// LUT input rotation: exchanging two LUT inputs of a cell with a mask the solver finds, and the mask
// recomputations that follow a pass which moved a cell's input terms itself (from a record of where
// each term sat before).
//
// A recomputation maps each recorded term's old data position to its new one, fills the positions
// no term claims, checks the move against the cell's structure (a forbidden move is an internal
// error) and permutes the mask. A recorded term that now sits on no data port of the cell, or on one
// the recomputation has no place for, is answered false before anything is read past a table.
#include <algorithm>
#include <optional>

#include "cut_debug.h"
#include "cut_lcell_truth_table.h"
#include "platform/base/cfg_switches.h"

#define CUT_ROT_CHECK(cond, text)                                                         \
  do {                                                                                    \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_lcell_rotation", __LINE__); \
  } while (0)

using namespace platform::cut_lc;

namespace {

using INPUT_ID = CDB_LUTMASK::INPUT_ID;
constexpr INPUT_ID k_unset = ~INPUT_ID(0);
constexpr unsigned k_pos_a = 0, k_pos_b = 1, k_pos_c = 2, k_pos_d = 3;
constexpr unsigned k_pos_e = 4, k_pos_f = 5, k_pos_g = 6, k_pos_h = 7;

// The recorded terms of a cell: slot k held the term of data port k.
struct RECORD {
  const CDB_ATOM_NODE* atom;
  CDB_ATOM_ITERM* const* terms;
  unsigned slots;
};

// The current data position of a recorded term; nothing when it sits on no data port below `limit`.
std::optional<unsigned> position_of(const CDB_ATOM_ITERM* term, unsigned limit) {
  const int p = CDB_LCELL_COMB_VIEW::data_input_index(term->get_port_type());
  if (p < 0 || static_cast<unsigned>(p) >= limit) return std::nullopt;
  return static_cast<unsigned>(p);
}

std::string with_atom_id(const char* format, const CDB_ATOM_NODE* atom) {
  return cut_safe_printf_text(format, static_cast<int>(atom->get_id()));
}

// Gives every unset entry the lowest position no entry holds; false when none below `bound` is left.
template <size_t N>
bool fill_unset(std::array<INPUT_ID, N>& mapping, unsigned bound) {
  unsigned taken = 0;
  for (INPUT_ID id : mapping) {
    if (id != k_unset) taken |= 1u << id;
  }
  unsigned c = 0;
  for (INPUT_ID& id : mapping) {
    if (id != k_unset) continue;
    while (c < bound && (taken >> c & 1u)) ++c;
    if (c >= bound) return false;
    id = c;
    taken |= 1u << c;
    ++c;
  }
  return true;
}

template <size_t N>
uint64_t rotated(unsigned inputs, uint64_t value, const std::array<INPUT_ID, N>& mapping) {
  CDB_LUTMASK mask(inputs, value);
  mask.rotate_inputs(std::vector<INPUT_ID>(mapping.begin(), mapping.end()));
  return mask.get_value();
}

uint64_t quarter(uint64_t mask, unsigned q) {
  return (mask >> (16 * q)) & 0xFFFFull;
}

// ---- Pelgar cells

std::optional<uint64_t> recompute_pelgar_extended_mask(const RECORD& r, uint64_t mask) {
  // The lower half reads a, b, c, d, e and the upper half a, b, f, g, e; h selects between them.
  std::array<INPUT_ID, 5> map0, map1;
  map0.fill(k_unset);
  map1.fill(k_unset);
  for (unsigned k = 0; k < 8; ++k) {
    if (r.terms[k] == nullptr) continue;
    const std::optional<unsigned> pos = position_of(r.terms[k], 8);
    if (!pos) return std::nullopt;
    const unsigned p = *pos;
    const auto in = [p](std::initializer_list<unsigned> allowed) {
      return std::find(allowed.begin(), allowed.end(), p) != allowed.end();
    };
    if ((k == k_pos_a || k == k_pos_b || k == k_pos_e) && in({k_pos_a, k_pos_b, k_pos_e})) {
      map0[k] = p;
      map1[k] = p;
    } else if ((k == k_pos_c || k == k_pos_d) && in({k_pos_c, k_pos_d})) {
      map0[k] = p;
    } else if ((k == k_pos_f || k == k_pos_g) && in({k_pos_f, k_pos_g})) {
      map1[k - 3] = p - 3;
    } else if (!(k == k_pos_h && p == k_pos_h)) {
      CUT_ROT_CHECK(false, with_atom_id("Illegal port rotation on atom #%d", r.atom).c_str());
    }
  }
  CUT_ROT_CHECK(
      fill_unset(map0, 5),
      "std::none_of( new_mapping0.begin(), new_mapping0.end(), []( CDB_LUTMASK::INPUT_ID id ) { return id "
      "== PG_DONT_CARE; } )");
  CUT_ROT_CHECK(
      fill_unset(map1, 5),
      "std::none_of( new_mapping1.begin(), new_mapping1.end(), []( CDB_LUTMASK::INPUT_ID id ) { return id "
      "== PG_DONT_CARE; } )");
  const uint64_t lower = rotated(5, mask & 0xFFFFFFFFull, map0);
  const uint64_t upper = rotated(5, mask >> 32, map1);
  return lower | (upper << 32);
}

std::optional<uint64_t> recompute_pelgar_lut_mask(const RECORD& r, uint64_t mask) {
  if (r.atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT)) return recompute_pelgar_extended_mask(r, mask);
  std::array<INPUT_ID, 6> mapping;
  mapping.fill(k_unset);
  for (unsigned k = 0; k < 6; ++k) {
    if (r.terms[k] == nullptr) continue;
    const std::optional<unsigned> p = position_of(r.terms[k], 8);
    if (!p) return std::nullopt;
    CUT_ROT_CHECK(*p <= k_pos_f,
                  with_atom_id("Unexpected input rotation on lcell %d. DATA_G and DATA_H are not "
                               "expected to be used when lcell is not in extended mode.",
                               r.atom)
                      .c_str());
    mapping[k] = *p;
  }
  CUT_ROT_CHECK(
      fill_unset(mapping, 6),
      "std::none_of( new_mapping.begin(), new_mapping.end(), []( CDB_LUTMASK::INPUT_ID id ) { return id == "
      "PG_DONT_CARE; } )");
  return rotated(6, mask, mapping);
}

// The 4-input mapping of an arithmetic Pelgar cell (both adder quarters read a, b, c, d).
std::optional<std::array<INPUT_ID, 4>> pelgar_adder_mapping(const RECORD& r) {
  static const platform::CFG_CACHED_BOOL s_skip("cdb_atom_pelgar_skip_arithmetic_assert", false);
  std::array<INPUT_ID, 4> mapping;
  mapping.fill(k_unset);
  for (unsigned k = 0; k < 8; ++k) {
    if (r.terms[k] == nullptr) continue;
    const std::optional<unsigned> p = position_of(r.terms[k], 8);
    if (!p) return std::nullopt;
    if (*p >= k_pos_e) {
      // The adder reads a to d only: a term that stays among e to h (a netlist file may connect
      // them) is none of its business; one the pass moved there from a to d is a forbidden move.
      if (!r.terms[k]->is_connected(false) || k >= k_pos_e) continue;
      CUT_ROT_CHECK(false, s_skip.get()
                               ? std::string("unexpected code reached").c_str()
                               : with_atom_id("Atom #%d is using data inputs outside the DATA_A to DATA_D "
                                              "range",
                                              r.atom)
                                     .c_str());
    }
    // A term from e to h now on a to d has no place in the four-input adder.
    if (k >= mapping.size()) return std::nullopt;
    mapping[k] = *p;
  }
  CUT_ROT_CHECK(
      fill_unset(mapping, 4),
      "std::none_of( new_mapping.begin(), new_mapping.end(), []( CDB_LUTMASK::INPUT_ID id ) { return id == "
      "PG_DONT_CARE; } )");
  return mapping;
}

// Every quarter rotated by the 4-input mapping: the adder halves, and combout's quarters with them.
uint64_t rotate_quarters(uint64_t mask, const std::array<INPUT_ID, 4>& mapping) {
  uint64_t value = 0;
  for (unsigned q = 0; q < 4; ++q) value |= rotated(4, quarter(mask, q), mapping) << (16 * q);
  return value;
}

std::optional<uint64_t> recompute_pelgar_adder_mask(const RECORD& r, uint64_t mask) {
  const auto mapping = pelgar_adder_mapping(r);
  if (!mapping) return std::nullopt;
  return rotate_quarters(mask & 0xFFFFFFFFull, *mapping);
}

// ---- Dravon cells

// The current position of the recorded Dravon term of position k: a term now on g must come from c
// and counts as staying on c. Nothing when it sits on no data port.
std::optional<unsigned> dravon_position(const RECORD& r, unsigned k) {
  std::optional<unsigned> p = position_of(r.terms[k], 7);
  if (p && *p == k_pos_g) {
    CUT_ROT_CHECK(k == k_pos_c, "i == datac");
    p = k_pos_c;
  }
  return p;
}

// The mapping of a to f from the recorded a to f terms (a term now on g must come from c and counts as
// staying on c), and its inverse.
struct DRAVON_MAP {
  std::array<INPUT_ID, 6> mapping;
  std::array<INPUT_ID, 6> inverse;
};

std::optional<DRAVON_MAP> dravon_mapping(const RECORD& r) {
  DRAVON_MAP m;
  m.mapping.fill(k_unset);
  m.inverse.fill(k_unset);
  for (unsigned k = 0; k < 6; ++k) {
    if (r.terms[k] == nullptr) continue;
    const std::optional<unsigned> p = dravon_position(r, k);
    if (!p) return std::nullopt;
    m.mapping[k] = *p;
    m.inverse[*p] = k;
  }
  return m;
}

// Where the recorded c and g terms are now, in extended mode: in place, exchanged, or elsewhere.
enum class CG_STATE { IN_PLACE, EXCHANGED, MOVED };

CG_STATE c_and_g(const RECORD& r) {
  const CDB_ATOM_ITERM* at_c = iterm_of(r.atom, DB_DATA_C);
  const CDB_ATOM_ITERM* at_g = iterm_of(r.atom, DB_DATA_G);
  if (at_c == r.terms[k_pos_c] && at_g == r.terms[k_pos_g]) return CG_STATE::IN_PLACE;
  if (at_c == r.terms[k_pos_g] && at_g == r.terms[k_pos_c]) return CG_STATE::EXCHANGED;
  return CG_STATE::MOVED;
}

std::optional<uint64_t> recompute_dravon_lut_mask(const RECORD& r, uint64_t mask) {
  auto m = dravon_mapping(r);
  if (!m) return std::nullopt;
  const bool ext = r.atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  if (ext) {
    CUT_ROT_CHECK(iterm_of(r.atom, DB_DATA_E) == r.terms[k_pos_e],
                  "An lcell comb in extended_lut mode has had its datae input illegally rotated");
    const CG_STATE cg = c_and_g(r);
    CUT_ROT_CHECK(cg != CG_STATE::EXCHANGED, "C & G swap not allowed in extended LUT mode");
    CUT_ROT_CHECK(cg == CG_STATE::IN_PLACE,
                  "An lcell comb in extended_lut mode has had its datac or datag inputs illegally rotated");
  }
  CUT_ROT_CHECK(fill_unset(m->mapping, 6), "found_dont_care");
  if (ext) CUT_ROT_CHECK(m->mapping[k_pos_c] == k_pos_c, "LUT input mapping inconsistency");
  return rotated(6, mask, m->mapping);
}

std::optional<uint64_t> recompute_dravon_share_mask(const RECORD& r, uint64_t mask) {
  auto m = dravon_mapping(r);
  if (!m) return std::nullopt;
  static constexpr const char* k_texts[4] = {"Lcell comb with shareout has illegally swapped dataa",
                                             "Lcell comb with shareout has illegally swapped datab",
                                             "Lcell comb with shareout has illegally swapped datac",
                                             "Lcell comb with shareout has illegally swapped datad"};
  for (unsigned k = 0; k < 4; ++k)
    CUT_ROT_CHECK(m->mapping[k] == k_unset || m->mapping[k] <= k_pos_d, k_texts[k]);
  const bool ext = r.atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  const CG_STATE cg = ext ? c_and_g(r) : CG_STATE::IN_PLACE;
  CUT_ROT_CHECK(cg != CG_STATE::MOVED,
                "An lcell comb in extended_lut mode has had its datac or datag inputs illegally rotated");
  CUT_ROT_CHECK(fill_unset(m->mapping, 6), "found_dont_care");
  CDB_LUTMASK result(6, rotated(6, mask, m->mapping));
  if (ext) CUT_ROT_CHECK(m->mapping[k_pos_c] == k_pos_c, "LUT input mapping inconsistency");
  // Exchanged c and g exchange the two halves that e selects.
  if (cg == CG_STATE::EXCHANGED) result.invert_input(k_pos_e);
  return result.get_value();
}

std::optional<uint64_t> recompute_dravon_adder_mask(const RECORD& r, uint64_t mask) {
  // F0 reads a, b, c, d and F2 (the second operand) a, b, c, f, each at positions 0 to 3.
  std::array<INPUT_ID, 6> m0, m2;
  std::array<INPUT_ID, 4> i0, i2;
  m0.fill(k_unset);
  m2.fill(k_unset);
  i0.fill(k_unset);
  i2.fill(k_unset);
  unsigned d_set = 0, f_set = 0;
  bool cross = false;
  const bool shr = r.atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
  constexpr const char* k_e_text = "Lcell comb in adder mode has illegally swapped datae";
  for (unsigned k = 0; k < 6; ++k) {
    if (r.terms[k] == nullptr) continue;
    const std::optional<unsigned> pos = dravon_position(r, k);
    if (!pos) return std::nullopt;
    const unsigned p = *pos;
    CUT_ROT_CHECK((k == k_pos_e) == (p == k_pos_e), k_e_text);
    const bool k_abc = k <= k_pos_c, p_abc = p <= k_pos_c;
    if (k_abc && p_abc) {
      m0[k] = p, i0[p] = k, m2[k] = p, i2[p] = k;
    } else if (k_abc && p == k_pos_d) {
      m0[k] = 3, i0[3] = k, d_set |= 1u << k;
    } else if (k_abc && p == k_pos_f) {
      m2[k] = 3, i2[3] = k, f_set |= 1u << k;
    } else if (k == k_pos_d && p_abc) {
      m0[3] = p, i0[p] = 3, d_set |= 1u << p;
    } else if (k == k_pos_d && p == k_pos_d) {
      m0[3] = 3, i0[3] = 3;
    } else if (k == k_pos_f && p_abc) {
      m2[3] = p, i2[p] = 3, f_set |= 1u << p;
    } else if (k == k_pos_f && p == k_pos_f) {
      m2[3] = 3, i2[3] = 3;
    } else if ((k == k_pos_d && p == k_pos_f) || (k == k_pos_f && p == k_pos_d)) {
      cross = true;
    }
  }
  CUT_ROT_CHECK(!(cross && shr),
                "Lcell comb which uses its adder has illegally swapped dataf (with datad in shared mode)");
  // Entries 0 to 3 take the positions the inverse leaves free; e and f stay.
  const auto fill_from = [](std::array<INPUT_ID, 6>& m, const std::array<INPUT_ID, 4>& inverse) {
    unsigned taken = 0;
    for (unsigned p = 0; p < 4; ++p) taken |= inverse[p] != k_unset ? 1u << p : 0u;
    unsigned c = 0;
    for (unsigned k = 0; k < 4; ++k) {
      if (m[k] != k_unset) continue;
      while (c < 4 && (taken >> c & 1u)) ++c;
      CUT_ROT_CHECK(c < 4, "found_dont_care");
      m[k] = c;
      taken |= 1u << c;
      ++c;
    }
    m[4] = 4;
    m[5] = 5;
  };
  fill_from(m0, i0);
  fill_from(m2, i2);
  CDB_LUTMASK f0(6, rotated(6, quarter(mask, 0), m0));
  CDB_LUTMASK f2(6, rotated(6, quarter(mask, 2), m2));
  for (unsigned b = 0; b < 4; ++b) {
    CUT_ROT_CHECK(!((f_set >> b & 1u) && !f0.is_independent_of(b)),
                  "Lcell comb adder F0 lutmask independency error");
    CUT_ROT_CHECK(!(!shr && (d_set >> b & 1u) && !f2.is_independent_of(b)),
                  "Lcell comb adder F2 lutmask independency error");
  }
  uint64_t new_f0 = f0.get_value() & 0xFFFFull, new_f2 = f2.get_value() & 0xFFFFull;
  if (cross) {
    // d and f exchanged: the operands exchange roles, complemented (the second operand is !F2), so
    // sum and carry keep their functions.
    const uint64_t old_f0 = new_f0;
    new_f0 = ~new_f2 & 0xFFFFull;
    new_f2 = ~old_f0 & 0xFFFFull;
  }
  if (shr) {
    const auto share = recompute_dravon_share_mask(r, mask);
    if (!share) return std::nullopt;
    new_f2 = quarter(*share, 2);
  }
  return new_f0 | (new_f2 << 32);
}

// The recomputation of a cell's mask for its kind and mode.
std::optional<uint64_t> recompute(const RECORD& r, uint64_t mask) {
  const bool arithmetic = CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(r.atom);
  if (r.atom->get_atom_type() == CDB_ATOM_DRAVON_LCELL_COMB_ENUM) {
    return arithmetic ? recompute_dravon_adder_mask(r, mask) : recompute_dravon_lut_mask(r, mask);
  }
  return arithmetic ? recompute_pelgar_adder_mask(r, mask) : recompute_pelgar_lut_mask(r, mask);
}

// The record of a cell of a supported kind, checked against the cell; nothing for other atoms.
std::optional<RECORD> record_for(const CDB_ATOM_NODE* atom,
                                 const std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE>& state) {
  if (state == nullptr || !atom->is_lcell_comb()) return std::nullopt;
  CDB_ATOM_ITERM* const* terms = nullptr;
  unsigned slots = 0;
  if (atom->get_atom_type() == CDB_ATOM_DRAVON_LCELL_COMB_ENUM) {
    CUT_ROT_CHECK(state->get_state_type() == CDB_ATOM_DRAVON_LCELL_COMB_ENUM,
                  "CDB_ATOM_DRAVON_LCELL_COMB_ENUM == initial_state->get_state_type ()");
    const auto* record = dynamic_cast<const LCELL_COMB_INPUT_STATE<7>*>(state.get());
    CUT_ROT_CHECK(record != nullptr, "lcell_comb_initial_state");
    terms = record->m_iterms.data();
    slots = 7;
  } else if (atom->get_atom_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM) {
    CUT_ROT_CHECK(state->get_state_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM,
                  "CDB_ATOM_PELGAR_LCELL_COMB_ENUM == initial_state->get_state_type ()");
    const auto* record = dynamic_cast<const LCELL_COMB_INPUT_STATE<8>*>(state.get());
    CUT_ROT_CHECK(record != nullptr, "lcell_comb_initial_state");
    terms = record->m_iterms.data();
    slots = 8;
  } else {
    return std::nullopt;
  }
  if (std::all_of(terms, terms + slots, [](const CDB_ATOM_ITERM* t) { return t == nullptr; }))
    return std::nullopt;
  return RECORD{atom, terms, slots};
}

// A stored mask placed where the cell mask holds what it reads: the adder's halves in quarters 0
// and 2, the share mask in quarter 2; the other quarters from the LUT mask.
uint64_t with_adder(uint64_t lut, uint64_t adder) {
  return (lut & 0xFFFF0000FFFF0000ull) | (adder & 0xFFFFull) | (((adder >> 16) & 0xFFFFull) << 32);
}
uint64_t with_share(uint64_t lut, uint64_t share) {
  return (lut & ~(0xFFFFull << 32)) | ((share & 0xFFFFull) << 32);
}

// Moves a term to another port, carrying a usage of its old port over to the new one.
void move_term(CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE from, DB_INPUT_PORT_TYPE to) {
  if (term->is_used_as(from)) {
    std::vector<DB_INPUT_PORT_TYPE> usages = term->get_usages();
    term->clear_usage();
    for (DB_INPUT_PORT_TYPE usage : usages) term->set_usage(usage == from ? to : usage);
  }
  term->set_port_type(to, 0);
}

}  // namespace

bool CUT_LCELL_UTIL::rotate_inputs_if_possible(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port1,
                                               DB_INPUT_PORT_TYPE port2) {
  CUT_LC_CHECK(atom != nullptr, "atom");
  CUT_LC_CHECK(
      atom->is_lcell_comb(),
      "CUT_LCELL_UTIL::rotate_inputs_if_possible(..) called for an atom that is not a logic cell of a "
      "supported family");
  if (!readable_or_reported(atom, "its inputs are not rotated")) return false;
  const CDB_LCELL_COMB_VIEW view(atom);
  const LCELL_LAP lap;
  const LCELL_MODES modes = lcell_modes(atom);
  const int j = lcell_table_position(port1);
  const int i = lcell_table_position(port2);
  CUT_LC_CHECK(j >= 0 && i >= 0, "found");
  // The truth-table model is the cell structure of both kinds in plain LUT use; a Pelgar cell's
  // adder, share and extended modes read their inputs elsewhere, so such a cell is not rotated.
  if (atom->get_atom_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM &&
      (modes.ext || modes.arithmetic() || modes.share || modes.shr))
    return false;
  bool ok = false;
  uint64_t mask = 0;
  std::optional<uint64_t> direct;
  if (modes.comb && !modes.arithmetic() && !modes.share && !modes.ext && j < 6 && i < 6) {
    // A cell that drives only its combinational output over the six plain inputs holds that
    // function itself as its LUT mask: exchanging two of those inputs exchanges them in the mask,
    // the one mask that keeps the function. Most cells of a design are such cells, and the
    // solver's tables cost a hundred times as much.
    CDB_LUTMASK swapped(CDB_LUTMASK::max_num_inputs, view.get_lutmask());
    swapped.switch_inputs(static_cast<unsigned>(j), static_cast<unsigned>(i));
    mask = swapped.get_value();
    ok = true;
  } else if (atom->get_atom_type() == CDB_ATOM_DRAVON_LCELL_COMB_ENUM &&
             (direct = permuted_lutmask_solution(modes, lcell_masks(view), static_cast<unsigned>(j),
                                         static_cast<unsigned>(i)))) {
    // Adders and shared cells exchanging two of their operand inputs: a permutation of the masks
    // gives what the solver would, at a fraction of its cost.
    mask = *direct;
    ok = true;
  } else {
    LCELL_TABLES tables;
    compute_lcell_truth_tables(atom, tables, modes);
    swap_truth_table_inputs(tables, modes, static_cast<unsigned>(j), static_cast<unsigned>(i));
    LCELL_SOLUTIONS solutions;
    ok = find_lutmask_solutions(tables, modes, solutions);
    if (ok) mask = lutmask_from_solutions(modes.ext, solutions);
  }
  if (ok) {
    CDB_ATOM_ITERM* t1 = iterm_of(atom, port1);
    CDB_ATOM_ITERM* t2 = iterm_of(atom, port2);
    if (t1 != nullptr) move_term(t1, port1, port2);
    if (t2 != nullptr) move_term(t2, port2, port1);
    write_solved_lutmasks(atom, mask, modes);
  }
  if (lcell_report_msg_on()) {
    cut_debug_line(
        "CUT_LCELL_UTIL Test: lutmask_remap: rotate - %s  %s  (comb,sum,cout,shrout) = (%c,%c,%c,%c)  "
        "(ext,shr) = (%c,%c)",
        ok ? "success" : "failed", lap.text(), mode_mark(modes.comb), mode_mark(modes.sum),
        mode_mark(modes.cout), mode_mark(modes.share), mode_mark(modes.ext), mode_mark(modes.shr));
  }
  return ok;
}

namespace {

// A new record for the cell's kind, or null for other atoms.
std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> new_record(const CDB_ATOM_NODE* atom, CDB_ATOM_ITERM*** slots,
                                                        unsigned* count) {
  if (!atom->is_lcell_comb()) return nullptr;
  if (atom->get_atom_type() == CDB_ATOM_DRAVON_LCELL_COMB_ENUM) {
    auto record = std::make_unique<LCELL_COMB_INPUT_STATE<7>>(CDB_ATOM_DRAVON_LCELL_COMB_ENUM);
    *slots = record->m_iterms.data();
    *count = 7;
    return record;
  }
  if (atom->get_atom_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM) {
    auto record = std::make_unique<LCELL_COMB_INPUT_STATE<8>>(CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
    *slots = record->m_iterms.data();
    *count = 8;
    return record;
  }
  return nullptr;
}

}  // namespace

void CUT_LCELL_UTIL::get_input_state(const CDB_ATOM_NODE* atom, std::unique_ptr<INPUT_STATE>& state) {
  CUT_ROT_CHECK(atom != nullptr, "lcell_comb");
  CDB_ATOM_ITERM** slots = nullptr;
  unsigned count = 0;
  std::unique_ptr<INPUT_STATE> record = new_record(atom, &slots, &count);
  if (record == nullptr) return;
  for (unsigned k = 0; k < count; ++k) slots[k] = iterm_of(atom, data_port(k));
  state = std::move(record);
}

void CUT_LCELL_UTIL::get_input_state(const CDB_ATOM_NODE* atom, const std::vector<CDB_ATOM_ITERM*>& iterms,
                                     std::unique_ptr<INPUT_STATE>& state) {
  CUT_ROT_CHECK(atom != nullptr, "lcell_comb");
  CDB_ATOM_ITERM** slots = nullptr;
  unsigned count = 0;
  std::unique_ptr<INPUT_STATE> record = new_record(atom, &slots, &count);
  if (record == nullptr) return;
  CUT_ROT_CHECK(iterms.size() == count, "lcell_comb_state->m_iterms.size () == iterms.size ()");
  std::copy(iterms.begin(), iterms.end(), slots);
  state = std::move(record);
}

bool CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(CDB_ATOM_NODE* atom, CDB_LUTMASK& mask,
                                                              std::unique_ptr<INPUT_STATE>& state) {
  CUT_ROT_CHECK(atom != nullptr, "lcell_comb");
  const std::optional<RECORD> record = record_for(atom, state);
  if (!record) return true;
  const std::optional<uint64_t> value = recompute(*record, mask.get_value());
  if (!value) return false;
  if (atom->get_atom_type() == CDB_ATOM_DRAVON_LCELL_COMB_ENUM) {
    mask.set_value(6, *value);
  } else {
    mask = CDB_LUTMASK::from_low_bits(mask.get_num_inputs(), *value);
  }
  return true;
}

bool CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(CDB_ATOM_NODE* atom,
                                                              std::unique_ptr<INPUT_STATE>& state) {
  CUT_ROT_CHECK(atom != nullptr, "lcell_comb");
  const std::optional<RECORD> record = record_for(atom, state);
  if (!record) return true;
  if (!readable_or_reported(atom, "its masks are not recomputed")) return false;
  const CDB_LCELL_COMB_VIEW view(atom);
  const LCELL_MODES modes = lcell_modes(atom);
  const uint64_t lut = view.get_lutmask();
  // Every mask a used output reads is recomputed before any is written, so a refused record changes
  // nothing.
  const std::optional<uint64_t> new_lut = recompute(*record, lut);
  if (!new_lut) return false;
  const bool pelgar = atom->get_atom_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM;
  std::optional<uint64_t> new_adder, new_share;
  if (modes.arithmetic()) {
    const uint64_t adder = view.get_adder_lutmask(true);
    if (pelgar) {
      new_adder = recompute_pelgar_adder_mask(*record, adder);
    } else if (const auto unified = recompute(*record, with_adder(lut, adder))) {
      new_adder = adder_mask_of(*unified);
    }
    if (!new_adder) return false;
  }
  if (modes.share) {
    if (const auto unified = recompute(*record, with_share(lut, view.get_share_lutmask())))
      new_share = share_mask_of(*unified);
    if (!new_share) return false;
  }
  uint64_t lut_value = *new_lut;
  if (pelgar && modes.arithmetic()) {
    // The adder recomputation covers its two quarters; combout's quarters follow the same mapping.
    lut_value = rotate_quarters(lut, *pelgar_adder_mapping(*record));
  }
  CUT_LCELL_UTIL::set_lutmask(atom, CDB_LUTMASK(6, lut_value), false);
  if (new_adder) view.set_carry_lutmask(atom, CDB_LUTMASK(5, *new_adder), false);
  if (new_share) view.set_share_lutmask(atom, CDB_LUTMASK(4, *new_share), false);
  return true;
}

void CUT_LCELL_UTIL::update_lutmask_from_lutmask_map(CDB_ATOM_NODE* atom) {
  if (atom == nullptr || !atom->is_lcell_comb()) return;
  CUT_ROT_CHECK(false, "CUT_LCELL_UTIL_ROTATION::update_lutmask_from_lutmask_map unexpectedly called");
}
