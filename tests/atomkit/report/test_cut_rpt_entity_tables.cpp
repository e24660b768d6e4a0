// The entity, synthesis, fractional, region and partition utilization tables: cell formats, the
// tables of the two small report designs compared whole with their kept texts (the Pelgar design's
// figures also cell by cell against the figures worked out by hand), and the answers without a
// name space, a device or a partition netlist.
#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atomkit/report/cut_rpt_entity_utilization_tables.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_entity_utilization_collectors_sys.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/report/rdb_report.h"
#include "tests/atomkit/report/test_cut_rpt_designs.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using namespace cut_rpt_entity;
using USAGE = CUT_RESOURCE_USAGE;
using cut_rpt_test::REPORT_DESIGN;
using platform::test::internal_error_text;
using REGION = CUT_RPT_UTILITY::REGION_UTILIZATION_ARGS;

// Keeps the process-wide flags of the type table as they were before the test.
class SAVED_FLAGS {
 public:
  SAVED_FLAGS() {
    for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t)
      m_saved[t] = cut_rpt_resource_type_is_enabled(t);
  }
  ~SAVED_FLAGS() {
    for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t)
      cut_rpt_set_resource_type_enabled(t, m_saved[t]);
  }
  static void show_only(const std::vector<int>& types) {
    for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) cut_rpt_set_resource_type_enabled(t, false);
    for (int t : types) cut_rpt_set_resource_type_enabled(t, true);
  }

 private:
  bool m_saved[USAGE::CUT_MAX_RESOURCE_TYPES_ENUM];
};

using TEXTS = std::vector<std::vector<std::string>>;

// The cells of a table as texts, header first.
TEXTS texts_of(const RDB_TABLE_OBJECT& table) {
  TEXTS out(1);
  for (const auto& cell : table.get_header()) out[0].push_back(cell->get_text());
  for (const RDB_ROW& row : table.get_rows()) {
    out.emplace_back();
    for (const auto& cell : row) out.back().push_back(cell->get_text());
  }
  return out;
}

// The cell of the row whose first cell is `row` and the column titled `column`; "?" when missing.
std::string cell_of(const RDB_TABLE_OBJECT& table, const std::string& row, const std::string& column) {
  const auto texts = texts_of(table);
  size_t c = 0;
  while (c < texts[0].size() && texts[0][c] != column) ++c;
  for (size_t r = 1; r < texts.size(); ++r) {
    if (!texts[r].empty() && texts[r][0] == row && c < texts[r].size()) return texts[r][c];
  }
  return "?";
}

struct CELL {
  const char* row;
  const char* column;
  const char* want;
};

// Checks the cells of a table a builder returned; a test failure when it returned no table.
void expect_cells(const RDB_OBJECT* object, std::initializer_list<CELL> cells) {
  const auto* table = dynamic_cast<const RDB_TABLE_OBJECT*>(object);
  if (table == nullptr) {
    ADD_FAILURE() << "no table";
    return;
  }
  for (const CELL& c : cells)
    EXPECT_EQ(cell_of(*table, c.row, c.column), c.want) << c.row << " / " << c.column;
}

RDB_TABLE_OBJECT* as_table(RDB_OBJECT* object) {
  return dynamic_cast<RDB_TABLE_OBJECT*>(object);
}

// The texts of a table a builder returned, which is freed; a test failure and no cells when it
// returned no table.
TEXTS table_texts(RDB_OBJECT* object) {
  const std::unique_ptr<RDB_OBJECT> owned(object);
  const RDB_TABLE_OBJECT* table = as_table(object);
  if (table == nullptr) {
    ADD_FAILURE() << "no table";
    return {};
  }
  return texts_of(*table);
}

// A manager filled from the netlist (placed); null (a test failure) when no device can be had.
std::unique_ptr<CUT_HIERARCHY_RESOURCE_MANAGER> filled_manager(HDB_NAMESPACE* ns, CDB_ATOM_NETLIST* netlist,
                                                               bool placed = true) {
  auto manager = std::make_unique<CUT_HIERARCHY_RESOURCE_MANAGER>(false);
  manager->initialize(*ns);
  if (!CUT_RPT_UTILITY::populate_hierarchy_resource_manager(*manager, DEV_FAMILY_PELGAR, placed, netlist)) {
    ADD_FAILURE() << "no device";
    return nullptr;
  }
  return manager;
}

// A row of a cell format: its two arguments and the text wanted.
template <class A, class B>
struct FORMAT_ROW {
  A first;
  B second;
  const char* want;
};

template <class A, class B>
void expect_formats(std::string (*format)(A, B), std::initializer_list<FORMAT_ROW<A, B>> rows) {
  for (const FORMAT_ROW<A, B>& r : rows)
    EXPECT_EQ(format(r.first, r.second), r.want) << r.first << " " << r.second;
}

TEST(CutRptEntityTables, UsageCellsReadUsedAgainstAvailable) {
  expect_formats<int64_t, int64_t>(format_int_usage, {{0, 0, "0 / 0"},
                                              {0, 120, "0 / 120 ( 0 % )"},
                                              {50, 0, "50"},
                                              {-3, 0, "-3"},
                                              {3, 1000, "3 / 1000 ( < 1 % )"},
                                              {10, 1000, "10 / 1000 ( 1 % )"},
                                              {9, 1000, "9 / 1000 ( < 1 % )"},
                                              {60, 120, "60 / 120 ( 50 % )"},
                                              {130, 120, "130 / 120 ( 108 % )"},
                                              // counts beyond 32 bits: a LAB count times a LAB's shape
                                              {3000000000, 1000, "3000000000 / 1000 ( 300000000 % )"},
                                              {21474836, 4294967296, "21474836 / 4294967296 ( < 1 % )"},
                                              {21474837, 2147483648, "21474837 / 2147483648 ( 1 % )"}});
  expect_formats<float, int64_t>(format_float_usage, {{0.0f, 0, "0.0 / 0"},
                                                  {0.0f, 120, "0.0 / 120 ( 0 % )"},
                                                  {2.5f, 0, "2.5"},
                                                  {0.5f, 100, "0.5 / 100 ( < 1 % )"},
                                                  {1.0f, 100, "1.0 / 100 ( 1 % )"},
                                                  {3.0f, 40, "3.0 / 40 ( 7 % )"},
                                                  {0.25f, 10, "0.2 / 10 ( 2 % )"},
                                                  // a hundred times the count is above any int
                                                  {4294967296.0f, 1, "4294967296.0 / 1 ( 429496729600 % )"},
                                                  {1.0f, 4294967296, "1.0 / 4294967296 ( < 1 % )"}});
  expect_formats<float, float>(format_float_ratio, {{0.0f, 0.0f, "0.0 / 0.0"},
                                                    {1.5f, 0.0f, "1.5"},
                                                    {1.0f, 3.0f, "1.0 / 3.0 ( 33 % )"},
                                                    {-1.0f, 4.0f, "-1.0 / 4.0 ( -25 % )"},
                                                    {0.0f, 4.0f, "0.0 / 4.0 ( 0 % )"}});
}

