// The registration tables of atomkit's message ids: three parallel id and type tables, registered with
// the message system while the library loads (main catalogue, legality rules, auxiliary ids).
#pragma once

#include <cstddef>

#include "platform/messages/msg_post.h"

enum CUT_MSG_REGISTRAR_KIND {
  CUT_MSG_REGISTRAR_MAIN = 0,
  CUT_MSG_REGISTRAR_RULE = 1,
  CUT_MSG_REGISTRAR_AUX = 2,
};

struct CUT_MSG_ID_TABLE {
  const unsigned* ids;
  const MSG_POST_TYPE* types;
  size_t count;
};

// The table of one registrar; both arrays live for the whole process.
CUT_MSG_ID_TABLE cut_msg_id_table(CUT_MSG_REGISTRAR_KIND kind);
