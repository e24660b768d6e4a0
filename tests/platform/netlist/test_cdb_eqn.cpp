// Equation cells and equations: kinds, ownership of sub-equations, marks, constants and the printed
// form of the equations the builders produce.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_eqn.h"
#include "tests/support/internal_errors.h"

namespace {

// Cells never look inside the output terms they refer to, so distinct addresses stand in for terms.
struct FAKE_TERMS {
  // The terms are addresses inside this array, so term(k) is a distinct pointer within the object
  // for k from 0 to 7. A test that needs a further term has to enlarge the array first.
  alignas(8) unsigned char storage[8] = {};
  // The cast only makes a pointer value to compare. No term object lives at that address, so
  // reading through the result would be undefined behaviour.
  const CDB_ATOM_OTERM* term(int k) const { return reinterpret_cast<const CDB_ATOM_OTERM*>(storage + k); }
};

// Runs f through internal_error_of and, when an error comes back, checks which module and source
// raised it. The message text is not compared, so rewording a message does not disturb these
// tests.
template <class F>
void expect_internal_error(F&& f, const std::string& what) {
  // Many cases share the checks below, so the trace text is what tells a failing case from the
  // others.
  SCOPED_TRACE(what);
  if (const auto e = platform::test::internal_error_of(f)) {
    EXPECT_EQ(e->module(), "CDB");
    EXPECT_EQ(e->source(), "cdb_eqn");
  }
}

CDB_EQN_CELL text(const char* s) {
  return CDB_EQN_CELL(std::string(s));
}

// GoogleTest builds a new fixture object for each test, so marks or text changed in one test
// cannot reach another.
class CdbEqn : public testing::Test {
 protected:
  // Must stay declared before the three cells: members are initialised in declaration order, and
  // the cells take their addresses from this one.
  FAKE_TERMS terms;
  CDB_EQN_CELL a{terms.term(0), "a"};
  CDB_EQN_CELL b{terms.term(1), "b"};
  CDB_EQN_CELL c{terms.term(2), "c"};