TEST(CutRptEntityTables, RowLabelsIndentOneStepPerLevel) {
  const std::pair<const char*, const char*> cases[] = {
      {"|top|", "|top"},
      {"|top|u1:inst|", "   |u1:inst|"},
      {"|top|u1:inst|u2:inst|", "      |u2:inst|"},
      {"||", "|"},
      {"||top|", "   |top|"},
      {"top|", "top|"},
      {"", "|"},
  };
  for (const auto& [key, want] : cases) EXPECT_EQ(make_hierarchy_label(key), want) << key;
}

TEST(CutRptEntityTables, HierarchyTextsFindTheirInstances) {
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  const std::pair<const char*, std::string> cases[] = {
      {"|top", ""},
      {"top", ""},
      {"|top|alu:u_alu", "u_alu"},
      {"top|u_alu|u_mul", "u_alu|u_mul"},
      {"|top|alu:u_alu|mult:u_mul", "u_alu|u_mul"},
      {"|other", "-"},
      {"|top|nothing", "-"},
  };
  for (const auto& [text, path] : cases) {
    const HDB_INSTANCE_NAME* want = path == "-" ? nullptr : d.iname(path);
    EXPECT_EQ(name_of_hierarchy_text(d.ns, text), want) << text;
  }
  EXPECT_EQ(name_of_hierarchy_text(nullptr, "|top"), nullptr);
}

TEST(CutRptEntityTables, TypeCellsFollowTheirRules) {
  SAVED_FLAGS saved;
  platform::SCOPED_CURRENT_DEVICE no_device;
  USAGE own;
  USAGE total;
  const std::map<int, std::pair<float, float>> values = {
      {USAGE::CUT_COMB_MACROS, {1, 3}},
      {USAGE::CUT_ALMS_NEEDED, {1.25f, 2.5f}},
      {USAGE::CUT_ALMS_FINAL, {0.5f, 3.0f}},
      {USAGE::CUT_ALMS_RECOVERABLE, {0.5f, 1.0f}},
      {USAGE::CUT_LUT_REGS, {1, 2}},
      {USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS, {1, 1}},
      {USAGE::CUT_COMB_ALUTS_COUNTED, {2, 4}},
      {USAGE::CUT_M20KS, {3, 5}},
      {USAGE::CUT_PACKED_M4KS, {0, 3}},
      {USAGE::CUT_DSP_BLOCKS_FINAL, {0, 7}},
      {USAGE::CUT_DSP_BLOCKS_RECOVERABLE, {0, 5}},
      {USAGE::CUT_MAX_DEPTH, {2, 4}},
      {USAGE::CUT_PINS, {1, 3}},
      {USAGE::CUT_BLOCK_MEMORY_BITS, {0, 1024.9f}},
  };
  for (const auto& [type, pair] : values) {
    own.at(type) = pair.first;
    total.at(type) = pair.second;
  }
  // Every other type of two whole numbers: own t, total 100 + t, written "%d (%d)" of total, own.
  const std::vector<int> whole_pairs = {0, 1, 4, 14, 19, 20, 21, 23, 49, 50, 51, 52, 53, 54, 55, 56,
                                        60, 61, 62, 63, 64, 65};
  std::vector<std::string> whole_texts;
  for (int type : whole_pairs) {
    own.at(type) = static_cast<float>(type);
    total.at(type) = static_cast<float>(100 + type);
    whole_texts.push_back(std::to_string(100 + type) + " (" + std::to_string(type) + ")");
  }

  struct CASE {
    std::vector<int> types;
    bool all_ram_placed;
    CUT_RPT_REPORT_MODE mode;
    std::vector<std::string> want;
    bool two_numbers;
  };
  const CASE cases[] = {
      {{3, 5, 13, 22}, true, CUT_RPT_REPORT_MODE_NORMAL, {"3 (1)", "4 (2)", "4 (2)", "4 (2)"}, true},
      {{6, 7, 9, 10},
       true,
       CUT_RPT_REPORT_MODE_NORMAL,
       {"2.5 (1.2)", "3.0 (0.5)", "1.0 (0.5)", "0.0 (0.0)"},
       true},
      {{6, 9, 10}, true, CUT_RPT_REPORT_MODE_FAST_PRESERVATION, {"3.0 (0.5)", "N/A", "N/A"}, true},
      {{15}, true, CUT_RPT_REPORT_MODE_NORMAL, {"3 (2)"}, true},
      {{32, 38, 40}, true, CUT_RPT_REPORT_MODE_NORMAL, {"4", "5", "2"}, false},
      {{28, 30, 31, 32}, false, CUT_RPT_REPORT_MODE_NORMAL, {"N/A", "N/A", "N/A", "N/A"}, false},
      {{26, 46, 67}, true, CUT_RPT_REPORT_MODE_NORMAL, {"1024", "3", "4.0 (2.0)"}, false},
      {{2}, true, CUT_RPT_REPORT_MODE_NORMAL, {"0"}, false},
      {whole_pairs, true, CUT_RPT_REPORT_MODE_NORMAL, whole_texts, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.types));
    SAVED_FLAGS::show_only(c.types);
    bool two_numbers = false;
    EXPECT_EQ(format_utilization_cells(own, total, two_numbers, c.all_ram_placed, true, c.mode), c.want);
    EXPECT_EQ(two_numbers, c.two_numbers);
  }
  // The neighbours of those ranges that have no rule of their own are the total alone: 18, 24, 48,
  // 57, 59 and 66.
  USAGE own2;
  USAGE total2;
  for (int type : {18, 24, 48, 57, 59, 66}) {
    own2.at(type) = 1;
    total2.at(type) = static_cast<float>(200 + type);
  }
  SAVED_FLAGS::show_only({18, 24, 48, 57, 59, 66});
  bool two_numbers = false;
  EXPECT_EQ(format_utilization_cells(own2, total2, two_numbers, true, true, CUT_RPT_REPORT_MODE_NORMAL),
            (std::vector<std::string>{"218", "224", "248", "257", "259", "266"}));
  EXPECT_FALSE(two_numbers);
}

