// The DSP block tables: a design of mixed blocks (different inputs and pipeline depths, one inside a
// blackbox, floating-point blocks beside them) compared whole with a report file; the sign cell and
// the summary's counting case by case (modes without a name, unreadable sign flags, DSP-pravix
// blocks per family, the footer); the recoverable-block and multiplier-element counters.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_mac_unified_util.h"
#include "cut_rpt_utility.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"
#include "tests/atomkit/report/test_cut_rpt_designs.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::test::internal_error_text;
using platform::test::NETLIST_BUILDER;

// Element entries of a device with fixed-point, floating-point and DSP-pravix blocks.
const std::string k_dsp_block = R"({"element": "DSP_BLOCK", "int": {"COUNT": 8}})";
const std::string k_fp_mac = R"({"element": "FP_MAC", "int": {"COUNT": 8}})";
const std::string k_pravix = R"({"element": "DSP_PRAVIX", "int": {"COUNT": 4}})";

// A small device of the family holding a few LABs and the given elements.
std::unique_ptr<DEV_DEVICE> device_with(DEV_FAMILY_ENUM family, const std::vector<std::string>& elements) {
  std::string list = R"({"element": "LAB", "int": {"COUNT": 4}})";
  for (const std::string& e : elements) list += ",\n  " + e;
  const std::string name = dstr_get_debug_string(family).substr(std::string("DEV_FAMILY_").size());
  const std::string text = "{\n\"format\": \"korvan-device\",\n\"version\": 1,\n\"family\": \"" + name +
                           "\",\n\"device\": \"DSP1\",\n\"elements\": [\n  " + list + "\n]\n}\n";
  std::string error;
  auto device = platform::test::one_part_device(name, "DSP1", 9501, text, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

const CGA_INTERFACE* cga() {
  return cga_current_interface();
}

// One operand pair of signedness flags per multiplier.
constexpr CGA_BOOL_DATA_ENUM k_signs[6][2] = {
    {CGA_BOOL_SIGNED_MAX, CGA_BOOL_SIGNED_MAY}, {CGA_BOOL_SIGNED_MBX, CGA_BOOL_SIGNED_MBY},
    {CGA_BOOL_SIGNED_MCX, CGA_BOOL_SIGNED_MCY}, {CGA_BOOL_SIGNED_MDX, CGA_BOOL_SIGNED_MDY},
    {CGA_BOOL_SIGNED_MEX, CGA_BOOL_SIGNED_MEY}, {CGA_BOOL_SIGNED_MFX, CGA_BOOL_SIGNED_MFY}};

// What a fixed-point block is made of.
struct BLOCK {
  CDB_ATOM_TYPE type = CDB_ATOM_MAC_52_ENUM;
  int mode = CDB_MAC_MODE_M18X18_SUMOF2;
  std::vector<DB_INPUT_PORT_TYPE> connected;  // data inputs with bit 0 driven
  std::vector<DB_INPUT_PORT_TYPE> open;       // data inputs present but not driven
  std::vector<std::pair<CGA_ENUM_DATA_ENUM, int>> clocks;
  std::vector<std::pair<bool, bool>> signs;  // multiplier 0 first; flags of later ones unset
  bool ay_chain = false;
  bool by_chain = false;
  bool chain_adder = false;
  bool chain_adder_readable = true;  // false: the flag is left unset
  bool preadder = false;
  bool coefficient = false;
  unsigned load_const = 0;
  unsigned sub_location = 0;
  unsigned result_b_width = 0;
  unsigned bx_width = 0;
};

// Builds DSP atoms into a netlist, naming each "<prefix><name>" in the name space when one is given.
class DSP_DESIGN {
 public:
  explicit DSP_DESIGN(NETLIST_BUILDER& b, HDB_NAMESPACE* ns = nullptr, std::string prefix = "")
      : m_b(&b), m_ns(ns), m_prefix(std::move(prefix)) {}

  CDB_ATOM_NODE* block(const std::string& name, const BLOCK& shape) {
    std::vector<CDB_IPORT_SLOT> in;
    for (DB_INPUT_PORT_TYPE port : shape.connected) in.push_back({port, 0});
    for (DB_INPUT_PORT_TYPE port : shape.open) in.push_back({port, 0});
    CDB_ATOM_NODE* atom = named(m_b->atom(shape.type, name, in, {{DB_RESULTA, 0}, {DB_RESULTB, 0}}), name);
    for (DB_INPUT_PORT_TYPE port : shape.connected) {
      m_b->wire(m_b->lut(name + "_src" + std::to_string(m_next++), 1), DB_COMB_OUT, atom, port);
    }
    EXPECT_TRUE(cga()->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, shape.mode));
    for (const auto& [param, value] : shape.clocks) EXPECT_TRUE(cga()->set_enum_data(atom, param, value));
    for (size_t m = 0; m < shape.signs.size(); ++m) {
      EXPECT_TRUE(cga()->set_bool_data(atom, k_signs[m][0], shape.signs[m].first));
      EXPECT_TRUE(cga()->set_bool_data(atom, k_signs[m][1], shape.signs[m].second));
    }
    EXPECT_TRUE(cga()->set_bool_data(atom, CGA_BOOL_AY_USE_SCAN_IN, shape.ay_chain));
    EXPECT_TRUE(cga()->set_bool_data(atom, CGA_BOOL_BY_USE_SCAN_IN, shape.by_chain));
    if (shape.chain_adder_readable) {
      EXPECT_TRUE(cga()->set_bool_data(atom, CGA_BOOL_USE_CHAINADDER, shape.chain_adder));
    }
    EXPECT_TRUE(cga()->set_enum_data(atom, CGA_ENUM_OPERAND_SOURCE_MAX,
                                     shape.coefficient ? CDB_MAC_OP_SRC_COEF : CDB_MAC_OP_SRC_INPUT));
    EXPECT_TRUE(cga()->set_enum_data(atom, CGA_ENUM_OPERAND_SOURCE_MAY,
                                     shape.preadder ? CDB_MAC_OP_SRC_PREADDER : CDB_MAC_OP_SRC_INPUT));
    EXPECT_TRUE(cga()->set_uint_data(atom, CGA_UINT_LOAD_CONST_VALUE, shape.load_const));
    EXPECT_TRUE(cga()->set_uint_data(atom, CGA_UINT_MODE_SUB_LOCATION, shape.sub_location));
    EXPECT_TRUE(cga()->set_uint_data(atom, CGA_UINT_RESULT_B_WIDTH, shape.result_b_width));
    EXPECT_TRUE(cga()->set_uint_data(atom, CGA_UINT_BX_WIDTH, shape.bx_width));
    return atom;
  }
  // A floating-point block of the mode, its AY register clocked when `registered`.
  CDB_ATOM_NODE* fp(const std::string& name, int mode, bool registered = false) {
    CDB_ATOM_NODE* atom =
        named(m_b->atom(CDB_ATOM_FP_MAC_57_ENUM, name, {{DB_AX, 0}, {DB_AY, 0}}, {{DB_RESULTA, 0}}), name);
    EXPECT_TRUE(cga()->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, mode));
    if (registered) {
      EXPECT_TRUE(cga()->set_enum_data(atom, CGA_ENUM_AY_CLOCK, CDB_MAC_CLK_0));
    }
    return atom;
  }
  CDB_ATOM_NODE* pravix(const std::string& name, int mode) {
    CDB_ATOM_NODE* atom = m_b->atom(CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, name, {}, {});
    EXPECT_TRUE(cga()->set_enum_data(atom, CGA_ENUM_DSP_MODE, mode));
    return atom;
  }

 private:
  CDB_ATOM_NODE* named(CDB_ATOM_NODE* atom, const std::string& name) const {
    if (m_ns != nullptr) atom->set_instance_name(platform::test::make_name(m_ns, m_prefix + name));
    return atom;
  }

  NETLIST_BUILDER* m_b;
  HDB_NAMESPACE* m_ns;
  std::string m_prefix;
  int m_next = 0;
};

