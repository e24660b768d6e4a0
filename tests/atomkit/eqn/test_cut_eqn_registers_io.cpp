// Tests of register, IO pad and IO buffer equations: the exact texts of DFFEAS(...), the pad forms
// and the ".port(source)" lists of the buffers, over small netlists.
#include <functional>
#include <map>

#include "cut_eqn_util.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

// Fills a fresh CDB_EQN_INFO for one output and flattens it to text, so the tests compare whole
// strings, separators and blanks included. Nothing carries over from one call to the next, which
// lets a test ask again after it has changed the netlist.
std::string equation_of(CDB_ATOM_OTERM* oterm) {
  CDB_EQN_INFO eq;
  CUT_EQN_UTIL::fill_in_eqn(oterm, &eq, DB_DATA_A, -1, false);
  return eq.to_string();
}

// Holds the netlist the atoms of a test are added to, and a cache of named signal sources. A test
// creates an atom with open ports, wires the ones it is about, then compares the text of an
// output.
class CutEqnRegistersIo : public ::testing::Test {
 protected:
  NETLIST_BUILDER b{"top"};
  std::map<std::string, CDB_ATOM_OTERM*> drivers;

  CDB_ATOM_OTERM* driver(const std::string& name) {
    // The reference is to the map slot itself: a first request inserts a null pointer, which the
    // next line replaces with the new output. Later requests for the name return the same output,
    // so one source can feed several atoms. The source is created as "top|d" but reads as "d" in
    // the equations.
    CDB_ATOM_OTERM*& d = drivers[name];
    if (d == nullptr) d = out(b.lut("top|" + name, 1), DB_COMB_OUT);
    return d;
  }
  // A register with all nine ports, or without the asynchronous data.
  CDB_ATOM_NODE* reg(const std::string& name, bool with_adata = true, CDB_ATOM_TYPE type = CDB_ATOM_DRAVON_FF_ENUM) {
    // These slots only make the ports exist; they stay open until a test wires them. Their order
    // is not the printed order: DB_ENA comes last here but is the fifth position of DFFEAS.
    std::vector<CDB_IPORT_SLOT> in = {{DB_DATA_IN, 0},      {DB_CLOCK, 0}, {DB_CLEAR, 0},      {DB_ALOAD, 0},
                                      {DB_IPORT_SCLEAR, 0}, {DB_SLOAD, 0}, {DB_ADATASDATA, 0}, {DB_ENA, 0}};
    // Leaving the slot out is different from leaving it open: only a register without the port
    // shows its synchronous data in the sixth position.
    if (with_adata) in.push_back({DB_ADATA, 0});
    return b.atom(type, name, in, {{DB_REG_OUT, 0}});
  }
};

