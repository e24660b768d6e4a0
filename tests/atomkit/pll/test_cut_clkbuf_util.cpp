// CUT_CLKBUF_UTIL: clock types and their global types, enable-register settings, term creation,
// pure and feedback clock buffers, and the outputs that must stay off the core routing.
#include "pll_fixture.h"
#include "platform/messages/msg_sink.h"

namespace cut_pll_test {
namespace {

using platform::test::internal_error_text;

// Exercises the clock-buffer helpers on small netlists built in the fixture and changed step by
// step. A test sets an attribute or adds a wire and asks the same query again, so many
// expectations rest on the state left by the statements before them, and their order matters.
// Calls that break a precondition are checked by the text of the internal error they raise.
TEST_F(PLL_TEST, ClockTypesAndGlobalTypesCorrespond) {
  CDB_ATOM_NODE* b = clkbuf("b");
  EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(b), CDB_CLKBUF_CLOCK_TYPE_INVALID);
  EXPECT_EQ(CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(b), 3);  // undefined reads as 0; no fan-out
  const struct {
    CDB_CLKBUF_CLOCK_TYPE_ENUM type;
    int global;
    bool reported;  // no global type of its own: reported, the fan-out's taken (3 without one)
  } rows[] = {{CDB_CLKBUF_CLOCK_TYPE_GLOBAL, 5, false}, {CDB_CLKBUF_CLOCK_TYPE_REGIONAL, 6, false},
              {CDB_CLKBUF_CLOCK_TYPE_PERIPHERY, 3, false}, {CDB_CLKBUF_CLOCK_TYPE_SIDE, 10, false},
              {CDB_CLKBUF_CLOCK_TYPE_5, 3, true},        {CDB_CLKBUF_CLOCK_TYPE_6, 11, false},
              {CDB_CLKBUF_CLOCK_TYPE_7, 12, false}};
  for (const auto& row : rows) {
    CUT_CLKBUF_UTIL::set_clock_type(b, row.type);
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(b), row.type);
    // A new capture for each row, so an error reported for one clock type is not counted against
    // the next.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(b), row.global) << row.type;
    EXPECT_EQ(capture.texts(MSG_TYPE_ERROR).size(), row.reported ? 1u : 0u) << row.type;
    // Only clock types with a global type of their own convert back, as REGIONAL to 6 to REGIONAL.
    // Type 3 is excluded because it is also the answer when nothing better is found.
    if (!row.reported && row.global != 3) {
      EXPECT_EQ(CUT_CLKBUF_UTIL::convert_from_iterm_global_type(row.global, CDB_CLKBUF_CLOCK_TYPE_AUTO), row.type);
    }
  }
  // Global types that no clock type stands for give the caller's default, as 0 and 3 do.
  for (int global : {0, 3, 1, 4, 13, -1}) {
    // SIDE belongs to global type 10, which is not in this list, so getting it back shows that the
    // default was used.
    EXPECT_EQ(CUT_CLKBUF_UTIL::convert_from_iterm_global_type(global, CDB_CLKBUF_CLOCK_TYPE_SIDE), CDB_CLKBUF_CLOCK_TYPE_SIDE)
        << global;
  }
  // Type 0 takes the global type of the first fan-out, whatever it is.
  CUT_CLKBUF_UTIL::set_clock_type(b, CDB_CLKBUF_CLOCK_TYPE_AUTO);
  CDB_ATOM_NODE* f = m_b.ff("f");
  wire(b, DB_CLOCK_OUT, f, DB_CLOCK);
  // No clock type in the table stands for 7, so the answer 7 can only come from this register's
  // input.
  NETLIST_BUILDER::in(f, DB_CLOCK)->set_global_type(7);
  EXPECT_EQ(CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(b), 7);
  // INVALID is what reading an unset clock type returns; it may not be written.
  EXPECT_EQ(internal_error_text([&] { CUT_CLKBUF_UTIL::set_clock_type(b, CDB_CLKBUF_CLOCK_TYPE_INVALID); }),
            "clock_type != CDB_CLKBUF_CLOCK_TYPE_INVALID");
  EXPECT_EQ(internal_error_text([&] { CUT_CLKBUF_UTIL::get_clock_type(f); }), "clkbuf_atom->is_clkbuf()");
}

TEST_F(PLL_TEST, PureClockBuffers) {
  CDB_ATOM_NODE* pin = m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "pin", {}, {{DB_DATA_OUT, 0}});
  CDB_ATOM_NODE* b = clkbuf("b");
  EXPECT_FALSE(CUT_CLKBUF_UTIL::is_pure_clkbuf(b));  // no input clock
  wire(pin, DB_DATA_OUT, b, DB_IN_CLK);
  EXPECT_TRUE(CUT_CLKBUF_UTIL::is_pure_clkbuf(b));
  EXPECT_EQ(CUT_CLKBUF_UTIL::get_num_inclks_used(b), 1);
  wire(pin, DB_DATA_OUT, b, DB_ENA);  // a driven enable, register mode not 3
  EXPECT_FALSE(CUT_CLKBUF_UTIL::is_pure_clkbuf(b));
  // Register mode 3 makes the buffer pure again although its enable is still driven.
  CUT_CLKBUF_UTIL::set_ena_register_mode(b, 3);
  EXPECT_EQ(CUT_CLKBUF_UTIL::get_ena_register_mode(b), 3);
  EXPECT_TRUE(CUT_CLKBUF_UTIL::is_pure_clkbuf(b));
  // The power-up value alone is enough to lose purity, with the mode still 3.
  CUT_CLKBUF_UTIL::set_ena_register_power_up(b, 1);
  EXPECT_FALSE(CUT_CLKBUF_UTIL::is_pure_clkbuf(b));
  // An atom that is no clock buffer simply gives false, while a null one is an internal error.
  EXPECT_FALSE(CUT_CLKBUF_UTIL::is_pure_clkbuf(pin));
  EXPECT_EQ(internal_error_text([] { CUT_CLKBUF_UTIL::is_pure_clkbuf(nullptr); }), "clkbuf != 0");
  // A PLL's feedback output through a clock buffer.
  CDB_ATOM_NODE* p = pll("p");
  CDB_ATOM_NODE* fb = clkbuf("fb");
  wire(p, DB_FBOUT, fb, DB_IN_CLK);
  EXPECT_TRUE(CUT_CLKBUF_UTIL::is_pll_clock_feedback_clkbuf(fb));
  // Buffer b is the counterexample: its input clock comes from a pin and not from a PLL's feedback
  // output.
  EXPECT_FALSE(CUT_CLKBUF_UTIL::is_pll_clock_feedback_clkbuf(b));
}

