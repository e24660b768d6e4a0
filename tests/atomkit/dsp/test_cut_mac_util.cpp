// The old-style static MAC utility: widths, mode texts and element counts with their edge cases,
// the observable and scan-out ports, pipeline registers by primitive, the floating-point register
// check, port-width parameters, port-gated and refused operations, and the wire-LUT filters.
#include "cut_mac_util.h"

#include "dsp_fixture.h"
#include "platform/catalog/cat_dsym.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/temp_dir.h"

namespace dsp_test {
namespace {

// Checks the static functions of CUT_MAC_UTIL against literal tables, on plain enum values and on
// atoms that the fixture builds in memory. An expectation looks at one of three outcomes: the
// returned value, the text of an internal error caught by internal_error_text, or the number of
// messages posted since the last clear. Tests that read or write block attributes first open a
// CGA_SCOPED_FAMILY. Within a test the order of lines matters, because later expectations read
// widths, clocks and primitive types that earlier lines wrote to the same atom. The family
// questions at the end need more: a current device, or an open design whose facade names the right
// name space.
class CutMacUtil : public DSP_TEST {};

using U = CUT_MAC_UTIL;

// Both directions run over one table, so a width must survive the round trip: enumerator 1 gives
// 12 bits, and 12 bits give enumerator 1 again.
TEST_F(CutMacUtil, Widths) {
  const struct {
    int width;
    unsigned bits;
  } cases[] = {{0, 9}, {1, 12}, {2, 18}, {3, 36}};
  for (const auto& c : cases) {
    EXPECT_EQ(U::get_int_width(static_cast<CUT_MAC_WIDTH_ENUM>(c.width)), c.bits);
    EXPECT_EQ(U::get_width_enum(c.bits), c.width);
  }
  // The invalid enumerator and a value below the range take the same error path; neither yields a
  // width of 0 that a caller might go on to use.
  EXPECT_EQ(internal_error_text([] { U::get_int_width(CUT_MAC_WIDTH_INVALID); }), "Unknown MAC width enum");
  EXPECT_EQ(internal_error_text([] { U::get_int_width(static_cast<CUT_MAC_WIDTH_ENUM>(-1)); }), "Unknown MAC width enum");
  // Zero and near neighbours of the valid widths: 17 and 19 stand on both sides of 18. An
  // in-between width is refused, not rounded to the closest enumerator.
  for (unsigned bits : {0u, 8u, 10u, 17u, 19u, 35u, 37u}) {
    EXPECT_EQ(internal_error_text([&] { U::get_width_enum(bits); }), "Invalid MAC int width") << bits;
  }
}

// Modes fall into two groups. The texts of modes 0, 1, 3 and 5 follow the width passed in and drop
// the parenthesis for width 4, the invalid one. The others name a fixed width whatever is passed:
// mode 7 says 36-bit even for width 0, and mode 8 says 18-bit even for width 3.
TEST_F(CutMacUtil, ModeTexts) {
  const struct {
    int mode, width;
    const char* text;
  } cases[] = {
      {0, 1, "Simple Multiplier (12-bit)"},
      {0, 4, "Simple Multiplier"},
      {1, 0, "Multiply Accumulator (9-bit)"},
      {1, 4, "Multiply Accumulator"},
      {2, 0, "Multiply Accumulator with Chain-out Adder (18-bit)"},
      {2, 4, "Multiply Accumulator with Chain-out Adder (18-bit)"},
      {3, 3, "Two-Multipliers Adder (36-bit)"},
      {3, 4, "Two-Multipliers Adder"},
      {4, 0, "Loopback (18-bit)"},
      {5, 2, "Four-Multipliers Adder (18-bit)"},
      {5, 4, "Four-Multipliers Adder"},
      {6, 1, "Four-Multipliers Adder with Chain-out Adder (18-bit)"},
      {7, 0, "Simple Multiplier (36-bit)"},
      {7, 4, "Simple Multiplier (36-bit)"},
      {8, 3, "Dynamic (18-bit)"},
      {9, 4, "Shift (18-bit)"},
      {10, 0, "Double (18-bit)"},
  };
  for (const auto& c : cases) {
    // The string starts non-empty to show that the function replaces its content; an
    // implementation that appended would give "oldSimple Multiplier (12-bit)" for the first row.
    std::string text = "old";
    U::get_mode_user_string(&text, static_cast<CUT_MAC_MODE_ENUM>(c.mode), static_cast<CUT_MAC_WIDTH_ENUM>(c.width));
    EXPECT_EQ(text, c.text) << c.mode << " " << c.width;
  }
  std::string text;
  // Mode 11 has no text, though it is not the invalid enumerator: the half-block count below
  // accepts 11 and refuses only 12. Both end here in the same error.
  EXPECT_EQ(internal_error_text([&] { U::get_mode_user_string(&text, static_cast<CUT_MAC_MODE_ENUM>(11), CUT_MAC_WIDTH_9); }),
            "Unknown MAC mode");
  EXPECT_EQ(internal_error_text([&] { U::get_mode_user_string(&text, CUT_MAC_MODE_INVALID, CUT_MAC_WIDTH_9); }),
            "Unknown MAC mode");
  // The output pointer is required. The mode and width passed are valid ones, so the null string
  // is what raises the error.
  EXPECT_EQ(internal_error_text([] { U::get_mode_user_string(nullptr, static_cast<CUT_MAC_MODE_ENUM>(0), CUT_MAC_WIDTH_9); }),
            "mode_str != 0");
}

// Covers four related counts: elements for a mode, elements for a whole or half block, blocks for
// a list of slices, and elements for a block by its primitive type. The same MAC atom serves the
// last two, and its type is changed on the way.
TEST_F(CutMacUtil, ElementCounts) {
  // Indexed by the mode number, so the position in the array is the mode: entry 0 is mode 0 with
  // one element, entry 2 is mode 2 with four.
  const int per_mode[] = {1, 2, 4, 2, 2, 4, 4, 4, 4, 4, 4};
  for (int mode = 0; mode <= 10; ++mode) {
    EXPECT_EQ(U::get_num_elements_for_mode(static_cast<CUT_MAC_MODE_ENUM>(mode)), per_mode[mode]) << mode;
  }
  EXPECT_EQ(internal_error_text([] { U::get_num_elements_for_mode(static_cast<CUT_MAC_MODE_ENUM>(11)); }),
            "Unsupported MAC_OUT mode");

  // The mode and width count only when `half` is set; otherwise the answer is 4, even for mode 11.
  // In a half block, mode 0 goes by width: 4 elements of 9 bits, 3 of 12 or 2 of 18, which is 36
  // bits each time. Width 12 needs the `twelve` flag as well, and without it the same row is an
  // error. Mode 4 gives 2, modes 1 and 10 give 4.
  const struct {
    int mode, width;
    bool half, twelve;
    int count;  // -1: "Unknown base width", -2: "Unknown MAC mode"
  } cases[] = {
      {0, 0, false, false, 4}, {4, 3, false, false, 4}, {11, 0, false, false, 4},  // whole blocks: 4
      {4, 0, true, false, 2},  {0, 0, true, false, 4},  {0, 1, true, true, 3},     {0, 2, true, false, 2},
      {0, 1, true, false, -1}, {0, 3, true, true, -1},  {1, 3, true, false, 4},    {10, 1, true, false, 4},
      {11, 0, true, false, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.width << " " << c.half << " " << c.twelve);
    // The call is wrapped, not made, because an error row must run it inside internal_error_text
    // while a normal row compares its result.
    auto call = [&] {
      return U::get_num_mac_elements_per_mac_half_block(static_cast<CUT_MAC_MODE_ENUM>(c.mode),
                                                       static_cast<CUT_MAC_WIDTH_ENUM>(c.width), c.half, c.twelve);
    };
    // Negative counts in the table are markers, not expected results: -1 and -2 select which of
    // the two error texts the row must raise.
    if (c.count >= 0) {
      EXPECT_EQ(call(), c.count);
    } else {
      EXPECT_EQ(internal_error_text(call), c.count == -1 ? "Unknown base width" : "Unknown MAC mode");
    }
  }
  // Passing half = false would otherwise give the plain answer 4, so these pairs show that the
  // validity condition is tested before that shortcut. One pair has an invalid mode with a good
  // width, the other the reverse.
  for (const std::pair<int, int>& invalid : {std::pair{12, 0}, std::pair{0, 4}}) {
    EXPECT_EQ(internal_error_text([&] {
                U::get_num_mac_elements_per_mac_half_block(static_cast<CUT_MAC_MODE_ENUM>(invalid.first),
                                                          static_cast<CUT_MAC_WIDTH_ENUM>(invalid.second), false, false);
              }),
              "mac_mode != CUT_MAC_MODE_INVALID && mac_width != CUT_MAC_WIDTH_INVALID");
  }

  // The count starts at 7 so that the write of 0 can be seen; with an initial 0, a function that
  // left the variable alone would pass too.
  int count = 7;
  EXPECT_EQ(U::get_num_mac_blocks_needed_for_list_of_slices({}, &count), 0);
  EXPECT_EQ(count, 0);
  // The count pointer is optional: null is accepted and the block number is still returned.
  EXPECT_EQ(U::get_num_mac_blocks_needed_for_list_of_slices({}, nullptr), 0);
  CDB_ATOM_NODE* mac_atom = mac(CDB_ATOM_MAC_52_ENUM, "m", {}, {});
  // A DSP block is no MAC slice of old: none is needed (reported); a logic cell only a caller gives.
  count = 7;
  EXPECT_EQ(U::get_num_mac_blocks_needed_for_list_of_slices({mac_atom}, &count), 0);
  EXPECT_EQ(count, 0);
  // No clear comes before this check, so it counts what the whole test has posted up to here. A
  // call added above it that reports something would break the expectation.
  EXPECT_EQ(posted_texts().size(), 1u);
  // A logic cell in the list is treated more strictly than the DSP block above: it raises an
  // internal error instead of a count of 0 with a message.
  EXPECT_EQ(internal_error_text([&] { U::get_num_mac_blocks_needed_for_list_of_slices({b.lut("slice", 1)}, &count); }),
            "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out())");
  EXPECT_EQ(U::get_num_mac_elements_per_mac_block(mac_atom), 8);
  // The four primitives of two-element blocks; their neighbours have eight.
  for (const std::pair<int, int>& type_elements :
       {std::pair{10482, 2}, std::pair{10483, 2}, std::pair{10462, 2}, std::pair{10463, 2},
        std::pair{10461, 8}, std::pair{10464, 8}, std::pair{10484, 8}}) {
    // Only the type number of the same atom changes, so the element count must follow that number
    // and not the atom kind it was built with. The atom keeps the last number, 10484, after the
    // loop, and the output bank question below is asked in that state.
    mac_atom->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(type_elements.first));
    EXPECT_EQ(U::get_num_mac_elements_per_mac_block(mac_atom), type_elements.second) << type_elements.first;
  }
  EXPECT_EQ(U::get_num_output_banks(mac_atom, DB_RESULTA), 1);
}

// Maps input ports to the output ports on which their values can be observed or scanned out. The
// two functions differ on a port they do not serve: the first returns a marker value, the second
// raises an internal error.
TEST_F(CutMacUtil, ObservableAndScanOutPorts) {
  // The highest enumerator value stands for "no port". A caller has to compare with it before
  // using the result as a port.
  const unsigned none = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
  // The flags pick the stage that is observed, so one input can have several answers: port 12
  // gives 138 with neither flag, 493 for the pipeline and 495 for the output register. A port may
  // have only some of them, as 14 has an answer only for the pipeline.
  const struct {
    int port;
    bool pipeline, output_register;
    unsigned out;
  } cases[] = {
      {12, false, false, 138}, {12, true, false, 493}, {12, false, true, 495}, {13, false, true, none},
      {14, false, false, none}, {14, true, false, 494}, {285, true, false, 499}, {288, true, false, none},
      {552, false, false, none}, {552, false, true, 509}, {557, true, false, 506}, {557, false, true, 508},
      {999, false, false, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(U::get_observable_port_type(static_cast<DB_INPUT_PORT_TYPE>(c.port), c.pipeline,
                                                                c.output_register)),
              c.out)
        << c.port << " " << c.pipeline << " " << c.output_register;
  }
  // The two flags exclude each other. Setting both is an error even for port 12, which has an
  // answer for either flag alone.
  EXPECT_EQ(internal_error_text([] { U::get_observable_port_type(static_cast<DB_INPUT_PORT_TYPE>(12), true, true); }),
            "!is_pipeline || !is_output_register");
  // Two inputs share one scan-out port: 12 and 275 give 106, 13 and 276 give 107. The width test
  // below pairs the same numbers, since 275 takes its width from 12 and 276 from 13.
  for (const auto& [in, out] : {std::pair{12, 106}, std::pair{275, 106}, std::pair{13, 107}, std::pair{276, 107}}) {
    EXPECT_EQ(static_cast<int>(U::get_scan_out_port_type_for_input_port(static_cast<DB_INPUT_PORT_TYPE>(in))), out);
  }
  EXPECT_EQ(internal_error_text([] { U::get_scan_out_port_type_for_input_port(static_cast<DB_INPUT_PORT_TYPE>(14)); }),
            "Cannot get a scan out port type for this port");
}

// In this table the pipeline register sits in the output part exactly where the block has one such
// register; blocks with two or none answer false.
TEST_F(CutMacUtil, PipelineRegistersByPrimitive) {
  const struct {
    CDB_ATOM_TYPE type;
    unsigned pipelines;
    bool in_mac_out;  // -: not a fixed-point block
  } cases[] = {{CDB_ATOM_DRAVON_MAC_ENUM, 1, true}, {CDB_ATOM_MAC_52_ENUM, 2, false}, {CDB_ATOM_HALVRIN_MAC_ENUM, 0, false},
               {CDB_ATOM_DRAVON_FP_MAC_ENUM, 1, true}, {CDB_ATOM_FP_MAC_57_ENUM, 0, false}};
  int n = 0;
  for (const auto& c : cases) {
    // The running number gives the atoms distinct names, p0 to p4, as they are built one after
    // another in the same test.
    CDB_ATOM_NODE* atom = mac(c.type, "p" + std::to_string(n++), {}, {});
    EXPECT_EQ(U::get_num_pipeline_register_in_the_mac(atom), c.pipelines) << c.type;
    EXPECT_EQ(U::is_pipeline_register_in_the_mac_out(atom), c.in_mac_out) << c.type;
  }
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  // The count tests for null and for the atom kind in two steps, so the two bad inputs give
  // different texts. The question below joins both in a single condition.
  EXPECT_EQ(internal_error_text([] { U::get_num_pipeline_register_in_the_mac(nullptr); }), "mac_atom != 0");
  EXPECT_EQ(internal_error_text([&] { U::get_num_pipeline_register_in_the_mac(lut); }),
            "mac_atom->is_mac_mult() || mac_atom->is_mac_out() || mac_atom->is_mac() || mac_atom->is_fp_mac()");
  EXPECT_EQ(internal_error_text([&] { U::is_pipeline_register_in_the_mac_out(lut); }),
            "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out() || mac_atom->is_mac())");
}

// Proves for a primitive and mode exactly which clocks the check depends on. With the full set in
// place the block counts as registered; then one clock at a time is cleared, and the answer may
// turn only for those listed in the row.
TEST_F(CutMacUtil, FloatingPointRegisterCheck) {
  platform::CGA_SCOPED_FAMILY family(52);
  // Every clock the check reads, set; then one at a time cleared.
  const int all_clocks[] = {226, 183, 164, 170, 187, 242, 177, 188, 189, 190, 191, 186, 241};
  // The list depends on the primitive as well as the mode. For mode 19 the Dravon block is checked
  // for eight clocks, while the other one is also checked for 242 and 189.
  const struct {
    CDB_ATOM_TYPE type;
    int mode;
    std::vector<int> checked;  // the clocks whose absence makes the block not fully registered
  } cases[] = {
      {CDB_ATOM_FP_MAC_57_ENUM, 16, {226, 183, 170, 187, 242}},
      {CDB_ATOM_FP_MAC_57_ENUM, 19, {226, 183, 170, 187, 242, 177, 188, 189, 190, 191}},
      {CDB_ATOM_DRAVON_FP_MAC_ENUM, 19, {226, 183, 170, 187, 177, 188, 190, 191}},
      {CDB_ATOM_FP_MAC_57_ENUM, 17, {226, 183, 164, 186, 241, 191}},
      {CDB_ATOM_DRAVON_FP_MAC_ENUM, 18, {226, 183, 164, 170, 187, 186, 191}},
      {CDB_ATOM_FP_MAC_57_ENUM, 20, {226, 183, 164, 170, 187, 242, 186, 241, 191}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " mode " << c.mode);
    CDB_ATOM_NODE* atom = mac(c.type, "f" + std::to_string(n++), {{DB_CHAININ, 1}}, {});
    // The chain input is driven on purpose. The vector case further down shows that an unused
    // chain input relaxes the check, which would hide the effect of some clocks here.
    drive(atom, DB_CHAININ, 0, 1);
    set_enum(atom, CGA_ENUM_OPERATION_MODE, c.mode);
    for (int clock : all_clocks) set_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(clock), 1);
    // The baseline: without it, a check that answered true from the start would satisfy the listed
    // clocks for the wrong reason.
    EXPECT_FALSE(U::is_not_a_fully_registered_fp_mac_node(atom));
    for (int clock : all_clocks) {
      set_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(clock), 0);
      // In the first row, clearing 226 must turn the answer to true because it is listed, while
      // clearing 164 must leave it false.
      const bool checked = std::find(c.checked.begin(), c.checked.end(), clock) != c.checked.end();
      EXPECT_EQ(U::is_not_a_fully_registered_fp_mac_node(atom), checked) << clock;
      // Setting the clock again keeps one clock absent at a time. Without this, every later round
      // would still see the earlier gap and answer true.
      set_enum(atom, static_cast<CGA_ENUM_DATA_ENUM>(clock), 1);
    }
  }
  // Vector modes with an unused chain input are registered enough once the multiplier is.
  CDB_ATOM_NODE* vector = mac(CDB_ATOM_FP_MAC_57_ENUM, "v", {{DB_CHAININ, 1}}, {});
  set_enum(vector, CGA_ENUM_OPERATION_MODE, 21);
  for (int clock : all_clocks) set_enum(vector, static_cast<CGA_ENUM_DATA_ENUM>(clock), 1);
  // Clears a clock of the chain path only. The answer stays false both for an open chain input and
  // for one tied to ground, so either counts as unused in this mode.
  set_enum(vector, CGA_ENUM_AX_CHAININ_PL_CLOCK, 0);
  EXPECT_FALSE(U::is_not_a_fully_registered_fp_mac_node(vector));  // CHAININ unconnected
  b.gnd(vector, DB_CHAININ, 0);
  EXPECT_FALSE(U::is_not_a_fully_registered_fp_mac_node(vector));  // tied to GND
  // A clock that cannot be read is not absent.
  CDB_ATOM_NODE* unset = mac(CDB_ATOM_FP_MAC_57_ENUM, "u", {}, {});
  // This atom holds no operation mode and no clocks. Only a clock that reads as 0 counts as
  // absent; a value that was not set does not.
  EXPECT_FALSE(U::is_not_a_fully_registered_fp_mac_node(unset));
  EXPECT_EQ(internal_error_text([&] { U::is_not_a_fully_registered_fp_mac_node(mac(CDB_ATOM_MAC_52_ENUM, "x", {}, {})); }),
            "atom != 0 && (atom->is_fp_mac())");
  // Another primitive's registers are not listed: none is missing (reported).
  CDB_ATOM_NODE* halvrin = mac(CDB_ATOM_HALVRIN_FP_MAC_ENUM, "h", {}, {});
  // The clock cleared here is one whose absence makes the two listed primitives answer true. This
  // primitive still answers false, so the result alone cannot tell "registered" from "not known",
  // and the message is the only sign.
  set_enum(halvrin, CGA_ENUM_AY_CLOCK, 0);
  clear_messages();
  EXPECT_FALSE(U::is_not_a_fully_registered_fp_mac_node(halvrin));
  EXPECT_EQ(posted_texts().size(), 1u);
}

