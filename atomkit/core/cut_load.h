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
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/messages/msg_registry.h"
#include "platform/symbols/ksym.h"

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;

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

// Step 6: the IO utilities' termination-name patterns and switches (built by the IO area).
void cut_atom_io_build_load_tables();
struct CUT_IO_LOAD_TIME {
  CUT_IO_LOAD_TIME() { cut_atom_io_build_load_tables(); }
};

// Step 10: the element of every static WYSIWYG type (0..387), resolved by name.
using CUT_WYS_TYPE_DEV_ELEMENTS = std::array<DEV_ELEMENT_ENUM, 388>;
CUT_WYS_TYPE_DEV_ELEMENTS cut_build_wys_type_dev_elements();

// Step 12: the switch that turns off the pre-fit netlist adjustments of the clean-up functions.
struct CUT_MISC_LOAD_TIME {
  CUT_MISC_LOAD_TIME();
  platform::CFG_CACHED_BOOL no_prefit_adjustments{"fsac_dont_perform_prefit_netlist_adjustments", false};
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

// Step 20: the answers the generic PLL conversion (pll area) takes from the areas above it, each
// built by its own area: whether a generic PLL atom is legal for a family (legality; findings are
// posted), and the debug dumps (dump): one atom's block to a stream, or a chip entry's netlist to
// a file.
struct CUT_PLL_LEGALITY_ANSWERS {
  CUT_PLL_LEGALITY_ANSWERS();
  bool (*check_atom)(CDB_ATOM_NODE* atom, int family) = nullptr;
};
struct CUT_PLL_DUMP_ANSWERS {
  CUT_PLL_DUMP_ANSWERS();
  void (*dump_atom)(std::ostream& out, CDB_ATOM_NODE* atom) = nullptr;
  void (*dump_chip_netlist)(CDB_CHIP_DB_ENTRY* chip, const std::string& path) = nullptr;
};
struct CUT_GENERIC_PLL_ANSWERS {
  CUT_PLL_LEGALITY_ANSWERS legality;
  CUT_PLL_DUMP_ANSWERS dump;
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
