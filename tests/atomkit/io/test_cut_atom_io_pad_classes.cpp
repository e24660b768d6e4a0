// Pad classes and per-pin IO assignments: reserved pins, VREF, differential and single-ended pins,
// HPS pins, transceiver complement names, buffer usages, output loads and transition times with
// malformed values, LVDS data widths, and the internal errors of null and wrong atoms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "atomkit/io/cut_atom_io_internal.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using namespace cut_io_test;

const char* const k_family = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "K1-A", "devices": [{"name": "K1", "number": 9801, "file": "k1.device.json"}],
"parts": [{"name": "K1-A", "number": 9801, "device": "K1", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

// Pad 0 takes LVDS (differential), SSTL-12 (VREF 0.9 V), 1.8 V (VREF none) and 1.2 V (no VREF
// datum); pad 1 takes 1.8 V only. With `hps`, the device has HPS pins.
std::string device_text(bool hps) {
  return std::string(R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "K1",
"elements": [{"element": "IO_PAD"})") +
         (hps ? R"(, {"element": "HPS_PIN"})" : "") + R"(],
"io_standards": [
  {"standard": "LVDS", "bool": {"DEFAULT": true, "DIFFERENTIAL": true}},
  {"standard": "SSTL_12", "bool": {"DEFAULT": true}, "int": {"VREF_VOLTAGE": 6}},
  {"standard": "LVCMOS_18", "bool": {"DEFAULT": true}, "int": {"VREF_VOLTAGE": 1}},
  {"standard": "LVCMOS_12", "bool": {"DEFAULT": true}}
],
"banks": ["2A"],
"pads": [{"bank": 0, "block": 0, "io_standards": [0, 1, 2, 3]}, {"bank": 0, "block": 1, "io_standards": [2]}],
"pins": [{"name": "A1", "pads": [0]}, {"name": "A2", "pads": [1]}],
"die": {"width": 2, "height": 2, "blocks": [["IO_PAD", 0, 0, 0], ["IO_PAD", 0, 1, 0]]}})";
}

class CutAtomIoPadClasses : public ::testing::Test {
 protected:
  void use_device(bool hps) {
    m_device.reset();  // scopes nest: the old one goes before the new one is made
    std::string error;
    auto device = platform::test::device_from_texts(k_family, "k.family.json", device_text(hps), "k1.device.json", 9801,
                                                    &error);
    ASSERT_NE(device, nullptr) << error;
    m_device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(std::move(device));
  }
  void SetUp() override { use_device(false); }
  // A pad placed on device pad `pad` with a standard.
  CDB_ATOM_NODE* placed_pad(const std::string& name, unsigned pad, DEV_IO_STANDARD_ENUM standard) {
    CDB_ATOM_NODE* atom = m_cells.pad(name);
    atom->set_location(DEV_ELEMENT_IO_PAD, pad);
    EXPECT_TRUE(m_cga.get()->set_enum_data(atom, CGA_ENUM_IO_STANDARD, standard));
    return atom;
  }

  platform::CGA_SCOPED_FAMILY m_cga{DEV_FAMILY_PELGAR};
  IO_CELLS m_cells;
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> m_device;
};

TEST_F(CutAtomIoPadClasses, ReservedPinClasses) {
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  struct CASE {
    int type;
    bool programming, jtag, vhr, adc;
  };
  const CASE cases[] = {
      {0, false, false, false, false}, {1, false, false, false, false}, {2, true, false, false, false},
      {3, false, false, false, false}, {4, false, true, false, false},  {5, false, false, true, false},
      {6, false, false, false, true},  {7, false, false, false, false},
  };
  CDB_ATOM_NODE* pad = m_cells.pad("p");
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(m_cga.get()->set_enum_data(pad, CGA_ENUM_IO_RESERVED_TYPE, c.type));
    EXPECT_EQ(CUT_ATOM_IO::get_io_reserved_pin_type(pad), c.type);
    EXPECT_EQ(io->is_programming_io_atom(pad), c.programming);
    EXPECT_EQ(io->is_jtag_io_atom(pad), c.jtag);
    EXPECT_EQ(io->is_vhr_reserved_io_atom(pad), c.vhr);
    EXPECT_EQ(io->is_adc_reserved_io_atom(pad), c.adc);
    EXPECT_EQ(io->is_auto_voltage_pin(pad), c.programming || c.jtag || c.vhr || c.adc);
  }
  // A pin read from a file without a reservation is of no class; each query reports it once.
  CDB_ATOM_NODE* unreserved = m_cells.pad("unreserved");
  EXPECT_EQ(CUT_ATOM_IO::get_io_reserved_pin_type(unreserved), 0);
  const std::function<bool()> queries[] = {
      [&] { return io->is_programming_io_atom(unreserved); }, [&] { return io->is_jtag_io_atom(unreserved); },
      [&] { return io->is_vhr_reserved_io_atom(unreserved); }, [&] { return io->is_adc_reserved_io_atom(unreserved); },
      [&] { return io->is_auto_voltage_pin(unreserved); },     [&] { return io->is_io_reserved_pin(unreserved); },
  };
  for (const auto& query : queries) {
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(query());
    ASSERT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1U);
    EXPECT_NE(capture.texts(MSG_TYPE_ERROR).front().find("CGA_ENUM_IO_RESERVED_TYPE: read as not reserved"),
              std::string::npos);
  }
  for (const CDB_ATOM_NODE* atom : {static_cast<const CDB_ATOM_NODE*>(nullptr),
                                    static_cast<const CDB_ATOM_NODE*>(m_cells.ibuf("i"))}) {
    EXPECT_EQ(internal_error_of([atom] { CUT_ATOM_IO::get_io_reserved_pin_type(atom); }),
              "get_io_reserved_pin_type() can only be called on I/O or IO Pad atoms");
  }
}

