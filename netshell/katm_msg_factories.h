// The message factories and registration of netshell: one factory per row of katm_messages.def
// that has a text, named make_ plus the id name, and the registrar of all the catalogue's ids.
//
// A factory returns a new heap message that the caller owns: post and delete it (katm_post_message
// does both). It never returns null; a suppressed warning or info id gives the inert MSG_W_NULL or
// MSG_I_NULL. Error factories never consult the suppression index.
#pragma once

#include <cstddef>
#include <string>

#include "platform/messages/msg_post.h"

#define KATM_MSG_PARAMS_0
#define KATM_MSG_PARAMS_1 const std::string& a1
#define KATM_MSG_PARAMS_2 const std::string &a1, const std::string &a2
#define KATM_MSG_PARAMS_3 const std::string &a1, const std::string &a2, const std::string &a3
#define KATM_MSG_PARAMS_4 const std::string &a1, const std::string &a2, const std::string &a3, const std::string &a4
#define KATM_MSG_CLASS_E MSG_E
#define KATM_MSG_CLASS_W MSG_W
#define KATM_MSG_CLASS_I MSG_I

#define KATM_MSG(name, id, type, level, nargs, text) \
  KATM_MSG_CLASS_##type* make_##name(KATM_MSG_PARAMS_##nargs);
#define KATM_MSG_ID(id, type)
#include "netshell/katm_messages.def"
#undef KATM_MSG
#undef KATM_MSG_ID

// Message ids with a factory as constants: KATM_MSG_ID_EKATM_PART_NOT_VALID and so on.
enum KATM_MSG_ID_ENUM : unsigned {
#define KATM_MSG(name, id, type, level, nargs, text) KATM_MSG_ID_##name = id,
#define KATM_MSG_ID(id, type)
#include "netshell/katm_messages.def"
#undef KATM_MSG
#undef KATM_MSG_ID
};

// The number of ids the program registers: the catalogue's 75 and four of its own (25150, 26250,
// 26251, 26252).
inline constexpr size_t katm_registered_id_count = 79;

// Registers the catalogue's ids for the rest of the process. Idempotent and thread-safe; the program's
// main calls it before anything posts, tests call it in their set-up.
void katm_register_messages();

// Sets the message's report, posts it, deletes it and returns what posting returned.
bool katm_post_message(MSG_POST* message, MSG_REPORT* report);
