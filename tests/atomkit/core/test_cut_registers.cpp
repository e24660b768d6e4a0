// Guarded parameter setting, the Zelo register predicates and the compiler-generated name mark with
// the preserved-register statistics.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atomkit/core/cut_load.h"
#include "cut_atom_safe_set.h"
#include "cut_atom_util.h"
#include "cut_msg_factories.h"
#include "cut_ram_util.h"
#include "cut_zelo_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

using platform::test::internal_error_text;

// ---- CUT_ATOM_SAFE_SET ----

TEST(CutAtomSafeSet, OutcomesTable) {
  // The rows follow the order of the decision: a missing attribute fails first, an equal value
  // succeeds even on a locked atom, and only a real change asks whether the atom may be modified.
  // A warning needs a refused change, the `warn` argument and the switch together.
  platform::CGA_SCOPED_FAMILY family(52);
  const auto id = static_cast<CGA_INT_DATA_ENUM>(7);
  struct CASE {
    const char* what;
    bool has_attribute;
    bool modifiable;
    int requested;
    bool warn;
    // False turns the warning switch off by an override. True sets nothing, so those rows also
    // rely on the switch being on by default.
    bool switch_on;
    bool expected;
    int value_after;  // -1: no attribute
    size_t warnings;
  } cases[] = {
      {"missing attribute, locked atom", false, false, 5, true, true, false, -1, 0},
      {"same value, locked atom", true, false, 3, true, true, true, 3, 0},
      {"new value, locked atom, warn", true, false, 5, true, true, false, 3, 1},
      {"new value, locked atom, no warn", true, false, 5, false, true, false, 3, 0},
      {"new value, locked atom, switch off", true, false, 5, true, false, false, 3, 0},
      {"new value, modifiable atom", true, true, 5, true, true, true, 5, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A new netlist for each row, so that neither a stored attribute nor the lock carries over to
    // the next.
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = b.lut("a", 1);
    if (c.has_attribute) {
      // The starting value 3 is stored before the netlist is locked, so setting up the row does
      // not depend on how a locked atom treats writes.
      ASSERT_TRUE(cga_current_interface()->set_int_data(atom, id, 3));
    }
    b.netlist().set_modifiable(c.modifiable);
    if (!c.switch_on) platform::cfg_set_override("atom_safe_set_always_print_warning", "off");
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_ATOM_SAFE_SET::safe_set_int_data(atom, id, c.requested, c.warn), c.expected);
    // Cleared in rows that set no override too, and before the ASSERT below, which could leave the
    // test with the switch still off.
    platform::cfg_clear_override("atom_safe_set_always_print_warning");
    // The start value -1 survives when the atom has no such attribute, which is how the first row
    // proves that the refused call did not create it.
    int value = -1;
    cga_current_interface()->get_int_data(atom, id, &value);
    EXPECT_EQ(value, c.value_after);
    // An ASSERT because messages()[0] is read below and must exist.
    ASSERT_EQ(capture.messages().size(), c.warnings);
    if (c.warnings > 0) {
      EXPECT_EQ(capture.messages()[0].id, CUT_MSG_ID_WCUT_CUT_SAFE_SET_FOUND_OLD_DATA);
      EXPECT_NE(capture.messages()[0].text.find("\"a\""), std::string::npos);
    }
  }
  // A null atom is a caller's error: it raises an internal error, whose text is the condition that
  // failed.
  EXPECT_EQ(internal_error_text([] { CUT_ATOM_SAFE_SET::safe_set_enum_data(nullptr, CGA_ENUM_CLOCK_TYPE, 1, false); }),
            "node");
}

TEST(CutAtomSafeSet, EnumAttributes) {
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.lut("a", 1);
  // The netlist is modifiable here, a combination the table above leaves out: a missing attribute
  // is refused even so. The call changes existing values and does not add new ones.
  EXPECT_FALSE(CUT_ATOM_SAFE_SET::safe_set_enum_data(atom, CGA_ENUM_CLOCK_TYPE, 2, false));
  ASSERT_TRUE(cga_current_interface()->set_enum_data(atom, CGA_ENUM_CLOCK_TYPE, 1));
  EXPECT_TRUE(CUT_ATOM_SAFE_SET::safe_set_enum_data(atom, CGA_ENUM_CLOCK_TYPE, 2, false));
  int value = 0;
  cga_current_interface()->get_enum_data(atom, CGA_ENUM_CLOCK_TYPE, &value);
  EXPECT_EQ(value, 2);
}

// ---- CUT_ZELO_UTIL ----

class CutZeloUtil : public testing::Test {
 protected:
  // Declared before the builder so that the family is already in force when the netlist is made
  // and still is when it is destroyed.
  platform::CGA_SCOPED_FAMILY m_family{52};
  NETLIST_BUILDER b{"top"};
};

