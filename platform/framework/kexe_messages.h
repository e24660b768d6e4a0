// Messages of the executable framework: user errors about the command line and the Tcl-script actions.
// The ids are registered on first use (kexe_register_messages), never by a global constructor.
#pragma once

#include <initializer_list>

#include "platform/messages/msg_post.h"

// One row per message: id name, number, type, stored text.
#define KEXE_MESSAGE_ROWS(X)                                                                             \
  X(EKEXE_UNKNOWN_OPTION, 9101, MSG_TYPE_ERROR, "Unknown option %1!s!. Use --help to list the options.") \
  X(EKEXE_MISSING_OPTION_VALUE, 9102, MSG_TYPE_ERROR, "Option %1!s! needs a value (%2!s!).")             \
  X(EKEXE_OPTION_TAKES_NO_VALUE, 9103, MSG_TYPE_ERROR,                                                   \
    "Option %1!s! takes no value, but \"%2!s!\" was given.")                                           \
  X(EKEXE_BAD_OPTION_VALUE, 9104, MSG_TYPE_ERROR, "Option %1!s! expects %2!s!, not \"%3!s!\".")          \
  X(EKEXE_OPTION_REPEATED, 9105, MSG_TYPE_ERROR, "Option %1!s! was given more than once.")               \
  X(EKEXE_OPTION_REJECTED, 9106, MSG_TYPE_ERROR, "Option %1!s! was not accepted.")                       \
  X(EKEXE_UNEXPECTED_ARGUMENT, 9107, MSG_TYPE_ERROR, "Unexpected argument \"%1!s!\".")                   \
  X(EKEXE_TCL_SCRIPT_FAILED, 9108, MSG_TYPE_ERROR, "Tcl script %1!s! failed: %2!s!")                  \
  X(IKEXE_ERROR_COUNT, 9109, MSG_TYPE_INFO,                                                            \
    "Tcl script %1!s! posted %2!s!, so the run fails whatever the script's exit code.")

enum KEXE_MESSAGE_ID : unsigned {
#define KEXE_MESSAGE_ENUM(name, number, type, text) name = number,
  KEXE_MESSAGE_ROWS(KEXE_MESSAGE_ENUM)
#undef KEXE_MESSAGE_ENUM
};

// Registers the framework's ids for the rest of the process. Idempotent and thread-safe.
void kexe_register_messages();

namespace platform {
// Posts the framework message `id` filled with `args`.
void kexe_post(KEXE_MESSAGE_ID id, std::initializer_list<MSG_ARG> args);
}  // namespace platform
