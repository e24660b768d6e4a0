// Two small placed designs for the report tables and panels, one of the Pelgar family and one of
// the Dravon family, each bound to a compilation (project, facade, design state) on a small device of
// its own, with the figures a report should give for them worked out by hand below.
#pragma once

// Overview
//   cut_rpt_test::REPORT_DESIGN d(DEV_FAMILY_PELGAR);   // or DEV_FAMILY_DRAVON
//   CUT_RPT_UTILITY rpt = d.utility();                 // facade, name space, netlist, family
//   RDB_OBJECT* table = rpt.collect_entity_utilization_table(false, true, true);
//   d.render(table);                                   // the text form of one object
//   cut_rpt_test::expect_golden(text, "entity_pelgar.rpt");   // tests/data/reports/entity_pelgar.rpt
//   (KORVAN_WRITE_GOLDEN=<folder> writes the texts there instead of only comparing)
//
// The device (RPT1 of each family, a test family of one part, which is also the typical part) is
// current and its family index is the process's device data while the object lives. The design
// root, the device data index and the current device are restored when it goes.
//
// The design, the same in both families (instance: entity, library work):
//   top: top                      pins clk, din (inputs), dout (output); LUT top_l (4 inputs);
//                                 register top_r; IO PLL pll
//   |- u_alu: alu                 LUTs u_alu|a0 (6 inputs), u_alu|a1 (2 inputs);
//   |  |                          registers u_alu|r0, u_alu|r1
//   |  `- u_mul: mult             DSP atom u_alu|u_mul|mac (mode m27x27); register u_alu|u_mul|r
//   `- u_mem: ram_wrap            RAM block u_mem|ram; LUT u_mem|dec (3 inputs)
// Every register is a LAB register (mode "LAB"). The pads, the PLL and nothing else are unplaced.
//
// Device RPT1: ALEs per LAB 10, registers per ALE 2, fragments per ALE 6 (Pelgar) or 4 (Dravon);
// elements LAB 4, ALM 40, FF 80, MEDIUM_EAB 2, DSP_BLOCK 2, IO_PAD 12, IOPLL 1; 12 bonded user
// pads. Die 5 x 4:
//   LAB blocks at (1,1) (2,1) (1,2) (2,2); logic slots of the LAB at (1,1): z = ALE * fragments per
//   ALE + fragment (fragments 0, 1, 2 the top half, 3, 4, 5 the bottom; with 4 fragments per ALE
//   the fragments 0, 1, 3, 4 are slots 0, 1, 2, 3); RAM blocks at (3,1) (3,2); DSP blocks at (0,1)
//   (0,2).
//
// Placement in the LAB at (1,1) (ALE: fragment = atom):
//   ALE 0: 0 = top_l, 1 = top_r                   top half only
//   ALE 1: 0 = u_alu|a0 (fills both halves), 1 = u_alu|r0, 4 = u_alu|r1
//   ALE 2: 0 = u_alu|a1, 3 = u_mem|dec            both halves
//   ALE 3: 1 = u_alu|u_mul|r                      top half only
//   u_mem|ram (a medium RAM block) in the RAM block at (3,1); u_alu|u_mul|mac in the DSP block at
//   (0,1).
//
// Figures by hand (own / total, the total counting the instance and everything below it):
//   Final ALMs: an ALM counts 1.0 when both halves hold fragments, 0.5 when one does, and is shared
//   equally among its fragments (a LUT that fills both halves stands in both).
//     ALE 0: 0.5 over 2 fragments x 2 (one half) -> top 0.25 + 0.25 = 0.5
//     ALE 1: 1.0 over 4 fragments (a0 twice, r0, r1) -> u_alu 1.0
//     ALE 2: 1.0 over 2 fragments -> u_alu 0.5, u_mem 0.5
//     ALE 3: 0.5 -> u_mul 0.5
//     own: top 0.5, u_alu 1.5, u_mul 0.5, u_mem 0.5; total: top 3.0, u_alu 2.0, u_mul 0.5, u_mem 0.5
//   LUTs (combinational ALUTs): own top 1, u_alu 2, u_mul 0, u_mem 1; total top 4, u_alu 2
//   Registers (dedicated logic registers): own top 1, u_alu 2, u_mul 1, u_mem 0; total top 4,
//     u_alu 3
//   Pins: top 3. IO PLLs: top 1.
//   DSP blocks: u_mul 1 (total top 1, u_alu 1)
//   Block memory bits: u_mem|ram holds two read data outputs of 512 words -> 1024 (u_mem; total
//     top 1024); RAM blocks (M20Ks): u_mem 1, total top 1.
// Summary-panel figures: 4 LUTs, 4 registers, 3 pins of 12, 1024 memory bits, 1 RAM block of 2,
// 1 DSP block of 2, 1 PLL.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "cut_ram_util.h"
#include "cut_rpt_utility.h"
#include "cut_util.h"
#include "platform/base/mem_segments.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/report/rdb_report.h"
#include "tests/atomkit/report/test_cut_rpt_fixture.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace cut_rpt_test {