TEST_F(CutAtomIoPadClasses, VrefDifferentialAndSingleEndedPins) {
  struct CASE {
    DEV_IO_STANDARD_ENUM standard;
    bool vrefed, differential, single_ended;
  };
  const CASE cases[] = {
      {DEV_IO_STANDARD_LVDS, false, true, false},
      {DEV_IO_STANDARD_SSTL_12, true, false, false},
      {DEV_IO_STANDARD_LVCMOS_18, false, false, true},
      {DEV_IO_STANDARD_LVCMOS_12, false, false, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(dstr_get_debug_string(c.standard));
    CDB_ATOM_NODE* pin = placed_pad("p" + std::to_string(c.standard), 0, c.standard);
    EXPECT_EQ(CUT_ATOM_IO::is_vrefed_pin(pin), c.vrefed);
    EXPECT_EQ(CUT_ATOM_IO::is_differental_pin(pin), c.differential);
    EXPECT_EQ(CUT_ATOM_IO::is_single_ended_pin(pin), c.single_ended);
  }
  // A null atom or an atom that is no pin is the caller's mistake.
  CDB_ATOM_NODE* ibuf = m_cells.ibuf("ibuf");
  for (const CDB_ATOM_NODE* atom : {static_cast<const CDB_ATOM_NODE*>(nullptr), static_cast<const CDB_ATOM_NODE*>(ibuf)}) {
    EXPECT_EQ(internal_error_of([atom] { CUT_ATOM_IO::is_vrefed_pin(atom); }), "io != NULL && io->is_pin()");
    EXPECT_EQ(internal_error_of([atom] { CUT_ATOM_IO::is_single_ended_pin(atom); }), "io != NULL && io->is_pin()");
    EXPECT_EQ(internal_error_of([atom] { CUT_ATOM_IO::is_hps_pin(atom); }), "io != NULL && io->is_pin()");
  }
  // A pin read from a file may have no pad on the device, or a standard its pad lacks: reported,
  // it is neither VREF nor differential.
  const std::pair<const CDB_ATOM_NODE*, const char*> loaded[] = {
      {m_cells.pad("unplaced"), "the current device has no pad at its location"},
      {placed_pad("lacking", 1, DEV_IO_STANDARD_LVDS), "its pad offers no IO standard"}};
  for (const auto& [atom, text] : loaded) {
    SCOPED_TRACE(text);
    bool answer = true;
    EXPECT_NE(reports_of([&, atom = atom] { answer = CUT_ATOM_IO::is_vrefed_pin(atom); }).find(text), std::string::npos);
    EXPECT_FALSE(answer);
    EXPECT_NE(reports_of([&, atom = atom] { answer = CUT_ATOM_IO::is_differental_pin(atom); }).find(text),
              std::string::npos);
    EXPECT_FALSE(answer);
    EXPECT_NE(reports_of([&, atom = atom] { answer = CUT_ATOM_IO::is_single_ended_pin(atom); }).find(text),
              std::string::npos);
    EXPECT_TRUE(answer);
    EXPECT_EQ(internal_error_of([atom = atom] { CUT_ATOM_IO::is_hps_pin(atom); }), "");
  }
}

// A pin is a processor-system pin when its output buffer's data comes from a processor-system atom
// or its input buffer feeds one (after other fan-outs); an atom is one by its type's kind or by
// its type's device element, the processor system's. A device without HPS pins answers false.
TEST_F(CutAtomIoPadClasses, HpsPinsNeedTheDevicesHpsPins) {
  enum WHERE { NOWHERE, DRIVES_OUTPUT, FED_BY_INPUT, ON_ELEMENT, TIED_OUTPUT };
  const struct {
    const char* name;
    bool device_hps;
    WHERE where;
    bool hps;
  } cases[] = {
      {"no processor-system atom", true, NOWHERE, false},
      {"drives the output buffer", true, DRIVES_OUTPUT, true},
      {"fed by the input buffer after a logic cell", true, FED_BY_INPUT, true},
      {"of the processor-system element, no kind", true, ON_ELEMENT, true},
      {"output buffer tied: its source is not looked at", true, TIED_OUTPUT, false},
      {"device without HPS pins", false, DRIVES_OUTPUT, false},
      {"device without HPS pins, input side", false, FED_BY_INPUT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IO_CELLS cells;
    CDB_ATOM_NODE* pad = cells.pad("p");
    CDB_ATOM_NODE* ibuf = cells.ibuf("i");
    CDB_ATOM_NODE* obuf = cells.obuf("o");
    CDB_ATOM_NODE* lut = cells.lut("core");
    cells.pad_to_ibuf(pad, ibuf);
    cells.obuf_to_pad(obuf, pad);
    cells.b().wire(ibuf, oport(114), lut, DB_DATA_A);
    platform::WYS_DYNAMIC_PRIMITIVE primitive;
    if (c.where == ON_ELEMENT) {
      primitive.name = "cut_io_test_hps_element";
      primitive.element = "HPS_HPS";
    } else {
      primitive.name = "cut_io_test_hps";
      primitive.kinds = platform::detail::cdb_kind_set({CDB_KIND_HPS});
    }
    CDB_ATOM_NODE* hps = cells.b().netlist().create_dynamic(
        platform::wys_dynamic_atom_type(platform::wys_register_dynamic(primitive)), "hps", {{DB_DATA_A, 0}},
        {{DB_COMB_OUT, 0}});
    CDB_ATOM_NODE* source = c.where == DRIVES_OUTPUT || c.where == TIED_OUTPUT ? hps : lut;
    cells.b().wire(source, DB_COMB_OUT, obuf, iport(9));
    if (c.where == TIED_OUTPUT) cells.b().netlist().tie_constant(NETLIST_BUILDER::in(obuf, iport(9)), true);
    if (c.where == FED_BY_INPUT || c.where == ON_ELEMENT) cells.b().wire(ibuf, oport(114), hps, DB_DATA_A);
    use_device(c.device_hps);
    EXPECT_EQ(CUT_ATOM_IO::is_hps_pin(pad), c.hps);
  }
  CDB_ATOM_NODE* pad = m_cells.pad("p");
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_EQ(internal_error_of([pad] { CUT_ATOM_IO::is_hps_pin(pad); }), "NULL != dev_device");
}

TEST_F(CutAtomIoPadClasses, TransceiverComplementPortNames) {
  struct CASE {
    const char* name;
    const char* complement;  // null: no marker counts
  };
  const CASE cases[] = {
      {"RX_P", "RX_N"},       {"RX_N", "RX_P"},         {"RX_P_0", "RX_N_0"},   {"TX_INP_1", "TX_INN_1"},
      {"TX_INN_", "TX_INP_"}, {"DATA_P_X_P", "DATA_N_X_P"}, {"PADP", nullptr},  {"RX_PX", nullptr},
      {"", nullptr},          {"_P", "_N"},             {"A_PB_N", "A_PB_P"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    std::string complement = "kept";
    EXPECT_EQ(CUT_ATOM_IO::get_hssi_complement_port_name(c.name, &complement), c.complement != nullptr);
    EXPECT_EQ(complement, c.complement != nullptr ? c.complement : "kept");
  }
}

TEST_F(CutAtomIoPadClasses, TransceiverPinComplementStates) {
  // An input pad feeding no transceiver, an output pad fed by a core atom: not of interest; a null
  // pad is an internal error.
  CDB_ATOM_NODE* in_pad = m_cells.pad("in");
  CDB_ATOM_NODE* ibuf = m_cells.ibuf("i");
  m_cells.pad_to_ibuf(in_pad, ibuf);
  m_cells.b().wire(ibuf, oport(114), m_cells.lut("l"), DB_DATA_A);
  EXPECT_EQ(CUT_ATOM_IO::is_hssi_pin_no_comp(in_pad), CUT_ATOM_IO::CUT_HSSI_PIN_NONE);
  CDB_ATOM_NODE* out_pad = m_cells.pad("out");
  CDB_ATOM_NODE* obuf = m_cells.obuf("o");
  m_cells.obuf_to_pad(obuf, out_pad);
  EXPECT_EQ(CUT_ATOM_IO::is_hssi_pin_no_comp(out_pad), CUT_ATOM_IO::CUT_HSSI_PIN_NONE);
  m_cells.b().wire(m_cells.lut("d"), DB_COMB_OUT, obuf, iport(9));
  EXPECT_EQ(CUT_ATOM_IO::is_hssi_pin_no_comp(out_pad), CUT_ATOM_IO::CUT_HSSI_PIN_NONE);
  // An output pad fed by a transceiver atom whose port carries no marker: its complement counts as used.
  CDB_ATOM_NODE* pma_pad = m_cells.pad("pma_out");
  CDB_ATOM_NODE* pma_obuf = m_cells.obuf("pma_o");
  m_cells.obuf_to_pad(pma_obuf, pma_pad);
  CDB_ATOM_NODE* pma = m_cells.b().atom(CDB_ATOM_HSSI_PMA_TX_BUF_368_ENUM, "pma", {}, {{oport(3), 0}});
  m_cells.wire(pma, 3, pma_obuf, 9);
  EXPECT_EQ(CUT_ATOM_IO::is_hssi_pin_no_comp(pma_pad), CUT_ATOM_IO::CUT_HSSI_PIN_COMP_USED);
  // The switch turns the query off.
  platform::cfg_set_override("hssi_ov3_enable_no_comp_pin", "off");
  EXPECT_EQ(CUT_ATOM_IO::is_hssi_pin_no_comp(pma_pad), CUT_ATOM_IO::CUT_HSSI_PIN_NONE);
  platform::cfg_clear_override("hssi_ov3_enable_no_comp_pin");
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::is_hssi_pin_no_comp(nullptr); }), "pad != nullptr");
}

