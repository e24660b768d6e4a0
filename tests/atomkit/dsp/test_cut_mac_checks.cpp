// The basic checks of the DSP blocks (register controls, clears, widths) and the Dravon, Pelgar and
// Halvrin checks of the basic utilities: one table per check, an atom that fails it with its exact
// findings and one that passes; the don't-post exit.
#include <functional>
#include <memory>

#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace dsp_test {
namespace {

// A part of the family whose device is (or is not) `device`.
int part_of(DEV_FAMILY_ENUM family, int device, bool same) {
  // Linear search: the first part in the manager's order whose device passes the test wins, so the
  // result depends on the order of get_parts_of_family, not on any ranking of the parts.
  const DEV_PART_MANAGER parts;
  for (int part : parts.get_parts_of_family(family)) {
    // Comparing the match with `same` folds both searches into one line. With device 938 and same
    // false, a part of device 938 gives true == false and is skipped, while a part of any other
    // device gives false == false and is returned.
    if ((static_cast<int>(parts.get_device_of(part)) == device) == same) return part;
  }
  // A family without a matching part ends here, and the caller gets DEV_PART_INVALID instead of a
  // failed expectation.
  return DEV_PART_INVALID;
}

// Compared as a plain int with the result of get_device_of. DravonChecks takes a Dravon part of
// any other device, where a driven NEGATE passes, and DravonNegateOnADeviceWithoutIt takes a part
// of this one, where the same atom fails.
constexpr int k_no_negate_device = 938;

// A test hands run() a table. For each row run() builds a new atom that is legal as it stands,
// lets the row's setup break one thing, and compares the verdict and the posted ids. The atom
// builders therefore have to stay free of findings, or every table's expected ids would shift.
class CutMacChecks : public DSP_TEST {
 protected:
  // A Dravon or Pelgar block whose register controls are all connected and whose mode is simple.
  CDB_ATOM_NODE* block(const std::string& name) {
    // The data and control ports exist but stay undriven. A row that drives, say, AX and COEFSELA
    // then tests exactly that pair. AX to BZ have bits 0 to 17, so the rows that want a bit 18 or
    // 19 must create it first.
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, name,
                              {{DB_AX, 18}, {DB_AY, 18}, {DB_AZ, 18}, {DB_BX, 18}, {DB_BY, 18}, {DB_BZ, 18},
                               {DB_SCANIN, 18}, {DB_COEFSELA, 3}, {DB_COEFSELB, 3}, {DB_CLOCK, 3}, {DB_ENA, 3},
                               {DB_CLEAR, 2}, {DB_SUB, 1}, {DB_NEGATE, 1}, {DB_ACCUMULATE, 1}, {DB_LOADCONST, 1},
                               {DB_DFXLFSRENA, 1}, {DB_DFXMISRENA, 1}},
                              {{DB_RESULTA, 4}, {DB_SCANOUT, 2}});
    // The range is half open: 0, 3 drives bits 0, 1 and 2. CLOCK has no bit 3, which the rows
    // selecting CDB_MAC_CLK_3 rely on.
    drive(atom, DB_CLOCK, 0, 3);
    drive(atom, DB_ENA, 0, 3);
    drive(atom, DB_CLEAR, 0, 2);
    set_enum(atom, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_FULL);
    for (CGA_UINT_DATA_ENUM w : {CGA_UINT_AX_WIDTH, CGA_UINT_AY_SCAN_IN_WIDTH, CGA_UINT_AZ_WIDTH, CGA_UINT_BX_WIDTH,
                                 CGA_UINT_BY_WIDTH, CGA_UINT_BZ_WIDTH}) {
      set_uint(atom, w, 18);
    }
    set_bool(atom, CGA_BOOL_AY_USE_SCAN_IN, false);
    // With each operand taken from its input port, the pre-adder and coefficient rules stay out of
    // the way until a row selects another source.
    for (CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                      CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY}) {
      set_enum(atom, source, CDB_MAC_OP_SRC_INPUT);
    }
    return atom;
  }
  // A Halvrin block: one clock, three enables.
  CDB_ATOM_NODE* hv_block(const std::string& name) {
    // Three enable bits exist but a single one gets a driver below, so a register on enable 0
    // passes and one on enable 1 or 2 finds its bit open. That is what the Halvrin table tells
    // apart.
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_HALVRIN_MAC_ENUM, name,
                              {{DB_AX, 9}, {DB_CLOCK, 1}, {DB_ENA, 3}, {DB_CLEAR, 2}}, {{DB_RESULTA, 4}});
    drive(atom, DB_CLOCK, 0, 1);
    drive(atom, DB_ENA, 0, 1);
    drive(atom, DB_CLEAR, 0, 2);
    set_enum(atom, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M9X9_SUMOF6);
    return atom;
  }

  // block() has already driven clear bit 0, so the old driver has to go before the constant is
  // tied on. No message comes from this alone: the clear is looked at once some register is used.
  void a_clear_on_vcc(CDB_ATOM_NODE* atom) {
    atom->get_input_term_by_type(DB_CLEAR, 0)->disconnect_from_source();
    b.vcc(atom, DB_CLEAR, 0);
  }

  // One row of a check table. The setups capture the test's locals and the fixture by reference,
  // which works because run() calls them while the test body is still active.
  struct CASE {
    const char* what;
    std::function<void(CDB_ATOM_NODE*)> setup;
    std::vector<unsigned> ids;  // posted in order, warnings included
    // Warnings don't count against the atom, so a row may list ids and still be legal.
    bool legal;
  };
  // Runs each case on a fresh block through `check`.
  void run(int family, const std::vector<CASE>& cases, const std::function<bool(CUT_MAC_BASIC_UTIL&, CDB_ATOM_NODE*)>& check,
           bool halvrin = false) {
    // The family stays selected until run() returns, covering both the making of the utility and
    // all the rows. A test may call run() again afterwards with other switches.
    platform::CGA_SCOPED_FAMILY cga_family(family);
    // The generator is a temporary that is gone at the end of this statement. The object it hands
    // out is owned by the unique_ptr and lives on through the loop.
    std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(
        CUT_MAC_UTIL_CLASS_GEN(static_cast<DEV_FAMILY_ENUM>(family), false, nullptr).get_basic_util_obj());
    int n = 0;
    for (const CASE& c : cases) {
      SCOPED_TRACE(c.what);
      // A new atom per row, because setups disconnect terms and add bits and nothing undoes that.
      // The counter keeps the names within one run apart: b0, b1 and so on.
      CDB_ATOM_NODE* atom = halvrin ? hv_block("h" + std::to_string(n++)) : block("b" + std::to_string(n++));
      c.setup(atom);
      // Must come after the setup and before the check, so that the ids compared below are those
      // of the check alone.
      clear_messages();
      EXPECT_EQ(check(*basic, atom), c.legal);
      EXPECT_EQ(posted_ids(), c.ids);
    }
  }
};

