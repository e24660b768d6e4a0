// Argument tables of the ::korvan::database_manager commands: argument values and names, each
// command's argument list and its resolver of possibly abbreviated argument names.
#pragma once

// Overview
//   Every argument a command may take has a value of KATM_AUTO_ARGUMENT_ENUM. A command's
//   ATCL_CMD_DEFINITION ties its name to its argument list (ATCL_ARG_RECORD rows ended by an all-zero
//   row) and to its resolver, which maps an argument text to a value:
//       const ATCL_CMD_DEFINITION& def = katm_get_command_definition(KATM_DBM_COMMAND::READ_MESSAGE_FILE);
//       def.resolver("ty");  // KATM_ARG_TYPES
//   Resolvers accept the command's exact names and the unambiguous abbreviations of its table; they
//   return KATM_ARG_NONE for anything else and KATM_ARG_EMPTY for a null or empty text.
// Invariants
//   - The tables are built once, on first use, and never change afterwards.

#include <cstdint>

#include "platform/framework/atcl_support.h"

enum KATM_AUTO_ARGUMENT_ENUM : int {
  KATM_ARG_NONE = 0,
  KATM_ARG_H = 1,
  KATM_ARG_HELP = 2,
  KATM_ARG_LONG_HELP = 3,
  KATM_ARG_DB_INFO = 4,
  KATM_ARG_KMSG = 5,
  KATM_ARG_DISABLE_ALL_BANNERS = 6,
  KATM_ARG_GET_MESSAGE_COUNT = 7,
  KATM_ARG_HELP_IDS = 8,
  KATM_ARG_PROJECT = 9,
  KATM_ARG_REVISION = 10,
  KATM_ARG_TYPES = 11,
  KATM_ARG_EMPTY = 12,
};

// The name of values 1 to 11; any other value is an internal error.
const char* katm_get_argument_name(int value);

// The package's commands, in the order of its callback table.
enum class KATM_DBM_COMMAND : int {
  UPDATE_MIF,
  CHECK_NETLIST_FOR_IMPORT_DATABASE,
  IS_DATABASE_COMPATIBLE,
  READ_MESSAGE_FILE,
};
inline constexpr int k_katm_dbm_command_count = 4;

const ATCL_CMD_DEFINITION& katm_get_command_definition(KATM_DBM_COMMAND command);

int katm_resolve_update_mif_argument(const char* text);
int katm_resolve_check_netlist_for_import_database_argument(const char* text);
int katm_resolve_is_database_compatible_argument(const char* text);
int katm_resolve_read_message_file_argument(const char* text);