TEST_F(CutAtomIoPadClasses, BufferUsages) {
  struct CASE {
    const char* what;
    int ibuf_usage;  // -1: the input buffer holds none; -2: no input buffer
    int obuf_usage;  // the same for the output buffer
    bool inpackage, levelshifter;
  };
  const CASE cases[] = {
      {"input in package", 6, -2, true, false},
      {"input level shifter", 4, -2, false, true},
      {"input plain", 0, -2, false, false},
      {"input without usage, output in package", -1, 6, true, false},
      {"input decides over output", 0, 6, false, false},
      {"output level shifter", -2, 4, false, true},
      {"no usage anywhere", -1, -1, false, false},
      {"no buffer", -2, -2, false, false},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    CDB_ATOM_NODE* pad = m_cells.pad("p" + tag);
    CDB_ATOM_NODE* ibuf = nullptr;
    CDB_ATOM_NODE* obuf = nullptr;
    if (c.ibuf_usage != -2) {
      ibuf = m_cells.ibuf("i" + tag);
      m_cells.pad_to_ibuf(pad, ibuf);
      if (c.ibuf_usage >= 0) {
        ASSERT_TRUE(m_cga.get()->set_enum_data(ibuf, CGA_ENUM_BUFFER_USAGE, c.ibuf_usage));
      }
    }
    if (c.obuf_usage != -2) {
      obuf = m_cells.obuf("o" + tag);
      m_cells.obuf_to_pad(obuf, pad);
      if (c.obuf_usage >= 0) {
        ASSERT_TRUE(m_cga.get()->set_enum_data(obuf, CGA_ENUM_BUFFER_USAGE, c.obuf_usage));
      }
    }
    EXPECT_EQ(CUT_ATOM_IO::is_inpackage_pad(pad), c.inpackage);
    EXPECT_EQ(CUT_ATOM_IO::is_levelshifter_data(pad), c.levelshifter);
    if (ibuf != nullptr) {
      EXPECT_EQ(CUT_ATOM_IO::is_inpackage_pad(ibuf), c.ibuf_usage == 6);
    }
    if (obuf != nullptr) {
      EXPECT_EQ(CUT_ATOM_IO::is_levelshifter_data(obuf), c.obuf_usage == 4);
    }
  }
  CDB_ATOM_NODE* lut = m_cells.lut("l");
  for (const CDB_ATOM_NODE* atom : {static_cast<const CDB_ATOM_NODE*>(nullptr), static_cast<const CDB_ATOM_NODE*>(lut)}) {
    EXPECT_EQ(internal_error_of([atom] { CUT_ATOM_IO::is_inpackage_pad(atom); }),
              "is_inpackage_pad() must be called on PAD/IBUF/OBUF atom");
    EXPECT_EQ(internal_error_of([atom] { CUT_ATOM_IO::is_levelshifter_data(atom); }),
              "is_levelshifter_data() must be called on PAD/IBUF/OBUF atom");
  }
}

