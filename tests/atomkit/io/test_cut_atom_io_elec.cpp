// Electrical settings of IO buffers and pads in both forms (dynamic parameters and attributes), with
// their defaults, and the IO utility object's own settings (bus hold, weak pull-up, complement pad,
// reserved pins, the entries that answer "not supported").
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"

namespace {

using namespace cut_io_test;
using SYM = CUT_ATOM_IO::ENUM_SYMBOL;

// Reads the raw enum parameter behind a setting, so a test can tell what a setter stored apart
// from what the matching getter makes of it. The cast result is used unchecked, so pass atoms of
// the dynamic form only. Returning std::string makes EXPECT_EQ compare text rather than pointers.
std::string param(const CDB_ATOM_NODE* atom, const char* name) {
  return atom->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use(name)).cname();
}

// Runs setter, stored symbol and getter against each other for the dynamic form. The rows share
// one output and one input buffer, so a value written by one row is still there for the next, and
// the order of the rows is part of the test.
TEST(CutAtomIoElectrical, DynamicSettingsTable) {
  IO_CELLS c;
  CDB_ATOM_NODE* obuf = c.obuf("ob", true);
  CDB_ATOM_NODE* ibuf = c.ibuf("ib", true);
  // One round trip: set writes value, param names the parameter that must then hold symbol, and
  // get must answer read_back. Value and read_back are separate because they can differ: slew rate
  // 7 is stored as SLEW_RATE_FASTEST and reads back as 3.
  struct ROW {
    const char* what;
    CDB_ATOM_NODE* atom;
    std::function<void(int)> set;
    std::function<int()> get;
    const char* param;
    int value;
    const char* symbol;  // "" when nothing is written
    int read_back;
  };
  // The lambdas refer to obuf and ibuf directly, while the atom column says where the raw
  // parameter is checked, so both must name the same buffer. The row that sets de-emphasis 7
  // depends on the row before it: 5 stored EQUALIZATION_2TAPS_MEDIUM_CZ, 7 is ignored, and the old
  // symbol and the answer 5 remain. Moving or removing the earlier row breaks it.
  const ROW rows[] = {
      {"slew", obuf, [&](int v) { CUT_ATOM_IO::set_slew_rate(obuf, v); }, [&] { return CUT_ATOM_IO::get_slew_rate(obuf); },
       "SLEW_RATE", 1, "SLEW_RATE_MEDIUM", 1},
      {"slew", obuf, [&](int v) { CUT_ATOM_IO::set_slew_rate(obuf, v); }, [&] { return CUT_ATOM_IO::get_slew_rate(obuf); },
       "SLEW_RATE", 7, "SLEW_RATE_FASTEST", 3},
      {"vod", obuf, [&](int v) { CUT_ATOM_IO::set_vod(obuf, v); }, [&] { return CUT_ATOM_IO::get_vod(obuf); }, "VOD", 0,
       "VOD_LOW", 0},
      {"vod", obuf, [&](int v) { CUT_ATOM_IO::set_vod(obuf, v); }, [&] { return CUT_ATOM_IO::get_vod(obuf); }, "VOD", 2,
       "VOD_HIGH", 3},
      {"vod", obuf, [&](int v) { CUT_ATOM_IO::set_vod(obuf, v); }, [&] { return CUT_ATOM_IO::get_vod(obuf); }, "VOD", 4,
       "VOD_MEDIUM", 4},
      {"tx eq", obuf, [&](int v) { CUT_ATOM_IO::set_tx_equalization(obuf, v); },
       [&] { return CUT_ATOM_IO::get_tx_equalization(obuf); }, "EQUALIZATION", 2, "EQUALIZATION_MEDIUM", 2},
      {"tx eq", obuf, [&](int v) { CUT_ATOM_IO::set_tx_equalization(obuf, v); },
       [&] { return CUT_ATOM_IO::get_tx_equalization(obuf); }, "EQUALIZATION", 9, "EQUALIZATION_OFF", 0},
      {"deemphasis", obuf, [&](int v) { CUT_ATOM_IO::set_deemphasis(obuf, static_cast<CDB_TX_EQ_CTRL_ENUM>(v)); },
       [&] { return static_cast<int>(CUT_ATOM_IO::get_deemphasis(obuf)); }, "EQUALIZATION", 5,
       "EQUALIZATION_2TAPS_MEDIUM_CZ", 5},
      {"deemphasis: 7 writes nothing", obuf, [&](int v) { CUT_ATOM_IO::set_deemphasis(obuf, static_cast<CDB_TX_EQ_CTRL_ENUM>(v)); },
       [&] { return static_cast<int>(CUT_ATOM_IO::get_deemphasis(obuf)); }, "EQUALIZATION", 7,
       "EQUALIZATION_2TAPS_MEDIUM_CZ", 5},
      {"schmitt", ibuf, [&](int v) { CUT_ATOM_IO::set_schmitt_trigger(ibuf, v); },
       [&] { return int(CUT_ATOM_IO::get_schmitt_trigger(ibuf)); }, "SCHMITT_TRIGGER", 1, "SCHMITT_TRIGGER_ON", 1},
      {"weak pull-down", ibuf, [&](int v) { CUT_ATOM_IO::set_weak_pull_down(ibuf, v); },
       [&] { return int(CUT_ATOM_IO::get_weak_pull_down(ibuf)); }, "WEAK_PULL_DOWN", 0, "WEAK_PULL_DOWN_OFF", 0},
      {"open drain", obuf, [&](int v) { CUT_ATOM_IO::set_open_drain(obuf, v); },
       [&] { return int(CUT_ATOM_IO::get_open_drain(obuf)); }, "OPEN_DRAIN", 1, "OPEN_DRAIN_ON", 1},
      {"rzq", ibuf, [&](int v) { CUT_ATOM_IO::set_rzq_id(ibuf, SYM::use(v ? "RZQ_ID_RZQ1" : "RZQ_ID_RZQ0")); },
       [&] { return CUT_ATOM_IO::get_rzq_id(ibuf); }, "RZQ_ID", 1, "RZQ_ID_RZQ1", 1},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.what) + " " + std::to_string(row.value));
    row.set(row.value);
    // Checks the stored symbol before the getter. A setter and getter that share the same wrong
    // mapping would agree with each other, and only the raw symbol would show it.
    EXPECT_EQ(param(row.atom, row.param), row.symbol);
    EXPECT_EQ(row.get(), row.read_back);
  }
  // An unlisted symbol: transmit equalization reads -1, de-emphasis 0, slew rate -1.
  obuf->cast_to_dynamic()->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("EQUALIZATION"), SYM::use("EQUALIZATION_HIGH"));
  // Transmit equalization and de-emphasis share the EQUALIZATION parameter but recognise different
  // symbols. With EQUALIZATION_HIGH stored, the first reads 3 while the second finds none of its
  // own symbols and answers 0.
  EXPECT_EQ(CUT_ATOM_IO::get_deemphasis(obuf), 0) << "a transmit-equalization value is no de-emphasis";
  EXPECT_EQ(CUT_ATOM_IO::get_tx_equalization(obuf), 3);
  obuf->cast_to_dynamic()->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("EQUALIZATION"), SYM::use("X"));
  EXPECT_EQ(CUT_ATOM_IO::get_tx_equalization(obuf), -1);
  // Receive equalization passes the symbol through.
  CUT_ATOM_IO::set_rx_equalization(ibuf, SYM::use("EQUALIZATION_ANY"));
  EXPECT_STREQ(CUT_ATOM_IO::get_rx_equalization(ibuf).cname(), "EQUALIZATION_ANY");
  // Dynamic form on an input buffer: no slew rate, no VOD.
  CUT_ATOM_IO::set_slew_rate(ibuf, 2);
  // The set call comes first, so -1 shows that the write left nothing the getter can read, and not
  // merely that the setting was never touched.
  EXPECT_EQ(CUT_ATOM_IO::get_slew_rate(ibuf), -1);
  EXPECT_EQ(CUT_ATOM_IO::get_vod(ibuf), -1);
  // RZQ cycles: the parameter name follows the pin index and label.
  CUT_ATOM_IO::set_rzq_cycle(ibuf, 3, "L", "CYCLE1");
  // The name is built from the arguments: index 3 and label L give PIN3_L_RZQ_CYCLE, and the
  // stored symbol repeats that name before the cycle, giving PIN3_L_RZQ_CYCLE_CYCLE1. The getter
  // turns this back into 1.
  EXPECT_EQ(param(ibuf, "PIN3_L_RZQ_CYCLE"), "PIN3_L_RZQ_CYCLE_CYCLE1");
  EXPECT_EQ(CUT_ATOM_IO::get_rzq_cycle(ibuf, 3, "L"), 1);
  CUT_ATOM_IO::set_rzq_cycle(ibuf, 3, "L", "CYCLE7");
  // Two ways to get -1: a stored cycle the getter does not list (CYCLE7), and, on the next line,
  // pin index 4, whose parameter was never written.
  EXPECT_EQ(CUT_ATOM_IO::get_rzq_cycle(ibuf, 3, "L"), -1);
  EXPECT_EQ(CUT_ATOM_IO::get_rzq_cycle(ibuf, 4, "L"), -1);
}

