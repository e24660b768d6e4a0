// CUT_CLKBUF_UTIL: static operations over clock-buffer and clock-select atoms: clock type and
// enable-register settings, creation of clock buffers and their terms, port counts, clock types and
// global types, classification, and whether an output must stay off the core routing.
#pragma once

// Overview
//   CDB_CLKBUF_CLOCK_TYPE_ENUM get_clock_type(const CDB_ATOM_NODE*);  // -1 when not given
//   A clock type and the global type an input term carries correspond one to one (7 is global 12,
//   ...; 0 and 3 share global 3), see find_global_type_for_clkbuf and convert_from_iterm_global_type.
//   Preconditions (null atoms, wrong kinds) are internal errors of module CUT. What a netlist file
//   can hold is answered: a primitive without input clocks or select inputs, a clock type without a
//   global type, a clock buffer without an output are reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED,
//   naming the atom and the value) and taken as absent; a global type no clock type stands for
//   converts to the caller's default, a place without a clock buffer to no clock type.

#include <list>
#include <string>
#include <vector>

#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/netlist/cdb_atom_netlist.h"

class MEM_SEGMENT;

// Clock types of a clock buffer ("clock_type").
enum CDB_CLKBUF_CLOCK_TYPE_ENUM : int {
  CDB_CLKBUF_CLOCK_TYPE_INVALID = -1,
  CDB_CLKBUF_CLOCK_TYPE_AUTO = 0,
  CDB_CLKBUF_CLOCK_TYPE_GLOBAL = 1,
  CDB_CLKBUF_CLOCK_TYPE_REGIONAL = 2,
  CDB_CLKBUF_CLOCK_TYPE_PERIPHERY = 3,
  CDB_CLKBUF_CLOCK_TYPE_SIDE = 4,
  CDB_CLKBUF_CLOCK_TYPE_5 = 5,  // has no global type
  CDB_CLKBUF_CLOCK_TYPE_6 = 6,
  CDB_CLKBUF_CLOCK_TYPE_7 = 7,
};

class CUT_CLKBUF_UTIL {
 public:
  CUT_CLKBUF_UTIL& operator=(const CUT_CLKBUF_UTIL&) { return *this; }

  static CDB_CLKBUF_CLOCK_TYPE_ENUM get_clock_type(const CDB_ATOM_NODE* clkbuf_atom);
  static void set_clock_type(CDB_ATOM_NODE* clkbuf_atom, CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type);
  static int get_ena_register_mode(const CDB_ATOM_NODE* clkbuf_atom);
  static void set_ena_register_mode(CDB_ATOM_NODE* clkbuf_atom, int mode);
  static int get_ena_register_power_up(const CDB_ATOM_NODE* clkbuf_atom);
  static void set_ena_register_power_up(CDB_ATOM_NODE* clkbuf_atom, int mode);