// Follows widths through the parameters that store them. Ports and parameters are given by number,
// and the steps build on each other: what an early set call writes decides whether a later one is
// accepted.
TEST_F(CutMacUtil, PortWidthParameters) {
  platform::CGA_SCOPED_FAMILY family(52);
  const auto in = [](int p) { return static_cast<DB_INPUT_PORT_TYPE>(p); };
  const auto out = [](int p) { return static_cast<DB_OUTPUT_PORT_TYPE>(p); };
  // The block has both data inputs 12 and 13 together with their scan-in ports 275 and 276, but
  // neither input 15 nor output 107. Those two serve as the ports it lacks.
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "w", {{12, 1}, {13, 1}, {14, 1}, {275, 1}, {276, 1}, {7, 1}, {409, 1}},
                            {{3, 1}, {106, 1}, {491, 1}, {367, 1}});
  // Set before the other parameters on purpose: at this point 21 is the only width held, so the 12
  // read through port 276 can come from nowhere else.
  set_uint(atom, static_cast<CGA_UINT_DATA_ENUM>(21), 12);
  EXPECT_EQ(U::get_input_port_width(atom, in(276)), 12u);  // follows port 13
  set_uint(atom, static_cast<CGA_UINT_DATA_ENUM>(20), 18);
  set_uint(atom, static_cast<CGA_UINT_DATA_ENUM>(34), 9);
  set_uint(atom, static_cast<CGA_UINT_DATA_ENUM>(27), 16);
  EXPECT_EQ(U::get_input_port_width(atom, in(12)), 18u);
  EXPECT_EQ(U::get_input_port_width(atom, in(275)), 18u);  // follows port 12
  EXPECT_EQ(U::get_input_port_width(atom, in(14)), 9u);
  // The original width has a parameter of its own: the same port reads 18 as its width and 16 as
  // its original width.
  EXPECT_EQ(U::get_input_port_original_width(atom, in(275)), 16u);
  EXPECT_EQ(U::get_input_port_width(atom, in(409)), 1u);   // implemented, no parameter
  EXPECT_EQ(U::get_input_port_width(atom, in(15)), 0u);    // not implemented
  // A second block that does have port 15. The 0 above therefore came from the absent port, not
  // from a port number without a parameter.
  CDB_ATOM_NODE* with_15 = mac(CDB_ATOM_MAC_52_ENUM, "w15", {{15, 1}}, {});
  set_uint(with_15, static_cast<CGA_UINT_DATA_ENUM>(35), 7);
  set_uint(with_15, static_cast<CGA_UINT_DATA_ENUM>(37), 5);
  EXPECT_EQ(U::get_input_port_width(with_15, in(15)), 7u);
  EXPECT_EQ(U::get_input_port_original_width(with_15, in(15)), 5u);
  // For this output the two questions differ: the width reads 0 while the original width reads 1.
  // Output 107, which the block lacks, gives 0 for both.
  EXPECT_EQ(U::get_output_port_width(atom, out(491)), 0u);
  EXPECT_EQ(U::get_output_port_original_width(atom, out(491)), 1u);
  EXPECT_EQ(U::get_output_port_width(atom, out(367)), 1u);
  EXPECT_EQ(U::get_output_port_width(atom, out(107)), 0u);
  EXPECT_EQ(U::get_output_port_original_width(atom, out(107)), 0u);

  // The plain setter writes the width and the original width together, while the adjusted setter
  // changes the width alone. After 12 and then 10, the port reads width 10 and original width 12.
  U::set_input_port_width(atom, in(13), 12);
  EXPECT_EQ(U::get_input_port_width(atom, in(13)), 12u);
  EXPECT_EQ(U::get_input_port_original_width(atom, in(13)), 12u);
  U::set_input_port_adjusted_width(atom, in(13), 10);
  EXPECT_EQ(U::get_input_port_width(atom, in(13)), 10u);
  EXPECT_EQ(U::get_input_port_original_width(atom, in(13)), 12u);
  U::set_input_port_width(atom, in(275), 18);  // equal to port 12: nothing written
  // Still 16. Had the accepted call written anything, the original width would now be 18.
  EXPECT_EQ(U::get_input_port_original_width(atom, in(275)), 16u);
  // A scan-in port has no width of its own to set. A value is only compared with the data input,
  // and 17 against 18 is refused.
  EXPECT_EQ(internal_error_text([&] { U::set_input_port_width(atom, in(275), 17); }),
            "MAC scan-in port width cannot be set different from data width");
  // The second scan-in follows port 13 (10 by now), not port 14 (9).
  U::set_input_port_width(atom, in(276), 10);
  // The value 9 is the width of port 14, so accepting it would mean that the wrong data input was
  // consulted.
  EXPECT_EQ(internal_error_text([&] { U::set_input_port_width(atom, in(276), 9); }),
            "MAC scan-in port width cannot be set different from data width");
  // The port exists and reads as width 1, but no parameter stores that width, so both setters
  // refuse it with their own texts.
  EXPECT_EQ(internal_error_text([&] { U::set_input_port_width(atom, in(409), 4); }),
            "Cannot set port width for a non-variable port.");
  EXPECT_EQ(internal_error_text([&] { U::set_input_port_adjusted_width(atom, in(409), 4); }),
            "Cannot set port adjusted_width for a non-variable port.");
  // A clock input keeps no original width: the width is written, the original is not (reported).
  clear_messages();
  U::set_input_port_width(atom, in(7), 2);
  EXPECT_EQ(U::get_input_port_width(atom, in(7)), 2u);
  EXPECT_EQ(posted_texts().size(), 1u);
  EXPECT_EQ(U::get_input_port_original_width(atom, in(7)), 0u);
  U::set_input_port_width(atom, in(15), 4);  // not implemented: nothing
  U::set_output_port_width(atom, out(106), 20);
  EXPECT_EQ(U::get_output_port_width(atom, out(106)), 20u);
  EXPECT_EQ(U::get_output_port_original_width(atom, out(106)), 20u);
  // The bank width and the port width come from the same stored value, so an adjusted width shows
  // up in the bank question.
  U::set_output_port_adjusted_width(atom, out(3), 30);
  EXPECT_EQ(U::get_output_bank_width(atom, out(3)), 30u);
  EXPECT_EQ(internal_error_text([&] { U::set_output_port_width(atom, out(367), 4); }),
            "Cannot set port width for a non-variable port.");

  U::set_dk_id(atom, 42);
  EXPECT_EQ(U::get_dk_id(atom), 42);
  // The question about atom properties answers -1 although the atom holds 42: it does not look at
  // the id set above.
  EXPECT_EQ(U::get_dk_id_from_atom_properties(nullptr, atom), -1);
  EXPECT_EQ(internal_error_text([] { U::get_dk_id(nullptr); }), "mac_out != 0");
}

