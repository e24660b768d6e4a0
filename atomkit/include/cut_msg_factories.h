// The message factories of atomkit: one per catalogued message, named make_ plus the id name.
// A factory returns a new heap message that the caller owns: post and delete it, hand it to a
// CUT_MSGR, attach it to a parent with add_msg, or delete it. It never returns null; a suppressed
// warning or info id gives the inert MSG_W_NULL or MSG_I_NULL.
// Instance factories take the design object the warning is about before the message's arguments.
#pragma once

#include <string>

#include "cut_msg_pp.h"
#include "platform/messages/msg_instance.h"
#include "platform/messages/msg_post.h"

#define CUT_MSG_DECLARE_0(name, type, sig) CUT_MSG_CLASS_##type* make_##name(CUT_MSG_PARAMS(sig));
#define CUT_MSG_DECLARE_1(name, type, sig) \
  CUT_MSG_CLASS_##type* make_##name(HUT_NAME_ARG name_arg CUT_MSG_MORE_PARAMS(sig));
#define CUT_MSG(reg, name, id, type, level, instance, sig, text) CUT_MSG_DECLARE_##instance(name, type, sig)
#include "atomkit/messages/cut_messages.def"
#undef CUT_MSG
#undef CUT_MSG_DECLARE_0
#undef CUT_MSG_DECLARE_1

// Message ids as constants: CUT_MSG_ID_ECUT_CARRY_CHAIN_LOOP_DETECTED and so on.
enum CUT_MSG_ID : unsigned {
#define CUT_MSG(reg, name, id, type, level, instance, sig, text) CUT_MSG_ID_##name = id,
#include "atomkit/messages/cut_messages.def"
#undef CUT_MSG
};