// Compares a report text with tests/data/reports/<file>; with KORVAN_WRITE_GOLDEN set to a folder
// the text is also written there as <file> (to review and copy over the kept one).
inline void expect_golden(const std::string& text, const std::string& file) {
  if (const char* folder = std::getenv("KORVAN_WRITE_GOLDEN"))
    platform::test::write_all(std::string(folder) + "/" + file, text);
  EXPECT_EQ(text, platform::test::read_all(platform::test::source_root() + "/tests/data/reports/" + file))
      << file;
}

// The family text of the test device RPT1 of a family ("PELGAR" or "DRAVON"), part number `part`.
inline std::string rpt1_family_text(const std::string& family, int part) {
  return platform::test::one_part_family_text(family, "RPT1", part);
}

// The die blocks of RPT1 in index order; logic_slots slots of the LAB at (1,1) come first.
struct RPT1_LAYOUT {
  int fragments_per_ale;
  static constexpr int k_logic_slots = 24;
  int slot_block(int ale, int fragment) const {
    if (fragments_per_ale == 6) return ale * 6 + fragment;
    static constexpr int k_four[6] = {0, 1, -1, 2, 3, -1};
    return ale * 4 + k_four[fragment];
  }
  // Blocks after the logic slots.
  static constexpr unsigned k_first_ram = k_logic_slots + 4;  // after the four LABs
  static constexpr unsigned k_first_dsp = k_first_ram + 2;
};

inline std::string rpt1_device_text(const std::string& family, int fragments_per_ale) {
  std::string blocks;
  for (int z = 0; z < RPT1_LAYOUT::k_logic_slots; ++z)
    blocks += "[\"LE_COMB\", 1, 1, " + std::to_string(z) + "], ";
  blocks += "[\"LAB\", 1, 1, 0], [\"LAB\", 2, 1, 0], [\"LAB\", 1, 2, 0], [\"LAB\", 2, 2, 0], ";
  blocks += "[\"MEDIUM_EAB\", 3, 1, 0], [\"MEDIUM_EAB\", 3, 2, 0], ";
  blocks += "[\"DSP_BLOCK\", 0, 1, 0], [\"DSP_BLOCK\", 0, 2, 0]";
  // Twelve bonded user pads.
  std::string pads;
  for (int i = 0; i < 12; ++i) {
    if (i != 0) pads += ", ";
    pads += "{\"bank\": 0, \"bool\": {\"BONDED\": true, \"USER_PIN\": true}}";
  }
  auto element = [](const char* name, int count) {
    return std::string("{\"element\": \"") + name + "\", \"int\": {\"COUNT\": " + std::to_string(count) +
           "}}";
  };
  return "{\"format\": \"korvan-device\", \"version\": 1, \"family\": \"" + family +
         "\", \"device\": \"RPT1\",\n\"basic\": {\"int\": {\"ALES_PER_LAB\": 10, \"REGISTERS_PER_ALE\": 2, "
         "\"FRAGMENTS_PER_ALE\": " +
         std::to_string(fragments_per_ale) +
         ", \"FRAGMENTS_PER_LAB\": " + std::to_string(fragments_per_ale * 10) + "}},\n\"elements\": [" +
         element("LAB", 4) + ", " + element("ALM", 40) + ", " + element("FF", 80) + ", " +
         element("MEDIUM_EAB", 2) + ", " + element("DSP_BLOCK", 2) + ", " + element("IO_PAD", 12) + ", " +
         element("IOPLL", 1) + "],\n\"banks\": [\"1A\"],\n\"pads\": [" + pads +
         "],\n\"die\": {\"width\": 5, \"height\": 4, \"blocks\": [" + blocks + "]}}\n";
}