TEST_F(CutZeloUtil, BypassState) {
  // A new flip-flop carries no bypass setting, and that counts as enabled.
  CDB_ATOM_NODE* ff = b.ff("f");
  EXPECT_FALSE(CUT_ZELO_UTIL::is_ff_bypassed(ff));
  EXPECT_TRUE(CUT_ZELO_UTIL::is_ff_enabled(ff));
  CUT_ZELO_UTIL::disable_ff(ff);
  EXPECT_TRUE(CUT_ZELO_UTIL::is_ff_bypassed(ff));
  CUT_ZELO_UTIL::enable_ff(ff);
  EXPECT_TRUE(CUT_ZELO_UTIL::is_ff_enabled(ff));
  EXPECT_EQ(internal_error_text([&] { CUT_ZELO_UTIL::disable_ff(b.lut("l", 1)); }), "atom->is_ff()");
  // The expected text is the failed condition as it is spelled at the check, so it reads NULL here
  // and nullptr or 0 in other tests. Changing the spelling there breaks the comparison.
  EXPECT_EQ(internal_error_text([] { CUT_ZELO_UTIL::is_ff_bypassed(nullptr); }), "atom != NULL");
}

TEST_F(CutZeloUtil, RefusedBypassWriteIsReportedOnTheDebugChannel) {
  CDB_ATOM_NODE* ff = b.ff("f");
  // Declares 1 as the one integer attribute this atom type knows. The bypass attribute then falls
  // outside the schema, and the write in disable_ff is refused.
  ASSERT_TRUE(platform::cga_define_ids(ff->get_atom_type(), platform::CGA_KIND_INT, {1}));
  msg_initialize();
  // The report goes to the debug channel and not to the user's messages, so the channel has to be
  // opened before the call.
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  CUT_ZELO_UTIL::disable_ff(ff);
  platform::msg_debug_enable("CUT", 0);
  // The schema belongs to the atom type and not to this atom, so it would outlive the test. It is
  // removed, and the channel closed, before the ASSERT that could end the test early.
  platform::cga_clear_schema(ff->get_atom_type());
  ASSERT_EQ(capture.debug_lines().size(), 1u);
  EXPECT_NE(capture.debug_lines()[0].text.find("bypass attribute"), std::string::npos);
  // The refused write changed nothing: the flip-flop still counts as enabled.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_ff_bypassed(ff));
}

TEST_F(CutZeloUtil, SimpleFlipFlop) {
  CDB_ATOM_NODE* driver = b.lut("d", 1);
  CDB_ATOM_NODE* ff = b.ff("f");
  EXPECT_TRUE(CUT_ZELO_UTIL::is_ff_atom_a_simple_ff(ff));  // nothing driven at all
  // Data and clock may be driven, here even by one source, and the flip-flop stays simple.
  b.wire(driver, DB_COMB_OUT, ff, DB_DATA_IN);
  b.wire(driver, DB_COMB_OUT, ff, DB_CLOCK);
  b.vcc(ff, DB_CLEAR);  // a constant has no source and never counts
  EXPECT_TRUE(CUT_ZELO_UTIL::is_ff_atom_a_simple_ff(ff));
  // Replaces the constant on the clear input by a real source, which is what ends the simple
  // state.
  b.wire(driver, DB_COMB_OUT, ff, DB_CLEAR);
  EXPECT_FALSE(CUT_ZELO_UTIL::is_ff_atom_a_simple_ff(ff));
}

TEST_F(CutZeloUtil, DrivingLutram) {
  // Two data inputs and a clock, so that f1 and f3 can feed different inputs of the same memory.
  const std::vector<CDB_IPORT_SLOT> ram_in = {{DB_DATA_IN, 0}, {DB_DATA_IN, 1}, {DB_CLOCK0, 0}};
  CDB_ATOM_NODE* lutram = b.atom(CDB_ATOM_HALVRIN_MLAB_ENUM, "m", ram_in, {{DB_DATA_OUT, 0}});
  CDB_ATOM_NODE* dravon = b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "dm", ram_in, {{DB_DATA_OUT, 0}});
  CDB_ATOM_NODE* to_lutram = b.ff("f1");
  CDB_ATOM_NODE* to_dravon = b.ff("f2");
  CDB_ATOM_NODE* to_two = b.ff("f3");
  b.wire(to_lutram, DB_REG_OUT, lutram, DB_DATA_IN);
  b.wire(to_dravon, DB_REG_OUT, dravon, DB_DATA_IN);
  // The last argument is the index of the memory's data input. Index 0 already belongs to f1,
  // whose single connection must stay intact.
  b.wire(to_two, DB_REG_OUT, lutram, DB_DATA_IN, 0, 1);
  // The second connection goes to the same memory, yet f3 is refused: connections are counted, not
  // memories.
  b.wire(to_two, DB_REG_OUT, lutram, DB_CLOCK0);
  EXPECT_TRUE(CUT_ZELO_UTIL::is_zelo_ff_atom_driving_lutram(to_lutram, false));
  // With the second argument true the flip-flop must also carry the Zelo mark, so the same atom
  // now fails.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_zelo_ff_atom_driving_lutram(to_lutram, true));  // no Zelo mark
  // The driven block is an MLAB too, but of the Dravon type, which this predicate does not accept.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_zelo_ff_atom_driving_lutram(to_dravon, false));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_zelo_ff_atom_driving_lutram(to_two, false));
  // Other atom kinds simply answer false; no internal error is raised.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_zelo_ff_atom_driving_lutram(b.lut("l", 1), false));
  // A flip-flop without a register output feeds nothing.
  CDB_ATOM_NODE* no_output = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "bare", {{DB_DATA_IN, 0}}, {});
  EXPECT_FALSE(CUT_ZELO_UTIL::is_zelo_ff_atom_driving_lutram(no_output, false));
}

