// Enum parameters of dynamic atoms, and the test for atoms whose parameters are all dynamic.
#include <algorithm>

#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/netlist/cdb_atom_node.h"

bool CDB_ATOM_NODE::is_pure_dynamic() const {
  return is_dynamic() && CDB_ATOM_DEFINITIONS::get_instance()->is_pure_dynamic(get_atom_type());
}

namespace {

// Binary search, so the list must be sorted by name. The result is the entry or, when the name is
// absent, the place where it belongs.
template <class LIST>
auto find_param(LIST& params, CGA_PARAM_SYMBOL name) {
  return std::lower_bound(params.begin(), params.end(), name,
                          [](const auto& entry, CGA_PARAM_SYMBOL key) { return entry.first < key; });
}

}  // namespace

CGA_ENUM_VALUE_SYMBOL CDB_ATOM_DYNAMIC::get_enum_parameter_value(CGA_PARAM_SYMBOL name) const {
  const auto it = find_param(m_enum_params, name);
  // The search may stop at the next larger name, so the name itself has to be compared.
  return it != m_enum_params.end() && it->first == name ? it->second : CGA_ENUM_VALUE_SYMBOL();
}

void CDB_ATOM_DYNAMIC::set_enum_parameter_value(CGA_PARAM_SYMBOL name, CGA_ENUM_VALUE_SYMBOL value) {
  if (name.is_null()) return;
  const auto it = find_param(m_enum_params, name);
  const bool present = it != m_enum_params.end() && it->first == name;
  // A null value means removal, so no entry with a null value is stored here.
  if (value.is_null()) {
    if (present) m_enum_params.erase(it);
  } else if (present) {
    it->second = value;
  } else {
    // Inserting at the found position keeps the order that find_param relies on.
    m_enum_params.insert(it, {name, value});
  }
}
