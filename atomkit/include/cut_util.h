// CUT_UTIL: the per-family utility object (owner of the family's logic-element and IO utilities) and
// the static netlist operations of the library: name-uniqueness checks, lookups by name, location-
// assignment validation, pin and input-term classification, device answers, copying of typed
// parameters, the netlist cookie and the remapping of instance-name ids.
#pragma once

// Overview
//   CUT_UTIL util(family, segment);      // made per operation, passed along
//   util.get_cut_io();                   // the family's IO utility (owned), null when none
//   CUT_UTIL::check_duplicate_atom_names(netlist);   // reports the first duplicate against its atom
//
// Names
//   An atom's instance name is its hierarchy path: the names of the blackboxes above it and its own,
//   "|"-separated (CDB_ATOM_NODE::get_string_hpath); an output term's is the same path with the
//   term's name in the atom's place. Two atoms share an instance name exactly when the paths are
//   equal, whichever netlist they sit in. An atom or term with an empty name has no instance name.
//   The instance-name id of an atom or output term is its name index in the netlist's name table
//   (kNoName when it has none); a netlist's is CDB_ATOM_NETLIST::get_instance_name_id (0: none).
//
// Invariants
//   - the checks and lookups only read the netlist; remap_netlist_name_ids,
//     add_flag_to_all_atom_names and unplace_postfit_node are the only members that write it
//     (validate_location_assignments writes only the used marks of assignments);
//   - walks over a hierarchy keep an explicit stack of netlists, so deep hierarchies cannot
//     overflow the call stack; each atom is visited once.
//   - failed internal conditions report MSG_INTERNAL_ERROR (module "CUT", source "cut_util").

#include <memory>
#include <string>

#include "platform/base/ktl_containers_fwd.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_device_sections.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_atom_netlist.h"

class CUT_ATOM_IO;
class CDB_CHIP_DB_ENTRY;
class MSG_POST;
class CUT_ATOM_LE;
class MEM_SEGMENT;
class AMM_ATOM_MOD_MANAGER;

// The map of remap_netlist_name_ids: old (local) instance-name id to new (global) id.
using CUT_NAME_ID_MAP = KTL_HASH_LITE<unsigned, unsigned>;

class CUT_UTIL {
 public:
  // Builds the utilities of the family's base family on the segment (the default one when null).
  CUT_UTIL(int family, MEM_SEGMENT* segment);
  ~CUT_UTIL();
  CUT_UTIL(const CUT_UTIL&) = delete;
  CUT_UTIL& operator=(const CUT_UTIL&) = delete;

  CUT_ATOM_IO* get_cut_io() const;
  CUT_ATOM_LE* get_cut_le() const;

  // The process-wide atom-modification manager; stored, never owned. Null until set.
  static void set_atom_mod_manager(AMM_ATOM_MOD_MANAGER* manager);
  static AMM_ATOM_MOD_MANAGER* get_atom_mod_manager();

  // ---- name uniqueness (the first duplicate is reported, ECUT_ATOM_CONTENT_NOT_SUPPORTED against
  // the atom met second: a netlist file may hold two atoms of one name; with the switch
  // "cut_atom_dump_on_duplicate_names" on, the netlist is written to "fitter_end.dump" first) ----
  // Every atom of the netlist and of the child netlists below it, blackboxes and boundary ports
  // excepted. Linear in the atoms; no allocation per atom.
  static void check_duplicate_atom_names(const CDB_ATOM_NETLIST* netlist);
  // Every output term that is connected in RAW mode, over the same walk.
  static void check_duplicate_oterm_names(const CDB_ATOM_NETLIST* netlist);
  // Test hook (switch "test_duplicate_names" must be on): gives the first two atoms of the FLATTEN
  // walk one new shared name, "duplicate".
  static void create_duplicate_atom_names(class CMP_FACADE* facade, CDB_ATOM_NETLIST* atom_netlist);

