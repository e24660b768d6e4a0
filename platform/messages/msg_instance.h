// Messages about design instances. The instance factories take the design object a warning is about
// as a hierarchy-name argument; HUT_UTIL answers questions about it. The name hierarchy lives in a
// layer above the message system, so it installs its answers here as hooks; until it does, no name
// is valid and instance messages are plain messages.
#pragma once

#include <optional>
#include <string>
#include <variant>

class MSG_POST;
class HDB_INSTANCE_NAME;
class DDM_INSTANCE;
class DDM_INST_PORT;
class DDM_PORT;
class DDM_INSTANCE_BUS;
class DDM_MODULE;

using HUT_NAME_VARIANT = std::variant<const HDB_INSTANCE_NAME*, DDM_INSTANCE*, DDM_INST_PORT*, DDM_PORT*,
                                      DDM_INSTANCE_BUS*, DDM_MODULE*>;
// The hierarchy-name argument: empty, or one design object.
using HUT_NAME_ARG = std::optional<HUT_NAME_VARIANT>;

namespace platform {
// The answers of the name hierarchy. Every hook may be null; a null hook answers "no".
struct HUT_HOOKS {
  bool (*is_valid)(const HUT_NAME_VARIANT& name) = nullptr;
  bool (*is_message_disabled)(const HUT_NAME_VARIANT& name, unsigned id) = nullptr;
  bool (*hpath_to_root)(const HUT_NAME_VARIANT& name, std::string* out) = nullptr;
  bool (*library)(const HUT_NAME_VARIANT& name, std::string* out) = nullptr;
  std::string (*entity_name)(const HUT_NAME_VARIANT& name) = nullptr;
  std::string (*source_file)(const HUT_NAME_VARIANT& name) = nullptr;
  std::string (*source_line)(const HUT_NAME_VARIANT& name) = nullptr;
};

// Installs the hooks (null removes them) and returns the previous ones. The hooks must outlive their use.
const HUT_HOOKS* hut_install_hooks(const HUT_HOOKS* hooks);
}  // namespace platform

struct HUT_UTIL {
  static bool name_not_null_and_is_valid(const HUT_NAME_ARG& name);
  static bool is_message_disabled_for_iname(const HUT_NAME_ARG& name, unsigned id, MSG_POST* msg);
  static bool get_hpath_to_root(const HUT_NAME_ARG& name, std::string* path);
  static bool get_iname_library(const HUT_NAME_ARG& name, std::string* library);
  static std::string get_entity_name(const HUT_NAME_ARG& name);
  static std::string hut_iname_get_src_filename(const HUT_NAME_ARG& name);
  static std::string hut_iname_get_src_line(const HUT_NAME_ARG& name);
};
