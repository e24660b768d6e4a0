// The routing-constraints writer: the placed signals of a compiled netlist (each placed source with
// its placed sinks, their ports, locations and delay-chain settings) written as <revision>.rcf.
#pragma once

// Overview
//   std::unique_ptr<RCF_DRL_RCF_WRAPPER> rcf = rcf_drl_rcf_wrapper_factory();
//   rcf->set_chip_entry(chip, 0);
//   const std::string path = rcf->get_default_output_path().fullpath();   // <dir>/<revision>.rcf
//   if (rcf->collect_routing_constraints(netlist, false, 2) &&
//       rcf->write_all_routing_constraints_to_file(path, false, 0, netlist, false))
//     rcf->complete(true, path);
//   else post(rcf->get_last_error());
//
//   Collection walks the atoms in netlist order (FLATTEN) and, for each output term of a placed atom
//   with fan-out, its sinks on placed atoms in fan-out order; an unplaced sink has no route to
//   constrain and is left out, and so is a signal without a placed sink. Locations are the die's
//   location names, so the chip entry's device (else the current device) must be current.
//   The file format (rcf_format 1) is described in docs/formats.md. Names are atom names; in RTL
//   dump mode they are instance paths from the design's root instead (the root netlist's name, the
//   enclosing blackboxes, the atom: "top|core|reg").
//
// Invariants: the file is replaced atomically (a failed write leaves the old file and no temporary
// file); writing collects again, so the file shows the netlist as it is when written.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ostrel_fstream.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
namespace platform {
class DIR_HANDLE;
}
class CDB_CHIP_DB_ENTRY;
class DEV_DEVICE;

class RCF_DRL_RCF_WRAPPER {
 public:
  RCF_DRL_RCF_WRAPPER() = default;
  RCF_DRL_RCF_WRAPPER(const RCF_DRL_RCF_WRAPPER&) = delete;
  RCF_DRL_RCF_WRAPPER& operator=(const RCF_DRL_RCF_WRAPPER&) = delete;

  void set_rtl_dump_mode(bool on) { m_rtl_names = on; }
  bool is_rtl_dump_mode() const { return m_rtl_names; }
  // The chip entry whose part and device the file names; the second argument is reserved (0).
  void set_chip_entry(CDB_CHIP_DB_ENTRY* chip, int reserved);
  // <project dir>/<revision>.rcf of the facade attached to the design root; empty without one.
  FIO_PATH get_default_output_path() const;

  // Collects the placed signals of the netlist. False (get_last_error() says why) for a null
  // netlist, a netlist without a placed atom, no current device, or a location that is no block of
  // the device. The flag and the number are reserved.
  bool collect_routing_constraints(CDB_ATOM_NETLIST* netlist, bool reserved_flag, int reserved_level);
  // Collects the netlist again and writes the result to `path` atomically.
  // False with get_last_error() naming the path on failure. The flags and the number are reserved.
  bool write_all_routing_constraints_to_file(const std::string& path, bool reserved_a, int reserved_level,
                                             CDB_ATOM_NETLIST* netlist, bool reserved_b);
  // The same for the file `name` in the directory `dir` (platform::DIR_HANDLE), written relative to
  // it: a run that opened the file's directory once writes there, whatever is renamed in its place.
  bool write_all_routing_constraints_to_file(const platform::DIR_HANDLE& dir, const std::string& name,
                                             CDB_ATOM_NETLIST* netlist);
  // Records the outcome of a run: the written path when ok, "" otherwise.
  void complete(bool ok, const std::string& path);
  const std::string& get_written_path() const { return m_written_path; }
  const std::string& get_last_error() const { return m_last_error; }

  // The file text of the last collection.
  std::string to_text() const;

 private:
  struct SINK {
    const CDB_ATOM_NODE* atom;
    int port;
    unsigned index;
    unsigned location;
    std::vector<std::pair<int, int>> delay_chains;  // (kind, index), in kind order
  };
  struct SIGNAL {
    const CDB_ATOM_NODE* atom;
    int port;
    unsigned index;
    unsigned location;
    std::vector<SINK> sinks;
  };
  bool fail(const std::string& why);
  std::string name_of(const CDB_ATOM_NODE* atom) const;
  std::string location_name(unsigned global_id) const;

  CDB_CHIP_DB_ENTRY* m_chip = nullptr;
  bool m_rtl_names = false;
  // The last collection: the netlist, the device and the signals.
  CDB_ATOM_NETLIST* m_netlist = nullptr;
  const DEV_DEVICE* m_device = nullptr;
  std::vector<SIGNAL> m_signals;
  std::string m_written_path;
  std::string m_last_error;
};

std::unique_ptr<RCF_DRL_RCF_WRAPPER> rcf_drl_rcf_wrapper_factory();
