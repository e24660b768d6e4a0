// IO standards, terminations and drive strength: symbol tables per family, termination
// classification and twins, buffer termination symbols, placeholder strengths and their resolution,
// and the checks of a pin against a pad that post messages.
#include <gtest/gtest.h>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/support/device_fixtures.h"

namespace {

using namespace cut_io_test;
using OCT = DEV_OCT_IMPEDANCE_MATCHING_ENUM;
using SYM = CUT_ATOM_IO::ENUM_SYMBOL;

// A failed load is recorded here but does not stop the test, since EXPECT is not fatal and a
// function that returns a value cannot use ASSERT. The result can therefore be null after a
// recorded failure.
std::shared_ptr<const platform::DEV_DATA_INDEX> shipped() {
  std::string error;
  auto index = platform::dev_data_index(&error);
  EXPECT_NE(index, nullptr) << error;
  return index;
}

// Each row sends one value through both tables and back. Row 12 is written as LVCMOS18 by the
// general table and as LVTTL18 by the other, and both read 12 again; row 4 has no general symbol,
// so that side ends at 1 while the other returns 4.
TEST(CutAtomIoStandards, SymbolTablesOfBothFamiliesRoundTrip) {
  struct ROW {
    int value;
    const char* general;  // null: written as IO_STANDARD_IOSTD_OFF
    const char* yuldrin;
  };
  // The same symbol can stand for different values in the two tables: SLVS is 144 in the general
  // one and 69 in the other, and LVCMOS12 is 14 and 152. A symbol therefore has to be read with
  // the table that wrote it.
  const ROW rows[] = {
      {4, nullptr, "IO_STANDARD_IOSTD_LVTTL33"},
      {6, "IO_STANDARD_IOSTD_LVCMOS33", "IO_STANDARD_IOSTD_LVCMOS33"},
      {8, "IO_STANDARD_IOSTD_HSSI_DIFFIO", nullptr},
      {12, "IO_STANDARD_IOSTD_LVCMOS18", "IO_STANDARD_IOSTD_LVTTL18"},
      {14, "IO_STANDARD_IOSTD_LVCMOS12", nullptr},
      {58, nullptr, "IO_STANDARD_IOSTD_LVDS25"},
      {69, nullptr, "IO_STANDARD_IOSTD_SLVS"},
      {144, "IO_STANDARD_IOSTD_SLVS", nullptr},
      {152, nullptr, "IO_STANDARD_IOSTD_LVCMOS12"},
      {163, "IO_STANDARD_IOSTD_LVCMOS25", "IO_STANDARD_IOSTD_LVCMOS25"},
      {164, "IO_STANDARD_IOSTD_LVCMOS13", nullptr},
      {1, nullptr, nullptr},
      {99, nullptr, nullptr},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.value);
    const auto standard = static_cast<DEV_IO_STANDARD_ENUM>(row.value);
    const SYM general = CUT_ATOM_IO::io_std_enum_to_symbol(standard);
    const SYM yuldrin = CUT_ATOM_IO::io_std_enum_to_symbol_ydk(standard);
    EXPECT_STREQ(general.cname(), row.general ? row.general : "IO_STANDARD_IOSTD_OFF");
    EXPECT_STREQ(yuldrin.cname(), row.yuldrin ? row.yuldrin : "IO_STANDARD_IOSTD_OFF");
    // The OFF symbol reads back as 1 whatever value was written, so the round trip loses values
    // without a symbol: 99 becomes 1, not 99.
    EXPECT_EQ(CUT_ATOM_IO::io_std_symbol_to_enum(general), row.general ? row.value : 1);
    EXPECT_EQ(CUT_ATOM_IO::io_std_symbol_to_enum_ydk(yuldrin), row.yuldrin ? row.value : 1);
  }
  // Both 12 and 158 are written as LVCMOS18 by the general table, which reads 12 back.
  EXPECT_STREQ(CUT_ATOM_IO::io_std_enum_to_symbol(static_cast<DEV_IO_STANDARD_ENUM>(158)).cname(),
               "IO_STANDARD_IOSTD_LVCMOS18");
  // In this table LVCMOS18 belongs to 158 alone of the pair, because 12 has the LVTTL18 symbol
  // there.
  EXPECT_EQ(CUT_ATOM_IO::io_std_symbol_to_enum_ydk(SYM::use("IO_STANDARD_IOSTD_LVCMOS18")), 158);
  // Unknown and null symbols read as 0, which keeps them apart from OFF, which reads as 1.
  EXPECT_EQ(CUT_ATOM_IO::io_std_symbol_to_enum(SYM::use("IO_STANDARD_IOSTD_NO_SUCH")), 0);
  EXPECT_EQ(CUT_ATOM_IO::io_std_symbol_to_enum(SYM()), 0);
}

