// Netlist clean-up decisions: kept atoms, removable wire and inverter LUTs (with the design-wide
// protection read per name space), the synchronous-load fold and constant input terms.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cut_misc.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using platform::test::add_assignment;
using platform::test::make_name;
using platform::test::NETLIST_BUILDER;

// Read as a truth table, bit i is the cell's output when the inputs form the number i, with input
// A as the lowest bit. Each hex digit A is 1010, so the output is 1 for i = 1 and i = 3, where A
// is 1: the cell passes A through.
constexpr uint64_t k_wire_a = 0xAAAAAAAAAAAAAAAAull;
// The complement turns 1010 into 0101, so the output is 1 where A is 0.
constexpr uint64_t k_inverter_a = ~0xAAAAAAAAAAAAAAAAull;
// Each hex digit C is 1100: the output is 1 for i = 2 and i = 3, so it follows input B whatever A
// is. It therefore goes with rows that drive DB_DATA_B.
constexpr uint64_t k_wire_b = 0xCCCCCCCCCCCCCCCCull;

class CutMisc : public testing::Test {
 protected:
  // cut_atom_node_should_be_kept gets just the atom, yet the tests expect assignments in m_ns to
  // count, so the netlist has to know its name space before a test body runs.
  void SetUp() override { b.netlist().set_namespace(m_ns); }

  // A six-input cell with the mask, data input A (or `input`) driven by a register, its output
  // feeding `sinks` LAB registers' data inputs.
  CDB_ATOM_NODE* lut(const std::string& name, uint64_t mask, int sinks = 1, DB_INPUT_PORT_TYPE input = DB_DATA_A) {
    // The cell is built in steps because cut_lc_test::cell and set_mask store no input count.
    // ContentOfLoadedDesignsIsKept builds a cell with those two alone and expects the missing
    // count to be reported, so the count is added here by hand.
    CDB_ATOM_NODE* cell = cut_lc_test::cell(b, name);
    cut_lc_test::set_mask(cell, 6, mask);
    EXPECT_TRUE(cga_current_interface()->set_uint_data(cell, CGA_UINT_NUM_LUT_INPUTS, 6));
    b.wire(b.ff(name + "_src"), DB_REG_OUT, cell, input);
    // With `sinks` at 0 nothing is attached, and the caller wires its own destination, as rows w5
    // and w15 to w17 do. With 2 the registers are <name>_dst0 and <name>_dst1.
    for (int i = 0; i < sinks; ++i) {
      CDB_ATOM_NODE* reg = cut_au_test::mode_ff(b, name + "_dst" + std::to_string(i), "LAB");
      b.wire(cell, DB_COMB_OUT, reg, DB_DATA_IN);
    }
    // The name goes into the name space so that a row can afterwards put an assignment on it. Call
    // lut() first and add_assignment second.
    make_name(m_ns, name);
    return cell;
  }

  // Members are built in this order and destroyed in reverse. The family is in force before
  // anything else is made, m_ns needs m_mgr to exist, and the builder goes first at the end, while
  // the name space its netlist refers to is still there.
  platform::CGA_SCOPED_FAMILY m_family{52};
  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  NETLIST_BUILDER b{"top"};
};