TEST_F(CutZeloUtil, DualClockRamAndIntrinsicRom) {
  // The two clocks serve the first predicate, the clock enable and the byte mask the second. Both
  // run on one atom, and each step changes the state the previous one left.
  const std::vector<CDB_IPORT_SLOT> in = {{DB_CLOCK0, 0}, {DB_CLOCK1, 0}, {DB_ENA, 0}, {DB_PORT_A_BYTE_MASK, 0}};
  CDB_ATOM_NODE* c1 = b.lut("c1", 1);
  CDB_ATOM_NODE* c2 = b.lut("c2", 1);
  CDB_ATOM_NODE* ram = b.atom(CDB_ATOM_HALVRIN_MLAB_ENUM, "r", in, {{DB_DATA_OUT, 0}});
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dual_clock_ram(ram));  // unconnected clocks
  b.wire(c1, DB_COMB_OUT, ram, DB_CLOCK0);
  b.wire(c1, DB_COMB_OUT, ram, DB_CLOCK1);
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dual_clock_ram(ram));  // one source
  // Wiring an input again replaces its source, so CLOCK1 moves from c1 to c2 and the memory now
  // has two different clocks.
  b.wire(c2, DB_COMB_OUT, ram, DB_CLOCK1);
  EXPECT_TRUE(CUT_ZELO_UTIL::is_dual_clock_ram(ram));
  // A constant is not a clock source, so a single real clock remains.
  b.vcc(ram, DB_CLOCK1);
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dual_clock_ram(ram));
  EXPECT_EQ(internal_error_text([&] { CUT_ZELO_UTIL::is_dual_clock_ram(c1); }), "atom->is_ram() || atom->is_lutram()");

  EXPECT_TRUE(CUT_ZELO_UTIL::is_lutram_intrinsic_rom(ram));  // clock enable unconnected
  // With the clock enable driven, writing is possible again unless the byte mask forbids it. The
  // mask is still unconnected here, which does not forbid it.
  b.wire(c1, DB_COMB_OUT, ram, DB_ENA);
  EXPECT_FALSE(CUT_ZELO_UTIL::is_lutram_intrinsic_rom(ram));
  // A byte mask tied to GND lets no byte be written, so the contents cannot change even though the
  // clock enable is driven.
  b.gnd(ram, DB_PORT_A_BYTE_MASK);
  EXPECT_TRUE(CUT_ZELO_UTIL::is_lutram_intrinsic_rom(ram));
  b.wire(c2, DB_COMB_OUT, ram, DB_PORT_A_BYTE_MASK);
  EXPECT_FALSE(CUT_ZELO_UTIL::is_lutram_intrinsic_rom(ram));
}

TEST_F(CutZeloUtil, RegisteredRamOutputs) {
  // Two data outputs and the ECC status, so the answer can be followed as one output after another
  // gains a sink.
  CDB_ATOM_NODE* ram = b.atom(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "r", {},
                              {{DB_DATA_OUT, 0}, {DB_PORT_B_ECC_STATUS, 0}, {DB_DATA_OUT, 1}});
  CDB_ATOM_NODE* sink = b.lut("s", 3);
  EXPECT_TRUE(CUT_ZELO_UTIL::has_all_oterms_registered(ram));  // no fan-out: nothing counts
  b.wire(ram, DB_PORT_B_ECC_STATUS, sink, DB_DATA_A);
  EXPECT_TRUE(CUT_ZELO_UTIL::has_all_oterms_registered(ram));  // the ECC status never counts
  // Marks data output 0 only. Output 1 stays unregistered, which does no harm until it is given a
  // sink below.
  NETLIST_BUILDER::out(ram, DB_DATA_OUT)->set_registered(true);
  b.wire(ram, DB_DATA_OUT, sink, DB_DATA_B);
  EXPECT_TRUE(CUT_ZELO_UTIL::has_all_oterms_registered(ram));
  // The source is passed as a term because data output 1 is meant, not output 0. Now one used
  // output lacks a register, and the answer for the whole block turns false.
  b.wire(NETLIST_BUILDER::out(ram, DB_DATA_OUT, 1), sink, DB_DATA_C);
  EXPECT_FALSE(CUT_ZELO_UTIL::has_all_oterms_registered(ram));
  EXPECT_TRUE(CUT_ZELO_UTIL::is_ram_output_port_unregistered(NETLIST_BUILDER::out(ram, DB_DATA_OUT, 1)));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_ram_output_port_unregistered(NETLIST_BUILDER::out(ram, DB_DATA_OUT)));
  // A logic cell's output answers false here, while the block-wide predicate below raises an
  // internal error for the same atom.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_ram_output_port_unregistered(NETLIST_BUILDER::out(sink, DB_COMB_OUT)));
  EXPECT_EQ(internal_error_text([&] { CUT_ZELO_UTIL::has_all_oterms_registered(sink); }), "atom->is_ram()");
}

