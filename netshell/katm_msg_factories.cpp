// The message factories and the registration table of netshell, generated from the catalogue rows.
#include "netshell/katm_msg_factories.h"

#include <array>
#include <memory>

#include "platform/messages/msg_registry.h"

namespace {

// A catalogue row gives its type as a bare letter, which is pasted onto KATM_TYPE_ here and onto
// KATM_MAKE_ and KATM_MSG_CLASS_ for the factories, so a new letter needs all three.
constexpr MSG_POST_TYPE KATM_TYPE_E = MSG_TYPE_ERROR;
constexpr MSG_POST_TYPE KATM_TYPE_W = MSG_TYPE_WARNING;
constexpr MSG_POST_TYPE KATM_TYPE_I = MSG_TYPE_INFO;

struct ID_ROW {
  unsigned id;
  MSG_POST_TYPE type;
};

// Both row macros yield an entry, so ids without a text are registered too.
constexpr ID_ROW k_rows[] = {
#define KATM_MSG(name, id, type, level, nargs, text) {id, KATM_TYPE_##type},
#define KATM_MSG_ID(id, type) {id, KATM_TYPE_##type},
#include "netshell/katm_messages.def"
#undef KATM_MSG
#undef KATM_MSG_ID
};
// Adding or removing a catalogue row stops the build until the header's count follows.
static_assert(std::size(k_rows) == katm_registered_id_count,
              "the catalogue registers 75 ids, the program four of its own");

// The registrar takes two parallel arrays that must live as long as it does.
struct ID_TABLE {
  std::array<unsigned, std::size(k_rows)> ids{};
  std::array<MSG_POST_TYPE, std::size(k_rows)> types{};
};

constexpr ID_TABLE make_table() {
  ID_TABLE table;
  for (size_t i = 0; i < std::size(k_rows); ++i) {
    table.ids[i] = k_rows[i].id;
    table.types[i] = k_rows[i].type;
  }
  return table;
}

constexpr ID_TABLE k_table = make_table();

}  // namespace

#define KATM_MAKE_E platform::msg_make_error
#define KATM_MAKE_W platform::msg_make_warning
#define KATM_MAKE_I platform::msg_make_info
#define KATM_MSG_ARGS_0
#define KATM_MSG_ARGS_1 a1
#define KATM_MSG_ARGS_2 a1, a2
#define KATM_MSG_ARGS_3 a1, a2, a3
#define KATM_MSG_ARGS_4 a1, a2, a3, a4

// The text must be a string literal, as the name is joined to it: a type W row N with text "T" and
// two arguments returns msg_make_warning(id, level, "T/N", {a1, a2}).
#define KATM_MSG(name, id, type, level, nargs, text)                             \
  KATM_MSG_CLASS_##type* make_##name(KATM_MSG_PARAMS_##nargs) {                  \
    return KATM_MAKE_##type(id, level, text "/" #name, {KATM_MSG_ARGS_##nargs}); \
  }
#define KATM_MSG_ID(id, type)
#include "netshell/katm_messages.def"
#undef KATM_MSG
#undef KATM_MSG_ID

void katm_register_messages() {
  // The first call constructs the static; later calls do nothing.
  static const MSG_ID_REGISTRAR katm_msg_registrar(k_table.ids.data(), k_table.types.data(),
                                                   k_table.ids.size());
}

bool katm_post_message(MSG_POST* message, MSG_REPORT* report) {
  // Owned before anything else runs, so the message is deleted even if posting throws; it must not
  // be null, nor used by the caller afterwards.
  std::unique_ptr<MSG_POST> owned(message);
  owned->set_report(report);
  return owned->post();
}
