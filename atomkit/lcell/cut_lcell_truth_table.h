// The truth-table model of an adaptive logic cell: the functions its used outputs compute over the
// nine LUT-side inputs, the permutations an edit applies to them, and the solver that finds a LUT
// mask making the cell compute a given set of functions. Internal to the library.
#pragma once

// Overview
//   LCELL_MODES modes = lcell_modes(atom);          // outputs in use, extended-LUT, shared arithmetic
//   LCELL_TABLES tables;
//   compute_lcell_truth_tables(atom, tables, modes);
//   invert_truth_table_input(tables, modes, 2);       // the edit: datac inverted
//   LCELL_SOLUTIONS solutions;
//   if (find_lutmask_solutions(tables, modes, solutions)) {
//     uint64_t mask = lutmask_from_solutions(modes.ext, solutions);
//     write_solved_lutmasks(atom, mask, modes);      // only after the decision
//   }
//
// Index of a table entry: bit k is the value on port k of k_lcell_table_ports (A B C D E F G SI CI).
//
// Cell structure (one 64-bit mask, quarters F0..F3 of 16 entries; n = A+2B+4C+8D, n' = n with G in
// place of C when ext, m = A+2B+4C):
//   comb  = E ? (F ? F3[n'] : F1[n']) : (F ? F2[n] : F0[n])
//   Q     = shr ? SI : !F2[m + 8F]
//   sum   = F0[n] ^ Q ^ CI,  cout = majority(F0[n], Q, CI),  share = F2[n]
// The cell keeps its masks apart: the LUT mask (combout), the adder mask (F0 in its low half, F2 read
// with F in D's place in its high half: sumout and cout) and the share mask (F2: shareout). A solved
// mask is written to each of them that a used output reads, so every output keeps its function.
//
// Everything works on caller-owned values (a few kilobytes); nothing allocates, so calls for
// different atoms may run in parallel.
#include <cstdint>
#include <optional>

#include "cut_lcell_internal.h"

namespace platform::cut_lc {

// The ports of the truth-table index, in bit order.
inline constexpr DB_INPUT_PORT_TYPE k_lcell_table_ports[9] = {
    DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F, DB_DATA_G, DB_SHARE_IN, DB_CARRY_IN};
inline constexpr unsigned k_lcell_table_size = 512;

// The position of a port in k_lcell_table_ports, or -1.
int lcell_table_position(DB_INPUT_PORT_TYPE port);

// 512 entries, packed.
struct LCELL_TRUTH_TABLE {
  uint32_t words[16] = {};
  bool get(unsigned i) const { return (words[i >> 5] >> (i & 31)) & 1u; }
  void set(unsigned i, bool value) {
    const uint32_t bit = 1u << (i & 31);
    words[i >> 5] = value ? (words[i >> 5] | bit) : (words[i >> 5] & ~bit);
  }
  bool operator==(const LCELL_TRUTH_TABLE&) const = default;
};

struct LCELL_TABLES {
  LCELL_TRUTH_TABLE comb, sum, cout, share;
  bool operator==(const LCELL_TABLES&) const = default;
};

// Which outputs are in use (fan-out in the hierarchy-following traversal) and the two mode bits.
struct LCELL_MODES {
  bool comb = false, sum = false, cout = false, share = false, ext = false, shr = false;
  bool arithmetic() const { return sum || cout; }
};

// Per index, the set of 5-bit codes (bit 0 F0[n], 1 F1[n'], 2 F2[m], 3 F2[m+8], 4 F3[n']) that give
// every used output its table entry, and their number.
struct LCELL_SOLUTIONS {
  uint32_t sets[k_lcell_table_size];
  uint32_t counts[k_lcell_table_size];
};

LCELL_MODES lcell_modes(const CDB_ATOM_NODE* atom);

// The three masks a cell keeps: combout's (64 bits), the adder's (32) and shareout's (16).
struct LCELL_MASKS {
  uint64_t lut = 0, adder = 0, share = 0;
};
LCELL_MASKS lcell_masks(const CDB_LCELL_COMB_VIEW& view);

// Fills the tables of the used outputs from the atom's masks; the others are cleared. A logic cell
// whose masks cannot be read is the internal error "Unsupported family" (only when an output that
// needs them is used).
void compute_lcell_truth_tables(const CDB_ATOM_NODE* atom, LCELL_TABLES& tables, const LCELL_MODES& modes);
// The same from masks (those of unused outputs are not read).
void compute_lcell_truth_tables(const LCELL_MASKS& masks, LCELL_TABLES& tables, const LCELL_MODES& modes);

// New entry at i ^ 2^k is the old entry at i (k from 0 to 8).
void invert_truth_table_input(LCELL_TRUTH_TABLE& table, unsigned k);
// New entry at s(i) is the old entry at i, s exchanging bits j and k.
void swap_truth_table_inputs(LCELL_TRUTH_TABLE& table, unsigned j, unsigned k);
// The same on every used table.
void invert_truth_table_input(LCELL_TABLES& tables, const LCELL_MODES& modes, unsigned k);
void swap_truth_table_inputs(LCELL_TABLES& tables, const LCELL_MODES& modes, unsigned j, unsigned k);

// True when some mask makes every used output compute its table; then each set holds exactly the
// code that mask gives. Free mask bits are 0 wherever the outputs allow it.
bool find_lutmask_solutions(const LCELL_TABLES& tables, const LCELL_MODES& modes, LCELL_SOLUTIONS& solutions);
// The mask of resolved solutions (internal errors when they are not resolved and consistent).
uint64_t lutmask_from_solutions(bool ext, const LCELL_SOLUTIONS& solutions);

// The mask the solver finds for a Dravon cell with the masks `masks` once inputs j and k (two of a..d,
// table positions 0 to 3) are exchanged, worked out by permuting the masks; nothing where that is not
// sure to give the solver's mask (the caller then solves). Costs a few dozen operations.
std::optional<uint64_t> permuted_lutmask_solution(const LCELL_MODES& modes, const LCELL_MASKS& masks, unsigned j,
                                                  unsigned k);

// The adder and share masks that a 64-bit cell mask implies.
uint64_t adder_mask_of(uint64_t mask);
uint64_t share_mask_of(uint64_t mask);
// Writes a solved mask as the LUT mask, and the adder and share masks it implies where a used output
// reads them.
void write_solved_lutmasks(CDB_ATOM_NODE* atom, uint64_t mask, const LCELL_MODES& modes);

// The switch "cut_lcell_util_report_msg": report every solver-backed edit on the debug channel.
bool lcell_report_msg_on();
// Time since construction, as the text of the report lines.
class LCELL_LAP {
 public:
  LCELL_LAP();
  std::string text() const;

 private:
  int64_t m_start_ns;
};
// The mode columns of the report lines: '*' for a used output or a set mode bit, ' ' otherwise.
inline char mode_mark(bool on) {
  return on ? '*' : ' ';
}

}  // namespace platform::cut_lc