// On the typical device of every family, each standard the device describes survives a write to a
// pure dynamic buffer and a read back, through the table of the device's family.
TEST(CutAtomIoStandards, BufferStandardRoundTripsPerFamily) {
  const auto index = shipped();
  ASSERT_NE(index, nullptr);
  for (const auto& [number, part] : index->parts()) {
    // Only the typical part of a family gets past this line, so a family is loaded once however
    // many parts it has.
    if (index->typical_part_of(part.family) != number) continue;
    SCOPED_TRACE(part.name);
    // The static buffer calls below take no device or family argument, so the device made current
    // here is what decides which table they use.
    platform::SCOPED_CURRENT_DEVICE device(number);
    ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
    IO_CELLS cells;
    CDB_ATOM_NODE* ibuf = cells.ibuf("ib", true);
    const bool yuldrin = part.family == DEV_FAMILY_YULDRIN;
    int described = 0;
    for (const auto& desc : device.get()->get_pad_info()->get_io_standard_descs()) {
      const DEV_IO_STANDARD_ENUM standard = desc->get_io_standard_enum();
      const SYM expected =
          yuldrin ? CUT_ATOM_IO::io_std_enum_to_symbol_ydk(standard) : CUT_ATOM_IO::io_std_enum_to_symbol(standard);
      CUT_ATOM_IO::set_io_standard_on_buffer(ibuf, standard);
      // The stored symbol is checked apart from the read-back. If both directions used the wrong
      // table, the value could still come back right and only this line would notice.
      EXPECT_EQ(ibuf->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("IO_STANDARD")), expected);
      const DEV_IO_STANDARD_ENUM back = CUT_ATOM_IO::get_io_standard_from_buffer(ibuf);
      // Standards without a symbol in this family are all stored as OFF and cannot be told apart
      // afterwards, so the read-back has to be NONE. They are not counted in `described`.
      if (std::string(expected.cname()) == "IO_STANDARD_IOSTD_OFF") {
        EXPECT_EQ(back, DEV_IO_STANDARD_NONE) << dstr_get_debug_string(standard);
      } else {
        EXPECT_EQ(back, standard) << dstr_get_debug_string(standard);
        ++described;
      }
    }
    // Without this count the loop would also pass on a device whose standards were all written as
    // OFF.
    EXPECT_GE(described, 3) << "the family's own standards have symbols";
  }
  CUT_ATOM_IO::set_io_standard_on_buffer(nullptr, DEV_IO_STANDARD_LVDS);  // nothing to write
}

// One buffer takes both writes. The first standard has no symbol in this family and leaves OFF
// behind; the second has one and must replace that OFF, so a refused standard does not block a
// later write.
TEST(CutAtomIoStandards, YuldrinWritesGeneralOnlyStandardsAsOff) {
  platform::SCOPED_CURRENT_DEVICE device(shipped()->typical_part_of(DEV_FAMILY_YULDRIN));
  ASSERT_NE(device.get(), nullptr);
  IO_CELLS cells;
  CDB_ATOM_NODE* obuf = cells.obuf("ob", true);
  CUT_ATOM_IO::set_io_standard_on_buffer(obuf, DEV_IO_STANDARD_LVCMOS_12);
  EXPECT_EQ(CUT_ATOM_IO::get_io_standard_from_buffer(obuf), DEV_IO_STANDARD_NONE);
  CUT_ATOM_IO::set_io_standard_on_buffer(obuf, DEV_IO_STANDARD_LVCMOS_12_HV);
  EXPECT_EQ(CUT_ATOM_IO::get_io_standard_from_buffer(obuf), DEV_IO_STANDARD_LVCMOS_12_HV);
}