// Separates two kinds of operation. Port-gated ones first ask whether the atom has the port and
// answer quietly if not; refused ones have no such gate and report on any DSP block.
TEST_F(CutMacUtil, PortGatedAndRefusedOperations) {
  platform::CGA_SCOPED_FAMILY family(52);
  // The block has AX and RESULTA but neither AY nor CHAINOUT, so each operation can be asked about
  // a port on either side of the gate.
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "g", {{DB_AX, 1}}, {{DB_RESULTA, 1}});
  // Without the port: the fixed answers.
  EXPECT_FALSE(U::is_input_port_registered(atom, DB_AY));
  EXPECT_FALSE(U::is_output_register_used(atom, DB_AY));
  EXPECT_EQ(U::get_input_port_clock(atom, DB_AY), -1);
  EXPECT_EQ(U::get_output_port_clear(atom, DB_CHAINOUT), -1);
  EXPECT_EQ(U::get_output_register_clock(atom, DB_AY), -1);
  U::set_pipeline_clock(atom, DB_AY, 1);
  U::set_output_bank_clear(atom, DB_CHAINOUT, 1);
  // With it: the same answers, each reported (the registers they name belong to no atom kind now).
  clear_messages();
  EXPECT_FALSE(U::is_input_port_registered(atom, DB_AX));
  EXPECT_EQ(U::get_output_port_clock(atom, DB_RESULTA), -1);
  U::set_input_port_clear(atom, DB_AX, 1);
  EXPECT_FALSE(U::is_output_register_used(atom, DB_AX));
  U::set_output_register_clear(atom, DB_AX, 1);
  // One message for each of the five calls since the clear, setters included. The total would also
  // show a call that reported twice or not at all.
  EXPECT_EQ(posted_texts().size(), 5u);
  const std::string chain_out = "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out())";
  CDB_ATOM_NODE* lut = b.lut("gated_lut", 1);
  // The logic cell does have DB_DATA_A. That gets the call past the port gate, so it reaches the
  // test of the atom kind and raises the error.
  EXPECT_EQ(internal_error_text([&] { U::is_input_port_registered(lut, DB_DATA_A); }), "node is not MAC atom");
  EXPECT_EQ(internal_error_text([&] { U::set_output_register_clear(lut, DB_DATA_A, 1); }), chain_out);
  // Refused: a DSP block answers as absent (reported), anything else is the condition's error.
  clear_messages();
  EXPECT_FALSE(U::is_using_scan_chain(atom));
  U::set_upgrade_width(atom, true);
  EXPECT_FALSE(U::is_input_port_internally_grounded(atom, DB_AX, DB_AY));
  EXPECT_EQ(U::get_round_mode(atom), -1);
  EXPECT_EQ(U::get_mode(atom), CUT_MAC_MODE_INVALID);
  EXPECT_EQ(posted_texts().size(), 5u);
  EXPECT_EQ(internal_error_text([&] { U::is_using_scan_chain(lut); }), "mac_mult != 0 && mac_mult->is_mac_mult()");
  EXPECT_EQ(internal_error_text([&] { U::set_upgrade_width(lut, true); }), "mac_out != 0 && mac_out->is_mac_out()");
  EXPECT_EQ(internal_error_text([&] { U::is_input_port_internally_grounded(lut, DB_AX, DB_AY); }),
            "node is not MAC_OUT atom");
  EXPECT_EQ(internal_error_text([&] { U::get_round_mode(lut); }), "dead code");
  // Null and a wrong atom give two different texts here, unlike the refused operations above,
  // whose single condition covers both.
  EXPECT_EQ(internal_error_text([] { U::get_mode(nullptr); }), "mac_atom != 0");
  EXPECT_EQ(internal_error_text([&] { U::get_mode(lut); }), "mac_atom->is_mac_mult()");
  // These forms take no atom and answer false, with neither a device nor a design set up in this
  // test.
  EXPECT_FALSE(U::is_12_bit_width_supported());
  EXPECT_FALSE(U::scan_chain_must_have_same_mode());
}

