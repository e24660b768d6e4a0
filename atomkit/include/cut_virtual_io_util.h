// Virtual IO: pins that a design keeps only as connections to the core. CUT_VIRTUAL_IO_UTIL replaces
// the pins that carry a virtual-pin assignment by virtual IO cells, takes the cells out again in
// favour of real IOs, puts them back, and answers per-atom questions about virtual IO cells.
#pragma once

// Overview
//   A stage makes one utility for its device family and keeps it across its passes:
//       CUT_VIRTUAL_IO_UTIL vio(family);
//       vio.create_virtual_ios(family, netlist, names, nullptr, nullptr);   // pins -> cells
//       if (vio.remove_virtual_ios(netlist)) { ... stages that need real IOs ...
//         vio.add_back_virtual_ios(netlist); }                             // real IOs -> cells
//   A virtual IO cell is one combinational LUT of the family's cell type with the atom bit
//   CDB_ATOM_BITS_VIRTUAL_IO (and DONT_MOD where legal) that bears the pin's instance name: a virtual
//   input drives constant zero into what the pin used to drive; a virtual output takes the signal
//   that used to leave the chip on its data input 2 (DB_DATA_C). Only the Dravon, Halvrin and Pelgar
//   base families (15 and 54, 29, 52) have a cell kind; other families check and mark the pins.
//
//   create_virtual_ios reads the "on" virtual-pin assignments (VIRTUAL_PIN and its logic-analyzer
//   twin, on a pin, a group or a wildcard) of the INDIVIDUAL_NODES section, checks each matched pin,
//   queues one warning per refusal and posts the queue once at the end (grouped under
//   WCUT_CUT_IGNORE_WARNINGS when there is more than one), reports unmatched assignments in name
//   order, and inserts the cells. The new cells and their neighbours are then checked for legality,
//   each once; an illegal one is reported with ECUT_CUT_BAD_VIRTUAL_IO_DEST and
//   last_legality_check_passed() answers false.
//
//   remove_virtual_ios moves every connection of each cell (fan-out, data input, clock, and the
//   connections of the cells that feed virtual inputs) onto a new real IO or into the utility's
//   record, and sets the cells aside (CDB_ATOM_NETLIST::unlist_flagged_nodes); add_back_virtual_ios
//   moves them back, lists the cells again and destroys the real IOs. After a create, a remove and
//   an add back the netlist holds the same atoms with the same connections as after the create.
//   A family without real IO support leaves the netlist untouched and answers false.
//
// Ownership: the utility owns its implementation; it can be moved but not copied. Every operation
// on a moved-from utility is the internal error "m_impl". Failed internal conditions report
// MSG_INTERNAL_ERROR (module "CUT", source "cut_virtual_io_util").
// Threads: one utility serves one thread; the netlist, its atoms and names belong to the caller.

#include <list>
#include <memory>

#include "platform/catalog/db_port_types.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;
class HDB_NAMESPACE;
struct CUT_VIRTUAL_IO_UTIL_IMPL;

class CUT_VIRTUAL_IO_UTIL {
 public:
  explicit CUT_VIRTUAL_IO_UTIL(DEV_FAMILY_ENUM family);
  ~CUT_VIRTUAL_IO_UTIL();
  // One implementation has one owner: copying would free it twice.
  CUT_VIRTUAL_IO_UTIL(const CUT_VIRTUAL_IO_UTIL&) = delete;
  CUT_VIRTUAL_IO_UTIL& operator=(const CUT_VIRTUAL_IO_UTIL&) = delete;
  CUT_VIRTUAL_IO_UTIL(CUT_VIRTUAL_IO_UTIL&& other) noexcept;
  CUT_VIRTUAL_IO_UTIL& operator=(CUT_VIRTUAL_IO_UTIL&& other) noexcept;

  // The creation pass. The family and the two lists are not used (the constructor's family
  // counts). Returns the number of pins accepted as virtual; `names` is required ("cap!=0").
  int create_virtual_ios(DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* names,
                         std::list<CDB_ATOM_NODE*>* unused_a, std::list<CDB_ATOM_NODE*>* unused_b);
  // False after a creation pass whose legality sweep found an illegal cell or neighbour.
  bool last_legality_check_passed() const;

  // Real IOs in place of the cells: true when the family supports real IO and cells were replaced.
  bool remove_virtual_ios(CDB_ATOM_NETLIST* netlist);
  // Undoes the last removal.
  void add_back_virtual_ios(CDB_ATOM_NETLIST* netlist);

  // An unattached virtual input cell named `name`, made in `home`'s id space (the caller lists it
  // with add_node); returns its output term. Internal errors "iname", "home", and "atom" for a
  // family without a cell kind.
  CDB_ATOM_OTERM* create_vio_input(HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* home);
  // An unattached virtual output cell fed by `driver` on its data input 2, in the driver's id space.
  CDB_ATOM_NODE* create_vio_output(HDB_INSTANCE_NAME* name, CDB_ATOM_OTERM* driver);
  // Gives the cell a DB_CLOCK input from `clock` (GND when null) when cells are registered (the
  // switch cut_virtual_pin_force_register, never for the families with a cell kind). Always true.
  bool connect_clock_to_vio(CDB_ATOM_NODE* vio, CDB_ATOM_OTERM* clock);
  // The nearest clock source of a connected DB_CLOCK input, searched depth first, forward through
  // fan-out before backward through fan-in; null when cells are not registered or none is found.
  // Every atom one search visits keeps its answer for later searches.
  CDB_ATOM_OTERM* find_clock_for_vio(CDB_ATOM_NODE* vio);
  // The first of DB_DATA_IN, DB_DATA_C, DB_IBUF_IN, DB_OBUF_IN that the atom has.
  static DB_INPUT_PORT_TYPE get_pad_iport_for_vio(CDB_ATOM_NODE* atom);
  // DB_PAD_TO_CORE0 when the atom has it, else DB_REG_OUT when it has it, else DB_COMB_OUT.
  static DB_OUTPUT_PORT_TYPE get_pad_oport_for_vio(CDB_ATOM_NODE* atom);
  // The real IO buffer the last removal made for the cell (the same instance name); null when none.
  CDB_ATOM_NODE* get_real_io(CDB_ATOM_NODE* vio);
  // Whether the name, or else its group, has a true virtual-pin assignment (marked used when so).
  static bool has_user_vio_assignment(HDB_INSTANCE_NAME* name);
  // Whether the cell inverts its signal.
  static bool is_inverted(CDB_ATOM_NODE* vio);

 private:
  CUT_VIRTUAL_IO_UTIL_IMPL& impl() const;
  std::unique_ptr<CUT_VIRTUAL_IO_UTIL_IMPL> m_impl;
};