// The three predicates are independent of each other and of the impedance text: value 2 is series
// without any ohms, and 50 is parallel with ohms but not calibrated. A new termination value needs
// its own answer to each question.
TEST(CutAtomIoTermination, ClassificationTable) {
  struct ROW {
    int value;
    bool series, parallel, calibrated;
    // Two kinds of value have no ohms. A known value without an impedance, such as 1 or 4, raises
    // the internal error, while 0, 56 and -3 quietly give the text INVALID.
    const char* ohms;  // null: get_oct_value_string is an internal error
  };
  const ROW rows[] = {
      {0, false, false, false, "INVALID"},
      {1, false, false, false, nullptr},
      {2, true, false, false, nullptr},  // series of no given value: no impedance in its name
      {3, false, true, false, nullptr},
      {4, false, false, false, nullptr},
      {5, false, false, false, nullptr},  // the plain form is neither series nor calibrated
      {14, true, false, true, "34"},
      {21, true, false, true, "25"},
      {23, false, true, true, "50"},
      {24, true, false, false, "25"},
      {31, true, false, false, "120"},
      {33, false, false, false, nullptr},
      {37, false, true, true, "120"},
      {50, false, true, false, "50"},
      {54, true, false, false, "30"},
      {56, false, false, false, "INVALID"},
      {-3, false, false, false, "INVALID"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.value);
    const auto oct = static_cast<OCT>(row.value);
    EXPECT_EQ(CUT_ATOM_IO::is_series_oct(oct), row.series);
    EXPECT_EQ(CUT_ATOM_IO::is_parallel_oct(oct), row.parallel);
    EXPECT_EQ(CUT_ATOM_IO::is_calibrated_oct(oct), row.calibrated);
    std::string text;
    // `internal_error_of` gives the text of the internal error raised inside the lambda, or an
    // empty string when there was none. `text` is captured by reference so that the result can be
    // checked after a successful call.
    const std::string error = internal_error_of([&] { CUT_ATOM_IO::get_oct_value_string(oct, text); });
    if (row.ohms == nullptr) {
      EXPECT_EQ(error, "oct_value != \"INVALID\"");
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(text, row.ohms);
      // For the INVALID rows `atoi` finds no digits and gives 0, so this line also requires
      // `get_oct_value` to return 0 for them.
      EXPECT_EQ(CUT_ATOM_IO::get_oct_value(oct), std::atoi(row.ohms));
    }
  }
  // The fixed value sets.
  for (int v = 0; v < DEV_OCT_IMPEDANCE_MATCHING_MAX; ++v) {
    const auto oct = static_cast<OCT>(v);
    // These checks run over the whole enum range, so a value wrongly added to a set fails just as
    // one left out does. Value 5 counts as 25 ohms here although the rows above class it as
    // neither series nor calibrated.
    EXPECT_EQ(CUT_ATOM_IO::is_25_ohm_oct(oct), v == 5 || v == 21 || v == 24) << v;
    EXPECT_EQ(CUT_ATOM_IO::is_50_ohm_oct(oct), v == 9 || v == 22 || v == 23 || v == 28) << v;
    EXPECT_EQ(CUT_ATOM_IO::is_differential_oct(oct), v == 4) << v;
    EXPECT_EQ(CUT_ATOM_IO::is_vhr_oct(oct), v >= 33 && v <= 36) << v;
    // The line above has just fixed the other predicate to 33 through 36, so equality with it
    // fixes this one to the same range.
    EXPECT_EQ(CUT_ATOM_IO::is_hssi_only_oct_impedance(oct), CUT_ATOM_IO::is_vhr_oct(oct)) << v;
  }
}

// The translations undo each other within a pair: 25 gives 14, and 14 gives 25. Asking for the
// form a value already has is an internal error and not a no-op, so callers need to know which
// form they hold. Parallel value 23 has no twin in either direction.
TEST(CutAtomIoTermination, CalibrationTwinsAndDescriptorFlags) {
  struct ROW {
    int value;
    int calibrated;      // -1: internal error
    int non_calibrated;  // -1: internal error
    const char* flag;    // the descriptor flag's name; null: none
  };
  const ROW rows[] = {
      {25, 14, -1, "OCT_SERIES_34_OHM"},  // a non-calibrated value has no non-calibrated twin by pattern
      {14, -1, 25, "OCT_SERIES_34_OHM"},
      {5, -1, 24, "OCT_SERIES_25_OHM"},   // the plain form counts as calibrated for the twin
      {54, 27, -1, "OCT_SERIES_30_OHM"},
      {23, -1, -1, "OCT_PARALLEL_50_OHM"},
      {2, -1, -1, "OCT_SERIES_SUPPORTED"},
      {4, -1, -1, "OCT_DIFF_SUPPORTED"},
      {34, -1, -1, nullptr},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.value);
    const auto oct = static_cast<OCT>(row.value);
    // `twin` keeps its old content when a translation raises an error, so it is compared only in
    // the branches that expect success.
    OCT twin = DEV_OCT_IMPEDANCE_MATCHING_INVALID;
    std::string error = internal_error_of([&] { twin = CUT_ATOM_IO::translate_to_calibrated_oct(oct); });
    if (row.calibrated < 0) {
      // Any error text is accepted here; the exact messages are checked after the loop for values
      // 23 and 53.
      EXPECT_NE(error, "");
    } else {
      EXPECT_EQ(twin, row.calibrated);
    }
    error = internal_error_of([&] { twin = CUT_ATOM_IO::translate_to_non_calibrated_oct(oct); });
    if (row.non_calibrated < 0) {
      EXPECT_NE(error, "");
    } else {
      EXPECT_EQ(twin, row.non_calibrated);
    }
    // The flag depends on the impedance and not on calibration: 25 and 14 both lead to
    // OCT_SERIES_34_OHM. A descriptor flag alone therefore cannot tell which of the two forms was
    // meant.
    const DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM flag = CUT_ATOM_IO::translate_dev_oct_to_dev_io_std_desc_oct(oct);
    if (row.flag == nullptr) {
      EXPECT_EQ(flag, -1);
    } else {
      // The flag is compared by name, so the rows do not depend on its number.
      EXPECT_STREQ(platform::dev_datum_name(platform::DEV_DATA_HOLDER::IO_STANDARD_DESC, platform::DEV_DATA_KIND::BOOL, flag),
                   row.flag);
    }
  }
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::translate_to_non_calibrated_oct(static_cast<OCT>(23)); }),
            "Unknown calibrated series OCT: PARALLEL_50_OHMS_WITH_CALIBRATION");
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::translate_to_calibrated_oct(static_cast<OCT>(53)); }),
            "Calibrated OCT not supported.");
  // A value such as 77 is handled more softly than 53 above: the translation returns 0 instead of
  // raising an error, and the flag lookup gives -1.
  EXPECT_EQ(CUT_ATOM_IO::translate_to_calibrated_oct(static_cast<OCT>(77)), 0);
  EXPECT_EQ(CUT_ATOM_IO::translate_dev_oct_to_dev_io_std_desc_oct(static_cast<OCT>(77)), -1);
}