TEST_F(CutMacUtil, ClockNodeOfAnIndex) {
  // Three clock terms in three states: index 0 stays open, 1 is driven by a logic cell and 2 is
  // tied to ground. Only index 1 has a node to return.
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "c", {{DB_CLOCK, 3}}, {});
  CDB_ATOM_NODE* clock = b.lut("clk", 1);
  b.wire(clock, DB_COMB_OUT, atom, DB_CLOCK, 0, 1);
  b.gnd(atom, DB_CLOCK, 2);
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, 1), clock);
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, 0), nullptr);  // unconnected
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, 2), nullptr);  // tied
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, 3), nullptr);  // no such term
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, -1), nullptr);
  // 0x10001 is 65537, and its low 16 bits are 1. Index 1 is the driven one, so a version that cut
  // the index to 16 bits would return the clock cell here instead of null.
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, 0x10001), nullptr);  // no index of 16 bits, not clock 1
  EXPECT_EQ(internal_error_text([] { U::get_clock_node_from_mac_index(nullptr, 0); }), "mac_atom != 0");
}

// The filters must return the very term they were given when its atom is no wire. The comparison
// is of pointers, so an equal term elsewhere would not do. Null passes through as null.
TEST_F(CutMacUtil, WireLutFiltersLeaveOtherTermsAlone) {
  CDB_ATOM_NODE* ff = b.ff("r");
  CDB_ATOM_ITERM* data = NETLIST_BUILDER::in(ff, DB_DATA_IN);
  CDB_ATOM_OTERM* reg_out = NETLIST_BUILDER::out(ff, DB_REG_OUT);
  EXPECT_EQ(U::cut_filter_out_dk_buffers_dst(data), data);
  EXPECT_EQ(U::cut_filter_out_dk_buffers_src(reg_out), reg_out);
  EXPECT_EQ(U::cut_filter_out_dk_buffers_dst(nullptr), nullptr);
  EXPECT_EQ(U::cut_filter_out_dk_buffers_src(nullptr), nullptr);
  // Logic cells of the two newer wire types that the logic-cell utility does not serve are no wires:
  // the term comes back, the process goes on.
  for (int type : {10011, 10401}) {
    CDB_ATOM_NODE* wire = b.lut("w" + std::to_string(type), 1);
    wire->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(type));
    // The register drives the cell, so there is an upstream term that the source filter could have
    // returned in place of `out`.
    b.wire(ff, DB_REG_OUT, wire, DB_DATA_A);
    CDB_ATOM_ITERM* in = NETLIST_BUILDER::in(wire, DB_DATA_A);
    CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(wire, DB_COMB_OUT);
    EXPECT_EQ(U::cut_filter_out_dk_buffers_dst(in), in);
    EXPECT_EQ(U::cut_filter_out_dk_buffers_src(out), out);
  }
}