// Opens a compilation of one chip in the scratch project `dir`: a facade of the family and part,
// attached to the design root (the caller detaches it), a design state "top" with its name space,
// and an empty chip netlist in that name space, built through `builder`. Answers the chip entry, or
// null (a test failure) when the project cannot be opened.
inline CDB_CHIP_DB_ENTRY* open_compilation(const platform::test::SCOPED_TEMP_DIR& dir, DEV_FAMILY_ENUM family,
                                           int part, std::unique_ptr<CMP_FACADE>& facade, HDB_NAMESPACE*& ns,
                                           std::unique_ptr<platform::test::NETLIST_BUILDER>& builder,
                                           CDB_ATOM_NETLIST*& netlist) {
  EXPECT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
  std::string error;
  facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
  if (!facade) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  facade->set_family(family);
  facade->set_part(part);
  EXPECT_TRUE(KHD_ROOT::get().attach_facade(facade.get()));
  KHD_DESIGN* design = KHD_ROOT::get().open_design("");
  design->set_current_state(KHD_DESIGN_STATE::create("top"));
  KHD_DESIGN_STATE* state = design->get_current_state();
  ns = state->get_hdb();
  facade->set_hdb(ns, 0);
  builder = std::make_unique<platform::test::NETLIST_BUILDER>("top");
  netlist = &builder->netlist();
  netlist->set_namespace(ns);
  state->get_chip_entry()->set_atom_netlist(builder->release());
  return state->get_chip_entry();
}

class REPORT_DESIGN {
 public:
  explicit REPORT_DESIGN(DEV_FAMILY_ENUM family)
      : m_family(family),
        m_family_name(family == DEV_FAMILY_DRAVON ? "DRAVON" : "PELGAR"),
        m_part(family == DEV_FAMILY_DRAVON ? 9712 : 9711),
        m_layout{family == DEV_FAMILY_DRAVON ? 4 : 6},
        m_data(make_index()),
        m_device(make_device()),
        m_cga(family) {
    if (open_compilation(m_dir, family, m_part, facade, ns, m_builder, netlist) == nullptr) return;
    build();
  }
  ~REPORT_DESIGN() {
    KHD_ROOT::get().detach();
    facade.reset();
  }
  REPORT_DESIGN(const REPORT_DESIGN&) = delete;
  REPORT_DESIGN& operator=(const REPORT_DESIGN&) = delete;

  DEV_FAMILY_ENUM family() const { return m_family; }
  int part() const { return m_part; }
  const DEV_DEVICE* device() const { return m_device.get(); }
  CUT_RPT_UTILITY utility() const { return CUT_RPT_UTILITY(facade.get()); }
  platform::test::NETLIST_BUILDER& builder() { return *m_builder; }
  // The instance name of a path below the root ("u_alu|u_mul"; "" for the root).
  HDB_INSTANCE_NAME* iname(const std::string& path) const {
    return path.empty() ? ns->get_rooted_at() : ns->find_name(path);
  }

  // The text form of one table (any folder, footer and all); the object is filed into a scratch
  // folder named "Report" and destroyed. Null gives "(null)".
  static std::string render(RDB_OBJECT* object) {
    if (object == nullptr) return "(null)";
    RDB_REPORT report;
    RDB_FOLDER_OBJECT* folder = report.get_root_folder()->create_folder("Report");
    folder->add_object(object);
    return report.render_text();
  }

  std::unique_ptr<CMP_FACADE> facade;
  HDB_NAMESPACE* ns = nullptr;
  CDB_ATOM_NETLIST* netlist = nullptr;