class CutAtomIoPinAssignments : public CutAtomIoPadClasses {
 protected:
  void SetUp() override {
    CutAtomIoPadClasses::SetUp();
    m_ns = m_names.create_namespace("top");
    m_cells.b().netlist().set_namespace(m_ns);
    m_pin = placed_pad("pin", 0, DEV_IO_STANDARD_SSTL_12);
    m_cells.obuf_to_pad(m_cells.obuf("o"), m_pin);
  }
  HDB_ASSIGNMENT* section_assignment(const std::string& section, const std::string& value) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = ACF_VAR_OUTPUT_PIN_LOAD;
    fields.value = value;
    fields.section_kind = ACF_SECTION_IO_STANDARD;
    fields.section_name = section;
    std::string error;
    HDB_ASSIGNMENT* a = m_ns->add_assignment(fields, &error);
    EXPECT_NE(a, nullptr) << error;
    return a;
  }
  HDB_NAME_MGR m_names;
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_names};
  HDB_NAMESPACE* m_ns = nullptr;
  CDB_ATOM_NODE* m_pin = nullptr;
};

TEST_F(CutAtomIoPinAssignments, OutputLoadsFromThePinItsTermAndItsStandardsSection) {
  const std::string pin = platform::cut_io::pin_name(m_pin);
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, false), -1);
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, true), -1);
  // The standard's section: leading digits count, the last assignment wins, malformed ones are
  // warned about and left out; another standard's section and a bad section name do not count.
  section_assignment("SSTL_12", "7");
  section_assignment("SSTL_12", "15");
  section_assignment("LVDS", "30");
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, false), 15);
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, true), -1);
  EXPECT_TRUE(capture.texts().empty());
  section_assignment("SSTL_12", "-3");
  section_assignment("NO_SUCH_STANDARD", "5");
  const std::vector<std::string> section_warnings = {
      "Ignored the OUTPUT_PIN_LOAD assignment '-3' of pin " + pin +
          ": it does not start with a number of picofarads. The default applies.",
      "Ignored the OUTPUT_PIN_LOAD assignment 'NO_SUCH_STANDARD' of pin " + pin +
          ": the section names no I/O standard. The default applies."};
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, false), 15);
  EXPECT_EQ(capture.texts(), section_warnings);
  capture.clear();
  // The pin's own assignment wins; a negative one is warned about and the next source applies.
  const std::string path = m_pin->get_string_hpath();
  platform::test::add_assignment(m_ns, ACF_VAR_OUTPUT_PIN_LOAD, "-4", path);
  platform::test::add_assignment(m_ns, ACF_VAR_OUTPUT_SECONDARY_LOAD, "9", path);
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, false), 15);
  std::vector<std::string> expected = {"Ignored the OUTPUT_PIN_LOAD assignment '-4' of pin " + pin +
                                       ": it is not a non-negative number of picofarads. The default applies."};
  expected.insert(expected.end(), section_warnings.begin(), section_warnings.end());
  EXPECT_EQ(capture.texts(), expected);
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, true), 9);
  platform::test::add_assignment(m_ns, ACF_VAR_OUTPUT_PIN_LOAD, "12", path);
  EXPECT_EQ(CUT_ATOM_IO::get_io_output_load(m_pin, false), 12);
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::get_io_output_load(nullptr, false); }), "pin != NULL");
}