// A device with DKCells and the reporting constants of the reserved estimate.
const char* const k_dk_family = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "DK1-A", "devices": [{"name": "DK1", "number": 9731, "file": "dk1.device.json"}],
"parts": [{"name": "DK1-A", "number": 9731, "device": "DK1", "temperature": "INDUSTRIAL"}]})";
const char* const k_dk_device =
    R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "DK1",
"basic": {"int": {"HLE_USAGE_CONSTANT_FOR_REPORTING": 5, "HLE_USAGE_MULTIPLIER_FOR_REPORTING": 50}},
"elements": [{"element": "DKCELL", "int": {"COUNT": 12}}]})";

TEST(CutRptEntityTables, TheFirstRowEstimatesTheReservedDkcells) {
  SAVED_FLAGS saved;
  std::string error;
  platform::SCOPED_CURRENT_DEVICE device(platform::test::device_from_texts(
      k_dk_family, "dk.family.json", k_dk_device, "dk1.device.json", 9731, &error));
  ASSERT_NE(device.get(), nullptr) << error;
  SAVED_FLAGS::show_only({USAGE::CUT_DKCELLS_RESERVED});
  // The first-row cell with `used` DKCells, with the reserved estimate asked for or not.
  const auto cell = [](float used, bool reserved) {
    USAGE total;
    total.at(USAGE::CUT_DKCELLS) = used;
    bool two_numbers = false;
    return format_utilization_cells(USAGE(), total, two_numbers, true, reserved, CUT_RPT_REPORT_MODE_NORMAL);
  };
  // H = 5 + 50 * U / 100 against A = 12: H when U > A, A - U when H + U > A, else H.
  // U = 12 and U = 13 lie on each side of U > A; U = 5 (H + U = 12) and U = 6 (14) on each side of
  // H + U > A; nothing used keeps C.
  const std::pair<float, const char*> cases[] = {{10, "2"}, {20, "15"}, {2, "6"}, {12, "0"}, {13, "11"},
                                                 {5, "7"},  {6, "6"},   {0, "5"}};
  for (const auto& [used, want] : cases) {
    EXPECT_EQ(cell(used, true), std::vector<std::string>{want}) << used;
    EXPECT_EQ(cell(used, false), std::vector<std::string>{"0"});
  }
  // With C = A, nothing used still reads H (H + 0 is not above A); one DKCell used reads A - 1.
  platform::SCOPED_CURRENT_DEVICE full(platform::test::device_from_texts(
      k_dk_family, "dk.family.json",
      platform::test::replaced(k_dk_device, "\"HLE_USAGE_CONSTANT_FOR_REPORTING\": 5",
                               "\"HLE_USAGE_CONSTANT_FOR_REPORTING\": 12"),
      "dk1.device.json", 9731, &error));
  ASSERT_NE(full.get(), nullptr) << error;
  EXPECT_EQ(cell(0, true), std::vector<std::string>{"12"});
  EXPECT_EQ(cell(1, true), std::vector<std::string>{"11"});
}

TEST(CutRptEntityTables, ThePelgarDesignShowsTheFiguresWorkedOutByHand) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  const CUT_RPT_UTILITY rpt = d.utility();
  std::unique_ptr<RDB_OBJECT> entity(rpt.collect_entity_utilization_table(false, true, true));
  ASSERT_NE(as_table(entity.get()), nullptr);
  expect_cells(entity.get(), {
                                 {"|top", "Combinational ALUTs", "4 (1)"},
                                 {"   |alu:u_alu|", "Combinational ALUTs", "2 (2)"},
                                 {"      |mult:u_mul|", "Combinational ALUTs", "0 (0)"},
                                 {"   |ram_wrap:u_mem|", "Combinational ALUTs", "1 (1)"},
                                 {"|top", "Dedicated Logic Registers", "4 (1)"},
                                 {"   |alu:u_alu|", "Dedicated Logic Registers", "3 (2)"},
                                 {"      |mult:u_mul|", "Dedicated Logic Registers", "1 (1)"},
                                 {"|top", "Pins", "3"},
                                 {"|top", "Block Memory Bits", "1024"},
                                 {"   |ram_wrap:u_mem|", "Block Memory Bits", "1024"},
                                 {"|top", "M20Ks", "1"},
                                 {"   |ram_wrap:u_mem|", "M20Ks", "1"},
                                 {"|top", "DSP Blocks", "1"},
                                 {"   |alu:u_alu|", "DSP Blocks", "1"},
                                 {"|top", "IOPLLs", "1 (1)"},
                                 {"|top", "Full Hierarchy Name", "|top"},
                                 {"   |alu:u_alu|", "Full Hierarchy Name", "|top|alu:u_alu"},
                                 {"   |alu:u_alu|", "Entity Name", "alu"},
                                 {"   |alu:u_alu|", "Library Name", "work"},
                             });
  EXPECT_EQ(as_table(entity.get())->get_rows().size(), 4u);
  EXPECT_NE(entity->get_footer(), "");

  std::unique_ptr<RDB_OBJECT> fractional(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
      d.netlist, d.ns, DEV_FAMILY_PELGAR, true, CUT_RPT_REPORT_MODE_NORMAL));
  expect_cells(fractional.get(),
               {
                   {"top|", RDB_LU_ALM_FINAL, "3.0 (0.5)"},
                   {"      |alu:u_alu|", RDB_LU_ALM_FINAL, "2.0 (1.5)"},
                   {"         |mult:u_mul|", RDB_LU_ALM_FINAL, "0.5 (0.5)"},
                   {"      |ram_wrap:u_mem|", RDB_LU_ALM_FINAL, "0.5 (0.5)"},
                   {"top|", "Combinational ALUTs", "4 (1)"},
                   {"      |alu:u_alu|", "Dedicated Logic Registers", "3 (2)"},
                   {"      |ram_wrap:u_mem|", "Block Memory Bits", "1024"},
                   {"top|", "Pins", "3"},
                   {"top|", "Full Hierarchy Name", "top"},
                   {"         |mult:u_mul|", "Full Hierarchy Name", "top|alu:u_alu|mult:u_mul"},
               });
}