  // The atoms, by name.
  CDB_ATOM_NODE* clk = nullptr;
  CDB_ATOM_NODE* din = nullptr;
  CDB_ATOM_NODE* dout = nullptr;
  CDB_ATOM_NODE* pll = nullptr;
  CDB_ATOM_NODE* top_l = nullptr;
  CDB_ATOM_NODE* top_r = nullptr;
  CDB_ATOM_NODE* a0 = nullptr;
  CDB_ATOM_NODE* a1 = nullptr;
  CDB_ATOM_NODE* r0 = nullptr;
  CDB_ATOM_NODE* r1 = nullptr;
  CDB_ATOM_NODE* mac = nullptr;
  CDB_ATOM_NODE* mul_r = nullptr;
  CDB_ATOM_NODE* ram = nullptr;
  CDB_ATOM_NODE* dec = nullptr;

 private:
  std::shared_ptr<const platform::DEV_DATA_INDEX> make_index() const {
    auto index = std::make_shared<platform::DEV_DATA_INDEX>();
    std::string error;
    EXPECT_TRUE(index->add_family_text(rpt1_family_text(m_family_name, m_part), "rpt1.family.json", "/data",
                                       &error) &&
                index->finish(&error))
        << error;
    return index;
  }
  std::unique_ptr<DEV_DEVICE> make_device() const {
    std::string error;
    auto device = platform::test::device_from_texts(
        rpt1_family_text(m_family_name, m_part), "rpt1.family.json",
        rpt1_device_text(m_family_name, m_layout.fragments_per_ale), "rpt1.device.json", m_part, &error);
    EXPECT_NE(device, nullptr) << error;
    return device;
  }