// A compilation whose design's chip holds the netlist "top", for a report utility to be bound to;
// without `with_design` the facade has no design (the utility then has no netlist).
struct BOUND {
  platform::test::SCOPED_TEMP_DIR dir{"cut_rpt_dsp"};
  platform::SCOPED_DESIGN_ROOT root;
  std::unique_ptr<CMP_FACADE> facade;
  HDB_NAMESPACE* ns = nullptr;
  std::unique_ptr<NETLIST_BUILDER> b;

  explicit BOUND(bool with_design = true) : BOUND(with_design, std::make_unique<CDB_ATOM_NETLIST>("top")) {}
  // The design's chip holds the netlist given.
  explicit BOUND(std::unique_ptr<CDB_ATOM_NETLIST> netlist) : BOUND(true, std::move(netlist)) {}
  BOUND(bool with_design, std::unique_ptr<CDB_ATOM_NETLIST> netlist) {
    EXPECT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
    std::string error;
    facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
    EXPECT_TRUE(facade) << error;
    if (!with_design) return;
    EXPECT_TRUE(KHD_ROOT::get().attach_facade(facade.get()));
    KHD_DESIGN* design = KHD_ROOT::get().open_design("");
    std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create("top");
    state->get_chip_entry()->set_atom_netlist(std::move(netlist));
    ns = state->get_hdb();
    b = std::make_unique<NETLIST_BUILDER>(*state->get_chip_entry()->get_atom_netlist());
    design->set_current_state(std::move(state));
    facade->set_hdb(ns, 0);
  }
  CDB_ATOM_NETLIST& netlist() const { return b->netlist(); }
  CUT_RPT_UTILITY utility() const { return CUT_RPT_UTILITY(facade.get()); }
};

// The text of a report folder holding the tables (null ones left out).
std::string render(const std::vector<RDB_OBJECT*>& tables) {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* folder = report.get_root_folder()->create_folder("Fitter");
  for (RDB_OBJECT* t : tables) {
    if (t != nullptr) folder->add_object(t);
  }
  return report.render_text();
}

std::vector<std::string> row_texts(const RDB_ROW& row) {
  std::vector<std::string> out;
  for (const auto& cell : row) out.push_back(cell->get_text());
  return out;
}

std::vector<std::vector<std::string>> rows_of(const RDB_OBJECT* object) {
  std::vector<std::vector<std::string>> out;
  const auto* table = dynamic_cast<const RDB_TABLE_OBJECT*>(object);
  if (table == nullptr) return out;
  for (const RDB_ROW& row : table->get_rows()) out.push_back(row_texts(row));
  return out;
}

// A facade-bound report utility over a netlist.
struct UTILITY {
  std::unique_ptr<CMP_FACADE> facade;
  std::unique_ptr<CUT_RPT_UTILITY> rpt;
};

class CutRptDspBlockTables : public testing::Test {
 protected:
  void SetUp() override {
    msg_initialize();
    platform::msg_debug_enable("CUT", 2);
  }
  void TearDown() override { platform::msg_debug_reset(); }
};