  // A literal as the builders append it.
  void lit(CDB_EQN_INFO& eq, const CDB_EQN_CELL& cell, bool inverted = false) {
    // The flags go in the order global, then inverted. This helper fixes global to false, so tests
    // of the GLOBAL form call push_back_global themselves.
    eq.push_back_global(cell, false, inverted);
  }
};

TEST_F(CdbEqn, CellKindsAndWhatTheyHold) {
  const CDB_EQN_CELL empty;
  EXPECT_EQ(empty.get_mode(), CDB_EQN_CELL::STRING);
  EXPECT_EQ(empty.get_string(), "");
  EXPECT_EQ(empty.to_string(), "");

  const CDB_EQN_CELL t = text(" & (");
  EXPECT_EQ(t.get_mode(), CDB_EQN_CELL::STRING);
  EXPECT_EQ(t.to_string(), " & (");
  // Asking a cell for a pointer kind it does not hold gives null and raises no error, so callers
  // may probe a cell with get_ptr.
  EXPECT_EQ(t.get_ptr<CDB_ATOM_OTERM>(), nullptr);
  EXPECT_EQ(t.get_ptr<CDB_EQN_INFO>(), nullptr);

  EXPECT_EQ(a.get_mode(), CDB_EQN_CELL::ATOM_REF);
  EXPECT_EQ(a.get_ptr<CDB_ATOM_OTERM>(), terms.term(0));
  EXPECT_EQ(a.get_ptr<CDB_EQN_INFO>(), nullptr);
  EXPECT_EQ(a.get_string(), "a");
  EXPECT_EQ(a.get_collapsed_name(), "a");
  EXPECT_EQ(a.to_string(), "a");
  EXPECT_FALSE(a.is_global());
  EXPECT_FALSE(a.is_inverted());

  // The numeric values are pinned as well as the names, so reordering the enumerators fails here
  // even though code that uses the names would still compile.
  EXPECT_EQ(static_cast<int>(CDB_EQN_CELL::STRING), 0);
  EXPECT_EQ(static_cast<int>(CDB_EQN_CELL::SUBEQ), 1);
  EXPECT_EQ(static_cast<int>(CDB_EQN_CELL::ATOM_REF), 2);
  EXPECT_EQ(static_cast<int>(CDB_EQN_CELL::FIN), 3);
}

// Takes one cell from text to term reference, then to sub-equation, then back to text. After each
// step the getters must show only the new kind, with nothing left of the previous one.
TEST_F(CdbEqn, SetPtrAndSetStringReplaceWhatTheCellWas) {
  CDB_EQN_CELL cell = text("UNCONNECTED_DATAA");
  cell.set_ptr(terms.term(3), "src");
  EXPECT_EQ(cell.get_mode(), CDB_EQN_CELL::ATOM_REF);
  EXPECT_EQ(cell.get_ptr<CDB_ATOM_OTERM>(), terms.term(3));
  EXPECT_EQ(cell.to_string(), "src");

  // An empty equation is enough here, since only the change of kind and the loss of the old
  // reference are examined.
  cell.replace_with_sub_equation(std::make_unique<CDB_EQN_INFO>(), "q_share_eqn");
  EXPECT_EQ(cell.get_ptr<CDB_ATOM_OTERM>(), nullptr) << "a sub-equation cell refers to no term";
  cell.set_string("VCC");
  EXPECT_EQ(cell.get_mode(), CDB_EQN_CELL::STRING);
  EXPECT_EQ(cell.get_ptr<CDB_EQN_INFO>(), nullptr) << "the sub-equation is gone";
  EXPECT_EQ(cell.to_string(), "VCC");
}

TEST_F(CdbEqn, SubEquationCellOwnsItsEquationAndCopiesDeeply) {
  auto sub = std::make_unique<CDB_EQN_INFO>();
  sub->push_back(text("( "));
  lit(*sub, a);
  sub->push_back(text(" )"));
  // The address is noted before the move, because sub is null afterwards. It identifies the
  // original equation in the comparisons that follow.
  const CDB_EQN_INFO* raw = sub.get();

  auto cell = std::make_unique<CDB_EQN_CELL>();
  cell->replace_with_sub_equation(std::move(sub), "x_adder_eqn");
  EXPECT_EQ(cell->get_mode(), CDB_EQN_CELL::SUBEQ);
  // The same address shows that the cell took over the equation object itself and did not copy it.
  EXPECT_EQ(cell->get_ptr<CDB_EQN_INFO>(), raw);
  EXPECT_EQ(cell->get_collapsed_name(), "x_adder_eqn");
  EXPECT_EQ(cell->to_string(), "x_adder_eqn");
  // The cell prints only its collapsed name, while the equation it owns prints its contents.
  EXPECT_EQ(raw->to_string(), "( a )");

  // A copy has its own equation with the same cells; it outlives the original.
  CDB_EQN_CELL copy = *cell;
  CDB_EQN_INFO holder;
  // Appending to an equation copies the cell too, so the holder must end up with a sub-equation of
  // its own.
  holder.push_back(*cell);
  // The original is destroyed before the copies are read. A copy that merely shared the equation
  // would be left pointing at freed memory.
  cell.reset();
  ASSERT_NE(copy.get_ptr<CDB_EQN_INFO>(), nullptr);
  EXPECT_NE(copy.get_ptr<CDB_EQN_INFO>(), raw);
  EXPECT_EQ(copy.get_ptr<CDB_EQN_INFO>()->to_string(), "( a )");
  EXPECT_EQ(holder.get_cells().front().get_ptr<CDB_EQN_INFO>()->to_string(), "( a )");

  // Copy assignment over a cell that owned another sub-equation.
  CDB_EQN_CELL other;
  // The target starts with a sub-equation of its own, so the assignment has to replace an owned
  // equation and not just fill an empty cell.
  other.replace_with_sub_equation(std::make_unique<CDB_EQN_INFO>(), "y");
  other = copy;
  EXPECT_EQ(other.get_collapsed_name(), "x_adder_eqn");
  EXPECT_EQ(other.get_ptr<CDB_EQN_INFO>()->to_string(), "( a )");
  const CDB_EQN_CELL& same = other;
  // An assignment that released its own equation before copying from the source would lose the
  // contents here, because both sides are the same object.
  other = same;  // self-assignment keeps it
  EXPECT_EQ(other.get_ptr<CDB_EQN_INFO>()->to_string(), "( a )");
}

TEST_F(CdbEqn, ACellNamedByItsOwnTextBecomesThatSubEquation) {
  // The RAM control inputs: a text cell holding the name is turned into the sub-equation of that name.
  CDB_EQN_CELL cell = text("r_clk0");
  auto sub = std::make_unique<CDB_EQN_INFO>();
  lit(*sub, c);
  // The name is read from the very cell being changed. Should get_string hand out a reference to
  // the stored text, the method must take the name before it clears that text, or r_clk0 would be
  // lost.
  cell.replace_with_sub_equation(std::move(sub), cell.get_string());
  EXPECT_EQ(cell.get_collapsed_name(), "r_clk0");
  CDB_EQN_INFO target;
  target.push_back(cell);
  EXPECT_EQ(target.to_string(), "r_clk0");
}

// Runs cells of different kinds through push_back_global with various marks. In print the
// inversion stands outside the global mark, as in !GLOBAL(a). The exact texts VCC and GND take no
// marks: inversion swaps one for the other and GLOBAL is not shown, so GND with both marks prints
// VCC.
TEST_F(CdbEqn, MarksOfAppendedCells) {
  CDB_EQN_CELL sub;
  sub.replace_with_sub_equation(std::make_unique<CDB_EQN_INFO>(), "o_adder_eqn");
  const struct {
    CDB_EQN_CELL cell;
    bool global;
    bool inverted;
    const char* printed;
  } cases[] = {
      {a, false, false, "a"},
      {a, false, true, "!a"},
      {a, true, false, "GLOBAL(a)"},
      {a, true, true, "!GLOBAL(a)"},
      {text("VCC"), false, true, "GND"},
      {text("GND"), false, true, "VCC"},
      {text("VCC"), true, false, "VCC"},
      {text("GND"), true, true, "VCC"},
      {text("VCCX"), false, true, "!VCCX"},  // only the exact constants fold
      {text("UNCONNECTED_DATAA"), false, true, "!UNCONNECTED_DATAA"},
      {sub, false, true, "!o_adder_eqn"},
      {sub, true, false, "GLOBAL(o_adder_eqn)"},
  };
  for (const auto& k : cases) {
    CDB_EQN_INFO eq;
    eq.push_back_global(k.cell, k.global, k.inverted);
    // A fatal check, because calling front() on an empty container below would be undefined.
    ASSERT_EQ(eq.size(), 1u);
    const CDB_EQN_CELL& added = eq.get_cells().front();
    // The marks are stored even where the printed form hides them: global VCC prints as plain VCC,
    // yet is_global() must still be true.
    EXPECT_EQ(added.is_global(), k.global);
    EXPECT_EQ(added.is_inverted(), k.inverted);
    EXPECT_EQ(added.to_string(), k.printed)
        << k.cell.get_string() << " g=" << k.global << " i=" << k.inverted;
    EXPECT_EQ(eq.to_string(), k.printed);
    EXPECT_FALSE(k.cell.is_inverted()) << "the source cell is not marked";
  }
}

TEST_F(CdbEqn, AppendingAgainReplacesTheMarks) {
  CDB_EQN_INFO first;
  first.push_back_global(a, true, true);
  const CDB_EQN_CELL marked = first.get_cells().front();
  CDB_EQN_INFO second;
  // The given marks overwrite the old ones and are not combined with them. Had they been merged,
  // this would print !GLOBAL(a).
  second.push_back_global(marked, false, false);
  EXPECT_EQ(second.to_string(), "a");
  // Plain push_back keeps a cell exactly as it is, marks included.
  second.push_back(marked);
  // Printing joins the cells with nothing between them, so the plain a runs straight into the
  // marked one.
  EXPECT_EQ(second.to_string(), "a!GLOBAL(a)");
}

// Covers all eight flag combinations. With mode false the result follows is_vcc alone; with mode
// true it is VCC exactly when is_vcc equals polarity, so false and false give VCC.
TEST_F(CdbEqn, ConstantsOfTiedTerms) {
  const struct {
    bool is_vcc, polarity, mode;
    const char* printed;
  } cases[] = {
      // mode true: what the port sees; a port with polarity false inverts its tie.
      {true, true, true, "VCC"},
      {false, true, true, "GND"},
      {true, false, true, "GND"},
      {false, false, true, "VCC"},
      // mode false: the tie as it is.
      {true, true, false, "VCC"},
      {false, true, false, "GND"},
      {true, false, false, "VCC"},
      {false, false, false, "GND"},
  };
  for (const auto& k : cases) {
    CDB_EQN_INFO eq;
    eq.push_back_vcc_or_gnd(k.is_vcc, k.polarity, k.mode);
    ASSERT_EQ(eq.size(), 1u);
    // The constant is an ordinary text cell with no term behind it.
    EXPECT_EQ(eq.get_cells().front().get_mode(), CDB_EQN_CELL::STRING);
    EXPECT_EQ(eq.to_string(), k.printed) << k.is_vcc << k.polarity << k.mode;
  }
}

// An equation adds no spaces, operators or parentheses of its own. Whatever appears between the
// literals must have been appended as text, so these sequences fix the spacing as well as the
// order.
TEST_F(CdbEqn, WorkedShapesOfTheMaskConversion) {
  // The cell sequences the LUT-mask conversion appends for two-input functions, and how they read.
  CDB_EQN_INFO and_ab, or_ab, xor_ab, and_not_ab, not_a;
  and_ab.push_back(text("("));
  lit(and_ab, a);
  and_ab.push_back(text(" & "));
  lit(and_ab, b);
  and_ab.push_back(text(")"));
  EXPECT_EQ(and_ab.to_string(), "(a & b)");

  or_ab.push_back(text("("));
  lit(or_ab, a);
  or_ab.push_back(text(")"));
  or_ab.push_back(text(" # "));
  or_ab.push_back(text("("));
  lit(or_ab, b);
  or_ab.push_back(text(")"));
  EXPECT_EQ(or_ab.to_string(), "(a) # (b)");

  lit(xor_ab, a);
  xor_ab.push_back(text(" $ "));
  xor_ab.push_back(text("("));
  lit(xor_ab, b);
  xor_ab.push_back(text(")"));
  EXPECT_EQ(xor_ab.to_string(), "a $ (b)");

  and_not_ab.push_back(text("("));
  lit(and_not_ab, a);
  and_not_ab.push_back(text(" & "));
  // Here the complement is a separate text cell in front of an unmarked literal. That is why the
  // size checked below is 6: the parenthesis, a, the operator, the exclamation mark, b and the
  // closing parenthesis.
  and_not_ab.push_back(text("!"));
  lit(and_not_ab, b);
  and_not_ab.push_back(text(")"));
  EXPECT_EQ(and_not_ab.to_string(), "(a & !b)");
  EXPECT_EQ(and_not_ab.size(), 6u);

  not_a.push_back(text("!"));
  lit(not_a, a);
  EXPECT_EQ(not_a.to_string(), "!a");

  // The complement of an input whose literal is already inverted is its plain literal; the literal
  // of an inverted input prints with the mark.
  CDB_EQN_INFO inverted_input;
  // This prints the same as not_a above but holds a single cell, with the inversion kept as a
  // mark.
  lit(inverted_input, a, true);
  EXPECT_EQ(inverted_input.to_string(), "!a");
}

TEST_F(CdbEqn, VisitorAndLogicCellShapes) {
  // Hidden form: VOLX_FUNCTION(a, b, c) and VOLX_FUNCTION().
  CDB_EQN_INFO hidden;
  hidden.push_back(text("VOLX_FUNCTION"));
  hidden.push_back(text("("));
  lit(hidden, a);
  hidden.push_back(text(", "));
  lit(hidden, b);
  hidden.push_back(text(", "));
  lit(hidden, c);
  hidden.push_back(text(")"));
  EXPECT_EQ(hidden.to_string(), "VOLX_FUNCTION(a, b, c)");
  CDB_EQN_INFO hidden_empty;
  hidden_empty.push_back(text("VOLX_FUNCTION"));
  hidden_empty.push_back(text("("));
  hidden_empty.push_back(text(")"));
  EXPECT_EQ(hidden_empty.to_string(), "VOLX_FUNCTION()");

  // Blackbox: bb(.a(x), .b(y), .c(GND)).
  const CDB_EQN_CELL x(terms.term(4), "x"), y(terms.term(5), "y");
  CDB_EQN_INFO box;
  box.push_back(text("bb"));
  box.push_back(text("("));
  box.push_back(text("."));
  box.push_back(text("a"));
  box.push_back(text("("));
  lit(box, x);
  box.push_back(text(")"));
  box.push_back(text(", "));
  box.push_back(text("."));
  box.push_back(text("b"));
  box.push_back(text("("));
  lit(box, y);
  box.push_back(text(")"));
  box.push_back(text(", "));
  box.push_back(text("."));
  box.push_back(text("c"));
  box.push_back(text("("));
  // The constant goes in as text and not through lit, as no term drives this port.
  box.push_back(text("GND"));
  box.push_back(text(")"));
  box.push_back(text(")"));
  EXPECT_EQ(box.to_string(), "bb(.a(x), .b(y), .c(GND))");

  // A user cell with a constant mask: LCELL(VCC).
  CDB_EQN_INFO user;
  user.push_back(text("LCELL("));
  user.push_back(text("VCC"));
  user.push_back(text(")"));
  EXPECT_EQ(user.to_string(), "LCELL(VCC)");

  // Quarter terms: ( E' & ( q0 ) ) # ( E & ( q1 ) ), E' the complemented literal of datae.
  const CDB_EQN_CELL e(terms.term(6), "e");
  CDB_EQN_INFO quarters;
  quarters.push_back(text("( "));
  // The same cell e is appended inverted here and plain further down. That works because the marks
  // go on the appended copy and leave e untouched.
  lit(quarters, e, true);
  quarters.push_back(text(" & "));
  quarters.push_back(text("( "));
  lit(quarters, a);
  quarters.push_back(text(" )"));
  quarters.push_back(text(" )"));
  quarters.push_back(text(" # "));
  quarters.push_back(text("( "));
  lit(quarters, e);
  quarters.push_back(text(" & "));
  quarters.push_back(text("( "));
  lit(quarters, b);
  quarters.push_back(text(" )"));
  quarters.push_back(text(" )"));
  EXPECT_EQ(quarters.to_string(), "( !e & ( a ) ) # ( e & ( b ) )");

  // Sum output: SUM(o_adder_eqn) over the sub-equation ( m0 ) + ( sharein ) + ( cin ).
  const CDB_EQN_CELL sharein(terms.term(7), "sharein"), cin(terms.term(3), "cin");
  auto adder = std::make_unique<CDB_EQN_INFO>();
  adder->push_back(text("( "));
  lit(*adder, a);
  // One text cell closes an operand and opens the next, so the number of cells does not follow
  // from the number of printed symbols.
  adder->push_back(text(" ) + ( "));
  lit(*adder, sharein);
  adder->push_back(text(" ) + ( "));
  lit(*adder, cin);
  adder->push_back(text(" )"));
  CDB_EQN_CELL adder_cell;
  adder_cell.replace_with_sub_equation(std::move(adder), "o_adder_eqn");
  CDB_EQN_INFO sum;
  sum.push_back(text("SUM("));
  sum.push_back(adder_cell);
  sum.push_back(text(")"));
  EXPECT_EQ(sum.to_string(), "SUM(o_adder_eqn)");
  EXPECT_EQ(sum.get_cells().back().to_string(), ")");
  // The first cell is the text SUM( and the second is the sub-equation. Its contents never show in
  // the printed sum, so they have to be reached through the pointer.
  const CDB_EQN_INFO* inner = std::next(sum.begin())->get_ptr<CDB_EQN_INFO>();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->to_string(), "( a ) + ( sharein ) + ( cin )");
}