// The regions of the golden texts: the ALU (boxed to the LAB at (1,1)) and the memory.
std::vector<REGION> design_regions(const REPORT_DESIGN& d, bool with_netlists) {
  std::vector<REGION> regions(2);
  regions[0].region_name = "alu";
  regions[0].populate_from_hdb_instance_names({d.iname("u_alu")});
  regions[0].placement_boxes.push_back({1, 1, 1, 1});
  regions[0].is_preserved = true;
  regions[1].region_name = "|";
  regions[1].populate_from_hdb_instance_names({d.iname("")});
  if (with_netlists) regions[1].region_netlist = regions[0].region_netlist = d.netlist;
  return regions;
}

// Every table of a design, rendered in one folder. The column flags outlive a table (the ALM
// columns a fractional table shows stay on for the next entity table), so they start all off.
std::string design_tables_text(REPORT_DESIGN& d) {
  SAVED_FLAGS::show_only({});
  const CUT_RPT_UTILITY rpt = d.utility();
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* folder = report.get_root_folder()->create_folder("Synthesis");
  rpt.create_synthesis_entity_utilization_table(*folder, nullptr, false, true, true);
  for (CUT_RPT_REPORT_MODE mode : {CUT_RPT_REPORT_MODE_NORMAL, CUT_RPT_REPORT_MODE_FAST_PRESERVATION}) {
    RDB_OBJECT* table =
        CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(d.netlist, d.ns, d.family(), true, mode);
    if (table != nullptr) folder->add_object(table);
    table = rpt.collect_region_utilization_table_fractional("Regions", design_regions(d, false), true, false,
                                                            mode);
    if (table != nullptr) folder->add_object(table);
  }
  RDB_OBJECT* table = rpt.collect_partial_reconfiguration_utilization_table_fractional(
      "Partitions", design_regions(d, true), true, false, CUT_RPT_REPORT_MODE_NORMAL);
  if (table != nullptr) folder->add_object(table);
  return report.render_text();
}

TEST(CutRptEntityTables, BothDesignsMatchTheirKeptTexts) {
  SAVED_FLAGS saved;
  for (const auto& [family, file] : {std::pair{DEV_FAMILY_PELGAR, "entity_tables_pelgar.rpt"},
                                     std::pair{DEV_FAMILY_DRAVON, "entity_tables_dravon.rpt"}}) {
    REPORT_DESIGN d(family);
    cut_rpt_test::expect_golden(design_tables_text(d), file);
  }
}

TEST(CutRptEntityTables, TheSameBytesForAnyRunAndThreadCount) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_DRAVON);
  std::string first;
  for (const size_t threads : {size_t{1}, size_t{4}, size_t{1}}) {
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    const std::string text = design_tables_text(d);
    if (first.empty()) first = text;
    EXPECT_EQ(text, first) << threads << " threads";
  }
}

TEST(CutRptEntityTables, OnlyTheEntityTableTurnsTheDepthColumnOn) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  const auto has_depth = [](const TEXTS& texts) {
    return !texts.empty() && std::count(texts[0].begin(), texts[0].end(), "Max Depth") == 1;
  };
  SAVED_FLAGS::show_only({});
  EXPECT_FALSE(has_depth(table_texts(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
      d.netlist, d.ns, DEV_FAMILY_PELGAR, true, CUT_RPT_REPORT_MODE_NORMAL))));
  EXPECT_TRUE(has_depth(table_texts(d.utility().collect_entity_utilization_table(false, true, true))));
}

TEST(CutRptEntityTables, PlacedLutramsTakeTheRoomLeftInTheirLab) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  // u_mem gets a 32-deep LUTRAM (half an ALM) alone in the LAB at (2,1) and a 64-deep one (a whole
  // ALM) alone in the LAB at (1,2); the LAB blocks follow the 24 logic slots. Of its 10 ALMs, the rest
  // of each LAB is charged to its LUTRAM: 0.5 + 9.5 and 1.0 + 9.0 make 20.0.
  const std::pair<unsigned, unsigned> lutrams[] = {{5, cut_rpt_test::RPT1_LAYOUT::k_logic_slots + 1},
                                                   {6, cut_rpt_test::RPT1_LAYOUT::k_logic_slots + 2}};
  for (const auto& [address_bits, block] : lutrams) {
    const std::string path = "u_mem|lutram" + std::to_string(address_bits);
    CDB_ATOM_NODE* lutram = d.builder().atom(CDB_ATOM_PELGAR_MLAB_ENUM, path, {}, {});
    lutram->set_instance_name(platform::test::make_name(d.ns, path));
    ASSERT_TRUE(cga_current_interface()->set_uint_data(lutram, CGA_UINT_ADDRESS_WIDTH, address_bits));
    lutram->set_location(DEV_ELEMENT_LAB, block);
  }
  const std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
      d.netlist, d.ns, DEV_FAMILY_PELGAR, true, CUT_RPT_REPORT_MODE_NORMAL));
  expect_cells(table.get(), {{"      |ram_wrap:u_mem|", "ALMs used for memory", "20.0 (20.0)"},
                             {"top|", "ALMs used for memory", "20.0 (0.0)"}});
}

TEST(CutRptEntityTables, AnEstimateForTheTableLeavesTheWhitespaceRecordsAlone) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  cut_rpt_whitespace_tracker.clear();
  for (bool placed : {true, false}) {
    std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
        d.netlist, d.ns, DEV_FAMILY_PELGAR, placed, CUT_RPT_REPORT_MODE_NORMAL));
    EXPECT_NE(table, nullptr);
    EXPECT_EQ(cut_rpt_whitespace_tracker.get_num_whitespace_records(), -1) << placed;
  }
}

// Every builder of the utility gives no table, nor does the fractional table of `netlist` and `ns`.
void expect_no_tables(const CUT_RPT_UTILITY& rpt, const std::vector<REGION>& regions,
                      CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* ns) {
  EXPECT_EQ(rpt.collect_entity_utilization_table(false, true, true), nullptr);
  EXPECT_EQ(rpt.collect_partial_reconfiguration_utilization_table_fractional("P", regions, true, false,
                                                                             CUT_RPT_REPORT_MODE_NORMAL),
            nullptr);
  EXPECT_EQ(
      rpt.collect_region_utilization_table_fractional("R", regions, true, false, CUT_RPT_REPORT_MODE_NORMAL),
      nullptr);
  EXPECT_EQ(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(netlist, ns, DEV_FAMILY_PELGAR, true,
                                                                         CUT_RPT_REPORT_MODE_NORMAL),
            nullptr);
}