// Same settings on attribute-form atoms, where values live in the family's attribute store.
// Defaults have to be read before the first write, and the pad must already be wired to its output
// buffer, because several calls on the pad are answered from that buffer.
TEST(CutAtomIoElectrical, AttributeFormAndDefaults) {
  // Declared before the utility object and the cells. Locals are destroyed in reverse order, so
  // the family stays in scope until both are gone.
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, pad);
  CDB_ATOM_NODE* lone_pad = c.pad("lone");

  // Defaults of settings never written.
  EXPECT_EQ(CUT_ATOM_IO::get_vod(obuf), -1);
  // The answer for a setting never written differs by setting: transmit equalization reads 0,
  // which is also its off value, while VOD reads -1.
  EXPECT_EQ(CUT_ATOM_IO::get_tx_equalization(obuf), 0);
  EXPECT_EQ(io->get_output_duty_cycle(pad), DEV_OUTPUT_DUTY_CYCLE_DEFAULT);
  EXPECT_EQ(io->get_output_duty_cycle_delay(pad), 0);
  EXPECT_FALSE(io->get_user_output_duty_cycle(pad));
  EXPECT_FALSE(CUT_ATOM_IO::get_open_drain(lone_pad)) << "a pad without output buffer";
  // Never written on a buffer of the attribute form: reported, and read as none.
  expect_row([&] { return std::to_string(CUT_ATOM_IO::get_slew_rate(obuf)); }, "-1",
             "it holds no valid CGA_INT_SLEW_RATE: read as -1 (no setting)");
  // The question goes to the pad, but the report names obuf, because open drain is held by the
  // output buffer. Whoever reads the message is pointed at the atom that lacks the value.
  expect_row([&] { return std::to_string(CUT_ATOM_IO::get_open_drain(pad)); }, "0",
             "\"obuf\" of type \"CDB_ATOM_DRAVON_IO_OBUF_ENUM\" cannot be handled: it holds no valid "
             "CGA_BOOL_OPEN_DRAIN: read as off");

  // Written through the pad, read on the buffer.
  CUT_ATOM_IO::set_slew_rate(obuf, 2);
  EXPECT_EQ(CUT_ATOM_IO::get_slew_rate(obuf), 2);
  CUT_ATOM_IO::set_open_drain(pad, true);
  // The pad was given the value and the buffer is asked, which shows that both calls end at the
  // same atom.
  EXPECT_TRUE(CUT_ATOM_IO::get_open_drain(obuf));
  CUT_ATOM_IO::set_deemphasis(obuf, static_cast<CDB_TX_EQ_CTRL_ENUM>(3));
  EXPECT_EQ(CUT_ATOM_IO::get_deemphasis(obuf), 3);
  io->set_output_duty_cycle(pad, static_cast<DEV_OUTPUT_DUTY_CYCLE_ENUM>(4));
  EXPECT_EQ(io->get_output_duty_cycle(pad), DEV_OUTPUT_DUTY_CYCLE_DEFAULT) << "the getter reads nothing";
  // The duty cycle getter answers the default even after 4 was set, so the write is confirmed by
  // reading the attribute straight from the output buffer. Starting held at 0 keeps an unwritten
  // result from passing as 4.
  int held = 0;
  EXPECT_TRUE(family.get()->get_enum_data(obuf, CGA_ENUM_OUTPUT_DUTY_CYCLE, &held));
  EXPECT_EQ(held, 4);
  io->set_output_duty_cycle_delay(pad, 12);
  EXPECT_EQ(io->get_output_duty_cycle_delay(pad), 12);
  io->set_user_output_duty_cycle(pad, true);
  EXPECT_TRUE(io->get_user_output_duty_cycle(pad));
  io->set_output_duty_cycle_delay(lone_pad, 5);  // no output buffer: nothing to write
  // The answer is the same 0 as for a delay never written, so the 5 was dropped and not kept on
  // the pad.
  EXPECT_EQ(io->get_output_duty_cycle_delay(lone_pad), 0);

  // Old-style IO carries open drain as atom flag 22.
  CDB_ATOM_NODE* old_pin = c.b().netlist().create_dynamic(dynamic_type("cut_io_test_old_pin", {CDB_KIND_PIN}), "old", {}, {});
  // Read once before the write, so the later true can only come from set_open_drain.
  EXPECT_FALSE(CUT_ATOM_IO::get_open_drain(old_pin));
  CUT_ATOM_IO::set_open_drain(old_pin, true);
  EXPECT_TRUE(CUT_ATOM_IO::get_open_drain(old_pin));
  // Tests the flag itself. The getter and setter could agree on some other bit and still pass the
  // round trip above.
  EXPECT_TRUE(old_pin->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(22)));
}