// The base width is the larger of the two input widths, with an unset one counting as 0: 18 and 19
// give 19, and neither set gives 0. On the Dravon device the rows up to 18 bits use 18-bit
// elements, and those at 19 and 27 do not.
TEST_F(CutMacUtil, BaseWidthAndEighteenBitElementsOfOneAtom) {
  platform::CGA_SCOPED_FAMILY family(15);
  const DEV_PART_MANAGER parts;
  struct CASE {
    int ax;  // -1: not set
    int ay;
    unsigned base;
    bool eighteen_on_dravon;  // Dravon builds multipliers of 18-bit elements; Pelgar does not
  };
  const CASE cases[] = {
      {-1, -1, 0, true},   {12, -1, 12, true}, {-1, 18, 18, true},
      {18, 19, 19, false}, {27, 9, 27, false}, {10, 10, 10, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    // Even rows use the fixed-point block and odd rows the floating-point one, so both kinds pass
    // through the same expectations.
    CDB_ATOM_NODE* atom = mac(n % 2 == 0 ? CDB_ATOM_DRAVON_MAC_ENUM : CDB_ATOM_DRAVON_FP_MAC_ENUM,
                              "m" + std::to_string(n), {{DB_AX, 1}}, {{DB_RESULTA, 1}});
    ++n;
    // A -1 in the table leaves the parameter unset rather than writing a 0, which keeps the unset
    // case distinct from a stored value.
    if (c.ax >= 0) set_uint(atom, CGA_UINT_AX_WIDTH, static_cast<unsigned>(c.ax));
    if (c.ay >= 0) set_uint(atom, CGA_UINT_AY_SCAN_IN_WIDTH, static_cast<unsigned>(c.ay));
    EXPECT_EQ(U::get_base_width(atom), c.base) << c.ax << " " << c.ay;
    {
      // The inner braces end this device scope before the next one begins, so the second question
      // is asked with the other device alone.
      platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_DRAVON));
      EXPECT_EQ(U::mac_block_uses_18_bit_elements(atom), c.eighteen_on_dravon) << c.ax << " " << c.ay;
    }
    {
      platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_PELGAR));
      EXPECT_FALSE(U::mac_block_uses_18_bit_elements(atom)) << c.ax << " " << c.ay;
    }
  }
  CDB_ATOM_NODE* lut = b.lut("not_a_mac", 1);
  // Null and a logic cell raise the same text: the null test is part of the atom check.
  EXPECT_EQ(internal_error_text([&] { U::get_base_width(lut); }), "node is not MAC atom");
  EXPECT_EQ(internal_error_text([] { U::get_base_width(nullptr); }), "node is not MAC atom");
  const std::string not_mac =
      "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out() || mac_atom->is_mac() || "
      "mac_atom->is_fp_mac())";
  EXPECT_EQ(internal_error_text([&] { U::mac_block_uses_18_bit_elements(lut); }), not_mac);
  EXPECT_EQ(internal_error_text([] { U::mac_block_uses_18_bit_elements(nullptr); }), not_mac);
}