// A netlist file may name an atom with a text the name tree refuses: it lies in no instance, so the
// fractional table counts it in no row (the figures of the design above stay), and each such atom is
// reported by its id.
TEST(CutRptEntityTables, AnAtomWithoutAnInstanceNameCountsInNoEntity) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  std::vector<std::string> errors;
  for (const char* text : {"", "r\x7f", "a||r"}) {
    const CDB_ATOM_NODE* lut = d.builder().lut(text, 2);
    ASSERT_EQ(lut->get_instance_name(), nullptr);
    errors.push_back(
        "Atom with id " + std::to_string(lut->get_id()) +
        " of type \"CDB_ATOM_DRAVON_LCELL_COMB_ENUM\" cannot be handled: it has no instance name; it "
        "counts in no entity of the utilization");
  }
  platform::MSG_CAPTURE capture;
  std::unique_ptr<RDB_OBJECT> fractional(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
      d.netlist, d.ns, DEV_FAMILY_PELGAR, true, CUT_RPT_REPORT_MODE_NORMAL));
  expect_cells(fractional.get(), {{"top|", "Combinational ALUTs", "4 (1)"},
                                  {"      |alu:u_alu|", "Combinational ALUTs", "2 (2)"},
                                  {"      |ram_wrap:u_mem|", "Combinational ALUTs", "1 (1)"}});
  EXPECT_EQ(capture.texts(MSG_TYPE_ERROR), errors);
}

// The preservation rows of a partition count the atoms of its sub-blocks that are partitions too: a
// blackbox whose child netlist is a preserved (not modifiable) partition adds its atoms to the shares
// with sub-blocks and none to those without; a blackbox without a child (a netlist file may give one)
// adds nothing. The columns: the two partitions of the design, then the sub-block's own.
TEST(CutRptEntityTables, PreservationRowsCountPreservedSubBlocksAndSkipABoxWithoutOne) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  int own_luts = 0;
  for (const CDB_ATOM_NODE* atom : d.netlist->nodes(CDB_TRAVERSE::LOCAL)) own_luts += atom->is_lcell_comb() ? 1 : 0;
  CDB_ATOM_BLACKBOX* sub = d.builder().box("u_sub", {}, {});
  platform::test::NETLIST_BUILDER inside = d.builder().child(sub, "u_sub");
  for (const char* name : {"s0", "s1", "s2"}) inside.lut(name, 2);
  inside.netlist().set_modifiable(false);
  d.builder().box("u_empty", {}, {});
  std::vector<REGION> regions = design_regions(d, true);
  regions.emplace_back();
  regions.back().region_name = "u_sub";
  regions.back().region_netlist = &inside.netlist();
  const TEXTS texts = table_texts(d.utility().collect_partial_reconfiguration_utilization_table_fractional(
      "Partitions", regions, true, false, CUT_RPT_REPORT_MODE_NORMAL));
  std::vector<std::vector<std::string>> comb_rows;
  for (const std::vector<std::string>& row : texts)
    if (!row.empty() && row[0] == "    Preserved Combinational ALUTs") comb_rows.push_back(row);
  ASSERT_EQ(comb_rows.size(), 2u);  // with sub-blocks, then without
  char share[32];
  std::snprintf(share, sizeof share, "%.2f%%",
                static_cast<double>(static_cast<float>(3 * 100.0 / static_cast<double>(own_luts + 3))));
  EXPECT_EQ(comb_rows[0], (std::vector<std::string>{"    Preserved Combinational ALUTs", share, share, "100.00%"}));
  EXPECT_EQ(comb_rows[1], (std::vector<std::string>{"    Preserved Combinational ALUTs", "0.00%", "0.00%", "100.00%"}));
}

TEST(CutRptEntityTables, NoTableWithoutANameSpaceOrADevice) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  const std::vector<REGION> regions = design_regions(d, true);
  {
    // A name space that is gone: the utility binds no netlist, and every builder gives null.
    d.facade->set_hdb(nullptr, 0);
    const CUT_RPT_UTILITY rpt = d.utility();
    expect_no_tables(rpt, regions, d.netlist, nullptr);
    RDB_FOLDER_OBJECT folder("Synthesis");
    rpt.create_synthesis_entity_utilization_table(folder, nullptr, false, true, true);
    EXPECT_TRUE(folder.get_children().empty());
    EXPECT_EQ(internal_error_text(
                  [&] { rpt.create_preserved_synthesis_entity_utilization_table(folder, "", true); }),
              "object");
    EXPECT_EQ(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(nullptr, d.ns, DEV_FAMILY_PELGAR,
                                                                           true, CUT_RPT_REPORT_MODE_NORMAL),
              nullptr);
    d.facade->set_hdb(d.ns, 0);
  }
  {
    // No current device and device data without the family: no typical device either.
    const CUT_RPT_UTILITY rpt = d.utility();
    const platform::SCOPED_DEVICE_DATA_INDEX empty(std::make_shared<platform::DEV_DATA_INDEX>());
    const platform::SCOPED_CURRENT_DEVICE no_device;
    expect_no_tables(rpt, regions, d.netlist, d.ns);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  }
  // A partition without a netlist cannot be counted.
  std::vector<REGION> partitions = regions;
  partitions[1].region_netlist = nullptr;
  partitions[1].region_name = "pr_b";
  const CUT_RPT_UTILITY rpt = d.utility();
  EXPECT_EQ(internal_error_text([&] {
              delete rpt.collect_partial_reconfiguration_utilization_table_fractional(
                  "P", partitions, true, false, CUT_RPT_REPORT_MODE_NORMAL);
            }),
            "partition 'pr_b' has no netlist");
}

TEST(CutRptEntityTables, SynthesisTablesAreNamedAfterTheirFolder) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_DRAVON);
  const CUT_RPT_UTILITY rpt = d.utility();
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* folder = report.get_root_folder()->create_folder("Synthesis");
  rpt.create_synthesis_entity_utilization_table(*folder, nullptr, true, false, false);
  RDB_FOLDER_OBJECT* preserved = report.get_root_folder()->create_folder("Partition pr");
  rpt.create_preserved_synthesis_entity_utilization_table(*preserved, "ignored", true);
  const RDB_TABLE_OBJECT* synthesis = folder->find_table("Synthesis Resource Utilization by Entity");
  ASSERT_NE(synthesis, nullptr);
  EXPECT_FALSE(synthesis->is_ascii_writable());
  EXPECT_NE(std::find_if(synthesis->get_header().begin(), synthesis->get_header().end(),
                         [](const auto& cell) { return cell->get_text() == "Boundary Ports"; }),
            synthesis->get_header().end());
  const RDB_TABLE_OBJECT* kept = preserved->find_table("Partition pr Resource Utilization by Entity");
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->is_ascii_writable());
  expect_cells(kept, {{"|top", "Pins", "3"}});
}

