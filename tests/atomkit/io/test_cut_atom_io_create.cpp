// Making IO atoms per family and mode, UIB pads, and the fast-register assignment of a register.
#include <memory>

#include "platform/base/mem_segments.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using namespace cut_io_test;

TEST(CutAtomIoCreate, AtomsPerFamilyAndMode) {
  // pad, ibuf and obuf are the primitives expected for the family. The last two families share
  // types 42 to 44, while the first has types of its own.
  struct CASE {
    DEV_FAMILY_ENUM family;
    CDB_ATOM_TYPE pad, ibuf, obuf;
  };
  const CASE cases[] = {
      {DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_IO_PAD_ENUM, CDB_ATOM_DRAVON_IO_IBUF_ENUM, CDB_ATOM_DRAVON_IO_OBUF_ENUM},
      {DEV_FAMILY_PELGAR, CDB_ATOM_IO_PAD_42_ENUM, CDB_ATOM_IO_IBUF_43_ENUM, CDB_ATOM_IO_OBUF_44_ENUM},
      {DEV_FAMILY_YULDRIN, CDB_ATOM_IO_PAD_42_ENUM, CDB_ATOM_IO_IBUF_43_ENUM, CDB_ATOM_IO_OBUF_44_ENUM},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.family);
    std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, c.family, false));
    NETLIST_BUILDER b("top");
    CDB_ATOM_NETLIST* home = &b.netlist();
    // Pairs each mode with the direction bit the new atom must carry. Pads and IO cells are both
    // checked against the same bit.
    const struct {
      CUT_ATOM_IO::IO_MODE_ENUM mode;
      CDB_ATOM_BITS_ENUM bit;
    } modes[] = {{CUT_ATOM_IO::IO_MODE_INPUT, CDB_ATOM_BITS_INPUT},
                 {CUT_ATOM_IO::IO_MODE_OUTPUT, CDB_ATOM_BITS_OUTPUT},
                 {CUT_ATOM_IO::IO_MODE_BIDIR, CDB_ATOM_BITS_BIDIR}};
    for (const auto& m : modes) {
      CDB_ATOM_NODE* pad = io->create_pad_atom(nullptr, m.mode, c.family, home);
      EXPECT_EQ(pad->get_atom_type(), c.pad);
      EXPECT_TRUE(pad->test_bit(m.bit));
      // The atom must land in the netlist passed in, not in one the library picks by itself.
      EXPECT_EQ(pad->get_parent_netlist(), home);
      CDB_ATOM_NODE* cell = io->create_io_atom(nullptr, m.mode, c.family, home);
      EXPECT_TRUE(cell->test_bit(m.bit));
    }
    // An output cell is an output pad; a pad has no such mode.
    EXPECT_TRUE(io->create_io_atom(nullptr, CUT_ATOM_IO::IO_MODE_OUTPUT_CELL, c.family, home)->test_bit(
        CDB_ATOM_BITS_OUTPUT));
    // IO_MODE_OUTPUT_CELL is accepted by create_io_atom just above but is an internal error here,
    // so the two methods do not take the same set of modes.
    EXPECT_EQ(internal_error_of([&] { io->create_pad_atom(nullptr, CUT_ATOM_IO::IO_MODE_OUTPUT_CELL, c.family); }),
              "Invalid cut IO mode");
    // The cast passes a number that create_io_atom takes for no mode. It must end in an internal
    // error rather than in an atom without a direction.
    EXPECT_EQ(internal_error_of([&] { io->create_io_atom(nullptr, static_cast<CUT_ATOM_IO::IO_MODE_ENUM>(4), c.family); }),
              "Invalid cut IO cell mode");
    // The buffer methods take no mode: the family alone picks the primitive.
    EXPECT_EQ(io->create_ibuf_atom(nullptr, c.family, home)->get_atom_type(), c.ibuf);
    EXPECT_EQ(io->create_obuf_atom(nullptr, c.family, home)->get_atom_type(), c.obuf);
    // Without a netlist the atom is kept by the library, not lost.
    CDB_ATOM_NODE* detached = io->create_ibuf_atom(nullptr, c.family);
    // Stops before the next line would read through a null pointer.
    ASSERT_NE(detached, nullptr);
    EXPECT_NE(detached->get_parent_netlist(), nullptr);
  }
  // Making the helper works for this family too; the unknown family shows up when an atom is
  // requested.
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_SEVRIN, false));
  EXPECT_EQ(internal_error_of([&] { io->create_io_atom(nullptr, CUT_ATOM_IO::IO_MODE_INPUT, DEV_FAMILY_SEVRIN); }),
            "Encountered unknown family in create_io_atom.");
}