// The qualified call binds to the base class's own is_legal and bypasses an override in the
// object's real class. The register and width table thus sees the common findings without those of
// a family.
bool base_check(CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.CUT_MAC_BASIC_UTIL::is_legal(atom, nullptr); }

TEST_F(CutMacChecks, RegisterControlsClearsAndWidths) {
  const unsigned reg = CUT_MSG_ID_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED;
  const std::vector<CASE> cases = {
      {"no register used: inputs not even looked at",
       [&](CDB_ATOM_NODE* a) { a->get_input_term_by_type(DB_CLEAR, 0)->disconnect_from_source(); },
       {},
       true},
      {"clock 2 with clock and enable bit 1 open",
       [&](CDB_ATOM_NODE* a) {
         // Selection n stands for bit n - 1, so 2 needs clock bit 1 and enable bit 1. Both are
         // open here, and each one is reported, hence the id twice.
         set_enum(a, CGA_ENUM_AX_CLOCK, 2);
         a->get_input_term_by_type(DB_CLOCK, 1)->disconnect_from_source();
         a->get_input_term_by_type(DB_ENA, 1)->disconnect_from_source();
       },
       {reg, reg},
       false},
      {"clock bit tied to VCC",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_BY_CLOCK, 3);
         a->get_input_term_by_type(DB_CLOCK, 2)->disconnect_from_source();
         // Bit 2 is connected, so the complaint is about the constant and not about a missing
         // connection.
         b.vcc(a, DB_CLOCK, 2);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_PORT_CLOCK_IS_CONSTANT},
       false},
      {"a constant clock ends the look at the registers after it (clock 3, whose bit the block lacks)",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_BY_CLOCK, 3);
         a->get_input_term_by_type(DB_CLOCK, 2)->disconnect_from_source();
         b.vcc(a, DB_CLOCK, 2);
         // On its own this selection posts two findings, as a later row shows. They are missing
         // from the expected list here, which proves that the BY register is looked at before the
         // AX register and that its constant clock stops the walk.
         set_enum(a, CGA_ENUM_AX_CLOCK, CDB_MAC_CLK_3);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_PORT_CLOCK_IS_CONSTANT},
       false},
      {"scan-out register: clear 0 only",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_AY_SCAN_IN_CLOCK, 1);
         // Opening clear 1 goes unnoticed since this register depends on clear 0. The output
         // register further down is the opposite case.
         a->get_input_term_by_type(DB_CLEAR, 1)->disconnect_from_source();
       },
       {},
       true},
      {"clear 0 open: no clock examined",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_AX_CLOCK, 1);
         a->get_input_term_by_type(DB_CLEAR, 0)->disconnect_from_source();
         // The open clock would be a second finding. A single id is expected, so the clear is
         // tested first and its failure ends the examination.
         a->get_input_term_by_type(DB_CLOCK, 0)->disconnect_from_source();
       },
       {reg},
       false},
      {"output register needs clear 1",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 1);
         a->get_input_term_by_type(DB_CLEAR, 1)->disconnect_from_source();
       },
       {reg},
       false},
      {"clear on VCC warns",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_AX_CLOCK, 1);
         a->get_input_term_by_type(DB_CLEAR, 0)->disconnect_from_source();
         b.vcc(a, DB_CLEAR, 0);
       },
       {CUT_MSG_ID_WCUT_CUT_MAC_PORT_CLEAR_IS_VCC},
       true},
      {"clear on GND is quiet",
       [&](CDB_ATOM_NODE* a) {
         // A register has to be in use, or the row would pass for the wrong reason: the first row
         // shows that an unused block's clear isn't examined at all.
         set_enum(a, CGA_ENUM_AX_CLOCK, 1);
         a->get_input_term_by_type(DB_CLEAR, 0)->disconnect_from_source();
         b.gnd(a, DB_CLEAR, 0);
       },
       {},
       true},
      {"enable on GND warns",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_AX_CLOCK, 1);
         a->get_input_term_by_type(DB_ENA, 0)->disconnect_from_source();
         b.gnd(a, DB_ENA, 0);
       },
       {CUT_MSG_ID_WCUT_CUT_MAC_PORT_CLOCK_ENABLE_IS_GND},
       true},
      {"a clock selection no clock has",
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLOCK, 7); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM},
       false},
      {"clock 3, the highest selection, is a clock: its bits are looked for",
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLOCK, CDB_MAC_CLK_3); },
       {reg, reg},
       false},
      {"one above the highest selection",
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLOCK, CDB_MAC_CLK_3 + 2); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM},
       false},
      {"a pipeline selection no clock has, reported once",
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_INPUT_PIPELINE_CLOCK, -3); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM},
       false},
      {"20 bits on an 18-bit port",
       [&](CDB_ATOM_NODE* a) {
         CDB_ATOM_NODE* wide = a;
         // block() stops at bit 17, so bits 18 and 19 are created before the drive over 0 to 19
         // can reach them.
         wide->create_iterm(DB_AX, 18);
         wide->create_iterm(DB_AX, 19);
         drive(wide, DB_AX, 0, 20);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_BAD_INPUT_WIDTH},
       false},
      {"only bit 19 of an 18-bit port",
       [&](CDB_ATOM_NODE* a) {
         // Width follows from the highest connected bit, not from the number of connected bits.
         // One driven bit at index 19 is already a width of 20 against the limit of 18.
         a->create_iterm(DB_BX, 19);
         drive(a, DB_BX, 19, 20);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_BAD_INPUT_WIDTH},
       false},
      {"two COEFSELA bits of three", [&](CDB_ATOM_NODE* a) { drive(a, DB_COEFSELA, 0, 2); }, {}, true},
  };
  run(15, cases, base_check);
}

