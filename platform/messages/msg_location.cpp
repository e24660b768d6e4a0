// Location schemas of messages.
#include "platform/messages/msg_location.h"

// Renders message locations as text and makes copies of them through their base types. A text
// location reads file:line:column, such as "top.v:12:5", while the other two schemas join their
// entries with a comma and a blank, giving an empty identifier when they have none.
MSG_IDENTIFIER MSG_TEXT_LOCATION_SCHEMA::get_unmodified_source() const {
  return MSG_IDENTIFIER(m_file + ":" + std::to_string(m_line) + ":" + std::to_string(m_column));
}

std::unique_ptr<MSG_LOCATION_SCHEMA> MSG_TEXT_LOCATION_SCHEMA::clone() const {
  return std::make_unique<MSG_TEXT_LOCATION_SCHEMA>(*this);
}

MSG_IDENTIFIER MSG_ASE_LOCATION_SCHEMA::get_unmodified_source() const {
  std::string text;
  for (const auto& [name, id] : m_names) {
    if (!text.empty()) text += ", ";
    // The entries (a, 1) and (b, 2) give "a#1, b#2".
    text += name + "#" + std::to_string(id);
  }
  return MSG_IDENTIFIER(text);
}

std::unique_ptr<MSG_LOCATION_SCHEMA> MSG_ASE_LOCATION_SCHEMA::clone() const {
  return std::make_unique<MSG_ASE_LOCATION_SCHEMA>(*this);
}

std::unique_ptr<MSG_GEN_LOC_OBJ> MSG_GEN_LOC_NODE::clone() const {
  return std::make_unique<MSG_GEN_LOC_NODE>(*this);
}

std::string MSG_GEN_LOC_NODE::to_string() const {
  return "node " + std::to_string(m_id) + ":" + std::to_string(m_attribute);
}

MSG_GEN_LOCATION_SCHEMA::MSG_GEN_LOCATION_SCHEMA(const MSG_GEN_LOCATION_SCHEMA& other) {
  m_objects.reserve(other.m_objects.size());
  // Copies each object through its own clone, which keeps its concrete type and leaves the two
  // schemas sharing none. No entry may be null.
  for (const auto& object : other.m_objects) m_objects.push_back(object->clone());
}

MSG_IDENTIFIER MSG_GEN_LOCATION_SCHEMA::get_unmodified_source() const {
  std::string text;
  for (const auto& object : m_objects) {
    if (!text.empty()) text += ", ";
    text += object->to_string();
  }
  return MSG_IDENTIFIER(text);
}

std::unique_ptr<MSG_LOCATION_SCHEMA> MSG_GEN_LOCATION_SCHEMA::clone() const {
  // Relies on the copy constructor above for the deep copy.
  return std::make_unique<MSG_GEN_LOCATION_SCHEMA>(*this);
}
