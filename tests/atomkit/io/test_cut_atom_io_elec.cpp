// Electrical settings of IO buffers and pads in both forms (dynamic parameters and attributes), with
// their defaults, and the IO utility object's own settings (bus hold, weak pull-up, complement pad,
// reserved pins, the entries that answer "not supported").
#include <gtest/gtest.h>

#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"

namespace {

using namespace cut_io_test;
using SYM = CUT_ATOM_IO::ENUM_SYMBOL;

std::string param(const CDB_ATOM_NODE* atom, const char* name) {
  return atom->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use(name)).cname();
}

TEST(CutAtomIoElectrical, DynamicSettingsTable) {
  IO_CELLS c;
  CDB_ATOM_NODE* obuf = c.obuf("ob", true);
  CDB_ATOM_NODE* ibuf = c.ibuf("ib", true);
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
    EXPECT_EQ(param(row.atom, row.param), row.symbol);
    EXPECT_EQ(row.get(), row.read_back);
  }
  // An unlisted symbol: transmit equalization reads -1, de-emphasis 0, slew rate -1.
  obuf->cast_to_dynamic()->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("EQUALIZATION"), SYM::use("EQUALIZATION_HIGH"));
  EXPECT_EQ(CUT_ATOM_IO::get_deemphasis(obuf), 0) << "a transmit-equalization value is no de-emphasis";
  EXPECT_EQ(CUT_ATOM_IO::get_tx_equalization(obuf), 3);
  obuf->cast_to_dynamic()->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("EQUALIZATION"), SYM::use("X"));
  EXPECT_EQ(CUT_ATOM_IO::get_tx_equalization(obuf), -1);
  // Receive equalization passes the symbol through.
  CUT_ATOM_IO::set_rx_equalization(ibuf, SYM::use("EQUALIZATION_ANY"));
  EXPECT_STREQ(CUT_ATOM_IO::get_rx_equalization(ibuf).cname(), "EQUALIZATION_ANY");
  // Dynamic form on an input buffer: no slew rate, no VOD.
  CUT_ATOM_IO::set_slew_rate(ibuf, 2);
  EXPECT_EQ(CUT_ATOM_IO::get_slew_rate(ibuf), -1);
  EXPECT_EQ(CUT_ATOM_IO::get_vod(ibuf), -1);
  // RZQ cycles: the parameter name follows the pin index and label.
  CUT_ATOM_IO::set_rzq_cycle(ibuf, 3, "L", "CYCLE1");
  EXPECT_EQ(param(ibuf, "PIN3_L_RZQ_CYCLE"), "PIN3_L_RZQ_CYCLE_CYCLE1");
  EXPECT_EQ(CUT_ATOM_IO::get_rzq_cycle(ibuf, 3, "L"), 1);
  CUT_ATOM_IO::set_rzq_cycle(ibuf, 3, "L", "CYCLE7");
  EXPECT_EQ(CUT_ATOM_IO::get_rzq_cycle(ibuf, 3, "L"), -1);
  EXPECT_EQ(CUT_ATOM_IO::get_rzq_cycle(ibuf, 4, "L"), -1);
}