TEST_F(CutZeloUtil, RamEcc) {
  struct CASE {
    const char* what;
    CDB_RAM_PORT_ENUM ecc_port;  // CDB_RAM_PORT_BOTH for no ECC
    // The value -1 leaves the attribute out altogether, and the first row expects that to count as
    // not pipelined.
    int stage;                   // -1: not set
    bool unpipelined;
  };
  const CASE cases[] = {
      {"ECC on port B, stage undefined", CDB_RAM_PORT_B, -1, true},
      {"ECC on port A, stage not enabled", CDB_RAM_PORT_A, CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE, true},
      {"ECC on port A, stage enabled", CDB_RAM_PORT_A, CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE, false},
      {"no ECC", CDB_RAM_PORT_BOTH, -1, false},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CDB_ATOM_NODE* ram = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ecc" + std::to_string(n++), {}, {{DB_DATA_OUT, 0}});
    // Both ports first get an empty set of flags, so both have a mode in every row. One of them is
    // then written again with the ECC flag, unless the row has no ECC.
    CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET({}));
    CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET({}));
    if (c.ecc_port != CDB_RAM_PORT_BOTH) CUT_RAM_UTIL::copy_ram_mode(ram, c.ecc_port, CDB_RAM_FLAG_SET({CDB_RAM_ECC}));
    if (c.stage >= 0) {
      CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(ram, static_cast<CDB_ECC_PIPELINE_STAGE_ENABLED_ENUM>(c.stage));
    }
    // The stage matters only together with ECC: the last row has neither and is not reported.
    EXPECT_EQ(CUT_ZELO_UTIL::is_ram_with_unpipelined_ecc(ram), c.unpipelined);
    // Every output is registered (none has fan-out), so only the ECC decides.
    EXPECT_EQ(CUT_ZELO_UTIL::is_unregistered_ram_node(ram), c.unpipelined);
  }
  // Not being a RAM is an ordinary answer, unlike the null pointer in the next check.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_unregistered_ram_node(b.lut("not_a_ram", 1)));
  EXPECT_EQ(internal_error_text([] { CUT_ZELO_UTIL::is_unregistered_ram_node(nullptr); }), "atom != nullptr");
}

// The DSP predicates ask the facades of the current device: fixed-point blocks the basic utility's
// port tables, floating-point blocks the generation's register table.
TEST_F(CutZeloUtil, DspRegistersOfFixedPointBlocks) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  const CGA_INTERFACE* cga = cga_current_interface();
  // AY exists but stays unconnected, so its register is not needed for the block to count as
  // sufficiently registered.
  CDB_ATOM_NODE* fixed = b.atom(CDB_ATOM_MAC_52_ENUM, "fixed", {{DB_AX, 0}, {DB_AY, 0}, {DB_ENA, 0}, {DB_CLEAR, 0}},
                                {{DB_RESULTA, 0}});
  b.wire(b.lut("src", 1), DB_COMB_OUT, fixed, DB_AX);
  ASSERT_TRUE(cga->set_enum_data(fixed, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_FULL));
  struct CASE {
    const char* what;
    // For the AX clock 0 and 5 both mean that no register is used, while 1 and 2 select one.
    // `ax_pipelines` is written to both pipeline attributes.
    int ax_clock, ax_pipelines, output_clock;
    // The first two answers concern a single port and do not look at the pipelines. The third
    // takes input, pipeline and output registers together, so in the fourth row the ports are fine
    // and the block is still insufficient.
    bool ax_unregistered, result_unregistered, insufficient;
  };
  const CASE cases[] = {
      {"nothing registered", 0, 0, 0, true, true, true},
      {"the other none", 5, 1, 1, true, false, true},
      {"AX registered, output not", 1, 1, 0, false, true, true},
      {"AX's pipelines unused", 1, 0, 1, false, false, true},
      {"AX, its pipelines and the output registered (AY is not driven)", 2, 1, 3, false, false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // All four attributes are written in each row, since the atom is shared and would otherwise
    // keep the previous row's values.
    ASSERT_TRUE(cga->set_enum_data(fixed, CGA_ENUM_AX_CLOCK, c.ax_clock));
    ASSERT_TRUE(cga->set_enum_data(fixed, CGA_ENUM_INPUT_PIPELINE_CLOCK, c.ax_pipelines));
    ASSERT_TRUE(cga->set_enum_data(fixed, CGA_ENUM_SECOND_PIPELINE_CLOCK, c.ax_pipelines));
    ASSERT_TRUE(cga->set_enum_data(fixed, CGA_ENUM_OUTPUT_CLOCK, c.output_clock));
    EXPECT_EQ(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(fixed, DB_AX)), c.ax_unregistered);
    EXPECT_EQ(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(fixed, DB_RESULTA), c.result_unregistered);
    EXPECT_EQ(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(fixed), c.insufficient);
    // Control inputs are never unregistered data inputs.
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(fixed, DB_ENA)));
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(fixed, DB_CLEAR)));
  }
}

