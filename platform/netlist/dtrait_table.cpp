// The process's table of trait definitions.
#include "platform/netlist/dtrait_table.h"

#include "platform/messages/msg_internal_error.h"

namespace DTRAIT {

std::optional<DEFINITION_RECORD> TRAIT_TABLE::find_definition(const KTL::CTTI::TYPE_INFO& type,
                                                              const DCL_TRAIT_NAME& name) const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_definitions.find({&type, name});
  if (it == m_definitions.end()) return std::nullopt;
  return it->second;
}

size_t TRAIT_TABLE::size() const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_definitions.size();
}

std::pair<DEFINITION_RECORD, bool> TRAIT_TABLE::find_or_create(const KTL::CTTI::TYPE_INFO& type,
                                                               const DCL_TRAIT_NAME& name, int value_kind,
                                                               DEFINITION_ATTRIBUTES attributes) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  const auto [it, made] = m_definitions.try_emplace(
      {&type, name}, DEFINITION_RECORD{static_cast<int>(m_definitions.size()), &type, value_kind, attributes});
  if (!made && it->second.value_kind != value_kind) {
    MSG_INTERNAL_ERROR::report("value kind", "DTRAIT", "dtrait_table", __LINE__);
  }
  return {it->second, made};
}

TRAIT_TABLE& GLOBAL_TRAIT_TABLE_ACCESSOR::get() {
  static TRAIT_TABLE table;
  return table;
}

}  // namespace DTRAIT