// The mixed design, on Pelgar (fixed-point blocks of type 52 have two input pipeline stages, those
// of the Dravon type one):
//   first  ax only (bx width 0: half a block), mode 2 with no second result -> one multiplier,
//          unsigned; sub-location 1 (its signs are not counted again); both pipeline stages unused.
//   mac_a  ax, ay, az (open), bx, by; mode 7 (two multipliers: signed, unsigned -> "Mixed");
//          ax and bx registered, stage 2 and the output registered; BY chain, pre-adder, adder chain.
//   sub|mac_b (inside a blackbox) Dravon type: ax, ay (open); mode 9 (one multiplier, mixed);
//          stage 1 registered; coefficient storage, accumulator (load constant 1).
//   fp16, fp18 floating-point blocks (modes 16 and 18); fp_odd of mode 45, which has no name.
//   Summary: modes 2, 7, 9, 16, 18 once each; total 6; signed 1, unsigned 1, mixed 1; pre-adder 2
//   multiplier elements (mode 7), coefficient 1 (mode 9); adder chain 1; accumulator 1.
//   The detail header covers all three blocks: ax, ay, az, bx, by and two pipeline columns; the
//   Dravon-type block has no second pipeline stage ("None"), `first` has no ay..by ("None").
TEST_F(CutRptDspBlockTables, MixedDesignTablesAsInTheReportFile) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {k_dsp_block, k_fp_mac}));
  BOUND bound;
  NETLIST_BUILDER& b = *bound.b;
  DSP_DESIGN d(b, bound.ns);
  BLOCK first;
  first.mode = CDB_MAC_MODE_M18X18_FULL;
  first.connected = {DB_AX};
  first.signs = {{false, false}, {true, true}};
  first.sub_location = 1;
  d.block("first", first);
  BLOCK a;
  a.connected = {DB_AX, DB_AY, DB_BX, DB_BY};
  a.open = {DB_AZ};
  a.clocks = {{CGA_ENUM_AX_CLOCK, CDB_MAC_CLK_0},
              {CGA_ENUM_BX_CLOCK, CDB_MAC_CLK_1},
              {CGA_ENUM_SECOND_PIPELINE_CLOCK, CDB_MAC_CLK_2},
              {CGA_ENUM_OUTPUT_CLOCK, CDB_MAC_CLK_0}};
  a.signs = {{true, true}, {false, false}};
  a.by_chain = true;
  a.preadder = true;
  a.chain_adder = true;
  a.bx_width = 18;
  d.block("mac_a", a);
  d.fp("fp16", CDB_MAC_MODE_SP_MULT, true);
  CDB_ATOM_BLACKBOX* box = b.box("sub", {}, {});
  NETLIST_BUILDER inner = b.child(box, "sub");
  DSP_DESIGN din(inner, bound.ns, "sub|");
  BLOCK m;
  m.type = CDB_ATOM_DRAVON_MAC_ENUM;
  m.mode = CDB_MAC_MODE_M27X27;
  m.connected = {DB_AX};
  m.open = {DB_AY};
  m.clocks = {{CGA_ENUM_INPUT_PIPELINE_CLOCK, CDB_MAC_CLK_3}};
  m.signs = {{true, false}};
  m.coefficient = true;
  m.load_const = 1;
  din.block("mac_b", m);
  d.fp("fp18", CDB_MAC_MODE_SP_MULT_ADD);
  d.fp("fp_odd", 45);

  const CUT_RPT_UTILITY rpt = bound.utility();
  ASSERT_EQ(rpt.get_atom_netlist(), &b.netlist());
  platform::MSG_CAPTURE capture;
  RDB_OBJECT* details = rpt.collect_dsp_block_detail();
  RDB_OBJECT* summary = rpt.collect_dsp_block_summary("Fitter", false);
  RDB_OBJECT* fp_details = rpt.collect_fp_dsp_block_detail();
  ASSERT_NE(details, nullptr);
  ASSERT_NE(summary, nullptr);
  ASSERT_NE(fp_details, nullptr);
  std::vector<std::string> lines;
  for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "Entering CUT 28nm families and beyond DSP Block Details collection",
          "Displaying DSP Block Details table", "Doing CUT DSP Reports pravix: false, int: true, float: true",
          "Entering CUT FP DSP Block Details collection", "Displaying FP DSP Block Details table"}));
  // The hand-worked figures, then the whole file.
  EXPECT_EQ(rows_of(summary), (std::vector<std::vector<std::string>>{
                                  {"Two Independent 18x18", "1"},
                                  {"Sum of Two 18x18", "1"},
                                  {"Independent 27x27", "1"},
                                  {"Floating Point Multiplier", "1"},
                                  {"Floating Point Sum of Products", "1"},
                                  {"Total number of DSP blocks", "6"},
                                  {"Fixed Point Signed Multiplier", "1"},
                                  {"Fixed Point Unsigned Multiplier", "1"},
                                  {"Fixed Point Mixed Sign Multiplier", "1"},
                                  {"Fixed Point Dedicated Pre-Adder", "2"},
                                  {"Fixed Point Dedicated Coefficient Storage", "1"},
                                  {"Fixed Point Dedicated Output Adder Chain", "1"},
                                  {"Fixed Point Dedicated Output Accumulator", "1"},
                              }));
  const std::vector<std::vector<std::string>> detail_rows = rows_of(details);
  ASSERT_EQ(detail_rows.size(), 3u);
  // Name, mode, location, sign, ax, ay, az, bx, by, pipeline 1 and 2, output, chain, pre-adder,
  // coefficient, adder chain, accumulator.
  EXPECT_EQ(std::vector<std::string>(detail_rows[0].begin() + 1, detail_rows[0].end()),
            (std::vector<std::string>{"Two Independent 18x18", "Unassigned", "Unsigned", "No", "None", "None",
                                      "None", "None", "No", "No", "No", "No", "No", "No", "No", "No"}));
  EXPECT_EQ(std::vector<std::string>(detail_rows[1].begin() + 1, detail_rows[1].end()),
            (std::vector<std::string>{"Sum of Two 18x18", "Unassigned", "Mixed", "Yes", "No", "None", "Yes",
                                      "No", "No", "Yes", "Yes", "Yes", "Yes", "No", "Yes", "No"}));
  EXPECT_EQ(std::vector<std::string>(detail_rows[2].begin() + 1, detail_rows[2].end()),
            (std::vector<std::string>{"Independent 27x27", "Unassigned", "Mixed", "No", "None", "None",
                                      "None", "None", "Yes", "None", "No", "No", "No", "Yes", "No", "Yes"}));
  cut_rpt_test::expect_golden(render({details, summary, fp_details}), "dsp_block_tables_mixed.rpt");
}

