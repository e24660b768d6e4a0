// Global-signal back-annotation: what one work call tells the caller's interface for clock buffers,
// registers and logic cells whose destinations carry global types, through router-made wires and
// input buffers (a ring of them included) and clock buffers of every clock type.
#include <functional>

#include "cut_acf_assignment_util.h"
#include "cut_lcell_util.h"
#include "pll_fixture.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"

namespace cut_pll_test {
namespace {

// Checks global-signal back-annotation by writing down each call the annotator makes on its
// interface as one line of text and comparing the ordered lines with those expected. The fixture
// gives the netlist a namespace, so that atoms have paths to be named by, and builds registers and
// clock buffers whose clock inputs carry a global type. A table of rows covers sources that are
// registers and clock buffers, and a second test covers logic cells. Rows share one fixture and
// its netlist, so each works only on the atoms it builds itself.
class RECORDER : public CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE {
 public:
  void assign_global_signal(const std::string& node, int type) override {
    m_lines.push_back("node " + node + " " + std::to_string(type));
  }
  void assign_point_to_point_global_signal(const std::string& from, const std::string& to, int type) override {
    m_lines.push_back("p2p " + from + " " + to + " " + std::to_string(type));
  }
  void notify_combinational_source(CDB_ATOM_OTERM* source) override {
    m_lines.push_back("comb " + platform::cut_get_oterm_hpath(source));
  }
  void report_global_type_mismatch(CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* destination) override {
    m_lines.push_back("mismatch " + platform::cut_get_oterm_hpath(source) + " " + platform::cut_get_oterm_hpath(destination));
  }
  std::vector<std::string> m_lines;
};

class BACK_ANNOTATE_TEST : public PLL_TEST {
 protected:
  // The namespace is in place before a test body builds its first atom; name() and the recorder
  // both read hierarchical paths.
  BACK_ANNOTATE_TEST() {
    m_mgr.set_cap_inst(m_ns);
    m_b.netlist().set_namespace(m_ns);
  }
  // Clears the switch again in case a row ends before its own clear, so that a later test does not
  // start with point to point on.
  ~BACK_ANNOTATE_TEST() override { platform::cfg_clear_override("cut_back_annotate_global_signal_always_use_point_to_point"); }

  // Uses the same path function as the recorder's comb and mismatch lines, so expected and
  // recorded names agree in form.
  static std::string name(const CDB_ATOM_NODE* atom) { return platform::cut_get_oterm_hpath(atom->get_preferred_oterm()); }
  CDB_ATOM_NODE* reg(const std::string& n) { return m_b.ff(n); }
  // A register clocked from `from` with the given global type on its clock inpu
  CDB_ATOM_NODE* clocked(CDB_ATOM_NODE* from, int global) {
    // The counter is shared with typed_clkbuf, so names stay unique within a test: d0, then cb1,
    // then d2.
    CDB_ATOM_NODE* f = m_b.ff("d" + std::to_string(m_n++));
    // Starting from the preferred output's own port type lets the source be a register, logic
    // cell, input buffer or clock buffer.
    m_b.wire(NETLIST_BUILDER::out(from, from->get_preferred_oterm()->get_port_type()), NETLIST_BUILDER::in(f, DB_CLOCK));
    f->get_input_term_by_type(DB_CLOCK)->set_global_type(global);
    return f;
  }
  CDB_ATOM_NODE* typed_clkbuf(int clock_type) {
    CDB_ATOM_NODE* c = clkbuf("cb" + std::to_string(m_n++));
    // The clock type goes into the attribute store as a plain number, without passing through
    // CUT_CLKBUF_UTIL::set_clock_type.
    cga()->set_enum_data(c, static_cast<CGA_ENUM_DATA_ENUM>(42), clock_type);
    return c;
  }
  std::vector<std::string> work(CDB_ATOM_NODE* atom) {
    // A fresh recorder for each call keeps the lines of two calls in one row apart.
    RECORDER recorder;
    CUT_BACK_ANNOTATE_GLOBAL_SIGNAL annotate(&recorder);
    annotate.work(atom);
    return recorder.m_lines;
  }