// The buffer kind matters only when there is nothing to terminate. Values 1 and 99 become RT_OFF
// on the input buffer and SERIES_OFF on the output buffer, and both read back as 1. A real
// termination such as 17 gets the same symbol on either buffer.
TEST(CutAtomIoTermination, BufferSymbolsOfPureDynamicAtoms) {
  platform::CGA_SCOPED_FAMILY family(52);
  IO_CELLS cells;
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  CDB_ATOM_NODE* ibuf = cells.ibuf("ib", true);
  CDB_ATOM_NODE* obuf = cells.obuf("ob", true);
  CDB_ATOM_NODE* pad = cells.pad("p", true);
  // This reads the raw parameter without `get_termination`, so the written symbol and its
  // translation back are checked separately.
  const auto termination = [](CDB_ATOM_NODE* atom) {
    return std::string(atom->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("TERMINATION")).cname());
  };
  const struct {
    int value;
    const char* on_ibuf;
    const char* on_obuf;
    int read_back;
  } rows[] = {
      {1, "TERMINATION_RT_OFF", "TERMINATION_SERIES_OFF", 1},
      {99, "TERMINATION_RT_OFF", "TERMINATION_SERIES_OFF", 1},
      {17, "TERMINATION_SERIES_60_OHM_CAL", "TERMINATION_SERIES_60_OHM_CAL", 17},
      {23, "TERMINATION_RT_50_OHM_CAL", "TERMINATION_RT_50_OHM_CAL", 23},
      {25, "TERMINATION_SERIES_34_OHM_UNCAL", "TERMINATION_SERIES_34_OHM_UNCAL", 25},
      {54, "TERMINATION_SERIES_30_OHM_UNCAL", "TERMINATION_SERIES_30_OHM_UNCAL", 54},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    io->set_termination(ibuf, static_cast<OCT>(row.value));
    io->set_termination(obuf, static_cast<OCT>(row.value));
    EXPECT_EQ(termination(ibuf), row.on_ibuf);
    EXPECT_EQ(termination(obuf), row.on_obuf);
    EXPECT_EQ(io->get_termination(ibuf), row.read_back);
    EXPECT_EQ(io->get_termination(obuf), row.read_back);
  }
  // The symbol is stored directly because `set_termination` turns a value it does not know, such
  // as 99, into an OFF symbol. The unknown symbol then reads as 0, which differs from the 1 that
  // OFF gives.
  ibuf->cast_to_dynamic()->set_enum_parameter_value(CGA_PARAM_SYMBOL::use("TERMINATION"), SYM::use("TERMINATION_X"));
  EXPECT_EQ(io->get_termination(ibuf), 0) << "an unknown symbol";
  io->set_termination(pad, static_cast<OCT>(23));
  EXPECT_EQ(io->get_termination(pad), 0) << "a pure dynamic pad carries no termination";

  // The attribute form: unreadable reads as no termination, a written value reads back.
  CDB_ATOM_NODE* plain = cells.ibuf("plain");
  // This form answers 1 when nothing was written, whereas the pure dynamic pad above answers 0;
  // code that tests for "no termination" has to accept both.
  EXPECT_EQ(io->get_termination(plain), 1);
  io->set_termination(plain, static_cast<OCT>(22));
  EXPECT_EQ(io->get_termination(plain), 22);
}