// One cell of the detail table of a design holding the one block (edited after it is made), or the
// internal error the table stops with.
std::string detail_cell(const BLOCK& shape, const std::function<void(CDB_ATOM_NODE*)>& edit, size_t column) {
  BOUND bound;
  DSP_DESIGN d(*bound.b);
  edit(d.block("m", shape));
  const CUT_RPT_UTILITY rpt = bound.utility();
  std::string got;
  const std::string error = internal_error_text([&] {
    std::unique_ptr<RDB_OBJECT> table(rpt.collect_dsp_block_detail());
    got = rows_of(table.get()).at(0).at(column);
  });
  return error.empty() ? got : error;
}

// The Sign cell of one block, by mode and flags.
TEST_F(CutRptDspBlockTables, SignCellByModeAndFlags) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {}));
  using SIGNS = std::vector<std::pair<bool, bool>>;
  struct CASE {
    const char* what;
    int mode;
    SIGNS signs;
    unsigned result_b_width;
    std::string expected;  // the cell, or the internal error
  };
  const bool T = true;
  const bool F = false;
  const CASE cases[] = {
      {"mode 2, no second result: one multiplier", 2, {{T, T}, {F, F}}, 0, "Signed"},
      {"mode 2 with a second result: two", 2, {{T, T}, {F, F}}, 18, "Mixed"},
      {"mode 2, both unsigned", 2, {{F, F}, {F, F}}, 18, "Unsigned"},
      {"mode 4", 4, {{F, T}}, 0, "Mixed"},
      {"mode 9", 9, {{T, T}}, 0, "Signed"},
      {"mode 5", 5, {{T, T}, {T, T}}, 0, "Signed"},
      {"mode 7", 7, {{F, F}, {T, F}}, 0, "Mixed"},
      {"mode 34: four", 34, {{F, F}, {F, F}, {F, F}, {F, F}}, 0, "Unsigned"},
      {"mode 34: the fourth differs", 34, {{F, F}, {F, F}, {F, F}, {T, T}}, 0, "Mixed"},
      {"mode 35: six", 35, {{T, T}, {T, T}, {T, T}, {T, T}, {T, T}, {T, T}}, 0, "Signed"},
      {"mode 35: the sixth differs", 35, {{T, T}, {T, T}, {T, T}, {T, T}, {T, T}, {T, F}}, 0, "Mixed"},
      {"mode 36", 36, {{T, T}, {F, F}}, 0, "Mixed"},
      // A block read from a netlist may carry any mode and lack any flag: the cell is empty.
      {"a mode without a sign table", 3, {{T, T}}, 0, ""},
      {"mode 0 (also a block without a mode)", 0, {{T, T}}, 0, ""},
      {"a flag that cannot be read", 7, {{T, T}}, 0, ""},
      {"mode 34 with three multipliers' flags", 34, {{F, F}, {F, F}, {F, F}}, 0, ""},
      {"mode 2 with a second result lacking its flags", 2, {{T, T}}, 18, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BLOCK shape;
    shape.mode = c.mode;
    shape.connected = {DB_AX};
    shape.signs = c.signs;
    shape.result_b_width = c.result_b_width;
    EXPECT_EQ(detail_cell(
                  shape, [](CDB_ATOM_NODE*) {}, 3),
              c.expected);
  }
}

// The shift-register-chain and output-adder-chain cells, also of blocks whose flags cannot be read
// (a netlist file need not hold them): a cell that cannot be told is empty.
TEST_F(CutRptDspBlockTables, ChainCells) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {}));
  // After name, mode, location, sign, ax, 2 stages and output.
  constexpr size_t shift_chain = 8;
  constexpr size_t adder_chain = 11;
  const auto set = [](CGA_BOOL_DATA_ENUM flag) {
    return [flag](CDB_ATOM_NODE* a) { EXPECT_TRUE(cga()->set_bool_data(a, flag, true)); };
  };
  const auto clear = [](std::initializer_list<CGA_BOOL_DATA_ENUM> flags) {
    return [flags = std::vector<CGA_BOOL_DATA_ENUM>(flags)](CDB_ATOM_NODE* a) {
      for (CGA_BOOL_DATA_ENUM flag : flags) cga()->clear_bool_data(a, flag);
    };
  };
  const auto both = [](std::function<void(CDB_ATOM_NODE*)> first,
                       std::function<void(CDB_ATOM_NODE*)> second) {
    return [first, second](CDB_ATOM_NODE* a) {
      first(a);
      second(a);
    };
  };
  struct CASE {
    const char* what;
    std::function<void(CDB_ATOM_NODE*)> edit;
    size_t column;
    std::string expected;
  };
  const CASE cases[] = {
      {"neither", [](CDB_ATOM_NODE*) {}, shift_chain, "No"},
      {"ay", set(CGA_BOOL_AY_USE_SCAN_IN), shift_chain, "Yes"},
      {"by", set(CGA_BOOL_BY_USE_SCAN_IN), shift_chain, "Yes"},
      {"ay unreadable", clear({CGA_BOOL_AY_USE_SCAN_IN}), shift_chain, ""},
      {"by unreadable", clear({CGA_BOOL_BY_USE_SCAN_IN}), shift_chain, ""},
      {"both unreadable", clear({CGA_BOOL_AY_USE_SCAN_IN, CGA_BOOL_BY_USE_SCAN_IN}), shift_chain, ""},
      {"ay unreadable, by set", both(clear({CGA_BOOL_AY_USE_SCAN_IN}), set(CGA_BOOL_BY_USE_SCAN_IN)),
       shift_chain, "Yes"},
      {"by unreadable, ay set", both(clear({CGA_BOOL_BY_USE_SCAN_IN}), set(CGA_BOOL_AY_USE_SCAN_IN)),
       shift_chain, "Yes"},
      {"adder chain off", [](CDB_ATOM_NODE*) {}, adder_chain, "No"},
      {"adder chain on", set(CGA_BOOL_USE_CHAINADDER), adder_chain, "Yes"},
      {"adder chain unreadable", clear({CGA_BOOL_USE_CHAINADDER}), adder_chain, ""},
  };
  BLOCK shape;
  shape.mode = CDB_MAC_MODE_M27X27;
  shape.connected = {DB_AX};
  shape.signs = {{true, true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detail_cell(shape, c.edit, c.column), c.expected);
  }
}

