// Registration and posting of the executable framework's messages.
#include "platform/framework/kexe_messages.h"

#include <memory>
#include <string>

#include "platform/messages/msg_registry.h"

namespace {

// Keeps the framework's messages in one constant table and uses it both to register their ids and
// to post them. Posting registers first, then finds the row for the id, builds a message object of
// the row's severity, fills in the arguments and posts it. A caller therefore needs no set-up call
// beforehand.
struct KEXE_MESSAGE_ROW {
  KEXE_MESSAGE_ID id;
  MSG_POST_TYPE type;
  const char* stored_text;  // "text/IDNAME"
};

// Joins the id name onto the text at compile time, so row 9106 stores "Option %1!s! was not
// accepted./EKEXE_OPTION_REJECTED".
#define KEXE_MESSAGE_ROW_INIT(name, number, type, text) {name, type, text "/" #name},
constexpr KEXE_MESSAGE_ROW kRows[] = {KEXE_MESSAGE_ROWS(KEXE_MESSAGE_ROW_INIT)};
#undef KEXE_MESSAGE_ROW_INIT
constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

struct KEXE_ID_ARRAYS {
  unsigned ids[kRowCount];
  MSG_POST_TYPE types[kRowCount];
  KEXE_ID_ARRAYS() {
    for (size_t i = 0; i < kRowCount; ++i) {
      ids[i] = kRows[i].id;
      types[i] = kRows[i].type;
    }
  }
};

}  // namespace

void kexe_register_messages() {
  // The registrar is given pointers into these arrays, so they are static too and constructed
  // before it.
  static const KEXE_ID_ARRAYS arrays;
  static const MSG_ID_REGISTRAR registrar(arrays.ids, arrays.types, kRowCount);
}

namespace platform {

void kexe_post(KEXE_MESSAGE_ID id, std::initializer_list<MSG_ARG> args) {
  kexe_register_messages();
  for (const KEXE_MESSAGE_ROW& row : kRows) {
    if (row.id != id) continue;
    std::unique_ptr<MSG_POST> msg;
    switch (row.type) {
      case MSG_TYPE_WARNING:
        msg = std::make_unique<MSG_W>(nullptr);
        break;
      case MSG_TYPE_INFO:
        msg = std::make_unique<MSG_I>(nullptr);
        break;
      default:
        msg = std::make_unique<MSG_E>(nullptr);
        break;
    }
    msg->fill_args_list(row.stored_text, args);
    msg->set_id(row.id);
    msg->post();
    return;
  }
}

}  // namespace platform