// Strength and termination share the TERMINATION parameter of an output buffer, so writing one
// replaces the other. The numbers are enum values and not milliamperes: 4 is written as 2MA and 14
// as 16MA.
TEST(CutAtomIoDriveStrength, CurrentStrengthInTheTerminationParameter) {
  IO_CELLS cells;
  CDB_ATOM_NODE* obuf = cells.obuf("ob", true);
  CDB_ATOM_NODE* ibuf = cells.ibuf("ib", true);
  const struct {
    int strength;
    const char* symbol;
    int back;
  } rows[] = {{4, "TERMINATION_2MA", 4},   {6, "TERMINATION_4MA", 6},   {9, "TERMINATION_8MA", 9},
              {14, "TERMINATION_16MA", 14}, {5, "TERMINATION_SERIES_OFF", 0}, {0, "TERMINATION_SERIES_OFF", 0}};
  // The rows reuse one atom and their order matters: 5, which has no symbol, comes right after 14,
  // so SERIES_OFF there shows that the earlier 16MA was cleared and not merely left unset.
  for (const auto& row : rows) {
    CUT_ATOM_IO::set_current_strength_oct(obuf, static_cast<DEV_CURRENT_STRENGTH_ENUM>(row.strength));
    EXPECT_STREQ(obuf->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("TERMINATION")).cname(),
                 row.symbol);
    EXPECT_EQ(CUT_ATOM_IO::get_current_strength_oct(obuf), row.back);
  }
  // An input buffer ignores the write: the parameter stays unset, not OFF, and the strength reads
  // as 0. A null atom, by contrast, is an internal error.
  CUT_ATOM_IO::set_current_strength_oct(ibuf, DEV_CURRENT_STRENGTH_MA_4);
  EXPECT_TRUE(ibuf->cast_to_dynamic()->get_enum_parameter_value(CGA_PARAM_SYMBOL::use("TERMINATION")).is_null());
  EXPECT_EQ(CUT_ATOM_IO::get_current_strength_oct(ibuf), 0);
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::get_current_strength_oct(nullptr); }), "atom");
}

// A descriptor with both defaults, one with neither, and one with only a default strength.
struct DESCS {
  // The device owns the descriptors the three pointers refer to, so they are valid only while it
  // lives. Returning or moving the struct hands over the same device object, which leaves them
  // intact. They stay null when loading failed.
  std::unique_ptr<DEV_DEVICE> device;
  const DEV_IO_STANDARD_DESC* both = nullptr;
  const DEV_IO_STANDARD_DESC* neither = nullptr;
  const DEV_IO_STANDARD_DESC* strength_only = nullptr;
};

// The part number 9001, the device name T1 and the file name are repeated in the device texts and
// in the loading calls, so they have to change together.
const char* const k_family_text = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "T1-A", "devices": [{"name": "T1", "number": 9001, "file": "t1.device.json"}],
"parts": [{"name": "T1-A", "number": 9001, "device": "T1", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

// The numbers feed the expected values below. SSTL_12 has default strength 9, default termination
// 26, and placeholders 2 and 3 standing for 12 and 4; LVCMOS_12 has default strength 7 and the set
// 6 and 7. The pad lists standards 0 and 2, leaving out LVDS, and is input-only so that a
// bidirectional pin can be refused.
const char* const k_device_text = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "T1",
"io_standards": [
  {"standard": "SSTL_12", "bool": {"DEFAULT": true, "OCT_SERIES_40_OHM": true},
   "int": {"DEFAULT_CURRENT_STRENGTH": 9, "DEFAULT_OUTPUT_OCT_IMPEDANCE": 26, "CURRENT_STRENGTH_2": 12, "CURRENT_STRENGTH_3": 4}},
  {"standard": "LVDS", "bool": {"DEFAULT": true}},
  {"standard": "LVCMOS_12", "bool": {"DEFAULT": true}, "int": {"DEFAULT_CURRENT_STRENGTH": 7},
   "int_2d": {"CURRENT_STRENGTHS": [[6, 7]]}}
],
"banks": ["2A"],
"pads": [{"bank": 0, "block": 0, "io_standards": [0, 2], "bool": {"INPUT_ONLY": true}}],
"die": {"width": 2, "height": 2, "blocks": [["IO_PAD", 0, 0, 0]]}})";

// Load failures are recorded with EXPECT because the function returns a value. The pointers then
// stay null, which is why the tests assert on the result before using it. The index is local, so
// the device outlives it.
DESCS test_descs() {
  DESCS d;
  platform::DEV_DATA_INDEX index;
  std::string error;
  EXPECT_TRUE(index.add_family_text(k_family_text, "t.family.json", "/data", &error) && index.finish(&error)) << error;
  EXPECT_TRUE(platform::dev_device_from_text(k_device_text, "t1.device.json", index, 9001, &d.device, &error)) << error;
  if (d.device) {
    const auto& descs = d.device->get_pad_info()->get_io_standard_descs();
    // The descriptors come in the order of `io_standards` in the device text, so reordering that
    // list changes which one each pointer names.
    d.both = descs[0].get();
    d.neither = descs[1].get();
    d.strength_only = descs[2].get();
  }
  return d;
}