TEST_F(CutMacChecks, WidthMessageNamesPortAndAllowedWidth) {
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(CUT_MAC_UTIL_CLASS_GEN(DEV_FAMILY_PELGAR, false, nullptr).get_basic_util_obj());
  CDB_ATOM_NODE* atom = block("w");
  atom->create_iterm(DB_AY, 18);
  atom->create_iterm(DB_AY, 19);
  drive(atom, DB_AY, 0, 20);
  // Exactly 18 bits on BX sit on the limit and must stay silent; the single text expected below is
  // about AY.
  drive(atom, DB_BX, 0, 18);
  EXPECT_FALSE(basic->CUT_MAC_BASIC_UTIL::is_legal(atom, nullptr));
  EXPECT_EQ(posted_texts(), std::vector<std::string>{"Input port AY of atom \"w\" has illegal width value -- width value "
                                                     "cannot exceed 18 with atom's current configuration."});
}

TEST_F(CutMacChecks, HalvrinRegistersUseEnablesOfOneClock) {
  const unsigned reg = CUT_MSG_ID_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED;
  // Enable selections count from 1, so 1 means bit 0, the one hv_block() drives, and 2 means bit
  // 1, which is open. 4 stands for no register enable and passes, while 6 is rejected as a
  // parameter value before any bit is looked for.
  const std::vector<CASE> cases = {
      {"enable 0", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLKEN, 1); }, {}, true},
      {"enable 1 open", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLKEN, 2); }, {reg}, false},
      {"no enable (4)", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OUTPUT_CLKEN, 4); }, {}, true},
      {"enable 2, the highest selection, open", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLKEN, CDB_MAC_CLKEN_2); },
       {reg}, false},
      {"an enable the block lacks", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OUTPUT_CLKEN, 6); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM}, false},
      {"a mode the generation lacks", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERATION_MODE, 3); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE}, false},
      {"no mode", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERATION_MODE, 0); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE}, false},
  };
  run(29, cases, [](CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.is_legal(atom, nullptr); }, true);
}

