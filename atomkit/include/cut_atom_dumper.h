// CUT_ATOM_DUMPER: writes an atom netlist to a file for engineers, as a readable text dump or as an
// atom file, each optionally with a ".constraints" companion; cut_dump_re_network lists a
// routing-element network. docs/formats.md describes the texts.
#pragma once

// Overview
//   CUT_ATOM_DUMPER dumper(chip);                       // chip may be null: the text writer
//   dumper.dump_atom_netlist("top.dump", netlist, /*with_device_options=*/true, /*with_constraints=*/false);
//   dumper.dump_atom(std::cerr, atom);                  // one atom block (text writer only)
//
//   The writer is chosen when the dumper is made: the atom-file writer for a chip whose internal
//   family has typed-attribute support (unless the switch "cut_atom_dumper_force_text_dump" is on),
//   else the text writer. A dumper made on a netlist alone writes that netlist as text.
//
//   The text writer reads its switches when it is made (see docs/formats.md); a few are read once per
//   process. Content a dump cannot describe ("UNKNOWN" atom types, inputs without source, missing
//   side files) is written as such with a debug line on the "CUT" channel; a dump never ends the
//   process for what it finds in a netlist, and raises no finding against the design: what a
//   parameter list could not describe (a RAM block without its first address, ...) ends that list
//   as a "(not listed: why)" line instead of a posted error.
//
//   What a caller sets up: the family's attribute interface (cga_init_for, as every stage does once
//   the family is known) for the text writer's parameter lists. Nothing else: the atom-file writer
//   names atoms from the name space of the netlist it dumps, made the current name manager's cap
//   instance for the dump (platform::HDB_SCOPED_CAP_INSTANCE) and put back after, so a stage that
//   loaded a design dumps it as it is; only a netlist of no name space needs a current name manager
//   with its cap instance set (internal errors "name_mgr != 0", "cap_inst != 0" otherwise).
//
// Threads: one dump at a time per process (the debug-name function, the test-mode side files and
// the once-per-process switches are process-wide).

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/ostrel_fstream.h"
#include "platform/netlist/cdb_constraints.h"
#include "platform/netlist/kgl_forest.h"

class CDB_CHIP_DB_ENTRY;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CUT_ATOM_DUMPER_IMPL;

class CUT_ATOM_DUMPER {
 public:
  // The dumper of a chip entry (may be null).
  explicit CUT_ATOM_DUMPER(CDB_CHIP_DB_ENTRY* chip);
  // A text dumper without chip entry whose current netlist is `netlist`.
  explicit CUT_ATOM_DUMPER(const CDB_ATOM_NETLIST* netlist);
  ~CUT_ATOM_DUMPER();
  CUT_ATOM_DUMPER(const CUT_ATOM_DUMPER&) = delete;
  CUT_ATOM_DUMPER& operator=(const CUT_ATOM_DUMPER&) = delete;

  // Writes `netlist` (may be null: the header alone) to `path`.
  void dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist, bool with_device_options,
                         bool with_constraints);
  // Writes the chip's atom netlist (or the netlist the dumper was made on). Internal error "m_chip"
  // when there is neither.
  void dump_current_atom_netlist(const FIO_PATH& path, bool with_device_options, bool with_constraints);
  // Writes one atom block (a null atom writes nothing). The atom-file writer refuses: internal error.
  void dump_atom(std::ostream& out, CDB_ATOM_NODE* atom);

 private:
  std::unique_ptr<CUT_ATOM_DUMPER_IMPL> m_impl;
  const CDB_ATOM_NETLIST* m_netlist = nullptr;
};

// Dumps a netlist with a dumper made on the current compilation's chip (none: the text writer).
void cut_dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist, bool with_device_options,
                           bool with_constraints);
// Installs the function that names atoms and output terms by HDB id in debug-name mode; null removes
// it. The caller keeps it alive while it is installed.
void cut_dump_atom_set_debug_name_fn(const std::function<std::string(unsigned)>* fn);

// The constraints companion ("<dump>.constraints", docs/formats.md): every record of the netlist's
// constraint store, two lines each, in the store's order.
void cut_dump_constraints(const CDB_CONSTRAINTS_T& store, std::ostream& out);
void cut_dump_constraint(const CDB_CONSTRAINTS_T& store, CDB_CONSTRAINT_T id, std::ostream& out);
std::string cut_constraint_value_to_string(const std::optional<CDB_CONSTRAINT_VALUE>& value);
// The tagged text of a target ("(#atom)top|reg", "(#iterm)top|lut|dataa", "(#clk)clk_main"); empty
// for a gate-netlist target, which the companion cannot name.
std::string cut_constraint_target_to_string(const CDB_CONSTRAINT_TARGET& target);
// The order of a group's targets in the companion, which writes each text of a group once: true
// when the first target's text is less than the second's (byte-wise; of two texts with a common
// start, the shorter is less). A gate-netlist target has the empty text, so it comes before any other.
bool cut_constraint_target_less(const CDB_CONSTRAINT_TARGET& a, const CDB_CONSTRAINT_TARGET& b);

// Lists a routing-element network (node values are routing-graph node ids) to a stream, or to the
// named file (created or replaced).
void cut_dump_re_network(std::ostream& out, const KGL::FOREST<int, int>& network);
void cut_dump_re_network(const char* file_name, const KGL::FOREST<int, int>& network);

// Switches of the atom dumper (default off), read once and cached; a switch generation bump
// (platform::cfg_generation) makes the next call read them again.
bool cut_atom_dumper_show_partitions();
bool cut_atom_dumper_use_name_ids();
