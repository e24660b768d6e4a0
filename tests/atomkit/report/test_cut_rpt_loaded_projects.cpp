// The reports on designs loaded from disk as a compilation stage loads them: the bundled example and
// a project of tools/gen_example_project (100 stages, 6 RAM blocks: larger than its part, the atoms
// past what the part holds unplaced). Every figure is checked against a count this test makes by
// walking the netlist and the device: LUTs, carry cells, registers, pins, RAM bits, ALMs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "atomkit/ramest/ramest_wrapper_sys.h"
#include "atomkit/report/cut_rpt_entity_utilization_tables.h"
#include "atomkit/report/cut_rpt_summary_panel.h"
#include "cut_rpt_ale_count.h"
#include "cut_rpt_assignment.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_seu_panel.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/base/thr_loader.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"
#include "tests/support/example_project.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace P = CUT_RPT_SUMMARY_PANEL_DETAILS;

// What the test counts itself, from the netlist and the die.
struct FIGURES {
  int luts = 0;
  int carry_cells = 0;  // logic cells with a carry input driven or a carry output read
  int registers = 0;    // every register (none of the designs' registers is bypassed)
  int placed_lab_registers = 0;
  int registers_with_their_lut = 0;  // fed by a LUT whose only fan-out they are
  int pins = 0;
  int ram_bits = 0;  // 2^address width words behind every read data output
  int placed_rams = 0;
  int logical_rams = 0;           // RAM atoms of distinct logical RAMs
  int64_t largest_ram_bits = 0;  // the logical width x depth of the largest of them
  int half_ales = 0;  // halves of ALEs holding a placed LUT or LAB register
  // Placed carry cells alone in their ALE (its other half empty): such a cell takes the whole ALE.
  int lonely_carry_halves = 0;
  // The tables' ALUT/register pairs: a LUT at n of its LAB and the LAB register at 2n (the first
  // register of that ALE, the slot after the LUT's) are a pair.
  int luts_with_their_register = 0;
  int placed_luts = 0;
};

bool connected(const CDB_ATOM_ITERM* term) {
  return term != nullptr && term->get_source() != nullptr;
}