TEST(CutAtomIoElectrical, AttributeFormAndDefaults) {
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  IO_CELLS c;
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.obuf_to_pad(obuf, pad);
  CDB_ATOM_NODE* lone_pad = c.pad("lone");

  // Defaults of settings never written.
  EXPECT_EQ(CUT_ATOM_IO::get_vod(obuf), -1);
  EXPECT_EQ(CUT_ATOM_IO::get_tx_equalization(obuf), 0);
  EXPECT_EQ(io->get_output_duty_cycle(pad), DEV_OUTPUT_DUTY_CYCLE_DEFAULT);
  EXPECT_EQ(io->get_output_duty_cycle_delay(pad), 0);
  EXPECT_FALSE(io->get_user_output_duty_cycle(pad));
  EXPECT_FALSE(CUT_ATOM_IO::get_open_drain(lone_pad)) << "a pad without output buffer";
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_slew_rate(obuf); }),
            "Failed to get the SLEW_RATE property from the given atom through CGA");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_open_drain(pad); }),
            "Failed to retrieve the OPEN_DRAIN property from the given atom through CGA");

  // Written through the pad, read on the buffer.
  CUT_ATOM_IO::set_slew_rate(obuf, 2);
  EXPECT_EQ(CUT_ATOM_IO::get_slew_rate(obuf), 2);
  CUT_ATOM_IO::set_open_drain(pad, true);
  EXPECT_TRUE(CUT_ATOM_IO::get_open_drain(obuf));
  CUT_ATOM_IO::set_deemphasis(obuf, static_cast<CDB_TX_EQ_CTRL_ENUM>(3));
  EXPECT_EQ(CUT_ATOM_IO::get_deemphasis(obuf), 3);
  io->set_output_duty_cycle(pad, static_cast<DEV_OUTPUT_DUTY_CYCLE_ENUM>(4));
  EXPECT_EQ(io->get_output_duty_cycle(pad), DEV_OUTPUT_DUTY_CYCLE_DEFAULT) << "the getter reads nothing";
  int held = 0;
  EXPECT_TRUE(family.get()->get_enum_data(obuf, CGA_ENUM_OUTPUT_DUTY_CYCLE, &held));
  EXPECT_EQ(held, 4);
  io->set_output_duty_cycle_delay(pad, 12);
  EXPECT_EQ(io->get_output_duty_cycle_delay(pad), 12);
  io->set_user_output_duty_cycle(pad, true);
  EXPECT_TRUE(io->get_user_output_duty_cycle(pad));
  io->set_output_duty_cycle_delay(lone_pad, 5);  // no output buffer: nothing to write
  EXPECT_EQ(io->get_output_duty_cycle_delay(lone_pad), 0);

  // Old-style IO carries open drain as atom flag 22.
  CDB_ATOM_NODE* old_pin = c.b().netlist().create_dynamic(dynamic_type("cut_io_test_old_pin", {CDB_KIND_PIN}), "old", {}, {});
  EXPECT_FALSE(CUT_ATOM_IO::get_open_drain(old_pin));
  CUT_ATOM_IO::set_open_drain(old_pin, true);
  EXPECT_TRUE(CUT_ATOM_IO::get_open_drain(old_pin));
  EXPECT_TRUE(old_pin->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(22)));
}

