// The name hierarchy's HUT_UTIL hooks.
#include "platform/hierarchy/hdb_hut.h"

#include <string>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_instance.h"

namespace {

// Answers questions about an instance name for the message code through a table of plain
// functions. Each hook first passes its argument through name_of, which gives null when the
// variant holds another kind, a null pointer or a wildcard name. On null a hook answers false or
// an empty string and leaves any out text untouched. hdb_install_hut_hooks hands over the address
// of the constant table.
const HDB_INSTANCE_NAME* name_of(const HUT_NAME_VARIANT& arg) {
  const auto* held = std::get_if<const HDB_INSTANCE_NAME*>(&arg);
  if (held == nullptr || *held == nullptr || (*held)->is_wildcard()) return nullptr;
  return *held;
}

bool is_valid(const HUT_NAME_VARIANT& arg) {
  return name_of(arg) != nullptr;
}

bool is_message_disabled(const HUT_NAME_VARIANT& arg, unsigned id) {
  const HDB_INSTANCE_NAME* name = name_of(arg);
  if (name == nullptr) return false;
  for (const HDB_INT_OPTION* option : HDB_INT_OPTION::get_all_options(name, ACF_VAR_MESSAGE_DISABLE, true)) {
    // Assignments with a source name are passed over. The value is compared as unsigned, so a
    // negative one can match only a very large id.
    if (option->cast_source_to_iname() == nullptr && static_cast<unsigned>(option->get_value()) == id)
      return true;
  }
  return false;
}

bool hpath_to_root(const HUT_NAME_VARIANT& arg, std::string* out) {
  const HDB_INSTANCE_NAME* name = name_of(arg);
  if (name == nullptr) return false;
  *out = name->get_hierarchy_path();
  return true;
}

bool library(const HUT_NAME_VARIANT& arg, std::string* out) {
  const HDB_INSTANCE_NAME* name = name_of(arg);
  // An empty library counts as unknown, and *out then keeps what it held.
  if (name == nullptr || name->get_library().empty()) return false;
  *out = name->get_library();
  return true;
}

std::string entity_name(const HUT_NAME_VARIANT& arg) {
  const HDB_INSTANCE_NAME* name = name_of(arg);
  return name == nullptr ? std::string() : name->get_entity();
}

std::string source_file(const HUT_NAME_VARIANT& arg) {
  const HDB_INSTANCE_NAME* name = name_of(arg);
  return name == nullptr ? std::string() : name->get_source_file();
}

std::string source_line(const HUT_NAME_VARIANT& arg) {
  const HDB_INSTANCE_NAME* name = name_of(arg);
  if (name == nullptr || name->get_source_line() <= 0) return std::string();
  return std::to_string(name->get_source_line());
}

// Filled by position: the last three share one signature, so swapping them would still compile but
// mix up the answers.
constexpr platform::HUT_HOOKS k_hooks{is_valid,    is_message_disabled, hpath_to_root, library,
                                      entity_name, source_file,         source_line};

}  // namespace

namespace platform {

void hdb_install_hut_hooks() {
  hut_install_hooks(&k_hooks);
}

}  // namespace platform