TEST(CutAtomIoCreate, UibPads) {
  // The type is registered at run time with the UIB kind, so the test depends on the kind of the
  // atom and on no fixed UIB primitive.
  const CDB_ATOM_TYPE uib = dynamic_type("cut_io_test_uib", {CDB_KIND_UIB});
  NETLIST_BUILDER b("top");
  // A pad made here has both an input and an output port whatever its direction. The direction bit
  // is therefore what tells the check which side to follow.
  auto pad = [&](const char* name, CDB_ATOM_BITS_ENUM direction) {
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_IO_PAD_42_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
    atom->set_bit(direction);
    return atom;
  };
  // Has one input and one output that count as UIB connections, next to one of each that does not.
  // A case can thus reach the same kind of atom through the wrong port.
  auto uib_atom = [&](const char* name) {
    return b.netlist().create_dynamic(uib, name, {{DB_UIB_PAD_FANOUT_IN, 0}, {DB_DATA_A, 0}},
                                      {{DB_UIB_OBUF_SRC_OUT_21310, 0}, {DB_COMB_OUT, 0}});
  };
  // Output pads: fed through the output buffer from a UIB atom's UIB output, or another output.
  auto output_pad = [&](const char* name, CDB_ATOM_NODE* driver, DB_OUTPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* p = pad(name, CDB_ATOM_BITS_OUTPUT);
    CDB_ATOM_NODE* obuf = b.atom(CDB_ATOM_IO_OBUF_44_ENUM, std::string(name) + "_obuf", {{DB_OBUF_IN, 0}},
                                 {{DB_BUFFER_OUT, 0}});
    b.wire(driver, port, obuf, DB_OBUF_IN);
    b.wire(obuf, DB_BUFFER_OUT, p, DB_PAD_OBUF_IN);
    return p;
  };
  // The mirror image: pad, input buffer, sink. The port of the sink decides the answer, so u4 and
  // u5 differ in nothing but the input they are fed on.
  auto input_pad = [&](const char* name, CDB_ATOM_NODE* sink, DB_INPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* p = pad(name, CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* ibuf = b.atom(CDB_ATOM_IO_IBUF_43_ENUM, std::string(name) + "_ibuf", {{DB_IBUF_IN, 0}},
                                 {{DB_BUFFER_OUT, 0}});
    b.wire(p, DB_PAD_OUT, ibuf, DB_IBUF_IN);
    b.wire(ibuf, DB_BUFFER_OUT, sink, port);
    return p;
  };
  // The atoms are built while the table is filled, all in one netlist, so every case uses names of
  // its own. A true answer needs both a UIB atom and the right port on it.
  const struct {
    const char* what;
    CDB_ATOM_NODE* pad;
    bool uib;
  } cases[] = {
      {"output pad fed from a UIB output", output_pad("o1", uib_atom("u1"), DB_UIB_OBUF_SRC_OUT_21310), true},
      {"output pad fed from another UIB output", output_pad("o2", uib_atom("u2"), DB_COMB_OUT), false},
      {"output pad fed from a LUT", output_pad("o3", b.lut("l3", 1), DB_COMB_OUT), false},
      {"input pad feeding the UIB fan-out port", input_pad("i1", uib_atom("u4"), DB_UIB_PAD_FANOUT_IN), true},
      {"input pad feeding another UIB port", input_pad("i2", uib_atom("u5"), DB_DATA_A), false},
      {"input pad feeding a LUT", input_pad("i3", b.lut("l6", 1), DB_DATA_A), false},
      {"unconnected input pad", pad("i4", CDB_ATOM_BITS_INPUT), false},
      {"unconnected output pad", pad("o4", CDB_ATOM_BITS_OUTPUT), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CUT_ATOM_IO::is_uib_pad(c.pad), c.uib);
  }
  // Being a pad and not being null are preconditions, unlike the missing direction below. The
  // error text is the condition that failed.
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::is_uib_pad(b.lut("l", 1)); }), "atom->is_io_pad()");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::is_uib_pad(nullptr); }), "atom != nullptr");
  CDB_ATOM_NODE* neither = b.atom(CDB_ATOM_IO_PAD_42_ENUM, "n", {}, {});
  // A pad a netlist file left without a direction is reported and wired to no UIB.
  bool answer = true;
  EXPECT_NE(reports_of([&] { answer = CUT_ATOM_IO::is_uib_pad(neither); })
                .find("Atom \"n\" of type \"CDB_ATOM_IO_PAD_42_ENUM\" cannot be handled: the pad is marked neither "
                      "input nor output; it is taken as no UIB pad"),
            std::string::npos);
  // answer started as true, so false shows that the call returned normally and gave this result
  // itself.
  EXPECT_FALSE(answer);
}

