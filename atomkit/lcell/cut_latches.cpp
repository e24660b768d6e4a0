// Latch information on atoms: reading, writing and removing the fourteen attributes that hold a
// CDB_ATOM_LATCH_INFO.
#include "cut_latches.h"

#include <array>
#include <iterator>
#include <string>

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

// Moves a CDB_ATOM_LATCH_INFO between its object form and attributes of an atom, through the
// current CGA_INTERFACE. The has-latch-info flag governs the rest: reading stops at once when it
// is false, and removal clears it alone. Ports are stored as text and modes as numbers, with one
// table of input ports driving both directions so that reads and writes stay matched. The check
// macro wraps calls that do the actual work, so its condition must be evaluated exactly once in
// every build.
#define CUT_LATCH_CHECK(cond, text)                                                  \
  do {                                                                               \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_latches", __LINE__); \
  } while (0)

namespace {

// The text of a port: its user text, the empty text for the no-port value; null for a value the
// port table does not know.
template <typename E>
const char* port_text(E port) {
  // The no-port value is the enum's maximum, so it is caught here before the lookup; port_of_text
  // maps the empty text back to it, which makes the round trip exact.
  if (static_cast<unsigned>(port) == dsym_get_max_enum<E>()) return "";
  return dsym_enum_to_string(port, ENUM_STRING_REP_USER);
}

// Inverse of port_text: a non-empty text must be one the port table knows, otherwise the check
// reports it.
template <typename E>
E port_of_text(const std::string& text) {
  if (text.empty()) return static_cast<E>(dsym_get_max_enum<E>());
  E port{};
  CUT_LATCH_CHECK(dsym_string_to_enum(text.c_str(), &port), "this->is_initialized()");
  return port;
}

// The result of the get call is not examined: if it leaves the text untouched, the caller sees an
// empty text, which port_of_text turns into the no-port value.
std::string read_text(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id) {
  std::string text;
  cga->get_string_data(atom, id, &text);
  return text;
}

// Falls back to false when the call stores nothing, so an atom without the has-latch-info
// attribute reads as having no latch information.
bool read_bool(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) {
  bool value = false;
  cga->get_bool_data(atom, id, &value);
  return value;
}

int read_enum(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) {
  int value = 0;
  cga->get_enum_data(atom, id, &value);
  return value;
}

// The input ports of a latch, in the order they are read and written.
struct INPUT_PORT_FIELD {
  CGA_STRING_DATA_ENUM id;
  DB_INPUT_PORT_TYPE (CDB_ATOM_LATCH_INFO::*get)() const;
  void (CDB_ATOM_LATCH_INFO::*set)(DB_INPUT_PORT_TYPE);
};
// A row added here is both read and written with no other change. The output port is handled apart
// because its accessors use DB_OUTPUT_PORT_TYPE.
constexpr INPUT_PORT_FIELD k_input_port_fields[] = {
    {CGA_STRING_LATCH_FEEDBACK_PORT, &CDB_ATOM_LATCH_INFO::get_latch_feedback_port,
     &CDB_ATOM_LATCH_INFO::set_latch_feedback_port},
    {CGA_STRING_LATCH_CLEAR_PORT, &CDB_ATOM_LATCH_INFO::get_latch_clear_port, &CDB_ATOM_LATCH_INFO::set_latch_clear_port},
    {CGA_STRING_LATCH_PRESET_PORT, &CDB_ATOM_LATCH_INFO::get_latch_preset_port,
     &CDB_ATOM_LATCH_INFO::set_latch_preset_port},
    {CGA_STRING_LATCH_ENABLE_PORT, &CDB_ATOM_LATCH_INFO::get_latch_enable_port,
     &CDB_ATOM_LATCH_INFO::set_latch_enable_port},
    {CGA_STRING_LATCH_ENABLE_ENABLE_PORT, &CDB_ATOM_LATCH_INFO::get_latch_enableenable_port,
     &CDB_ATOM_LATCH_INFO::set_latch_enableenable_port},
    {CGA_STRING_LATCH_TAIL_PORT, &CDB_ATOM_LATCH_INFO::get_latch_tail_port, &CDB_ATOM_LATCH_INFO::set_latch_tail_port},
    {CGA_STRING_LATCH_WRITEBACK_DATA_PORT, &CDB_ATOM_LATCH_INFO::get_latch_writeback_data_port,
     &CDB_ATOM_LATCH_INFO::set_latch_writeback_data_port},
};

const CGA_INTERFACE* interface_or_die() {
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_LATCH_CHECK(cga != nullptr, "cga != 0");
  return cga;
}

}  // namespace

boost::optional<CDB_ATOM_LATCH_INFO> cut_get_atom_latch_info(const CDB_ATOM_NODE* atom) {
  CUT_LATCH_CHECK(atom != nullptr, "atom != 0");
  const CGA_INTERFACE* cga = interface_or_die();
  if (!read_bool(cga, atom, CGA_BOOL_HAS_LATCH_INFO)) return boost::none;
  // The default object's presence mark is true: what is read here describes a latch, and writing
  // it back keeps it.
  CDB_ATOM_LATCH_INFO info;
  info.set_is_latch(read_bool(cga, atom, CGA_BOOL_IS_LATCH));
  info.set_is_latch_head(read_bool(cga, atom, CGA_BOOL_IS_LATCH_HEAD));
  info.set_is_latch_tail(read_bool(cga, atom, CGA_BOOL_IS_LATCH_TAIL));
  info.set_latch_output_port(
      port_of_text<DB_OUTPUT_PORT_TYPE>(read_text(cga, atom, CGA_STRING_LATCH_OUTPUT_PORT)));
  for (const INPUT_PORT_FIELD& field : k_input_port_fields) {
    (info.*field.set)(port_of_text<DB_INPUT_PORT_TYPE>(read_text(cga, atom, field.id)));
  }
  // The modes are cast straight from the stored number, so renumbering their enumerators would
  // change the meaning of values already on an atom.
  info.set_latch_enable_mode(
      static_cast<CDB_LATCH_ENABLE_MODE_ENUM>(read_enum(cga, atom, CGA_ENUM_LATCH_ENABLE_MODE)));
  info.set_rdb_wrb_mode(static_cast<CDB_RDB_WRB_MODE_ENUM>(read_enum(cga, atom, CGA_ENUM_RDB_WRB_MODE)));
  return info;
}

void cut_set_atom_latch_info(CDB_ATOM_NODE* atom, CDB_ATOM_LATCH_INFO info) {
  const CGA_INTERFACE* cga = interface_or_die();
  CUT_LATCH_CHECK(atom != nullptr, "atom != 0");
  // Only the flag is written in this case; the other thirteen attributes keep their old values,
  // which cut_get_atom_latch_info no longer reaches.
  if (!info.has_latch_info()) {
    CUT_LATCH_CHECK(cga->set_bool_data(atom, CGA_BOOL_HAS_LATCH_INFO, false), "success");
    return;
  }
  // Every port text is found before anything is written: a port without a text stops the write
  // with the atom unchanged.
  struct TEXT {
    CGA_STRING_DATA_ENUM id{};
    const char* text = nullptr;
  };
  // Slot 0 holds the output port and slot k + 1 the input port of table row k: with seven rows
  // there are eight slots, and the clear port of row 1 lands in slot 2.
  std::array<TEXT, 1 + std::size(k_input_port_fields)> texts;
  texts[0] = {CGA_STRING_LATCH_OUTPUT_PORT, port_text(info.get_latch_output_port())};
  for (std::size_t k = 0; k < std::size(k_input_port_fields); ++k) {
    texts[k + 1] = {k_input_port_fields[k].id, port_text((info.*k_input_port_fields[k].get)())};
  }
  for (const TEXT& t : texts) CUT_LATCH_CHECK(t.text != nullptr, "port text != 0");

  CUT_LATCH_CHECK(cga->set_bool_data(atom, CGA_BOOL_HAS_LATCH_INFO, true), "success");
  CUT_LATCH_CHECK(cga->set_bool_data(atom, CGA_BOOL_IS_LATCH, info.is_latch()), "success");
  CUT_LATCH_CHECK(cga->set_bool_data(atom, CGA_BOOL_IS_LATCH_HEAD, info.is_latch_head()), "success");
  CUT_LATCH_CHECK(cga->set_bool_data(atom, CGA_BOOL_IS_LATCH_TAIL, info.is_latch_tail()), "success");
  for (const TEXT& t : texts) CUT_LATCH_CHECK(cga->set_string_data(atom, t.id, t.text), "success");
  CUT_LATCH_CHECK(cga->set_enum_data(atom, CGA_ENUM_LATCH_ENABLE_MODE, info.get_latch_enable_mode()), "success");
  CUT_LATCH_CHECK(cga->set_enum_data(atom, CGA_ENUM_RDB_WRB_MODE, info.get_rdb_wrb_mode()), "success");
}

// A default object carries a true flag, so it has to be cleared first; otherwise the call would
// write a default latch instead of removing one.
void cut_delete_atom_latch_info(CDB_ATOM_NODE* atom) {
  CDB_ATOM_LATCH_INFO info;
  info.set_has_latch_info(false);
  cut_set_atom_latch_info(atom, info);
}
