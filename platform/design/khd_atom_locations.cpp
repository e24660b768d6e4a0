// The location assignments of an atom. The atom model sits below the name hierarchy, so this member
// of CDB_ATOM_NODE lives with the design database, which has both.
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

void CDB_ATOM_NODE::get_all_location_opt(std::vector<HDB_LOCATION_OPTION*>* options) const {
  KORVAN_ASSERT_MODULE_TEXT(options != nullptr, "CDB", "options != nullptr");
  options->clear();
  const HDB_NAMESPACE* ns = get_parent_netlist()->get_namespace();
  if (ns == nullptr) return;
  const HDB_INSTANCE_NAME* name = ns->find_name(get_string_hpath());
  if (name == nullptr) return;
  for (HDB_STRING_OPTION* option : HDB_STRING_OPTION::get_all_options(name, ACF_VAR_LOCATION, false)) {
    options->push_back(static_cast<HDB_LOCATION_OPTION*>(option));
  }
}
