// Legality of differential pin pairs: a table of pseudo-differential fixtures with the first rule
// that fails and its message, true differential buffers against their pads' standards, output-enable
// inversion, and the polarity queries. Every row is also asked without posting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_location.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using namespace cut_io_test;

constexpr int k_lvds = 58;
constexpr int k_diff_sstl = 97;
constexpr int k_mini_lvds = 63;
constexpr int k_rsds = 100;
constexpr int k_sstl = 41;
constexpr int k_not_on_device = 4;

// A named netlist of IO cells with the attribute interface of the test family.
struct PAIR_NET : IO_CELLS {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_PELGAR};
  PAIR_NET() { b().netlist().set_namespace(ns); }
  CGA_INTERFACE* cga() { return family.get(); }

  CDB_ATOM_NODE* pad_of(const std::string& name, CDB_ATOM_BITS_ENUM direction, int standard) {
    CDB_ATOM_NODE* p = pad(name);
    p->set_bit(direction);
    set_standard(p, standard);
    return p;
  }
  void set_standard(CDB_ATOM_NODE* p, int standard) { EXPECT_TRUE(cga()->set_enum_data(p, CGA_ENUM_IO_STANDARD, standard)); }
  CDB_ATOM_NODE* node(const std::string& name, bool with_oe) {
    std::vector<CDB_IPORT_SLOT> in{{iport(10), 0}};
    if (with_oe) in.push_back({DB_PDIFF_OE_IN, 0});
    return b().atom(CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM, name, in,
                    {{oport(114), 0}, {oport(115), 0}, {DB_OE_OUT, 0}, {DB_OEB_OUT, 0}});
  }
};

// node n (data from lut d) -> obuf p -> pad P, node n bar -> obuf q -> pad N; both output pins of
// the pseudo-differential standard.
struct PSEUDO_PAIR : PAIR_NET {
  CDB_ATOM_NODE* d = lut("d");
  CDB_ATOM_NODE* n;
  CDB_ATOM_NODE* p = obuf("p");
  CDB_ATOM_NODE* q = obuf("q");
  CDB_ATOM_NODE* P;
  CDB_ATOM_NODE* N;
  explicit PSEUDO_PAIR(bool with_oe = false, CDB_ATOM_BITS_ENUM direction = CDB_ATOM_BITS_OUTPUT) {
    n = node("n", with_oe);
    P = pad_of("P", direction, k_diff_sstl);
    N = pad_of("N", direction, k_diff_sstl);
    wire(d, DB_COMB_OUT, n, 10);
    wire(n, 114, p, 9);
    wire(n, 115, q, 9);
    obuf_to_pad(p, P);
    obuf_to_pad(q, N);
  }
};

struct CASE {
  const char* name;
  std::function<void(PSEUDO_PAIR&)> edit;
  bool with_oe = false;
  CDB_ATOM_BITS_ENUM direction = CDB_ATOM_BITS_OUTPUT;
  unsigned id = 0;  // 0: legal
  std::string text = {};
  std::vector<std::string> locations = {};
};

TEST(CutAtomIoDiff, PseudoDifferentialPairsFailAtTheirFirstRule) {
  PAIR_DEVICE device;
  const std::vector<CASE> cases = {
      {"legal", [](PSEUDO_PAIR&) {}},
      {"true output drives no buffer (bar too)",
       [](PSEUDO_PAIR& f) {
         NETLIST_BUILDER::in(f.p, iport(9))->disconnect_from_source();
         NETLIST_BUILDER::in(f.q, iport(9))->disconnect_from_source();
       },
       false, CDB_ATOM_BITS_OUTPUT, 21174,
       "buffer_out port of the pseudo-differential output node n is not connected to a single-ended output buffer",
       {"n"}},
      // Each output's first buffer (flattened fan-out order, used at its data input) is the pair's: a
      // second buffer on an output, whose pad breaks a rule, changes nothing.
      {"a second buffer on the bar output, of another standard",
       [](PSEUDO_PAIR& f) {
         CDB_ATOM_NODE* q2 = f.obuf("q2");
         f.wire(f.n, 115, q2, 9);
         f.obuf_to_pad(q2, f.pad_of("N2", CDB_ATOM_BITS_OUTPUT, k_lvds));
       }},
      {"a second buffer on the true output, of another direction",
       [](PSEUDO_PAIR& f) {
         CDB_ATOM_NODE* p2 = f.obuf("p2");
         f.wire(f.n, 114, p2, 9);
         f.obuf_to_pad(p2, f.pad_of("P2", CDB_ATOM_BITS_INPUT, k_diff_sstl));
       }},
      {"the bar output feeds another buffer's output enable before the buffer's data",
       [](PSEUDO_PAIR& f) {
         NETLIST_BUILDER::in(f.q, iport(9))->disconnect_from_source();
         CDB_ATOM_NODE* q2 = f.obuf("q2");
         f.obuf_to_pad(q2, f.pad_of("N2", CDB_ATOM_BITS_OUTPUT, k_lvds));
         f.wire(f.n, 115, q2, 22);
         f.wire(f.n, 115, f.q, 9);
       }},
      {"bar output drives no buffer",
       [](PSEUDO_PAIR& f) { NETLIST_BUILDER::in(f.q, iport(9))->disconnect_from_source(); }, false,
       CDB_ATOM_BITS_OUTPUT, 21174,
       "buffer_outbar port of the pseudo-differential output node n is not connected to a single-ended output buffer",
       {"n"}},
      {"positive buffer is true differential",
       [](PSEUDO_PAIR& f) { f.obuf_to_pad(f.p, f.pad_of("X", CDB_ATOM_BITS_OUTPUT, k_diff_sstl), true); }, false,
       CDB_ATOM_BITS_OUTPUT, 21170,
       "True differential output buffer p cannot connect to the output port of a pseudo-differential output node",
       {"p"}},
      {"directions differ", [](PSEUDO_PAIR& f) { f.P->set_bit(CDB_ATOM_BITS_INPUT); }, false, CDB_ATOM_BITS_OUTPUT,
       21171, "Pins P and N form a pseudo-differential pair, but they do not have the same pin direction", {"P", "N"}},
      {"input paths pair P with another pad",
       [](PSEUDO_PAIR& f) {
         CDB_ATOM_NODE* ip = f.ibuf("ip");
         CDB_ATOM_NODE* in = f.ibuf("in");
         f.pad_to_ibuf(f.P, ip);
         f.pad_to_ibuf(f.pad_of("X", CDB_ATOM_BITS_INPUT, k_diff_sstl), ip, true);
         f.pad_to_ibuf(f.N, in);
       },
       false, CDB_ATOM_BITS_BIDIR, 21169,
       "Complement pins obtained for the bidirectional differential pin P via the input and output paths are "
       "different -- the configuration is invalid",
       {"P"}},
      {"output enable groups differ",
       [](PSEUDO_PAIR& f) {
         platform::test::add_assignment(f.ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "P");
         platform::test::add_assignment(f.ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "4", "N");
       },
       false, CDB_ATOM_BITS_OUTPUT, 21173,
       "Pins P and N have values 3 and 4 respectively for the output enable group assignment. These two pins form a "
       "pseudo-differential pair but they belong to a different output enable group",
       {"P", "N"}},
      {"one output enable group only",
       [](PSEUDO_PAIR& f) { platform::test::add_assignment(f.ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "P"); }},
      {"the negative pin's output enable group only",
       [](PSEUDO_PAIR& f) { platform::test::add_assignment(f.ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "4", "N"); }},
      {"the same output enable group on both",
       [](PSEUDO_PAIR& f) {
         platform::test::add_assignment(f.ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "P");
         platform::test::add_assignment(f.ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "N");
       }},
      {"output enables inverted differently",
       [](PSEUDO_PAIR& f) {
         CDB_ATOM_NODE* oe = f.lut("oe");
         f.wire(oe, DB_COMB_OUT, f.p, 22);
         f.wire(oe, DB_COMB_OUT, f.q, 22);
         NETLIST_BUILDER::in(f.p, iport(22))->set_inverted(true);
       },
       false, CDB_ATOM_BITS_OUTPUT, 21167,
       "Output enable ports of the bidirectional pins P and N with pseudo_differential I/O standards do not have the "
       "same inversion",
       {"P", "N"}},
      {"node output enable tied to VCC on a bidirectional pair",
       [](PSEUDO_PAIR& f) {
         f.b().vcc(f.n, DB_PDIFF_OE_IN);
         f.wire(f.n, DB_OE_OUT, f.p, 22);
         f.wire(f.n, DB_OEB_OUT, f.q, 22);
         f.pad_to_ibuf(f.P, f.ibuf("ip"));
         f.pad_to_ibuf(f.N, f.ibuf("in"));
       },
       true, CDB_ATOM_BITS_BIDIR, 21168,
       "Bidirectional pin P with a pseudo-differential I/O standard must use the pdiff_oe_in port of the node n", {"P"}},
      {"the same on a user-reserved pin",
       [](PSEUDO_PAIR& f) {
         f.b().vcc(f.n, DB_PDIFF_OE_IN);
         f.wire(f.n, DB_OE_OUT, f.p, 22);
         f.wire(f.n, DB_OEB_OUT, f.q, 22);
         f.pad_to_ibuf(f.P, f.ibuf("ip"));
         f.pad_to_ibuf(f.N, f.ibuf("in"));
         EXPECT_TRUE(f.cga()->set_enum_data(f.P, CGA_ENUM_IO_RESERVED_TYPE, 1));
       },
       true, CDB_ATOM_BITS_BIDIR},
      {"node output enable and the buffers' all open", [](PSEUDO_PAIR&) {}, true},
      {"node output enable driven, buffer's not",
       [](PSEUDO_PAIR& f) { f.wire(f.lut("oe"), DB_COMB_OUT, f.n, DB_PDIFF_OE_IN); }, true, CDB_ATOM_BITS_OUTPUT,
       21172,
       "oe port of the single-ended output buffer p is not connected to the oe_out port of the pseudo-differential "
       "output node n",
       {"p", "n"}},
      {"node output enables wired in place",
       [](PSEUDO_PAIR& f) {
         f.wire(f.lut("oe"), DB_COMB_OUT, f.n, DB_PDIFF_OE_IN);
         f.wire(f.n, DB_OE_OUT, f.p, 22);
         f.wire(f.n, DB_OEB_OUT, f.q, 22);
       },
       true},
      {"negative buffer takes the positive enable",
       [](PSEUDO_PAIR& f) {
         f.wire(f.lut("oe"), DB_COMB_OUT, f.n, DB_PDIFF_OE_IN);
         f.wire(f.n, DB_OE_OUT, f.p, 22);
         f.wire(f.n, DB_OE_OUT, f.q, 22);
       },
       true, CDB_ATOM_BITS_OUTPUT, 21172,
       "oe port of the single-ended output buffer q is not connected to the oeb_out port of the pseudo-differential "
       "output node n",
       {"q", "n"}},
      {"standards differ", [](PSEUDO_PAIR& f) { f.set_standard(f.N, k_lvds); }, false, CDB_ATOM_BITS_OUTPUT, 21177,
       "Pins P and N form a differential pair. However, P has an I/O standard Differential SSTL-12 and N has an I/O "
       "standard LVDS.",
       {"P", "N"}},
  };
  struct STD_ROW {
    int standard;
    bool legal;
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool post : {true, false}) {
      PSEUDO_PAIR f(c.with_oe, c.direction);
      c.edit(f);
      std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
      platform::MSG_CAPTURE capture;
      EXPECT_EQ(io->check_legality_for_pseudo_diff_out(f.n, post), c.id == 0);
      if (!post || c.id == 0) {
        EXPECT_TRUE(capture.messages().empty());
        continue;
      }
      ASSERT_EQ(capture.messages().size(), 1u);
      EXPECT_EQ(capture.messages()[0].id, c.id);
      EXPECT_EQ(capture.messages()[0].text, c.text);
      // The atoms concerned are the nodes of one generic location.
      ASSERT_EQ(capture.messages()[0].location_details.size(), 1u);
      EXPECT_EQ(capture.messages()[0].location_details[0].schema->cast_to_gen()->objects().size(), c.locations.size());
    }
  }
  // The standard rule: differential, not true-differential only, not barred; a standard the device
  // does not describe never passes.
  for (const STD_ROW row : {STD_ROW{k_diff_sstl, true}, STD_ROW{k_lvds, false}, STD_ROW{k_rsds, false},
                            STD_ROW{k_mini_lvds, false}, STD_ROW{k_sstl, false}, STD_ROW{k_not_on_device, false}}) {
    SCOPED_TRACE(row.standard);
    PSEUDO_PAIR f;
    f.set_standard(f.P, row.standard);
    f.set_standard(f.N, row.standard);
    std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(io->check_legality_for_pseudo_diff_out(f.n, f.p, f.q, true), row.legal);
    if (row.legal) continue;
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].id, 21179u);
    EXPECT_EQ(capture.messages()[0].text, "Pins P and N form a differential pair and uses pseudo-differential output node n. "
                                          "However, these pins also have an I/O standard " +
                                              dstr_get_user_string(static_cast<DEV_IO_STANDARD_ENUM>(row.standard)) +
                                              " that cannot be supported by the pseudo-differential output node.");
  }
}