FIGURES count_figures(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device) {
  FIGURES f;
  const CGA_INTERFACE* cga = cga_current_interface();
  const DEV_DIE_INFO& die = *device.get_die_info();
  // (x, y, ALE, half): the device's LABs hold one LUT per ALE (its top half) and two registers
  // per ALE, the first in the top half, the second in the bottom half.
  std::set<std::tuple<int, int, int, int>> halves;
  std::vector<std::tuple<int, int, int>> placed_carry_cells;
  std::set<unsigned> logical_names;
  std::set<std::tuple<int, int, int>> placed_luts;    // (x, y, n)
  std::set<std::tuple<int, int, int>> lab_registers;  // (x, y, n)
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    const DEV_PLACE_BLOCK* block = atom->is_placed() ? die.get_block(atom->get_location_index()) : nullptr;
    if (atom->is_lcell_comb()) {
      ++f.luts;
      const CDB_ATOM_OTERM* cout = atom->get_output_term_by_type(DB_CARRY_OUT, 0);
      if (connected(atom->get_input_term_by_type(DB_CARRY_IN, 0)) ||
          (cout != nullptr && cout->fanout_count() > 0)) {
        ++f.carry_cells;
        if (block != nullptr) placed_carry_cells.emplace_back(block->x, block->y, block->z);
      }
      if (block != nullptr) {
        halves.insert({block->x, block->y, block->z, 0});
        placed_luts.insert({block->x, block->y, block->z});
      }
    } else if (atom->is_ff()) {
      ++f.registers;
      const CDB_ATOM_ITERM* d = atom->get_input_term_by_type(DB_DATA_IN, 0);
      const CDB_ATOM_OTERM* source = d != nullptr ? d->get_source() : nullptr;
      if (source != nullptr && source->get_my_node()->is_lcell_comb() && source->fanout_count() == 1)
        ++f.registers_with_their_lut;
      if (block != nullptr && block->phys_impl != ZELO_FF) {
        ++f.placed_lab_registers;
        halves.insert({block->x, block->y, block->z / 2, block->z % 2});
        lab_registers.insert({block->x, block->y, block->z});
      }
    } else if (atom->is_pin()) {
      ++f.pins;
    } else if (atom->is_ram()) {
      unsigned width = 0;
      EXPECT_TRUE(cga->get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, &width)) << atom->get_name();
      for (unsigned s = 0; s < atom->oterm_slot_count(); ++s) {
        const CDB_ATOM_OTERM* out = atom->oterm_slot(s);
        if (out->is_empty_slot()) continue;
        if (out->get_port_type() == DB_PORT_A_DATA_OUT || out->get_port_type() == DB_PORT_B_DATA_OUT)
          f.ram_bits += 1 << width;
      }
      f.placed_rams += atom->is_placed() ? 1 : 0;
      unsigned name = 0;
      unsigned logical_width = 0;
      unsigned logical_depth = 0;
      if (cga->get_hdbid_data(atom, CGA_HDBID_LOGICAL_RAM_NAME, &name) && logical_names.insert(name).second &&
          cga->get_uint_data(atom, CGA_UINT_LOGICAL_RAM_WIDTH, &logical_width) &&
          cga->get_uint_data(atom, CGA_UINT_LOGICAL_RAM_DEPTH, &logical_depth)) {
        ++f.logical_rams;
        f.largest_ram_bits = std::max(f.largest_ram_bits, int64_t{logical_width} * logical_depth);
      }
    }
  }
  f.half_ales = static_cast<int>(halves.size());
  f.placed_luts = static_cast<int>(placed_luts.size());
  for (const auto& [x, y, n] : placed_luts) f.luts_with_their_register += lab_registers.count({x, y, 2 * n}) != 0 ? 1 : 0;
  for (const auto& [x, y, ale] : placed_carry_cells) f.lonely_carry_halves += halves.count({x, y, ale, 1}) == 0 ? 1 : 0;
  return f;
}

// The number a usage text starts with ("1,607 / 1,200 ( 134 % )" gives 1607).
int leading_number(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == ',') continue;
    if (c < '0' || c > '9') break;
    digits += c;
  }
  return digits.empty() ? -1 : std::stoi(digits);
}

// The rows of a summary by key.
std::map<std::string, std::string> rows_of(const RDB_SUMMARY_TABLE_OBJECT& summary) {
  std::map<std::string, std::string> out;
  for (const RDB_ROW& row : summary.get_rows()) out[row[0]->get_text()] = row[1]->get_text();
  return out;
}

// The cells of a table's first row (the root) by column title: the whole number in front of a
// cell's "(own)" part.
std::map<std::string, int> root_row_of(const RDB_TABLE_OBJECT& table) {
  std::map<std::string, int> out;
  const RDB_ROW& header = table.get_header();
  const RDB_ROW& root = table.get_rows().front();
  for (size_t c = 0; c < header.size() && c < root.size(); ++c)
    out[header[c]->get_text()] = leading_number(root[c]->get_text());
  return out;
}

// A project loaded as a compilation stage loads it: the latest snapshot, the family and part of its
// chip on the facade, the family's attribute interface.
class LOADED_PROJECT {
 public:
  // A new process: no stored locations, whitespace records or greedy counts of other designs.
  LOADED_PROJECT() { clear_process_records(); }
  ~LOADED_PROJECT() {
    clear_process_records();
    ACF_MANAGER::get_acf_manager()->close_project();
    facade.reset();
    KHD_ROOT::get().detach();
  }
  LOADED_PROJECT(const LOADED_PROJECT&) = delete;
  LOADED_PROJECT& operator=(const LOADED_PROJECT&) = delete;

