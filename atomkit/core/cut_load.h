// The library's load-time objects, built in one explicit order when atomkit is loaded and destroyed
// in reverse order when it is unloaded. Internal to the library.
#pragma once

// Overview
//   Every object the library needs before its first exported operation lives in one aggregate whose
//   members are declared in load order (cut_load_steps.def); C++ builds members in declaration order
//   and destroys them in reverse, so no object depends on the order of static initialisers across
//   files. Each step announces itself on the "CUT" debug channel at level 3 when built ("load step
//   N: what") and when destroyed ("unload step N: what"), so the order can be watched from outside.
//
//   Owners reach their objects through cut_load_time(); nothing else of the library runs code at
//   load. Switch values read at load are platform::CFG_CACHED objects read once while the step is
//   built; they follow later changes of the switch table as every cached switch does.

#include <array>
#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/messages/msg_registry.h"
#include "platform/symbols/ksym.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class CUT_ATOM_IO;
class HDB_INSTANCE_NAME;

// Step 1: fatal-error handling of the loading thread. With the platform's handling enabled the
// library installs its terminate handler and keeps the one it replaced; at unload it puts that one
// back (when its own is still installed), so no handler points into an unloaded library.
struct CUT_FATAL_ERROR_SETUP {
  CUT_FATAL_ERROR_SETUP();
  ~CUT_FATAL_ERROR_SETUP();
  CUT_FATAL_ERROR_SETUP(const CUT_FATAL_ERROR_SETUP&) = delete;
  CUT_FATAL_ERROR_SETUP& operator=(const CUT_FATAL_ERROR_SETUP&) = delete;
  bool installed = false;
  std::terminate_handler previous = nullptr;
};
// The library's terminate handler: one line on stderr, then the process ends with code 2.
[[noreturn]] void cut_terminate_handler();

// Step 3: the three registrations of the library's message ids.
struct CUT_MSG_ID_REGISTRATIONS {
  CUT_MSG_ID_REGISTRATIONS();
  MSG_ID_REGISTRAR main;
  MSG_ID_REGISTRAR rule;
  MSG_ID_REGISTRAR aux;
};

// Step 4: the switch of the assignment lookups.
struct CUT_ACF_LOAD_TIME {
  CUT_ACF_LOAD_TIME();
  platform::CFG_CACHED_BOOL debug_msg{"CUT_ACF_ASSIGNMENT_UTIL_DEBUG_MSG", false};
};

// Step 6: the IO utilities' termination-name patterns and switches, and the family IO utility that
// CUT_UTIL owns and the location check reads (built by the IO area, which sits above the core).
struct CUT_IO_LOAD_TIME {
  CUT_IO_LOAD_TIME();
  // The IO utility of a base family, owned by the caller; null where the family has none.
  CUT_ATOM_IO* (*create_util)(MEM_SEGMENT* segment, int base_family) = nullptr;
  void (*destroy_util)(CUT_ATOM_IO* io) = nullptr;
  // The instance names a pin's IO assignments are read from.
  void (*collect_pin_assignment_names)(CUT_ATOM_IO* io, CDB_ATOM_NODE* pin,
                                       std::vector<HDB_INSTANCE_NAME*>* names) = nullptr;
};

// Step 10: the element of every static WYSIWYG type (0..387), resolved by name.
using CUT_WYS_TYPE_DEV_ELEMENTS = std::array<DEV_ELEMENT_ENUM, 388>;
CUT_WYS_TYPE_DEV_ELEMENTS cut_build_wys_type_dev_elements();

// Step 12: the switch that turns off the pre-fit netlist adjustments of the clean-up functions.
struct CUT_MISC_LOAD_TIME {
  CUT_MISC_LOAD_TIME();
  platform::CFG_CACHED_BOOL no_prefit_adjustments{"fsac_dont_perform_prefit_netlist_adjustments", false};
};

// Step 13: the logic-cell answers the core's clean-up and traversal read (built by the logic-cell
// area, which sits above the core): the data input a wire or inverter LUT passes on (null for any
// other atom), and whether an output is a constant made by a logic cell.
struct CUT_LCELL_LOAD_TIME {
  CUT_LCELL_LOAD_TIME();
  CDB_ATOM_ITERM* (*wire_lut_iterm)(const CDB_ATOM_NODE* atom) = nullptr;
  CDB_ATOM_ITERM* (*inverter_lut_iterm)(const CDB_ATOM_NODE* atom) = nullptr;
  bool (*oterm_is_comb_gnd)(const CDB_ATOM_OTERM* oterm) = nullptr;
  bool (*oterm_is_comb_vcc)(const CDB_ATOM_OTERM* oterm) = nullptr;
};

// Step 14: the RAM answers the core's pin and register queries read (built by the RAM area): a
// port's address widths, and whether a RAM corrects errors without the pipeline stage after it.
struct CUT_RAM_LOAD_TIME {
  CUT_RAM_LOAD_TIME();
  unsigned (*address_width)(const CDB_ATOM_NODE* ram, CDB_RAM_PORT_ENUM port) = nullptr;
  unsigned (*address2_width)(const CDB_ATOM_NODE* ram, CDB_RAM_PORT_ENUM port) = nullptr;
  bool (*ecc_without_pipeline_stage)(const CDB_ATOM_NODE* ram) = nullptr;
};