TEST(CutAtomIoDiff, PseudoDifferentialPreconditions) {
  PAIR_DEVICE device;
  PSEUDO_PAIR f;
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  EXPECT_EQ(internal_error_of([&] { io->check_legality_for_pseudo_diff_out(nullptr, true); }), "NULL != pseudo_diff_out");
  EXPECT_EQ(internal_error_of([&] { io->check_legality_for_pseudo_diff_out(f.p, true); }),
            "pseudo_diff_out->is_pseudo_diff_out()");
  EXPECT_EQ(internal_error_of([&] { io->check_legality_for_pseudo_diff_out(f.n, f.P, f.q, true); }),
            "pos_obuf->is_io_obuf()");
  // A buffer read from a file that drives no pad: the pair is illegal, the buffer reported when the
  // check posts.
  CDB_ATOM_NODE* loose = f.obuf("loose");
  bool legal = true;
  EXPECT_EQ(reports_of([&] { legal = io->check_legality_for_pseudo_diff_out(f.n, f.p, loose, false); }), "");
  EXPECT_FALSE(legal);
  EXPECT_NE(reports_of([&] { legal = io->check_legality_for_pseudo_diff_out(f.n, f.p, loose, true); })
                .find("Atom \"loose\" of type \"CDB_ATOM_DRAVON_IO_OBUF_ENUM\" cannot be handled: it drives no pad on "
                      "its output; its pseudo-differential pair is not legal"),
            std::string::npos);
  EXPECT_FALSE(legal);
}

// A true differential buffer: output buffer t drives P (true) and N (bar), or input buffer i is fed
// by P (true) and N (bar); N may be missing.
TEST(CutAtomIoDiff, TrueDifferentialBuffersAgainstTheirStandards) {
  PAIR_DEVICE device;
  struct ROW {
    bool output;
    bool with_neg;
    int pos_std;
    int neg_std;
    unsigned id;  // 0: legal
  };
  const ROW rows[] = {
      {true, true, k_lvds, k_lvds, 0},
      {true, true, k_lvds, k_diff_sstl, 21177},
      {true, true, k_diff_sstl, k_diff_sstl, 21176},
      {true, true, k_mini_lvds, k_mini_lvds, 21176},
      {true, true, k_not_on_device, k_not_on_device, 21176},
      {false, true, k_lvds, k_lvds, 0},
      {false, true, k_rsds, k_rsds, 21175},
      {false, true, k_sstl, k_sstl, 21175},
      {true, false, k_lvds, 0, 21178},
      {true, false, k_mini_lvds, 0, 21178},
      {true, false, k_diff_sstl, 0, 0},
      {true, false, k_not_on_device, 0, 0},
      {false, false, k_diff_sstl, 0, 21178},
      {false, false, k_rsds, 0, 21178},
      {false, false, k_sstl, 0, 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.output << row.with_neg << row.pos_std << "/" << row.neg_std);
    for (bool post : {true, false}) {
      PAIR_NET f;
      CDB_ATOM_NODE* buf = row.output ? f.obuf("t") : f.ibuf("t");
      CDB_ATOM_NODE* P = f.pad_of("P", row.output ? CDB_ATOM_BITS_OUTPUT : CDB_ATOM_BITS_INPUT, row.pos_std);
      row.output ? f.obuf_to_pad(buf, P) : f.pad_to_ibuf(P, buf);
      if (row.with_neg) {
        CDB_ATOM_NODE* N = f.pad_of("N", row.output ? CDB_ATOM_BITS_OUTPUT : CDB_ATOM_BITS_INPUT, row.neg_std);
        row.output ? f.obuf_to_pad(buf, N, true) : f.pad_to_ibuf(N, buf, true);
      }
      std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
      platform::MSG_CAPTURE capture;
      EXPECT_EQ(io->check_legality_for_true_diff(buf, post), row.id == 0);
      if (!post || row.id == 0) {
        EXPECT_TRUE(capture.messages().empty());
        continue;
      }
      ASSERT_EQ(capture.messages().size(), 1u);
      EXPECT_EQ(capture.messages()[0].id, row.id);
      // The positive pad's standard is always the third argument.
      const std::string pos_text = dstr_get_user_string(static_cast<DEV_IO_STANDARD_ENUM>(row.pos_std));
      EXPECT_NE(capture.messages()[0].text.find(pos_text), std::string::npos) << capture.messages()[0].text;
    }
  }
  PAIR_NET f;
  CDB_ATOM_NODE* t = f.obuf("t");
  CDB_ATOM_NODE* P = f.pad_of("P", CDB_ATOM_BITS_OUTPUT, k_lvds);
  f.obuf_to_pad(t, P);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(io->check_legality_for_true_diff(t, true));
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].text, "Pin P has a differential I/O standard LVDS. However, the complement pin is missing.");
  // A buffer read from a file with no pad on its true leg is no legal pair, reported when posting.
  CDB_ATOM_NODE* bare = f.obuf("bare");
  bool legal = true;
  EXPECT_EQ(reports_of([&] { legal = io->check_legality_for_true_diff(bare, false); }), "");
  EXPECT_FALSE(legal);
  EXPECT_NE(reports_of([&] { legal = io->check_legality_for_true_diff(bare, true); })
                .find("it serves no pad on its true leg; it is no legal differential buffer"),
            std::string::npos);
  EXPECT_FALSE(legal);
  EXPECT_EQ(internal_error_of([&] { io->check_legality_for_true_diff(P, true); }),
            "buf->is_io_obuf() || buf->is_io_ibuf()");
}

TEST(CutAtomIoDiff, OutputEnablesOfOneSourceMustInvertAlike) {
  struct ROW {
    bool same_source;
    bool a_inverted;
    bool b_inverted;
    bool b_connected;
    bool expected;
  };
  const ROW rows[] = {
      {true, false, false, true, true},  {true, true, true, true, true},   {true, true, false, true, false},
      {false, true, false, true, true},  {true, true, false, false, true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.same_source << row.a_inverted << row.b_inverted << row.b_connected);
    PAIR_NET f;
    CDB_ATOM_NODE* a = f.obuf("a");
    CDB_ATOM_NODE* b = f.obuf("b");
    CDB_ATOM_NODE* s1 = f.lut("s1");
    CDB_ATOM_NODE* s2 = row.same_source ? s1 : f.lut("s2");
    f.wire(s1, DB_COMB_OUT, a, 22);
    if (row.b_connected) f.wire(s2, DB_COMB_OUT, b, 22);
    NETLIST_BUILDER::in(a, iport(22))->set_inverted(row.a_inverted);
    NETLIST_BUILDER::in(b, iport(22))->set_inverted(row.b_inverted);
    std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
    EXPECT_EQ(io->check_oe_to_have_same_inversion(a, b), row.expected);
  }
  // One atom driving both enables from two of its outputs is one source: the inversions must agree.
  for (const bool b_inverted : {false, true}) {
    PAIR_NET f;
    CDB_ATOM_NODE* a = f.obuf("a");
    CDB_ATOM_NODE* b = f.obuf("b");
    CDB_ATOM_NODE* n = f.node("n", true);
    f.wire(n, DB_OE_OUT, a, 22);
    f.wire(n, DB_OEB_OUT, b, 22);
    NETLIST_BUILDER::in(b, iport(22))->set_inverted(b_inverted);
    std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
    EXPECT_EQ(io->check_oe_to_have_same_inversion(a, b), !b_inverted) << b_inverted;
  }
}