// Each row builds one cell and puts the same cell to both predicates, so a row also shows that a
// wire is not taken for an inverter or the reverse. The rows share one netlist and one name space,
// hence a different cell name in each.
TEST_F(CutMisc, RemovableLutTable) {
  // A cell of the mask whose input count is `inputs`.
  const auto counted = [&](const std::string& name, uint64_t mask, unsigned inputs,
                           DB_INPUT_PORT_TYPE input = DB_DATA_A) {
    CDB_ATOM_NODE* cell = lut(name, mask, 1, input);
    // Replaces the 6 that lut() stored. The large counts probe the range 12 .. 12 + count: in 32
    // bits 12 + 4294967295 wraps to 11 and 12 + 4294967284 to 0, which would shut out port 12, yet
    // both rows expect it accepted. Input B is one port higher, inside for a count of 1 and
    // outside for 0. EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
    EXPECT_TRUE(cga_current_interface()->set_uint_data(cell, CGA_UINT_NUM_LUT_INPUTS, inputs));
    return cell;
  };
  // `build` is a function, so a cell comes into being when the loop reaches its row, inside that
  // row's trace, and not when the table is set up.
  struct CASE {
    const char* what;
    std::function<CDB_ATOM_NODE*()> build;
    // Passed on as the third argument. When true, the predicates also judge the number and kind of
    // the cell's sinks; when false, rows w3 and w17 show that neither stands in the way.
    bool single_fanout;
    bool wire, inverter;
  };
  const CASE cases[] = {
      {"wire feeding one LAB register", [&] { return lut("w1", k_wire_a); }, true, true, false},
      {"inverter feeding one LAB register", [&] { return lut("i1", k_inverter_a); }, true, false, true},
      {"two fan-outs with the single-fan-out test", [&] { return lut("w2", k_wire_a, 2); }, true, false, false},
      {"two fan-outs without it", [&] { return lut("w3", k_wire_a, 2); }, false, true, false},
      {"two connected inputs",
       [&] {
         // The mask still depends on A alone. The second connection is enough to refuse the cell,
         // even though the function ignores B.
         CDB_ATOM_NODE* cell = lut("w4", k_wire_a);
         b.wire(b.ff("w4_other"), DB_REG_OUT, cell, DB_DATA_B);
         return cell;
       },
       true, false, false},
      {"feeding an input other than the data input",
       [&] {
         // The sink count of 0 makes the clock input the cell's one destination, so the fan-out
         // count cannot be the reason for the refusal.
         CDB_ATOM_NODE* cell = lut("w5", 0xAAAAAAAAAAAAAAAAull, 0);
         b.wire(cell, DB_COMB_OUT, b.ff("w5_dst"), DB_CLOCK);
         return cell;
       },
       true, false, false},
      {"a user logic cell",
       [&] {
         CDB_ATOM_NODE* cell = lut("w6", k_wire_a);
         // Flag byte 2 is what marks the user logic cell here; KeptAtoms uses the value 1 for a
         // different case.
         cell->set_flag_byte(2);
         return cell;
       },
       true, false, false},
      {"a protected name",
       [&] {
         CDB_ATOM_NODE* cell = lut("w7", k_wire_a);
         add_assignment(m_ns, ACF_VAR_NAME_PROTECTION, "PROTECT", "w7");
         return cell;
       },
       true, false, false},
      // The input count as a file may give it: data input A is within any count, also the largest.
      {"an input count of 4294967295", [&] { return counted("w10", k_wire_a, 4294967295u); }, true, true, false},
      {"an input count of 4294967284", [&] { return counted("w11", k_inverter_a, 4294967284u); }, true, false,
       true},
      // The input's port lies within 12 .. 12 + the count, both ends included.
      {"data input A, an input count of 0", [&] { return counted("w12", k_wire_a, 0); }, true, true, false},
      {"data input B, an input count of 1", [&] { return counted("w13", k_wire_b, 1, DB_DATA_B); }, true, true, false},
      {"data input B, an input count of 0", [&] { return counted("w14", k_wire_b, 0, DB_DATA_B); }, true, false,
       false},
      // The one sink of a single-fan-out cell: a register of mode LAB or MLAB, or no register.
      {"feeding a register of mode MLAB",
       [&] {
         // Built without lut()'s own LAB register, since a second sink would already fail the
         // single-fan-out test and hide the effect of the mode.
         CDB_ATOM_NODE* cell = lut("w15", k_wire_a, 0);
         b.wire(cell, DB_COMB_OUT, cut_au_test::mode_ff(b, "w15_dst", "MLAB"), DB_DATA_IN);
         return cell;
       },
       true, true, false},
      {"feeding a register of another mode",
       [&] {
         CDB_ATOM_NODE* cell = lut("w16", k_wire_a, 0);
         b.wire(cell, DB_COMB_OUT, cut_au_test::mode_ff(b, "w16_dst", "IO_IN_FF"), DB_DATA_IN);
         return cell;
       },
       true, false, false},
      {"the same without the single-fan-out test",
       [&] {
         // Same netlist shape as w16; the two rows differ in the flag alone, which shows that the
         // sink's mode matters just for the single-fan-out test.
         CDB_ATOM_NODE* cell = lut("w17", k_wire_a, 0);
         b.wire(cell, DB_COMB_OUT, cut_au_test::mode_ff(b, "w17_dst", "IO_IN_FF"), DB_DATA_IN);
         return cell;
       },
       false, true, false},
      {"a cell marked not to be modified",
       [&] {
         CDB_ATOM_NODE* cell = lut("w18", k_wire_a);
         cell->set_bit(CDB_ATOM_BITS_DONT_MOD);
         return cell;
       },
       true, false, false},
      {"an output term whose name is protected",
       [&] {
         CDB_ATOM_NODE* cell = lut("w19", k_wire_a);
         // The output term gets a name of its own and the assignment goes on that one. The cell's
         // name w19 stays unprotected, so the refusal can come from the term alone.
         NETLIST_BUILDER::out(cell, DB_COMB_OUT)->set_name("w19_out");
         make_name(m_ns, "w19_out");
         add_assignment(m_ns, ACF_VAR_PROTECT_NAME, "x", "w19_out");
         return cell;
       },
       true, false, false},
      {"a name with the protect-name assignment",
       [&] {
         CDB_ATOM_NODE* cell = lut("w8", k_wire_a);
         // The value is "x" rather than "ON", and the name still counts as protected.
         add_assignment(m_ns, ACF_VAR_PROTECT_NAME, "x", "w8");
         return cell;
       },
       true, false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CDB_ATOM_NODE* cell = c.build();
    EXPECT_EQ(cut_is_removable_wire_lut(cell, m_ns, c.single_fanout), c.wire);
    EXPECT_EQ(cut_is_removable_inverter_lut(cell, m_ns, c.single_fanout), c.inverter);
  }
  // The switch is read when the library loads and again whenever switches change, so a later
  // change is followed both ways.
  CDB_ATOM_NODE* w9 = lut("w9", k_wire_a);
  EXPECT_TRUE(cut_is_removable_wire_lut(w9, m_ns, true));
  // The override must be cleared again below, or later tests would see it. The check in between is
  // an EXPECT, which carries on after a failure, so the clearing is reached either way.
  platform::cfg_set_override("fsac_dont_perform_prefit_netlist_adjustments", "on");
  EXPECT_FALSE(cut_is_removable_wire_lut(w9, m_ns, true));
  platform::cfg_clear_override("fsac_dont_perform_prefit_netlist_adjustments");
  EXPECT_TRUE(cut_is_removable_wire_lut(w9, m_ns, true));
  // A register is neither kind of logic cell, so the call breaks a precondition and raises an
  // internal error instead of answering false.
  EXPECT_EQ(cut_lc_test::internal_error_text([&] { cut_is_removable_wire_lut(b.ff("reg"), m_ns, true); }),
            "atom->is_lcell_comb() || atom->is_lcell()");
}

// What a netlist file may hold and the clean-up cannot judge (a cell without its input count, an
// atom on an element the current device lacks) is kept as it is, with a message naming the atom.
TEST_F(CutMisc, ContentOfLoadedDesignsIsKept) {
  // Built without the lut() helper, which would store the input count whose absence is tested
  // here.
  CDB_ATOM_NODE* no_count = cut_lc_test::cell(b, "no_count");
  cut_lc_test::set_mask(no_count, 6, k_wire_a);
  b.wire(b.ff("nc_src"), DB_REG_OUT, no_count, DB_DATA_A);
  cut_lc_test::sink(b, NETLIST_BUILDER::out(no_count, DB_COMB_OUT), "nc_dst");
  CDB_ATOM_NODE* placed = lut("placed", k_wire_a);
  // An element number between the table's rows: no device has it.
  placed->set_location(5, 3);
  // The register is placed on the same element as the LUT, to show that the synchronous-load
  // predicate handles an unknown element as the LUT predicate does.
  CDB_ATOM_NODE* reg = b.ff("reg_placed");
  reg->set_location(5, 4);
  // The placements can be looked up only against a current device. Any part of the family will do,
  // since element 5 exists in none.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  ASSERT_NE(device.get(), nullptr);
  // Capturing starts after the netlist and the device are set up, so the list holds just what the
  // three calls below post.
  platform::MSG_CAPTURE capture;
  // The order of these three calls fixes the order of the expected texts. Each call answers false,
  // the answer that leaves the atom alone.
  EXPECT_FALSE(cut_is_removable_wire_lut(no_count, m_ns, false));
  EXPECT_FALSE(cut_is_removable_wire_lut(placed, m_ns, true));
  EXPECT_FALSE(cut_can_remap_vcc_sload_and_adatasdata_to_datain(reg));
  const std::vector<std::string> texts = capture.texts();
  const std::string lcell = cdb_atom_type_name(no_count->get_atom_type());
  const std::string ff = cdb_atom_type_name(reg->get_atom_type());
  // Comparing the whole list also proves that each call posts exactly one message and nothing
  // extra.
  EXPECT_EQ(
      texts,
      (std::vector<std::string>{
          "Atom \"no_count\" of type \"" + lcell +
              "\" cannot be handled: it holds no CGA_UINT_NUM_LUT_INPUTS; it is kept",
          "Atom \"placed\" of type \"" + lcell +
              "\" cannot be handled: it is placed on element 5, which the current device does not have; "
              "it is left as it is",
          "Atom \"reg_placed\" of type \"" + ff +
              "\" cannot be handled: it is placed on element 5, which the current device does not have; "
              "it is left as it is"}));
}

// Each name space answers for itself; a call without one uses the last name space read.
TEST_F(CutMisc, PreserveAllLutsIsReadPerNameSpace) {
  CDB_ATOM_NODE* cell = lut("w", k_wire_a);
  HDB_NAMESPACE* protected_design = m_mgr.create_namespace("other");
  // No target name is given, so the assignment holds for the whole name space. The cell's own name
  // was made in m_ns, not here.
  add_assignment(protected_design, ACF_VAR_PRESERVE_ALL_LUTS, "ON");
  EXPECT_FALSE(cut_is_removable_wire_lut(cell, protected_design, true));
  // The order of the four calls matters. This one repeats the answer for "other" because that was
  // read last; after m_ns is read below, the same call with nullptr turns true.
  EXPECT_FALSE(cut_is_removable_wire_lut(cell, nullptr, true));
  EXPECT_TRUE(cut_is_removable_wire_lut(cell, m_ns, true));
  EXPECT_TRUE(cut_is_removable_wire_lut(cell, nullptr, true));
}

TEST_F(CutMisc, KeptAtoms) {
  CDB_ATOM_NODE* wys = b.lut("wys", 1);
  // Flag byte 1 does not keep the atom by itself. It takes one of the two switches below as well,
  // and either will do.
  wys->set_flag_byte(1);
  EXPECT_FALSE(cut_atom_node_should_be_kept(wys));
  for (const char* keep : {"scl_keep_unreachable_logic", "synth_strip_logic"}) {
    // Each switch is cleared before the next is set, so the second is shown to work without the
    // first.
    platform::cfg_set_override(keep, "on");
    EXPECT_TRUE(cut_atom_node_should_be_kept(wys)) << keep;
    platform::cfg_clear_override(keep);
  }
  CDB_ATOM_NODE* reg = b.ff("reg");
  // The assignment made below counts for registered outputs only, as the last row of
  // KeepAssignmentsAndSubLocations shows, so the output has to be marked first.
  NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_registered(true);
  make_name(m_ns, "reg");
  EXPECT_FALSE(cut_atom_node_should_be_kept(reg));
  add_assignment(m_ns, ACF_VAR_KEEP_REGISTERED_OUTPUT, "ON", "reg");
  EXPECT_TRUE(cut_atom_node_should_be_kept(reg));
  // With this switch on, the assignment is still present but no longer keeps the register.
  platform::cfg_set_override("cdb_sgate_disable_noprune_support", "on");
  EXPECT_FALSE(cut_atom_node_should_be_kept(reg));
  platform::cfg_clear_override("cdb_sgate_disable_noprune_support");
}

// The keep-output assignments: on the preferred output's own name or on the atom's name; the
// registered-output one only for a registered output; a DSP block placed in a sub-location.
TEST_F(CutMisc, KeepAssignmentsAndSubLocations) {
  struct CASE {
    const char* what;
    bool registered;
    const char* term_name;  // the output term's name, "" for none
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* value;
    const char* target;  // "term" or "atom"
    bool kept;
  };
  const CASE cases[] = {
      {"keep output on the term's name", false, "o_q", ACF_VAR_KEEP_OUTPUT, "ON", "term", true},
      {"keep output on the atom's name", false, "o_q", ACF_VAR_KEEP_OUTPUT, "ON", "atom", true},
      {"keep output off", false, "o_q", ACF_VAR_KEEP_OUTPUT, "OFF", "term", false},
      {"keep output on an atom without a term name", false, "", ACF_VAR_KEEP_OUTPUT, "ON", "atom", true},
      {"keep registered output on a registered term's name", true, "o_q", ACF_VAR_KEEP_REGISTERED_OUTPUT, "ON",
       "term", true},
      {"keep registered output on the atom of a registered term", true, "o_q", ACF_VAR_KEEP_REGISTERED_OUTPUT, "ON",
       "atom", true},
      {"keep registered output on an output that is not registered", false, "o_q", ACF_VAR_KEEP_REGISTERED_OUTPUT,
       "ON", "term", false},
  };
  // Numbers the atoms k0, k1 and so on. Assignments stay in the name space after their row, so a
  // reused name would carry one row's assignment into the next.
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string atom_name = "k" + std::to_string(n++);
    CDB_ATOM_NODE* atom = b.ff(atom_name);
    CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(atom, DB_REG_OUT);
    out->set_registered(c.registered);
    make_name(m_ns, atom_name);
    // Without a term name of its own the output stands under the atom's name. Otherwise the name
    // is composed, for example k0_o_q in the first row.
    std::string term_name = atom_name;
    if (*c.term_name != '\0') {
      term_name = atom_name + "_" + c.term_name;
      out->set_name(term_name);
      make_name(m_ns, term_name);
    }
    // Taken before the assignment exists: names and the registered mark alone do not keep the
    // atom, so a true answer afterwards is due to the assignment.
    EXPECT_FALSE(cut_atom_node_should_be_kept(atom));
    // `target` is wrapped in a std::string so that the texts are compared and not the pointers.
    add_assignment(m_ns, c.variable, c.value, std::string(c.target) == "term" ? term_name : atom_name);
    EXPECT_EQ(cut_atom_node_should_be_kept(atom), c.kept);
  }
  // Sub-location 0 leaves the block removable and 1 keeps it, so it is the value and not the
  // presence of the attribute that decides.
  for (unsigned sub_location : {0u, 1u}) {
    CDB_ATOM_NODE* mac = b.atom(CDB_ATOM_DRAVON_MAC_ENUM, "mac" + std::to_string(sub_location), {}, {});
    ASSERT_TRUE(cga_current_interface()->set_uint_data(mac, CGA_UINT_MODE_SUB_LOCATION, sub_location));
    EXPECT_EQ(cut_atom_node_should_be_kept(mac), sub_location > 0) << sub_location;
  }
}