TEST(CutAtomIoCreate, FastRegisterAssignment) {
  // The assignments live in a name tree beside the netlist and are found by name. The namespace is
  // made the top instance and the manager the current one before a name is added or looked up.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  mgr.set_cap_inst(ns);
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_PELGAR};
  NETLIST_BUILDER b("top");
  // An empty string means that no assignment is made. The rows show that ON in either place is
  // enough: OFF on the register does not cancel ON on its output, nor the other way round.
  const struct {
    const char* what;
    const char* on_atom;
    const char* on_term;
    bool fast;
  } cases[] = {
      {"set on the register", "ON", "", true},       {"set on its output", "", "ON", true},
      {"off on the register, on on its output", "OFF", "ON", true},
      {"on on the register, off on its output", "ON", "OFF", true},
      {"off on both", "OFF", "OFF", false},          {"not set", "", "", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one namespace, so each needs new names, such as r0 and r0_q for the first.
    // With reused names, an assignment of an earlier case would still count.
    const std::string name = "r" + std::to_string(n++);
    CDB_ATOM_NODE* reg = b.ff(name);
    NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_name(name + "_q");
    // Both names are entered in the tree even if the case assigns nothing, so a false result comes
    // from the assignments and not from a failed lookup.
    platform::test::make_name(ns, name);
    platform::test::make_name(ns, name + "_q");
    // Tests the first character, which is the terminating zero for an empty string.
    if (*c.on_atom) platform::test::add_assignment(ns, ACF_VAR_FAST_INPUT_REGISTER, c.on_atom, name);
    if (*c.on_term) platform::test::add_assignment(ns, ACF_VAR_FAST_INPUT_REGISTER, c.on_term, name + "_q");
    EXPECT_EQ(CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(reg, ACF_VAR_FAST_INPUT_REGISTER), c.fast);
  }
  // Names the name tree lacks carry no assignment; the register's own name still counts.
  CDB_ATOM_NODE* unnamed_term = b.ff("unnamed_term");
  platform::test::make_name(ns, "unnamed_term");
  // The output has a name in the netlist that is absent from the tree. Looking it up must fail
  // quietly and leave the decision to the register.
  NETLIST_BUILDER::out(unnamed_term, DB_REG_OUT)->set_name("not_in_names");
  EXPECT_FALSE(CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(unnamed_term, ACF_VAR_FAST_INPUT_REGISTER));
  platform::test::add_assignment(ns, ACF_VAR_FAST_INPUT_REGISTER, "ON", "unnamed_term");
  // The same register gave false two lines earlier, so an assignment added later is seen on the
  // next call.
  EXPECT_TRUE(CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(unnamed_term, ACF_VAR_FAST_INPUT_REGISTER));
  CDB_ATOM_NODE* unnamed = b.ff("unnamed");
  // The reverse case: the tree knows the output but not the register, and the assignment on the
  // output must still be found.
  NETLIST_BUILDER::out(unnamed, DB_REG_OUT)->set_name("unnamed_q");
  platform::test::make_name(ns, "unnamed_q");
  platform::test::add_assignment(ns, ACF_VAR_FAST_INPUT_REGISTER, "ON", "unnamed_q");
  EXPECT_TRUE(CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(unnamed, ACF_VAR_FAST_INPUT_REGISTER));
  // A register without an output is reported and carries none.
  CDB_ATOM_NODE* no_output = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "no_output", {}, {});
  bool fast = true;
  EXPECT_NE(reports_of([&] { fast = CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(no_output, ACF_VAR_FAST_INPUT_REGISTER); })
                .find("the register has no output; it carries no fast-register assignment"),
            std::string::npos);
  // fast was set to true beforehand, so the call itself must have returned false after its report.
  EXPECT_FALSE(fast);
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(nullptr, ACF_VAR_FAST_INPUT_REGISTER); }),
            "atom_to_check != 0");
}

}  // namespace