// Step 16: the symbols and switch caches of CUT_ATOM_UTIL.
struct CUT_ATOM_UTIL_LOAD_TIME {
  CUT_ATOM_UTIL_LOAD_TIME();
  // Register marks: the basic type "FF" and the physical-implementation modes.
  KSYM ff, zelo, hle, lab, lut_ff, mlab;
  // Whether any debug output was enabled when the library loaded (never read again).
  bool debug_enabled_at_load = false;
  platform::CFG_CACHED_BOOL print_ff_preserve_debug{"cut_print_ff_preserve_debug", true};
  platform::CFG_CACHED_BOOL ff_preserve_sanity_check{"cut_ff_preserve_debug_sanify_check", false};
};

// Step 17: the tables of the later objects.
struct CUT_PROPERTY_SYMBOLS {
  CUT_PROPERTY_SYMBOLS();
  KSYM properties;                   // the "Properties" namespace
  std::vector<KSYM> property_names;  // the twelve properties, in table order
  std::vector<std::vector<KSYM>> fields;  // per property, its fields in its own namespace
};
struct CUT_LATER_TABLES {
  CUT_PROPERTY_SYMBOLS property_symbols;
};

// Step 18: the DSP blocks' load-time objects (built by the dsp area): the clear-to-clock groupings
// of each generation's basic utility (atomkit/dsp/cut_mac_clear_groupings.def), the DSP dump files,
// and the clear type of a fixed-point DSP atom, which the core asks and the DSP facade of the current
// device answers, with the register answers of both DSP facades.
struct CUT_MAC_DUMP_FILES;
struct CUT_DSP_LOAD_TIME {
  CUT_DSP_LOAD_TIME();
  ~CUT_DSP_LOAD_TIME();
  CUT_DSP_LOAD_TIME(const CUT_DSP_LOAD_TIME&) = delete;
  CUT_DSP_LOAD_TIME& operator=(const CUT_DSP_LOAD_TIME&) = delete;
  std::vector<std::vector<CGA_ENUM_DATA_ENUM>> dw_clear_groupings, pg_clear_groupings, hv_clear_groupings;
  std::unique_ptr<CUT_MAC_DUMP_FILES> dump_files;
  int (*mac_clear_type)(const CDB_ATOM_NODE* atom) = nullptr;
  // The register answers of the DSP facades of the current device, fixed- or floating-point by the
  // atom's kind (the core's register predicates ask them).
  bool (*input_port_registered)(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) = nullptr;
  bool (*output_port_registered)(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) = nullptr;
  bool (*sufficiently_registered)(const CDB_ATOM_NODE* atom) = nullptr;
};

// Step 19: the PLL answers the IO area reads (built by the pll area, which sits above it): a PLL
// atom's type and the real period of one of its clock outputs, as CUT_PLL_UTIL gives them.
struct CUT_PLL_LOAD_TIME {
  CUT_PLL_LOAD_TIME();
  int (*pll_type)(const CDB_ATOM_NODE* pll) = nullptr;
  int (*output_clock_period)(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                             int input_period) = nullptr;
};

// Step 20: the dumps the areas below the dump area write (built by the dump area): the whole netlist
// under the root, which the core writes before it stops on duplicate names, and the generic PLL
// conversion's debug dumps, one atom's block to a stream or a chip entry's netlist to a file.
struct CUT_DUMP_LOAD_TIME {
  CUT_DUMP_LOAD_TIME();
  void (*dump_netlist)(CDB_ATOM_NETLIST* root, const char* file) = nullptr;
  void (*dump_atom)(std::ostream& out, CDB_ATOM_NODE* atom) = nullptr;
  void (*dump_chip_netlist)(CDB_CHIP_DB_ENTRY* chip, const std::string& path) = nullptr;
};

// Step 21: whether a generic PLL atom is legal for a family (built by the legality area; findings
// are posted), which the generic PLL conversion of the pll area asks.
struct CUT_LEGALITY_LOAD_TIME {
  CUT_LEGALITY_LOAD_TIME();
  bool (*check_atom)(CDB_ATOM_NODE* atom, int family) = nullptr;
};

// Announces a step on the debug channel when built and when destroyed.
struct CUT_LOAD_STEP_TRACE {
  CUT_LOAD_STEP_TRACE(int step, const char* what);
  ~CUT_LOAD_STEP_TRACE();
  CUT_LOAD_STEP_TRACE(const CUT_LOAD_STEP_TRACE&) = delete;
  CUT_LOAD_STEP_TRACE& operator=(const CUT_LOAD_STEP_TRACE&) = delete;
  int step;
  const char* what;
};

// The text of a step of cut_load_steps.def.
const char* cut_load_step_text(int step);

// One step's object; built only in cut_load.cpp.
template <typename T, int STEP>
struct CUT_LOAD_STEP {
  CUT_LOAD_STEP();
  T value;
  CUT_LOAD_STEP_TRACE trace{STEP, cut_load_step_text(STEP)};  // after the value: announced once built
};

struct CUT_LOAD_TIME {
#define CUT_LOAD_STEP_ROW(step, member, type, what) CUT_LOAD_STEP<type, step> member;
#include "atomkit/core/cut_load_steps.def"
#undef CUT_LOAD_STEP_ROW
};

// The library's load-time objects; valid from load to unload.
CUT_LOAD_TIME& cut_load_time();
const CUT_WYS_TYPE_DEV_ELEMENTS& cut_wys_type_dev_elements();
