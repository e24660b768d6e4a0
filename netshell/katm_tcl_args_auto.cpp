// Argument names, argument lists and abbreviation tables of the ::korvan::database_manager commands.
#include "netshell/katm_tcl_args_auto.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/ktl_containers.h"
#include "platform/messages/msg_internal_error.h"

namespace {

using TEXT_MAP = KTL_HASH_LITE<std::string_view, int>;

// KATM_AUTO_ARGUMENT_ENUM values index this array directly, so the entries must stay in enum
// order. Slot 0 only fills the place of KATM_ARG_NONE, and KATM_ARG_EMPTY has no entry.
constexpr const char* kArgumentNames[] = {"",
                                          "h",
                                          "help",
                                          "long_help",
                                          ".db_info",
                                          ".kmsg",
                                          "disable_all_banners",
                                          "get_message_count",
                                          "help_ids",
                                          "project",
                                          "revision",
                                          "types"};

// Holds the names of all the commands together, so a hit here doesn't mean that the command at
// hand takes the argument. The keys are views of string literals and stay valid for the whole
// process.
const TEXT_MAP& name_table() {
  static const TEXT_MAP table = [] {
    TEXT_MAP map;
    // Starting at 1 keeps the empty name of slot 0 out of the map; stopping before KATM_ARG_EMPTY
    // keeps the index inside the array.
    for (int value = KATM_ARG_H; value < KATM_ARG_EMPTY; ++value)
      map.insert(std::string_view(kArgumentNames[value]), value);
    return map;
  }();
  return table;
}

// Adds the proper prefixes of `name` from length `from` on; the texts are the static name's own bytes.
void add_prefixes(TEXT_MAP* map, int value, std::size_t from) {
  const std::string_view name = kArgumentNames[value];
  // The full name is left out because name_table() already holds it: "types" from 1 adds "t",
  // "ty", "typ" and "type".
  for (std::size_t length = from; length < name.size(); ++length) map->insert(name.substr(0, length), value);
}

// The abbreviations every command shares: "he", "hel" and "l" .. "long_hel".
void add_help_abbreviations(TEXT_MAP* map, bool with_help) {
  // Starts at length 2 because "h" is an argument of its own.
  if (with_help) add_prefixes(map, KATM_ARG_HELP, 2);
  add_prefixes(map, KATM_ARG_LONG_HELP, 1);
}

// Looks for an exact name first, then for an abbreviation. The order lets "help" win in
// read_message_file, although it is also the start of "help_ids".
int resolve(const char* text, std::initializer_list<int> exact, const TEXT_MAP& abbreviations) {
  if (text == nullptr || *text == '\0') return KATM_ARG_EMPTY;
  const std::string_view key(text);
  const TEXT_MAP& names = name_table();
  if (auto it = names.find(key); it != names.end()) {
    // A name that belongs to another command falls through to the abbreviations: "types" given to
    // update_mif is found as 11, isn't in that command's list, and ends as KATM_ARG_NONE.
    for (int value : exact) {
      if (value == it->second) return value;
    }
  }
  auto it = abbreviations.find(key);
  return it == abbreviations.end() ? KATM_ARG_NONE : it->second;
}

// Rows: value, takes a value, flags; the reserved bytes stay zero.
constexpr ATCL_ARG_RECORD kUpdateMifArgs[] = {{0, 0, 0, {}}};
// The all-zero row ends the list, so new rows go before it. The project is positional, which is
// why the resolver of this command doesn't accept "project" as a name.
constexpr ATCL_ARG_RECORD kCheckNetlistArgs[] = {
    {KATM_ARG_REVISION, 1, 0, {}}, {KATM_ARG_PROJECT, 1, k_atcl_arg_positional, {}}, {0, 0, 0, {}}};
constexpr ATCL_ARG_RECORD kIsDatabaseCompatibleArgs[] = {{KATM_ARG_DB_INFO, 1, k_atcl_arg_positional, {}},
                                                         {0, 0, 0, {}}};
// The first two rows are bare switches; the other arguments take a value.
constexpr ATCL_ARG_RECORD kReadMessageFileArgs[] = {
    {KATM_ARG_DISABLE_ALL_BANNERS, 0, k_atcl_arg_optional, {}},
    {KATM_ARG_GET_MESSAGE_COUNT, 0, k_atcl_arg_optional, {}},
    {KATM_ARG_HELP_IDS, 1, k_atcl_arg_optional, {}},
    {KATM_ARG_TYPES, 1, k_atcl_arg_optional, {}},
    {KATM_ARG_KMSG, 1, k_atcl_arg_positional, {}},
    {0, 0, 0, {}}};

// Rows must stand in the order of KATM_DBM_COMMAND, whose value is the index used by
// katm_get_command_definition.
constexpr ATCL_CMD_DEFINITION kDefinitions[k_katm_dbm_command_count] = {
    {"database_manager", "update_mif", katm_get_argument_name, katm_resolve_update_mif_argument,
     kUpdateMifArgs, "Updates the memory-initialization contents of the compiled database."},
    {"database_manager", "check_netlist_for_import_database", katm_get_argument_name,
     katm_resolve_check_netlist_for_import_database_argument, kCheckNetlistArgs,
     "Checks that the revision's netlist can be imported into the project's database."},
    {"database_manager", "is_database_compatible", katm_get_argument_name,
     katm_resolve_is_database_compatible_argument, kIsDatabaseCompatibleArgs,
     "Returns 1 when the version index file was written by this version's database, else 0."},
    {"database_manager", "read_message_file", katm_get_argument_name, katm_resolve_read_message_file_argument,
     kReadMessageFileArgs, "Replays or counts the messages of a saved message file."},
};

}  // namespace

