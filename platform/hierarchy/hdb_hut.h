// The name hierarchy's answers to HUT_UTIL (platform/messages/msg_instance.h): which instance names
// are valid, their paths, entities, libraries and source locations, and which messages are switched
// off for an instance.
#pragma once

// Overview
//   A name argument is valid when it holds a non-null `const HDB_INSTANCE_NAME*` of the tree (not a
//   wildcard name). Design objects of other kinds get "no" from every hook.
//   A message id is disabled for a name when an assignment of MESSAGE_DISABLE with that id as value
//   sits on the name, on one of its ancestors, or globally (no source; any target form):
//     set_instance_assignment -name MESSAGE_DISABLE -to core|fifo 15610
//   The path given to messages is the entity path (format 3 of get_short_hpath); the source line is
//   the decimal line number, empty when unknown.
//
// The hooks are installed by every HDB_NAME_MGR constructor (installing again is harmless); they read
// only the names handed to them, so they stay correct whichever manager made the name.

namespace platform {

// Installs the hierarchy's HUT hooks.
void hdb_install_hut_hooks();

}  // namespace platform