TEST(CutRptEntityTables, UnplacedRamTurnsTheBlockCountsNotApplicable) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  d.ram->set_location(0, CDB_ATOM_NODE::kUnplaced);
  const CUT_RPT_UTILITY rpt = d.utility();
  const std::unique_ptr<RDB_OBJECT> entity(rpt.collect_entity_utilization_table(false, true, true));
  expect_cells(entity.get(), {{"|top", "M20Ks", "N/A"},
                              {"   |ram_wrap:u_mem|", "M20Ks", "N/A"},
                              {"|top", "Block Memory Bits", "1024"}});
  // A table whose every shown type is single-number has no footer.
  const std::unique_ptr<CUT_HIERARCHY_RESOURCE_MANAGER> manager = filled_manager(d.ns, d.netlist, true);
  ASSERT_NE(manager, nullptr);
  SAVED_FLAGS::show_only({USAGE::CUT_PINS, USAGE::CUT_M20KS});
  std::unique_ptr<RDB_OBJECT> pins(CUT_RPT_UTILITY::print_entity_utilization_to_table(
      d.netlist, d.ns, manager.get(), CUT_RPT_REPORT_MODE_NORMAL));
  ASSERT_NE(as_table(pins.get()), nullptr);
  EXPECT_EQ(pins->get_footer(), "");
  expect_cells(pins.get(), {{"top|", "M20Ks", "N/A"}});
  const std::pair<CDB_ATOM_NETLIST*, HDB_NAMESPACE*> missing[] = {{nullptr, d.ns}, {d.netlist, nullptr}};
  const char* const why[] = {"atom_netlist", "cap"};
  for (size_t i = 0; i < std::size(missing); ++i) {
    EXPECT_EQ(internal_error_text([&] {
                CUT_RPT_UTILITY::print_entity_utilization_to_table(missing[i].first, missing[i].second,
                                                                   manager.get(), CUT_RPT_REPORT_MODE_NORMAL);
              }),
              why[i]);
  }
}

TEST(CutRptEntityTables, RegionRowsForEdgeCases) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  const std::unique_ptr<CUT_HIERARCHY_RESOURCE_MANAGER> manager = filled_manager(d.ns, d.netlist, true);
  ASSERT_NE(manager, nullptr);
  SAVED_FLAGS::show_only({USAGE::CUT_ALMS_FINAL, USAGE::CUT_ALMS_RECOVERABLE, USAGE::CUT_DEDICATED_LOGIC_REGS,
                          USAGE::CUT_COMB_ALUTS, USAGE::CUT_M20KS, USAGE::CUT_DSP_BLOCKS_FINAL});
  // No regions: the labels alone.
  const TEXTS want_empty = {
      {"Statistic"},
      {"    [A] ALMs used in final placement"},
      {"    [B] Estimate of ALMs recoverable by dense packing"},
      {"Combinational ALUTs"},
      {"Dedicated Logic Registers"},
      {"M20Ks"},
      {"    [A] DSP Blocks used in final placement"},
      {""},
      {"Region Placement"},
      {""},
      {"Partition Ports"},
      {"    -- Input Ports"},
      {"    -- Output Ports"},
      {""},
      {"Connections"},
      {"    -- Input Connections"},
      {"    -- Registered Input Connections"},
      {"    -- Output Connections"},
      {"    -- Registered Output Connections"},
      {""},
      {"Internal Connections"},
      {"    -- Total Connections"},
      {"    -- Registered Connections"},
      {""},
      {"External Connections"},
  };
  EXPECT_EQ(table_texts(CUT_RPT_UTILITY::print_region_utilization_to_table(
                manager.get(), "Fitter Partition Statistics", {}, d.netlist, CUT_RPT_REPORT_MODE_NORMAL)),
            want_empty);
  // The note of a fast-preservation compile is cut to the one column too.
  TEXTS want_fast = want_empty;
  want_fast.insert(want_fast.begin() + 3, {"        --Not shown in a fast-preservation compile"});
  EXPECT_EQ(table_texts(CUT_RPT_UTILITY::print_region_utilization_to_table(
                manager.get(), "Fitter Partition Statistics", {}, d.netlist,
                CUT_RPT_REPORT_MODE_FAST_PRESERVATION)),
            want_fast);

  // A region of unknown members, one boxed twice, one without a netlist: no port or connection rows.
  std::vector<REGION> regions(2);
  regions[0].region_name = "ghost";
  regions[0].member_inames.push_back(d.iname("u_alu|a0"));
  regions[0].member_paths.push_back("u_alu|a0");
  regions[1].region_name = "boxed";
  regions[1].populate_from_hdb_instance_names({d.iname("u_mem")});
  regions[1].placement_boxes = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  regions[1].region_netlist = d.netlist;
  const TEXTS want = {
      {"Statistic", "ghost", "boxed"},
      {"    [A] ALMs used in final placement", "0.0 / 40 ( 0 % )", "0.5 / 20 ( 2 % )"},
      {"    [B] Estimate of ALMs recoverable by dense packing", "N/A", "N/A"},
      {"        --Not shown in a fast-preservation compile", " ", " "},
      {"Combinational ALUTs", "0", "1"},
      {"Dedicated Logic Registers", "0 / 80 ( 0 % )", "0 / 40 ( 0 % )"},
      {"M20Ks", "0 / 2 ( 0 % )", "1 / 1 ( 100 % )"},
      {"    [A] DSP Blocks used in final placement", "0 / 2 ( 0 % )", "0 / 0"},
      {"", "", ""},
      {"Region Placement", "-", "(1, 2) to (3, 4); (5, 6) to (7, 8)"},
  };
  EXPECT_EQ(table_texts(CUT_RPT_UTILITY::print_region_utilization_to_table(
                manager.get(), "R", regions, d.netlist, CUT_RPT_REPORT_MODE_FAST_PRESERVATION)),
            want);
}

