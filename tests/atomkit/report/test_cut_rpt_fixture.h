// A small Pelgar design for the report counters and statistics: LUTs of every mode, wire LUTs,
// registers of every implementation, a LUTRAM, RAM blocks and a virtual IO, each with the figure a
// report should give for it worked out by hand in the comments.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cut_ram_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_rpt_test {

using platform::test::NETLIST_BUILDER;

// A Pelgar logic cell with eight data inputs, carry and share in, and its four outputs.
inline CDB_ATOM_NODE* cell(NETLIST_BUILDER& b, const std::string& name) {
  std::vector<CDB_IPORT_SLOT> in;
  for (unsigned i = 0; i < 8; ++i) in.push_back({static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i), 0});
  in.push_back({DB_CARRY_IN, 0});
  in.push_back({DB_SHARE_IN, 0});
  return b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, name, in,
                {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}});
}

inline void set_mask(CDB_ATOM_NODE* atom, unsigned inputs, uint64_t value) {
  CDB_LCELL_COMB_VIEW(atom).set_lutmask(atom, CDB_LUTMASK(inputs, value), false);
}

// A register whose physical implementation is the mode symbol `mode` ("LAB", "LUT_FF", "ZELO", ...).
inline CDB_ATOM_NODE* mode_ff(NETLIST_BUILDER& b, const std::string& name, const std::string& mode) {
  static const CDB_ATOM_TYPE s_type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cut_rpt_test_modal_ff";
    p.element = "FF";
    p.basic_type = CDB_ATOM_FF_ENUM;
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_FF, CDB_KIND_MODAL});
    p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"q", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  CDB_ATOM_NODE* atom = b.atom(s_type, name, {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  atom->cast_to_dynamic()->set_mode(mode);
  return atom;
}

// The design. Expected figures:
//   LUTs counted: l4 (4 inputs, normal), wu (1 input, normal: a user's wire), sa (2, shared
//     arithmetic although also extended), ex (3, extended), ar1 (2, arithmetic: carry out used),
//     ar2 (1, arithmetic: carry in used), ex_wire (1, normal: excluded from wire LUTs)
//     -> by inputs [0]=0 [1]=3 [2]=2 [3]=1 [4]=1; normal 3, extended 1, shared 1, arithmetic 2.
//   Wire LUTs: w and wu -> 2 (w is a tool's wire, so it is in no LUT counter).
//   Registers in the statistics: lab, lab_dup, lab_bypassed (LAB), src (no mode: a register type
//     the family places in LABs, as a netlist read from a file holds it), lutreg (LUT_FF),
//     zelo (ZELO) -> DFF 6, LAB 4 (1 duplicate), LUT 1; hle is built outside the LABs.
//   Registers used: lab, lab_dup, src, lutreg, zelo -> 5 (lab_bypassed is bypassed).
//   LUTRAM: mlab, addresses 0..31 on one data output -> 32 LUTRAM bits, 1 LUTRAM of address width 5.
//   RAM bits: ram_a 2 x 1024 on port A (port B outputs ignored), ram_b 512 on port B, mlab 32 on
//     port B -> 2048 + 512 + 32 = 2592.
//   Virtual IO: vio, counted nowhere else.
struct DESIGN {
  platform::CGA_SCOPED_FAMILY cga{DEV_FAMILY_PELGAR};
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* l4 = lut("l4", 4, 0x8000);
  CDB_ATOM_NODE* w = lut("w", 1, 0xAAAAAAAAAAAAAAAAull, 6);
  CDB_ATOM_NODE* wu = lut("wu", 1, 0xAAAAAAAAAAAAAAAAull, 6);
  CDB_ATOM_NODE* ex_wire = lut("ex_wire", 1, 0xAAAAAAAAAAAAAAAAull, 6);
  CDB_ATOM_NODE* sa = lut("sa", 2, 0x8);
  CDB_ATOM_NODE* ex = lut("ex", 3, 0x80);
  CDB_ATOM_NODE* ar1 = lut("ar1", 2, 0x6);
  CDB_ATOM_NODE* ar2 = lut("ar2", 1, 0x2);
  CDB_ATOM_NODE* vio = lut("vio", 2, 0x8);
  CDB_ATOM_NODE* lab = mode_ff(b, "lab", "LAB");
  CDB_ATOM_NODE* lab_dup = mode_ff(b, "lab_dup", "LAB");
  CDB_ATOM_NODE* lab_bypassed = mode_ff(b, "lab_bypassed", "LAB");
  CDB_ATOM_NODE* lutreg = mode_ff(b, "lutreg", "LUT_FF");
  CDB_ATOM_NODE* zelo = mode_ff(b, "zelo", "ZELO");
  CDB_ATOM_NODE* hle = mode_ff(b, "hle", "HLE");
  CDB_ATOM_NODE* mlab =
      b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
  CDB_ATOM_NODE* ram_a = ram("ram_a");
  CDB_ATOM_NODE* ram_b = ram("ram_b");

  DESIGN() {
    wu->set_flag_byte(2);
    ex_wire->set_bit(CDB_ATOM_BITS_WIRE_LUT_EXCLUDED);
    sa->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    sa->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
    ex->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
    b.wire(ar1, DB_CARRY_OUT, ar2, DB_CARRY_IN);
    vio->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    lab_dup->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
    EXPECT_TRUE(cga_current_interface()->set_bool_data(lab_bypassed, CGA_BOOL_BYPASSED, true));
    const CGA_INTERFACE* cga = cga_current_interface();
    EXPECT_TRUE(cga->set_uint_data(mlab, CGA_UINT_FIRST_ADDRESS, 0u));
    EXPECT_TRUE(cga->set_uint_data(mlab, CGA_UINT_LAST_ADDRESS, 31u));
    EXPECT_TRUE(cga->set_uint_data(mlab, CGA_UINT_ADDRESS_WIDTH, 5u));
    EXPECT_TRUE(cga->set_uint_data(mlab, CGA_UINT_DATA_WIDTH, 20u));
    NETLIST_BUILDER::out(mlab, DB_PORT_B_DATA_OUT)->set_usage(DB_PORT_B_DATA_OUT);
    b.wire(mlab, DB_PORT_B_DATA_OUT, lab, DB_DATA_IN);
    // ram_a: both port A outputs hold 1024 words; its port B outputs would add more.
    slice(ram_a, DB_PORT_A_DATA_OUT, 0, 0, 1023);
    slice(ram_a, DB_PORT_A_DATA_OUT, 1, 1024, 2047);
    slice(ram_a, DB_PORT_B_DATA_OUT, 0, 0, 4095);
    // ram_b: only a port B output, 512 words.
    slice(ram_b, DB_PORT_B_DATA_OUT, 0, 0, 511);
  }

  // A LUT whose first `inputs` data inputs are fed by src.
  CDB_ATOM_NODE* lut(const std::string& name, unsigned inputs, uint64_t mask, unsigned mask_inputs = 0) {
    CDB_ATOM_NODE* atom = cell(b, name);
    for (unsigned i = 0; i < inputs; ++i)
      b.wire(src, DB_REG_OUT, atom, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i));
    set_mask(atom, mask_inputs != 0 ? mask_inputs : inputs, mask);
    return atom;
  }
  CDB_ATOM_NODE* ram(const std::string& name) {
    return b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}},
                  {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_A_DATA_OUT, 1}, {DB_PORT_B_DATA_OUT, 0}});
  }
  static void slice(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index, unsigned first,
                    unsigned last) {
    CDB_ATOM_OTERM* oterm = NETLIST_BUILDER::out(atom, port, index);
    oterm->set_usage(port);
    CUT_RAM_UTIL::set_slice_info(atom, oterm, CDB_RAM_SLICE_INFO{7, index, first, last});
  }
};

}  // namespace cut_rpt_test