  // The bundled example, copied.
  bool open_example() {
    std::string error;
    facade = platform::test::open_example_copy(m_temp.dir() / "sampler", &error);
    EXPECT_TRUE(facade) << error;
    return facade != nullptr && set_up();
  }
  // A project the generator makes with `args`.
  bool open_generated(const std::string& args) {
    std::string error;
    facade = platform::test::open_generated_project(m_temp.dir() / "sampler", args, &error);
    EXPECT_TRUE(facade) << error;
    return facade != nullptr && set_up();
  }

  std::unique_ptr<CMP_FACADE> facade;
  CDB_CHIP_DB_ENTRY* chip = nullptr;
  CDB_ATOM_NETLIST* netlist = nullptr;
  const DEV_DEVICE* device = nullptr;

 private:
  static void clear_process_records() {
    CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
    cut_rpt_whitespace_tracker.clear();
    cut_rpt_greedy_stats = CUT_RPT_GREEDY_STATS();
  }

  bool set_up() {
    chip = kcu_get_chip_entry(facade.get());
    netlist = chip != nullptr ? chip->get_atom_netlist() : nullptr;
    device = DMGR_UTILITY::get_current_device();
    if (netlist == nullptr || device == nullptr) {
      ADD_FAILURE() << "no netlist or no device";
      return false;
    }
    facade->set_family(static_cast<DEV_FAMILY_ENUM>(chip->get_user_family_enum()));
    facade->set_part(chip->get_part_enum());
    // The stage reads the instance assignments of the settings into the design's name space.
    std::string error;
    EXPECT_TRUE(khd_reread_instance_asgns_from_ksf("report test", 1, facade->get_hdb(), &error)) << error;
    m_cga.emplace(facade->get_family());
    return true;
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_rpt_loaded"};
  std::optional<platform::CGA_SCOPED_FAMILY> m_cga;
};

// Both panels of the fitter and of synthesis, as the stages write them, with the placer's flag
// off and then on.
struct PANELS {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* flow = report.get_root_folder()->create_folder("Flow");
  RDB_FOLDER_OBJECT* stage = report.get_root_folder()->create_folder("Stage");
};

std::string usage(int used, int available) {
  return P::format_used_of_available(used, available, false);
}

// Turns the SEU report on, as the project's settings would.
void ask_for_the_seu_report(LOADED_PROJECT& p) {
  std::string error;
  HDB_ASSIGNMENT_FIELDS on;
  on.variable = ACF_VAR_SEU_FIT_REPORT;
  on.value = "ON";
  on.section_kind = ACF_SECTION_SEU;
  ASSERT_NE(p.facade->get_hdb()->add_assignment(on, &error), nullptr) << error;
}

void check_the_reports(LOADED_PROJECT& p) {
  const FIGURES f = count_figures(*p.netlist, *p.device);
  ASSERT_GT(f.luts, 0);
  ASSERT_GT(f.registers, 0);
  ASSERT_GT(f.ram_bits, 0);
  const int alms_available = CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB) *
                             p.device->get_basic_info()->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);

  // The counters.
  EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(p.netlist), f.registers);
  EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(p.netlist, nullptr), f.ram_bits);
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used(p.netlist), f.pins);
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used_synth(p.netlist), f.pins);

  // ALE counting of the placement.
  {
    CUT_RPT_ATOM_LOCATIONS locations(p.netlist);
    locations.get_locations_from_placed_netlist();
    CUT_RPT_ALE_COUNT counts;
    counts.update_ale_counts_from_placement(p.netlist, &locations, p.facade->get_family(),
                                            p.facade->get_hdb());
    EXPECT_EQ(counts.get_half_ale_count(), f.half_ales);
    EXPECT_EQ(counts.get_primary_reg_count() + counts.get_secondary_reg_count(), f.placed_lab_registers);
  }

  // The RAM estimator, as the panel runs it when no RAM block is placed yet: each logical RAM of the
  // designs (256 x 8, 128 x 16) fills one block of the part's 20480 bits, in the shape 512 x 40.
  {
    ASSERT_LE(f.largest_ram_bits, 512 * 40);
    THR_DRL_HANDLE handle = thr_drl_load(platform::cut_rpt_ram_estimator_path());
    ASSERT_NE(handle, nullptr) << thr_drl_get_error();
    const auto estimate =
        reinterpret_cast<RAMEST_GET_MEAB_ESTIMATE_FN>(thr_drl_find_function(handle, RAMEST_ENTRY_POINT_NAME));
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(p.device->get_basic_info()->get_element_by_enum(DEV_ELEMENT_MEDIUM_EAB)->get_int_data(DEV_ELEMENT_DESC_INT_BITS),
              20480);
    EXPECT_EQ(estimate(p.device->get_basic_info(), p.netlist, "sampler"), f.logical_rams);
    EXPECT_TRUE(thr_drl_unload(handle));
  }

  // The panels: fitter without and with placement, then synthesis (an estimate from a made-up
  // packing when nothing was placed in this process).
  platform::MSG_CAPTURE capture;
  CUT_RPT_UTILITY rpt(p.facade.get());
  PANELS fit;
  rpt.update_summaries(*fit.flow, *fit.stage, CUT_SUMMARY_FIT, CUT_PROCESSING_SUCCESSFUL,
                       CUT_RPT_REPORT_MODE_NORMAL, false);
  auto rows = rows_of(*fit.stage->find_summary("Fitter Summary"));
  EXPECT_EQ(rows[RDB_TOTAL_DEDICATED_LOGIC_REGISTERS], std::to_string(f.registers));
  EXPECT_EQ(rows[RDB_TOTAL_PINS], usage(f.pins, CUT_RPT_UTILITY::get_user_pins_available()));
  EXPECT_EQ(rows[RDB_TOTAL_BLOCK_MEMORY_BITS], usage(f.ram_bits, CUT_RPT_UTILITY::get_ram_bits_available()));
  EXPECT_EQ(rows.count(RDB_LOGIC_UTILIZATION_IN_ALMS), 0u);  // nothing to count it from

  CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
  PANELS placed;
  rpt.update_summaries(*placed.flow, *placed.stage, CUT_SUMMARY_FIT, CUT_PROCESSING_SUCCESSFUL,
                       CUT_RPT_REPORT_MODE_NORMAL, true);
  const std::string alms = usage((f.half_ales + f.lonely_carry_halves + 1) / 2, alms_available);
  for (const RDB_FOLDER_OBJECT* folder : {placed.stage, placed.flow}) {
    rows = rows_of(*folder->find_summary(folder == placed.flow ? "Flow Summary" : "Fitter Summary"));
    EXPECT_EQ(rows[RDB_LOGIC_UTILIZATION_IN_ALMS], alms);
    EXPECT_EQ(rows[RDB_TOTAL_DEDICATED_LOGIC_REGISTERS], std::to_string(f.registers));
  }
  CUT_RPT_ATOM_LOCATIONS::unset_placer_stored_block_locations();

  PANELS syn;
  rpt.update_summaries(*syn.flow, *syn.stage, CUT_SUMMARY_SYN, CUT_PROCESSING_SUCCESSFUL,
                       CUT_RPT_REPORT_MODE_NORMAL, true);
  rows = rows_of(*syn.stage->find_summary("Synthesis Summary"));
  EXPECT_EQ(rows[RDB_TOTAL_DEDICATED_LOGIC_REGISTERS], std::to_string(f.registers));
  // The estimate packs every LUT with the register it feeds, in half an ALM.
  const int estimate = leading_number(rows[RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS]);
  EXPECT_GE(estimate, (f.luts + 1) / 2) << rows[RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS];
  EXPECT_EQ(rows[RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS], usage(estimate, alms_available));
  EXPECT_TRUE(capture.texts(MSG_TYPE_ERROR).empty()) << capture.texts(MSG_TYPE_ERROR).front();

  // The entity table: the root's totals.
  std::unique_ptr<RDB_OBJECT> table(rpt.collect_entity_utilization_table(false, true, true));
  ASSERT_NE(dynamic_cast<RDB_TABLE_OBJECT*>(table.get()), nullptr);
  const std::map<std::string, int> root = root_row_of(*dynamic_cast<RDB_TABLE_OBJECT*>(table.get()));
  EXPECT_EQ(root.at("Combinational ALUTs"), f.luts);
  EXPECT_EQ(root.at("LC Registers"), f.registers);
  EXPECT_EQ(root.at("Logic Cells"), f.luts + f.registers - f.registers_with_their_lut);
  EXPECT_EQ(root.at("LUT/Register LCs"), f.registers_with_their_lut);
  EXPECT_EQ(root.at("Carry Chain LCs"), f.carry_cells);
  EXPECT_EQ(root.at("Pins"), f.pins);
  EXPECT_EQ(root.at("Block Memory Bits"), f.ram_bits);
  EXPECT_EQ(root.at("M20Ks"), f.placed_rams);

  // The ALUT/register pairs of the tables (a LUT at n of its LAB fills slot 4n, the first register of
  // its ALE, at 2n, the slot after it): the place of every placed LUT and LAB register, and the
  // pair classes at the top of the hierarchy.
  {
    using namespace cut_rpt_entity;
    cut_rpt_entity::RESOURCE_COUNTER counter;
    cut_rpt_entity::LOCATION_MAP locations;
    const DEV_DIE_INFO* die = p.device->get_die_info();
    const DEV_BASIC_INFO* basic = p.device->get_basic_info();
    for (const CDB_ATOM_NODE* atom : p.netlist->nodes(CDB_TRAVERSE::FLATTEN))
      count_alut_pairs(atom, die, basic, locations, counter);
    for (int type : {CUT_RESOURCE_USAGE::CUT_COMB_NO_REG_PAIRS, CUT_RESOURCE_USAGE::CUT_REG_ONLY_PAIRS,
                     CUT_RESOURCE_USAGE::CUT_COMB_WITH_REG_PAIRS})
      count_lut_register_pairs(locations, counter, type, basic);
    EXPECT_EQ(locations.size(), static_cast<size_t>(f.placed_luts + f.placed_lab_registers));
    ASSERT_FALSE(counter.empty());
    const auto top = std::min_element(counter.begin(), counter.end(), [](const auto& a, const auto& b) {
      return std::count(a.first.begin(), a.first.end(), '|') < std::count(b.first.begin(), b.first.end(), '|');
    });
    const CUT_RESOURCE_USAGE& total = top->second.second;
    EXPECT_EQ(total.get(CUT_RESOURCE_USAGE::CUT_COMB_WITH_REG_PAIRS), static_cast<float>(f.luts_with_their_register));
    EXPECT_EQ(total.get(CUT_RESOURCE_USAGE::CUT_COMB_NO_REG_PAIRS),
              static_cast<float>(f.placed_luts - f.luts_with_their_register));
    EXPECT_EQ(total.get(CUT_RESOURCE_USAGE::CUT_REG_ONLY_PAIRS),
              static_cast<float>(f.placed_lab_registers - f.luts_with_their_register));
  }

  // The fractional table over the same design.
  std::unique_ptr<RDB_OBJECT> fractional(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
      p.netlist, p.facade->get_hdb(), p.facade->get_family(), true, CUT_RPT_REPORT_MODE_NORMAL));
  ASSERT_NE(dynamic_cast<RDB_TABLE_OBJECT*>(fractional.get()), nullptr);
  const std::map<std::string, int> fractional_root =
      root_row_of(*dynamic_cast<RDB_TABLE_OBJECT*>(fractional.get()));
  EXPECT_EQ(fractional_root.at("Combinational ALUTs"), f.luts);
  EXPECT_EQ(fractional_root.at("LC Registers"), f.registers);
  EXPECT_EQ(fractional_root.at("Block Memory Bits"), f.ram_bits);

  // The assignment table: one row per assignment the project's settings gave the design (the
  // report leaves its own variables out).
  std::vector<HDB_ASSIGNMENT*> assignments;
  CUT_RPT_ASSIGNMENT::collect_assignments(*p.facade->get_hdb(), assignments);
  size_t shown = 0;
  for (const HDB_ASSIGNMENT* a : assignments)
    shown += cut_rpt_assignment_is_left_out(a->get_acf_type()) ? 0 : 1;
  EXPECT_GT(shown, 0u);
  std::unique_ptr<RDB_TABLE_OBJECT> assignment_table(rdb_create_table("Assignments", 5));
  CUT_RPT_ASSIGNMENT::set_table_header(*assignment_table);
  CUT_RPT_ASSIGNMENT::set_table_contents(*assignment_table, *p.facade->get_hdb());
  EXPECT_EQ(assignment_table->get_rows().size(), shown);

  // The SEU panels, once the project asks for them: the LUTs it counts and the device it names.
  ASSERT_NO_FATAL_FAILURE(ask_for_the_seu_report(p));
  std::unique_ptr<RDB_OBJECT> seu(CUT_RPT_SEU_PANEL::create_panel(p.facade.get(), true));
  ASSERT_NE(seu, nullptr);
  int64_t seu_luts = 0;
  for (int64_t n : CUT_RPT_SEU_PANEL::get_counters().luts_by_inputs) seu_luts += n;
  EXPECT_EQ(seu_luts, f.luts);
  std::unique_ptr<RDB_OBJECT> input(CUT_RPT_SEU_PANEL::create_panel_seu_input(p.facade.get(), true));
  ASSERT_NE(dynamic_cast<RDB_TABLE_OBJECT*>(input.get()), nullptr);
  const RDB_ROW& device_row = dynamic_cast<RDB_TABLE_OBJECT*>(input.get())->get_rows().front();
  EXPECT_EQ(device_row[0]->get_text(), "Device");
  EXPECT_EQ(device_row[1]->get_text(), p.device->get_basic_info()->get_device_name());
  EXPECT_FALSE(device_row[1]->get_text().empty());
  // A chip entry that does not name its device: the panel names the current one.
  const std::string named = p.chip->get_device_name();
  p.chip->set_device_name("");
  std::unique_ptr<RDB_OBJECT> unnamed(CUT_RPT_SEU_PANEL::create_panel_seu_input(p.facade.get(), true));
  ASSERT_NE(dynamic_cast<RDB_TABLE_OBJECT*>(unnamed.get()), nullptr);
  EXPECT_EQ(dynamic_cast<RDB_TABLE_OBJECT*>(unnamed.get())->get_rows().front()[1]->get_text(),
            device_row[1]->get_text());
  p.chip->set_device_name(named);
}

