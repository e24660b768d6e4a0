// CDB_ATOM_LATCH_INFO: defaults and the debug dump.
#include "platform/netlist/cdb_atom_latch_info.h"

#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/messages/msg_debug.h"

// Sets a new latch description to its defaults, renders it as one line of debug text, and checks
// the texts kept in the latch port attributes. The constructor fills just the eight port members,
// since the in-class initializers cover the rest; each starts at its enum's maximum, which
// port_text prints as "(none)". dump() prints what to_string() builds. The two functions in the
// platform namespace work on attribute ids and texts and share no state with the class.
CDB_ATOM_LATCH_INFO::CDB_ATOM_LATCH_INFO()
    : m_output(no_output_port()),
      m_feedback(no_input_port()),
      m_clear(no_input_port()),
      m_preset(no_input_port()),
      m_enable(no_input_port()),
      m_enableenable(no_input_port()),
      m_tail(no_input_port()),
      m_writeback_data(no_input_port()) {}

namespace {

// "(none)" for the no-port value, else the port's name or number.
template <typename E>
std::string port_text(E port) {
  // Tested before the lookup because the enum's maximum marks the absence of a port and is not one
  // of the ports.
  if (static_cast<unsigned>(port) == dsym_get_max_enum<E>()) return "(none)";
  return dsym_enum_text(port, ENUM_STRING_REP_NAME);
}

}  // namespace

std::string CDB_ATOM_LATCH_INFO::to_string() const {
  std::string text = "latch info:";
  text += m_present ? " present" : " absent";
  text += std::string(" latch=") + (m_is_latch ? "1" : "0");
  text += std::string(" head=") + (m_is_head ? "1" : "0");
  text += std::string(" tail=") + (m_is_tail ? "1" : "0");
  text += " output=" + port_text(m_output);
  text += " feedback=" + port_text(m_feedback);
  text += " clear=" + port_text(m_clear);
  text += " preset=" + port_text(m_preset);
  text += " enable=" + port_text(m_enable);
  text += " enableenable=" + port_text(m_enableenable);
  text += " tail_port=" + port_text(m_tail);
  text += " writeback_data=" + port_text(m_writeback_data);
  // Both modes print as numbers, so the writeback mode shows as "rdb_wrb_mode=2".
  text += " enable_mode=" + std::to_string(static_cast<int>(m_enable_mode));
  text += " rdb_wrb_mode=" + std::to_string(static_cast<int>(m_wrb_mode));
  return text;
}

void CDB_ATOM_LATCH_INFO::dump() const {
  msg_local_debug("CDB", 2, "%s", to_string().c_str());
}

namespace platform {

namespace {

bool is_latch_port_attribute(int string_id) {
  switch (string_id) {
    case CGA_STRING_LATCH_OUTPUT_PORT:
    case CGA_STRING_LATCH_FEEDBACK_PORT:
    case CGA_STRING_LATCH_CLEAR_PORT:
    case CGA_STRING_LATCH_PRESET_PORT:
    case CGA_STRING_LATCH_ENABLE_PORT:
    case CGA_STRING_LATCH_ENABLE_ENABLE_PORT:
    case CGA_STRING_LATCH_TAIL_PORT:
    case CGA_STRING_LATCH_WRITEBACK_DATA_PORT:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool cdb_latch_port_text_is_valid(int string_id, std::string_view text) {
  if (!is_latch_port_attribute(string_id) || text.empty()) return true;
  // Only the bytes before a NUL are looked up, as the latch information's reader does.
  const std::string name(text.substr(0, text.find('\0')));
  // Output ports have an enum of their own, so the id decides which table the name is looked up
  // in; `port` merely receives the result.
  if (string_id == CGA_STRING_LATCH_OUTPUT_PORT) {
    DB_OUTPUT_PORT_TYPE port{};
    return dsym_string_to_enum(name.c_str(), &port);
  }
  DB_INPUT_PORT_TYPE port{};
  return dsym_string_to_enum(name.c_str(), &port);
}

// An id that is no latch port attribute also yields "input port", so the answer means something
// just for the eight port ids.
const char* cdb_latch_port_direction(int string_id) {
  return string_id == CGA_STRING_LATCH_OUTPUT_PORT ? "output port" : "input port";
}

}  // namespace platform
