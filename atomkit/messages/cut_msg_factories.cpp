// The message factories, generated from the catalogue rows.
#include "cut_msg_factories.h"

#include "platform/messages/msg_registry.h"

namespace {

// The answer depends on the id alone, through the default message index; no design object is
// consulted.
bool suppressed(unsigned id) {
  return MSG_INDEX::get_default_index()->is_suppressed(id);
}

// A warning about a design object: the object's hierarchy path and five tags when the name is valid;
// a name disabled for this message still gives a real message, marked disabled.
MSG_W* make_instance_warning(const HUT_NAME_ARG& name, unsigned id, const char* stored_text,
                             std::initializer_list<MSG_ARG> args) {
  const bool valid = HUT_UTIL::name_not_null_and_is_valid(name);
  // Only a name that is not valid takes this short cut, and the caller still gets an object, not a
  // null pointer. With a valid name the message is built even for a suppressed id.
  if (!valid && suppressed(id)) return new MSG_W_NULL();
  auto* msg = new MSG_W(nullptr);
  // The validity test comes first so that the lookup never runs on a name that is not valid.
  if (valid && HUT_UTIL::is_message_disabled_for_iname(name, id, msg)) msg->set_disabled(true);
  msg->fill_args_list(stored_text, args);
  msg->set_id(id);
  // Path and tags are all derived from the name, so without a valid one the message carries only
  // its text and id.
  if (valid) {
    std::string path;
    HUT_UTIL::get_hpath_to_root(name, &path);
    msg->set_hierarchy_path(path);
    std::string library;
    HUT_UTIL::get_iname_library(name, &library);
    const std::string entity = HUT_UTIL::get_entity_name(name);
    const std::string file = HUT_UTIL::hut_iname_get_src_filename(name);
    const std::string line = HUT_UTIL::hut_iname_get_src_line(name);
    msg->add_tag(MSG_TAG_ENTITY, entity);
    msg->add_tag(MSG_TAG_LIBRARY, library);
    msg->add_tag(MSG_TAG_HIERARCHY_PATH, path);
    msg->add_tag(MSG_TAG_SOURCE_FILE, file);
    msg->add_tag(MSG_TAG_SOURCE_LINE, line);
  }
  return msg;
}

}  // namespace

#define CUT_MAKE_E platform::msg_make_error
#define CUT_MAKE_W platform::msg_make_warning
#define CUT_MAKE_I platform::msg_make_info

// Adjacent literals join, so a row named X with text "Bad mask" stores "Bad mask/X"; the text
// column must therefore be a string literal.
#define CUT_MSG_DEFINE_0(name, id, type, level, sig, text)                  \
  CUT_MSG_CLASS_##type* make_##name(CUT_MSG_PARAMS(sig)) {                  \
    return CUT_MAKE_##type(id, level, text "/" #name, {CUT_MSG_ARGS(sig)}); \
  }
#define CUT_MSG_DEFINE_1(name, id, type, level, sig, text)                            \
  CUT_MSG_CLASS_##type* make_##name(HUT_NAME_ARG name_arg CUT_MSG_MORE_PARAMS(sig)) { \
    static_assert(#type[0] == 'W', "instance messages are warnings");                 \
    static_assert(level < 0, "instance messages carry no severity level");            \
    return make_instance_warning(name_arg, id, text "/" #name, {CUT_MSG_ARGS(sig)});  \
  }
// The instance column is pasted into the macro name, so it must be a literal 0 or 1; other values
// fail to compile.
#define CUT_MSG(reg, name, id, type, level, instance, sig, text) \
  CUT_MSG_DEFINE_##instance(name, id, type, level, sig, text)
#include "atomkit/messages/cut_messages.def"
#undef CUT_MSG