// A block read from a netlist file that holds its mode and nothing else: the tables are made, the
// cells that need the missing flags are empty and the summary counts no sign or adder chain (an
// operand source left unset reads as the coefficient storage).
TEST_F(CutRptDspBlockTables, BlockReadFromAFileWithoutItsFlags) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {k_dsp_block}));
  NETLIST_BUILDER written("top");
  CDB_ATOM_NODE* atom = written.atom(CDB_ATOM_MAC_52_ENUM, "m", {{DB_AX, 0}}, {{DB_RESULTA, 0}});
  written.wire(written.lut("src", 1), DB_COMB_OUT, atom, DB_AX);
  EXPECT_TRUE(cga()->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_SUMOF2));
  const std::string text = platform::cdb_netlist_to_json(written.netlist());
  ASSERT_EQ(text.find("SIGNED"), std::string::npos) << text;
  std::unique_ptr<CDB_ATOM_NETLIST> read;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "dsp.json", &read, &error)) << error;
  BOUND bound(std::move(read));
  const CUT_RPT_UTILITY rpt = bound.utility();
  std::string errors = internal_error_text([&] {
    std::unique_ptr<RDB_OBJECT> details(rpt.collect_dsp_block_detail());
    std::unique_ptr<RDB_OBJECT> summary(rpt.collect_dsp_block_summary("Fitter", false));
    const std::vector<std::vector<std::string>> rows = rows_of(details.get());
    ASSERT_EQ(rows.size(), 1u);
    // Mode, location, sign, ax, two pipeline stages, output, shift chain, pre-adder, coefficient,
    // adder chain, accumulator.
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 1, rows[0].end()),
              (std::vector<std::string>{"Sum of Two 18x18", "Unassigned", "", "No", "No", "No", "No", "",
                                        "No", "Yes", "", "No"}));
    EXPECT_EQ(rows_of(summary.get()),
              (std::vector<std::vector<std::string>>{{"Sum of Two 18x18", "1"},
                                                     {"Total number of DSP blocks", "1"},
                                                     {"Fixed Point Dedicated Coefficient Storage", "2"}}));
  });
  EXPECT_EQ(errors, "");
}

// A netlist of floating-point blocks only has no detail table; no netlist has no table at all.
TEST_F(CutRptDspBlockTables, DetailTablesOfNetlistsWithoutTheirBlocks) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {}));
  BOUND bound;
  NETLIST_BUILDER& b = *bound.b;
  DSP_DESIGN d(b);
  d.fp("fp", CDB_MAC_MODE_SP_MULT);
  d.fp("fp2", CDB_MAC_MODE_SP_ADD);
  const CUT_RPT_UTILITY rpt = bound.utility();
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(rpt.collect_dsp_block_detail(), nullptr);
  std::vector<std::string> lines;
  for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Entering CUT 28nm families and beyond DSP Block Details collection",
                                      "Not displaying DSP Block Details table"}));
  std::unique_ptr<RDB_OBJECT> fp(rpt.collect_fp_dsp_block_detail());
  EXPECT_EQ(rows_of(fp.get()).size(), 2u);
  EXPECT_TRUE(CUT_RPT_UTILITY::get_dsp_atoms_reg_pack_stats(&b.netlist()).empty());
  EXPECT_TRUE(CUT_RPT_UTILITY::get_dsp_atoms_reg_pack_stats(nullptr).empty());

  BOUND without_design(false);
  const CUT_RPT_UTILITY none = without_design.utility();
  EXPECT_EQ(none.collect_dsp_block_detail(), nullptr);
  EXPECT_EQ(none.collect_fp_dsp_block_detail(), nullptr);
}

// The register-usage cell of a floating-point block of the multiplier mode: a driven AY input feeds
// its register and the pipeline registers after it, so only an undriven one leaves the block fully
// packed (the others then take a constant).
TEST_F(CutRptDspBlockTables, FloatingPointRegisterUsage) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {k_fp_mac}));
  struct CASE {
    const char* what;
    bool ay_driven;
    bool ay_registered;
    std::string usage;
  };
  const CASE cases[] = {
      {"driven, unregistered", true, false, "Unpacked"},
      {"driven, registered", true, true, "Partially Packed"},
      {"undriven, registered", false, true, "Fully Packed"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BOUND bound;
    DSP_DESIGN d(*bound.b);
    CDB_ATOM_NODE* fp = d.fp("f", CDB_MAC_MODE_SP_MULT, c.ay_registered);
    if (c.ay_driven) bound.b->wire(bound.b->lut("ay_src", 1), DB_COMB_OUT, fp, DB_AY);
    const CUT_RPT_UTILITY rpt = bound.utility();
    std::unique_ptr<RDB_OBJECT> table(rpt.collect_fp_dsp_block_detail());
    EXPECT_EQ(rows_of(table.get()).at(0).at(2), c.usage);
  }
}