TEST(CutAtomIoDiff, PolarityOfPseudoDifferentialBuffersAndPads) {
  PAIR_NET f;
  CDB_ATOM_NODE* pos_buf = f.obuf("pb");
  CDB_ATOM_NODE* pos_pad = f.pad_of("pp", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
  f.obuf_to_pad(pos_buf, pos_pad);
  CDB_ATOM_NODE* neg_buf = f.obuf("nb");
  CDB_ATOM_NODE* neg_pad = f.pad_of("np", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
  f.obuf_to_pad(neg_buf, neg_pad);
  // No marks yet: nothing is either side (an unreadable mark counts as false).
  for (CDB_ATOM_NODE* atom : {pos_buf, pos_pad, neg_buf, neg_pad}) {
    EXPECT_FALSE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(atom, true));
    EXPECT_FALSE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(atom, false));
  }
  ASSERT_TRUE(f.cga()->set_bool_data(pos_pad, CGA_BOOL_HSSI_POS, true));
  ASSERT_TRUE(f.cga()->set_bool_data(neg_pad, CGA_BOOL_HSSI_NEG, true));
  EXPECT_TRUE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(pos_buf, true));
  EXPECT_TRUE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(pos_pad, true));
  EXPECT_FALSE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(pos_pad, false));
  EXPECT_TRUE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(neg_buf, false));
  EXPECT_TRUE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(neg_pad, false));
  EXPECT_FALSE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(f.lut("x"), true));
  EXPECT_FALSE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(nullptr, true));
  // A positive buffer whose bar output drives something is not single-ended.
  f.obuf_to_pad(pos_buf, f.pad_of("other", CDB_ATOM_BITS_OUTPUT, k_diff_sstl), true);
  EXPECT_FALSE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(pos_buf, true));
  // A pad fed from a bar output has no buffer for this question.
  EXPECT_FALSE(CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(
      f.b().netlist().find_atom_by_path("other"), true));
  // A buffer whose output a file branches to two pads serves no pad of a pair: reported, false.
  f.obuf_to_pad(neg_buf, f.pad_of("second", CDB_ATOM_BITS_OUTPUT, k_diff_sstl));
  bool negative = true;
  EXPECT_NE(reports_of([&] { negative = CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(neg_buf, false); })
                .find("its output drives no single atom instead of one pad"),
            std::string::npos);
  EXPECT_FALSE(negative);
}

TEST(CutAtomIoDiff, PositivePadsOfDifferentialPairs) {
  PAIR_DEVICE device;
  PAIR_NET f;
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  // Input pair on one true differential input buffer.
  CDB_ATOM_NODE* i = f.ibuf("i");
  CDB_ATOM_NODE* ip = f.pad_of("ip", CDB_ATOM_BITS_INPUT, k_lvds);
  CDB_ATOM_NODE* in = f.pad_of("in", CDB_ATOM_BITS_INPUT, k_lvds);
  f.pad_to_ibuf(ip, i);
  f.pad_to_ibuf(in, i, true);
  EXPECT_TRUE(io->is_differential_pos_pad(ip));
  EXPECT_FALSE(io->is_differential_pos_pad(in));
  // Output pair of a pseudo-differential node.
  PSEUDO_PAIR g;
  EXPECT_TRUE(io->is_differential_pos_pad(g.P));
  EXPECT_FALSE(io->is_differential_pos_pad(g.N));
  // A second buffer on the node's true output: only the first fan-out's pad is the positive pin.
  CDB_ATOM_NODE* p2 = g.obuf("p2");
  CDB_ATOM_NODE* P2 = g.pad_of("P2", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
  g.wire(g.n, 114, p2, 9);
  g.obuf_to_pad(p2, P2);
  EXPECT_TRUE(io->is_differential_pos_pad(g.P));
  EXPECT_FALSE(io->is_differential_pos_pad(P2));
  // Not differential: never; marked positive: always.
  f.set_standard(ip, k_sstl);
  EXPECT_FALSE(io->is_differential_pos_pad(ip));
  ASSERT_TRUE(f.cga()->set_bool_data(in, CGA_BOOL_HSSI_POS, true));
  EXPECT_TRUE(io->is_differential_pos_pad(in));
  // Without buffer-based IO: a pin feeding a DQSN input of some atom is the positive one.
  std::unique_ptr<CUT_ATOM_IO> other(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_DRAVON, false));
  CDB_ATOM_NODE* dqs_pin = f.pad_of("dqs_pin", CDB_ATOM_BITS_INPUT, k_lvds);
  EXPECT_FALSE(other->is_differential_pos_pad(dqs_pin)) << "its outputs drive nothing";
  CDB_ATOM_NODE* user = f.b().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "user", {{DB_DATA_A, 0}, {DB_DQSN, 0}}, {});
  f.wire(dqs_pin, 116, user, DB_DATA_A);
  EXPECT_FALSE(other->is_differential_pos_pad(dqs_pin)) << "not a DQSN input";
  f.wire(dqs_pin, 4830, user, DB_DQSN);
  EXPECT_TRUE(other->is_differential_pos_pad(dqs_pin));
  f.set_standard(dqs_pin, k_sstl);
  EXPECT_FALSE(other->is_differential_pos_pad(dqs_pin));
  // An output pad whose buffer has no data (a netlist file may hold one) is no positive pin; the
  // buffer is reported.
  CDB_ATOM_NODE* o = f.obuf("o");
  CDB_ATOM_NODE* op = f.pad_of("op", CDB_ATOM_BITS_OUTPUT, k_lvds);
  f.obuf_to_pad(o, op);
  {
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(io->is_differential_pos_pad(op));
    ASSERT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1u);
    EXPECT_NE(capture.texts(MSG_TYPE_ERROR).front().find("Atom \"o\""), std::string::npos);
  }
  EXPECT_EQ(internal_error_of([&] { io->is_differential_pos_pad(o); }), "atom->is_pin() || atom->is_io_pad()");
}

TEST(CutAtomIoPairs, NodesAndBuffersOfBothForms) {
  // The plain form.
  PSEUDO_PAIR f;
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(f.n, false), f.p);
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(f.n, true), f.q);
  bool is_neg = true;
  EXPECT_EQ(CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(f.p, &is_neg), f.n);
  EXPECT_FALSE(is_neg);
  EXPECT_EQ(CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(f.q, &is_neg), f.n);
  EXPECT_TRUE(is_neg);
  EXPECT_EQ(CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(f.q, nullptr), f.n);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  bool lonely = true;
  EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(f.P, &is_neg, &lonely), f.N);
  EXPECT_FALSE(is_neg);
  EXPECT_FALSE(lonely);
  EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(f.N, &is_neg, &lonely), f.P);
  EXPECT_TRUE(is_neg);
  {
    // A second buffer on each output: the first on each stays the pair's, also for the second pads.
    PSEUDO_PAIR h;
    CDB_ATOM_NODE* p2 = h.obuf("p2");
    CDB_ATOM_NODE* q2 = h.obuf("q2");
    h.wire(h.n, 114, p2, 9);
    h.wire(h.n, 115, q2, 9);
    CDB_ATOM_NODE* P2 = h.pad_of("P2", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
    CDB_ATOM_NODE* N2 = h.pad_of("N2", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
    h.obuf_to_pad(p2, P2);
    h.obuf_to_pad(q2, N2);
    EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(h.n, false), h.p);
    EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(h.n, true), h.q);
    EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(h.P, &is_neg, &lonely), h.N);
    EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(h.N, &is_neg, &lonely), h.P);
    EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(P2, &is_neg, &lonely), h.N);
    EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(N2, &is_neg, &lonely), h.P);
  }
  {
    // A partner buffer that also drives a pad on its bar output is true differential: no complement.
    PSEUDO_PAIR h;
    h.obuf_to_pad(h.q, h.pad_of("X", CDB_ATOM_BITS_OUTPUT, k_diff_sstl), true);
    EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(h.P, &is_neg, &lonely), nullptr);
    EXPECT_TRUE(lonely);
    EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(h.N, &is_neg, &lonely), h.P);
    EXPECT_FALSE(lonely);
  }
  // A node output driving no buffer leaves the pad without complement.
  NETLIST_BUILDER::in(f.q, iport(9))->disconnect_from_source();
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(f.n, true), nullptr);
  EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(f.P, &is_neg, &lonely), nullptr);
  EXPECT_TRUE(lonely);
  EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(f.N, &is_neg, &lonely), nullptr);
  EXPECT_FALSE(lonely) << "no node drives that buffer any more";
  // A buffer fed by anything else has no node.
  f.wire(f.d, DB_COMB_OUT, f.q, 9);
  EXPECT_EQ(CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(f.q, &is_neg), nullptr);
  // Fed by another output of a node (a file may wire it so): no node, the buffer reported.
  f.wire(f.n, DB_OE_OUT, f.q, 9);
  CDB_ATOM_NODE* node_found = f.n;
  EXPECT_NE(reports_of([&] { node_found = CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(f.q, &is_neg); })
                .find("from an output that is neither its true nor its bar output"),
            std::string::npos);
  EXPECT_EQ(node_found, nullptr);

  // The linked form: a node without a true output, the positive buffer tied to the negative one.
  PAIR_NET g;
  CDB_ATOM_NODE* node = g.b().atom(CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM, "node", {{iport(10), 0}}, {{oport(115), 0}});
  CDB_ATOM_NODE* pos = g.b().netlist().create_dynamic(dynamic_type("cut_io_test_linked_obuf", {CDB_KIND_IO_OBUF}), "pos",
                                                       {{iport(9), 0}, {DB_IPORT_NEGBUF_IN, 0}},
                                                       {{oport(114), 0}, {oport(115), 0}, {DB_OPORT_POSBUF_OUT, 0}});
  CDB_ATOM_NODE* neg = g.b().netlist().create_dynamic(dynamic_type("cut_io_test_linked_obuf", {CDB_KIND_IO_OBUF}), "neg",
                                                       {{iport(9), 0}, {DB_IPORT_NEGBUF_IN, 0}},
                                                       {{oport(114), 0}, {oport(115), 0}, {DB_OPORT_POSBUF_OUT, 0}});
  CDB_ATOM_NODE* pp = g.pad_of("pp", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
  CDB_ATOM_NODE* np = g.pad_of("np", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
  g.obuf_to_pad(pos, pp);
  g.obuf_to_pad(neg, np);
  g.wire(node, 115, neg, 9);
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(node, false), nullptr);
  EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(np, &is_neg, &lonely), nullptr);
  EXPECT_TRUE(is_neg);
  EXPECT_TRUE(lonely);
  g.wire(pos, DB_OPORT_POSBUF_OUT, neg, DB_IPORT_NEGBUF_IN);
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(node, false), pos);
  EXPECT_EQ(CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(pos, &is_neg), node);
  EXPECT_FALSE(is_neg);
  EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(np, &is_neg, &lonely), pp);
  EXPECT_EQ(io->get_complement_pad_connected_to_pseudo_diff_atom(pp, &is_neg, &lonely), np);
  // The link names the node only while it reaches exactly one negative buffer.
  CDB_ATOM_NODE* neg2 = g.b().netlist().create_dynamic(dynamic_type("cut_io_test_linked_obuf", {CDB_KIND_IO_OBUF}),
                                                        "neg2", {{iport(9), 0}, {DB_IPORT_NEGBUF_IN, 0}},
                                                        {{oport(114), 0}, {oport(115), 0}, {DB_OPORT_POSBUF_OUT, 0}});
  g.wire(node, 115, neg2, 9);
  g.wire(pos, DB_OPORT_POSBUF_OUT, neg2, DB_IPORT_NEGBUF_IN);
  EXPECT_EQ(CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(pos, &is_neg), nullptr);
}