  HDB_NAME_MGR m_mgr;
  // Takes m_mgr's address and so must be declared after it; the same holds for m_ns below, which
  // m_mgr creates.
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_mgr};
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  int m_n = 0;
};

using LINES = std::vector<std::string>;

TEST_F(BACK_ANNOTATE_TEST, AssignmentsPerSourceAndDestinations) {
  const struct {
    const char* what;
    // Rows that expect assignments compare them inside and return an empty list. Rows that expect
    // none return what work recorded, and the loop compares that with an empty list.
    std::function<LINES()> run;
  } rows[] = {
      {"clock buffer of clock type 2 without driven input: its global type",
       [this] {
         CDB_ATOM_NODE* c = typed_clkbuf(2);
         clocked(c, 6);
         EXPECT_EQ(work(c), LINES{"node " + name(c) + " 6"});
         return LINES{};
       }},
      {"clock buffer of clock type 5: nothing",
       [this] {
         CDB_ATOM_NODE* c = typed_clkbuf(5);
         // The register carries type 5, which a register source would be assigned for; a buffer of
         // clock type 5 still gets no line.
         clocked(c, 5);
         return work(c);
       }},
      {"clock buffer with a driven input clock: nothing on it",
       [this] {
         CDB_ATOM_NODE* c = typed_clkbuf(1);
         m_b.wire(NETLIST_BUILDER::out(reg("r"), DB_REG_OUT), NETLIST_BUILDER::in(c, DB_IN_CLK));
         return work(c);
       }},
      {"destinations of global types 0, 3, 4 and 8 need nothing",
       [this] {
         CDB_ATOM_NODE* r = reg("r");
         // Type 0 is silent only while no destination needs an assignment; beside type 5
         // destinations it gets a point-to-point line of type 3, as a later row shows.
         for (int g : {0, 3, 4, 8}) clocked(r, g);
         return work(r);
       }},
      {"all destinations of global type 5: one node-wide assignment",
       [this] {
         CDB_ATOM_NODE* r = reg("r");
         clocked(r, 5);
         clocked(r, 5);
         EXPECT_EQ(work(r), LINES{"node " + name(r) + " 5"});
         return LINES{};
       }},
      {"point to point switched on: one assignment per destination output",
       [this] {
         platform::cfg_set_override("cut_back_annotate_global_signal_always_use_point_to_point", "on");
         CDB_ATOM_NODE* r = reg("r");
         CDB_ATOM_NODE* a = clocked(r, 5);
         CDB_ATOM_NODE* b = clocked(r, 5);
         // Without the switch the same two destinations fold into a single node line, as in the
         // row before.
         EXPECT_EQ(work(r), (LINES{"p2p " + name(r) + " " + name(a) + " 5", "p2p " + name(r) + " " + name(b) + " 5"}));
         // The rows that follow run in the same fixture and expect node-wide assignments, so the
         // switch must be off again here.
         platform::cfg_clear_override("cut_back_annotate_global_signal_always_use_point_to_point");
         return LINES{};
       }},
      {"two global types: point to point for the lesser, node-wide for the preferred, and the mismatch",
       [this] {
         CDB_ATOM_NODE* r = reg("r");
         CDB_ATOM_NODE* a = clocked(r, 5);
         CDB_ATOM_NODE* b = clocked(r, 5);
         // a also receives r on its data input, carried as global type 6: type 6 has one output, type 5
         // two, so 5 is preferred, and a is reported for its clock input of type 5.
         m_b.wire(NETLIST_BUILDER::out(r, DB_REG_OUT), NETLIST_BUILDER::in(a, DB_DATA_IN));
         a->get_input_term_by_type(DB_DATA_IN)->set_global_type(6);
         // The order is part of the check: the mismatch first, then the lesser type point to
         // point, then the preferred type node-wide.
         EXPECT_EQ(work(r), (LINES{"mismatch " + name(r) + " " + name(a), "p2p " + name(r) + " " + name(a) + " 6",
                                   "node " + name(r) + " 5"}));
         // A third register on type 6 ties the counts; the first type in order stays lesser.
         CDB_ATOM_NODE* c = clocked(r, 6);
         // Type 5 now has a and b, type 6 has a and c. At two each, 5 goes point to point to a and
         // b, and 6 becomes the node-wide type.
         EXPECT_EQ(work(r), (LINES{"mismatch " + name(r) + " " + name(a), "p2p " + name(r) + " " + name(a) + " 5",
                                   "p2p " + name(r) + " " + name(b) + " 5", "node " + name(r) + " 6"}));
         (void)c;
         return LINES{};
       }},
      {"a global type 0 input counts as type 3 and is no mismatch there",
       [this] {
         CDB_ATOM_NODE* r = reg("r");
         CDB_ATOM_NODE* a = clocked(r, 5);
         CDB_ATOM_NODE* b = clocked(r, 5);
         CDB_ATOM_NODE* c = clocked(r, 0);
         (void)a;
         (void)b;
         // Type 5 has two destinations and type 3 has one, so 5 is node-wide and c alone is
         // written point to point, with its 0 turned into 3.
         EXPECT_EQ(work(r), (LINES{"p2p " + name(r) + " " + name(c) + " 3", "node " + name(r) + " 5"}));
         return LINES{};
       }},
      {"a destination clock buffer of clock type 5 takes no assignment and stops nothing",
       [this] {
         CDB_ATOM_NODE* r = reg("r");
         CDB_ATOM_NODE* c = typed_clkbuf(5);
         m_b.wire(NETLIST_BUILDER::out(r, DB_REG_OUT), NETLIST_BUILDER::in(c, DB_IN_CLK));
         // A type 5 register sits behind the buffer, yet r gets no line, so destinations behind
         // such a buffer do not count for the source.
         clocked(c, 5);
         return work(r);
       }},
      {"a destination clock buffer of clock type 1 hands on its own destinations",
       [this] {
         CDB_ATOM_NODE* r = reg("r");
         CDB_ATOM_NODE* c = typed_clkbuf(1);
         m_b.wire(NETLIST_BUILDER::out(r, DB_REG_OUT), NETLIST_BUILDER::in(c, DB_IN_CLK));
         clocked(c, 5);
         // The line names r and not the buffer, although the type comes from the register behind
         // the buffer.
         EXPECT_EQ(work(r), LINES{"node " + name(r) + " 5"});
         return LINES{};
       }},
      {"a ring of input buffers is walked once",
       [this] {
         CDB_ATOM_NODE* r = reg("r");
         auto ibuf = [&](const std::string& n) {
           return m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, n, {{DB_IBUF_IN, 0}, {DB_IBUF_IN, 1}}, {{DB_BUFFER_OUT, 0}});
         };
         CDB_ATOM_NODE* i1 = ibuf("i1");
         CDB_ATOM_NODE* i2 = ibuf("i2");
         m_b.wire(NETLIST_BUILDER::out(r, DB_REG_OUT), NETLIST_BUILDER::in(i1, DB_IBUF_IN, 0));
         m_b.wire(NETLIST_BUILDER::out(i1, DB_BUFFER_OUT), NETLIST_BUILDER::in(i2, DB_IBUF_IN, 0));
         // Closes the ring i1 to i2 to i1. A walk that did not remember visited buffers would
         // never end here.
         m_b.wire(NETLIST_BUILDER::out(i2, DB_BUFFER_OUT), NETLIST_BUILDER::in(i1, DB_IBUF_IN, 1));
         clocked(i2, 5);
         EXPECT_EQ(work(r), LINES{"node " + name(r) + " 5"});
         return LINES{};
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.run(), LINES{});
  }
}

TEST_F(BACK_ANNOTATE_TEST, CombinationalSourcesNameTheirDestinations) {
  CDB_ATOM_NODE* lut = m_b.lut("lut", 1);
  CDB_ATOM_NODE* c = typed_clkbuf(1);
  m_b.wire(NETLIST_BUILDER::out(lut, DB_COMB_OUT), NETLIST_BUILDER::in(c, DB_IN_CLK));
  clocked(c, 5);
  // A clock buffer already back-annotated is a destination itself.
  platform::cut_get_oterm_iname(c->get_preferred_oterm())->get_flag().set_flag(HDB_INAME_GLOBAL_SIGNAL_BACKANNOTATED, true);
  // Only clock buffers take the cell's output: each buffer's node is assigned, not the cell.
  EXPECT_EQ(work(lut), LINES{"node " + name(c) + " 5"});
  // With d fed directly by the cell, the buffer no longer gets a line of its own; one type 5
  // assignment on the cell stands for both.
  CDB_ATOM_NODE* d = clocked(lut, 5);
  (void)d;
  // A plain destination as well: the cell is told about, then assigned itself.
  EXPECT_EQ(work(lut), (LINES{"comb " + name(lut), "node " + name(lut) + " 5"}));
  EXPECT_EQ(platform::test::internal_error_text([&] { work(nullptr); }), "atom != NULL");
}

}  // namespace
}  // namespace cut_pll_test
