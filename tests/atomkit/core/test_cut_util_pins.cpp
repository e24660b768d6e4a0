// CUT_UTIL: dangling input pins, JTAG pins, RAM address bits the assembler treats specially, and the
// message saying what drives an input port.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_ram_util.h"
#include "cut_util.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_location.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

using platform::test::internal_error_text;

class CutUtilPins : public testing::Test {
 protected:
  // A pin of the given direction bit with `outputs` pad outputs.
  CDB_ATOM_NODE* pin(const std::string& name, CDB_ATOM_BITS_ENUM direction, bool with_output = true) {
    std::vector<CDB_OPORT_SLOT> out;
    if (with_output) out.push_back({DB_PAD_OUT, 0});
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_IO_PAD_42_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, out);
    atom->set_bit(direction);
    return atom;
  }
  CDB_ATOM_NODE* ibuf(const std::string& name) {
    return b.atom(CDB_ATOM_IO_IBUF_43_ENUM, name, {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
  }
  CDB_ATOM_NODE* obuf(const std::string& name) {
    return b.atom(CDB_ATOM_IO_OBUF_44_ENUM, name, {{DB_OBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
  }
  CDB_ATOM_NODE* jtag(const std::string& name, CDB_ATOM_TYPE type = CDB_ATOM_JTAGBLOCK_21_ENUM,
                      DB_INPUT_PORT_TYPE jtag_in = DB_JTAG_IN_193) {
    return b.atom(type, name, {{jtag_in, 0}, {DB_DATA_A, 0}}, {{DB_JTAG_OUT, 0}});
  }
  CDB_ATOM_NODE* core(const std::string& name) {
    return b.atom(CDB_ATOM_CB_CORE_10150_ENUM, name, {{DB_IPORT_TCK_DATAIN, 0}, {DB_DATA_A, 0}},
                  {{DB_OPORT_TDO_DATAOUT, 0}, {DB_COMB_OUT, 0}});
  }
  // pad -> ibuf -> sink input
  CDB_ATOM_NODE* pad_into(const std::string& name, CDB_ATOM_NODE* sink, DB_INPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* pad = pin(name, CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* buffer = ibuf(name + "_ibuf");
    b.wire(pad, DB_PAD_OUT, buffer, DB_IBUF_IN);
    b.wire(buffer, DB_BUFFER_OUT, sink, port);
    return pad;
  }
  // driver output -> obuf -> pad
  CDB_ATOM_NODE* pad_from(const std::string& name, CDB_ATOM_NODE* driver, DB_OUTPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* pad = pin(name, CDB_ATOM_BITS_OUTPUT, false);
    CDB_ATOM_NODE* buffer = obuf(name + "_obuf");
    b.wire(driver, port, buffer, DB_OBUF_IN);
    b.wire(buffer, DB_BUFFER_OUT, pad, DB_PAD_OBUF_IN);
    return pad;
  }

  platform::CGA_SCOPED_FAMILY m_family{52};
  NETLIST_BUILDER b{"top"};
};

TEST_F(CutUtilPins, DanglingInputPins) {
  struct CASE {
    const char* what;
    std::function<CDB_ATOM_NODE*()> build;
    bool dangling, pure;
  };
  const CASE cases[] = {
      {"input pin without outputs", [&] { return pin("i0", CDB_ATOM_BITS_INPUT, false); }, true, true},
      {"input pin with an unconnected output", [&] { return pin("i1", CDB_ATOM_BITS_INPUT); }, true, true},
      {"input pin feeding a LUT",
       [&] {
         CDB_ATOM_NODE* p = pin("i2", CDB_ATOM_BITS_INPUT);
         b.wire(p, DB_PAD_OUT, b.lut("i2_lut", 1), DB_DATA_A);
         return p;
       },
       false, false},
      // A term is connected in the FLATTEN walk exactly when it has a flattened fan-out here, so
      // both answers agree on a pin whose only fan-out ends in an empty blackbox.
      {"input pin feeding an empty blackbox",
       [&] {
         CDB_ATOM_NODE* p = pin("i3", CDB_ATOM_BITS_INPUT);
         CDB_ATOM_BLACKBOX* box = b.box("i3_box", {{DB_DATA_A, 0}}, {});
         b.child(box, "i3_child");
         b.wire(p, DB_PAD_OUT, box, DB_DATA_A);
         return p;
       },
       true, true},
      {"bidirectional pin", [&] { return pin("b0", CDB_ATOM_BITS_BIDIR, false); }, false, false},
      {"output pin", [&] { return pin("o0", CDB_ATOM_BITS_OUTPUT, false); }, false, false},
      {"a LUT", [&] { return b.lut("l0", 1); }, false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CDB_ATOM_NODE* atom = c.build();
    EXPECT_EQ(CUT_UTIL::is_dangling_input_pin(atom), c.dangling);
    EXPECT_EQ(CUT_UTIL::is_pure_dangling_input_pin(atom), c.pure);
  }
}

TEST_F(CutUtilPins, JtagPins) {
  struct CASE {
    const char* what;
    std::function<CDB_ATOM_NODE*()> build;
    bool jtag;
  };
  const CASE cases[] = {
      {"pad feeding the TCK input of the core block", [&] { return pad_into("p0", core("c0"), DB_IPORT_TCK_DATAIN); },
       true},
      {"pad feeding a JTAG input of the JTAG block", [&] { return pad_into("p1", jtag("j1"), DB_JTAG_IN_193); }, true},
      // Each of the block's four JTAG inputs makes its pad a JTAG pin.
      {"pad feeding JTAG input 194",
       [&] { return pad_into("p1b", jtag("j1b", CDB_ATOM_JTAGBLOCK_21_ENUM, DB_JTAG_IN_194), DB_JTAG_IN_194); }, true},
      {"pad feeding JTAG input 195",
       [&] { return pad_into("p1c", jtag("j1c", CDB_ATOM_JTAGBLOCK_21_ENUM, DB_JTAG_IN_195), DB_JTAG_IN_195); }, true},
      {"pad feeding JTAG input 196 of the secure-device-manager block",
       [&] { return pad_into("p1d", jtag("j1d", CDB_ATOM_SDM_JTAGBLOCK_278_ENUM, DB_JTAG_IN_196), DB_JTAG_IN_196); },
       true},
      {"pad feeding another input of the JTAG block", [&] { return pad_into("p2", jtag("j2"), DB_DATA_A); }, false},
      {"pad feeding a JTAG input of the secure-device-manager block",
       [&] { return pad_into("p3", jtag("j3", CDB_ATOM_SDM_JTAGBLOCK_278_ENUM), DB_JTAG_IN_193); }, true},
      {"pad driven by the core block's TDO", [&] { return pad_from("p4", core("c4"), DB_OPORT_TDO_DATAOUT); }, true},
      {"pad driven by the JTAG block's output", [&] { return pad_from("p5", jtag("j5"), DB_JTAG_OUT); }, true},
      {"pad driven by a LUT", [&] { return pad_from("p6", b.lut("l6", 1), DB_COMB_OUT); }, false},
      {"pad driven by the core block's other output", [&] { return pad_from("p7", core("c7"), DB_COMB_OUT); },
       false},
      {"pad feeding the JTAG block without a buffer",
       [&] {
         CDB_ATOM_NODE* p = pin("p8", CDB_ATOM_BITS_INPUT);
         b.wire(p, DB_PAD_OUT, jtag("j8"), DB_JTAG_IN_193);
         return p;
       },
       true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CUT_UTIL::is_jtag_pin(c.build()), c.jtag);
  }
}

// A netlist file may drive a pad by anything: the pad is reported, naming its driver, and judged by
// its fan-out alone.
TEST_F(CutUtilPins, APadDrivenByAnythingButAnOutputBufferIsReported) {
  CDB_ATOM_NODE* pad = pin("p", CDB_ATOM_BITS_OUTPUT, false);
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  NETLIST_BUILDER::out(lut, DB_COMB_OUT)->set_name("l_out");
  b.wire(lut, DB_COMB_OUT, pad, DB_PAD_OBUF_IN);
  platform::MSG_CAPTURE capture;
  bool jtag = true;
  EXPECT_EQ(internal_error_text([&] { jtag = CUT_UTIL::is_jtag_pin(pad); }), "");
  EXPECT_FALSE(jtag);
  const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("its output-buffer input is driven by l_out, which is no output buffer"), std::string::npos)
      << errors[0];
}

TEST_F(CutUtilPins, RamAddressBitsAtOrAboveTheWidthAreSpecial) {
  platform::CGA_SCOPED_FAMILY pelgar{DEV_FAMILY_PELGAR};
  std::vector<CDB_IPORT_SLOT> in;
  // The block's two first addresses share one width (it holds no per-port sizes); the second
  // addresses have their own, so that an address read with another's width is seen on either side.
  for (DB_INPUT_PORT_TYPE port :
       {DB_PORT_A_ADDRESS, DB_PORT_A2_ADDRESS, DB_PORT_B_ADDRESS, DB_PORT_B2_ADDRESS}) {
    for (unsigned short i = 0; i < 5; ++i) in.push_back({port, i});
  }
  in.push_back({DB_PORT_A_DATA_IN, 0});
  CDB_ATOM_NODE* ram = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram", in, {{DB_PORT_A_DATA_OUT, 0}});
  CUT_RAM_UTIL::set_address_width(ram, CDB_RAM_PORT_A, 3);
  CUT_RAM_UTIL::set_address2_width(ram, CDB_RAM_PORT_A, 2);
  CUT_RAM_UTIL::set_address2_width(ram, CDB_RAM_PORT_B, 4);
  NETLIST_BUILDER::in(ram, DB_PORT_A_DATA_IN)->set_special_for_assembler(true);
  CUT_UTIL util(DEV_FAMILY_PELGAR, nullptr);
  const struct {
    DB_INPUT_PORT_TYPE port;
    unsigned short index;
    bool special;
  } cases[] = {{DB_PORT_A_ADDRESS, 2, false},  {DB_PORT_A_ADDRESS, 3, true},  {DB_PORT_A2_ADDRESS, 1, false},
               {DB_PORT_A2_ADDRESS, 2, true},  {DB_PORT_B_ADDRESS, 2, false}, {DB_PORT_B_ADDRESS, 3, true},
               {DB_PORT_B2_ADDRESS, 3, false}, {DB_PORT_B2_ADDRESS, 4, true}, {DB_PORT_A_DATA_IN, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.port) + " " + std::to_string(c.index));
    EXPECT_EQ(util.is_special_iterm_for_asm(NETLIST_BUILDER::in(ram, c.port, c.index)), c.special);
  }
  // A non-RAM atom keeps its own answer without a width query.
  CDB_ATOM_NODE* lut = b.lut("l", 1);
  EXPECT_FALSE(util.is_special_iterm_for_asm(NETLIST_BUILDER::in(lut, DB_DATA_A)));
}

// Every RAM type the assembler knows (the Dravon and Pelgar blocks and both CAM types) judges its
// address bits by width; any other RAM a netlist file holds (a LUTRAM, the Halvrin block) or an
// address use without a width rule is reported and keeps the term's own answer: the atom dumper asks
// this of every input of a loaded design.
TEST_F(CutUtilPins, RamTypesWithoutAWidthRuleKeepTheTermsOwnAnswer) {
  const struct {
    CDB_ATOM_TYPE type;
    DB_INPUT_PORT_TYPE port;
    bool own;       // the term's own special flag
    bool special;   // bit 3 of the port, with width 2
    bool reported;
  } cases[] = {
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, DB_PORT_A_ADDRESS, false, true, false},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, DB_PORT_B_ADDRESS, false, true, false},
      {CDB_ATOM_EC_64_ENUM, DB_PORT_A_ADDRESS, false, true, false},
      {CDB_ATOM_EC_88_ENUM, DB_PORT_B_ADDRESS, false, true, false},
      {CDB_ATOM_PELGAR_MLAB_ENUM, DB_PORT_A_ADDRESS, false, false, true},
      {CDB_ATOM_DRAVON_MLAB_ENUM, DB_PORT_B_ADDRESS, true, true, true},
      {CDB_ATOM_HALVRIN_M20K_ENUM, DB_PORT_A_ADDRESS, false, false, true},
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, DB_RAM_ADDRESS_37, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.port));
    platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_PELGAR};
    NETLIST_BUILDER nb("top");
    std::vector<CDB_IPORT_SLOT> in;
    for (unsigned short i = 0; i < 4; ++i) in.push_back({c.port, i});
    CDB_ATOM_NODE* ram = nb.atom(c.type, "ram", in, {{DB_PORT_A_DATA_OUT, 0}});
    CDB_ATOM_ITERM* term = NETLIST_BUILDER::in(ram, c.port, 3);
    term->set_special_for_assembler(c.own);
    if (!c.reported) CUT_RAM_UTIL::set_address_width(ram, c.port == DB_PORT_A_ADDRESS ? CDB_RAM_PORT_A : CDB_RAM_PORT_B, 2);
    CUT_UTIL util(DEV_FAMILY_PELGAR, nullptr);
    platform::MSG_CAPTURE capture;
    bool special = !c.special;
    EXPECT_EQ(internal_error_text([&] { special = util.is_special_iterm_for_asm(term); }), "");
    EXPECT_EQ(special, c.special);
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR).size(), c.reported ? 1u : 0u);
  }
}

