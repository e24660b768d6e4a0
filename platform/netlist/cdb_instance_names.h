// Instance names of atoms: the names of the design's name space (the name hierarchy's tree) that
// the atoms of a netlist hierarchy are named by.
#pragma once

// Overview
//   The name hierarchy lies in a layer above the netlist, so the netlist reaches it through a table
//   of operations that the hierarchy installs (every name manager installs it when it is made). A
//   root netlist is named in a name space by CDB_ATOM_NETLIST::set_namespace: from then on every
//   atom of it and of the netlists below it has the instance name of its text, made when missing:
//   an atom of the root netlist is named below the name space's root, an atom of a child netlist
//   below its blackbox's instance name, and a text "a|b|c" is the path of names a, b, c, so atoms
//   of one hierarchy share the names of their common prefix. The atom factory names new atoms, and
//   renaming an atom renames it in the tree.
//
//   What the atom keeps is the name's id, in one array of its id space (four bytes per atom, no
//   allocation per atom). The texts stay with the atoms as well, so a netlist that no name space
//   names (a netlist read or built on its own) keeps working unchanged, and the snapshot file keeps
//   instance names as these texts: reading a snapshot into a design names its atoms again, also
//   for files written before atoms had instance names.
//
//   A text the tree refuses (empty, holding a control character, an empty segment between "|")
//   leaves the atom without an instance name (id 0).
//
//   An atom made beside another (a complement pad, a second buffer, a virtual IO cell) is given a
//   name of the tree first and then placed by CDB_ATOM_NODE::set_hierarchy: its text becomes the
//   name's path below its netlist's part of the tree, so the walks, the lookups by path and a
//   snapshot read back all answer the name it was given.

#include <string>
#include <string_view>

class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;

namespace platform {

struct CDB_INSTANCE_NAME_OPS {
  // The id of the name `text` ("|"-separated) below the name with id `parent` (0: the name space's
  // root), made when missing; 0 when the tree refuses the text.
  unsigned (*name_path)(HDB_NAMESPACE* ns, unsigned parent, std::string_view text);
  // Brackets around naming many atoms at once (the name space may then do some work once at the end).
  void (*begin_batch)(HDB_NAMESPACE* ns);
  void (*end_batch)(HDB_NAMESPACE* ns);
  // The name of the name space with that id, or null.
  HDB_INSTANCE_NAME* (*name_of)(const HDB_NAMESPACE* ns, unsigned id);
  // The id of a name (0 for null), and its name space.
  unsigned (*id_of)(const HDB_INSTANCE_NAME* name);
  HDB_NAMESPACE* (*namespace_of)(const HDB_INSTANCE_NAME* name);
  // The "|"-separated leaves from below the name with id `above` (0: the name space's root) down
  // to the name with id `id`, into *out; false when `id` is not strictly below `above`.
  bool (*path_below)(const HDB_NAMESPACE* ns, unsigned above, unsigned id, std::string* out);
};

// Installs the operations (the name hierarchy does); null until then.
void cdb_install_instance_name_ops(const CDB_INSTANCE_NAME_OPS* ops);
const CDB_INSTANCE_NAME_OPS* cdb_instance_name_ops();

}  // namespace platform