TEST(CutAtomIoPairs, MarksComplementsAndInversions) {
  PAIR_NET f;
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  // A true differential output buffer: each pad's complement is on the other leg.
  CDB_ATOM_NODE* t = f.obuf("t");
  CDB_ATOM_NODE* P = f.pad_of("P", CDB_ATOM_BITS_OUTPUT, k_lvds);
  CDB_ATOM_NODE* N = f.pad_of("N", CDB_ATOM_BITS_OUTPUT, k_lvds);
  f.obuf_to_pad(t, P);
  f.obuf_to_pad(t, N, true);
  for (CDB_ATOM_NODE* pad : {P, N}) ASSERT_TRUE(f.cga()->set_bool_data(pad, CGA_BOOL_COMPLEMENT_PAD_FROM_INPUT, false));
  bool on_bar = false;
  EXPECT_EQ(CUT_ATOM_IO::get_complement_pad_atom_if_exists(P, &on_bar), N);
  EXPECT_FALSE(on_bar);
  EXPECT_EQ(CUT_ATOM_IO::get_complement_pad_atom_if_exists(N, &on_bar), P);
  EXPECT_TRUE(on_bar);
  // Through the input side when the pad says so.
  CDB_ATOM_NODE* i = f.ibuf("i");
  CDB_ATOM_NODE* IP = f.pad_of("IP", CDB_ATOM_BITS_INPUT, k_lvds);
  CDB_ATOM_NODE* IN = f.pad_of("IN", CDB_ATOM_BITS_INPUT, k_lvds);
  f.pad_to_ibuf(IP, i);
  f.pad_to_ibuf(IN, i, true);
  ASSERT_TRUE(f.cga()->set_bool_data(IP, CGA_BOOL_COMPLEMENT_PAD_FROM_INPUT, true));
  EXPECT_EQ(CUT_ATOM_IO::get_complement_pad_atom_if_exists(IP, &on_bar), IN);
  ASSERT_TRUE(f.cga()->set_bool_data(IN, CGA_BOOL_COMPLEMENT_PAD_FROM_INPUT, false));
  EXPECT_EQ(CUT_ATOM_IO::get_complement_pad_atom_if_exists(IN, &on_bar), nullptr) << "no output buffer";

  // Marking a pair; the complement's buffer.
  ASSERT_TRUE(f.cga()->set_int_data(P, CGA_INT_COMPLEMENT_IO, -1));
  EXPECT_EQ(CUT_ATOM_IO::get_output_buffer_from_complement_io(P), nullptr);
  io->define_differential_pair(IP, P);
  EXPECT_TRUE(io->is_hssi_pos(IP));
  EXPECT_TRUE(io->is_hssi_neg(P));
  EXPECT_EQ(io->get_complement_io(IP), P);
  EXPECT_EQ(io->get_complement_io(P), IP);
  EXPECT_EQ(CUT_ATOM_IO::get_output_buffer_from_complement_io(IP), t);
  EXPECT_EQ(CUT_ATOM_IO::get_output_buffer_from_complement_io(P), nullptr) << "IP is driven by no buffer";
  EXPECT_EQ(CUT_ATOM_IO::get_output_buffer_from_complement_io(f.lut("l")), nullptr);
  EXPECT_EQ(internal_error_of([&] { io->define_differential_pair(nullptr, P); }), "NULL != pos_io_atom");

  // The inversion moves only when both buffers' enables are inverted and the node's is not.
  struct ROW {
    bool pos_inv, neg_inv, node_inv, node_tied;
    bool moved;
  };
  for (const ROW row : {ROW{true, true, false, false, true}, ROW{true, false, false, false, false},
                        ROW{true, true, true, false, false}, ROW{true, true, false, true, false}}) {
    SCOPED_TRACE(testing::Message() << row.pos_inv << row.neg_inv << row.node_inv << row.node_tied);
    PSEUDO_PAIR g(true);
    CDB_ATOM_NODE* oe = g.lut("oe");
    if (row.node_tied) {
      g.b().gnd(g.n, DB_PDIFF_OE_IN);
    } else {
      g.wire(oe, DB_COMB_OUT, g.n, DB_PDIFF_OE_IN);
    }
    g.wire(g.n, DB_OE_OUT, g.p, 22);
    g.wire(g.n, DB_OEB_OUT, g.q, 22);
    NETLIST_BUILDER::in(g.p, iport(22))->set_inverted(row.pos_inv);
    NETLIST_BUILDER::in(g.q, iport(22))->set_inverted(row.neg_inv);
    NETLIST_BUILDER::in(g.n, DB_PDIFF_OE_IN)->set_inverted(row.node_inv);
    io->move_oe_inverter_to_pseudo_diff_atom(g.n);
    EXPECT_EQ(NETLIST_BUILDER::in(g.n, DB_PDIFF_OE_IN)->is_inverted(), row.node_inv || row.moved);
    EXPECT_EQ(NETLIST_BUILDER::in(g.p, iport(22))->is_inverted(), row.pos_inv && !row.moved);
    EXPECT_EQ(NETLIST_BUILDER::in(g.q, iport(22))->is_inverted(), row.neg_inv && !row.moved);
  }
  PSEUDO_PAIR without_oe;
  io->move_oe_inverter_to_pseudo_diff_atom(without_oe.n);
  io->move_oe_inverter_to_pseudo_diff_atom(nullptr);
}

// ---- converting pins into pairs ----

// The pairs of a netlist, one line each in atom order: a node with the pads of its two buffers
// ("node: P + N"), a true differential output or input buffer with the pads on its legs
// ("buf: P | N"), and each pad's marks ("P pos of N").
std::vector<std::string> pairs_of(const CDB_ATOM_NETLIST& netlist, CUT_ATOM_IO& io) {
  auto mark = [](const CDB_ATOM_NODE* pad, CGA_BOOL_DATA_ENUM id) {
    bool on = false;
    return cga_current_interface()->get_bool_data(pad, id, &on) && on;
  };
  auto name = [](const CDB_ATOM_NODE* atom) {
    return atom == nullptr ? std::string("-") : atom->get_string_hpath();
  };
  auto pad_of_buf = [](CDB_ATOM_NODE* buf) {
    return buf == nullptr ? nullptr : CUT_ATOM_IO::get_pad_from_buffer(buf, true);
  };
  std::vector<std::string> lines;
  for (const CDB_ATOM_NODE* c : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    auto* atom = const_cast<CDB_ATOM_NODE*>(c);
    if (atom->is_pseudo_diff_out()) {
      lines.push_back(name(atom) + ": " +
                      name(pad_of_buf(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(atom, false))) + " + " +
                      name(pad_of_buf(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(atom, true))));
    } else if ((atom->is_io_obuf() || atom->is_io_ibuf()) &&
               CUT_ATOM_IO::get_pad_from_buffer(atom, false) != nullptr) {
      lines.push_back(name(atom) + ": " + name(CUT_ATOM_IO::get_pad_from_buffer(atom, true)) + " | " +
                      name(CUT_ATOM_IO::get_pad_from_buffer(atom, false)));
    } else if (atom->is_io_pad() && (mark(atom, CGA_BOOL_HSSI_POS) || mark(atom, CGA_BOOL_HSSI_NEG))) {
      int id = -1;
      const CDB_ATOM_NODE* complement =
          cga_current_interface()->get_int_data(atom, CGA_INT_COMPLEMENT_IO, &id) ? io.get_complement_io(atom)
                                                                                  : nullptr;
      lines.push_back(name(atom) + (mark(atom, CGA_BOOL_HSSI_POS) ? " pos of " : " neg of ") +
                      name(complement));
    }
  }
  return lines;
}

std::vector<std::string> names_of(const std::vector<CDB_ATOM_NODE*>& atoms) {
  std::vector<std::string> names;
  for (const CDB_ATOM_NODE* atom : atoms) names.push_back(atom->get_string_hpath());
  return names;
}

// A pin pair fixture: lut d drives output buffer p of pad P (and, for some rows, more).
struct CONVERT : PAIR_NET {
  std::unique_ptr<CUT_ATOM_IO> io{CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false)};
  CDB_ATOM_NODE* d = lut("d");
  // An output pad of the standard with its buffer fed by d; `inverted` inverts the buffer's data.
  std::pair<CDB_ATOM_NODE*, CDB_ATOM_NODE*> out_pin(const std::string& pad_name, const std::string& buf_name,
                                                    int standard = k_diff_sstl, bool inverted = false,
                                                    CDB_ATOM_BITS_ENUM direction = CDB_ATOM_BITS_OUTPUT) {
    CDB_ATOM_NODE* buf = obuf(buf_name);
    CDB_ATOM_NODE* pin = pad_of(pad_name, direction, standard);
    wire(d, DB_COMB_OUT, buf, 9);
    NETLIST_BUILDER::in(buf, iport(9))->set_inverted(inverted);
    obuf_to_pad(buf, pin);
    return {pin, buf};
  }
  // Output pad P marked positive, its buffer p in the child netlist "inner" of blackbox "box", fed by d
  // through the box; `full` gives p an output-enable input and a bar output.
  CDB_ATOM_NODE* pin_in_box(bool full) {
    CDB_ATOM_BLACKBOX* box = b().box("box", {{DB_DATA_A, 0}}, {});
    wire(d, DB_COMB_OUT, box, DB_DATA_A);
    NETLIST_BUILDER inner = b().child(box, "inner");
    CDB_ATOM_NODE* p =
        full ? inner.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "p", {{iport(9), 0}, {iport(22), 0}},
                          {{oport(114), 0}, {oport(115), 0}})
             : inner.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "p", {{iport(9), 0}}, {{oport(114), 0}});
    CDB_ATOM_NODE* P = inner.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "P", {{iport(25), 0}}, {{oport(116), 0}});
    P->set_bit(CDB_ATOM_BITS_OUTPUT);
    inner.wire(NETLIST_BUILDER::inside(box, DB_DATA_A), p, iport(9));
    inner.wire(p, oport(114), P, iport(25));
    io->set_hssi_pos(P, true);
    return P;
  }
  std::string saved() const {
    return platform::cdb_netlist_to_json(const_cast<CONVERT*>(this)->b().netlist());
  }
};