TEST_F(CutAtomIoPinAssignments, InputTransitionTimes) {
  const std::string path = m_pin->get_string_hpath();
  EXPECT_EQ(CUT_ATOM_IO::get_io_input_transition_time(m_pin, true), CUT_ATOM_IO::k_no_transition_time);
  EXPECT_EQ(CUT_ATOM_IO::get_io_input_transition_time(m_pin, false), CUT_ATOM_IO::k_no_transition_time);
  platform::test::add_assignment(m_ns, ACF_VAR_INPUT_TRANSITION_TIME, "2 ns", path);
  const int two_ns = CUT_ATOM_IO::get_io_input_transition_time(m_pin, false);
  EXPECT_GT(two_ns, 0);
  platform::test::add_assignment(m_ns, ACF_VAR_INPUT_TRANSITION_TIME, "1 ns", path);
  EXPECT_EQ(CUT_ATOM_IO::get_io_input_transition_time(m_pin, true), two_ns / 2);
  // A time too long for the timing model is ignored with a warning.
  platform::MSG_CAPTURE capture;
  platform::test::add_assignment(m_ns, ACF_VAR_INPUT_TRANSITION_TIME, "1000000 s", path);
  EXPECT_EQ(CUT_ATOM_IO::get_io_input_transition_time(m_pin, true), two_ns / 2);
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_NE(capture.texts()[0].find("Ignored the INPUT_TRANSITION_TIME assignment '1000000 s' of pin"), std::string::npos);
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::get_io_input_transition_time(nullptr, true); }), "pin != NULL");
}