TEST_F(CutMisc, SyncLoadFold) {
  // Port 33 is the synchronous load and port 32 the data it loads. The fold needs the load tied to
  // VCC, port 32 driven and DB_DATA_IN not driven; the steps below bring these about and then
  // break the last one.
  CDB_ATOM_NODE* reg = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "r",
                              {{DB_DATA_IN, 0}, {static_cast<DB_INPUT_PORT_TYPE>(33), 0},
                               {static_cast<DB_INPUT_PORT_TYPE>(32), 0}},
                              {{DB_REG_OUT, 0}});
  EXPECT_FALSE(cut_can_remap_vcc_sload_and_adatasdata_to_datain(reg));
  b.vcc(reg, static_cast<DB_INPUT_PORT_TYPE>(33));
  b.wire(b.lut("d", 1), DB_COMB_OUT, reg, static_cast<DB_INPUT_PORT_TYPE>(32));
  EXPECT_TRUE(cut_can_remap_vcc_sload_and_adatasdata_to_datain(reg));
  // The data input now has a driver of its own, which moving the port 32 signal there would
  // displace.
  b.wire(b.lut("e", 1), DB_COMB_OUT, reg, DB_DATA_IN);
  EXPECT_FALSE(cut_can_remap_vcc_sload_and_adatasdata_to_datain(reg));
  // Each condition on its own: a synchronous load tied to GND, a data input tied but not driven,
  // a register marked not to be modified.
  const auto fold = [&](const std::string& name) {
    // Returns a register with port 32 driven and the other two inputs open, so each case below has
    // to add just the condition it tests.
    CDB_ATOM_NODE* r = b.atom(CDB_ATOM_DRAVON_FF_ENUM, name,
                              {{DB_DATA_IN, 0}, {static_cast<DB_INPUT_PORT_TYPE>(33), 0},
                               {static_cast<DB_INPUT_PORT_TYPE>(32), 0}},
                              {{DB_REG_OUT, 0}});
    b.wire(b.lut(name + "_d", 1), DB_COMB_OUT, r, static_cast<DB_INPUT_PORT_TYPE>(32));
    return r;
  };
  CDB_ATOM_NODE* gnd_load = fold("gnd_load");
  b.gnd(gnd_load, static_cast<DB_INPUT_PORT_TYPE>(33));
  EXPECT_FALSE(cut_can_remap_vcc_sload_and_adatasdata_to_datain(gnd_load));
  CDB_ATOM_NODE* tied_data = fold("tied_data");
  b.vcc(tied_data, static_cast<DB_INPUT_PORT_TYPE>(33));
  // A constant on the data input does not block the fold; only a real driver does, as the first
  // register showed.
  b.gnd(tied_data, DB_DATA_IN);
  EXPECT_TRUE(cut_can_remap_vcc_sload_and_adatasdata_to_datain(tied_data));
  CDB_ATOM_NODE* dont_mod = fold("dont_mod");
  b.vcc(dont_mod, static_cast<DB_INPUT_PORT_TYPE>(33));
  // All other conditions for the fold are met, so the mark alone causes the refusal.
  dont_mod->set_bit(CDB_ATOM_BITS_DONT_MOD);
  EXPECT_FALSE(cut_can_remap_vcc_sload_and_adatasdata_to_datain(dont_mod));
}