TEST_F(CdbEqn, ResolverAndCopies) {
  CDB_EQN_INFO plain;
  EXPECT_FALSE(plain.get_source_resolver());
  EXPECT_TRUE(plain.empty());

  const CDB_ATOM_OTERM* answer = terms.term(5);
  // The resolver returns a non-const term while the fixture hands out const ones, hence the cast.
  // It ignores its argument, so the tests can call it with null.
  CDB_EQN_INFO resolved([answer](const CDB_ATOM_ITERM*) { return const_cast<CDB_ATOM_OTERM*>(answer); });
  ASSERT_TRUE(resolved.get_source_resolver());
  EXPECT_EQ(resolved.get_source_resolver()(nullptr), answer);

  CDB_EQN_CELL sub;
  auto inner = std::make_unique<CDB_EQN_INFO>();
  lit(*inner, b);
  sub.replace_with_sub_equation(std::move(inner), "s");
  resolved.push_back(sub);
  lit(resolved, a, true);

  const CDB_EQN_INFO copy = resolved;
  // The sub-equation prints by its name s, followed directly by the inverted literal.
  EXPECT_EQ(copy.to_string(), "s!a");
  EXPECT_EQ(copy.get_source_resolver()(nullptr), answer);
  // Copying a whole equation must also copy the sub-equations its cells own: the addresses differ
  // while the contents agree.
  EXPECT_NE(copy.begin()->get_ptr<CDB_EQN_INFO>(), resolved.begin()->get_ptr<CDB_EQN_INFO>());
  EXPECT_EQ(copy.begin()->get_ptr<CDB_EQN_INFO>()->to_string(), "b");
}