  // ---- lookups over the FLATTEN walk ----
  // Both answer from the netlist's tables of names (CDB_ATOM_NETLIST::find_atom_by_path): the
  // first lookup after an edit of atoms or names is linear in the atoms, the next ones cost the
  // length of the text, so a stage may look up in a loop.
  // The first atom whose instance name is `name` (the name's path below the root equals the atom's
  // path); a null name finds the first atom that has no instance name in its netlist's name space
  // (a walk of the netlist).
  static CDB_ATOM_NODE* find_atom_by_instance_name(const CDB_ATOM_NETLIST* atom_netlist,
                                                   const HDB_INSTANCE_NAME* name);
  // The first atom whose path reads exactly `text` (case-sensitive).
  static CDB_ATOM_NODE* find_atom_by_name(const CDB_ATOM_NETLIST* atom_netlist, const std::string& text);
  // ORs the flag bits into every instance name of the atom: its own, the names its name-id
  // attributes (CGA_HDBID, kinds 0 to 8) give, its output terms' names, and the groups of each.
  static void add_flag_to_all_atom_names(CDB_ATOM_NODE* node, HDB_INSTANCE_NAME_FLAG flag);

  // ---- location, region and I/O-standard assignments ----
  // Marks every assignment of the chip's name space (and of its individual-nodes section) that an
  // atom of the entry's netlist uses, then reports the location and region assignments whose target
  // does not exist or is an empty region, and the I/O-standard assignments that no atom uses:
  // warnings, or errors with the switch "cmp_error_on_bad_assignment" on. False exactly when an
  // error was posted. The used marks (HDB_ASSIGNMENT::FLAG_LOCATION_CHECKED) stay set.
  static bool validate_location_assignments(CDB_CHIP_DB_ENTRY* db_entry);
  // Clears the atom's placement; with `clear_lock` also its post-fit lock (CGA_BOOL_POSTFIT_LOCKED).
  static void unplace_postfit_node(CDB_ATOM_NODE* node, bool clear_lock);

  // ---- pins and input terms ----
  // An input pin (not bidirectional) none of whose outputs reaches an input in the FLATTEN walk.
  // A pin's direction is its atom type's kind or its direction bits (CDB_ATOM_BITS_INPUT, ...).
  static bool is_dangling_input_pin(CDB_ATOM_NODE* const node);
  // The same, asking only whether an output is connected.
  static bool is_pure_dangling_input_pin(CDB_ATOM_NODE* const node);
  // Whether the pin (or pad) feeds a JTAG input or is driven by a JTAG output.
  static bool is_jtag_pin(CDB_ATOM_NODE* node);
  // The term's own assembler flag, or true for a RAM address bit at or above the port's width.
  // A caller that may hold no utility tests its pointer before the call: a call through a null
  // pointer is undefined behaviour, so nothing inside the member can notice it.
  bool is_special_iterm_for_asm(const CDB_ATOM_ITERM* iterm) const;
  // A new info message (the caller posts and deletes it) saying what drives the input port.
  static MSG_POST* get_source_signal_message(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                             unsigned short index);

  // ---- fixed answers ----
  // These read nothing. No atom is a DQS pin here: the delay-chain DQS tests rest on is_dqs.
  static bool is_dqs(CDB_ATOM_NODE*) { return false; }
  static bool is_kic_dangling_lcell(CDB_ATOM_NODE* const) { return false; }
  // Internal error "atom != 0" for a null atom.
  static bool is_hps_hhp_atom(CDB_ATOM_NODE* const atom);
  static bool old_is_dqs(HDB_INSTANCE_NAME*) { return false; }
  static int old_get_dqs_period(HDB_INSTANCE_NAME*) { return 0; }
  static int old_get_dqs_phase_shift(HDB_INSTANCE_NAME*) { return 0; }