TEST_F(CutMisc, ConstantInputs) {
  CDB_ATOM_NODE* vcc_cell = cut_lc_test::cell(b, "vcc");
  // With every mask bit 1 the output is 1 for any input, so this cell acts as a VCC source
  // although it is an ordinary logic cell.
  cut_lc_test::set_mask(vcc_cell, 6, ~0ull);
  // Three inputs for three situations: A fed by the constant cell, B tied to GND directly and C
  // left open.
  CDB_ATOM_NODE* user = b.lut("user", 3);
  b.wire(vcc_cell, DB_COMB_OUT, user, DB_DATA_A);
  b.gnd(user, DB_DATA_B);
  CDB_ATOM_ITERM* from_vcc = NETLIST_BUILDER::in(user, DB_DATA_A);
  EXPECT_TRUE(cut_atom_iterm_is_constant(from_vcc));
  EXPECT_FALSE(cut_atom_iterm_is_gnd(from_vcc));
  from_vcc->set_inverted(true);
  EXPECT_TRUE(cut_atom_iterm_is_gnd(from_vcc));  // an inverted input fed by VCC reads GND
  EXPECT_TRUE(cut_atom_iterm_is_constant(NETLIST_BUILDER::in(user, DB_DATA_B)));
  EXPECT_TRUE(cut_atom_iterm_is_gnd(NETLIST_BUILDER::in(user, DB_DATA_B)));
  EXPECT_FALSE(cut_atom_iterm_is_constant(NETLIST_BUILDER::in(user, DB_DATA_C)));  // unconnected
  // A null term is allowed and answers false, with no internal error.
  EXPECT_FALSE(cut_atom_iterm_is_gnd(nullptr));
}

}  // namespace