TEST_F(CutZeloUtil, DspRegistersOfFloatingPointBlocks) {
  struct CASE {
    const char* what;
    DEV_FAMILY_ENUM family;
    CDB_ATOM_TYPE type;
    int mode;
    DB_INPUT_PORT_TYPE data;                       // an input whose first register is `data_reg`
    CGA_ENUM_DATA_ENUM data_reg;
    // Runs in parallel with `captures_data`: entry i there belongs to register i here, so the two
    // lists must have the same length.
    std::vector<CGA_ENUM_DATA_ENUM> critical;      // the timing-critical registers of the mode
    std::vector<bool> captures_data;               // whether each captures `data`
    DB_OUTPUT_PORT_TYPE result;
    // The second is the attribute another generation uses for its output register. The test sets
    // it to show that it is not consulted.
    CGA_ENUM_DATA_ENUM output_reg, not_output_reg;
  };
  const CASE cases[] = {
      {"Pelgar multiplier", DEV_FAMILY_PELGAR, CDB_ATOM_FP_MAC_57_ENUM, 16, DB_AY, CGA_ENUM_AY_CLOCK,
       {CGA_ENUM_AY_CLOCK, CGA_ENUM_AZ_CLOCK, CGA_ENUM_MULT_2ND_PIPELINE_CLOCK, CGA_ENUM_OUTPUT_CLOCK}, {true, false, true, true},
       DB_RESULTA,
       CGA_ENUM_OUTPUT_CLOCK, CGA_ENUM_OUTPUT_CLKEN},
      {"Dravon adder", DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_FP_MAC_ENUM, 17, DB_AX, CGA_ENUM_AX_CLOCK,
       {CGA_ENUM_AX_CLOCK, CGA_ENUM_AY_CLOCK, CGA_ENUM_ADDER_INPUT_CLOCK, CGA_ENUM_OUTPUT_CLOCK}, {true, false, true, true},
       DB_RESULTA,
       CGA_ENUM_OUTPUT_CLOCK, CGA_ENUM_OUTPUT_CLKEN},
      {"Halvrin FP32 multiplier", DEV_FAMILY_HALVRIN, CDB_ATOM_HALVRIN_FP_MAC_ENUM, 22, DB_FP32_MULT_A,
       CGA_ENUM_FP32_MULT_A_CLKEN,
       {CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_FP32_MULT_B_CLKEN, CGA_ENUM_MULT_2ND_PIPELINE_CLKEN, CGA_ENUM_OUTPUT_CLKEN},
       {true, false, true, true}, DB_FP32_RESULT, CGA_ENUM_OUTPUT_CLKEN, CGA_ENUM_OUTPUT_CLOCK},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Both the current device and the family follow the row, because the predicates choose the
    // generation's register table through the device. Both are put back at the end of the pass.
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(c.family));
    platform::CGA_SCOPED_FAMILY family(c.family);
    const CGA_INTERFACE* cga = cga_current_interface();
    const std::string name = "fp" + std::to_string(n++);
    // Two bits of the tested data input, so that one can be tied to a constant and the other
    // driven. The control and chain inputs are there for the checks that they do not count.
    CDB_ATOM_NODE* atom = b.atom(c.type, name, {{c.data, 0}, {c.data, 1}, {DB_ENA, 0}, {DB_CHAININ, 0}}, {{c.result, 0}});
    ASSERT_TRUE(cga->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, c.mode));
    // No input connected: every unused register captures constants only.
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom));
    // The port predicate looks at the register alone: an unconnected data input is reported as
    // unregistered although the block as a whole is fine.
    EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(atom, c.data, 1)));
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(atom, DB_CHAININ)));
    b.gnd(atom, c.data, 0);
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom));  // tied to a constant
    // Drives bit 1 while bit 0 stays at GND. One bit with a real source is enough to make the
    // unused registers matter.
    b.wire(b.lut(name + "_src", 1), DB_COMB_OUT, atom, c.data, 0, 1);
    EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom));
    // Every timing-critical register of the mode in use: sufficient; any one missing: not.
    for (CGA_ENUM_DATA_ENUM p : c.critical) ASSERT_TRUE(cga->set_enum_data(atom, p, 1));
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom));
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(atom, c.data, 1)));
    // A register unused matters only when its inputs are not all constants.
    for (std::size_t i = 0; i < c.critical.size(); ++i) {
      // Switches off one register and restores it below, so that each is judged with the others in
      // use. In the Pelgar row dropping the AZ register is harmless because AZ has no source,
      // whereas dropping any register on the path of AY makes the block insufficient.
      ASSERT_TRUE(cga->set_enum_data(atom, c.critical[i], 0));
      EXPECT_EQ(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom), c.captures_data[i]) << c.critical[i];
      ASSERT_TRUE(cga->set_enum_data(atom, c.critical[i], 1));
    }
    // The output register is the generation's own: output_clock or output_clken.
    ASSERT_TRUE(cga->set_enum_data(atom, c.output_reg, 0));
    // The other generation's attribute is in use while the block's own is not. An answer based on
    // the wrong one would come out as registered.
    ASSERT_TRUE(cga->set_enum_data(atom, c.not_output_reg, 1));
    EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(atom, c.result));
    // Any register selection counts, not just the value 1.
    ASSERT_TRUE(cga->set_enum_data(atom, c.output_reg, 2));
    EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(atom, c.result));
  }
}