TEST_F(CutMacChecks, DravonChecks) {
  // The device must be one with NEGATE, or the last row of the table would fail. The scope holds
  // for both calls of run() below.
  platform::SCOPED_CURRENT_DEVICE device(part_of(DEV_FAMILY_DRAVON, k_no_negate_device, false));
  const unsigned scanin = CUT_MSG_ID_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT;
  const unsigned warn = CUT_MSG_ID_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT;
  const std::vector<CASE> cases = {
      {"clean", [](CDB_ATOM_NODE*) {}, {}, true},
      {"no mode", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERATION_MODE, 0); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE}, false},
      {"a mode of another generation", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERATION_MODE, 35); },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE}, false},
      {"27x27 with a delayed scan-out",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M27X27);
         set_bool(a, CGA_BOOL_PL_DELAY_SCAN_OUT_BY, true);
         drive(a, DB_AX, 0, 1);
         drive(a, DB_COEFSELA, 0, 1);  // later checks would find this: they do not run
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM}, false},
      {"SUB's pipeline on another clock than AY's",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_INPUT_PIPELINE_CLOCK, 1);
         // SUB is driven, so the mismatch of 1 and 2 is an error. The next row leaves its port
         // undriven and keeps both clocks equal, which leaves just the warning.
         set_enum(a, CGA_ENUM_SUB_PIPELINE_CLOCK, 2);
         drive(a, DB_SUB, 0, 1);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_PIPELINE_CLOCK_ILLEGAL}, false},
      {"an undriven ACCUMULATE's pipeline register warns",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_INPUT_PIPELINE_CLOCK, 1);
         set_enum(a, CGA_ENUM_ACCUM_PIPELINE_CLOCK, 1);
       },
       {warn}, true},
      {"scan-in from a LUT", [&](CDB_ATOM_NODE* a) {
         set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true);
         drive(a, DB_SCANIN, 0, 1);
       },
       {scanin}, false},
      {"scan-in tied to GND", [&](CDB_ATOM_NODE* a) {
         set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true);
         // A constant posts the same id twice, where a LUT as the source posts it once.
         b.gnd(a, DB_SCANIN, 0);
       },
       {scanin, scanin}, false},
      {"scan-in in 18x18 plus 36", [&](CDB_ATOM_NODE* a) {
         set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true);
         set_enum(a, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_PLUS36);
       },
       {}, true},
      {"scan-out to a LUT",
       [&](CDB_ATOM_NODE* a) { b.wire(a, DB_SCANOUT, b.lut(std::string("so") + std::to_string(m_next++), 1), DB_DATA_A); },
       {CUT_MSG_ID_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN}, false},
      {"accumulating without an output register",
       [&](CDB_ATOM_NODE* a) {
         drive(a, DB_ACCUMULATE, 0, 1);
         set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 0);
       },
       {CUT_MSG_ID_ECUT_MAC_ACC_NO_OUTPUT_CLOCK}, false},
      {"pre-adder Y and Z registers on different clocks",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, CDB_MAC_OP_SRC_PREADDER);
         set_enum(a, CGA_ENUM_BY_CLOCK, 1);
         set_enum(a, CGA_ENUM_BZ_CLOCK, 2);
       },
       {CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND}, false},
      {"an undriven SUB's input register warns", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_SUB_CLOCK, 1); },
       {warn}, true},
      {"AX with COEFSELA, BX with COEFSELB",
       [&](CDB_ATOM_NODE* a) {
         drive(a, DB_AX, 3, 4);  // a high bit alone still counts
         drive(a, DB_COEFSELA, 0, 1);
         drive(a, DB_BX, 0, 1);
         // A constant GND still counts as a connection for this rule, unlike for the NEGATE rule
         // on the device that lacks the port.
         b.gnd(a, DB_COEFSELB, 2);
       },
       {CUT_MSG_ID_ECUT_CUT_PORT_SIMULTANEOUS, CUT_MSG_ID_ECUT_CUT_PORT_SIMULTANEOUS}, false},
      {"NEGATE where the device has it", [&](CDB_ATOM_NODE* a) { drive(a, DB_NEGATE, 0, 1); }, {}, true},
  };
  run(15, cases, [](CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.is_legal(atom, nullptr); });

  // The skip switches silence their rules.
  platform::cfg_set_override("cut_skip_legality_dsp_leg_dw_4", "on");
  // Set after the main table has run, since an override stays in force for the runs that follow.
  // The row below repeats two violations that the table reports and expects silence.
  platform::cfg_set_override("cut_skip_legality_dsp_leg_dw_2", "on");
  run(15,
      {{"skipped rules",
        [&](CDB_ATOM_NODE* a) {
          drive(a, DB_AX, 0, 1);
          drive(a, DB_COEFSELA, 0, 1);
          set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true);
          drive(a, DB_SCANIN, 0, 1);
        },
        {},
        true}},
      [](CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.is_legal(atom, nullptr); });
}