// Strengths 0 and 1 ask for the default, and terminations 0 and 1 mean none was chosen. A strength
// alone sets the termination to 1; a termination alone sets the strength to 1. For `both` with
// 2/0, the strength stands alone, so the termination becomes 1 and placeholder 2 becomes 12. In
// the false rows both arguments keep the values they came with.
TEST(CutAtomIoDriveStrength, ResolutionTable) {
  const DESCS d = test_descs();
  ASSERT_NE(d.both, nullptr);
  struct ROW {
    const DEV_IO_STANDARD_DESC* desc;
    int strength, oct;
    bool result;
    int strength_after, oct_after;
  };
  const ROW rows[] = {
      {d.both, 0, 0, true, 0, 26},             // the default termination wins
      {d.strength_only, 1, 0, true, 7, 0},     // no default termination: the default strength
      {d.neither, 0, 0, false, 0, 0},          // neither default
      {d.both, 0, 1, true, 9, 1},
      {d.neither, 0, 1, true, 1, 1},
      {d.both, 1, 1, true, 9, 1},
      {d.both, 0, 22, true, 1, 22},
      {d.both, 1, 22, true, 1, 22},
      {d.both, 6, 0, true, 6, 1},              // a strength alone: no termination
      {d.both, 6, 1, true, 6, 1},
      {d.both, 6, 22, false, 6, 22},           // both given
      {d.both, 2, 0, true, 12, 1},             // placeholder 2 resolved
      {d.both, 3, 22, false, 3, 22},
      {d.neither, 2, 1, true, 1, 1},           // unresolved placeholder with no termination
      {d.strength_only, 0, 0, true, 7, 0},     // strength 0 takes the default strength too
      {d.neither, 1, 1, true, 1, 1},           // 1 stays 1 without a default strength
      {d.both, 3, 1, true, 4, 1},              // placeholder 3 resolved
      {d.neither, 3, 1, true, 1, 1},           // unresolved placeholder 3 with no termination
      {d.strength_only, 2, 0, true, 1, 1},     // a strength alone, its placeholder unresolved
      {d.both, 2, 22, false, 2, 22},           // no placeholder resolved after a conflict
      {d.both, 6, 2, false, 6, 2},             // any termination but 0 and 1 conflicts
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::to_string(row.strength) + "/" + std::to_string(row.oct));
    // The call rewrites both arguments in place, so each row works on fresh local copies and
    // leaves its expected values alone.
    auto strength = static_cast<DEV_CURRENT_STRENGTH_ENUM>(row.strength);
    auto oct = static_cast<OCT>(row.oct);
    EXPECT_EQ(CUT_ATOM_IO::resolve_drive_strength(row.desc, strength, oct), row.result);
    EXPECT_EQ(strength, row.strength_after);
    EXPECT_EQ(oct, row.oct_after);
  }
  // Placeholders through the descriptor and through a pad.
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.both, DEV_CURRENT_STRENGTH_DEFAULT), 9);
  // MINIMUM is looked up under CURRENT_STRENGTH_3, which is 4 in this descriptor, and MAXIMUM
  // under CURRENT_STRENGTH_2, which is 12.
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.both, DEV_CURRENT_STRENGTH_MINIMUM), 4);
  // A placeholder without an entry comes back as itself, here 2. `resolve_drive_strength` goes one
  // step further and turns such a leftover into 1, as the row for `neither` with 2/1 shows.
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.neither, DEV_CURRENT_STRENGTH_MAXIMUM), 2);
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.both, DEV_CURRENT_STRENGTH_MA_6), 7);
  // Only 1 .. 3 are placeholders: 0 and 4 (2 mA) stay, and so does one the descriptor does not define.
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.both, DEV_CURRENT_STRENGTH_NONE), 0);
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.both, DEV_CURRENT_STRENGTH_MA_2), 4);
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.both, DEV_CURRENT_STRENGTH_MAXIMUM), 12);
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common(d.strength_only, DEV_CURRENT_STRENGTH_MAXIMUM), 2);
  const DEV_PAD* pad = d.device->get_pad_info()->get_pad(0);
  // This form finds the descriptor through the standards listed on the pad: LVCMOS_12 is there, so
  // DEFAULT becomes 7. When the pad does not list the standard, or there is no pad, the
  // placeholder stays 1.
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common_for_new_families(DEV_IO_STANDARD_LVCMOS_12,
                                                                               DEV_CURRENT_STRENGTH_DEFAULT, pad),
            7);
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common_for_new_families(DEV_IO_STANDARD_LVDS,
                                                                               DEV_CURRENT_STRENGTH_DEFAULT, pad),
            1)
      << "the pad does not describe LVDS";
  EXPECT_EQ(CUT_ATOM_IO::translate_current_strength_type_common_for_new_families(DEV_IO_STANDARD_LVCMOS_12,
                                                                               DEV_CURRENT_STRENGTH_DEFAULT, nullptr),
            1);
}

