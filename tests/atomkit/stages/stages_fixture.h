// The designs the stage tests run on, loaded from disk as a compilation stage loads them: the bundled
// example project and a project made by tools/gen_example_project at test time. Beside them, the
// figures a report should give for a netlist, counted here by walking it (not through atomkit).
#pragma once

// Overview
//   STAGE_DESIGN design;
//   ASSERT_TRUE(design.open(STAGE_DESIGN::GENERATED)) << design.error();
//   CDB_ATOM_NETLIST* netlist = design.netlist();
//   NETLIST_COUNTS counts = count_netlist(*netlist);
//
// The generated project is made once per test program (the generator's output depends only on its
// arguments) and copied into a scratch directory for each design opened from it, so a test that
// changes its copy leaves the others alone. The design root is attached while a STAGE_DESIGN lives.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/temp_dir.h"

namespace stages_test {

// What a design holds, counted from its atoms and connections alone (and, for the placed figures,
// the sites of the current device's die).
struct NETLIST_COUNTS {
  int atoms = 0;
  int luts = 0;         // combinational cells outside carry chains
  int carry_cells = 0;  // combinational cells in a carry chain
  int registers = 0;
  int input_pins = 0;   // pads that feed an input buffer
  int output_pins = 0;  // pads fed by an output buffer
  int ram_blocks = 0;
  long ram_bits = 0;  // per RAM: its connected data outputs x 2^(its connected read address inputs)
  int virtual_pins = 0;           // atoms marked as virtual IO (a pin the user made virtual)
  int placed_logic_cells = 0;     // combinational cells with a location, virtual pins left out
  int placed_lab_registers = 0;   // registers placed on a logic-array site, not a Zelo site
  int driving_logic_outputs = 0;  // outputs of combinational cells that feed something
  int pins() const { return input_pins + output_pins; }
  int logic_cells() const { return luts + carry_cells; }
};

NETLIST_COUNTS count_netlist(const CDB_ATOM_NETLIST& netlist);

// The leading number of a report cell ("1,234 / 5,000 ( 25 % )" gives 1234); -1 when it has none.
long leading_number(const std::string& text);

class STAGE_DESIGN {
 public:
  enum KIND { EXAMPLE, GENERATED };
  // The generated project's shape: enough stages and RAMs to be more than the example, few enough
  // to keep the tests cheap (about two thousand atoms).
  static constexpr int k_generated_stages = 60;
  static constexpr int k_generated_rams = 6;

  STAGE_DESIGN() = default;
  ~STAGE_DESIGN();
  STAGE_DESIGN(const STAGE_DESIGN&) = delete;
  STAGE_DESIGN& operator=(const STAGE_DESIGN&) = delete;

  // Edits one atom of the snapshot's netlist text (its JSON object, docs/formats.md) before the load.
  using ATOM_EDIT = std::function<void(boost::json::object& atom)>;

  // Copies the project into a scratch directory, opens its revision, loads the latest snapshot and
  // makes the design's device current. With `edit`, every atom of the copy's snapshot goes through
  // it first, as if a tool had written the netlist so. False with error() when a step fails.
  bool open(KIND kind, const ATOM_EDIT& edit = nullptr);
  const std::string& error() const { return m_error; }

  CMP_FACADE* facade() const { return m_facade.get(); }
  CDB_CHIP_DB_ENTRY* chip() const { return kcu_get_chip_entry(m_facade.get()); }
  CDB_ATOM_NETLIST* netlist() const;
  HDB_NAMESPACE* names() const;
  DEV_FAMILY_ENUM family() const { return m_facade->get_family(); }
  const std::filesystem::path& dir() const { return m_dir; }

 private:
  platform::SCOPED_CURRENT_DEVICE m_no_device;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_stages"};
  std::filesystem::path m_dir;
  std::unique_ptr<CMP_FACADE> m_facade;
  std::string m_error;
};

// The generated project's directory (made on first use; empty with *error when the generator fails).
std::filesystem::path generated_project(std::string* error);

const char* kind_name(STAGE_DESIGN::KIND kind);

}  // namespace stages_test