TEST(CutRptLoadedProjects, TheExample) {
  LOADED_PROJECT p;
  ASSERT_TRUE(p.open_example());
  check_the_reports(p);
  // The figures of the example itself: 104 logic cells of which 24 carry cells (the counter's 8
  // and stage 3's 16, the latter alone in their ALEs: the registers fill the LABs before theirs),
  // 120 registers of which 24 on Zelo sites, each fed by its logic cell, 34 pins, two RAM blocks
  // of 256 x 8 and 128 x 16 bits.
  const FIGURES f = count_figures(*p.netlist, *p.device);
  EXPECT_EQ(f.luts, 104);
  EXPECT_EQ(f.carry_cells, 24);
  EXPECT_EQ(f.lonely_carry_halves, 16);
  EXPECT_EQ(f.registers_with_their_lut, 104);
  EXPECT_EQ(f.registers, 120);
  EXPECT_EQ(f.placed_lab_registers, 96);
  EXPECT_EQ(f.pins, 34);
  EXPECT_EQ(f.ram_bits, 4096);
  EXPECT_EQ(f.logical_rams, 2);
}

TEST(CutRptLoadedProjects, AGeneratedProject) {
  LOADED_PROJECT p;
  ASSERT_TRUE(p.open_generated("--stages 100 --rams 6"));
  check_the_reports(p);
  // More LUTs than the part has logic elements: those past them stay unplaced. Six logical RAMs.
  const FIGURES f = count_figures(*p.netlist, *p.device);
  EXPECT_EQ(f.logical_rams, 6);
  EXPECT_GT(f.luts, CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LE_COMB));
}