TEST_F(PLL_TEST, TermsOnClockBuffers) {
  CDB_ATOM_NODE* b = clkbuf("b");
  CDB_ATOM_ITERM* existing = NETLIST_BUILDER::in(b, DB_IN_CLK);
  existing->set_delay_chain(8, 2);
  // Creating a term that is already there returns that same term and not a second one.
  EXPECT_EQ(CUT_CLKBUF_UTIL::create_iterm_on_clkbuf_atom(b, DB_IN_CLK, 0), existing);
  EXPECT_FALSE(existing->use_delay_chain(8));  // cleared on the existing term too
  // The fixture's clock buffer has only input clock 0, so index 1 has to be added.
  CDB_ATOM_ITERM* added = CUT_CLKBUF_UTIL::create_iterm_on_clkbuf_atom(b, DB_IN_CLK, 1);
  EXPECT_EQ(added, b->get_input_term_by_type(DB_IN_CLK, 1));
  EXPECT_EQ(CUT_CLKBUF_UTIL::create_oterm_on_clkbuf_atom(b, DB_CLOCK_OUT), NETLIST_BUILDER::out(b, DB_CLOCK_OUT));
  CDB_ATOM_NODE* made = CUT_CLKBUF_UTIL::create_clkbuf_atom(nullptr, CDB_CLKBUF_CLOCK_TYPE_REGIONAL, 15);
  ASSERT_TRUE(made->is_clkbuf());
  EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(made), CDB_CLKBUF_CLOCK_TYPE_REGIONAL);
}

TEST_F(PLL_TEST, CoreRoutingAndRequiredClockTypes) {
  const struct {
    // Element and port count only as a pair: 65 with port 15 requires type 6, but 65 with port 16
    // gives INVALID, and so does 3343 with the port that gives AUTO for 3342.
    int element, port;
    CDB_CLKBUF_CLOCK_TYPE_ENUM type;
  } rows[] = {{65, 15, CDB_CLKBUF_CLOCK_TYPE_6},   {1120, 4641, CDB_CLKBUF_CLOCK_TYPE_6}, {1538, 14845, CDB_CLKBUF_CLOCK_TYPE_6},
              {3379, 6237, CDB_CLKBUF_CLOCK_TYPE_AUTO}, {3390, 4436, CDB_CLKBUF_CLOCK_TYPE_AUTO},
              {3342, 354, CDB_CLKBUF_CLOCK_TYPE_AUTO},  {3365, 24783, CDB_CLKBUF_CLOCK_TYPE_AUTO},
              {3343, 354, CDB_CLKBUF_CLOCK_TYPE_INVALID}, {65, 16, CDB_CLKBUF_CLOCK_TYPE_INVALID}};
  for (const auto& row : rows) {
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(static_cast<DEV_ELEMENT_ENUM>(row.element),
                                                                 static_cast<DB_OUTPUT_PORT_TYPE>(row.port)),
              row.type)
        << row.element << " " << row.port;
  }
  CDB_ATOM_NODE* b = clkbuf("b");
  // Holds for the buffer's output even before it drives anything, unlike the input-clock check
  // further down.
  EXPECT_TRUE(CUT_CLKBUF_UTIL::oterm_must_not_use_core_routing(NETLIST_BUILDER::out(b, DB_CLOCK_OUT)));
  CDB_ATOM_NODE* f = m_b.ff("f");
  EXPECT_FALSE(CUT_CLKBUF_UTIL::oterm_must_not_use_core_routing(NETLIST_BUILDER::out(f, DB_REG_OUT)));
  // A clock buffer's input clock needs a global only when the buffer drives something.
  EXPECT_FALSE(CUT_CLKBUF_UTIL::need_to_set_global_on_iterm(NETLIST_BUILDER::in(b, DB_IN_CLK)));
  wire(b, DB_CLOCK_OUT, f, DB_CLOCK);
  EXPECT_TRUE(CUT_CLKBUF_UTIL::need_to_set_global_on_iterm(NETLIST_BUILDER::in(b, DB_IN_CLK)));
  CDB_ATOM_ITERM* clock = NETLIST_BUILDER::in(f, DB_CLOCK);
  // The four types that need nothing are those the back-annotation also passes over. The -2 shows
  // that a negative type does need a global, so the test is not a simple lower bound.
  for (const auto& [global, needed] : {std::pair{0, false}, {3, false}, {4, false}, {8, false}, {5, true}, {-2, true}}) {
    clock->set_global_type(global);
    EXPECT_EQ(CUT_CLKBUF_UTIL::need_to_set_global_on_iterm(clock), needed) << global;
  }
}

}  // namespace
}  // namespace cut_pll_test
