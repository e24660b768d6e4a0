// CDB_ATOM_LATCH_INFO: what a logic cell contributes to a level-sensitive latch built from LUT
// logic (its role, the ports carrying the latch's signals, two modes), as kept on the atom.
#pragma once

// Overview
//   A copyable value owned by whoever holds it. A default-constructed object describes a latch
//   (its presence mark is true) with no role, every port at the no-port value of its enum and both
//   modes 0; fill it and store it with cut_set_atom_latch_info. An object whose presence mark is
//   false stands for "no latch": storing it removes the atom's latch information.
//       CDB_ATOM_LATCH_INFO info;
//       info.set_is_latch(true);
//       info.set_latch_output_port(DB_COMB_OUT);
//       info.set_latch_feedback_port(DB_DATA_A);
//
//   The presence mark defaults to true so that an object read from an atom, changed and written
//   back keeps the latch: a read-modify-write never deletes by accident.
#include <string>
#include <string_view>

#include "platform/catalog/db_port_types.h"

// How the enable input of a latch enables it.
enum CDB_LATCH_ENABLE_MODE_ENUM : int {
  CDB_LATCH_ENABLE_MODE_NONE = 0,  // no mode given
  CDB_LATCH_ENABLE_MODE_NON_INVERTED = 1,
  CDB_LATCH_ENABLE_MODE_INVERTED = 2,
};

// The writeback mode of a latch; only WRITEBACK changes what the checks do.
enum CDB_RDB_WRB_MODE_ENUM : int {
  CDB_RDB_WRB_MODE_NONE = 0,
  CDB_RDB_WRB_MODE_WRITEBACK = 2,
};

class CDB_ATOM_LATCH_INFO {
 public:
  CDB_ATOM_LATCH_INFO();
  CDB_ATOM_LATCH_INFO(const CDB_ATOM_LATCH_INFO&) = default;
  CDB_ATOM_LATCH_INFO& operator=(const CDB_ATOM_LATCH_INFO&) = default;
  virtual ~CDB_ATOM_LATCH_INFO() = default;

  // The presence mark: whether the object describes a latch at all.
  bool has_latch_info() const { return m_present; }
  void set_has_latch_info(bool present) { m_present = present; }

  // Roles: a complete latch, or the head or the tail of a two-cell latch.
  bool is_latch() const { return m_is_latch; }
  bool is_latch_head() const { return m_is_head; }
  bool is_latch_tail() const { return m_is_tail; }
  void set_is_latch(bool on) { m_is_latch = on; }
  void set_is_latch_head(bool on) { m_is_head = on; }
  void set_is_latch_tail(bool on) { m_is_tail = on; }

  DB_OUTPUT_PORT_TYPE get_latch_output_port() const { return m_output; }
  DB_INPUT_PORT_TYPE get_latch_feedback_port() const { return m_feedback; }
  DB_INPUT_PORT_TYPE get_latch_clear_port() const { return m_clear; }
  DB_INPUT_PORT_TYPE get_latch_preset_port() const { return m_preset; }
  DB_INPUT_PORT_TYPE get_latch_enable_port() const { return m_enable; }
  DB_INPUT_PORT_TYPE get_latch_enableenable_port() const { return m_enableenable; }
  DB_INPUT_PORT_TYPE get_latch_tail_port() const { return m_tail; }
  DB_INPUT_PORT_TYPE get_latch_writeback_data_port() const { return m_writeback_data; }
  void set_latch_output_port(DB_OUTPUT_PORT_TYPE port) { m_output = port; }
  void set_latch_feedback_port(DB_INPUT_PORT_TYPE port) { m_feedback = port; }
  void set_latch_clear_port(DB_INPUT_PORT_TYPE port) { m_clear = port; }
  void set_latch_preset_port(DB_INPUT_PORT_TYPE port) { m_preset = port; }
  void set_latch_enable_port(DB_INPUT_PORT_TYPE port) { m_enable = port; }
  void set_latch_enableenable_port(DB_INPUT_PORT_TYPE port) { m_enableenable = port; }
  void set_latch_tail_port(DB_INPUT_PORT_TYPE port) { m_tail = port; }
  void set_latch_writeback_data_port(DB_INPUT_PORT_TYPE port) { m_writeback_data = port; }

  CDB_LATCH_ENABLE_MODE_ENUM get_latch_enable_mode() const { return m_enable_mode; }
  CDB_RDB_WRB_MODE_ENUM get_rdb_wrb_mode() const { return m_wrb_mode; }
  void set_latch_enable_mode(CDB_LATCH_ENABLE_MODE_ENUM mode) { m_enable_mode = mode; }
  void set_rdb_wrb_mode(CDB_RDB_WRB_MODE_ENUM mode) { m_wrb_mode = mode; }

  // The no-port values of the two port enums.
  static DB_INPUT_PORT_TYPE no_input_port() {
    return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
  }
  static DB_OUTPUT_PORT_TYPE no_output_port() {
    return static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
  }

  // One line per field ("latch info: ..."), the text dump() prints.
  std::string to_string() const;
  // Prints to_string() on the "CDB" debug channel at level 2.
  void dump() const;

 private:
  bool m_present = true;
  bool m_is_latch = false;
  bool m_is_head = false;
  bool m_is_tail = false;
  DB_OUTPUT_PORT_TYPE m_output;
  DB_INPUT_PORT_TYPE m_feedback;
  DB_INPUT_PORT_TYPE m_clear;
  DB_INPUT_PORT_TYPE m_preset;
  DB_INPUT_PORT_TYPE m_enable;
  DB_INPUT_PORT_TYPE m_enableenable;
  DB_INPUT_PORT_TYPE m_tail;
  DB_INPUT_PORT_TYPE m_writeback_data;
  CDB_LATCH_ENABLE_MODE_ENUM m_enable_mode = CDB_LATCH_ENABLE_MODE_NONE;
  CDB_RDB_WRB_MODE_ENUM m_wrb_mode = CDB_RDB_WRB_MODE_NONE;
};

namespace platform {

// Whether `text` may be kept in the string attribute `id`: the eight port attributes of latch
// information hold the empty text (no port) or a port's user text or name, of an output port for
// CGA_STRING_LATCH_OUTPUT_PORT and of an input port for the others, read up to the first NUL byte as
// the latch information is; every other string attribute holds any text. The netlist file reader
// refuses a file whose latch port texts fail this, so that reading the latch information of a
// loaded atom never meets a text that names no port.
bool cdb_latch_port_text_is_valid(int string_id, std::string_view text);

// "input port" or "output port": what the latch port attribute `string_id` names.
const char* cdb_latch_port_direction(int string_id);

}  // namespace platform