// A netlist file may give a DSP block any output: one its generation's output-register table lacks
// (a logic cell's, or a number that names no port) has no register. The block is reported, naming
// the output, and the output answers as unregistered; the table's own outputs answer by their
// register, silently. A floating-point block registers every output in its one output register.
TEST_F(CutZeloUtil, DspOutputsOutsideTheRegisterTables) {
  struct CASE {
    const char* what;
    DEV_FAMILY_ENUM family;
    // Kept as text because it goes into the netlist file as it stands and appears again in the
    // expected message.
    const char* type;
    const char* output_register;  // the generation's output register attribute, set to 1 (used)
    // A piece of JSON inserted unchanged, so port names carry their own quotes while 30000 stands
    // there as a bare number.
    const char* output;           // the output asked
    bool unregistered;
    const char* posted;  // the message after the atom's name and type; null: none
  };
  // The common end of the messages. For the third row the full text ends in "cannot be handled:
  // its output 30000 has no output register in its DSP block's tables; it is taken as
  // unregistered".
  const char* const outside = "has no output register in its DSP block's tables; it is taken as unregistered";
  const CASE cases[] = {
      {"Dravon, its result", DEV_FAMILY_DRAVON, "CDB_ATOM_DRAVON_MAC_ENUM", "CGA_ENUM_OUTPUT_CLOCK", "\"DB_RESULTA\"",
       false, nullptr},
      {"Dravon, a logic cell's output", DEV_FAMILY_DRAVON, "CDB_ATOM_DRAVON_MAC_ENUM", "CGA_ENUM_OUTPUT_CLOCK",
       "\"DB_COMB_OUT\"", true, "its output COMBOUT "},
      {"Dravon, a number no port has", DEV_FAMILY_DRAVON, "CDB_ATOM_DRAVON_MAC_ENUM", "CGA_ENUM_OUTPUT_CLOCK", "30000",
       true, "its output 30000 "},
      {"Pelgar, its result", DEV_FAMILY_PELGAR, "CDB_ATOM_MAC_52_ENUM", "CGA_ENUM_OUTPUT_CLOCK", "\"DB_RESULTA\"",
       false, nullptr},
      {"Pelgar, a logic cell's output", DEV_FAMILY_PELGAR, "CDB_ATOM_MAC_52_ENUM", "CGA_ENUM_OUTPUT_CLOCK",
       "\"DB_COMB_OUT\"", true, "its output COMBOUT "},
      {"Pelgar, a number no port has", DEV_FAMILY_PELGAR, "CDB_ATOM_MAC_52_ENUM", "CGA_ENUM_OUTPUT_CLOCK", "30000", true,
       "its output 30000 "},
      {"Halvrin, a logic cell's output", DEV_FAMILY_HALVRIN, "CDB_ATOM_HALVRIN_MAC_ENUM", "CGA_ENUM_OUTPUT_CLKEN",
       "\"DB_COMB_OUT\"", true, "its output COMBOUT "},
      {"Pelgar floating point, a logic cell's output", DEV_FAMILY_PELGAR, "CDB_ATOM_FP_MAC_57_ENUM",
       "CGA_ENUM_OUTPUT_CLOCK", "\"DB_COMB_OUT\"", false, nullptr},
  };
  msg_initialize();
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(c.family));
    platform::CGA_SCOPED_FAMILY family(c.family);
    // The atom is read from a netlist text and not made by the builder, since the case under test
    // is an output that a file supplies. The atom has one output and one attribute, the output
    // register set to 1, so an unregistered answer cannot come from an unused register.
    const std::string text =
        std::string(R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)"
                    R"({"id":0,"type":")") +
        c.type + R"(","name":"m","out":[[)" + c.output + R"(,0]],"attrs":{"enum":{")" + c.output_register + R"(":1}}}]}})";
    // Owns the atom used below, so it has to live to the end of the pass.
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(text, "dsp.json", &netlist, &error)) << error;
    CDB_ATOM_NODE* atom = netlist->raw_nodes()[0];
    // The port is read back from the loaded atom, so the call uses whatever number the file
    // produced.
    const CDB_ATOM_OTERM* out = atom->oterm_slot(0);
    // Starts after loading, so messages from reading the file would not be mixed with those of the
    // predicate.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(atom, out->get_port_type()), c.unregistered);
    const std::vector<std::string> expected =
        c.posted == nullptr ? std::vector<std::string>{}
                            : std::vector<std::string>{std::string("Atom \"m\" of type \"") + c.type +
                                                       "\" cannot be handled: " + c.posted + outside};
    EXPECT_EQ(capture.texts(), expected);
  }
}