  // ---- the current device ----
  // The element's user name (element datum 2), else its plain name (datum 0), else
  // "<name not available>"; empty without a current device.
  static std::string get_marketing_name(const DEV_ELEMENT_ENUM& element);
  // "Generic PLL" for a generic atom, "Boundary Port" for a blackbox, "N/A" on the generic element,
  // else the user name (datum 2) of the atom's element, "" when it has none. Without a current
  // device, the typical device of the attached facade's family is made current and stays so; with
  // the switch "cut_util_dont_create_device_when_null" on, that is the internal error
  // "device != NULL" instead.
  static std::string get_marketing_name(const CDB_ATOM_NODE* atom);
  // The user text of the assignment value a programming mode (CDB_MGR_PROGRAMMING_MODE_ENUM) stands
  // for (cut_programming_modes.def); "" for a mode without a row.
  static std::string get_user_string(int mode);
  // The highest data rate (Mbps) of an IO standard on the pads of a die side (DTM_HPAD or DTM_VPAD),
  // for input (`input` true) or output, from the current device's IO rate table ("io_rates"). There
  // is no timing model: the table is the device data. Internal errors: another pad node, no current
  // device, a device without the table, and "unknown IO standard" for a standard or direction the
  // table has no rate for.
  static int get_max_io_rate(DEV_IO_STANDARD_ENUM standard, DTM_NODE_ENUM pad_node, bool input);
  // *name = the pin's user name, or "Unknown".
  static void find_pin_user_name(unsigned pin, std::string* const name);
  // With migration parts: the info messages of pads that the migration path implements as
  // tristated inputs, GND or NC. Pads without a package pin are skipped.
  static void report_migration_io_info();
  // Legal: a power of two within the device's limits (1..256 by default). Otherwise the error
  // message is posted (with the atom's location when given) and the answer is false.
  static bool check_crc_clock_divisor(int divisor, CDB_ATOM_NODE* node);

  // ---- copying typed parameters: every attribute of the kind that the source has is written to
  // the destination; accepted writes add to *copied, refused ones to *refused (either may be null;
  // neither is reset first) ----
  static void copy_cga_bitvec_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                         unsigned* refused);
  static void copy_cga_bool_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                       unsigned* refused);
  static void copy_cga_enum_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                       unsigned* refused);
  static void copy_cga_flag_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                       unsigned* refused);
  static void copy_cga_hdbid_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                        unsigned* refused);
  static void copy_cga_int_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                      unsigned* refused);
  static void copy_cga_lutmask_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                          unsigned* refused);
  static void copy_cga_qword_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                        unsigned* refused);
  static void copy_cga_string_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                         unsigned* refused);
  static void copy_cga_time_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                       unsigned* refused);
  static void copy_cga_uint_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                       unsigned* refused);
  // Attribute objects are not carried by the atom store, so none is ever read or copied.
  static void copy_cga_object_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                         unsigned* refused);
  // All kinds in this order: bitvec, bool, enum, flag, hdbid, int, lutmask, qword, string, time,
  // uint, object.
  static void copy_cga_parameters(const CDB_ATOM_NODE& src, CDB_ATOM_NODE& dst, unsigned* copied,
                                  unsigned* refused);

  // ---- netlist cookie and name ids ----
  // With the switch "debug_msg" or "gen_print_cookie_out" on: the 64-bit fingerprint of the netlist
  // and every netlist below it, printed on the "CUT" debug channel and logged (gen_log_cookie) under
  // "Atom Netlist (<label>)". Independent of atom order. Returns the cookie (0 when not computed).
  static unsigned long long print_synthesis_netlist_cookie(CDB_ATOM_NETLIST* netlist, std::string& label);
  // The cookie itself, for callers that want the value without switches or logging.
  static unsigned long long compute_synthesis_netlist_cookie(const CDB_ATOM_NETLIST* netlist);
  // Rewrites every instance-name id of the netlist and below through the map: the netlist's own,
  // every atom's name-id attributes (unmapped ones are cleared) and every output term's (an
  // unmapped one is an internal error). Always true when it returns.
  static bool remap_netlist_name_ids(CDB_ATOM_NETLIST* netlist, const CUT_NAME_ID_MAP* map);

 private:
  struct IMPL;
  std::unique_ptr<IMPL> m_impl;
};