// The register-packing record of a block: inputs it lacks and open inputs are 2, the pipeline
// stages follow the block type.
TEST_F(CutRptDspBlockTables, RegisterPackingRecords) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {}));
  NETLIST_BUILDER b("top");
  DSP_DESIGN d(b);
  BLOCK two;
  two.connected = {DB_AY, DB_FY, DB_DX};
  two.open = {DB_AX};
  two.clocks = {{CGA_ENUM_AY_SCAN_IN_CLOCK, CDB_MAC_CLK_0}, {CGA_ENUM_INPUT_PIPELINE_CLOCK, CDB_MAC_CLK_1}};
  CDB_ATOM_NODE* a = d.block("two", two);
  BLOCK one;
  one.type = CDB_ATOM_DRAVON_MAC_ENUM;
  one.connected = {DB_BZ};
  one.clocks = {{CGA_ENUM_OUTPUT_CLOCK, CDB_MAC_CLK_0}};
  CDB_ATOM_NODE* c = d.block("one", one);
  const auto records = CUT_RPT_UTILITY::get_dsp_atoms_reg_pack_stats(&b.netlist());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].atom, a);
  // ax open, ay registered, dx and fy unregistered, the rest absent.
  EXPECT_EQ(std::vector<int32_t>(records[0].input_register_states, records[0].input_register_states + 14),
            (std::vector<int32_t>{2, 0, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 1}));
  EXPECT_EQ(records[0].pipeline_register_states, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(records[0].output_register_state, 1);
  EXPECT_EQ(records[1].atom, c);
  EXPECT_EQ(std::vector<int32_t>(records[1].input_register_states, records[1].input_register_states + 14),
            (std::vector<int32_t>{2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(records[1].pipeline_register_states, (std::vector<int32_t>{1}));
  EXPECT_EQ(records[1].output_register_state, 0);
}

// The summary's counting, case by case on small netlists.
TEST_F(CutRptDspBlockTables, SummaryCounting) {
  using ROWS = std::vector<std::vector<std::string>>;
  struct CASE {
    const char* what;
    DEV_FAMILY_ENUM family;
    std::vector<std::string> elements;
    std::function<void(DSP_DESIGN&)> build;
    std::string title;
    ROWS expected;  // empty: no table
    std::string footer;
  };
  BLOCK plain;
  plain.mode = CDB_MAC_MODE_M18X18_PLUS36;
  plain.connected = {DB_AX};
  plain.signs = {{true, true}};
  const std::string note = "Note: DSP block merging and most register packing occurs during the fitter.";
  // The blocks made from `plain` by `shape`, one per entry, on a device of the given elements.
  const auto blocks = [&plain](std::vector<std::function<void(BLOCK&)>> shapes) {
    return [&plain, shapes](DSP_DESIGN& d) {
      for (size_t i = 0; i < shapes.size(); ++i) {
        BLOCK b = plain;
        shapes[i](b);
        d.block("m" + std::to_string(i), b);
      }
    };
  };
  const auto as_is = [](BLOCK&) {};
  // One block on a Pelgar device with DSP blocks, summed up for the fitter (or the title given).
  const auto one_block = [&](const char* what, std::function<void(BLOCK&)> shape, ROWS expected,
                             const std::string& title = "Fitter", const std::string& footer = "") {
    return CASE{what,  DEV_FAMILY_PELGAR,   {k_dsp_block}, blocks({std::move(shape)}),
                title, std::move(expected), footer};
  };
  const ROWS plain_rows = {{"Independent 18x18 Plus 36", "1"},
                           {"Total number of DSP blocks", "1"},
                           {"Fixed Point Signed Multiplier", "1"}};
  const auto mode = [](int m, std::vector<std::pair<bool, bool>> signs, unsigned result_b_width = 0) {
    return [m, signs, result_b_width](BLOCK& b) {
      b.mode = m;
      b.signs = signs;
      b.result_b_width = result_b_width;
    };
  };
  // Unsigned systolic blocks with coefficient storage and the adder chain.
  const auto systolic_chain = [&](BLOCK& b) {
    mode(CDB_MAC_MODE_M18X18_SYSTOLIC, {{false, false}, {false, false}})(b);
    b.coefficient = true;
    b.chain_adder = true;
  };
  // DSP-pravix blocks of the given modes.
  const auto pravix_blocks = [](std::vector<int> modes) {
    return [modes](DSP_DESIGN& d) {
      for (size_t i = 0; i < modes.size(); ++i) d.pravix("p" + std::to_string(i), modes[i]);
    };
  };
  const CASE cases[] = {
      {"no DSP block", DEV_FAMILY_PELGAR, {k_dsp_block, k_fp_mac}, [](DSP_DESIGN&) {}, "Fitter", {}, ""},
      {"a device without DSP elements", DEV_FAMILY_PELGAR, {}, blocks({as_is}), "Fitter", {}, ""},
      one_block("one block", as_is, plain_rows),
      {"floating-point element only counts fixed-point blocks too",
       DEV_FAMILY_PELGAR,
       {k_fp_mac},
       blocks({as_is}),
       "Fitter",
       plain_rows,
       ""},
      one_block("Synthesis adds the footer", as_is, plain_rows, "Synthesis", note),
      one_block("synthesis in small letters does not", as_is, plain_rows, "synthesis"),
      one_block("nor with a blank after it", as_is, plain_rows, "Synthesis "),
      // The second multiplier has no flags.
      one_block("a multiplier whose flags cannot be read is not counted",
                mode(CDB_MAC_MODE_M18X18_SUMOF2, {{false, true}}),
                {{"Sum of Two 18x18", "1"},
                 {"Total number of DSP blocks", "1"},
                 {"Fixed Point Mixed Sign Multiplier", "1"}}),
      one_block("a mode without multipliers of its own counts no signs", mode(3, {{true, true}}),
                {{"Independent 18x18 with 32-bit Result", "1"}, {"Total number of DSP blocks", "1"}}),
      one_block(
          "an adder-chain flag that cannot be read is not counted",
          [](BLOCK& b) { b.chain_adder_readable = false; }, plain_rows),
      one_block("signs of a block past its first sub-location are not counted",
                [](BLOCK& b) { b.sub_location = 2; },
                {{"Independent 18x18 Plus 36", "1"}, {"Total number of DSP blocks", "1"}}),
      one_block("mode 2 with a second result has two multipliers",
                [&](BLOCK& b) {
                  mode(CDB_MAC_MODE_M18X18_FULL, {{true, true}, {false, false}}, 18)(b);
                  b.preadder = true;
                },
                {{"Two Independent 18x18", "1"},
                 {"Total number of DSP blocks", "1"},
                 {"Fixed Point Signed Multiplier", "1"},
                 {"Fixed Point Unsigned Multiplier", "1"},
                 {"Fixed Point Dedicated Pre-Adder", "2"}}),
      one_block("mode 2 without a second result has one",
                [&](BLOCK& b) {
                  mode(CDB_MAC_MODE_M18X18_FULL, {{true, true}, {false, false}})(b);
                  b.preadder = true;
                },
                {{"Two Independent 18x18", "1"},
                 {"Total number of DSP blocks", "1"},
                 {"Fixed Point Signed Multiplier", "1"},
                 {"Fixed Point Dedicated Pre-Adder", "1"}}),
      {"a floating-point mode without a name counts in the total only",
       DEV_FAMILY_PELGAR,
       {k_fp_mac},
       [](DSP_DESIGN& d) {
         d.fp("f", 37);
         d.fp("g", 1000);
         d.fp("h", -1);
       },
       "Fitter",
       {{"Total number of DSP blocks", "3"}},
       ""},
      {"Pelgar DSP-pravix modes (14: no such mode, the total only)",
       DEV_FAMILY_PELGAR,
       {k_pravix},
       pravix_blocks({0, 10, 10, 13, 14}),
       "Fitter",
       {{"Tensor Floating-Point", "1"},
        {"Tensor Fixed-Point", "2"},
        {"Tensor Accumulation Fixed-Point TWO", "1"},
        {"Total number of DSP blocks", "5"}},
       ""},
      {"RK-line DSP-pravix modes of Yuldrin",
       DEV_FAMILY_YULDRIN,
       {k_pravix},
       pravix_blocks({2, 0}),
       "Fitter",
       {{"Tensor Floating-Point", "1"}, {"Tensor Accumulation Floating-Point", "1"}, {"Total number of DSP blocks", "2"}},
       ""},
      {"RK-line DSP-pravix modes (3: no such mode)",
       DEV_FAMILY_HALVRIN_RK,
       {k_pravix},
       pravix_blocks({0, 1, 2, 3}),
       "Fitter",
       {{"Tensor Floating-Point", "1"},
        {"Tensor Fixed-Point", "1"},
        {"Tensor Accumulation Floating-Point", "1"},
        {"Total number of DSP blocks", "4"}},
       ""},
      {"DSP-pravix blocks of another family count in the total only",
       DEV_FAMILY_DRAVON,
       {k_pravix},
       pravix_blocks({1, 2}),
       "Fitter",
       {{"Total number of DSP blocks", "2"}},
       ""},
      {"DSP-pravix blocks on a device without their element",
       DEV_FAMILY_PELGAR,
       {k_dsp_block},
       pravix_blocks({1}),
       "Fitter",
       {},
       ""},
      {"features of several blocks",
       DEV_FAMILY_DRAVON,
       {k_dsp_block},
       blocks({systolic_chain,
               [&](BLOCK& b) {
                 systolic_chain(b);
                 b.load_const = 7;
                 b.preadder = true;
               }}),
       "Fitter",
       {{"Sum of Two 18x18 with Systolic Register", "2"},
        {"Total number of DSP blocks", "2"},
        {"Fixed Point Unsigned Multiplier", "4"},
        {"Fixed Point Dedicated Pre-Adder", "2"},
        {"Fixed Point Dedicated Coefficient Storage", "4"},
        {"Fixed Point Dedicated Output Adder Chain", "2"},
        {"Fixed Point Dedicated Output Accumulator", "1"}},
       ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    platform::CGA_SCOPED_FAMILY family(c.family);
    platform::SCOPED_CURRENT_DEVICE device(device_with(c.family, c.elements));
    BOUND bound;
    DSP_DESIGN d(*bound.b);
    c.build(d);
    const CUT_RPT_UTILITY rpt = bound.utility();
    std::unique_ptr<RDB_OBJECT> table(rpt.collect_dsp_block_summary(c.title, true));
    if (c.expected.empty()) {
      EXPECT_EQ(table, nullptr);
      continue;
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->get_name(), c.title + " DSP Block Usage Summary");
    EXPECT_EQ(row_texts(dynamic_cast<RDB_TABLE_OBJECT*>(table.get())->get_header()),
              (std::vector<std::string>{"Statistic", "Number Used"}));
    EXPECT_EQ(rows_of(table.get()), c.expected);
    EXPECT_EQ(table->get_footer(), c.footer);
  }
}

// A broken precondition of the summary: no device.
TEST_F(CutRptDspBlockTables, SummaryInternalErrors) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  BOUND bound;
  DSP_DESIGN d(*bound.b);
  BLOCK block;
  block.connected = {DB_AX};
  d.block("m", block);
  const CUT_RPT_UTILITY rpt = bound.utility();
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_EQ(internal_error_text([&] { delete rpt.collect_dsp_block_summary("Fitter", false); }),
            "dev_basic_info != nullptr");
}

// Recoverable blocks: half of the fixed-point blocks that fill half a block, rounded down; and the
// multiplier-element counters.
TEST_F(CutRptDspBlockTables, RecoverableBlocksAndMultiplierElements) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  platform::SCOPED_CURRENT_DEVICE device(device_with(DEV_FAMILY_PELGAR, {}));
  struct CASE {
    const char* what;
    std::vector<bool> halves;  // per block: fills half a block (mode 2 without bx and by)
    int fp_blocks;
    int expected;
  };
  const CASE cases[] = {
      {"three halves", {true, true, true}, 0, 1},
      {"a half and a whole", {true, false}, 0, 0},
      {"four halves", {true, true, true, true}, 0, 2},
      {"two halves among wholes", {false, true, false, true}, 0, 1},
      {"floating-point blocks do not count", {true}, 3, 0},
      {"nothing", {}, 0, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    NETLIST_BUILDER b("top");
    DSP_DESIGN d(b);
    for (size_t i = 0; i < c.halves.size(); ++i) {
      BLOCK shape;
      shape.mode = CDB_MAC_MODE_M18X18_FULL;
      shape.connected = {DB_AX};
      shape.bx_width = c.halves[i] ? 0 : 18;
      d.block("m" + std::to_string(i), shape);
    }
    for (int i = 0; i < c.fp_blocks; ++i) d.fp("f" + std::to_string(i), CDB_MAC_MODE_SP_MULT);
    EXPECT_EQ(CUT_RPT_UTILITY::get_recoverable_dsp_count_by_dense_merging(&b.netlist()), c.expected);
    EXPECT_EQ(CUT_RPT_UTILITY::get_dsp_mac_elements_used(&b.netlist()), 0);
  }
  EXPECT_EQ(CUT_RPT_UTILITY::get_recoverable_dsp_count_by_dense_merging(nullptr), 0);

  NETLIST_BUILDER b("top");
  DSP_DESIGN d(b);
  BLOCK shape;
  shape.connected = {DB_AX};
  EXPECT_EQ(CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(d.block("m", shape)), 1);
  EXPECT_EQ(CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(d.fp("f", CDB_MAC_MODE_SP_MULT)), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(d.pravix("p", 0)), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(b.lut("l", 1)), 0);
  EXPECT_EQ(internal_error_text([] { CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(nullptr); }),
            "atom != 0");
}

// The tables of the two small report designs. Their one fixed-point block (u_alu|u_mul|mac, mode
// 27x27, no data inputs, placed in the DSP block at (0,1)) is given the flags the tables read:
// signed operands, no shift-register chain, no adder chain, operands from the inputs.
//   Details: one row, sign "Signed", every data input "None" (the block has none), the pipeline
//   stages of its type (two on Pelgar, one on Dravon) and the output unregistered, the four features
//   "No". Summary: "Independent 27x27" 1, total 1, one signed multiplier. No floating-point table.
TEST_F(CutRptDspBlockTables, SmallDesignsAsInTheReportFiles) {
  struct CASE {
    DEV_FAMILY_ENUM family;
    const char* file;
    std::vector<std::string> pipeline;
  };
  const CASE cases[] = {
      {DEV_FAMILY_PELGAR, "dsp_block_tables_pelgar.rpt", {"No", "No"}},
      {DEV_FAMILY_DRAVON, "dsp_block_tables_dravon.rpt", {"No"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.file);
    cut_rpt_test::REPORT_DESIGN d(c.family);
    for (auto [flag, on] : {std::pair{CGA_BOOL_SIGNED_MAX, true},
                            {CGA_BOOL_SIGNED_MAY, true},
                            {CGA_BOOL_AY_USE_SCAN_IN, false},
                            {CGA_BOOL_BY_USE_SCAN_IN, false},
                            {CGA_BOOL_USE_CHAINADDER, false}}) {
      EXPECT_TRUE(cga()->set_bool_data(d.mac, flag, on));
    }
    EXPECT_TRUE(cga()->set_enum_data(d.mac, CGA_ENUM_OPERAND_SOURCE_MAX, CDB_MAC_OP_SRC_INPUT));
    EXPECT_TRUE(cga()->set_enum_data(d.mac, CGA_ENUM_OPERAND_SOURCE_MAY, CDB_MAC_OP_SRC_INPUT));
    const CUT_RPT_UTILITY rpt = d.utility();
    RDB_OBJECT* details = rpt.collect_dsp_block_detail();
    RDB_OBJECT* summary = rpt.collect_dsp_block_summary("Fitter", false);
    EXPECT_EQ(rpt.collect_fp_dsp_block_detail(), nullptr);
    const std::vector<std::vector<std::string>> rows = rows_of(details);
    ASSERT_EQ(rows.size(), 1u);
    std::vector<std::string> expected = {"u_alu|u_mul|mac", "Independent 27x27",
                                         CUT_RPT_UTILITY::get_atom_location_name(d.mac, false, false),
                                         "Signed"};
    expected.insert(expected.end(), c.pipeline.begin(), c.pipeline.end());
    for (int i = 0; i < 6; ++i) expected.push_back("No");  // output, chain and the four features
    EXPECT_EQ(rows[0], expected);
    EXPECT_NE(expected[2], "Unassigned");
    EXPECT_EQ(rows_of(summary),
              (std::vector<std::vector<std::string>>{{"Independent 27x27", "1"},
                                                     {"Total number of DSP blocks", "1"},
                                                     {"Fixed Point Signed Multiplier", "1"}}));
    EXPECT_EQ(CUT_RPT_UTILITY::get_recoverable_dsp_count_by_dense_merging(d.netlist), 0);
    EXPECT_EQ(CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(d.mac), 1);
    cut_rpt_test::expect_golden(
        cut_rpt_test::REPORT_DESIGN::render(details) + cut_rpt_test::REPORT_DESIGN::render(summary), c.file);
  }
}

}  // namespace