// Null atoms stop at an internal error naming the condition, never at a null dereference.
TEST(CutAtomIoElectrical, NullAtomsAreInternalErrors) {
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  // Static and object calls together, grouped because they all stop at a condition whose text is
  // just atom. A call whose check is worded differently belongs below with its own expected text.
  const std::function<void()> calls[] = {
      [] { CUT_ATOM_IO::get_open_drain(nullptr); },
      [] { CUT_ATOM_IO::set_open_drain(nullptr, true); },
      [] { CUT_ATOM_IO::get_slew_rate(nullptr); },
      [] { CUT_ATOM_IO::get_rzq_cycle(nullptr, 0, "L"); },
      [&] { io->set_output_duty_cycle(nullptr, DEV_OUTPUT_DUTY_CYCLE_DEFAULT); },
      [&] { io->get_user_output_duty_cycle(nullptr); },
      [&] { io->set_user_output_duty_cycle(nullptr, true); },
  };
  // internal_error_of returns the text of the failed condition, and an empty string when the call
  // runs through. The comparison is on the exact text, so renaming the checked parameter in the
  // code under test changes the result here.
  for (const auto& call : calls) EXPECT_EQ(internal_error_of(call), "atom");
  // The delay accessors check a parameter called pad, so the same null argument yields a different
  // text from the calls in the table.
  EXPECT_EQ(internal_error_of([&] { io->get_output_duty_cycle_delay(nullptr); }), "pad");
  EXPECT_EQ(internal_error_of([&] { io->set_output_duty_cycle_delay(nullptr, 1); }), "pad");
  IO_CELLS c;
  CDB_ATOM_NODE* ibuf = c.ibuf("ib");
  // From here the atoms are not null but of the wrong kind. Each accessor names the kind it needs:
  // de-emphasis an output buffer, the Schmitt trigger an input buffer, the duty cycle delay a pad.
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_deemphasis(ibuf); }), "atom->is_io_obuf()");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_schmitt_trigger(c.obuf("ob")); }), "atom->is_io_ibuf()");
  EXPECT_EQ(internal_error_of([&] { io->get_output_duty_cycle_delay(ibuf); }), "pad->is_io_pad()");
}

// Follows where pad settings are kept. In the dynamic form bus hold and weak pull-up belong to the
// input buffer, and in the attribute form a write through the pad reaches both buffers. The
// complement and reservation checks then reuse the attribute-form pad, which by that point has
// both buffers.
TEST(CutAtomIoObject, BusHoldWeakPullUpAndComplementPads) {
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  IO_CELLS c;
  // A pure dynamic pad with only an output buffer: bus hold reads false and writes nothing.
  CDB_ATOM_NODE* dpad = c.pad("dpad", true);
  CDB_ATOM_NODE* dobuf = c.obuf("dobuf", true);
  c.obuf_to_pad(dobuf, dpad);
  EXPECT_FALSE(io->get_bus_hold(dpad));
  io->set_bus_hold(dpad, true);
  // Looks at the output buffer directly. The getter would answer false here either way, so only
  // the missing parameter shows that set_bus_hold wrote nothing.
  EXPECT_TRUE(dobuf->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("BUS_HOLD")).is_null());
  // With an input buffer the parameters live there.
  CDB_ATOM_NODE* dibuf = c.ibuf("dibuf", true);
  c.pad_to_ibuf(dpad, dibuf);
  // The same call on the same pad as before now takes effect, the only difference being the input
  // buffer wired in between.
  io->set_bus_hold(dpad, true);
  EXPECT_TRUE(io->get_bus_hold(dpad));
  io->set_weak_pull_up(dpad, true);
  EXPECT_TRUE(io->get_weak_pull_up(dpad));
  // Confirms the place as well as the value: the parameter is on the input buffer, not on the pad
  // that was passed.
  EXPECT_EQ(param(dibuf, "WEAK_PULL_UP"), "WEAK_PULL_UP_ON");

  // The attribute form writes both buffers.
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.pad_to_ibuf(pad, ibuf);
  c.obuf_to_pad(obuf, pad);
  io->set_bus_hold(pad, true);
  // One write through the pad, then a read from each buffer in turn, so a setter that reached only
  // one of them would fail.
  EXPECT_TRUE(io->get_bus_hold(obuf));
  EXPECT_TRUE(io->get_bus_hold(ibuf));
  EXPECT_EQ(internal_error_of([&] { io->get_bus_hold(c.lut("l")); }), "get_bus_hold() must be called on PAD/IBUF/OBUF atom");

  // No complement is an answer: unset (-1), and an id that names no atom.
  CDB_ATOM_NODE* other = c.pad("other");
  // A stored -1 counts as a valid value meaning no complement. That differs from holding no value
  // at all, which is the case checked on the other pad below and is reported as an error.
  ASSERT_TRUE(family.get()->set_int_data(pad, CGA_INT_COMPLEMENT_IO, -1));
  EXPECT_EQ(io->get_complement_io(pad), nullptr);
  // The id only has to be larger than any atom id in this small netlist, so that the lookup finds
  // nothing and the getter answers null.
  ASSERT_TRUE(family.get()->set_int_data(pad, CGA_INT_COMPLEMENT_IO, 100000));
  EXPECT_EQ(io->get_complement_io(pad), nullptr);
  io->set_complement_io(pad, other);
  // The link goes one way. Setting the complement of pad leaves other without the attribute, and
  // the next check relies on this when it expects a report for other.
  EXPECT_EQ(io->get_complement_io(pad), other);
  expect_row([&] { return std::to_string(io->get_complement_io(other) == nullptr); }, "1",
             "\"other\" of type \"CDB_ATOM_DRAVON_IO_PAD_ENUM\" cannot be handled: it holds no valid "
             "CGA_INT_COMPLEMENT_IO: read as no complement");

  // Reserved pins, DQ flags, transceiver legs.
  io->set_io_reserved_pin(pad);
  EXPECT_TRUE(io->is_io_reserved_pin(pad));
  // set_io_reserved_pin was called without a kind, and this shows which one it stores: the pad
  // then answers to kind 2.
  EXPECT_TRUE(io->is_io_reserved_pin_type(pad, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2)));
  io->set_dq(pad, true);
  EXPECT_TRUE(io->is_dq(pad));
  // Both marks are written, one true and one false, so both are held and is_hssi_pin has to answer
  // true from the negative mark alone.
  io->set_hssi_neg(pad, true);
  io->set_hssi_pos(pad, false);
  EXPECT_TRUE(io->is_hssi_pin(pad));
  EXPECT_EQ(internal_error_of([&] { io->is_hssi_pos(obuf); }), "is_hssi_pos() is called on non PAD atom");
}

