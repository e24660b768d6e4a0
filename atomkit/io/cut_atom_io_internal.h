// Helpers shared by the IO utility's sources: internal-error checks, dynamic enum parameters by
// name, and the attribute interface of the current family.
#pragma once

#include <string>

#include "cut_atom_io.h"
#include "platform/messages/msg_internal_error.h"

#define CUT_IO_ASSERT(cond) CUT_IO_ASSERT_TEXT(cond, #cond)
// The same with the condition as the IO utility states it (a text or a string built from data).
#define CUT_IO_ASSERT_TEXT(cond, text)                                                          \
  do {                                                                                          \
    if (!(cond)) platform::cut_io::internal_error(text, platform::source_base_name(__FILE__), __LINE__); \
  } while (0)

class CDB_ATOM_NETLIST;
// The netlist that holds IO atoms made without a netlist of their own; built when the library loads.
CDB_ATOM_NETLIST& cut_io_detached_atoms();
// Whether every UIB buffer counts as midstack (switch "cut_all_uib_buf_considered_midstack", read at
// load).
bool cut_io_all_uib_buf_midstack();

namespace platform::cut_io {

[[noreturn]] inline void internal_error(const std::string& text, const char* source, int line) {
  MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", source, line);
}

// The value of an enum parameter of a dynamic atom; the null symbol when the atom is not dynamic
// or does not hold the parameter.
CGA_ENUM_VALUE_SYMBOL get_param(const CDB_ATOM_NODE* atom, const char* name);
// Whether the parameter holds exactly that value symbol.
bool param_is(const CDB_ATOM_NODE* atom, const char* name, const char* value);
// Writes an enum parameter of a dynamic atom (nothing for any other atom).
void set_param(CDB_ATOM_NODE* atom, const char* name, const char* value);
void set_param(CDB_ATOM_NODE* atom, const char* name, CGA_ENUM_VALUE_SYMBOL value);

// Whether a term serves as a port: its own port, or one of its usages.
inline bool serves(const CDB_ATOM_ITERM* iterm, int port) {
  const auto p = static_cast<DB_INPUT_PORT_TYPE>(port);
  return iterm->get_port_type() == p || iterm->is_used_as(p);
}
inline bool serves(const CDB_ATOM_OTERM* oterm, int port) {
  const auto p = static_cast<DB_OUTPUT_PORT_TYPE>(port);
  return oterm->get_port_type() == p || oterm->is_used_as(p);
}

// The current attribute interface; an internal error when no family is selected.
CGA_INTERFACE* cga();

// The text of the old-style refusal of an operation.
std::string old_style_text(const char* operation);

}  // namespace platform::cut_io