TEST(CutRptEntityTables, RegionCellsOfCountsGivenByHand) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);  // the device: 2 RAM blocks and 2 DSP blocks
  CUT_HIERARCHY_RESOURCE_MANAGER manager(false);
  manager.initialize(*d.ns);
  // Two packed M4Ks share a block; two recoverable DSP blocks free one.
  const std::pair<int, float> counts[] = {{USAGE::CUT_M20KS, 3},
                                          {USAGE::CUT_PACKED_M4KS, 2},
                                          {USAGE::CUT_DSP_BLOCKS_FINAL, 3},
                                          {USAGE::CUT_DSP_BLOCKS_RECOVERABLE, 2},
                                          {USAGE::CUT_LUT_REGS, 1},
                                          {USAGE::CUT_UNAVAILABLE_LUT_REG_ALUTS, 2},
                                          {USAGE::CUT_COMB_ALUTS_COUNTED, 5}};
  for (const auto& [type, count] : counts)  // an atom's counts go to its instance
    manager.update_hierarchy_node_with_a_specific_count(d.ram->get_instance_name(), type, count);
  manager.finalize_counts();
  SAVED_FLAGS::show_only({USAGE::CUT_M20KS, USAGE::CUT_DSP_BLOCKS_NEEDED, USAGE::CUT_DSP_BLOCKS_RECOVERABLE,
                          USAGE::CUT_LUT_REGS, USAGE::CUT_COMB_ALUTS});
  std::vector<REGION> regions(1);
  regions[0].region_name = "mem";
  regions[0].populate_from_hdb_instance_names({d.iname("u_mem")});
  const TEXTS want = {
      {"Statistic", "mem"},
      {"Combinational ALUTs", "5"},
      {"LUT_REGs", "3"},
      {"M20Ks", "2 / 2 ( 100 % )"},
      {"DSP Blocks needed [=A-B]", "2 / 2 ( 100 % )"},
      {"    [B] Estimate of DSPs recoverable by dense merging", "1 / 2 ( 50 % )"},
      {"", ""},
      {"Region Placement", "-"},
  };
  EXPECT_EQ(table_texts(CUT_RPT_UTILITY::print_region_utilization_to_table(&manager, "R", regions, d.netlist,
                                                                           CUT_RPT_REPORT_MODE_NORMAL)),
            want);
}

TEST(CutRptEntityTables, RegionMembersKeepTheTopmostNamesOnce) {
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);
  REGION region;
  region.populate_from_hdb_instance_names(
      {d.iname("u_alu"), d.iname("u_alu|u_mul"), d.iname("u_alu"), d.iname("u_mem"), nullptr});
  EXPECT_EQ(region.member_inames,
            (std::vector<const HDB_INSTANCE_NAME*>{d.iname("u_alu"), d.iname("u_mem")}));
  EXPECT_EQ(region.member_paths, (std::vector<std::string>{"u_alu", "u_mem"}));
  // A pattern stands for the names it matches.
  REGION pattern;
  pattern.populate_from_hdb_instance_names({d.ns->get_wildcard_name("u_*")});
  EXPECT_EQ(pattern.member_paths, (std::vector<std::string>{"u_alu", "u_mem"}));
}

// A design of two partitions: the top netlist (modifiable: a LAB register f, LUTs l1 and l2, and the
// blackbox sub) and sub's netlist (preserved: a LAB register sf and a LUT sl between one input and
// one output port). f -> sf -> sl -> l1 -> l2; the registers' outputs are registered.
struct PARTITIONED_DESIGN {
  PARTITIONED_DESIGN() {
    CDB_ATOM_NODE* f = cut_rpt_test::mode_ff(b, "f", "LAB");
    CDB_ATOM_NODE* l1 = b.lut("l1", 2);
    CDB_ATOM_NODE* l2 = b.lut("l2", 1);
    CDB_ATOM_BLACKBOX* box = b.box("sub", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
    platform::test::NETLIST_BUILDER sub = b.child(box, "sub_netlist");
    CDB_ATOM_NODE* sl = sub.lut("sl", 1);
    CDB_ATOM_NODE* sf = cut_rpt_test::mode_ff(sub, "sf", "LAB");
    for (CDB_ATOM_NODE* lut : {l1, l2, sl}) lut->set_flag_byte(2);  // user logic cells
    sub.wire(platform::test::NETLIST_BUILDER::inside(box, DB_DATA_A), sf, DB_DATA_IN);
    sub.wire(sf, DB_REG_OUT, sl, DB_DATA_A);
    sub.wire(sl, DB_COMB_OUT, platform::test::NETLIST_BUILDER::inside(box, DB_COMB_OUT));
    for (CDB_ATOM_NODE* reg : {f, sf})
      platform::test::NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_registered(true);
    b.wire(f, DB_REG_OUT, box, DB_DATA_A);
    b.wire(box, DB_COMB_OUT, l1, DB_DATA_A);
    b.wire(l1, DB_COMB_OUT, l2, DB_DATA_A);
    child = &sub.netlist();
    child->set_modifiable(false);
    b.netlist().set_namespace(ns);
    partitions.resize(2);
    partitions[0].region_name = "|";
    partitions[0].populate_from_hdb_instance_names({ns->get_rooted_at()});
    partitions[0].region_netlist = &b.netlist();
    partitions[1].region_name = "sub";
    partitions[1].populate_from_hdb_instance_names({ns->find_name("sub")});
    partitions[1].region_netlist = child;
  }
  ~PARTITIONED_DESIGN() { b.netlist().set_namespace(nullptr); }

  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("pr");
  platform::test::NETLIST_BUILDER b{"pr"};
  CDB_ATOM_NETLIST* child = nullptr;
  std::vector<REGION> partitions;
};

// The partitioned design counted unplaced on the test device's family, the type flags restored after.
class CutRptPartitionedTables : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(manager, nullptr); }

  SAVED_FLAGS saved;
  REPORT_DESIGN d{DEV_FAMILY_PELGAR};  // the device
  PARTITIONED_DESIGN p;
  const std::unique_ptr<CUT_HIERARCHY_RESOURCE_MANAGER> manager = filled_manager(p.ns, &p.b.netlist(), false);
};