// What a conversion asks of the utility object, from the pin the fixture gives.
using ACT = std::function<CDB_ATOM_NODE*(CONVERT&, CDB_ATOM_NODE*, std::vector<CDB_ATOM_NODE*>*)>;
ACT complement_atom(bool true_diff) {
  return [true_diff](CONVERT& f, CDB_ATOM_NODE* pin, std::vector<CDB_ATOM_NODE*>* atoms) {
    return f.io->create_lvds_complement_atom(nullptr, pin, true_diff, atoms);
  };
}
ACT pseudo_diff_complement(bool expect_neg) {
  return [expect_neg](CONVERT& f, CDB_ATOM_NODE* pin, std::vector<CDB_ATOM_NODE*>* atoms) {
    bool is_neg = !expect_neg, legal = true, lonely = false;
    CDB_ATOM_NODE* c = f.io->get_complement_pad_atom_for_pseudo_diff_output_if_exists(nullptr, pin, &is_neg,
                                                                                      &legal, &lonely, atoms);
    EXPECT_EQ(is_neg, expect_neg);
    EXPECT_TRUE(legal);
    EXPECT_FALSE(lonely);
    return c;
  };
}
ACT missing_pad(bool is_neg) {
  return [is_neg](CONVERT& f, CDB_ATOM_NODE* pin, std::vector<CDB_ATOM_NODE*>* atoms) {
    return f.io->legalize_splitter_missing_complement_pad(nullptr, pin, is_neg, atoms);
  };
}

// Fixtures that several conversions start from; each answers the pin to convert.
using BUILD = std::function<CDB_ATOM_NODE*(CONVERT&)>;
// Output pin P of the standard, marked as a pair's positive pad.
BUILD positive_output(int standard) {
  return [standard](CONVERT& f) {
    CDB_ATOM_NODE* P = f.out_pin("P", "p", standard).first;
    f.io->set_hssi_pos(P, true);
    return P;
  };
}
// A splitter: output pins P and N (its data inverted); asked from P or from N.
BUILD splitter(bool from_negative) {
  return [from_negative](CONVERT& f) {
    CDB_ATOM_NODE* P = f.out_pin("P", "p").first;
    CDB_ATOM_NODE* N = f.out_pin("N", "q", k_diff_sstl, true).first;
    return from_negative ? N : P;
  };
}
// A true differential buffer t of pad P that also drives pad N, its output enable tied to VCC.
BUILD true_differential_buffer() {
  return [](CONVERT& f) {
    auto [P, t] = f.out_pin("P", "t");
    f.obuf_to_pad(t, f.pad_of("N", CDB_ATOM_BITS_OUTPUT, k_diff_sstl), true);
    f.b().vcc(t, iport(22));
    return P;
  };
}
// A node fed by d whose bar output drives the buffer of pad P, or whose true output that of pad N.
BUILD node_with_one_pad(bool true_output) {
  return [true_output](CONVERT& f) {
    CDB_ATOM_NODE* n = f.node("n", false);
    auto [pin, buf] = true_output ? f.out_pin("N", "q") : f.out_pin("P", "p");
    f.wire(f.d, DB_COMB_OUT, n, 10);
    f.wire(n, true_output ? 115 : 114, buf, 9);
    return pin;
  };
}

// The same with a bidirectional pad, whose input buffer i takes it on the leg of its side.
BUILD node_with_one_bidir_pad(bool true_output) {
  return [true_output](CONVERT& f) {
    CDB_ATOM_NODE* n = f.node("n", false);
    auto [pin, buf] = true_output ? f.out_pin("N", "q", k_diff_sstl, false, CDB_ATOM_BITS_BIDIR)
                                  : f.out_pin("P", "p", k_diff_sstl, false, CDB_ATOM_BITS_BIDIR);
    f.wire(f.d, DB_COMB_OUT, n, 10);
    f.wire(n, true_output ? 115 : 114, buf, 9);
    f.pad_to_ibuf(pin, f.ibuf("i"), true_output);
    return pin;
  };
}

struct CONVERSION {
  const char* name;
  BUILD build;  // the fixture; answers the pin to convert
  ACT act;
  std::string complement;
  std::vector<std::string> new_atoms;
  std::vector<std::string> before, after;
  std::vector<unsigned> messages = {};
  // On a device of the second high-voltage phase the positive buffer keeps its own data and the
  // node's true output drives nothing (the linked form).
  bool phase2 = false;
};

TEST(CutAtomIoConvert, ConversionsCompletePairsInTheFormAsked) {
  PAIR_DEVICE device;
  const std::vector<CONVERSION> rows = {
      {"positive output pin, pseudo-differential",
       positive_output(k_diff_sstl),
       complement_atom(false),
       "P(n)",
       {"P(n)", "p(n)", "p_pseudo_diff"},
       {"P pos of -"},
       {"P pos of P(n)", "P(n) neg of P", "p_pseudo_diff: P + P(n)"}},
      {"positive output pin with an inverted data input and a driven output enable",
       [](CONVERT& f) {
         auto [P, p] = f.out_pin("P", "p", k_diff_sstl, true);
         f.wire(f.lut("oe"), DB_COMB_OUT, p, 22);
         f.io->set_hssi_pos(P, true);
         return P;
       },
       complement_atom(false),
       "P(n)",
       {"P(n)", "p(n)", "p_pseudo_diff"},
       {"P pos of -"},
       {"P pos of P(n)", "P(n) neg of P", "p_pseudo_diff: P + P(n)"}},
      // The complement is named after the pin's last level, beside the pin.
      {"positive output pin two levels down, pseudo-differential",
       [](CONVERT& f) {
         CDB_ATOM_NODE* P = f.out_pin("a|b|P", "a|b|p").first;
         f.io->set_hssi_pos(P, true);
         return P;
       },
       complement_atom(false),
       "a|b|P(n)",
       {"a|b|P(n)", "a|b|p(n)", "a|b|p_pseudo_diff"},
       {"a|b|P pos of -"},
       {"a|b|P pos of a|b|P(n)", "a|b|P(n) neg of a|b|P", "a|b|p_pseudo_diff: a|b|P + a|b|P(n)"}},
      {"positive output pin two levels down, true differential",
       [](CONVERT& f) {
         CDB_ATOM_NODE* P = f.out_pin("a|b|P", "a|b|p", k_lvds).first;
         f.io->set_hssi_pos(P, true);
         return P;
       },
       complement_atom(true),
       "a|b|P(n)",
       {"a|b|P(n)"},
       {"a|b|P pos of -"},
       {"a|b|p: a|b|P | a|b|P(n)", "a|b|P pos of a|b|P(n)", "a|b|P(n) neg of a|b|P"}},
      {"positive output pin, true differential",
       positive_output(k_lvds),
       complement_atom(true),
       "P(n)",
       {"P(n)"},
       {"P pos of -"},
       {"p: P | P(n)", "P pos of P(n)", "P(n) neg of P"}},
      {"negative input pin",
       [](CONVERT& f) {
         CDB_ATOM_NODE* N = f.pad_of("N", CDB_ATOM_BITS_INPUT, k_lvds);
         f.pad_to_ibuf(N, f.ibuf("i"), true);
         f.io->set_hssi_neg(N, true);
         return N;
       },
       complement_atom(true),
       "N~1",
       {"N~1"},
       {"N neg of -", "i: - | N"},
       {"N neg of N~1", "i: N~1 | N", "N~1 pos of N"}},
      {"bidirectional pin",
       [](CONVERT& f) {
         CDB_ATOM_NODE* B = f.out_pin("B", "b", k_lvds, false, CDB_ATOM_BITS_BIDIR).first;
         f.pad_to_ibuf(B, f.ibuf("i"));
         f.io->set_hssi_pos(B, true);
         return B;
       },
       complement_atom(true),
       "B(n)",
       {"B(n)"},
       {"B pos of -"},
       {"b: B | B(n)", "B pos of B(n)", "i: B | B(n)", "B(n) neg of B"}},
      {"splitter asked from its positive pin",
       splitter(false),
       pseudo_diff_complement(false),
       "N",
       {"p_pseudo_diff"},
       {},
       {"p_pseudo_diff: P + N"}},
      {"splitter asked from its negative pin",
       splitter(true),
       pseudo_diff_complement(true),
       "P",
       {"q_pseudo_diff"},
       {},
       {"q_pseudo_diff: P + N"}},
      {"splitter partner chosen past a marked pad",
       [](CONVERT& f) {
         CDB_ATOM_NODE* P = f.out_pin("P", "p").first;
         f.io->set_hssi_neg(f.out_pin("M", "m", k_diff_sstl, true).first, true);
         f.out_pin("N", "q", k_diff_sstl, true);
         return P;
       },
       pseudo_diff_complement(false),
       "N",
       {"p_pseudo_diff"},
       {"M neg of -"},
       {"M neg of -", "p_pseudo_diff: P + N"}},
      {"true differential buffer split",
       true_differential_buffer(),
       pseudo_diff_complement(false),
       "N",
       {"t(n)", "t_pseudo_diff"},
       {"t: P | N"},
       {"t_pseudo_diff: P + N"},
       {21166}},
      {"splitter asked from its positive pin, second phase",
       splitter(false),
       pseudo_diff_complement(false),
       "N",
       {"p_pseudo_diff"},
       {},
       {"p_pseudo_diff: - + N"},
       {},
       true},
      {"splitter asked from its negative pin, second phase",
       splitter(true),
       pseudo_diff_complement(true),
       "P",
       {"q_pseudo_diff"},
       {},
       {"q_pseudo_diff: - + N"},
       {},
       true},
      {"true differential buffer split, second phase",
       true_differential_buffer(),
       pseudo_diff_complement(false),
       "N",
       {"t(n)", "t_pseudo_diff"},
       {"t: P | N"},
       {"t_pseudo_diff: - + N"},
       {21166},
       true},
      {"pad added on a node's free bar output",
       node_with_one_pad(false),
       missing_pad(false),
       "P(n)",
       {"P(n)", "p(n)"},
       {"n: P + -"},
       {"n: P + P(n)", "P(n) neg of P"}},
      {"pad added on a node's free true output",
       node_with_one_pad(true),
       missing_pad(true),
       "N~1",
       {"N~1", "q(n)"},
       {"n: - + N"},
       {"n: N~1 + N", "N~1 pos of N"}},
      // The new pad of an input-capable pin lands on the other leg of its input buffer.
      {"bidirectional pad added on a node's free bar output",
       node_with_one_bidir_pad(false),
       missing_pad(false),
       "P(n)",
       {"P(n)", "p(n)"},
       {"n: P + -"},
       {"n: P + P(n)", "i: P | P(n)", "P(n) neg of P"}},
      {"bidirectional pad added on a node's free true output",
       node_with_one_bidir_pad(true),
       missing_pad(true),
       "N~1",
       {"N~1", "q(n)"},
       {"n: - + N", "i: - | N"},
       {"n: N~1 + N", "i: N~1 | N", "N~1 pos of N"}},
  };
  for (const CONVERSION& r : rows) {
    SCOPED_TRACE(r.name);
    // Device number 1101 is of the second phase in the shipped device list, whose traits the part
    // manager answers.
    std::optional<PAIR_DEVICE> phase2;
    if (r.phase2) phase2.emplace("PELGAR", 1101);
    ASSERT_EQ(CUT_ATOM_IO::is_device_hv_phase2(), r.phase2);
    CONVERT f;
    CDB_ATOM_NODE* pin = r.build(f);
    EXPECT_EQ(pairs_of(f.b().netlist(), *f.io), r.before);
    std::vector<CDB_ATOM_NODE*> atoms;
    platform::MSG_CAPTURE capture;
    CDB_ATOM_NODE* complement = r.act(f, pin, &atoms);
    ASSERT_NE(complement, nullptr);
    EXPECT_EQ(complement->get_string_hpath(), r.complement);
    EXPECT_EQ(names_of(atoms), r.new_atoms);
    EXPECT_EQ(pairs_of(f.b().netlist(), *f.io), r.after);
    std::vector<unsigned> ids;
    for (const auto& m : capture.messages()) ids.push_back(m.id);
    EXPECT_EQ(ids, r.messages);
    std::string problem;
    EXPECT_TRUE(f.b().netlist().verify(&problem)) << problem;
    if (r.phase2) {
      // The positive pin's buffer still takes its data from d, not from the node.
      const CDB_ATOM_NODE* positive = f.b().netlist().find_atom_by_path("P");
      ASSERT_NE(positive, nullptr);
      const CDB_ATOM_ITERM* data = CUT_ATOM_IO::get_output_buffer(positive)->get_input_term_by_type(iport(9), 0);
      ASSERT_NE(data->get_source(CDB_TRAVERSE::RAW), nullptr);
      EXPECT_EQ(data->get_source(CDB_TRAVERSE::RAW)->get_my_node(), f.d);
    }
    // Every atom made carries its name; every node made makes a legal pair (once the new pin has
    // the standard its copied assignments give it). On the second phase, plain buffers have no link
    // ports, so the node drives only the negative buffer and is not a pair on its own.
    if (std::find(atoms.begin(), atoms.end(), complement) != atoms.end()) {
      f.set_standard(complement, CUT_ATOM_IO::get_atom_io_std_using_cga(pin));
      // A new complement pin has the pin's direction.
      for (CDB_ATOM_BITS_ENUM bit : {CDB_ATOM_BITS_INPUT, CDB_ATOM_BITS_OUTPUT, CDB_ATOM_BITS_BIDIR}) {
        EXPECT_EQ(complement->test_bit(bit), pin->test_bit(bit)) << bit;
      }
    }
    for (CDB_ATOM_NODE* atom : atoms) {
      EXPECT_EQ(atom->get_instance_name(), f.ns->find_name(atom->get_string_hpath()));
      EXPECT_TRUE(atom->get_instance_name()->test_flag(HDB_INAME_TOOL_ADDED) || atom == complement);
      if (atom->is_pseudo_diff_out()) {
        EXPECT_EQ(f.io->check_legality_for_pseudo_diff_out(atom, true), !r.phase2);
      }
    }
  }
}