TEST_F(CutMacChecks, DravonNegateOnADeviceWithoutIt) {
  platform::SCOPED_CURRENT_DEVICE device(part_of(DEV_FAMILY_DRAVON, k_no_negate_device, true));
  const std::vector<CASE> cases = {
      {"NEGATE driven", [&](CDB_ATOM_NODE* a) { drive(a, DB_NEGATE, 0, 1); }, {CUT_MSG_ID_ECUT_CUT_MAC_NEGATE_NOT_SUPPORT}, false},
      {"NEGATE on GND", [&](CDB_ATOM_NODE* a) { b.gnd(a, DB_NEGATE, 0); }, {}, true},
  };
  run(15, cases, [](CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.is_legal(atom, nullptr); });
  // The same driven NEGATE that failed in the table above now passes, so the order of the two runs
  // matters.
  platform::cfg_set_override("skip_negate_port_legality_check", "on");
  run(15, {{"skipped", [&](CDB_ATOM_NODE* a) { drive(a, DB_NEGATE, 0, 1); }, {}, true}},
      [](CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.is_legal(atom, nullptr); });
}

TEST_F(CutMacChecks, PelgarChecks) {
  const std::vector<CASE> cases = {
      {"clean", [](CDB_ATOM_NODE*) {}, {}, true},
      {"27x27 with a delayed scan-out",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M27X27);
         set_bool(a, CGA_BOOL_PL_DELAY_SCAN_OUT_AY, true);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM}, false},
      {"LOADCONST on GND with its second pipeline register on another clock",
       [&](CDB_ATOM_NODE* a) {
         b.gnd(a, DB_LOADCONST, 0);
         set_enum(a, CGA_ENUM_SECOND_PIPELINE_CLOCK, 2);
         // Two independent findings: the constant input draws the warning, and clock 1 against the
         // second pipeline's clock 2 draws the error. The error alone makes the atom illegal.
         set_enum(a, CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLOCK, 1);
       },
       {CUT_MSG_ID_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT, CUT_MSG_ID_ECUT_CUT_MAC_PG_STAGE_2_PIPELINE_CLOCK_ILLEGAL},
       false},
      {"ACCUMULATE's first pipeline register on another clock",
       [&](CDB_ATOM_NODE* a) {
         drive(a, DB_ACCUMULATE, 0, 1);
         // Without an output register the accumulate rule would add its own error; this line
         // leaves the clash of clocks 2 and 3 as the one finding.
         set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 1);
         set_enum(a, CGA_ENUM_INPUT_PIPELINE_CLOCK, 2);
         set_enum(a, CGA_ENUM_ACCUM_PIPELINE_CLOCK, 3);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_PG_STAGE_1_PIPELINE_CLOCK_ILLEGAL}, false},
      {"accumulating without an output register",
       [&](CDB_ATOM_NODE* a) {
         drive(a, DB_ACCUMULATE, 0, 1);
         set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 0);
       },
       {CUT_MSG_ID_ECUT_MAC_ACC_NO_OUTPUT_CLOCK}, false},
      {"both DFX ports connected",
       [&](CDB_ATOM_NODE* a) {
         drive(a, DB_DFXLFSRENA, 0, 1);
         // VCC counts as a connection, so each of the two ports gives a message. The next row
         // shows that GND doesn't.
         b.vcc(a, DB_DFXMISRENA, 0);
       },
       {CUT_MSG_ID_ECUT_MAC_INTERNAL_PORT_CONNECTED, CUT_MSG_ID_ECUT_MAC_INTERNAL_PORT_CONNECTED}, false},
      {"a DFX port on GND", [&](CDB_ATOM_NODE* a) { b.gnd(a, DB_DFXLFSRENA, 0); }, {}, true},
  };
  auto check = [](CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.is_legal(atom, nullptr); };
  run(52, cases, check);
  platform::cfg_set_override("cut_enable_mac_dfx_ports", "on");
  run(52, {{"DFX ports allowed", [&](CDB_ATOM_NODE* a) { drive(a, DB_DFXLFSRENA, 0, 1); }, {}, true}}, check);
}