  CDB_ATOM_NODE* named(CDB_ATOM_NODE* atom, const std::string& path) {
    atom->set_instance_name(platform::test::make_name(ns, path));
    return atom;
  }
  HDB_INSTANCE_NAME* instance(const std::string& path, const std::string& entity) {
    HDB_INSTANCE_NAME* name = path.empty() ? ns->get_rooted_at() : platform::test::make_name(ns, path);
    name->set_entity(entity, "work");
    name->set_source_location(entity + ".v", 1);
    return name;
  }
  // A LUT whose first `inputs` data inputs are fed by `src`, placed at (ale, fragment) of the LAB.
  CDB_ATOM_NODE* lut(const std::string& path, unsigned inputs, uint64_t mask, CDB_ATOM_NODE* src, int ale,
                     int fragment) {
    platform::test::NETLIST_BUILDER& b = *m_builder;
    std::vector<CDB_IPORT_SLOT> in;
    for (unsigned i = 0; i < 8; ++i) in.push_back({static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i), 0});
    in.push_back({DB_CARRY_IN, 0});
    in.push_back({DB_SHARE_IN, 0});
    const CDB_ATOM_TYPE type =
        m_family == DEV_FAMILY_DRAVON ? CDB_ATOM_DRAVON_LCELL_COMB_ENUM : CDB_ATOM_PELGAR_LCELL_COMB_ENUM;
    CDB_ATOM_NODE* atom = named(
        b.atom(type, path, in, {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}}),
        path);
    for (unsigned i = 0; i < inputs; ++i)
      b.wire(src, DB_REG_OUT, atom, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i));
    set_mask(atom, inputs, mask);
    atom->set_location(DEV_ELEMENT_LE_COMB, static_cast<unsigned>(m_layout.slot_block(ale, fragment)));
    return atom;
  }
  CDB_ATOM_NODE* reg(const std::string& path, int ale, int fragment) {
    CDB_ATOM_NODE* atom = named(mode_ff(*m_builder, path, "LAB"), path);
    atom->set_location(DEV_ELEMENT_LE_COMB, static_cast<unsigned>(m_layout.slot_block(ale, fragment)));
    return atom;
  }
  CDB_ATOM_NODE* pad(const std::string& path, bool input) {
    const CDB_ATOM_TYPE type =
        m_family == DEV_FAMILY_DRAVON ? CDB_ATOM_DRAVON_IO_PAD_ENUM : CDB_ATOM_IO_PAD_42_ENUM;
    CDB_ATOM_NODE* atom = named(m_builder->atom(type, path, {}, {}), path);
    m_cut_util.get_cut_io()->set_io_reserved_pin_type(atom, CDB_IO_RESERVED_TYPE_NONE);
    platform::test::make_name(ns, path)->get_flag().set_flag(
        input ? HDB_INAME_INPUT_PIN : HDB_INAME_OUTPUT_PIN, true);
    return atom;
  }

  void build() {
    platform::test::NETLIST_BUILDER& b = *m_builder;
    const bool dravon = m_family == DEV_FAMILY_DRAVON;
    instance("", "top");
    instance("u_alu", "alu");
    instance("u_alu|u_mul", "mult");
    instance("u_mem", "ram_wrap");

    clk = pad("clk", true);
    din = pad("din", true);
    dout = pad("dout", false);
    pll =
        named(b.atom(dravon ? CDB_ATOM_DRAVON_IOPLL_ENUM : CDB_ATOM_PELGAR_IOPLL_ENUM, "pll", {}, {}), "pll");

    top_r = reg("top_r", 0, 1);
    r0 = reg("u_alu|r0", 1, 1);
    r1 = reg("u_alu|r1", 1, 4);
    mul_r = reg("u_alu|u_mul|r", 3, 1);
    top_l = lut("top_l", 4, 0x8000, top_r, 0, 0);
    a0 = lut("u_alu|a0", 6, 0x8000000000000000ull, r0, 1, 0);
    a1 = lut("u_alu|a1", 2, 0x6, r1, 2, 0);
    dec = lut("u_mem|dec", 3, 0x80, top_r, 2, 3);
    b.wire(top_l, DB_COMB_OUT, r0, DB_DATA_IN);
    b.wire(a0, DB_COMB_OUT, r1, DB_DATA_IN);
    b.wire(a1, DB_COMB_OUT, mul_r, DB_DATA_IN);

    mac = named(b.atom(dravon ? CDB_ATOM_DRAVON_MAC_ENUM : CDB_ATOM_MAC_52_ENUM, "u_alu|u_mul|mac", {}, {}),
                "u_alu|u_mul|mac");
    mac->set_location(DEV_ELEMENT_DSP_BLOCK, RPT1_LAYOUT::k_first_dsp);
    EXPECT_TRUE(cga_current_interface()->set_enum_data(mac, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M27X27));

    ram = named(b.atom(dravon ? CDB_ATOM_DRAVON_RAM_BLOCK_ENUM : CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "u_mem|ram",
                       {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_A_DATA_OUT, 1}}),
                "u_mem|ram");
    for (unsigned short i = 0; i < 2; ++i) {
      CDB_ATOM_OTERM* oterm = platform::test::NETLIST_BUILDER::out(ram, DB_PORT_A_DATA_OUT, i);
      oterm->set_usage(DB_PORT_A_DATA_OUT);
      // The logical RAM is the atom's own instance (u_mem|ram).
      CUT_RAM_UTIL::set_slice_info(ram, oterm,
                                   CDB_RAM_SLICE_INFO{ram->get_instance_name()->get_id(), i, 0, 511});
    }
    CUT_RAM_UTIL::set_target_block_type(ram, CDB_RAM_BLOCK_TYPE_MEDIUM);
    ram->set_location(DEV_ELEMENT_MEDIUM_EAB, RPT1_LAYOUT::k_first_ram);
    b.wire(ram, DB_PORT_A_DATA_OUT, dec, DB_DATA_D);
  }

  DEV_FAMILY_ENUM m_family;
  std::string m_family_name;
  int m_part;
  RPT1_LAYOUT m_layout;
  platform::test::SCOPED_TEMP_DIR m_dir{"cut_rpt_design"};
  platform::SCOPED_DESIGN_ROOT m_root;
  platform::SCOPED_DEVICE_DATA_INDEX m_data;
  platform::SCOPED_CURRENT_DEVICE m_device;
  platform::CGA_SCOPED_FAMILY m_cga;
  CUT_UTIL m_cut_util{m_family, MEM_MANAGER::get_default_segment()};
  std::unique_ptr<platform::test::NETLIST_BUILDER> m_builder;
};

}  // namespace cut_rpt_test