// A conversion that cannot finish changes nothing: the saved netlist is byte-identical, no name
// was added to the name tree, and the refusal is posted.
TEST(CutAtomIoConvert, RefusedConversionsLeaveTheNetlistAsItWas) {
  PAIR_DEVICE device;
  struct REFUSAL {
    const char* name;
    BUILD build;
    ACT act;
    std::vector<unsigned> messages;
    std::string internal_error = {};
  };
  const std::vector<REFUSAL> rows = {
      {"complement name held by a user atom",
       [](CONVERT& f) {
         CDB_ATOM_NODE* P = f.out_pin("P", "p").first;
         f.lut("P(n)");
         f.io->set_hssi_pos(P, true);
         return P;
       },
       complement_atom(false),
       {21164}},
      {"data from another netlist",
       [](CONVERT& f) { return f.pin_in_box(true); },
       complement_atom(false),
       {22886}},
      {"splitter without partner: both buffers plain",
       [](CONVERT& f) {
         CDB_ATOM_NODE* P = f.out_pin("P", "p").first;
         f.out_pin("N", "q");
         return P;
       },
       pseudo_diff_complement(false),
       {}},
      {"splitter whose only partner is marked",
       [](CONVERT& f) {
         CDB_ATOM_NODE* P = f.out_pin("P", "p").first;
         f.io->set_hssi_pos(f.out_pin("N", "q", k_diff_sstl, true).first, true);
         return P;
       },
       pseudo_diff_complement(false),
       {}},
      {"splitter whose partner breaks a pair rule",
       [](CONVERT& f) {
         CDB_ATOM_NODE* P = f.out_pin("P", "p").first;
         f.out_pin("N", "q", k_diff_sstl, true, CDB_ATOM_BITS_BIDIR);
         return P;
       },
       pseudo_diff_complement(false),
       {}},
      {"pin of a single-ended standard",
       [](CONVERT& f) { return f.out_pin("P", "p", k_sstl).first; },
       pseudo_diff_complement(false),
       {}},
      {"missing pad asked for the wrong side",
       node_with_one_pad(false),
       missing_pad(true),
       {},
       "is_neg_on_splitter == is_pad_neg"},
      {"pad on a node output that is missing",
       [](CONVERT& f) {
         CDB_ATOM_NODE* n =
             f.b().atom(CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM, "n", {{iport(10), 0}}, {{oport(114), 0}});
         auto [P, p] = f.out_pin("P", "p");
         f.wire(f.d, DB_COMB_OUT, n, 10);
         f.wire(n, 114, p, 9);
         return P;
       },
       missing_pad(false),
       {},
       "comp_oterm != NULL"},
  };
  for (const REFUSAL& r : rows) {
    SCOPED_TRACE(r.name);
    CONVERT f;
    CDB_ATOM_NODE* pin = r.build(f);
    const std::string before = f.saved();
    const size_t names = f.ns->get_names().size();
    const size_t assignments = f.ns->get_assignments().size();
    std::vector<CDB_ATOM_NODE*> atoms;
    platform::MSG_CAPTURE capture;
    if (r.internal_error.empty()) {
      EXPECT_EQ(r.act(f, pin, &atoms), nullptr);
    } else {
      EXPECT_EQ(internal_error_of([&] { r.act(f, pin, &atoms); }), r.internal_error);
    }
    EXPECT_TRUE(atoms.empty());
    EXPECT_EQ(f.saved(), before);
    EXPECT_EQ(f.ns->get_names().size(), names) << "no name is left behind";
    EXPECT_EQ(f.ns->get_assignments().size(), assignments);
    std::vector<unsigned> ids;
    for (const auto& m : capture.messages()) ids.push_back(m.id);
    EXPECT_EQ(ids, r.messages);
  }
}

// A true differential buffer whose output enable is driven is not split: the error, *legal false,
// the other pad, the netlist unchanged. The device may allow the split anyway (its boolean 149).
TEST(CutAtomIoConvert, DrivenOutputEnableKeepsTheDifferentialBuffer) {
  PAIR_DEVICE device;
  CONVERT f;
  auto [P, t] = f.out_pin("P", "t");
  CDB_ATOM_NODE* N = f.pad_of("N", CDB_ATOM_BITS_OUTPUT, k_diff_sstl);
  f.obuf_to_pad(t, N, true);
  f.wire(f.lut("oe"), DB_COMB_OUT, t, 22);
  const std::string before = f.saved();
  std::vector<CDB_ATOM_NODE*> atoms;
  bool is_neg = true, legal = true, lonely = true;
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(f.io->get_complement_pad_atom_for_pseudo_diff_output_if_exists(nullptr, P, &is_neg, &legal,
                                                                           &lonely, &atoms),
            N);
  EXPECT_FALSE(legal);
  EXPECT_FALSE(is_neg);
  EXPECT_TRUE(atoms.empty());
  EXPECT_EQ(f.saved(), before);
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].id, 21165u);
  EXPECT_EQ(capture.messages()[0].text,
            "Pin \"P\" has a pseudo-differential I/O standard, but does not have its complement pin. Because "
            "the output "
            "enable of the differential buffer is in use, the Fitter will not split the differential buffer "
            "to create a "
            "negative path without a complement output enable path.");
  // Asked from the negative pin, the answer is the positive one.
  legal = true;
  EXPECT_EQ(f.io->get_complement_pad_atom_for_pseudo_diff_output_if_exists(nullptr, N, &is_neg, &legal,
                                                                           &lonely, &atoms),
            P);
  EXPECT_TRUE(is_neg);
  EXPECT_FALSE(legal);
}