// The group id comes from an assignment in the name tree, not from an attribute of the atom. The
// pad's name links the two, so each name made in the namespace must match a pad's name exactly.
TEST(CutAtomIoObject, OutputEnableGroupOfAPin) {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  // The utility object takes no name manager as an argument here, so the manager is made current
  // for the length of the test. It is declared after mgr and therefore released before mgr is
  // destroyed.
  platform::HDB_SCOPED_CURRENT_NAME_MGR current{&mgr};
  IO_CELLS c;
  CDB_ATOM_NODE* grouped = c.pad("grouped");
  CDB_ATOM_NODE* alone = c.pad("alone");
  platform::test::make_name(ns, "grouped");
  platform::test::make_name(ns, "alone");
  // Assignment values are text, and the getter returns the number: "7" becomes 7. Only one pad
  // gets an assignment, so the other, which has a name but no group, shows the plain -1 answer.
  platform::test::add_assignment(ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "7", "grouped");
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  EXPECT_EQ(io->get_output_enable_group_id(grouped), 7);
  EXPECT_EQ(io->get_output_enable_group_id(alone), -1);
  // A pin whose name the name tree refused (a file's name with a control character) has no instance
  // name: reported, in no group.
  CDB_ATOM_NODE* unnamed = c.pad("bad\x01name");
  {
    // The capture has a block of its own, so it collects only the messages of this one call.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(io->get_output_enable_group_id(unnamed), -1);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    // Must be an assertion that stops the test, because the next line indexes the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no output enable group"), std::string::npos) << errors[0];
  }
  // A LUT is not null, so it passes the first half of the condition and fails the second. The text
  // still contains the whole condition.
  EXPECT_EQ(internal_error_of([&] { io->get_output_enable_group_id(c.lut("l")); }),
            "pad_atom != NULL && pad_atom->is_pin()");
}

// The factory gives the same class for these four families and for both values of the flag, and
// the object remembers the family it was made for. The unsupported entries answer NOT_SUPPORTED in
// each combination.
TEST(CutAtomIoObject, FactoryAndUnsupportedEntries) {
  for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRAVON, DEV_FAMILY_YULDRIN, DEV_FAMILY_ARDEN, DEV_FAMILY_GENERIC}) {
    EXPECT_TRUE(CUT_ATOM_IO::is_available(family));
    for (bool flag : {false, true}) {
      std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, family, flag));
      // Stops the test when the factory returns null or another class, since the lines below
      // dereference the pointer.
      ASSERT_NE(dynamic_cast<CUT_ATOM_CORIEL_IO*>(io.get()), nullptr);
      EXPECT_EQ(io->get_family(), family);
      EXPECT_EQ(io->cut_support_unavailable(), CUT_IO_SUPPORT::NOT_SUPPORTED);
      EXPECT_EQ(io->feature_unsupported_for_family(), CUT_IO_SUPPORT::NOT_SUPPORTED);
      // Starts as true so that a call which cleared the output would be noticed. The atom argument
      // may be null here because the entry answers without needing one.
      bool level = true;
      EXPECT_EQ(io->get_output_powers_up(nullptr, &level), CUT_IO_SUPPORT::NOT_SUPPORTED);
      EXPECT_TRUE(level) << "untouched";
    }
  }
}

}  // namespace

