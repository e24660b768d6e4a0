// The internal-error checks of the CUT_UTIL sources. Internal to the library.
#pragma once

#include "platform/messages/msg_internal_error.h"

#define CUT_UTIL_CHECK(cond)                                                     \
  do {                                                                           \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_util", __LINE__); \
  } while (0)
#define CUT_UTIL_CHECK_TEXT(cond, text)                                         \
  do {                                                                          \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_util", __LINE__); \
  } while (0)
