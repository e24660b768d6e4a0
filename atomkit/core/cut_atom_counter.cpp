// Device elements of WYSIWYG types and the per-element atom counter.
#include "cut_atom_counter.h"

#include "atomkit/core/cut_load.h"

#include <string>

#include "cut_msgr.h"
#include "platform/base/gen_helpers.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/symbols/ksym.h"

namespace {

// The element name of every static WYSIWYG type, from the primitive table; "GENERIC" marks the
// entries that take the generic element directly.
constexpr const char* k_wys_element_names[] = {
#define WYS_PRIMITIVE(identifier, name, element, port_map) #element,
#include "platform/catalog/wys_primitives.def"
#undef WYS_PRIMITIVE
};
constexpr size_t k_static_wys_types = std::size(k_wys_element_names);
// The table is indexed by the type number, so a primitive list that grows or shrinks without the
// array type being resized stops the build here instead of shifting or truncating entries.
static_assert(k_static_wys_types == std::tuple_size_v<CUT_WYS_TYPE_DEV_ELEMENTS>, "one entry per static type");

}  // namespace

// Resolves each static type's element once, in primitive table order, so that a type's number is
// its index in the result.
CUT_WYS_TYPE_DEV_ELEMENTS cut_build_wys_type_dev_elements() {
  CUT_WYS_TYPE_DEV_ELEMENTS table{};
  for (size_t type = 0; type < k_static_wys_types; ++type) {
    const std::string name = k_wys_element_names[type];
    // "GENERIC" skips the symbol search. A name the search cannot resolve also ends as the generic
    // element, so no entry is left invalid.
    table[type] = name == "GENERIC" ? dsym_get_generic_dev_element_enum()
                                    : cut_get_dev_element_enum_by_name(name.c_str());
  }
  return table;
}

DEV_ELEMENT_ENUM cut_get_dev_element_enum_by_name(const char* name) {
  // Works on an upper-case copy, which makes the search independent of the caller's spelling, and
  // turns a null name into an empty one.
  std::string upper = name ? name : "";
  gen_toupper(upper);
  // The namespace symbol is fetched on the first call and reused by later ones.
  static const KSYM element_namespace = KSYM::use_namespace(DEV_LOCATION_ELEMENT_NAMESPACE::name());
  const KSYM symbol = KSYM::get(element_namespace, upper.c_str());
  if (symbol.is_null()) return dsym_get_generic_dev_element_enum();
  // Guards the dereference further down: a symbol outside the element namespace is reported as an
  // internal error and must not get past this block.
  const auto scoped = KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>::from_symbol(symbol);
  if (!scoped) {
    const std::string text = "Symbol " + symbol.get_full_name() + " does not belong to namespace " +
                             DEV_LOCATION_ELEMENT_NAMESPACE::name();
    MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_atom_counter", __LINE__);
  }
  const DEV_ELEMENT_ENUM element = dsym_symbol_to_enum(*scoped);
  return element == DEV_ELEMENT_INVALID ? dsym_get_generic_dev_element_enum() : element;
}

std::vector<DEV_ELEMENT_ENUM> cut_get_dev_elements_of_wys_type(CVE_DODIWYG_TYPE type) {
  const int atom_type = static_cast<int>(type);
  // Static types are answered from the prebuilt table; the lower bound has to be tested before the
  // cast to size_t, which would turn -1 into a huge number.
  if (atom_type >= 0 && static_cast<size_t>(atom_type) < k_static_wys_types)
    return {cut_wys_type_dev_elements()[atom_type]};
  // A netlist file may give an atom any primitive number: one that no registered primitive has
  // occupies no element of its own, as a primitive of the generic element.
  if (!cut_is_known_wys_type(type)) return {dsym_get_generic_dev_element_enum()};
  const CDB_ATOM_DEFINITION* def =
      CDB_ATOM_DEFINITIONS::get_instance()->get_definition(platform::wys_dynamic_atom_type(type));
  return {cut_get_dev_element_enum_by_name(def->get_dev_element())};
}

// Numbers below zero or at the maximum and above are unknown, and static ones are known. Those in
// between count only if the definitions list them as purely dynamic.
bool cut_is_known_wys_type(CVE_DODIWYG_TYPE type) {
  const int atom_type = static_cast<int>(type);
  if (atom_type < 0 || atom_type >= static_cast<int>(dsym_get_max_cve_dodiwyg_type())) return false;
  if (static_cast<size_t>(atom_type) < k_static_wys_types) return true;
  return CDB_ATOM_DEFINITIONS::get_instance()->is_pure_dynamic(platform::wys_dynamic_atom_type(type));
}

// The generic element's number is used as the size, so there is a slot for each element numbered
// below it and none for the generic one.
CUT_ATOM_COUNTER::CUT_ATOM_COUNTER() : m_counts(dsym_get_generic_dev_element_enum(), 0) {}

void CUT_ATOM_COUNTER::count_used_resources(CDB_ATOM_NETLIST* netlist) {
  KORVAN_ASSERT_MODULE(netlist, "CUT");
  // Starts from zero again, so a second call replaces the earlier counts instead of adding to
  // them.
  m_counts.assign(dsym_get_generic_dev_element_enum(), 0);
  for (auto iter = netlist->begin_node_list(CDB_TRAVERSE::FLATTEN), end = netlist->end_node_list(); iter != end;
       ++iter) {
    KORVAN_ASSERT_MODULE((*iter), "CUT");
    const CVE_DODIWYG_TYPE type = (*iter)->get_wysiwyg_type();
    if (!cut_is_known_wys_type(type)) {
      // Posts a message but does not stop the count: the atom then resolves to the generic
      // element, which adds nothing below.
      cut_post_atom_not_supported(*iter, "its WYSIWYG primitive " + std::to_string(static_cast<int>(type)) +
                                             " is none the resource count knows, so it occupies no device element");
    }
    update_element_count_for(cut_get_dev_elements_of_wys_type(type));
  }
  m_counted = true;
}

int CUT_ATOM_COUNTER::get_count_of(DEV_ELEMENT_ENUM elem_enum) const {
  // The generic element is outside the accepted range because it has no slot.
  KORVAN_ASSERT_MODULE(elem_enum > DEV_ELEMENT_INVALID && elem_enum < dsym_get_generic_dev_element_enum(), "CUT");
  if (!m_counted) MSG_INTERNAL_ERROR::report("Must count_used_resources first!", "CUT", "cut_atom_counter", __LINE__);
  return m_counts[elem_enum];
}

void CUT_ATOM_COUNTER::update_element_count_for(const std::vector<DEV_ELEMENT_ENUM>& elements) {
  for (DEV_ELEMENT_ENUM element : elements) {
    // Drops the generic element silently. If its number were 40, the vector would hold slots 0 to
    // 39 and 40 would fail the upper test.
    if (element > DEV_ELEMENT_INVALID && element < static_cast<int>(m_counts.size())) ++m_counts[element];
  }
}