TEST_F(CutZeloUtil, DspPredicatesOfOtherAtoms) {
  // The one input is driven by a logic cell, so a missing register would matter if the block were
  // judged by its registers.
  auto dsp = [&](CDB_ATOM_TYPE type, const std::string& name) {
    CDB_ATOM_NODE* atom = b.atom(type, name, {{DB_AX, 0}}, {{DB_DATA_OUT, 0}});
    b.wire(b.lut(name + "_src", 1), DB_COMB_OUT, atom, DB_AX);
    return atom;
  };
  // No current device is needed: these never reach a facade.
  CDB_ATOM_NODE* pravix = dsp(CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, "pravix");
  // This block type is left out of the register checks: all three predicates answer false although
  // its input is driven and no register is set.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(pravix, DB_AX)));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(pravix, DB_DATA_OUT));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(pravix));
  CDB_ATOM_NODE* lut = b.lut("no_dsp", 1);
  // Atoms that are not DSP blocks answer false too, so callers need not test the kind first. Only
  // null pointers are refused, as the next checks show.
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(lut));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(lut, DB_COMB_OUT));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(NETLIST_BUILDER::in(lut, DB_DATA_A)));
  EXPECT_EQ(internal_error_text([] { CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(nullptr); }), "atom != nullptr");
  EXPECT_EQ(internal_error_text([] { CUT_ZELO_UTIL::is_dsp_output_port_unregistered(nullptr, DB_DATA_OUT); }),
            "atom != nullptr");
  EXPECT_EQ(internal_error_text([] { CUT_ZELO_UTIL::is_dsp_input_port_unregistered(nullptr); }), "iterm != nullptr");
  // Without a current device the facades have no block: none of its registers is in use.
  CDB_ATOM_NODE* fixed = dsp(CDB_ATOM_MAC_52_ENUM, "fixed");
  // The safe side is taken without a device: the block is reported as lacking registers, unlike
  // the block types above.
  EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(fixed));
  EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(fixed, DB_RESULTA));
}

TEST_F(CutZeloUtil, BlockKinds) {
  EXPECT_FALSE(CUT_ZELO_UTIL::is_a_mac(b.lut("l", 1)));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_a_sdm(b.lut("k", 1)));
  // Null is refused by both predicates, but their conditions are spelled differently, so the texts
  // differ.
  EXPECT_EQ(internal_error_text([] { CUT_ZELO_UTIL::is_a_mac(nullptr); }), "atom != nullptr");
  EXPECT_EQ(internal_error_text([] { CUT_ZELO_UTIL::is_a_sdm(nullptr); }), "atom != 0");
}

// ---- compiler-generated names and preserved registers ----

class CutPreservedRegisters : public testing::Test {
 protected:
  // The statistics go to the debug channel, so it is opened for every test here. That is not
  // enough by itself: the flag recorded at load time must be true as well, as
  // DebugOffAtLoadStaysOff shows.
  void SetUp() override {
    b.netlist().set_namespace(m_ns);
    msg_initialize();
    platform::msg_debug_enable("CUT", 2);
  }
  // The debug level and the load-time flag are shared by the whole process, so both are put back
  // for the tests that follow.
  void TearDown() override {
    platform::msg_debug_enable("CUT", 0);
    load_time().debug_enabled_at_load = m_debug_at_load;
  }
  // Returns a reference, so that the tests can overwrite the recorded flag and TearDown can
  // restore it.
  static CUT_ATOM_UTIL_LOAD_TIME& load_time() { return cut_load_time().atom_util.value; }
  CDB_ATOM_NODE* named_ff(const std::string& name) {
    CDB_ATOM_NODE* ff = b.ff(name);
    // The mark is kept on the instance name in the tree, not on the atom, so a flip-flop without
    // this entry would have nowhere to carry it.
    HDB_INSTANCE_NAME::create_name(m_ns->get_rooted_at(), name);
    return ff;
  }
  // The capture lives for one call, so each result holds only the lines of its own check. The text
  // "fit" comes back as the "[fit]" prefix.
  std::vector<std::string> lines_after_check() {
    platform::MSG_CAPTURE capture;
    CUT_ATOM_UTIL::check_preserved_ffs_from_rtl(&b.netlist(), "fit");
    std::vector<std::string> lines;
    for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
    return lines;
  }

  platform::CGA_SCOPED_FAMILY m_family{52};
  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  NETLIST_BUILDER b{"top"};
  // Read when the fixture is constructed, before a test body can change the flag, so TearDown
  // restores the value found.
  bool m_debug_at_load = load_time().debug_enabled_at_load;
};

