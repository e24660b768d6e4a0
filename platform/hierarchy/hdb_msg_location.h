// Message locations of atoms and output terms: the instance name that stands for the object, as a
// node of the message's generic location, and the name's own place in the design's sources.
#pragma once

// Overview
//   cdb_add_msg_location(msg, atom, false) is how every check attaches "this atom" to a finding:
//   - the object is located by its instance name: an atom by its preferred output term's instance
//     name when that term has one, else by its own; an output term by its own, else by its atom's.
//     An atom of a netlist that no name space names is found by its path in the current name
//     manager's name space;
//   - the node holds the instance name's id (0 when the object has none), never an atom id;
//   - all objects of one message gather in one generic location, whose text (the message's source
//     text for it) names every node, so two atoms give one location with two nodes;
//   - a name with a source file adds a text location (file:line:0) before the generic one.
//   The message stays the caller's.

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;
class MSG_POST;

// Attaches the atom's location to the message. The flag is not used (callers pass false). A null
// message or atom is an internal error.
void cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_NODE* atom, bool unused);

namespace platform {

// The instance name of the atom itself: the one its netlist's name space gives it, else the name
// of its path in the current name manager's name space; null when neither has one.
HDB_INSTANCE_NAME* hdb_atom_instance_name(const CDB_ATOM_NODE* atom);

// The instance name a message locates the object by (see the overview); null when none.
HDB_INSTANCE_NAME* hdb_msg_location_name(const CDB_ATOM_NODE* atom);
HDB_INSTANCE_NAME* hdb_msg_location_name(const CDB_ATOM_OTERM* oterm);

// Attaches the location of a design object named `name` (may be null: a node with id 0).
void hdb_add_msg_location(MSG_POST* msg, HDB_INSTANCE_NAME* name);
// The output term's location; a null message or term is an internal error.
void hdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_OTERM* oterm);

}  // namespace platform