// The checks take the IO standard from the pin itself, so it has to be set before they run.
// `capture` collects the posted messages, and the order of the calls decides the order in which
// they are compared.
TEST(CutAtomIoDriveStrength, PinChecksPostTheirErrors) {
  const DESCS d = test_descs();
  ASSERT_NE(d.device, nullptr);
  platform::CGA_SCOPED_FAMILY family(52);
  IO_CELLS cells;
  CDB_ATOM_NODE* pin = cells.pad("pin_a");
  CDB_ATOM_NODE* bidir = cells.bidir_pad("pin_b");
  ASSERT_TRUE(family.get()->set_enum_data(pin, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_12));
  ASSERT_TRUE(family.get()->set_enum_data(bidir, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVCMOS_12));
  const DEV_PAD* pad = d.device->get_pad_info()->get_pad(0);
  platform::MSG_CAPTURE capture;
  // In the standard's current set, and an input pin may sit on an input-only location.
  EXPECT_TRUE(CUT_ATOM_IO::is_drive_strength_supported(pin, DEV_CURRENT_STRENGTH_MA_4, pad));
  // The default strength skips the set, but a bidirectional pin is refused on an input-only location.
  EXPECT_FALSE(CUT_ATOM_IO::is_drive_strength_supported(bidir, DEV_CURRENT_STRENGTH_DEFAULT, pad));
  // An atom that is not a pin passes without a message, even with a strength that is refused for a
  // real pin on the next line.
  EXPECT_TRUE(CUT_ATOM_IO::is_drive_strength_supported(cells.lut("not_a_pin"), DEV_CURRENT_STRENGTH_MA_16, pad));
  EXPECT_FALSE(CUT_ATOM_IO::is_drive_strength_supported(pin, DEV_CURRENT_STRENGTH_MA_16, pad));
  // Exactly two of the four calls may post: the bidirectional pin on the input-only pad gives
  // 15713, and then 16 mA, which is outside the set of LVCMOS_12, gives 15712.
  ASSERT_EQ(capture.messages().size(), 2u);
  EXPECT_EQ(capture.messages()[0].id, 15713u);
  EXPECT_EQ(capture.messages()[1].id, 15712u);
  // The counts below start from zero only because the earlier messages are dropped here.
  capture.clear();

  // The last argument silences the message but does not change the answer: LVCMOS_12 has no 40 ohm
  // flag, so 26 is refused both times and only the second call posts.
  EXPECT_FALSE(CUT_ATOM_IO::is_oct_supported(pin, static_cast<OCT>(26), pad, true));
  EXPECT_TRUE(capture.messages().empty()) << "quiet";
  EXPECT_FALSE(CUT_ATOM_IO::is_oct_supported(pin, static_cast<OCT>(26), pad, false));
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].id, 15711u);
  capture.clear();
  // Only the pin's standard changes; the pad and termination 26 stay the same. SSTL_12 carries
  // OCT_SERIES_40_OHM, so the answer turns to true.
  ASSERT_TRUE(family.get()->set_enum_data(pin, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_SSTL_12));
  EXPECT_TRUE(CUT_ATOM_IO::is_oct_supported(pin, static_cast<OCT>(26), pad, false));
  EXPECT_TRUE(CUT_ATOM_IO::is_oct_supported(pin, static_cast<OCT>(15), pad, false)) << "the calibrated 40 ohms too";
  // INVALID is refused without a message even when messages are allowed, so a caller cannot count
  // on one being posted for each refusal.
  EXPECT_FALSE(CUT_ATOM_IO::is_oct_supported(pin, DEV_OCT_IMPEDANCE_MATCHING_INVALID, pad, false));
  EXPECT_TRUE(capture.messages().empty());
  // A value past the enum's end is an internal error, which the quiet argument does not suppress.
  EXPECT_EQ(internal_error_of([&] { CUT_ATOM_IO::is_oct_supported(pin, static_cast<OCT>(56), pad, true); }),
            "oct_enum < DEV_OCT_IMPEDANCE_MATCHING_MAX");
}

TEST(CutAtomIoStandards, DefaultDescriptorsAndHssiOnlyStandards) {
  const auto index = shipped();
  platform::SCOPED_CURRENT_DEVICE device(index->typical_part_of(DEV_FAMILY_PELGAR));
  ASSERT_NE(device.get(), nullptr);
  // The function receives a bare pointer without a length and the table is indexed by standard, so
  // it needs DEV_IO_STANDARD_MAX slots. Starting from null makes a standard without a default
  // descriptor visible, as LVTTL_30 is below.
  std::vector<const DEV_IO_STANDARD_DESC*> table(DEV_IO_STANDARD_MAX, nullptr);
  CUT_ATOM_IO::find_default_io_std_descriptor(table.data(), nullptr);
  ASSERT_NE(table[DEV_IO_STANDARD_SSTL_12], nullptr);
  EXPECT_EQ(table[DEV_IO_STANDARD_SSTL_12]->get_io_standard_enum(), DEV_IO_STANDARD_SSTL_12);
  EXPECT_EQ(table[DEV_IO_STANDARD_LVTTL_30], nullptr);
  EXPECT_TRUE(CUT_ATOM_IO::is_hssi_only_io_standard(DEV_IO_STANDARD_HSSI_DIFF));
  EXPECT_FALSE(CUT_ATOM_IO::is_hssi_only_io_standard(DEV_IO_STANDARD_LVDS));
  EXPECT_FALSE(CUT_ATOM_IO::is_hssi_only_io_standard(DEV_IO_STANDARD_TMDS)) << "no descriptor: not transceiver-only";
  EXPECT_EQ(CUT_ATOM_IO::get_io_std_reporting_default_output_load(DEV_IO_STANDARD_SSTL_12), 0);
  // A standard without a descriptor is treated differently by the two queries: the transceiver
  // question above answers false, but the load question raises an internal error.
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::get_io_std_reporting_default_output_load(DEV_IO_STANDARD_TMDS); }),
            "Can't determine default io load");
}