TEST_F(CutAtomIoPadClasses, LvdsDataWidths) {
  CDB_ATOM_NODE* serdes = m_cells.pad("serdes");
  struct CASE {
    int factor;  // -1: none held
    unsigned width;
  };
  const CASE cases[] = {{0, 3}, {1, 4}, {7, 10}, {8, 0}, {-1, 0}};
  platform::CGA_SCOPED_FAMILY halvrin{DEV_FAMILY_HALVRIN};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.factor);
    CDB_ATOM_NODE* atom = c.factor < 0 ? m_cells.pad("none") : serdes;
    if (c.factor >= 0) halvrin.get()->set_enum_data(atom, CGA_ENUM_SERDES_FACTOR, c.factor);
    EXPECT_EQ(CUT_ATOM_IO::get_lvds_data_width(atom, DEV_FAMILY_HALVRIN), c.width);
    EXPECT_EQ(CUT_ATOM_IO::get_lvds_data_width_as_str(atom, DEV_FAMILY_HALVRIN), std::to_string(c.width));
  }
  EXPECT_EQ(internal_error_of([] { CUT_ATOM_IO::get_lvds_data_width(nullptr, DEV_FAMILY_HALVRIN); }), "atom != nullptr");
  // Other families read the data width; an atom read from a file without it is reported: width 0.
  unsigned width = 1;
  EXPECT_NE(reports_of([&] { width = CUT_ATOM_IO::get_lvds_data_width(serdes, DEV_FAMILY_PELGAR); })
                .find("it holds no CGA_UINT_DATA_WIDTH; its LVDS data width is taken as 0"),
            std::string::npos);
  EXPECT_EQ(width, 0u);
}

