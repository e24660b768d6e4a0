// HUT_UTIL answers through the hooks of the name hierarchy.
#include "platform/messages/msg_instance.h"

#include <atomic>

namespace {
// Forwards questions about a design object to a replaceable table of function pointers. Each
// HUT_UTIL method wraps its hook in a small lambda and passes it to one shared helper, which deals
// with an empty name or an absent table; the lambda deals with a null hook. In each of these cases
// the caller gets the fallback, false or an empty string.
std::atomic<const platform::HUT_HOOKS*> g_hooks{nullptr};

// Calls the hook when the name holds a design object and the hook is installed.
template <typename R, typename F>
R ask(const HUT_NAME_ARG& name, F member, R fallback) {
  // Loaded once, so the null test and the call use the same table even if another thread swaps it
  // in between.
  const auto* hooks = g_hooks.load();
  // Tests only whether the optional holds a value; a null pointer inside the variant still reaches
  // the hook.
  if (!name || hooks == nullptr) return fallback;
  return member(*hooks, *name, fallback);
}
}  // namespace

namespace platform {
// Swaps in one atomic step, so the caller can keep the returned table and install it again later.
const HUT_HOOKS* hut_install_hooks(const HUT_HOOKS* hooks) { return g_hooks.exchange(hooks); }
}  // namespace platform

bool HUT_UTIL::name_not_null_and_is_valid(const HUT_NAME_ARG& name) {
  return ask(name, [](const platform::HUT_HOOKS& h, const HUT_NAME_VARIANT& n, bool f) {
    return h.is_valid ? h.is_valid(n) : f;
  }, false);
}

bool HUT_UTIL::is_message_disabled_for_iname(const HUT_NAME_ARG& name, unsigned id, MSG_POST*) {
  return ask(name, [id](const platform::HUT_HOOKS& h, const HUT_NAME_VARIANT& n, bool f) {
    return h.is_message_disabled ? h.is_message_disabled(n, id) : f;
  }, false);
}

bool HUT_UTIL::get_hpath_to_root(const HUT_NAME_ARG& name, std::string* path) {
  return ask(name, [path](const platform::HUT_HOOKS& h, const HUT_NAME_VARIANT& n, bool f) {
    // A null path answers false without calling the hook.
    return h.hpath_to_root && path ? h.hpath_to_root(n, path) : f;
  }, false);
}

bool HUT_UTIL::get_iname_library(const HUT_NAME_ARG& name, std::string* library) {
  return ask(name, [library](const platform::HUT_HOOKS& h, const HUT_NAME_VARIANT& n, bool f) {
    return h.library && library ? h.library(n, library) : f;
  }, false);
}

std::string HUT_UTIL::get_entity_name(const HUT_NAME_ARG& name) {
  return ask(name, [](const platform::HUT_HOOKS& h, const HUT_NAME_VARIANT& n, std::string f) {
    return h.entity_name ? h.entity_name(n) : f;
  }, std::string());
}

std::string HUT_UTIL::hut_iname_get_src_filename(const HUT_NAME_ARG& name) {
  return ask(name, [](const platform::HUT_HOOKS& h, const HUT_NAME_VARIANT& n, std::string f) {
    return h.source_file ? h.source_file(n) : f;
  }, std::string());
}

std::string HUT_UTIL::hut_iname_get_src_line(const HUT_NAME_ARG& name) {
  return ask(name, [](const platform::HUT_HOOKS& h, const HUT_NAME_VARIANT& n, std::string f) {
    return h.source_line ? h.source_line(n) : f;
  }, std::string());
}
