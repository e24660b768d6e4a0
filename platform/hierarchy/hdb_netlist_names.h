// The name hierarchy's answers to the netlist's instance-name operations (cdb_instance_names.h):
// atoms of a netlist named in a name space get names of its tree. Installed by every HDB_NAME_MGR
// constructor (installing again is harmless).
#pragma once

namespace platform {

void hdb_install_netlist_name_ops();

}  // namespace platform