// The names a pin's IO assignments are read under: the pad's term name, the names of the
// boundary ports its buffers reach across blackboxes, the term names and then the own names (where
// they differ) of the pad, its true-leg buffers and, when asked, its partner pad. A buffer's term
// is named as the buffer, so only the pad's own name follows. A non-pad atom gives its names only;
// a ring of input buffers ends the walk.
TEST(CutAtomIoInames, NamesOfAPinsAssignments) {
  enum SHAPE { PLAIN, INTO_BOX, RING, SPLITTER };
  const struct {
    const char* name;
    SHAPE shape;
    bool of_input, of_output, through_splitter, non_pad;
    std::vector<std::string> names;
    const char* pin = "P";
  } rows[] = {
      // The navigation keeps the leg: from the node's bar output it asks o2 for its bar output too,
      // where no pad is.
      {"partner through a splitter's bar output", SPLITTER, false, true, true, false,
       {"P_pin", "P_pin", "i", "o", "P"}},
      {"partner through a splitter's true output", SPLITTER, false, false, true, false,
       {"M", "M", "o2", "P_pin", "P"}, "M"},
      {"a splitter is not looked for unless asked", SPLITTER, false, true, false, false,
       {"P_pin", "P_pin", "i", "o", "P"}},
      {"pad alone", PLAIN, false, false, false, false, {"P_pin", "P_pin", "i", "o", "P"}},
      {"partner of the input", PLAIN, true, false, false, false, {"P_pin", "P_pin", "i", "o", "N", "P"}},
      {"partner of the output", PLAIN, false, true, false, false, {"P_pin", "P_pin", "i", "o", "N", "P"}},
      {"partner through a splitter, none there", PLAIN, false, false, true, false,
       {"P_pin", "P_pin", "i", "o", "P"}},
      {"partner through a splitter falls back on the output", PLAIN, false, true, true, false,
       {"P_pin", "P_pin", "i", "o", "N", "P"}},
      {"buffers into and out of a blackbox", INTO_BOX, false, false, false, false,
       {"P_pin", "box|box|in0", "box|box|out0", "P_pin", "i", "o", "P"}},
      {"ring of input buffers", RING, false, false, false, false, {"P_pin", "P_pin", "i", "o", "P"}},
      {"not a pad: its term's name twice", PLAIN, true, true, true, true, {"core", "core"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    IO_CELLS c;
    HDB_NAME_MGR mgr;
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    c.b().netlist().set_namespace(ns);
    CDB_ATOM_NODE* P = c.pad("P");
    CDB_ATOM_NODE* N = c.pad("N");
    CDB_ATOM_NODE* i = c.ibuf("i");
    CDB_ATOM_NODE* o = c.obuf("o");
    CDB_ATOM_NODE* core = c.lut("core");
    P->get_preferred_oterm()->set_instance_name(platform::test::make_name(ns, "P_pin"));
    c.pad_to_ibuf(P, i);
    c.pad_to_ibuf(N, i, true);
    c.obuf_to_pad(o, P);
    if (r.shape != SPLITTER) c.obuf_to_pad(o, N, true);
    if (r.shape == SPLITTER) {
      // Node n splits core's signal: its true output feeds o (pad P), its bar output o2 (pad M).
      CDB_ATOM_NODE* n = c.b().atom(CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM, "n", {{iport(10), 0}},
                                    {{oport(114), 0}, {oport(115), 0}});
      CDB_ATOM_NODE* o2 = c.obuf("o2");
      c.obuf_to_pad(o2, c.pad("M"));
      c.b().wire(i, oport(114), core, DB_DATA_A);
      c.b().wire(core, DB_COMB_OUT, n, iport(10));
      c.b().wire(n, oport(114), o, iport(9));
      c.b().wire(n, oport(115), o2, iport(9));
    } else if (r.shape == INTO_BOX) {
      CDB_ATOM_BLACKBOX* box = c.b().box("box", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
      c.b().child(box, "box net");
      c.b().wire(i, oport(114), box, DB_DATA_A);
      c.b().wire(box, DB_COMB_OUT, o, iport(9));
    } else {
      c.b().wire(i, oport(114), core, DB_DATA_A);
      c.b().wire(core, DB_COMB_OUT, o, iport(9));
    }
    if (r.shape == RING) {
      // i's only fan-out is j, j's only fan-out is i.
      CDB_ATOM_NODE* j = c.ibuf("j");
      c.b().netlist().disconnect(NETLIST_BUILDER::in(core, DB_DATA_A));
      c.b().wire(i, oport(114), j, iport(11));
      c.b().wire(j, oport(114), i, iport(11));
    }
    std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
    std::vector<HDB_INSTANCE_NAME*> names{nullptr};  // replaced, not added to
    CDB_ATOM_NODE* pin = r.non_pad ? core : c.b().netlist().find_atom_by_path(r.pin);
    io->collect_all_inames_for_io_assignments_reading(pin, &names, r.of_input, r.of_output, r.through_splitter);
    std::vector<std::string> paths;
    for (const HDB_INSTANCE_NAME* name : names) paths.push_back(name != nullptr ? name->get_short_hpath() : "-");
    EXPECT_EQ(paths, r.names);
  }
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  std::vector<HDB_INSTANCE_NAME*> names;
  IO_CELLS c;
  CDB_ATOM_NODE* lut = c.lut("x");
  EXPECT_EQ(internal_error_of([&] { io->collect_all_inames_for_io_assignments_reading(nullptr, &names, false, false, false); }),
            "atom != NULL");
  EXPECT_EQ(internal_error_of([&] { io->collect_all_inames_for_io_assignments_reading(lut, nullptr, false, false, false); }),
            "iname_vec != NULL");
}

}  // namespace