#include "platform/messages/msg_sink.h"
#include "tests/support/device_fixtures.h"

namespace {

// The number 9501 and the file name p1.device.json must agree with the arguments the tests pass to
// device_from_texts.
const char* const k_prog_family = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "P1-A", "devices": [{"name": "P1", "number": 9501, "file": "p1.device.json"}],
"parts": [{"name": "P1-A", "number": 9501, "device": "P1", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

// Pad 0: a programming-interface pad with programming tables; pad 1: an ordinary pad; pad 2: a
// programming-interface pad with one programming standard and strength; pad 3: a pad of the
// interface only when reserved as a programming pin.
const char* const k_prog_device = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "P1",
"io_standards": [{"standard": "LVCMOS_18", "bool": {"DEFAULT": true},
  "int_2d": {"PULLUP_BIT_SETTINGS_FOR_DRIVE_STRENGTH": [[9, 1, 31], [12, 1, 63]],
             "PULLDOWN_BIT_SETTINGS_FOR_DRIVE_STRENGTH": [[9, 1, 30], [12, 1, 62]]}}],
"banks": ["2A"],
"pads": [
  {"bank": 0, "block": 0, "io_standards": [0], "bool": {"PROGRAMMING_INTERFACE": true},
   "int_2d": {"PULLUP_BIT_SETTINGS_FOR_PROGRAMMING_IO": [[0, 12, 5], [1, 12, 6]],
              "PULLDOWN_BIT_SETTINGS_FOR_PROGRAMMING_IO": [[0, 12, 7], [1, 12, 8]]}},
  {"bank": 0, "block": 1, "io_standards": [0]},
  {"bank": 0, "block": 2, "io_standards": [0], "bool": {"PROGRAMMING_INTERFACE": true},
   "int_2d": {"PROGRAMMING_IO_STANDARD": [[12, 12]]}},
  {"bank": 0, "block": 3, "io_standards": [0], "bool": {"PROGRAMMING_INTERFACE_RESERVED": true,
   "PROGRAMMING_INTERFACE": true}}
],
"die": {"width": 2, "height": 4, "blocks": [["IO_PAD", 0, 0, 0], ["IO_PAD", 0, 1, 0], ["IO_PAD", 0, 2, 0],
  ["IO_PAD", 0, 3, 0]]}})";

// In the io_standards tables a row holds strength, termination and value. The strength passed here
// picks the rows starting with 9, so 31 and 30 in the expectations stand for the ordinary path.
TEST(CutAtomIoDriveStrength, ProgrammingInterfacePads) {
  std::string error;
  // The pads handed to the setup come out of this device, so it has to live as long as the loop
  // that uses them.
  const std::unique_ptr<DEV_DEVICE> device =
      platform::test::device_from_texts(k_prog_family, "p.family.json", k_prog_device, "p1.device.json", 9501, &error);
  ASSERT_NE(device, nullptr) << error;
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  // result is true where the pad counts as a programming pad, even if the values come from the
  // ordinary tables. up and down are the expected settings, and pad is the position in the pads
  // list of the device text.
  struct CASE {
    const char* what;
    unsigned pad;
    int mode;
    int reserved_type;
    bool constant_output;
    bool result;
    int up, down;
    // The output buffer is of a primitive without its data input (as a netlist file may give it):
    // reported once, the pin taken as driving no constant.
    bool no_data_input = false;
    // The pin holds no reservation (a pin read from a file): reported once, however often the
    // setup compares it, and not reserved.
    bool no_reservation = false;
  };
  // On pad 0, mode 1 picks the rows [1, 12, 6] and [1, 12, 8]; mode 3 has no row, so the ordinary
  // 31 and 30 follow while the result stays true. Pad 2 replaces the passed strength by its own
  // 12, which gives 63 and 62. The constant output gets 255 for both without a table row.
  const CASE cases[] = {
      {"programming tables by mode and standard", 0, 1, 0, false, true, 6, 8},
      {"programming tables without the mode: the ordinary path", 0, 3, 0, false, true, 31, 30},
      {"one programming standard and strength", 2, 0, 0, false, true, 63, 62},
      {"an ordinary pad", 1, 0, 0, false, false, 31, 30},
      {"a reserved output driving a constant", 1, 0, 1, true, false, 255, 255},
      {"reserved-only interface pad, not reserved", 3, 0, 0, false, false, 31, 30},
      {"reserved-only interface pad, reserved as programming pin", 3, 0, 2, false, true, 31, 30},
      {"a reserved output whose buffer has no data input", 1, 0, 1, false, false, 31, 30, true},
      {"reserved-only interface pad without a reservation", 3, 0, 0, false, false, 31, 30, false, true},
      {"an output driving a constant without a reservation", 1, 0, 0, true, false, 31, 30, false, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // New cells per case, so no attribute or reservation is carried over from the case before.
    IO_CELLS cells;
    CDB_ATOM_NODE* pad_atom = cells.pad("p" + std::to_string(n));
    // Just one branch of the expression runs, so n goes up once per case and the pad and its
    // buffer share a number.
    CDB_ATOM_NODE* obuf = c.no_data_input ? cells.b().atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM,
                                                           "o" + std::to_string(n++), {}, {{oport(114), 0}})
                                          : cells.obuf("o" + std::to_string(n++));
    cells.obuf_to_pad(obuf, pad_atom);
    // Ties the data input of the buffer to a constant. Together with reserved type 1 this gives
    // 255; without a reservation the ordinary values stay.
    if (c.constant_output) cells.b().vcc(obuf, iport(9));
    ASSERT_TRUE(family.get()->set_enum_data(pad_atom, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_18));
    // Leaving the attribute unset is not the same as setting 0: both are read as not reserved, but
    // the unset one is reported.
    if (!c.no_reservation)
      ASSERT_TRUE(family.get()->set_enum_data(pad_atom, CGA_ENUM_IO_RESERVED_TYPE, c.reserved_type));
    // -7 occurs in no table, so a value the setup failed to write shows up in the comparison.
    int up = -7, down = -7;
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(io->setup_bitlevel_drive_strengths(pad_atom, device->get_pad_info()->get_pad(c.pad),
                                                 DEV_CURRENT_STRENGTH_MA_8, c.mode, &up, &down),
              c.result);
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(down, c.down);
    std::vector<std::string> reports;
    for (const platform::MSG_RECORD& m : capture.messages()) {
      // Counts this one kind of report, so that another message from the setup does not disturb
      // the check for exactly one.
      if (m.id_name == "ECUT_ATOM_CONTENT_NOT_SUPPORTED") reports.push_back(m.text);
    }
    if (c.no_data_input) {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_NE(reports.front().find("it has no data input; the reserved pin"), std::string::npos)
          << reports.front();
    } else if (c.no_reservation) {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_NE(reports.front().find("it holds no valid CGA_ENUM_IO_RESERVED_TYPE: read as not reserved"),
                std::string::npos)
          << reports.front();
    } else {
      EXPECT_TRUE(reports.empty());
    }
  }
  // A pad with no output buffer has no drive strength to set. The call returns false and leaves up
  // and down as they were, although pad 0 is a programming pad.
  IO_CELLS cells;
  CDB_ATOM_NODE* input_only = cells.pad("in");
  int up = -7, down = -7;
  EXPECT_FALSE(io->setup_bitlevel_drive_strengths(input_only, device->get_pad_info()->get_pad(0),
                                                  DEV_CURRENT_STRENGTH_MA_8, 0, &up, &down));
  EXPECT_EQ(up, -7);
  EXPECT_EQ(down, -7);
}

// An ordinary pad's drive-strength rows are found by strength without a termination, and by the
// output termination's (uncalibrated) value with one: a series output termination, or a parallel
// input termination, which then looks for the output's value (off).
TEST(CutAtomIoDriveStrength, TerminationsPickTheirRowsByTheirValue) {
  // Works on a copy of the device text, so the termination rows added below do not reach the other
  // test.
  std::string device_text = k_prog_device;
  const std::string rows = "[[9, 1, 31], [12, 1, 63]]";
  const std::string down_rows = "[[9, 1, 30], [12, 1, 62]]";
  // The text searched for must match the table in k_prog_device character by character: if it is
  // not found, replace throws. The new row [12, 26, 41] shares its strength with the row before it
  // and differs in the termination.
  device_text.replace(device_text.find(rows), rows.size(), "[[9, 1, 31], [12, 1, 63], [12, 26, 41]]");
  device_text.replace(device_text.find(down_rows), down_rows.size(), "[[9, 1, 30], [12, 1, 62], [12, 26, 40]]");
  std::string error;
  const std::unique_ptr<DEV_DEVICE> device =
      platform::test::device_from_texts(k_prog_family, "p.family.json", device_text, "p1.device.json", 9501, &error);
  ASSERT_NE(device, nullptr) << error;
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  struct CASE {
    int out_oct, in_oct;
    int up, down;
  };
  // Strength 12 is passed in each case. Without a termination it picks [12, 1, 63], but with the
  // pair 1 and 11 the search goes by termination 1 alone and stops at [9, 1, 31]. Value 15 has no
  // row of its own and is looked up as 26, which gives 41 and 40.
  const CASE cases[] = {
      {1, 1, 63, 62},   // no termination: by strength
      {26, 1, 41, 40},  // series 40 Ohm without calibration
      {15, 1, 41, 40},  // series 40 Ohm with calibration: its uncalibrated row
      {1, 11, 31, 30},  // parallel input termination: the first row of the output's value, off
      {26, 11, 41, 40},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.out_oct) + "/" + std::to_string(c.in_oct));
    IO_CELLS cells;
    CDB_ATOM_NODE* pad_atom = cells.pad("p" + std::to_string(n));
    CDB_ATOM_NODE* obuf = cells.obuf("o" + std::to_string(n));
    // n goes up at its last use, so the pad and both buffers of a case carry the same number.
    CDB_ATOM_NODE* ibuf = cells.ibuf("i" + std::to_string(n++));
    cells.obuf_to_pad(obuf, pad_atom);
    // The pad gets an input buffer as well as an output buffer, because the cases set a
    // termination for both directions.
    cells.pad_to_ibuf(pad_atom, ibuf);
    ASSERT_TRUE(family.get()->set_enum_data(pad_atom, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_18));
    ASSERT_TRUE(family.get()->set_enum_data(pad_atom, CGA_ENUM_IO_RESERVED_TYPE, 0));
    io->set_output_oct_type(pad_atom, static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(c.out_oct));
    io->set_input_oct_type(pad_atom, static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(c.in_oct));
    // Reads both terminations back first, so a setter that did not take hold is not mistaken for a
    // wrong choice of row.
    ASSERT_EQ(io->get_output_oct_type(pad_atom), c.out_oct);
    ASSERT_EQ(io->get_input_oct_type(pad_atom), c.in_oct);
    int up = -7, down = -7;
    // Pad 1 is the ordinary pad, hence the false result in each case. The cast passes 12 as the
    // strength, matching the first column of the rows.
    EXPECT_FALSE(io->setup_bitlevel_drive_strengths(pad_atom, device->get_pad_info()->get_pad(1),
                                                    static_cast<DEV_CURRENT_STRENGTH_ENUM>(12), 0, &up, &down));
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(down, c.down);
  }
}

}  // namespace