// A standard the device does not describe as a default is replaced by its sibling where the device
// describes that one: 4 by 5, 6 by 7, 16 by 17, 19 by 20. A descriptor that is not the default counts
// as none; other standards, and a sibling the device lacks too, stay as they are.
TEST(CutAtomIoStandards, StandardsByNameTakeTheirSiblingsWhereTheDeviceLacksThem) {
  // LVTTL_33 is present with DEFAULT false, which tests that a descriptor that is not the default
  // still leads to the sibling. The other replaced standards are simply absent.
  const std::string with_siblings = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "T1",
"io_standards": [
  {"standard": "LVTTL_33", "bool": {"DEFAULT": false}}, {"standard": "LVTTL_30", "bool": {"DEFAULT": true}},
  {"standard": "LVCMOS_30", "bool": {"DEFAULT": true}}, {"standard": "SSTL_2_II", "bool": {"DEFAULT": true}},
  {"standard": "SSTL_18_II", "bool": {"DEFAULT": true}}, {"standard": "LVCMOS_18", "bool": {"DEFAULT": true}}
],
"banks": ["2A"],
"pads": [{"bank": 0, "block": 0, "io_standards": [0, 1, 2, 3, 4, 5]}],
"die": {"width": 2, "height": 2, "blocks": [["IO_PAD", 0, 0, 0]]}})";
  std::string without = with_siblings;
  // The siblings are renamed to other standards and not removed, so the list keeps its six entries
  // and the pad's indices 0 to 5 stay valid.
  for (const auto& [sibling, other] : {std::pair{"LVTTL_30", "LVCMOS_12"}, std::pair{"LVCMOS_30", "LVCMOS_10"},
                                       std::pair{"SSTL_2_II", "SSTL_135"}, std::pair{"SSTL_18_II", "SSTL_125"}}) {
    // Only the first match is replaced, which is enough because each sibling's name occurs once in
    // the text.
    without.replace(without.find(sibling), std::string(sibling).size(), other);
  }
  struct CASE {
    DEV_IO_STANDARD_ENUM asked;
    DEV_IO_STANDARD_ENUM with_siblings;
    DEV_IO_STANDARD_ENUM without;
  };
  // The last three rows must not change on either device: LVCMOS_18 has its own default
  // descriptor, while SSTL_15_I and NONE have no sibling to fall back on.
  const CASE cases[] = {
      {DEV_IO_STANDARD_LVTTL_33, DEV_IO_STANDARD_LVTTL_30, DEV_IO_STANDARD_LVTTL_33},
      {DEV_IO_STANDARD_LVCMOS_33, DEV_IO_STANDARD_LVCMOS_30, DEV_IO_STANDARD_LVCMOS_33},
      {DEV_IO_STANDARD_SSTL_2_I, DEV_IO_STANDARD_SSTL_2_II, DEV_IO_STANDARD_SSTL_2_I},
      {DEV_IO_STANDARD_SSTL_18_I, DEV_IO_STANDARD_SSTL_18_II, DEV_IO_STANDARD_SSTL_18_I},
      {DEV_IO_STANDARD_LVCMOS_18, DEV_IO_STANDARD_LVCMOS_18, DEV_IO_STANDARD_LVCMOS_18},
      {DEV_IO_STANDARD_SSTL_15_I, DEV_IO_STANDARD_SSTL_15_I, DEV_IO_STANDARD_SSTL_15_I},
      {DEV_IO_STANDARD_NONE, DEV_IO_STANDARD_NONE, DEV_IO_STANDARD_NONE},
  };
  for (bool siblings : {true, false}) {
    std::string error;
    std::unique_ptr<DEV_DEVICE> made = platform::test::device_from_texts(
        k_family_text, "t.family.json", siblings ? with_siblings : without, "t1.device.json", 9001, &error);
    ASSERT_NE(made, nullptr) << error;
    // The guard takes over the device, so `made` is empty from here on, and the device stays
    // current until this pass of the loop ends.
    platform::SCOPED_CURRENT_DEVICE device(std::move(made));
    std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
    for (const CASE& c : cases) {
      SCOPED_TRACE(dstr_get_user_string(c.asked) + (siblings ? " with siblings" : " without"));
      EXPECT_EQ(io->get_io_standard(dstr_get_user_string(c.asked).c_str()), siblings ? c.with_siblings : c.without);
    }
    // A name that matches no standard gives INVALID, which is distinct from NONE, itself a
    // standard that can be asked for by name in the rows above.
    EXPECT_EQ(io->get_io_standard("no such standard"), DEV_IO_STANDARD_INVALID);
  }
}

}  // namespace
