// Queries on external-memory DQS/DQ paths: the true source behind chains of wire LUTs, the DLL
// driving a DQS atom, DQ capture registers.
#pragma once

#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

class CUT_DQS_UTIL {
 public:
  // Chains of wire LUTs longer than this are given up.
  static int s_recursion_limit;
  // The atom behind a wire or inverter LUT, through further wire LUTs used for routing; null (and a
  // null *src_oterm) for a constant, no source, or a chain past the recursion limit. A LUT without
  // its combinational output is reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED): null. A LUT whose
  // output depends on two inputs is an internal error.
  static CDB_ATOM_NODE* dqs_get_source_atom_of_wire_lut(CDB_ATOM_NODE* wire_lut, CDB_ATOM_OTERM** src_oterm);
  static CDB_ATOM_NODE* get_dll_for_dqs(const CDB_ATOM_NODE* atom);
  static unsigned get_dll_input_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  // A flip-flop whose output 10 carries a DQ_CAPTURE_REGISTER assignment (an unnamed output none);
  // a flip-flop without that output is reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED): false.
  static bool is_dq_capture_register(const CDB_ATOM_NODE* atom);
  static bool is_dq_capture_emulation_register(const CDB_ATOM_NODE* atom);
};
