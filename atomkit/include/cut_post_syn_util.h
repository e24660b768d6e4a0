// Post-synthesis passes that a compilation stage runs on an atom netlist it owns.
// atomkit area: passes
#pragma once

#include <list>
#include <set>
#include <string>

#include <boost/optional.hpp>

#include "platform/catalog/db_port_types.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CMP_FACADE;
class HDB_INSTANCE_NAME;
class MSG_POST;

// Whole-netlist legality
// Checks every atom of `netlist` (descending into blackbox child netlists, passing over the atoms
// whose parent netlist is in `netlists_to_skip`) with the atom legality checker, every carry chain
// once, and the checked RAM atoms for duplicate logical RAM names. True when all of that passed.
// `*non_wysiwyg_failure` (when not null) tells whether a failing atom was neither a WYSIWYG atom nor
// an IO pad. `post_fit_only` checks only atoms marked post-fit and skips the RAM name check; `quiet`
// keeps the checker's errors unposted. Findings are posted as messages; the netlist is not changed.
bool cut_legality_check_atom_netlist(DEV_FAMILY_ENUM family, boost::optional<int> message_limit,
                                     CDB_ATOM_NETLIST* netlist, bool* non_wysiwyg_failure, bool post_fit_only,
                                     bool quiet, std::set<const CDB_ATOM_NETLIST*> netlists_to_skip);

// Results report, unused pins, JTAG flags
//
//   cut_report_results(netlist, family, true) counts the netlist's resources and posts
//   ICUT_CUT_TM_SUMMARY ("Implemented %1!d! device resources after synthesis - the final resource
//   count might be different") with one sub-message per resource kind (input and output pins
//   always, the others when counted), and WCUT_CUT_UNNECESSARY_INPUT_PIN_HDR with one sub-warning
//   per input pin that drives nothing. In regression-test mode it writes the keys
//   "SCL_RESOURCE_USED", "POST_SYN_RESOURCE_USE", "POST_SYN_LCELL_USE" and "POST_SYN_FF_USE" of the
//   "General Section" that the store holds as "ON" (any letter case). The netlist is not changed.
//   Pad-only questions (the negative-transceiver-pin and reserved-pin properties) are asked only of
//   IO pads; an input pin that is no pad is judged by its own fan-out.
//   cut_remove_unused_pins deletes the input pins that drive nothing; cut_flag_jtag_pins_as_reserved_pin
//   gives every JTAG pin the reserved-pin kind 4. Neither posts a message.
// Failed internal conditions report MSG_INTERNAL_ERROR (module "CUT", source "cut_post_syn_util").

// The third argument must be true ("mgr").
void cut_report_results(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, bool enabled);
// Appends the warning "No output dependent on input pin" for the pin named `name` to the list (the
// caller owns it), unless the id is disabled for that design instance.
void cut_add_unnecessary_pin_warning(std::list<MSG_POST*>* list, HDB_INSTANCE_NAME* name);
// Whether a combinational cell's only use is one register's data input.
bool cut_lcell_only_feeds_register(CDB_ATOM_NODE* atom);
// Whether the register uses the control input `port`: present, connected and not tied to its
// inactive constant (VCC when inactive_is_vcc, else GND).
bool cut_ff_uses_ctrl_signal(CDB_ATOM_NODE* reg, DB_INPUT_PORT_TYPE port, bool inactive_is_vcc);
// The three statistics texts of the regression store (resource use, logic-cell use, register use).
void cut_collect_post_syn_statistics(CDB_ATOM_NETLIST* netlist, std::string* resource_use, std::string* lcell_use,
                                     std::string* ff_use);
// Writes `value` under `key` of the regression store's "General Section".
void cut_tst_set_general_value(const std::string& key, const std::string& value);
// Deletes every input pin none of whose outputs has fan-out ("atom_netlist != 0").
void cut_remove_unused_pins(CDB_ATOM_NETLIST* atom_netlist);
// Marks every JTAG pin of the netlist reserved, with kind 4; the facade gives the family.
void cut_flag_jtag_pins_as_reserved_pin(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist);

