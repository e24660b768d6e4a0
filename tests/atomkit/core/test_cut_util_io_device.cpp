// CUT_UTIL answers from the device's IO data: the highest IO data rates, the DQS pin test (and the
// delay-chain pin tests that rest on it) and the user texts of programming modes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "cut_atom_io.h"
#include "cut_util.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// Pads 0 to 2 on blocks 0 to 2.
const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "D1",
"banks": ["3A"],
"pads": [{"bank": 0, "block": 0}, {"bank": 0, "block": 1}, {"bank": 0, "block": 2}],
"io_rates": [
  {"standard": "LVDS", "side": "HPAD", "input_mbps": 1600, "output_mbps": 1434},
  {"standard": "LVDS", "side": "VPAD", "input_mbps": 1250},
  {"standard": "SSTL_12", "side": "HPAD", "output_mbps": 2133}
],
"die": {"width": 2, "height": 4, "blocks": [["IO_PAD", 0, 0, 0], ["IO_PAD", 0, 1, 0], ["IO_PAD", 0, 2, 0]]}
}
)";

// A text the reader refuses fails the running test with the reader's own message, yet the null
// pointer is still returned, so the caller goes on without a device and later checks may fail as a
// consequence.
std::unique_ptr<DEV_DEVICE> read_device(const std::string& text) {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device =
      platform::test::one_part_device("PELGAR", "D1", 9401, text, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

using platform::test::internal_error_text;

// Walks a table of standard, pad side and direction against the io_rates rows of k_device. A rate
// is expected only where the row for that standard and side holds a number for the asked
// direction.
TEST(CutUtilIoDevice, MaximumIoRates) {
  platform::SCOPED_CURRENT_DEVICE device(read_device(k_device));
  struct CASE {
    DEV_IO_STANDARD_ENUM standard;
    DTM_NODE_ENUM side;
    bool input;
    int mbps;  // 0: "unknown IO standard"
  };
  // LVDS on VPAD has a row with input_mbps 1250 but no output_mbps, so its output rate counts as
  // unknown, just like LVCMOS_18, which has no row at all.
  const CASE cases[] = {
      {DEV_IO_STANDARD_LVDS, DTM_HPAD, true, 1600},   {DEV_IO_STANDARD_LVDS, DTM_HPAD, false, 1434},
      {DEV_IO_STANDARD_LVDS, DTM_VPAD, true, 1250},   {DEV_IO_STANDARD_LVDS, DTM_VPAD, false, 0},
      {DEV_IO_STANDARD_SSTL_12, DTM_HPAD, false, 2133}, {DEV_IO_STANDARD_LVCMOS_18, DTM_HPAD, true, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.standard) + (c.input ? " in" : " out"));
    if (c.mbps != 0) {
      EXPECT_EQ(CUT_UTIL::get_max_io_rate(c.standard, c.side, c.input), c.mbps);
    } else {
      EXPECT_EQ(internal_error_text([&] { CUT_UTIL::get_max_io_rate(c.standard, c.side, c.input); }),
                "unknown IO standard");
    }
  }
  // LVDS input has a rate on both sides, so only the side value 45 can cause this stop. The text
  // expected is the asserted condition itself.
  EXPECT_EQ(internal_error_text(
                [] { CUT_UTIL::get_max_io_rate(DEV_IO_STANDARD_LVDS, static_cast<DTM_NODE_ENUM>(45), true); }),
            "(hio_vio_enum == DTM_HPAD) || (hio_vio_enum == DTM_VPAD)");
  std::string without = k_device;
  // Cuts from the io_rates key up to the die key. The comma that closed the rates goes with them
  // and the one after pads stays, so the text is still well-formed and differs only in lacking the
  // rates.
  without.erase(without.find("\"io_rates\""), without.find("\"die\"") - without.find("\"io_rates\""));
  platform::SCOPED_CURRENT_DEVICE bare(read_device(without));
  EXPECT_EQ(internal_error_text([] { CUT_UTIL::get_max_io_rate(DEV_IO_STANDARD_LVDS, DTM_HPAD, true); }),
            "io_rates != NULL");
}

// No atom is a DQS pin, placed or not, pad or buffer; so no atom is a complement strobe either, even
// with its DQSN input connected. The answer reads nothing, not even the device.
TEST(CutUtilIoDevice, NoAtomIsADqsPin) {
  platform::SCOPED_CURRENT_DEVICE device(read_device(k_device));
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_PELGAR};
  NETLIST_BUILDER b("top");
  const DEV_ELEMENT_ENUM io_pad = platform::dev_element_by_name("IO_PAD");
  // A negative block leaves the pad unplaced; blocks 0 to 2 exist on the device.
  auto pad = [&](const std::string& name, int block) {
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_IO_PAD_42_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
    if (block >= 0) atom->set_location(io_pad, static_cast<unsigned>(block));
    return atom;
  };
  CDB_ATOM_NODE* placed = pad("placed", 1);
  CDB_ATOM_NODE* unplaced = pad("unplaced", -1);
  // The buffer gets both a pad on its input and a driver on DQSN, so a false answer from is_dqsn
  // cannot be put down to an unconnected strobe input.
  CDB_ATOM_NODE* buffer = b.atom(CDB_ATOM_IO_IBUF_43_ENUM, "dqs_ibuf", {{DB_IBUF_IN, 0}, {DB_DQSN, 0}},
                                 {{DB_BUFFER_OUT, 0}});
  b.wire(placed, DB_PAD_OUT, buffer, DB_IBUF_IN);
  b.wire(b.lut("n", 1), DB_COMB_OUT, buffer, DB_DQSN);
  for (CDB_ATOM_NODE* atom : {placed, unplaced, buffer, b.lut("l", 1)}) {
    SCOPED_TRACE(atom->get_name());
    EXPECT_FALSE(CUT_UTIL::is_dqs(atom));
    EXPECT_FALSE(CUT_DELAY_CHAIN_UTIL::is_dqs(atom));
    EXPECT_FALSE(CUT_DELAY_CHAIN_UTIL::is_dqsn(atom));
  }
  EXPECT_FALSE(CUT_UTIL::is_dqs(nullptr));
  // A guard built without a device leaves none current for the last check, which repeats the
  // question for the placed pad.
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_FALSE(CUT_UTIL::is_dqs(placed));
}

// Modes 7 and -1 stand for numbers without a user text: the answer is an empty string, not an
// internal error.
TEST(CutUtilIoDevice, ProgrammingModeUserTexts) {
  const struct {
    int mode;
    const char* text;
  } cases[] = {{0, "PASSIVE_SERIAL"}, {2, "ACTIVE_SERIAL_X4"}, {6, "JTAG_ONLY"}, {7, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(CUT_UTIL::get_user_string(c.mode), c.text) << c.mode;
}

}  // namespace