// An IO utility whose IO cells are of the older form: a pin atom that is no pad.
class OLD_FORM_IO final : public CUT_ATOM_NEW_STYLE_IO {
 public:
  OLD_FORM_IO() : CUT_ATOM_NEW_STYLE_IO(MEM_MANAGER::get_default_segment(), DEV_FAMILY_PELGAR) {}
  CDB_ATOM_NODE* create_io_atom(MEM_SEGMENT*, IO_MODE_ENUM mode, DEV_FAMILY_ENUM,
                                CDB_ATOM_NETLIST* netlist) override {
    CDB_ATOM_NODE* cell = netlist->create_dynamic(old_pin(), "", {}, {});
    cell->set_bit(mode == IO_MODE_INPUT ? CDB_ATOM_BITS_INPUT
                  : mode == IO_MODE_OUTPUT ? CDB_ATOM_BITS_OUTPUT
                                           : CDB_ATOM_BITS_BIDIR);
    return cell;
  }
  // The pair marks of older-form cells are the same attributes as a pad's.
  void set_hssi_pos(CDB_ATOM_NODE* pin, bool on) override {
    EXPECT_TRUE(cga_current_interface()->set_bool_data(pin, CGA_BOOL_HSSI_POS, on));
  }
  void set_hssi_neg(CDB_ATOM_NODE* pin, bool on) override {
    EXPECT_TRUE(cga_current_interface()->set_bool_data(pin, CGA_BOOL_HSSI_NEG, on));
  }
  static CDB_ATOM_TYPE old_pin() { return dynamic_type("cut_io_test_old_pin", {CDB_KIND_PIN}); }
};

// The complement of an older-form pin is an IO cell of that form: a data input for an output or
// bidirectional pin, a pin output, and for an input pin with the switch on the combinational and
// registered outputs, all named with the complement's name. It is marked and paired but wired to
// nothing (an older-form pin has no buffers).
TEST(CutAtomIoConvert, ComplementsOfOlderFormPins) {
  PAIR_DEVICE device;
  const struct {
    const char* name;
    CDB_ATOM_BITS_ENUM direction;
    bool regcomb;
    bool data_in;
    std::vector<DB_OUTPUT_PORT_TYPE> outputs;
  } rows[] = {
      {"input pin", CDB_ATOM_BITS_INPUT, false, false, {DB_PADIO}},
      {"input pin, switch on", CDB_ATOM_BITS_INPUT, true, false, {DB_COMB_OUT, DB_REG_OUT, DB_PADIO}},
      {"output pin, switch on", CDB_ATOM_BITS_OUTPUT, true, true, {DB_PADIO}},
      {"bidirectional pin, switch on", CDB_ATOM_BITS_BIDIR, true, true, {DB_COMB_OUT, DB_REG_OUT, DB_PADIO}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.regcomb) platform::cfg_set_override("fsac_lvds_create_regcomb_out", "on");
    PAIR_NET f;
    OLD_FORM_IO io;
    CDB_ATOM_NODE* N = f.b().netlist().create_dynamic(OLD_FORM_IO::old_pin(), "N", {}, {{DB_PADIO, 0}});
    N->set_bit(r.direction);
    io.set_hssi_neg(N, true);
    std::vector<CDB_ATOM_NODE*> atoms;
    CDB_ATOM_NODE* complement = io.create_lvds_complement_atom(nullptr, N, true, &atoms);
    platform::cfg_clear_override("fsac_lvds_create_regcomb_out");
    ASSERT_NE(complement, nullptr);
    EXPECT_FALSE(complement->is_io_pad());
    EXPECT_EQ(names_of(atoms), std::vector<std::string>{"N~1"});
    EXPECT_EQ(complement->get_instance_name(), f.ns->find_name("N~1"));
    EXPECT_EQ(complement->implements(DB_DATA_IN), r.data_in);
    std::vector<DB_OUTPUT_PORT_TYPE> outputs;
    for (unsigned slot = 0; slot < complement->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* oterm = complement->oterm_slot(slot);
      if (oterm == nullptr || oterm->is_empty_slot()) continue;
      outputs.push_back(oterm->get_port_type());
      EXPECT_EQ(oterm->get_instance_name(), complement->get_instance_name());
      EXPECT_FALSE(oterm->has_fanout(CDB_TRAVERSE::RAW));
    }
    EXPECT_EQ(outputs, r.outputs);
    bool positive = false, negative = true;
    EXPECT_TRUE(cga_current_interface()->get_bool_data(complement, CGA_BOOL_HSSI_POS, &positive));
    EXPECT_TRUE(positive);
    EXPECT_FALSE(cga_current_interface()->get_bool_data(complement, CGA_BOOL_HSSI_NEG, &negative) && negative);
    EXPECT_EQ(io.get_complement_io(complement), N);
    EXPECT_EQ(io.get_complement_io(N), complement);
    std::string problem;
    EXPECT_TRUE(f.b().netlist().verify(&problem)) << problem;
  }
}

// The complement pin takes the pin's assignments and the marks of a tool-made complement; a name
// left in the tree by nobody's atom is taken again; a second complement of a name the tool made
// is an internal error.
TEST(CutAtomIoConvert, ComplementNamesAndAssignments) {
  PAIR_DEVICE device;
  CONVERT f;
  CDB_ATOM_NODE* P = f.out_pin("P", "p", k_lvds).first;
  f.io->set_hssi_pos(P, true);
  platform::test::add_assignment(f.ns, ACF_VAR_IO_STANDARD, "LVDS", "P");
  platform::test::add_assignment(f.ns, ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "P");
  HDB_INSTANCE_NAME* left = platform::test::make_name(f.ns, "P(n)");  // a name no atom holds
  std::vector<CDB_ATOM_NODE*> atoms;
  CDB_ATOM_NODE* c = f.io->create_lvds_complement_atom(nullptr, P, true, &atoms);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->get_instance_name(), left);
  EXPECT_EQ(left->get_flag().get_bits() & (HDB_INAME_TOOL_ADDED | HDB_INAME_COMPLEMENT_PIN |
                                           HDB_INAME_INPUT_PIN | HDB_INAME_OUTPUT_PIN),
            unsigned{HDB_INAME_TOOL_ADDED | HDB_INAME_COMPLEMENT_PIN | HDB_INAME_OUTPUT_PIN});
  EXPECT_EQ(f.io->get_output_enable_group_id(c), 3);
  EXPECT_EQ(HDB_STRING_OPTION::get_single_option(left, ACF_VAR_IO_STANDARD, false)->get_value(), "LVDS");
  EXPECT_EQ(CUT_ATOM_IO::get_output_buffer_from_complement_io(P), CUT_ATOM_IO::get_output_buffer(P));
  EXPECT_EQ(internal_error_of([&] { f.io->create_lvds_complement_atom(nullptr, P, true, &atoms); }),
            "Negative pin already exists: P(n), but USER_ENTERED and CMP_DISCOVERED is not set");
  // An unmarked pin has no side to complete.
  CDB_ATOM_NODE* Q = f.out_pin("Q", "q", k_lvds).first;
  EXPECT_EQ(internal_error_of([&] { f.io->create_lvds_complement_atom(nullptr, Q, true, &atoms); }),
            "is_hssi_pos(lvds_io_atom)");
}

// The new node takes over the output enable and the termination control of the pin's buffer: its
// inputs take the signal (tie, source, inversion), both buffers' inputs are driven by its outputs
// and keep no inversion of their own.
TEST(CutAtomIoConvert, OutputEnableAndTerminationControlMoveOntoTheNode) {
  PAIR_DEVICE device;
  enum class SIG { OPEN, GND, VCC, DRIVEN, INVERTED };
  struct ROW {
    SIG oe, dtc;
    std::string node_oe, node_dtc;  // the node's inputs afterwards: "-" none, "gnd", "vcc", "src", "~src"
  };
  const std::vector<ROW> rows = {
      {SIG::OPEN, SIG::OPEN, "vcc", "-"},       {SIG::GND, SIG::OPEN, "gnd", "-"},
      {SIG::VCC, SIG::DRIVEN, "vcc", "src"},    {SIG::DRIVEN, SIG::INVERTED, "src", "~src"},
      {SIG::INVERTED, SIG::GND, "~src", "gnd"}, {SIG::OPEN, SIG::VCC, "vcc", "vcc"},
  };
  auto state = [](const CDB_ATOM_ITERM* in, const CDB_ATOM_NODE* src) -> std::string {
    if (in == nullptr || !in->is_connected(true)) return "-";
    if (in->is_constant()) return in->is_vcc() ? "vcc" : "gnd";
    EXPECT_EQ(in->get_source()->get_my_node(), src);
    return in->is_inverted() ? "~src" : "src";
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(r.oe) << "/" << static_cast<int>(r.dtc));
    CONVERT f;
    const auto pin = f.out_pin("P", "p");
    CDB_ATOM_NODE* P = pin.first;
    CDB_ATOM_NODE* p = pin.second;
    CDB_ATOM_NODE* src = f.lut("src");
    auto apply = [&](SIG sig, int port) {
      if (sig == SIG::GND) f.b().gnd(p, iport(port));
      if (sig == SIG::VCC) f.b().vcc(p, iport(port));
      if (sig == SIG::DRIVEN || sig == SIG::INVERTED) f.wire(src, DB_COMB_OUT, p, port);
      NETLIST_BUILDER::in(p, iport(port))->set_inverted(sig == SIG::INVERTED);
    };
    apply(r.oe, 22);
    apply(r.dtc, 577);
    f.io->set_hssi_pos(P, true);
    std::vector<CDB_ATOM_NODE*> atoms;
    platform::MSG_CAPTURE capture;
    ASSERT_NE(f.io->create_lvds_complement_atom(nullptr, P, false, &atoms), nullptr);
    ASSERT_EQ(atoms.size(), 3u);
    CDB_ATOM_NODE* q = atoms[1];
    CDB_ATOM_NODE* node = atoms[2];
    EXPECT_EQ(state(node->get_input_term_by_type(DB_PDIFF_OE_IN, 0), src), r.node_oe);
    EXPECT_EQ(state(node->get_input_term_by_type(DB_DYNAMIC_TERMINATION_CONTROL_IN, 0), src), r.node_dtc);
    // Both buffers' output enables come from the node, plain.
    for (auto [buf, port] : {std::pair{p, DB_OE_OUT}, std::pair{q, DB_OEB_OUT}}) {
      const CDB_ATOM_ITERM* oe = buf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
      ASSERT_NE(oe, nullptr);
      ASSERT_TRUE(oe->is_connected());
      EXPECT_EQ(oe->get_source(), node->get_output_term_by_type(port, 0));
      EXPECT_FALSE(oe->is_inverted());
    }
    // Termination control moves only when the pin's buffer uses it.
    const bool dtc = r.dtc != SIG::OPEN;
    EXPECT_EQ(node->get_output_term_by_type(DB_OPORT_DTC, 0) != nullptr, dtc);
    for (auto [buf, port] : {std::pair{p, DB_OPORT_DTC}, std::pair{q, DB_OPORT_DTCBAR}}) {
      const CDB_ATOM_ITERM* in = buf->get_input_term_by_type(DB_DYNAMIC_TERMINATION_CONTROL_IN, 0);
      if (!dtc) {
        EXPECT_TRUE(in == nullptr || !in->is_connected(true));
        continue;
      }
      ASSERT_NE(in, nullptr);
      EXPECT_EQ(in->get_source(), node->get_output_term_by_type(port, 0));
      EXPECT_FALSE(in->is_inverted());
    }
    // The data: the node takes the pin's signal, the buffers take the node's true and bar outputs.
    EXPECT_EQ(NETLIST_BUILDER::in(node, DB_IBUF_IN)->get_source()->get_my_node(), f.d);
    EXPECT_EQ(NETLIST_BUILDER::in(p, iport(9))->get_source(),
              node->get_output_term_by_type(DB_BUFFER_OUT, 0));
    EXPECT_EQ(NETLIST_BUILDER::in(q, iport(9))->get_source(),
              node->get_output_term_by_type(DB_BUFFER_OUTBAR, 0));
    f.set_standard(atoms[0], k_diff_sstl);
    EXPECT_TRUE(f.io->check_legality_for_pseudo_diff_out(node, true));
    EXPECT_TRUE(capture.messages().empty());
    std::string problem;
    EXPECT_TRUE(f.b().netlist().verify(&problem)) << problem;
  }
}