const char* katm_get_argument_name(int value) {
  // KATM_ARG_NONE and KATM_ARG_EMPTY, which a resolver can return, lie outside this range; a
  // caller must sort them out before asking for a name.
  if (value < KATM_ARG_H || value > KATM_ARG_TYPES) {
    MSG_INTERNAL_ERROR::report("The calling function has passed an illegal KATM_AUTO_ARGUMENT_ENUM", "KATM",
                               "katm_tcl_args_auto", __LINE__);
  }
  return kArgumentNames[value];
}

const ATCL_CMD_DEFINITION& katm_get_command_definition(KATM_DBM_COMMAND command) {
  return kDefinitions[static_cast<int>(command)];
}

int katm_resolve_update_mif_argument(const char* text) {
  static const TEXT_MAP abbreviations = [] {
    // The size passed is twice the number of entries: "help" gives 2 and "long_help" 8, so 10 in
    // all.
    TEXT_MAP map(20);
    add_help_abbreviations(&map, true);
    return map;
  }();
  return resolve(text, {KATM_ARG_H, KATM_ARG_HELP, KATM_ARG_LONG_HELP}, abbreviations);
}

int katm_resolve_is_database_compatible_argument(const char* text) {
  static const TEXT_MAP abbreviations = [] {
    TEXT_MAP map(20);
    add_help_abbreviations(&map, true);
    return map;
  }();
  // The positional .db_info can't be given by name, so only the help arguments resolve.
  return resolve(text, {KATM_ARG_H, KATM_ARG_HELP, KATM_ARG_LONG_HELP}, abbreviations);
}

int katm_resolve_check_netlist_for_import_database_argument(const char* text) {
  static const TEXT_MAP abbreviations = [] {
    // Twice 17 entries: the 10 shared ones and 7 prefixes of "revision".
    TEXT_MAP map(34);
    add_help_abbreviations(&map, true);
    add_prefixes(&map, KATM_ARG_REVISION, 1);
    return map;
  }();
  return resolve(text, {KATM_ARG_H, KATM_ARG_HELP, KATM_ARG_LONG_HELP, KATM_ARG_REVISION}, abbreviations);
}

int katm_resolve_read_message_file_argument(const char* text) {
  static const TEXT_MAP abbreviations = [] {
    // Twice 49 entries: 18, 16, 3, 8 and 4 in the order added below.
    TEXT_MAP map(98);
    add_prefixes(&map, KATM_ARG_DISABLE_ALL_BANNERS, 1);
    add_prefixes(&map, KATM_ARG_GET_MESSAGE_COUNT, 1);
    add_prefixes(&map, KATM_ARG_HELP_IDS, 5);  // "help_" .. "help_id"; shorter ones also match "help"
    // Passing false leaves out "he" and "hel", which could mean "help" or "help_ids"; both resolve
    // to KATM_ARG_NONE.
    add_help_abbreviations(&map, false);
    add_prefixes(&map, KATM_ARG_TYPES, 1);
    return map;
  }();
  return resolve(text,
                 {KATM_ARG_H, KATM_ARG_HELP, KATM_ARG_LONG_HELP, KATM_ARG_DISABLE_ALL_BANNERS,
                  KATM_ARG_GET_MESSAGE_COUNT, KATM_ARG_HELP_IDS, KATM_ARG_TYPES},
                 abbreviations);
}