namespace {

// What a tool asks before it reads an attribute agrees with the getter itself: for every attribute,
// on every shape of IO cell (lone pad, pad with either or both buffers, attribute and dynamic form),
// through the pad and through each buffer, with the value held on every atom of the cell and with
// none, the getter answers; it reports exactly when get_missing_attribute names the attribute, once,
// naming it, and then answers the attribute's "none".
TEST(CutAtomIoAttributes, GetterReportsWhatMissingAttributeNames) {
  using ATTRIBUTE = CUT_ATOM_IO::ATTRIBUTE;
  // Each row runs over 16 cells: two forms, with or without each buffer, with the value held or
  // not. A row that takes any atom makes 32 reads, a pad-only row 16, and the output-buffer-only
  // row 8.
  platform::CGA_SCOPED_FAMILY family(52);
  const CGA_INTERFACE* cga = family.get();
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  // Says which atoms a getter accepts. is_hssi_pos on a buffer, for example, stops at an internal
  // error, and this test expects none, so such pairs are skipped.
  enum TAKES { ANY_CELL_ATOM, PAD_ONLY, OBUF_ONLY };
  struct ROW {
    ATTRIBUTE attribute;
    const char* name;
    TAKES takes;
    std::function<void(CDB_ATOM_NODE*)> give;  // writes a value to the atom's store
    std::function<std::string(const CDB_ATOM_NODE*)> read;
    // Compared as text. For COMPLEMENT_IO it is "1", because that row's reader asks whether the
    // answer is null.
    std::string none;  // the answer without a value
  };
  // The returned lambda must return void, since ASSERT_TRUE leaves a function with a plain return.
  // A failure therefore ends only the lambda, is recorded, and the calling loop goes on.
  const auto give_bool = [cga](CGA_BOOL_DATA_ENUM id) {
    return [cga, id](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_bool_data(a, id, true)); };
  };
  // Puts bool, int and enum answers into one comparable form. A bool is promoted to int, so true
  // becomes "1" and false "0".
  const auto text = [](auto value) { return std::to_string(value); };
  // The check after the table compares its 13 rows with the numeric value of PM_TERM_SEL, so an
  // attribute added ahead of that one needs a row here. COMPLEMENT_IO is given -1, a held value
  // that still means no complement: its answer is "1" with or without the value, and only the
  // report tells the two apart.
  const ROW rows[] = {
      {ATTRIBUTE::IO_RESERVED_TYPE, "CGA_ENUM_IO_RESERVED_TYPE", ANY_CELL_ATOM,
       [cga](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_enum_data(a, CGA_ENUM_IO_RESERVED_TYPE, 2)); },
       [&](const CDB_ATOM_NODE* a) { return text(io->is_io_reserved_pin(a)); }, "0"},
      {ATTRIBUTE::BUS_HOLD, "CGA_BOOL_BUS_HOLD", ANY_CELL_ATOM, give_bool(CGA_BOOL_BUS_HOLD),
       [&](const CDB_ATOM_NODE* a) { return text(io->get_bus_hold(a)); }, "0"},
      {ATTRIBUTE::WEAK_PULL_UP, "CGA_BOOL_WEAK_PULL_UP", ANY_CELL_ATOM, give_bool(CGA_BOOL_WEAK_PULL_UP),
       [&](const CDB_ATOM_NODE* a) { return text(io->get_weak_pull_up(a)); }, "0"},
      {ATTRIBUTE::HSSI_POS, "CGA_BOOL_HSSI_POS", PAD_ONLY, give_bool(CGA_BOOL_HSSI_POS),
       [&](const CDB_ATOM_NODE* a) { return text(io->is_hssi_pos(a)); }, "0"},
      {ATTRIBUTE::HSSI_NEG, "CGA_BOOL_HSSI_NEG", PAD_ONLY, give_bool(CGA_BOOL_HSSI_NEG),
       [&](const CDB_ATOM_NODE* a) { return text(io->is_hssi_neg(a)); }, "0"},
      {ATTRIBUTE::COMPLEMENT_IO, "CGA_INT_COMPLEMENT_IO", ANY_CELL_ATOM,
       [cga](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_int_data(a, CGA_INT_COMPLEMENT_IO, -1)); },
       [&](const CDB_ATOM_NODE* a) { return text(io->get_complement_io(a) == nullptr); }, "1"},
      {ATTRIBUTE::PLL_COMPENSATED, "CGA_BOOL_PLL_COMPENSATED", ANY_CELL_ATOM,
       give_bool(CGA_BOOL_PLL_COMPENSATED), [&](const CDB_ATOM_NODE* a) { return text(io->is_pll_compensated(a)); },
       "0"},
      {ATTRIBUTE::IS_DQ, "CGA_BOOL_IS_DQ", ANY_CELL_ATOM, give_bool(CGA_BOOL_IS_DQ),
       [&](const CDB_ATOM_NODE* a) { return text(io->is_dq(a)); }, "0"},
      {ATTRIBUTE::IS_DQS, "CGA_BOOL_IS_DQS", ANY_CELL_ATOM, give_bool(CGA_BOOL_IS_DQS),
       [&](const CDB_ATOM_NODE* a) { return text(io->is_dqs(a)); }, "0"},
      {ATTRIBUTE::SLEW_RATE, "CGA_INT_SLEW_RATE", ANY_CELL_ATOM,
       [cga](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_int_data(a, CGA_INT_SLEW_RATE, 2)); },
       [&](const CDB_ATOM_NODE* a) { return text(CUT_ATOM_IO::get_slew_rate(a)); }, "-1"},
      {ATTRIBUTE::OPEN_DRAIN, "CGA_BOOL_OPEN_DRAIN", ANY_CELL_ATOM, give_bool(CGA_BOOL_OPEN_DRAIN),
       [&](const CDB_ATOM_NODE* a) { return text(CUT_ATOM_IO::get_open_drain(a)); }, "0"},
      {ATTRIBUTE::DE_EMPHASIS, "CGA_ENUM_DE_EMPHASIS", OBUF_ONLY,
       [cga](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_enum_data(a, CGA_ENUM_DE_EMPHASIS, 3)); },
       [&](const CDB_ATOM_NODE* a) { return text(CUT_ATOM_IO::get_deemphasis(a)); }, "0"},
      {ATTRIBUTE::IO_STANDARD, "CGA_ENUM_IO_STANDARD", PAD_ONLY,
       [cga](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_enum_data(a, CGA_ENUM_IO_STANDARD, 3)); },
       [&](const CDB_ATOM_NODE* a) { return text(io->get_io_standard(a)); }, text(DEV_IO_STANDARD_INVALID)},
  };
  // Every attribute of an IO cell in the catalogue's list is in the table, in its order (the PMA's
  // termination select, the last, has its own table).
  ASSERT_EQ(std::size(rows), static_cast<size_t>(ATTRIBUTE::PM_TERM_SEL));
  int reported = 0;
  for (const ROW& row : rows) {
    for (const bool dynamic : {false, true}) {
      for (const bool with_ibuf : {false, true}) {
        for (const bool with_obuf : {false, true}) {
          for (const bool held : {false, true}) {
            // Built anew for each combination, so a value given in a held pass cannot show up in a
            // later one.
            IO_CELLS c;
            // The pad goes in first. The wiring below takes front() as the pad and back() as the
            // buffer just added, so a buffer has to be wired before the next one is pushed.
            std::vector<CDB_ATOM_NODE*> cell{c.pad("pad", dynamic)};
            if (with_ibuf) {
              cell.push_back(c.ibuf("ibuf", dynamic));
              c.pad_to_ibuf(cell.front(), cell.back());
            }
            if (with_obuf) {
              cell.push_back(c.obuf("obuf", dynamic));
              c.obuf_to_pad(cell.back(), cell.front());
            }
            if (held) {
              // The value goes on each atom of the cell because the attributes live in different
              // places, some on the pad and some on a buffer. The test need not know which atom a
              // given getter consults.
              for (CDB_ATOM_NODE* atom : cell) row.give(atom);
            }
            for (const CDB_ATOM_NODE* atom : cell) {
              if ((row.takes == PAD_ONLY && !atom->is_io_pad()) ||
                  (row.takes == OBUF_ONLY && !atom->is_io_obuf()))
                continue;
              SCOPED_TRACE(std::string(row.name) + (dynamic ? " dynamic" : "") + (with_ibuf ? " ibuf" : "") +
                           (with_obuf ? " obuf" : "") + (held ? " held" : "") + " read on " +
                           cdb_atom_type_name(atom->get_atom_type()));
              // Asked before the capture starts, so that the errors counted below come from the
              // getter alone.
              const std::string missing = CUT_ATOM_IO::get_missing_attribute(atom, {row.attribute});
              platform::MSG_CAPTURE capture;
              std::string answer;
              EXPECT_EQ(internal_error_of([&] { answer = row.read(atom); }), "");
              const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
              ASSERT_EQ(errors.size(), missing.empty() ? 0U : 1U) << "missing \"" << missing << "\"";
              // Where nothing is missing, only the silence of the getter is checked here. The held
              // answers themselves are compared in the next test.
              if (missing.empty()) continue;
              EXPECT_EQ(missing, row.name);
              EXPECT_NE(errors.front().find(row.name), std::string::npos) << errors.front();
              EXPECT_EQ(answer, row.none);
              ++reported;
            }
          }
        }
      }
    }
  }
  // The table reaches both answers: values the getters need and cannot find are there to be asked.
  EXPECT_GT(reported, 0);
}