TEST_F(CdbEqn, Errors) {
  expect_internal_error([&] { CDB_EQN_CELL cell(nullptr, "x"); }, "reference to no term");
  expect_internal_error(
      [&] {
        CDB_EQN_CELL cell;
        cell.set_ptr(nullptr, "x");
      },
      "set_ptr to no term");
  expect_internal_error(
      [&] {
        CDB_EQN_CELL cell;
        cell.replace_with_sub_equation(nullptr, "x");
      },
      "no sub-equation");

  // A FIN cell can be created, queried and stored, but it has no printed form and cannot be
  // appended as a literal.
  const CDB_EQN_CELL fin = CDB_EQN_CELL::make_fin();
  EXPECT_EQ(fin.get_mode(), CDB_EQN_CELL::FIN);
  EXPECT_EQ(fin.get_collapsed_name(), "");
  expect_internal_error([&] { (void)fin.to_string(); }, "FIN has no text");
  expect_internal_error(
      [&] {
        CDB_EQN_INFO eq;
        eq.push_back_global(fin, false, false);
      },
      "FIN is no literal");
  CDB_EQN_INFO with_fin;
  with_fin.push_back(text("x"));
  // Plain push_back accepts FIN. The error comes only when the equation is printed, even though
  // the cell before it has text.
  with_fin.push_back(fin);
  EXPECT_EQ(with_fin.size(), 2u);
  expect_internal_error([&] { (void)with_fin.to_string(); }, "printing FIN");
}

}  // namespace