TEST_F(CutEqnRegistersIo, RegisterListsItsNinePositions) {
  struct CASE {
    const char* what;
    std::function<void(CDB_ATOM_NODE*)> wire;
    bool with_adata;
    const char* text;
  };
  // An open position prints as one space and positions are joined by ", ", so two open neighbours
  // read ",  ,  ,". All nine positions are always expected, whatever is connected.
  const CASE cases[] = {
      {"data and clock only",
       [&](CDB_ATOM_NODE* r) {
         b.wire(driver("d"), r, DB_DATA_IN);
         b.wire(driver("clk"), r, DB_CLOCK);
       },
       true, "DFFEAS(d, clk,  ,  ,  ,  ,  ,  ,  )"},
      {"every port driven; the active-low clear reads inverted",
       [&](CDB_ATOM_NODE* r) {
         // Each port gets a source of its own name, so swapped positions would show in the text.
         // "sd" is wired but expected nowhere, because the asynchronous data port holds the sixth
         // position; the fourth stays blank, as the fixture creates no port for it.
         for (auto [port, name] :
              std::initializer_list<std::pair<DB_INPUT_PORT_TYPE, const char*>>{{DB_DATA_IN, "d"},
                                                                                {DB_CLOCK, "clk"},
                                                                                {DB_CLEAR, "clr"},
                                                                                {DB_ALOAD, "al"},
                                                                                {DB_IPORT_SCLEAR, "sc"},
                                                                                {DB_SLOAD, "sl"},
                                                                                {DB_ADATASDATA, "sd"},
                                                                                {DB_ENA, "en"},
                                                                                {DB_ADATA, "ad"}})
           b.wire(driver(name), r, port);
       },
       true, "DFFEAS(d, clk, !clr,  , en, ad, al, sc, sl)"},
      {"an inverted clear and data, a global clock, ties",
       [&](CDB_ATOM_NODE* r) {
         b.wire(driver("d"), r, DB_DATA_IN);
         // The same flag has opposite effects on the two ports: inverted data gains a "!", while
         // the inverted clear loses the one it prints by default.
         in(r, DB_DATA_IN)->set_inverted(true);
         b.wire(driver("clk"), r, DB_CLOCK);
         in(r, DB_CLOCK)->set_global(true);
         b.wire(driver("clr"), r, DB_CLEAR);
         in(r, DB_CLEAR)->set_inverted(true);
         // A tied port prints its constant and an open one prints a blank, so these two ties must
         // not read like the unwired ports around them.
         b.vcc(r, DB_ENA);
         b.gnd(r, DB_SLOAD);
       },
       true, "DFFEAS(!d, GLOBAL(clk), clr,  , VCC,  ,  ,  , GND)"},
      {"without asynchronous data the synchronous data takes its place",
       [&](CDB_ATOM_NODE* r) {
         b.wire(driver("d"), r, DB_DATA_IN);
         b.wire(driver("sd"), r, DB_ADATASDATA);
       },
       false, "DFFEAS(d,  ,  ,  ,  , sd,  ,  ,  )"},
      {"an unconnected asynchronous data hides the synchronous data",
       [&](CDB_ATOM_NODE* r) { b.wire(driver("sd"), r, DB_ADATASDATA); }, true,
       "DFFEAS( ,  ,  ,  ,  ,  ,  ,  ,  )"},
  };
  unsigned n = 0;
  for (const CASE& c : cases) {
    // The counter gives each register its own name, r0 to r4, since all cases share one netlist.
    CDB_ATOM_NODE* r = reg("top|r" + std::to_string(n++), c.with_adata);
    c.wire(r);
    EXPECT_EQ(equation_of(out(r, DB_REG_OUT)), c.text) << c.what;
  }
  // The simplest register of the netlist builder, whose clear is open.
  CDB_ATOM_NODE* plain = b.ff("top|plain");
  b.wire(driver("d"), plain, DB_DATA_IN);
  EXPECT_EQ(equation_of(out(plain, DB_REG_OUT)), "DFFEAS(d,  ,  ,  ,  ,  ,  ,  ,  )");
}

// Every register type of the equation table writes its register; a register type outside it has no
// equation.
TEST_F(CutEqnRegistersIo, EveryRegisterTypeOfTheTableWritesItsRegister) {
  const char* const k_d_clk = "DFFEAS(d, clk,  ,  ,  ,  ,  ,  ,  )";
  const struct {
    CDB_ATOM_TYPE type;
    const char* text;
  } cases[] = {
      {CDB_ATOM_DRAVON_FF_ENUM, k_d_clk},
      {CDB_ATOM_DRAVON_FF_38_ENUM, k_d_clk},
      {CDB_ATOM_DRAVON_FF_39_ENUM, k_d_clk},
      {CDB_ATOM_DRAVON_FF_40_ENUM, k_d_clk},
      {CDB_ATOM_DRAVON_FF_41_ENUM, k_d_clk},
      {CDB_ATOM_FF_46_ENUM, k_d_clk},
      {CDB_ATOM_FF_47_ENUM, k_d_clk},
      {CDB_ATOM_FF_48_ENUM, k_d_clk},
      {CDB_ATOM_FF_49_ENUM, k_d_clk},
      {CDB_ATOM_FF_50_ENUM, k_d_clk},
      {CDB_ATOM_FF_51_ENUM, k_d_clk},
      {CDB_ATOM_FF_73_ENUM, "EQUATION NOT SUPPORTED"},
  };
  unsigned n = 0;
  for (const auto& c : cases) {
    // All types but the last expect the same text, so a failure needs the type name to tell which
    // one broke.
    SCOPED_TRACE(cdb_atom_type_name(c.type));
    CDB_ATOM_NODE* r = reg("top|t" + std::to_string(n++), true, c.type);
    b.wire(driver("d"), r, DB_DATA_IN);
    b.wire(driver("clk"), r, DB_CLOCK);
    EXPECT_EQ(equation_of(out(r, DB_REG_OUT)), c.text);
  }
}