// Unique atom names
//
//   cut_sanity_check_atom_names(netlist) leaves no instance name on two atoms of the FLATTEN walk,
//   and no output-term name that belongs to another atom or to an earlier output term of its own
//   atom (the first output term may share its atom's name). Names are compared as name objects. An
//   offending atom or term gets cut_get_unique_synthesized_name(old name, "d"). Only names change;
//   the debug channel ("CUT", level 2) tells how many. Switches: "scl_paranoid" (every call) explains
//   each new name; "scl_dont_sanity_check_all_names" (first call) looks only at terms with fan-out.
//
//   cut_get_unique_synthesized_name(iname, ext) hands out the synthesized name of `iname` with
//   extension `ext` (beside it: "a|q" and "d" give "a|qd"), then those with "ext_1", "ext_2", ...: a
//   new name (marked registered), or an existing one that is marked registered (flag 1, reusable). A process-wide table keeps the next number per base name (short path), so calls must
//   not overlap. Null arguments are internal errors ("iname!=0", "ext!=0").
void cut_sanity_check_atom_names(CDB_ATOM_NETLIST* netlist);
HDB_INSTANCE_NAME* cut_get_unique_synthesized_name(HDB_INSTANCE_NAME* iname, const char* ext);

// Programmable inversions and wire cells
//
//   cut_fix_programmable_inverts(facade, netlist, companion, dk) makes every input that carries an
//   inversion or a constant its port cannot realise (db_port_caps.def) read the same value from a new
//   combinational cell: one wire or inverter cell per source, one VCC and one GND cell per phase for
//   constants. Afterwards each such input has no inversion and the same logical value as before. The
//   phases: inverted inputs, VCC ties the port cannot take, VCC on "inverta", VCC on LUT data and
//   logic-module inputs. Cells are named "<source>_wirecell" (or after the destination) and
//   "~KORVAN_CREATED_VCC" / "~KORVAN_CREATED_GND" with extension "I", through
//   cut_get_unique_synthesized_name. Sinks of one source are handled in a fixed order (unnamed
//   sources first, then by source path, then by first appearance), so the names are reproducible.
//   The family is the facade's; `companion` makes 39 and 40 into 71 and 70 for the cell maker.
//
//   cut_make_wire_lcell(family, segment, name, source, invert, dk, netlist) adds one such cell to the
//   netlist: a wire (or inverter) of `source` on its first data input, or without a source a VCC (or
//   GND) cell; named `name`; returns its output term. Families 15 and 54 get the Dravon cell, 29, 44
//   and 52 the Pelgar cell; others are an internal error ("Unsupported family").
class CDB_ATOM_OTERM;
class DEV_DK_INFO;
class MEM_SEGMENT;
void cut_fix_programmable_inverts(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist, bool companion_family,
                                  DEV_DK_INFO* dk_info);
CDB_ATOM_OTERM* cut_make_wire_lcell(const DEV_FAMILY_ENUM& family, MEM_SEGMENT* segment, HDB_INSTANCE_NAME* name,
                                    CDB_ATOM_OTERM* source, bool invert, DEV_DK_INFO* dk_info,
                                    CDB_ATOM_NETLIST* netlist);

// OTP resolution
//
//   cut_resolve_otp(netlist, family) finds no OTP atom in this system and changes nothing. It checks
//   that a compilation with a chip entry is attached ("facade_util != NULL", "facade != NULL",
//   "db_entries", "chip_entry") and walks the chip's netlist. With the switch
//   "scl_resolve_otp_conversion_with_counter_debug" on it dumps the chip's netlist to
//   "<revision>.post_syn_otp_resolve_netlist_before_emulate",
//   "cut_dump_netlist_before_searching_otp_atom" and "<revision>.post_syn_otp_resolve_netlist" in the
//   current directory, and checks that every output buffer of `netlist` drives something
//   ("atom_obuf_iterm !=0"). cut_resolve_otp_ff_atom_factory answers null for every family.
void cut_resolve_otp(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family);
CDB_ATOM_NODE* cut_resolve_otp_ff_atom_factory(DEV_FAMILY_ENUM family);