TEST_F(CutUtilPins, SourceSignalMessages) {
  platform::SCOPED_CURRENT_DEVICE device(5201);
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  CDB_ATOM_NODE* sink = b.lut("sink", 3);
  CDB_ATOM_NODE* driver = b.lut("drv", 1);
  NETLIST_BUILDER::out(driver, DB_COMB_OUT)->set_name("drv_out");
  b.wire(driver, DB_COMB_OUT, sink, DB_DATA_B);
  b.vcc(sink, DB_DATA_C);
  struct CASE {
    DB_INPUT_PORT_TYPE port;
    const char* expected_end;
  };
  const CASE cases[] = {
      {DB_DATA_A, "is not connected"},
      {DB_DATA_C, "is driven by VCC"},
      {DB_DATA_B, "is driven by drv_out which is combout output port of "},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.expected_end);
    platform::MSG_CAPTURE capture;
    std::unique_ptr<MSG_POST> message(CUT_UTIL::get_source_signal_message(sink, c.port, 0));
    ASSERT_NE(message, nullptr);
    const std::string text = message->get_msg_text_c_str();
    EXPECT_NE(text.find("of node \"sink\" " + std::string(c.expected_end)), std::string::npos) << text;
  }
}

// The message locates the atom, and the driver of a driven input, by their instance names: one
// generic location whose nodes hold the names' ids.
TEST_F(CutUtilPins, SourceSignalMessagesLocateTheAtomAndItsDriver) {
  platform::SCOPED_CURRENT_DEVICE device(5201);
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  CDB_ATOM_NODE* sink = b.lut("sink", 3);
  CDB_ATOM_NODE* driver = b.lut("drv", 1);
  b.wire(driver, DB_COMB_OUT, sink, DB_DATA_B);
  b.vcc(sink, DB_DATA_C);
  HDB_NAME_MGR mgr;
  b.netlist().set_namespace(mgr.create_namespace("top"));
  const unsigned sink_id = sink->get_instance_name_id();
  const unsigned driver_id = driver->get_instance_name_id();
  ASSERT_NE(sink_id, 0u);
  ASSERT_NE(driver_id, 0u);
  struct CASE {
    DB_INPUT_PORT_TYPE port;
    std::vector<unsigned> ids;
  };
  const CASE cases[] = {{DB_DATA_A, {sink_id}}, {DB_DATA_C, {sink_id}}, {DB_DATA_B, {sink_id, driver_id}}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.port);
    std::unique_ptr<MSG_POST> message(CUT_UTIL::get_source_signal_message(sink, c.port, 0));
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->location_count(), 1u);
    const MSG_GEN_LOCATION_SCHEMA* schema = message->locations()[0].get_schema()->cast_to_gen();
    ASSERT_NE(schema, nullptr);
    std::vector<unsigned> ids;
    for (const auto& object : schema->objects()) {
      const auto* node = dynamic_cast<const MSG_GEN_LOC_NODE*>(object.get());
      ASSERT_NE(node, nullptr);
      ids.push_back(node->get_id());
    }
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(message->locations()[0].source_text, schema->get_unmodified_source().get_string());
  }
}

}  // namespace