// The family questions without a current device read the chip entry of the compiler facade's design
// name space: a design state that holds another name space, or none the facade names, is no answer.
TEST_F(CutMacUtil, FamilyQuestionsReadTheFacadeNameSpaceEntries) {
  const std::string no_entries = "db_entries != 0";
  // Asked before any facade exists. It is the same error as in the half-prepared states below, so
  // the text does not tell which part is absent.
  EXPECT_EQ(internal_error_text([] { U::is_chain_out_supported(); }), no_entries);
  platform::test::SCOPED_TEMP_DIR dir{"cut_mac_chip"};
  ASSERT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
  ASSERT_TRUE(facade) << error;
  const platform::SCOPED_DESIGN_ROOT root;
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(facade.get()));
  std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create("chip");
  // The raw pointers are taken before the state is moved into the design. The move hands over
  // ownership without moving the object, so both stay valid for as long as the design keeps this
  // state current.
  HDB_NAMESPACE* ns = state->get_hdb();
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  KHD_ROOT::get().open_design("")->set_current_state(std::move(state));
  // The design is open, but the facade names no name space, then one of another name manager.
  EXPECT_EQ(internal_error_text([] { U::is_chain_out_supported(); }), no_entries);
  EXPECT_EQ(internal_error_text([] { U::mac_block_uses_18_bit_elements(); }), no_entries);
  // The foreign name space bears the same name, "chip", as the design. The error that still
  // follows shows that an equal name is not enough to match.
  HDB_NAME_MGR other;
  facade->set_hdb(other.create_namespace("chip"), 0);
  EXPECT_EQ(internal_error_text([] { U::is_chain_out_supported(); }), no_entries);
  // The design's own name space: the answers follow the chip entry's family.
  facade->set_hdb(ns, 0);
  const DEV_FAMILY_MANAGER families;
  for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRAVON, DEV_FAMILY_PELGAR, DEV_FAMILY_ARDEN}) {
    SCOPED_TRACE(family);
    // The family is changed in place between questions and the answers must follow at once, so an
    // answer remembered from the previous round would fail.
    chip->set_base_family_enum(family);
    EXPECT_EQ(U::is_chain_out_supported(), families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_CHAIN_OUT));
    EXPECT_EQ(U::mac_block_uses_18_bit_elements(),
              families.test_trait_of(family, DEV_FAMILY_TRAIT_MAC_USES_18_BIT_ELEMENTS));
  }
  // The loop above compares with the trait table, so it would agree even if that table changed.
  // These lines pin the actual answers for the three families.
  chip->set_base_family_enum(DEV_FAMILY_DRAVON);
  EXPECT_TRUE(U::mac_block_uses_18_bit_elements());
  chip->set_base_family_enum(DEV_FAMILY_PELGAR);
  EXPECT_FALSE(U::mac_block_uses_18_bit_elements());
  EXPECT_TRUE(U::is_chain_out_supported());
  chip->set_base_family_enum(DEV_FAMILY_ARDEN);
  EXPECT_FALSE(U::is_chain_out_supported());
  // The facade is a local of this test and the root must let go of it before it is destroyed.
  KHD_ROOT::get().detach();
}

// With no name space set up in the test, the question raises an internal error instead of
// answering that migration is off.
TEST_F(CutMacUtil, MigrationCheckNeedsANameSpace) {
  EXPECT_EQ(internal_error_text([] { U::durrow_migration_enabled(); }), "cap != 0");
}

}  // namespace
}  // namespace dsp_test
