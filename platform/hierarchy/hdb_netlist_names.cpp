// The name hierarchy's answers to the netlist's instance-name operations (cdb_instance_names.h).
#include "platform/hierarchy/hdb_netlist_names.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_instance_names.h"

namespace platform {

namespace {

// Each segment of the text is a name of its own, so atoms of one hierarchy share the names of their
// prefix.
unsigned name_path(HDB_NAMESPACE* ns, unsigned parent, std::string_view text) {
  // A parent id of 0 stands for the name the name space is rooted at; other ids are looked up
  // among its names.
  HDB_INSTANCE_NAME* at = parent == 0 ? ns->get_rooted_at() : ns->get_instance_name(parent);
  HDB_INSTANCE_NAME* name = ns->make_path(at, text);
  return name != nullptr ? name->get_id() : 0;
}

void begin_batch(HDB_NAMESPACE* ns) { ns->begin_name_batch(); }
void end_batch(HDB_NAMESPACE* ns) { ns->end_name_batch(); }

HDB_INSTANCE_NAME* name_of(const HDB_NAMESPACE* ns, unsigned id) {
  return ns != nullptr ? ns->get_instance_name(id) : nullptr;
}

unsigned id_of(const HDB_INSTANCE_NAME* name) { return name != nullptr ? name->get_id() : 0; }

HDB_NAMESPACE* namespace_of(const HDB_INSTANCE_NAME* name) { return name != nullptr ? name->get_namespace() : nullptr; }

bool path_below(const HDB_NAMESPACE* ns, unsigned above, unsigned id, std::string* out) {
  // An above of 0 means the root here too, as in name_path.
  const HDB_INSTANCE_NAME* top = above == 0 ? ns->get_rooted_at() : ns->get_instance_name(above);
  const HDB_INSTANCE_NAME* name = ns->get_instance_name(id);
  if (top == nullptr || name == nullptr) return false;
  std::vector<const std::string*> leaves;
  // The walk climbs from the name towards the root and collects leaf names. Running off the top
  // means id does not lie below above, and an empty list means both are the same name; either way
  // the result is false and *out keeps its old text.
  for (; name != nullptr && name != top; name = name->get_parent()) leaves.push_back(&name->get_name());
  if (name == nullptr || leaves.empty()) return false;
  out->clear();
  // The leaves were gathered bottom up, so they are joined in reverse: for b inside a inside top,
  // the list holds b, a and the text becomes "a|b".
  for (auto it = leaves.rbegin(); it != leaves.rend(); ++it) {
    if (!out->empty()) out->push_back('|');
    out->append(**it);
  }
  return true;
}

constexpr CDB_INSTANCE_NAME_OPS k_ops{name_path, begin_batch, end_batch, name_of, id_of, namespace_of, path_below};

}  // namespace

void hdb_install_netlist_name_ops() { cdb_install_instance_name_ops(&k_ops); }

}  // namespace platform
