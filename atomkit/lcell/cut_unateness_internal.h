// The visitor behind cut_get_unateness, shared by the table-driven visits and the logic-cell visit.
// Internal to the library.
#pragma once

#include "cut_unateness.h"
#include "platform/netlist/cdb_atom_node.h"

class CUT_UNATENESS_VISITOR final : public CDB_ATOM_VISITOR {
 public:
  CUT_UNATENESS_VISITOR();

  void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) override;
  // Atoms of this netlist library are plain atoms whatever their type, so the dispatch by atom type
  // runs for every class, dynamic or not.
  void visit_atom_default(CDB_ATOM_NODE* atom) override;

  void visit_atom_io_ibuf(CDB_ATOM_NODE* atom);
  void visit_atom_io_obuf(CDB_ATOM_NODE* atom);
  void visit_lcell_comb(CDB_ATOM_NODE* atom);  // cut_dravon_unateness.cpp
  void visit_atom_ff(CDB_ATOM_NODE* atom);
  void visit_atom_dravon_ram(CDB_ATOM_NODE* atom);

  // Whether the input terminal's connection is inverted (its flag equals the port's polarity).
  bool input_inverted(const CDB_ATOM_NODE* atom) const;

  CDB_UNATENESS_ENUM m_unateness = CDB_UNATENESS_UNKNOWN;
  CDB_ATOM_OTERM* m_oterm = nullptr;
  CDB_ATOM_ITERM* m_iterm = nullptr;
  DB_INPUT_PORT_TYPE m_input_type;
  DB_OUTPUT_PORT_TYPE m_output_type;
  DB_BURIED_PORT_TYPE m_buried_input_type;
  DB_BURIED_PORT_TYPE m_buried_output_type;

 private:
  void visit_by_type(CDB_ATOM_NODE* atom);
  void visit_pass_through(CDB_ATOM_NODE* atom);
};

// Positive and negative exchanged; unknown and no dependency stay.
inline CDB_UNATENESS_ENUM cut_swap_unateness(CDB_UNATENESS_ENUM u) {
  if (u == CDB_UNATENESS_POSITIVE) return CDB_UNATENESS_NEGATIVE;
  if (u == CDB_UNATENESS_NEGATIVE) return CDB_UNATENESS_POSITIVE;
  return u;
}