// The last error message posted while `f` ran ("" for none).
template <class F>
std::string error_posted(F&& f) {
  // The capture has to be in place before `f` runs, and the texts are read while it still exists.
  platform::MSG_CAPTURE capture;
  f();
  const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
  // Calling back() on an empty vector is undefined, hence the check first.
  return errors.empty() ? std::string() : errors.back();
}

TEST_F(CutEqnRegistersIo, RegisterOutputOtherThanItsDataHasNoEquation) {
  CDB_ATOM_NODE* r =
      b.atom(CDB_ATOM_DRAVON_FF_ENUM, "top|odd", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}, {DB_COMB_OUT, 0}});
  // Declared outside the lambda so that one call yields both results: the error is posted, and the
  // function still returns a text.
  std::string text;
  EXPECT_EQ(error_posted([&] { text = equation_of(out(r, DB_COMB_OUT)); }),
            "Atom \"top|odd\" of type \"CDB_ATOM_DRAVON_FF_ENUM\" cannot be handled: output port DB_COMB_OUT "
            "is not used "
            "as a register output and has no equation");
  EXPECT_EQ(text, "EQUATION NOT SUPPORTED");
  // An output that serves as the register output by usage is one.
  out(r, DB_COMB_OUT)->set_usage(DB_REG_OUT);
  // The register has only a data port, and that is open: ports that do not exist print the same
  // blank as unconnected ones.
  EXPECT_EQ(equation_of(out(r, DB_COMB_OUT)), "DFFEAS( ,  ,  ,  ,  ,  ,  ,  ,  )");
}

TEST_F(CutEqnRegistersIo, PadsReadTheirDirection) {
  // The cases fix a precedence when several bits are set: input wins over bidirectional, and
  // bidirectional over output. With no bit set the text is empty.
  const struct {
    std::vector<CDB_ATOM_BITS_ENUM> bits;
    const char* text;
  } cases[] = {
      {{CDB_ATOM_BITS_INPUT}, "INPUT()"},
      {{CDB_ATOM_BITS_INPUT, CDB_ATOM_BITS_BIDIR}, "INPUT()"},
      {{CDB_ATOM_BITS_BIDIR, CDB_ATOM_BITS_OUTPUT}, "BIDIR()"},
      {{CDB_ATOM_BITS_OUTPUT}, "OUTPUT()"},
      {{}, ""},
  };
  unsigned n = 0;
  for (const auto& c : cases) {
    // The parity of the counter alternates the two pad types, so pads 0, 2 and 4 are of one type
    // and pads 1 and 3 of the other. The counter moves on only after both the type and the name
    // have used it.
    CDB_ATOM_NODE* pad = b.atom(n % 2 ? CDB_ATOM_IO_PAD_42_ENUM : CDB_ATOM_DRAVON_IO_PAD_ENUM,
                                "top|pad" + std::to_string(n), {}, {{DB_PADIO, 0}});
    ++n;
    for (CDB_ATOM_BITS_ENUM bit : c.bits) pad->set_bit(bit);
    EXPECT_EQ(equation_of(out(pad, DB_PADIO)), c.text) << c.text;
  }
}

TEST_F(CutEqnRegistersIo, InputBufferListsItsConnectedInputs) {
  // Both inputs exist on every buffer made here, so it is the connection of DB_NDATA, not its
  // presence, that turns INPUT_BUFFER into LVDS_INPUT_BUFFER.
  auto ibuf = [&](const std::string& name) {
    CDB_ATOM_NODE* a =
        b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, name, {{DB_IBUF_IN, 0}, {DB_NDATA, 0}}, {{DB_BUFFER_OUT, 0}});
    a->set_wysiwyg_type(platform::WYS_IO_INPUT_BUFFER_6);
    return a;
  };
  CDB_ATOM_NODE* single = ibuf("top|single");
  b.wire(driver("p"), single, DB_IBUF_IN);
  // The open negative input keeps its separator.
  EXPECT_EQ(equation_of(out(single, DB_BUFFER_OUT)), "INPUT_BUFFER(.i(p), )");

  CDB_ATOM_NODE* pair = ibuf("top|pair");
  b.wire(driver("p"), pair, DB_IBUF_IN);
  b.wire(driver("n"), pair, DB_NDATA);
  in(pair, DB_NDATA)->set_inverted(true);
  EXPECT_EQ(equation_of(out(pair, DB_BUFFER_OUT)), "LVDS_INPUT_BUFFER(.i(p), .ibar(!n))");
}