// The buffer made for a pad added on a node's free output takes the output enable of the pad's
// buffer as it is: the same source or the same tie, with the same inversion; none when it is open.
TEST(CutAtomIoConvert, TheAddedBufferTakesTheOutputEnableAsItIs) {
  PAIR_DEVICE device;
  enum class SIG { OPEN, GND, VCC, DRIVEN };
  const struct {
    SIG sig;
    bool inverted;
    std::string expected;  // "-" none, "gnd", "vcc", "src", each "~" first when inverted
  } rows[] = {{SIG::OPEN, false, "-"},    {SIG::GND, false, "gnd"},    {SIG::VCC, false, "vcc"},
              {SIG::GND, true, "~gnd"},   {SIG::DRIVEN, false, "src"}, {SIG::DRIVEN, true, "~src"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(r.sig) << " inverted " << r.inverted);
    CONVERT f;
    CDB_ATOM_NODE* n = f.node("n", false);
    auto [P, p] = f.out_pin("P", "p");
    f.wire(f.d, DB_COMB_OUT, n, 10);
    f.wire(n, 114, p, 9);
    CDB_ATOM_NODE* src = f.lut("src");
    if (r.sig == SIG::GND) f.b().gnd(p, iport(22));
    if (r.sig == SIG::VCC) f.b().vcc(p, iport(22));
    if (r.sig == SIG::DRIVEN) f.wire(src, DB_COMB_OUT, p, 22);
    NETLIST_BUILDER::in(p, iport(22))->set_inverted(r.inverted);
    std::vector<CDB_ATOM_NODE*> atoms;
    ASSERT_NE(f.io->legalize_splitter_missing_complement_pad(nullptr, P, false, &atoms), nullptr);
    ASSERT_EQ(names_of(atoms), (std::vector<std::string>{"P(n)", "p(n)"}));
    const CDB_ATOM_ITERM* oe = atoms[1]->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
    std::string state = "-";
    if (oe != nullptr && oe->is_connected(true)) {
      state = oe->is_inverted() ? "~" : "";
      if (oe->is_constant()) {
        state += oe->is_vcc() ? "vcc" : "gnd";
      } else {
        state += oe->get_source()->get_my_node() == src ? "src" : "?";
      }
    }
    EXPECT_EQ(state, r.expected);
    std::string problem;
    EXPECT_TRUE(f.b().netlist().verify(&problem)) << problem;
  }
}

// Configuration switches: a buffer fed from another netlist is converted when the fan-out check is
// skipped; the old naming gives the new buffer the existing one's name and "obuf".
TEST(CutAtomIoConvert, SwitchesOfTheNodeConversion) {
  PAIR_DEVICE device;
  {
    CONVERT f;
    platform::cfg_set_override("fsac_lvds_mgr_create_old_name", "on");
    auto [P, p] = f.out_pin("P", "p");
    f.io->set_hssi_pos(P, true);
    std::vector<CDB_ATOM_NODE*> atoms;
    ASSERT_NE(f.io->create_lvds_complement_atom(nullptr, P, false, &atoms), nullptr);
    EXPECT_EQ(names_of(atoms), (std::vector<std::string>{"P(n)", "pobuf", "p_pseudo_diff"}));
    platform::cfg_clear_override("fsac_lvds_mgr_create_old_name");
  }
  {
    CONVERT f;
    platform::cfg_set_override("skip_netlist_fanout_check", "on");
    CDB_ATOM_NODE* P = f.pin_in_box(false);
    std::vector<CDB_ATOM_NODE*> atoms;
    CDB_ATOM_NODE* c = f.io->create_lvds_complement_atom(nullptr, P, false, &atoms);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(names_of(atoms), (std::vector<std::string>{"box|P(n)", "box|p(n)", "box|p_pseudo_diff"}));
    for (CDB_ATOM_NODE* atom : atoms) EXPECT_EQ(atom->get_parent_netlist(), P->get_parent_netlist());
    std::string problem;
    EXPECT_TRUE(f.b().netlist().verify(&problem)) << problem;
    platform::cfg_clear_override("skip_netlist_fanout_check");
  }
}

// The linked form: a pure dynamic pin keeps its buffer on the signal, the node (without true
// output) drives only the new buffer, and the new buffer, of the same dynamic type, is linked to
// the pin's buffer from posbuf_out to negbuf_in. The pair queries find both buffers through it.
TEST(CutAtomIoConvert, PureDynamicPinsGetTheLinkedForm) {
  PAIR_DEVICE device;
  CONVERT f;
  const CDB_ATOM_TYPE linked = dynamic_type("cut_io_test_linked_obuf", {CDB_KIND_IO_OBUF});
  CDB_ATOM_NODE* p = f.b().netlist().create_dynamic(linked, "p", {{iport(9), 0}}, {{oport(114), 0}, {oport(115), 0}});
  CDB_ATOM_NODE* P = f.pad("P", true);
  P->set_bit(CDB_ATOM_BITS_OUTPUT);
  f.wire(f.d, DB_COMB_OUT, p, 9);
  NETLIST_BUILDER::in(p, iport(9))->set_inverted(true);
  f.obuf_to_pad(p, P);
  ASSERT_TRUE(f.cga()->set_bool_data(P, CGA_BOOL_HSSI_POS, true));
  std::vector<CDB_ATOM_NODE*> atoms;
  CDB_ATOM_NODE* c = f.io->create_lvds_complement_atom(nullptr, P, false, &atoms);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(names_of(atoms), (std::vector<std::string>{"P(n)", "p(n)", "p_pseudo_diff"}));
  CDB_ATOM_NODE* q = atoms[1];
  CDB_ATOM_NODE* node = atoms[2];
  EXPECT_EQ(q->get_atom_type(), linked);
  EXPECT_EQ(node->get_output_term_by_type(DB_BUFFER_OUT, 0), nullptr);
  // The pin's buffer keeps its signal and its inversion; the node takes the signal inverted.
  EXPECT_EQ(NETLIST_BUILDER::in(p, iport(9))->get_source()->get_my_node(), f.d);
  EXPECT_TRUE(NETLIST_BUILDER::in(p, iport(9))->is_inverted());
  EXPECT_TRUE(NETLIST_BUILDER::in(node, DB_IBUF_IN)->is_inverted());
  EXPECT_EQ(NETLIST_BUILDER::in(q, iport(9))->get_source(), node->get_output_term_by_type(DB_BUFFER_OUTBAR, 0));
  const CDB_ATOM_ITERM* negbuf_in = q->get_input_term_by_type(DB_IPORT_NEGBUF_IN, 0);
  ASSERT_NE(negbuf_in, nullptr);
  EXPECT_EQ(negbuf_in->get_source(), p->get_output_term_by_type(DB_OPORT_POSBUF_OUT, 0));
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(node, false), p);
  EXPECT_EQ(CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(node, true), q);
  bool is_neg = true, lonely = true;
  EXPECT_EQ(f.io->get_complement_pad_connected_to_pseudo_diff_atom(P, &is_neg, &lonely), c);
  EXPECT_FALSE(is_neg);
  std::string problem;
  EXPECT_TRUE(f.b().netlist().verify(&problem)) << problem;
}

// Whatever drives the pin's data (a source or a tie, inverted or not), the node takes it with its
// inversion and the buffers go on seeing the level they saw: the pin's buffer through the node's
// true output, the new one through its bar output.
TEST(CutAtomIoConvert, TheNodeTakesTheDataWithItsInversion) {
  PAIR_DEVICE device;
  enum class DATA { DRIVEN, GND, VCC };
  struct ROW {
    DATA data;
    bool inverted;
  };
  for (const ROW r : {ROW{DATA::DRIVEN, false}, ROW{DATA::DRIVEN, true}, ROW{DATA::GND, false}, ROW{DATA::GND, true},
                      ROW{DATA::VCC, false}, ROW{DATA::VCC, true}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(r.data) << " inverted " << r.inverted);
    CONVERT f;
    const auto pin = f.out_pin("P", "p", k_diff_sstl, r.inverted);
    CDB_ATOM_ITERM* data = NETLIST_BUILDER::in(pin.second, iport(9));
    if (r.data == DATA::GND) f.b().gnd(pin.second, iport(9));
    if (r.data == DATA::VCC) f.b().vcc(pin.second, iport(9));
    data->set_inverted(r.inverted);
    const bool level = data->is_logical_vcc();
    f.io->set_hssi_pos(pin.first, true);
    std::vector<CDB_ATOM_NODE*> atoms;
    ASSERT_NE(f.io->create_lvds_complement_atom(nullptr, pin.first, false, &atoms), nullptr);
    const CDB_ATOM_ITERM* node_in = NETLIST_BUILDER::in(atoms[2], DB_IBUF_IN);
    EXPECT_EQ(node_in->is_inverted(), r.inverted);
    EXPECT_FALSE(data->is_inverted()) << "the pin's buffer now takes the node's output as it is";
    EXPECT_EQ(data->get_source(), atoms[2]->get_output_term_by_type(DB_BUFFER_OUT, 0));
    if (r.data == DATA::DRIVEN) {
      EXPECT_EQ(node_in->get_source()->get_my_node(), f.d);
    } else {
      EXPECT_EQ(node_in->is_logical_vcc(), level);
      EXPECT_EQ(node_in->is_vcc(), r.data == DATA::VCC);
    }
  }
}

}  // namespace
