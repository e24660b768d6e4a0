// Transceiver merge legality: whether two transceiver atoms may be merged into one. The framework
// compares every parameter but the unsigned, pointer and name-id ones, and every input port but the
// few a generation's transceiver interface leaves to the pairwise constant check: such a bit passes
// when either atom ties it to ground; a bit of the ignore input passes when the first atom drives it
// by a signal, or both tie it to the same constant.
#pragma once

// Overview
//   CUT_DW_HSSI_MERGE_LEGALITY legality;          // Dravon; CUT_PG_ for Pelgar, the base for any
//   CUT_MSGR msgr;
//   if (!legality.are_two_atoms_equivalent(a, b, CUT_COMPARE_CHECK_ALL, &msgr)) msgr.post();
//
// The switches are those of "bexl_hssi_merge_legality" (debug, CSV, profiler). Atoms of different
// types are not mergeable (a difference, reported), never a stopped process.

#include "cut_compare_atoms.h"

class CUT_HSSI_MERGE_LEGALITY : public CUT_COMPARE_ATOMS {
 public:
  CUT_HSSI_MERGE_LEGALITY();
  CUT_HSSI_MERGE_LEGALITY(const CUT_HSSI_MERGE_LEGALITY&) = default;
  CUT_HSSI_MERGE_LEGALITY& operator=(const CUT_HSSI_MERGE_LEGALITY&) = default;
  ~CUT_HSSI_MERGE_LEGALITY() override;

  using CUT_COMPARE_ATOMS::is_valid_for_compare;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, unsigned short index,
                            CUT_COMPARE_CHECK_TYPE check) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_POINTER_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_HDBID_DATA_ENUM id) const override;

  // Whether the port is a user input of the generation's transceiver type (asked by callers only).
  virtual bool is_user_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const;
  // Whether the port is the ignore input of the generation's transceiver type.
  virtual bool is_ignore_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const;
  // The framework's comparison of the two atoms with `check`, then the pairwise port check.
  virtual bool are_two_atoms_equivalent(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2, CUT_COMPARE_CHECK_TYPE check,
                                        CUT_MSGR* msgr) const;

 protected:
  // The pairwise constant check of the ports the framework leaves out; reports nothing.
  bool are_two_atoms_ports_equivalent(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2, CUT_COMPARE_CHECK_TYPE check,
                                      CUT_MSGR* msgr) const;
  // Whether atoms of the type take the constant test (the generation's transceiver interface).
  virtual bool takes_constant_test(CDB_ATOM_TYPE type) const;
};

class CUT_DW_HSSI_MERGE_LEGALITY : public CUT_HSSI_MERGE_LEGALITY {
 public:
  CUT_DW_HSSI_MERGE_LEGALITY() = default;
  using CUT_HSSI_MERGE_LEGALITY::is_valid_for_compare;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, unsigned short index,
                            CUT_COMPARE_CHECK_TYPE check) const override;
  bool is_user_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const override;
  bool is_ignore_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const override;

 protected:
  bool takes_constant_test(CDB_ATOM_TYPE type) const override;
};

class CUT_PG_HSSI_MERGE_LEGALITY : public CUT_HSSI_MERGE_LEGALITY {
 public:
  CUT_PG_HSSI_MERGE_LEGALITY() = default;
  using CUT_HSSI_MERGE_LEGALITY::is_valid_for_compare;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, unsigned short index,
                            CUT_COMPARE_CHECK_TYPE check) const override;
  bool is_user_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const override;
  bool is_ignore_input_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) const override;

 protected:
  bool takes_constant_test(CDB_ATOM_TYPE type) const override;
};
