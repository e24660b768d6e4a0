// The name hierarchy's answers to the netlist's instance-name operations (cdb_instance_names.h).
#include "platform/hierarchy/hdb_netlist_names.h"

#include <string>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_instance_names.h"

namespace platform {

namespace {

unsigned name_path(HDB_NAMESPACE* ns, unsigned parent, const std::string& text) {
  HDB_INSTANCE_NAME* at = parent == 0 ? ns->get_rooted_at() : ns->get_instance_name(parent);
  if (at == nullptr || text.empty()) return 0;
  // Each segment is a name of its own, so atoms of one hierarchy share the names of their prefix.
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    at = HDB_INSTANCE_NAME::create_name(at, text.substr(start, bar == std::string::npos ? bar : bar - start));
    if (at == nullptr) return 0;
    if (bar == std::string::npos) return at->get_id();
    start = bar + 1;
  }
}

HDB_INSTANCE_NAME* name_of(const HDB_NAMESPACE* ns, unsigned id) {
  return ns != nullptr ? ns->get_instance_name(id) : nullptr;
}

unsigned id_of(const HDB_INSTANCE_NAME* name) { return name != nullptr ? name->get_id() : 0; }

HDB_NAMESPACE* namespace_of(const HDB_INSTANCE_NAME* name) { return name != nullptr ? name->get_namespace() : nullptr; }

constexpr CDB_INSTANCE_NAME_OPS k_ops{name_path, name_of, id_of, namespace_of};

}  // namespace

void hdb_install_netlist_name_ops() { cdb_install_instance_name_ops(&k_ops); }

}  // namespace platform
