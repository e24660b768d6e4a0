// The atom legality checker: CUT_ATOM_LEGALITY checks atoms for a device family, one check_atom call
// per atom, and reports every violation as a message. Plug-ins (CUT_ATOM_LEGALITY_PLUGIN) from the
// legality plug-in library judge the atom types they register; every other atom takes the built-in path.
#pragma once
// Overview
//   CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR, limit);   // loads the plug-in library once per process
//   checker.set_dont_post_error_messages(quiet);
//   for (CDB_ATOM_NODE* atom : ...) ok &= checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
//
//   The plug-in library "periph_vokr" is loaded by full path from the directory of libatomkit itself,
//   never through the loader's search path. Its entry point registers plug-ins with add_plugin; the
//   registry owns them until the library unloads.
//
//   Findings reported once per atom are kept per checker run, keyed by netlist and atom, and only
//   when they were really shown: a second design, or a real run after a quiet one, reports again.
//
// Threads: one checking run at a time per process; the plug-in load is the only locked step.
#include <cstdint>
#include <optional>

#include <boost/optional.hpp>

#include "platform/device/dev_enums.h"
#include "platform/netlist/cal_atom_legality.h"
#include "platform/netlist/cdb_atom_node.h"

class CUT_ATOM_LEGALITY;
class CUT_ATOM_LEGALITY_IMPL;
class HDB_NAMESPACE;
class MSG_E;

// A plug-in of the legality plug-in library: judges the atom types it lists.
class CUT_ATOM_LEGALITY_PLUGIN {
 public:
  CUT_ATOM_LEGALITY_PLUGIN(const CDB_ATOM_TYPE* supported_atom_types, uint32_t num_supported_atom_types)
      : supported_atom_types(supported_atom_types), num_supported_atom_types(num_supported_atom_types) {}
  virtual ~CUT_ATOM_LEGALITY_PLUGIN() = default;
  CUT_ATOM_LEGALITY_PLUGIN(const CUT_ATOM_LEGALITY_PLUGIN&) = delete;
  CUT_ATOM_LEGALITY_PLUGIN& operator=(const CUT_ATOM_LEGALITY_PLUGIN&) = delete;
  // True when the atom is legal; findings are posted by the rules the plug-in processes.
  virtual bool check(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom) = 0;

  const CDB_ATOM_TYPE* supported_atom_types;  // owned by the plug-in
  uint32_t num_supported_atom_types;
};

class CUT_ATOM_LEGALITY {
 public:
  CUT_ATOM_LEGALITY(DEV_FAMILY_ENUM family, boost::optional<int> message_limit = boost::none);
  ~CUT_ATOM_LEGALITY();
  CUT_ATOM_LEGALITY(const CUT_ATOM_LEGALITY&) = delete;
  CUT_ATOM_LEGALITY& operator=(const CUT_ATOM_LEGALITY&) = delete;

  // True when the atom is legal; every finding has been posted (or printed, in quiet mode).
  bool check_atom(CDB_ATOM_NODE* atom, KVTGEN_FLOW_TYPE_ENUM flow_type);
  bool is_legal() const;

  void set_post_fit_mode(bool on);
  bool is_post_fit_mode() const;
  void set_post_clkbuf_merge_mode(bool on);
  bool is_post_clkbuf_merge_mode() const;
  void set_always_post_warnings(bool on);
  bool is_always_post_warnings() const;
  void set_dont_post_error_messages(bool on);
  bool is_dont_post_error_messages() const;

  CUT_ATOM_LEGALITY_IMPL* get_impl() { return m_impl; }

  // Hands an error to the current checker's poster, or posts it when no checker is current.
  static void process_error_msg(MSG_E* msg);
  // Registers a plug-in and takes ownership of it. A type claimed twice is an internal error.
  static void add_plugin(CUT_ATOM_LEGALITY_PLUGIN* plugin);

 private:
  static void ensure_plugins_are_loaded();
  CUT_ATOM_LEGALITY_IMPL* m_impl;
};

// The project's DRC detail-message limit (an integer option of the name space), or none.
boost::optional<int> cut_get_drc_detail_message_limit_from_global_namespace(const HDB_NAMESPACE* name_space);

namespace platform {
// The full path of the plug-in library the checker loads: beside libatomkit, "lib" + base name + ".so".
std::string cut_legality_plugin_library_path(const char* first_word, const char* second_word);
// The plug-ins registered so far, in registration order (tests and reports).
size_t cut_legality_plugin_count();
// The plug-in for an atom type, or null.
CUT_ATOM_LEGALITY_PLUGIN* cut_legality_plugin_for(CDB_ATOM_TYPE type);
}  // namespace platform