// A generated project with LUT RAMs, loaded from disk: every MLAB cell counts its bits (data width
// x 2^address width, as the test reads them from the atoms) in the SEU report's LUTRAM bits, and the
// panel is made. The generator's MLAB cells are one bit of 32 words each, four a LUT RAM.
TEST(CutRptLoadedProjects, AGeneratedProjectsLutramBitsInTheSeuReport) {
  LOADED_PROJECT p;
  ASSERT_TRUE(p.open_generated("--stages 20 --lutrams 3"));
  const CGA_INTERFACE* cga = cga_current_interface();
  int64_t own_bits = 0;
  int mlabs = 0;
  CUT_SEU_VALUES values{};
  values.set_tech_type(p.device->get_basic_info()->get_family_enum());
  values.set_neutron_flux(1.0);
  for (CDB_ATOM_NODE* atom : p.netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_lutram()) continue;
    ++mlabs;
    unsigned data = 0;
    unsigned address = 0;
    ASSERT_TRUE(cga->get_uint_data(atom, CGA_UINT_DATA_WIDTH, &data));
    ASSERT_TRUE(cga->get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, &address));
    own_bits += int64_t{data} << address;
    EXPECT_TRUE(CUT_RPT_SEU_PANEL::lutram_count(atom, &values, nullptr));
  }
  EXPECT_EQ(mlabs, 3 * 4);
  EXPECT_EQ(own_bits, 3 * 4 * 32);
  EXPECT_EQ(values.get_bit_count_utilization(CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB), own_bits);

  ASSERT_NO_FATAL_FAILURE(ask_for_the_seu_report(p));
  platform::MSG_CAPTURE capture;
  std::unique_ptr<RDB_OBJECT> seu(CUT_RPT_SEU_PANEL::create_panel(p.facade.get(), true));
  EXPECT_NE(seu, nullptr);
  EXPECT_TRUE(capture.texts(MSG_TYPE_ERROR).empty());
}

// A design whose logic needs more ALMs than the part has: the synthesis estimate says so beyond
// 100 %, and a failed fit shows its real figure.
TEST(CutRptLoadedProjects, ADesignLargerThanItsPart) {
  LOADED_PROJECT p;
  ASSERT_TRUE(p.open_generated("--stages 200"));
  const FIGURES f = count_figures(*p.netlist, *p.device);
  const int alms_available = CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB) *
                             p.device->get_basic_info()->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
  ASSERT_GT((f.luts + 1) / 2, alms_available);
  CUT_RPT_UTILITY rpt(p.facade.get());
  PANELS syn;
  rpt.update_summaries(*syn.flow, *syn.stage, CUT_SUMMARY_SYN, CUT_PROCESSING_SUCCESSFUL,
                       CUT_RPT_REPORT_MODE_NORMAL, true);
  const std::string text =
      rows_of(*syn.stage->find_summary("Synthesis Summary"))[RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS];
  const int estimate = leading_number(text);
  EXPECT_GE(estimate, (f.luts + 1) / 2) << text;
  EXPECT_EQ(text, usage(estimate, alms_available));
  EXPECT_GT(leading_number(text.substr(text.find("( ") + 2)), 100) << text;
}

}  // namespace