TEST_F(CutMacChecks, PelgarEmulationLimits) {
  auto check = [](CUT_MAC_BASIC_UTIL& basic, CDB_ATOM_NODE* atom) { return basic.is_legal(atom, nullptr); };
  auto registers = [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLOCK, 1); };
  auto coefficient = [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, CDB_MAC_OP_SRC_COEF); };
  run(52, {{"no prototype flow", registers, {}, true}}, check);
  // The two overrides build up over the runs. With this one alone the findings are warnings and
  // the atom stays legal, so the downgrade is active without being set; once it's turned off the
  // same atoms fail.
  platform::cfg_set_override("legality_check_for_asic_prototype", "on");
  run(52,
      {{"downgraded: a register", registers, {CUT_MSG_ID_WCUT_WARNING_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED}, true},
       {"downgraded: a coefficient", coefficient, {CUT_MSG_ID_WCUT_WARNING_MAC_EMULATION_COEFFICIENT_MODE_NOT_SUPPORTED}, true}},
      check);
  platform::cfg_set_override("downgrade_emulation_legality_to_warning", "off");
  run(52,
      {{"a register", registers, {CUT_MSG_ID_ECUT_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED}, false},
       {"a coefficient", coefficient, {CUT_MSG_ID_ECUT_MAC_EMULATION_COEFFICIENT_MODE_NOT_SUPPORTED}, false}},
      check);
}

// Under the don't-post switch errors become debug lines; warnings are posted all the same.
TEST_F(CutMacChecks, DontPostPrintsErrorsAndPostsWarnings) {
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(CUT_MAC_UTIL_CLASS_GEN(DEV_FAMILY_PELGAR, false, nullptr).get_basic_util_obj());
  EXPECT_FALSE(basic->is_dont_post_error_messages());
  basic->set_dont_post_error_messages(true);
  CDB_ATOM_NODE* atom = block("quiet");
  set_enum(atom, CGA_ENUM_AX_CLOCK, 2);
  a_clear_on_vcc(atom);
  // CLK[1] is the bit that AX's clock selection 2 needs. Its enable bit is still driven by
  // block(), so there is one error beside the warning for the clear.
  atom->get_input_term_by_type(DB_CLOCK, 1)->disconnect_from_source();
  clear_messages();
  EXPECT_FALSE(basic->is_legal(atom, nullptr));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_WCUT_CUT_MAC_PORT_CLEAR_IS_VCC});
  const std::vector<std::string> lines = debug_texts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "atom check failure: DSP block WYSIWYG primitive \"quiet\" has unconnected port CLK[1] -- port "
                      "must be connected because corresponding register is used");
  // The counter includes errors that went to the debug output but leaves out the posted warning.
  EXPECT_EQ(basic->errors_reported(), 1u);
}

}  // namespace
}  // namespace dsp_test