TEST_F(CutEqnRegistersIo, OutputBufferNamesTheOutputInUse) {
  // Both outputs are always created, while the input ports are left to the caller, because a port
  // kind that is absent prints differently from one that is open.
  auto obuf = [&](const std::string& name, std::vector<CDB_IPORT_SLOT> in) {
    CDB_ATOM_NODE* a =
        b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name, in, {{DB_BUFFER_OUT, 0}, {DB_BUFFER_OUTBAR, 0}});
    a->set_wysiwyg_type(platform::WYS_IO_OUTPUT_BUFFER_7);
    return a;
  };
  // Data, output enable and dynamic termination only: a separator still follows the third item,
  // since further kinds of the list come after it.
  CDB_ATOM_NODE* plain =
      obuf("top|plain", {{DB_OBUF_IN, 0}, {DB_OUTPUT_ENABLE, 0}, {DB_DYNAMIC_TERMINATION_CONTROL_IN, 0}});
  b.wire(driver("x"), plain, DB_OBUF_IN);
  b.vcc(plain, DB_OUTPUT_ENABLE);
  // The open termination port is an empty item, not a blank: ".i(x)", ".oe(VCC)" and "" are each
  // followed by ", ", which gives ".oe(VCC), , )".
  EXPECT_EQ(equation_of(out(plain, DB_BUFFER_OUT)), "OUTPUT_BUFFER.o(.i(x), .oe(VCC), , )");
  EXPECT_EQ(equation_of(out(plain, DB_BUFFER_OUTBAR)), "OUTPUT_BUFFER.obar(.i(x), .oe(VCC), , )");

  // A differential pair, and a bus port of 16 bits with bits 0, 1, 2 and 15 connected, the others
  // open: every bit is named by its index, and an open bit keeps its separator.
  CDB_ATOM_NODE* pair = obuf("top|pair", {{DB_OBUF_IN, 0},
                                          {DB_OBUF_TERM_CTRL_392, 0},
                                          {DB_OBUF_TERM_CTRL_392, 1},
                                          {DB_OBUF_TERM_CTRL_392, 2},
                                          {DB_OBUF_TERM_CTRL_392, 15}});
  b.wire(driver("x"), pair, DB_OBUF_IN);
  b.wire(driver("t0"), pair, DB_OBUF_TERM_CTRL_392, 0);
  b.wire(driver("t1"), pair, DB_OBUF_TERM_CTRL_392, 1);
  b.gnd(pair, DB_OBUF_TERM_CTRL_392, 2);
  b.wire(driver("t15"), pair, DB_OBUF_TERM_CTRL_392, 15);
  // A load on the complementary output makes this a differential buffer. The buffer above has the
  // same two outputs, neither of them loaded, and reads as a plain OUTPUT_BUFFER.
  sink(b, out(pair, DB_BUFFER_OUTBAR), "top|far");
  std::string series = ".seriesterminationcontrol[0](t0), .seriesterminationcontrol[1](t1), "
                       ".seriesterminationcontrol[2](GND)";
  // Bits 3 to 14 have no slot at all, yet each of the twelve adds a separator. With the one
  // written before bit 15, thirteen separators stand between bits 2 and 15. The missing output
  // enable, by contrast, leaves nothing after ".i(x), ".
  for (unsigned bit = 3; bit < 15; ++bit) series += ", ";
  series += ", .seriesterminationcontrol[15](t15)";
  // The parallel termination kind follows in the list, so the series kind keeps a separator.
  EXPECT_EQ(equation_of(out(pair, DB_BUFFER_OUT)), "LVDS_OUTPUT_BUFFER.o(.i(x), " + series + ", )");

  // A port kind whose primitive has no such port cannot be printed.
  CDB_ATOM_NODE* odd = obuf("top|odd", {{DB_OBUF_IN, 0}});
  // Replaces the primitive set by the helper while the atom type stays that of an output buffer.
  // Port names are looked up by primitive, so the data input no longer has one.
  odd->set_wysiwyg_type(platform::WYS_IO_INPUT_BUFFER_6);
  std::string text;
  EXPECT_EQ(error_posted([&] { text = equation_of(out(odd, DB_BUFFER_OUT)); }),
            "Atom \"top|odd\" of type \"" + std::string(cdb_atom_type_name(odd->get_atom_type())) +
                "\" cannot be handled: primitive " + std::to_string(platform::WYS_IO_INPUT_BUFFER_6) +
                " has no port DB_OBUF_IN; it has no equation");
  EXPECT_EQ(text, "EQUATION NOT SUPPORTED");
}

}  // namespace