TEST_F(CutRptPartitionedTables, PartitionsCountTheirOwnAtomsAndTheirSubBlocks) {
  SAVED_FLAGS::show_only(
      {USAGE::CUT_ALMS_RECOVERABLE, USAGE::CUT_COMB_ALUTS, USAGE::CUT_DEDICATED_LOGIC_REGS});
  const TEXTS want = {
      {"Statistic", "|", "sub"},
      {"Hierarchical Path", "pr", "sub"},
      {"", "", ""},
      {"Boundary Ports", "0", "2"},
      {"    Input Ports", "0", "1"},
      {"    Output Ports", "0", "1"},
      {"", "", ""},
      {"Include Partial Reconfigurable Sub-blocks", "", ""},
      {"    [B] Estimate of ALMs recoverable by dense packing\n--Not shown in a fast-preservation compile",
       "N/A", "N/A"},
      {"Combinational ALUTs", "3", "1"},
      {"Dedicated Logic Registers", "2 / 80 ( 2 % )", "1 / 80 ( 1 % )"},
      {"Total Preserved Core Logic", "40.00%", "100.00%"},
      {"    Preserved Dedicated Logic Registers", "50.00%", "100.00%"},
      {"    Preserved Combinational ALUTs", "33.33%", "100.00%"},
      {"    Preserved M20Ks", "-", "-"},
      {"    Preserved ALMs used for memory", "-", "-"},
      {"    Preserved DSP Blocks", "-", "-"},
      {"", "", ""},
      {"Exclude Partial Reconfigurable Sub-blocks", "", ""},
      {"    [B] Estimate of ALMs recoverable by dense packing\n--Resource count not available due to fast "
       "preservation",
       "N/A", "N/A"},
      {"Combinational ALUTs", "2", "1"},
      {"Dedicated Logic Registers", "1 / 80 ( 1 % )", "1 / 80 ( 1 % )"},
      {"    Total Preserved Core Logic", "0.00%", "100.00%"},
      {"    Preserved Dedicated Logic Registers", "0.00%", "100.00%"},
      {"    Preserved Combinational ALUTs", "0.00%", "100.00%"},
      {"    Preserved M20Ks", "-", "-"},
      {"    Preserved ALMs used for memory", "-", "-"},
      {"    Preserved DSP Blocks", "-", "-"},
  };
  EXPECT_EQ(table_texts(CUT_RPT_UTILITY::print_partial_reconfiguration_utilization_to_table(
                manager.get(), "Partitions", p.partitions, CUT_RPT_REPORT_MODE_FAST_PRESERVATION)),
            want);
}

TEST_F(CutRptPartitionedTables, ConnectionsAreCountedBetweenRegionNetlists) {
  SAVED_FLAGS::show_only({});
  // f -> sf: registered, into sub, captured by sf; sl -> l1: out of sub, not registered; sf -> sl and
  // l1 -> l2 stay inside.
  const TEXTS want = {
      {"Statistic", "|", "sub"},
      {"", "", ""},
      {"Region Placement", "-", "-"},
      {"", "", ""},
      {"Partition Ports", "", ""},
      {"    -- Input Ports", "0", "1"},
      {"    -- Output Ports", "0", "1"},
      {"", "", ""},
      {"Connections", "", ""},
      {"    -- Input Connections", "1", "1"},
      {"    -- Registered Input Connections", "1", "0"},
      {"    -- Output Connections", "1", "1"},
      {"    -- Registered Output Connections", "0", "1"},
      {"", "", ""},
      {"Internal Connections", "", ""},
      {"    -- Total Connections", "3", "3"},
      {"    -- Registered Connections", "1", "2"},
      {"", "", ""},
      {"External Connections", "", ""},
      {"    -- |", "0", "2"},
      {"    -- sub", "2", "0"},
  };
  EXPECT_EQ(table_texts(CUT_RPT_UTILITY::print_region_utilization_to_table(
                manager.get(), "Regions", p.partitions, &p.b.netlist(), CUT_RPT_REPORT_MODE_NORMAL)),
            want);
}

// A sink of another region's signal passes it on registered only when no unregistered output of the
// sink depends on it. Cells x and y of the top netlist read sub's output on input A; each drives a LUT
// from its combinational output and another from its registered sum output. Only x's combinational
// output depends on A, so only y captures: 1 of the top's 2 output connections is registered.
TEST(CutRptEntityTables, ASinkCapturesOnlyWhenNoUnregisteredOutputDependsOnTheSignal) {
  SAVED_FLAGS saved;
  REPORT_DESIGN d(DEV_FAMILY_PELGAR);  // the device
  using platform::test::NETLIST_BUILDER;
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("cap");
  NETLIST_BUILDER b{"cap"};
  CDB_ATOM_BLACKBOX* box = b.box("sub", {}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER sub = b.child(box, "sub_netlist");
  sub.wire(sub.lut("s", 1), DB_COMB_OUT, NETLIST_BUILDER::inside(box, DB_COMB_OUT));
  for (const auto& [name, mask] : {std::pair{"x", 0x2u}, std::pair{"y", 0x0u}}) {
    CDB_ATOM_NODE* cell = cut_rpt_test::cell(b, name);
    cut_rpt_test::set_mask(cell, 1, mask);
    b.wire(box, DB_COMB_OUT, cell, DB_DATA_A);
    b.wire(cell, DB_COMB_OUT, b.lut(std::string(name) + "_comb", 1), DB_DATA_A);
    b.wire(cell, DB_SUM_OUT, b.lut(std::string(name) + "_sum", 1), DB_DATA_A);
    NETLIST_BUILDER::out(cell, DB_SUM_OUT)->set_registered(true);
  }
  b.netlist().set_namespace(ns);
  std::vector<REGION> regions(2);
  regions[0].region_name = "|";
  regions[0].populate_from_hdb_instance_names({ns->get_rooted_at()});
  regions[0].region_netlist = &b.netlist();
  regions[1].region_name = "sub";
  regions[1].populate_from_hdb_instance_names({ns->find_name("sub")});
  regions[1].region_netlist = &sub.netlist();
  const std::unique_ptr<CUT_HIERARCHY_RESOURCE_MANAGER> manager = filled_manager(ns, &b.netlist(), false);
  ASSERT_NE(manager, nullptr);
  SAVED_FLAGS::show_only({});
  const TEXTS texts = table_texts(CUT_RPT_UTILITY::print_region_utilization_to_table(
      manager.get(), "Regions", regions, &b.netlist(), CUT_RPT_REPORT_MODE_NORMAL));
  const TEXTS want = {
      {"    -- Input Connections", "0", "2"},
      {"    -- Registered Input Connections", "0", "0"},
      {"    -- Output Connections", "2", "0"},
      {"    -- Registered Output Connections", "1", "0"},
      {"", "", ""},
      {"Internal Connections", "", ""},
      {"    -- Total Connections", "6", "2"},
      {"    -- Registered Connections", "3", "0"},
  };
  ASSERT_GE(texts.size(), 17u);
  EXPECT_EQ(TEXTS(texts.begin() + 9, texts.begin() + 17), want);
  b.netlist().set_namespace(nullptr);
}

}  // namespace