// Each getter on the atom it reads (a pad, its input or output buffer, a transmit PMA behind the
// pad), with the attribute held and without: the value held, or the reported atom and the answer
// for "none". The reads through the pad name the buffer that lacks the value.
TEST(CutAtomIoAttributes, GettersAnswerWithAndWithoutTheirAttribute) {
  platform::CGA_SCOPED_FAMILY family(52);
  CGA_INTERFACE* cga = family.get();
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  // Holds the shapes the getters tell apart: a pad with both buffers and a transmit PMA, a pad
  // with an output buffer only, and a pad with none. Members are initialised in declaration order,
  // so c must stay first, and the constructor body then wires atoms that already exist.
  struct CELL {
    IO_CELLS c;
    // The pad and ibuf must be created one after the other: the get_complement_io row stores the
    // pad's id plus one and expects to get ibuf back.
    CDB_ATOM_NODE* pad = c.pad("pad");
    CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
    CDB_ATOM_NODE* obuf = c.obuf("obuf");
    CDB_ATOM_NODE* out_pad = c.pad("out_pad");  // an output buffer only
    CDB_ATOM_NODE* out_obuf = c.obuf("out_obuf");
    CDB_ATOM_NODE* lone = c.pad("lone");  // no buffer at all
    CDB_ATOM_NODE* tx = c.b().atom(CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, "tx", {}, {{oport(4811), 0}});
    CELL() {
      c.pad_to_ibuf(pad, ibuf);
      c.obuf_to_pad(obuf, pad);
      c.obuf_to_pad(out_obuf, out_pad);
      // Uses the output port declared for tx when it was created. This connection is what lets a
      // query that starts at the pad reach the PMA.
      c.wire(tx, 4811, obuf, 9);
    }
    CDB_ATOM_NODE* named(const std::string& name) { return c.b().netlist().find_atom_by_path(name); }
  };
  const auto text = [](auto value) { return std::to_string(value); };
  struct ROW {
    const char* getter;
    // Looked up by name in the cell, so it has to match a name given in CELL. It is often not the
    // atom passed to the getter: get_open_drain is asked on pad while its value is held by obuf.
    const char* holder;  // the atom the value is read from
    std::function<void(CGA_INTERFACE*, CDB_ATOM_NODE*)> give;
    std::function<std::string(const CELL&)> read;
    std::string held;  // the answer with the value given
    std::string none;  // the answer without
    // Matched as part of the message, so a row may give a prefix. is_hssi_pin uses CGA_BOOL_HSSI_
    // because the report can be about either mark.
    std::string why;   // what the report says then
    // Set for the pad without buffers: the value is put on the pad itself, the getter looks only
    // at buffers, and so it answers "0" and reports in both passes.
    bool always = false;  // reported with the value too (it is not where the getter reads)
  };
  const auto give_bool = [](CGA_BOOL_DATA_ENUM id) {
    return [id](CGA_INTERFACE* cga, CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_bool_data(a, id, true)); };
  };
  const auto give_enum = [](CGA_ENUM_DATA_ENUM id, int value) {
    return [id, value](CGA_INTERFACE* cga, CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_enum_data(a, id, value)); };
  };
  // The answer without a value is not always "0". Asked whether the reservation kind is none, a
  // pad holding kind 2 answers "0", while a pad holding nothing reads as not reserved and answers
  // "1".
  const ROW rows[] = {
      {"is_io_reserved_pin", "pad", give_enum(CGA_ENUM_IO_RESERVED_TYPE, 2),
       [&](const CELL& k) { return text(io->is_io_reserved_pin(k.pad)); }, "1", "0",
       "it holds no valid CGA_ENUM_IO_RESERVED_TYPE: read as not reserved"},
      {"is_io_reserved_pin_type none", "pad", give_enum(CGA_ENUM_IO_RESERVED_TYPE, 2),
       [&](const CELL& k) { return text(io->is_io_reserved_pin_type(k.pad, CDB_IO_RESERVED_TYPE_NONE)); }, "0", "1",
       "it holds no valid CGA_ENUM_IO_RESERVED_TYPE: read as not reserved"},
      {"is_programming_io_atom", "pad", give_enum(CGA_ENUM_IO_RESERVED_TYPE, 2),
       [&](const CELL& k) { return text(io->is_programming_io_atom(k.pad)); }, "1", "0",
       "it holds no valid CGA_ENUM_IO_RESERVED_TYPE: read as not reserved"},
      {"get_bus_hold of a pad", "ibuf", give_bool(CGA_BOOL_BUS_HOLD),
       [&](const CELL& k) { return text(io->get_bus_hold(k.pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_BUS_HOLD: read as off"},
      {"get_bus_hold of an input buffer", "ibuf", give_bool(CGA_BOOL_BUS_HOLD),
       [&](const CELL& k) { return text(io->get_bus_hold(k.ibuf)); }, "1", "0",
       "it holds no valid CGA_BOOL_BUS_HOLD: read as off"},
      {"get_bus_hold of an output-only pad", "out_obuf", give_bool(CGA_BOOL_BUS_HOLD),
       [&](const CELL& k) { return text(io->get_bus_hold(k.out_pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_BUS_HOLD: read as off"},
      {"get_bus_hold of a pad without buffers", "lone", give_bool(CGA_BOOL_BUS_HOLD),
       [&](const CELL& k) { return text(io->get_bus_hold(k.lone)); }, "0", "0",
       "it has no input or output buffer to hold CGA_BOOL_BUS_HOLD: read as off", true},
      {"get_weak_pull_up", "ibuf", give_bool(CGA_BOOL_WEAK_PULL_UP),
       [&](const CELL& k) { return text(io->get_weak_pull_up(k.ibuf)); }, "1", "0",
       "it holds no valid CGA_BOOL_WEAK_PULL_UP: read as off"},
      {"is_hssi_pos", "pad", give_bool(CGA_BOOL_HSSI_POS),
       [&](const CELL& k) { return text(io->is_hssi_pos(k.pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_HSSI_POS: read as false"},
      {"is_hssi_neg", "pad", give_bool(CGA_BOOL_HSSI_NEG),
       [&](const CELL& k) { return text(io->is_hssi_neg(k.pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_HSSI_NEG: read as false"},
      {"is_hssi_pin", "pad", give_bool(CGA_BOOL_HSSI_POS),
       [&](const CELL& k) { return text(io->is_hssi_pin(k.pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_HSSI_"},
      {"get_complement_io", "pad",
       [](CGA_INTERFACE* cga, CDB_ATOM_NODE* a) {
         ASSERT_TRUE(cga->set_int_data(a, CGA_INT_COMPLEMENT_IO, static_cast<int>(a->get_id()) + 1));
       },
       [&](const CELL& k) {
         const CDB_ATOM_NODE* other = io->get_complement_io(k.pad);
         return other == nullptr ? std::string("none") : other->get_string_hpath();
       },
       "ibuf", "none", "it holds no valid CGA_INT_COMPLEMENT_IO: read as no complement"},
      {"is_pll_compensated", "pad", give_bool(CGA_BOOL_PLL_COMPENSATED),
       [&](const CELL& k) { return text(io->is_pll_compensated(k.pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_PLL_COMPENSATED: read as false"},
      {"is_dq", "pad", give_bool(CGA_BOOL_IS_DQ), [&](const CELL& k) { return text(io->is_dq(k.pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_IS_DQ: read as false"},
      {"is_dqs", "pad", give_bool(CGA_BOOL_IS_DQS), [&](const CELL& k) { return text(io->is_dqs(k.pad)); }, "1",
       "0", "it holds no valid CGA_BOOL_IS_DQS: read as false"},
      {"get_slew_rate", "obuf",
       [](CGA_INTERFACE* cga, CDB_ATOM_NODE* a) { ASSERT_TRUE(cga->set_int_data(a, CGA_INT_SLEW_RATE, 2)); },
       [&](const CELL& k) { return text(CUT_ATOM_IO::get_slew_rate(k.obuf)); }, "2", "-1",
       "it holds no valid CGA_INT_SLEW_RATE: read as -1 (no setting)"},
      {"get_open_drain of a pad", "obuf", give_bool(CGA_BOOL_OPEN_DRAIN),
       [&](const CELL& k) { return text(CUT_ATOM_IO::get_open_drain(k.pad)); }, "1", "0",
       "it holds no valid CGA_BOOL_OPEN_DRAIN: read as off"},
      {"get_deemphasis", "obuf", give_enum(CGA_ENUM_DE_EMPHASIS, 3),
       [&](const CELL& k) { return text(CUT_ATOM_IO::get_deemphasis(k.obuf)); }, "3", "0",
       "it holds no valid CGA_ENUM_DE_EMPHASIS: read as off"},
      {"get_io_standard", "pad", give_enum(CGA_ENUM_IO_STANDARD, 3),
       [&](const CELL& k) { return text(io->get_io_standard(k.pad)); }, "3", text(DEV_IO_STANDARD_INVALID),
       "it holds no valid CGA_ENUM_IO_STANDARD: read as no standard"},
      {"get_hssi_pma_oct_setting of a transmit PMA", "tx", give_enum(CGA_ENUM_PM_TERM_SEL, 2),
       [&](const CELL& k) { return text(CUT_ATOM_IO::get_hssi_pma_oct_setting(k.tx)); }, "33",
       text(DEV_OCT_IMPEDANCE_MATCHING_INVALID),
       "it holds no valid CGA_ENUM_PM_TERM_SEL: read as termination not known"},
      {"get_hssi_tx_pma_oct_setting_from_pad", "tx", give_enum(CGA_ENUM_PM_TERM_SEL, 4),
       [&](const CELL& k) {
         // Starts at MAX so that an untouched output can be recognised. When the select is missing
         // the call returns false and the text is "0 " followed by MAX, which shows that oct was
         // left alone.
         DEV_OCT_IMPEDANCE_MATCHING_ENUM oct = DEV_OCT_IMPEDANCE_MATCHING_MAX;
         const bool known = CUT_ATOM_IO::get_hssi_tx_pma_oct_setting_from_pad(k.pad, oct);
         return text(known) + " " + text(oct);
       },
       "1 1", "0 " + text(DEV_OCT_IMPEDANCE_MATCHING_MAX),
       "it holds no valid CGA_ENUM_PM_TERM_SEL: read as termination not known"},
  };
  for (const ROW& row : rows) {
    for (const bool held : {true, false}) {
      SCOPED_TRACE(std::string(row.getter) + (held ? " held" : " missing"));
      // A new cell for each pass keeps the value given in the held pass out of the missing pass.
      CELL cell;
      CDB_ATOM_NODE* holder = cell.named(row.holder);
      ASSERT_NE(holder, nullptr);
      if (held) row.give(cga, holder);
      platform::MSG_CAPTURE capture;
      std::string answer;
      EXPECT_EQ(internal_error_of([&] { answer = row.read(cell); }), "");
      EXPECT_EQ(answer, held ? row.held : row.none);
      const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
      // A held value must be read in silence. For is_hssi_pin only the positive mark is given, so
      // this also requires that a true positive mark settles the answer without a report about the
      // absent negative one.
      if (held && !row.always) {
        // front() is evaluated only when the expectation fails, which means the vector is not
        // empty at that point.
        EXPECT_TRUE(errors.empty()) << errors.front();
        continue;
      }
      // One report per attribute the getter reads (is_hssi_pin reads both marks), naming the holder.
      ASSERT_FALSE(errors.empty());
      // Two is the limit because of is_hssi_pin, which reports each of its marks when neither is
      // held.
      EXPECT_LE(errors.size(), 2U);
      for (const std::string& error : errors) {
        EXPECT_NE(error.find("Atom \"" + std::string(row.holder) + "\" of type"), std::string::npos) << error;
        EXPECT_NE(error.find(row.why), std::string::npos) << error;
      }
    }
  }
}

// One call reads an attribute once: a getter that reads another reports its atom once, and so does
// the drive-strength setup, which compares the reservation with several kinds.
TEST(CutAtomIoAttributes, OneReportPerCall) {
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  c.pad_to_ibuf(pad, ibuf);
  // Gives the input buffer a load in the core. Without it the pad would have no input path, and
  // has_input_path_to_core could not answer true below.
  c.b().wire(NETLIST_BUILDER::out(ibuf, oport(114), 0), c.lut("core"), DB_DATA_A);
  // Counts the errors reported during one call, and also fails if that call stops at an internal
  // error, since an early stop could make the count look right.
  const auto count = [](const std::function<void()>& run) {
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(internal_error_of(run), "");
    return capture.texts(MSG_TYPE_ERROR).size();
  };
  // Without IS_DQS the pad is no DQS pin: its input reaches the core.
  bool to_core = false;
  EXPECT_EQ(count([&] { to_core = io->has_input_path_to_core(pad); }), 1U);
  EXPECT_TRUE(to_core);
  // Only the number of reports matters for this call, so its answer is discarded.
  EXPECT_EQ(count([&] { (void)io->is_delay_chain_applicable(pad, static_cast<CGA_UINT_DATA_ENUM>(446)); }), 1U);
  // Holding the mark changes two things at once: the report disappears, and the answer turns from
  // true to false although the wiring is the same.
  ASSERT_TRUE(family.get()->set_bool_data(pad, CGA_BOOL_IS_DQS, true));
  EXPECT_EQ(count([&] { to_core = io->has_input_path_to_core(pad); }), 0U);
  EXPECT_FALSE(to_core) << "a DQS pin";
}

TEST(CutAtomIoAttributes, MissingAttributeNamesTheFirstOfSeveral) {
  using ATTRIBUTE = CUT_ATOM_IO::ATTRIBUTE;
  platform::CGA_SCOPED_FAMILY family(52);
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* lone = c.pad("lone");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, pad);
  // Both values are false on purpose. Missing means not held, whatever the value, so the first
  // query below finds nothing to name. Open drain is placed on the buffer and asked for through
  // the pad.
  ASSERT_TRUE(family.get()->set_bool_data(pad, CGA_BOOL_IS_DQ, false));
  ASSERT_TRUE(family.get()->set_bool_data(obuf, CGA_BOOL_OPEN_DRAIN, false));
  EXPECT_EQ(CUT_ATOM_IO::get_missing_attribute(pad, {ATTRIBUTE::IS_DQ, ATTRIBUTE::OPEN_DRAIN}), "");
  // IS_DQ is held while IS_DQS and SLEW_RATE are both absent. The answer is the first absent one
  // in the order of the request.
  EXPECT_EQ(
      CUT_ATOM_IO::get_missing_attribute(pad, {ATTRIBUTE::IS_DQ, ATTRIBUTE::IS_DQS, ATTRIBUTE::SLEW_RATE}),
      "CGA_BOOL_IS_DQS");
  EXPECT_EQ(CUT_ATOM_IO::get_missing_attribute(pad, {}), "");
  // A pad without buffers: its bus hold lives on no atom, even one that holds the attribute itself.
  ASSERT_TRUE(family.get()->set_bool_data(lone, CGA_BOOL_BUS_HOLD, true));
  // BUS_HOLD and OPEN_DRAIN differ on a pad without buffers. Bus hold then has nowhere to be read
  // from and is named as missing, while open drain has a definite answer, off, and so nothing is
  // missing.
  EXPECT_EQ(CUT_ATOM_IO::get_missing_attribute(lone, {ATTRIBUTE::BUS_HOLD}), "CGA_BOOL_BUS_HOLD");
  EXPECT_EQ(CUT_ATOM_IO::get_missing_attribute(lone, {ATTRIBUTE::OPEN_DRAIN}), "")
      << "a pad without output buffer is not open drain";
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::get_missing_attribute(nullptr, {ATTRIBUTE::IS_DQ}); }),
            "atom != NULL");
}

// A transmit PMA's termination select: missing, and values the mapping does not have, are named,
// exactly where the getter reports the PMA and answers "not known".
TEST(CutAtomIoAttributes, TransmitTerminationSelectOutsideItsValues) {
  platform::CGA_SCOPED_FAMILY family(52);
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, pad);
  CDB_ATOM_NODE* tx = c.b().atom(CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, "tx", {}, {{oport(4811), 0}});
  c.wire(tx, 4811, obuf, 9);
  // Confirms that the wiring leads from the pad to this PMA before any values are tried on it.
  ASSERT_EQ(CUT_ATOM_IO::get_hssi_tx_pma_from_pad(pad), tx);
  // A lambda and not a stored string, so each use asks again and sees the value written last.
  const auto missing = [&] {
    return CUT_ATOM_IO::get_missing_attribute(tx, {CUT_ATOM_IO::ATTRIBUTE::PM_TERM_SEL});
  };
  EXPECT_EQ(missing(), "CGA_ENUM_PM_TERM_SEL");
  // The mapping covers 0 to 4. The list takes both ends, the neighbours -1 and 5 just outside, and
  // one value far away. The store accepts all of them, so the range is judged only when the value
  // is read.
  for (const int value : {-1, 0, 4, 5, 1000}) {
    ASSERT_TRUE(family.get()->set_enum_data(tx, CGA_ENUM_PM_TERM_SEL, value));
    platform::MSG_CAPTURE capture;
    // Starts at a value other than INVALID, so an INVALID result has to come from the getter.
    DEV_OCT_IMPEDANCE_MATCHING_ENUM oct = DEV_OCT_IMPEDANCE_MATCHING_MAX;
    EXPECT_EQ(internal_error_of([&] { oct = CUT_ATOM_IO::get_hssi_pma_oct_setting(tx); }), "");
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    // These three lines tie the signs together: get_missing_attribute names the select, the getter
    // reports, and the result is INVALID, all for the same values. For 5 all three hold, and for 4
    // none does.
    EXPECT_EQ(missing().empty(), errors.empty()) << value;
    EXPECT_EQ(missing().empty(), value >= 0 && value < 5) << value;
    EXPECT_EQ(oct == DEV_OCT_IMPEDANCE_MATCHING_INVALID, !missing().empty()) << value;
    if (!errors.empty())
      EXPECT_NE(errors.front().find("its CGA_ENUM_PM_TERM_SEL holds " + std::to_string(value) + ","),
                std::string::npos)
          << errors.front();
  }
}

}  // namespace
