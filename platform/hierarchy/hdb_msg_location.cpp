// Message locations of atoms and output terms by their instance names.
#include "platform/hierarchy/hdb_msg_location.h"

#include <memory>
#include <string>

#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_location.h"
#include "platform/messages/msg_post.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

void cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_NODE* atom, bool /*unused*/) {
  KORVAN_ASSERT_MODULE(msg != 0, "CDB");
  KORVAN_ASSERT_MODULE(atom != 0, "CDB");
  platform::hdb_add_msg_location(msg, platform::hdb_msg_location_name(atom));
}

namespace platform {

HDB_INSTANCE_NAME* hdb_atom_instance_name(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return nullptr;
  if (atom->get_parent_netlist()->get_namespace() != nullptr) return atom->get_instance_name();
  // A netlist read or built on its own: the name of the atom's path in the current compile.
  HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
  HDB_NAMESPACE* ns = mgr != nullptr ? mgr->get_cap_inst() : nullptr;
  if (ns == nullptr) return nullptr;
  const std::string path = atom->get_string_hpath();
  return path.empty() ? nullptr : ns->find_name(path);
}

HDB_INSTANCE_NAME* hdb_msg_location_name(const CDB_ATOM_NODE* atom) {
  if (atom == nullptr) return nullptr;
  const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
  if (preferred != nullptr && preferred->get_instance_name() != nullptr)
    return preferred->get_instance_name();
  return hdb_atom_instance_name(atom);
}

HDB_INSTANCE_NAME* hdb_msg_location_name(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return nullptr;
  if (HDB_INSTANCE_NAME* name = oterm->get_instance_name()) return name;
  return hdb_msg_location_name(oterm->get_my_node());
}

void hdb_add_msg_location(MSG_POST* msg, HDB_INSTANCE_NAME* name) {
  KORVAN_ASSERT_MODULE(msg != 0, "CDB");
  if (name != nullptr && !name->get_source_file().empty()) {
    MSG_TEXT_LOCATION_SCHEMA source(name->get_source_file(), name->get_source_line(), 0);
    msg->add_location(source.get_unmodified_source().get_string(), &source, "", "");
  }
  const unsigned id = name != nullptr ? name->get_id() : 0u;
  // The last generic location gathers the node, should the message already hold several.
  MSG_LOCATION* generic = nullptr;
  for (auto it = msg->begin_location(); it != msg->end_location(); ++it) {
    if (it->get_schema() != nullptr && it->get_schema()->get_location_type() == MSG_LOCATION_GENERIC) {
      generic = &*it;
    }
  }
  if (generic != nullptr) {
    MSG_GEN_LOCATION_SCHEMA* schema = generic->get_schema()->cast_to_gen();
    schema->add_object(std::make_unique<MSG_GEN_LOC_NODE>(id, 0).release());
    // The posted line shows the location's text, so it must name every node, not only the first.
    generic->source_text = schema->get_unmodified_source().get_string();
    return;
  }
  MSG_GEN_LOCATION_SCHEMA schema;
  schema.add_object(std::make_unique<MSG_GEN_LOC_NODE>(id, 0).release());
  msg->add_location(schema.get_unmodified_source().get_string(), &schema, "", "");
}

void hdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_OTERM* oterm) {
  KORVAN_ASSERT_MODULE(msg != 0, "CDB");
  KORVAN_ASSERT_MODULE(oterm != 0, "CDB");
  hdb_add_msg_location(msg, hdb_msg_location_name(oterm));
}

}  // namespace platform