// Null atoms stop at an internal error naming the condition, never at a null dereference.
TEST(CutAtomIoElectrical, NullAtomsAreInternalErrors) {
  platform::CGA_SCOPED_FAMILY family(52);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  const std::function<void()> calls[] = {
      [] { CUT_ATOM_IO::get_open_drain(nullptr); },
      [] { CUT_ATOM_IO::set_open_drain(nullptr, true); },
      [] { CUT_ATOM_IO::get_slew_rate(nullptr); },
      [] { CUT_ATOM_IO::get_rzq_cycle(nullptr, 0, "L"); },
      [&] { io->set_output_duty_cycle(nullptr, DEV_OUTPUT_DUTY_CYCLE_DEFAULT); },
      [&] { io->get_user_output_duty_cycle(nullptr); },
      [&] { io->set_user_output_duty_cycle(nullptr, true); },
  };
  for (const auto& call : calls) EXPECT_EQ(internal_error_of(call), "atom");
  EXPECT_EQ(internal_error_of([&] { io->get_output_duty_cycle_delay(nullptr); }), "pad");
  EXPECT_EQ(internal_error_of([&] { io->set_output_duty_cycle_delay(nullptr, 1); }), "pad");
  IO_CELLS c;
  CDB_ATOM_NODE* ibuf = c.ibuf("ib");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_deemphasis(ibuf); }), "atom->is_io_obuf()");
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::get_schmitt_trigger(c.obuf("ob")); }), "atom->is_io_ibuf()");
  EXPECT_EQ(internal_error_of([&] { io->get_output_duty_cycle_delay(ibuf); }), "pad->is_io_pad()");
}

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
  EXPECT_TRUE(dobuf->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("BUS_HOLD")).is_null());
  // With an input buffer the parameters live there.
  CDB_ATOM_NODE* dibuf = c.ibuf("dibuf", true);
  c.pad_to_ibuf(dpad, dibuf);
  io->set_bus_hold(dpad, true);
  EXPECT_TRUE(io->get_bus_hold(dpad));
  io->set_weak_pull_up(dpad, true);
  EXPECT_TRUE(io->get_weak_pull_up(dpad));
  EXPECT_EQ(param(dibuf, "WEAK_PULL_UP"), "WEAK_PULL_UP_ON");

  // The attribute form writes both buffers.
  CDB_ATOM_NODE* pad = c.pad("pad");
  CDB_ATOM_NODE* ibuf = c.ibuf("ibuf");
  CDB_ATOM_NODE* obuf = c.obuf("obuf");
  c.pad_to_ibuf(pad, ibuf);
  c.obuf_to_pad(obuf, pad);
  io->set_bus_hold(pad, true);
  EXPECT_TRUE(io->get_bus_hold(obuf));
  EXPECT_TRUE(io->get_bus_hold(ibuf));
  EXPECT_EQ(internal_error_of([&] { io->get_bus_hold(c.lut("l")); }), "get_bus_hold() must be called on PAD/IBUF/OBUF atom");

  // No complement is an answer: unset (-1), and an id that names no atom.
  CDB_ATOM_NODE* other = c.pad("other");
  ASSERT_TRUE(family.get()->set_int_data(pad, CGA_INT_COMPLEMENT_IO, -1));
  EXPECT_EQ(io->get_complement_io(pad), nullptr);
  ASSERT_TRUE(family.get()->set_int_data(pad, CGA_INT_COMPLEMENT_IO, 100000));
  EXPECT_EQ(io->get_complement_io(pad), nullptr);
  io->set_complement_io(pad, other);
  EXPECT_EQ(io->get_complement_io(pad), other);
  EXPECT_EQ(internal_error_of([&] { io->get_complement_io(other); }),
            "Failed to get the COMPLEMENT_IO property from the given atom through CGA");

  // Reserved pins, DQ flags, transceiver legs.
  io->set_io_reserved_pin(pad);
  EXPECT_TRUE(io->is_io_reserved_pin(pad));
  EXPECT_TRUE(io->is_io_reserved_pin_type(pad, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2)));
  io->set_dq(pad, true);
  EXPECT_TRUE(io->is_dq(pad));
  io->set_hssi_neg(pad, true);
  io->set_hssi_pos(pad, false);
  EXPECT_TRUE(io->is_hssi_pin(pad));
  EXPECT_EQ(internal_error_of([&] { io->is_hssi_pos(obuf); }), "is_hssi_pos() is called on non PAD atom");
}

TEST(CutAtomIoObject, FactoryAndUnsupportedEntries) {
  for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRAVON, DEV_FAMILY_YULDRIN, DEV_FAMILY_ARDEN, DEV_FAMILY_GENERIC}) {
    EXPECT_TRUE(CUT_ATOM_IO::is_available(family));
    for (bool flag : {false, true}) {
      std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, family, flag));
      ASSERT_NE(dynamic_cast<CUT_ATOM_CORIEL_IO*>(io.get()), nullptr);
      EXPECT_EQ(io->get_family(), family);
      EXPECT_EQ(io->cut_support_unavailable(), CUT_IO_SUPPORT::NOT_SUPPORTED);
      EXPECT_EQ(io->feature_unsupported_for_family(), CUT_IO_SUPPORT::NOT_SUPPORTED);
      bool level = true;
      EXPECT_EQ(io->get_output_powers_up(nullptr, &level), CUT_IO_SUPPORT::NOT_SUPPORTED);
      EXPECT_TRUE(level) << "untouched";
    }
  }
}

}  // namespace