  // A new clock buffer of the family (not in the caller's netlist: it is kept in the library's
  // netlist of detached atoms until the caller moves it); a family without a clock-buffer atom type
  // is an internal error.
  static CDB_ATOM_NODE* create_clkbuf_atom(MEM_SEGMENT* segment, CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type, int family);
  static CDB_ATOM_ITERM* create_iterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index);
  static CDB_ATOM_OTERM* create_oterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

  static int get_max_num_inclks(const CDB_ATOM_NODE* atom);
  static int get_max_num_clkselects(const CDB_ATOM_NODE* atom);
  static int get_num_inclks_used(const CDB_ATOM_NODE* clkbuf);
  static bool is_pure_clkbuf(const CDB_ATOM_NODE* clkbuf);
  static bool is_pll_clock_feedback_clkbuf(const CDB_ATOM_NODE* atom);
  static bool cut_can_extclk_output_use_enable(const CDB_ATOM_NODE* atom);
  // The clock type of the physical clock buffer at a global location id of the current device.
  static CDB_CLKBUF_CLOCK_TYPE_ENUM find_clock_type_for_gid(unsigned global_id);
  static int find_global_type_for_clkbuf(const CDB_ATOM_NODE* atom);
  static CDB_CLKBUF_CLOCK_TYPE_ENUM convert_from_iterm_global_type(int global_type,
                                                                   CDB_CLKBUF_CLOCK_TYPE_ENUM default_type);
  static bool need_to_set_global_on_iterm(const CDB_ATOM_ITERM* iterm);
  static CDB_CLKBUF_CLOCK_TYPE_ENUM get_oterm_required_core_clock_type(const CDB_ATOM_OTERM* oterm);
  static CDB_CLKBUF_CLOCK_TYPE_ENUM get_oterm_required_core_clock_type(DEV_ELEMENT_ENUM element, DB_OUTPUT_PORT_TYPE port);
  static bool oterm_must_not_use_core_routing(const CDB_ATOM_OTERM* oterm);

  // ---- clock selection ---------------------------------------------------------------------------
  // A clock buffer or clock select passes on input clock s, s the value its select inputs present
  // (bit k from select input k: an unconnected or missing input gives 0, a constant its logical
  // value, a driven input its driver's value, inverted where the input inverts).
  // Whether the select inputs, as connected, can present `index`. An atom whose primitive has no
  // select inputs (the catalogue's clock buffer) is reported and selects input clock 0 only.
  static bool check_if_inclk_is_selectable(CDB_ATOM_NODE* atom, unsigned index);
  // Bit i set when input clock i is selectable (0 for a primitive without input clocks, reported).
  static int find_selectable_inclks(CDB_ATOM_NODE* atom);
  static bool does_clkbuf_use_clkselect(const CDB_ATOM_NODE* atom);
  // The atom that selects the clock: the atom itself (a clock select, or a clock buffer using its
  // select inputs), the clock select driving a plain clock buffer's one input clock, or null.
  static CDB_ATOM_NODE* find_clkselect_atom(CDB_ATOM_NODE* atom);
  // Moves the clock on input clock i to input clock new_inclk_mappings[i] (a negative entry drops
  // it) and rewires the select inputs so that every select value that chose a kept clock chooses it
  // again, with a logic cell for a select bit no existing select signal gives. With `modify` false
  // only answers whether that is possible (num_luts_needed, when given, counts the cells needed;
  // without it and inserted_lcells a needed cell makes the answer false). With `modify` true the
  // remapping must be possible (an internal error before anything changes otherwise; an atom whose
  // primitive lacks input clocks or select inputs, and one without an instance name that would need a
  // cell, named below it, are reported and never possible); the cells
  // made are appended to *inserted_lcells. A mapping with fewer entries than input clocks is
  // refused before anything changes: false without `modify`, an internal error with it.
  static bool remap_inclks_and_clkselects(CDB_ATOM_NODE* atom, const std::vector<int>& new_inclk_mappings,
                                          int* num_luts_needed, std::list<CDB_ATOM_NODE*>* inserted_lcells,
                                          bool modify);
};

// The calling stage's side of the global-signal back-annotation: it records what it is told.
class CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE {
 public:
  CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE() = default;
  virtual ~CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE() = default;
  // The fan-out of the node (an output term's hierarchical path) uses global type `type`.
  virtual void assign_global_signal(const std::string& node_name, int type) = 0;
  // From one output to one destination output, global type `type`.
  virtual void assign_point_to_point_global_signal(const std::string& from_name, const std::string& to_name,
                                                   int type) = 0;
  // A combinational logic cell's output, just before the assignments made on its name.
  virtual void notify_combinational_source(CDB_ATOM_OTERM* source) = 0;
  // A destination output whose node receives the source through an input of another global type.
  virtual void report_global_type_mismatch(CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* destination) = 0;
};

class CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL;

// Turns the global clock networks found at an atom (global types of input terms, clock buffers)
// into node-wide or point-to-point global-signal assignments told to the caller's interface, which
// must outlive the annotator.
//   CUT_BACK_ANNOTATE_GLOBAL_SIGNAL annotate(&recorder);
//   for (CDB_ATOM_NODE* atom : atoms) annotate.work(atom);
class CUT_BACK_ANNOTATE_GLOBAL_SIGNAL {
 public:
  explicit CUT_BACK_ANNOTATE_GLOBAL_SIGNAL(CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE* assignments);
  virtual ~CUT_BACK_ANNOTATE_GLOBAL_SIGNAL();
  CUT_BACK_ANNOTATE_GLOBAL_SIGNAL(const CUT_BACK_ANNOTATE_GLOBAL_SIGNAL&) = delete;
  CUT_BACK_ANNOTATE_GLOBAL_SIGNAL& operator=(const CUT_BACK_ANNOTATE_GLOBAL_SIGNAL&) = delete;
  void work(CDB_ATOM_NODE* atom);

 private:
  CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_IMPL* m_impl;
};