TEST_F(CutPreservedRegisters, MarkOnAnOutputTermNameCounts) {
  CDB_ATOM_NODE* ff = named_ff("f");
  NETLIST_BUILDER::out(ff, DB_REG_OUT)->set_name("f~q");
  HDB_INSTANCE_NAME* q = HDB_INSTANCE_NAME::create_name(m_ns->get_rooted_at(), "f~q");
  EXPECT_FALSE(CUT_ATOM_UTIL::check_cmp_generated_flag(ff));
  // The bit 0x4000 is the mark itself. It is set on the term's name while the atom's name f stays
  // unmarked, so the answer must come from the output term.
  q->get_flag().set_flag(0x4000, true);
  EXPECT_TRUE(CUT_ATOM_UTIL::check_cmp_generated_flag(ff));

  CDB_ATOM_NODE* g = named_ff("g");  // its output term stands under the atom's name
  CUT_ATOM_UTIL::set_atom_with_cmp_generated_flag(g);
  EXPECT_TRUE(CUT_ATOM_UTIL::check_cmp_generated_flag(g));
  // Confirms that the setter writes the same bit that was set by hand above, on the name found in
  // the tree.
  EXPECT_TRUE(m_ns->find_name("g")->test_flag(0x4000));
}

// A netlist file may name a register with a text the name tree refuses: it has no instance name,
// which carries no mark. Setting and reading the mark report it by its id and go on with its
// output terms, whose names (their texts' names in the tree) may carry it.
TEST_F(CutPreservedRegisters, AnAtomWithoutANameCarriesNoMark) {
  struct CASE {
    const char* name;
    // When given, the text is also entered in the tree, which gives the mark a place although the
    // atom has none.
    const char* output;  // the output term's text; null: none of its own
    bool marked;         // the check's answer after the mark is set
  };
  const CASE cases[] = {
      {"", nullptr, false},     {"r\x7f", nullptr, false}, {"r\t", nullptr, false},
      {"a||r", nullptr, false}, {"r|", nullptr, false},    {"r\x7f", "q", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.name << '"');
    CDB_ATOM_NODE* ff = b.ff(c.name);
    if (c.output != nullptr) {
      // The term gets its own valid name, so the setter can mark it after reporting the atom.
      NETLIST_BUILDER::out(ff, DB_REG_OUT)->set_name(c.output);
      HDB_INSTANCE_NAME::create_name(m_ns->get_rooted_at(), c.output);
    }
    // The message identifies the atom by its id, since its name cannot be used.
    const std::string error =
        "Atom with id " + std::to_string(ff->get_id()) +
        " of type \"CDB_ATOM_DRAVON_FF_ENUM\" cannot be handled: it has no instance name, which "
        "carries no compiler-generated mark";
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(CUT_ATOM_UTIL::check_cmp_generated_flag(ff));
    CUT_ATOM_UTIL::set_atom_with_cmp_generated_flag(ff);
    EXPECT_EQ(CUT_ATOM_UTIL::check_cmp_generated_flag(ff), c.marked);
    // Three calls, three identical reports: both reads and the write each post the error once,
    // even in the last row, where the mark is set in the end.
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR), std::vector<std::string>(3, error));
  }
}

TEST_F(CutPreservedRegisters, StatisticsLine) {
  // Set by hand because the check goes by the value recorded at load, which the SetUp call comes
  // too late to change.
  load_time().debug_enabled_at_load = true;
  // No registers: counts of 0 and a ratio of 0.00, never "nan".
  EXPECT_EQ(lines_after_check(), std::vector<std::string>{
                                     "[fit] Preserved FF Count: 0 of 0 registers are preserved, preserved ratio is: "
                                     "0.00 %. Zelo FFs: 0 of 0. non-Zelo FFs: 0 of 0"});
  // The name contains a ~ but carries no mark, so the register still counts as preserved. The
  // extra check further down is what picks it out by its name.
  named_ff("a~1");
  CUT_ATOM_UTIL::set_atom_with_cmp_generated_flag(named_ff("b"));
  // A bypassed flip-flop is not counted at all. Of the three made here two remain, b is marked as
  // generated, and so 1 of 2 gives 50.00 %.
  CUT_ZELO_UTIL::disable_ff(named_ff("bypassed"));
  EXPECT_EQ(lines_after_check(), std::vector<std::string>{
                                     "[fit] Preserved FF Count: 1 of 2 registers are preserved, preserved ratio is: "
                                     "50.00 %. Zelo FFs: 0 of 0. non-Zelo FFs: 1 of 2"});
  platform::cfg_set_override("cut_ff_preserve_debug_sanify_check", "on");
  // Stored first so that the override is cleared before the ASSERT below can end the test.
  const std::vector<std::string> sane = lines_after_check();
  platform::cfg_clear_override("cut_ff_preserve_debug_sanify_check");
  ASSERT_EQ(sane.size(), 1u);
  EXPECT_NE(sane[0].find("Name indicated not preserved FFs: 1. Name indicated not preserved Zelo FFs: 0."),
            std::string::npos);
  // Silences the line although the channel is open and the recorded flag is true.
  platform::cfg_set_override("cut_print_ff_preserve_debug", "off");
  EXPECT_TRUE(lines_after_check().empty());
  platform::cfg_clear_override("cut_print_ff_preserve_debug");
}

TEST_F(CutPreservedRegisters, DebugOffAtLoadStaysOff) {
  // SetUp has opened the channel, yet no line may appear: opening it later does not make up for
  // its being closed at load.
  load_time().debug_enabled_at_load = false;
  named_ff("a");
  EXPECT_TRUE(lines_after_check().empty());
}

}  // namespace
