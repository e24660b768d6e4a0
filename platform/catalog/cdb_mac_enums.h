// The small enums of the fixed-point DSP blocks' attributes: operation modes (cdb_mac_modes.def),
// register clock and clock-enable selections, operand sources and clear types.
#pragma once

// Overview
//   A register's clock selection (CDB_MAC_CLK_ENUM) is 1..4 for clock 0..3 and 0 for an unused
//   register; 5 is what a query answers for a port without a clock parameter, and reads as unused
//   too. A clock-enable selection (CDB_MAC_CLKEN_ENUM) is 1..3 for enable 0..2 of the block's one
//   clock, and 0 or 4 for an unused register. Values outside these sets can stand in a design; the
//   checks report them, the queries take them as they are.

enum CDB_MAC_MODE_ENUM : int {
#define CDB_MAC_MODE_ROW(name, value, text) name = value,
#include "platform/catalog/cdb_mac_modes.def"
#undef CDB_MAC_MODE_ROW
};

// The operation_mode text of a mode; null for a value without a row.
const char* cdb_mac_mode_text(int mode);

enum CDB_MAC_CLK_ENUM : int {
  CDB_MAC_CLK_NONE = 0,
  CDB_MAC_CLK_0 = 1,
  CDB_MAC_CLK_1 = 2,
  CDB_MAC_CLK_2 = 3,
  CDB_MAC_CLK_3 = 4,
  CDB_MAC_CLK_NO_PARAM = 5,
};

enum CDB_MAC_CLKEN_ENUM : int {
  CDB_MAC_CLKEN_NONE = 0,
  CDB_MAC_CLKEN_0 = 1,
  CDB_MAC_CLKEN_1 = 2,
  CDB_MAC_CLKEN_2 = 3,
  CDB_MAC_CLKEN_NO_PARAM = 4,
};

enum CDB_MAC_OP_SRC_ENUM : int {
  CDB_MAC_OP_SRC_COEF = 0,
  CDB_MAC_OP_SRC_INPUT = 1,
  CDB_MAC_OP_SRC_PREADDER = 2,
};

enum CDB_MAC_CLEAR_TYPE_ENUM : int {
  CDB_MAC_CLEAR_TYPE_NONE = 0,
  CDB_MAC_CLEAR_TYPE_SCLR = 1,
  CDB_MAC_CLEAR_TYPE_ACLR = 2,
};
