// Assignment lookups on terminals and atoms: single values, point-to-point pairs, the option passes,
// the used flag, the reading of stored texts, the option getters and the debug lines.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "cut_acf_assignment_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// A design: destination LUT "dst" whose output has its own name "dst_out"; candidate flip-flops
// "reg_a", "reg_b" (unnamed outputs: their names are the atoms') and "core|reg_c" inside a blackbox;
// "twin" has an output named like the atom "reg_a" stands beside. Every atom and named output has a
// name in the current name space.
class CutAcfAssignmentTest : public testing::Test {
 protected:
  // Builds the netlist first and the names second: the loop at the end is what puts paths in the
  // name space, so an atom added here needs its path in that list before a lookup can find it.
  void SetUp() override {
    NETLIST_BUILDER b("top");
    dst_atom = b.lut("dst", 2);
    dst = NETLIST_BUILDER::out(dst_atom, DB_COMB_OUT);
    // With a name of its own, the terminal can carry an assignment separately from its atom:
    // "dst_out" reaches the terminal and "dst" the atom, and the tests tell the two search steps
    // apart that way.
    dst->set_name("dst_out");
    reg_a = NETLIST_BUILDER::out(b.ff("reg_a"), DB_REG_OUT);
    reg_b = NETLIST_BUILDER::out(b.ff("reg_b"), DB_REG_OUT);
    CDB_ATOM_NODE* twin = b.ff("twin");
    twin_out = NETLIST_BUILDER::out(twin, DB_REG_OUT);
    twin_out->set_name("twin_q");
    auto* box = b.box("core", {}, {});
    // The child netlist hangs below "core", so the flip-flop made in it has the path "core|reg_c"
    // and not "reg_c".
    NETLIST_BUILDER inner = b.child(box, "core_netlist");
    reg_c = NETLIST_BUILDER::out(inner.ff("reg_c"), DB_REG_OUT);
    no_outputs = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "sink", {{DB_DATA_IN, 0}}, {});
    stray = b.ff("stray");  // not in the name tree, nor its output
    // The builder is local to this function. Taking the netlist over from it keeps the raw atom
    // and terminal pointers set above valid for the length of the test.
    netlist = b.release();
    for (const char* path :
         {"dst", "dst_out", "reg_a", "reg_b", "twin", "twin_q", "core", "core|reg_c", "sink"}) {
      make(path);
    }
  }

  HDB_INSTANCE_NAME* make(const std::string& path) { return platform::test::make_name(ns, path); }
  // The target comes before the source, the reverse of the "-from ... -to ..." order in the debug
  // lines. With both left empty the assignment is global; with only a target it is a single value
  // on that name.
  HDB_ASSIGNMENT* assign(ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                         const std::string& target = "", const std::string& source = "") {
    return platform::test::add_assignment(ns, variable, value, target, source);
  }
  // Runs a query on the fixed destination dst into a fresh list. The return value is expected to
  // be true even when nothing matches, so an empty list is how a test sees "no assignment". Tests
  // that need another destination or a list with earlier entries call the utility directly.
  template <typename T>
  std::vector<std::pair<CDB_ATOM_OTERM*, T>> lookup(ACF_VARIABLE_TYPE_ENUM variable, bool extended,
                                                    const std::vector<CDB_ATOM_OTERM*>& sources) {
    std::vector<std::pair<CDB_ATOM_OTERM*, T>> results;
    EXPECT_TRUE(CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(variable, extended, sources, dst, &results));
    return results;
  }

  // Members are built in this order and destroyed in reverse: the manager has to exist before its
  // name space and before it is made current, and it must outlive both. Keep it first.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  platform::HDB_SCOPED_CURRENT_NAME_MGR current{&mgr};
  // Owns the atoms and terminals that the plain pointers below refer to.
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  CDB_ATOM_NODE* dst_atom = nullptr;
  CDB_ATOM_NODE* stray = nullptr;
  CDB_ATOM_NODE* no_outputs = nullptr;
  CDB_ATOM_OTERM *dst = nullptr, *reg_a = nullptr, *reg_b = nullptr, *reg_c = nullptr, *twin_out = nullptr;
};

using BOOL_RESULTS = std::vector<std::pair<CDB_ATOM_OTERM*, bool>>;
using INT_RESULTS = std::vector<std::pair<CDB_ATOM_OTERM*, int>>;

// Covers the name helpers that the lookups depend on: a terminal with its own name, one that falls
// back to its atom's name, and one below a blackbox.
TEST_F(CutAcfAssignmentTest, NamesOfTerminalsAndAtoms) {
  EXPECT_EQ(platform::cut_get_oterm_iname(dst), ns->find_name("dst_out"));
  EXPECT_EQ(platform::cut_get_atom_iname(dst_atom), ns->find_name("dst"));
  EXPECT_EQ(platform::cut_get_oterm_iname(reg_a), platform::cut_get_atom_iname(reg_a->get_my_node()))
      << "an unnamed output is its atom's name";
  EXPECT_EQ(platform::cut_get_oterm_iname(reg_c), ns->find_name("core|reg_c"));
  EXPECT_EQ(platform::cut_get_oterm_hpath(reg_c), "core|reg_c");
  // From here to the end of the test no manager is current, so even dst, whose name was found
  // above, gives null.
  platform::HDB_SCOPED_CURRENT_NAME_MGR none(nullptr);
  EXPECT_EQ(platform::cut_get_oterm_iname(dst), nullptr);
}

// Without candidates the value is read for the destination alone and returned paired with the
// destination itself. Unlike in the tests with sources, a hit leaves the assignment unmarked.
TEST_F(CutAcfAssignmentTest, SingleValueOnTheDestinationSetsNoUsedFlag) {
  EXPECT_TRUE(lookup<bool>(ACF_VAR_VIRTUAL_PIN, true, {}).empty());
  HDB_ASSIGNMENT* a = assign(ACF_VAR_VIRTUAL_PIN, "ON", "dst_out");
  EXPECT_EQ(lookup<bool>(ACF_VAR_VIRTUAL_PIN, false, {}), (BOOL_RESULTS{{dst, true}}));
  EXPECT_FALSE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  // Inherited values count: a global one reaches the destination too.
  assign(ACF_VAR_OUTPUT_PIN_LOAD, "4");
  EXPECT_EQ(lookup<int>(ACF_VAR_OUTPUT_PIN_LOAD, true, {}), (INT_RESULTS{{dst, 4}}));
}

// Both assignments sit on the atom "dst" and none on "dst_out", so a result can only come from a
// step to the atom. The enumerated lookup takes that step with the extended search on, and the
// entry still names the terminal dst.
TEST_F(CutAcfAssignmentTest, OnlyTheEnumeratedLookupLooksAtTheAtomWithoutCandidates) {
  assign(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, "FORCE_C2", "dst");
  assign(ACF_VAR_VIRTUAL_PIN, "ON", "dst");
  using ENUM_RESULTS = std::vector<std::pair<CDB_ATOM_OTERM*, ACF_ENUM_VALUE_ENUM>>;
  EXPECT_EQ(lookup<ACF_ENUM_VALUE_ENUM>(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, true, {}),
            (ENUM_RESULTS{{dst, ACF_ENUM_VALUE_FORCE_C2}}));
  EXPECT_TRUE(lookup<ACF_ENUM_VALUE_ENUM>(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, false, {}).empty());
  EXPECT_TRUE(lookup<bool>(ACF_VAR_VIRTUAL_PIN, true, {}).empty());
}

// The same query is made without and with the extended search. The flag is checked in between
// because the second lookup sets it, after which the first could no longer be shown to have left
// it alone.
TEST_F(CutAcfAssignmentTest, PointToPointPassRunsOnlyWithExtendedSearch) {
  // A pattern source makes an option the option passes pass over; only the point-to-point pass sees it.
  HDB_ASSIGNMENT* a = assign(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "on", "dst_out", "reg_?");
  EXPECT_TRUE(lookup<bool>(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, false, {reg_b, reg_a}).empty());
  EXPECT_FALSE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  // Entries follow the order of the candidates passed in, so reg_b comes before reg_a although one
  // pattern matches both.
  EXPECT_EQ(lookup<bool>(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, true, {reg_b, reg_a}),
            (BOOL_RESULTS{{reg_b, true}, {reg_a, true}}));
  EXPECT_TRUE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
}

// The target is the atom's name, which is tried when the terminal has no matching pair. Of the two
// candidates only "core|reg_c" fits "core|*"; reg_a adds no entry at all, not one with a default
// value.
TEST_F(CutAcfAssignmentTest, PointToPointFallsBackToTheDestinationAtom) {
  assign(ACF_VAR_RX_BTI_MITIGATION, "OFF", "dst", "core|*");
  EXPECT_EQ(lookup<bool>(ACF_VAR_RX_BTI_MITIGATION, true, {reg_a, reg_c}), (BOOL_RESULTS{{reg_c, false}}));
  // Without that, a pair whose source matches no candidate gives nothing and is not marked.
  HDB_ASSIGNMENT* elsewhere = assign(ACF_VAR_TXRX_BTI_MITIGATION, "ON", "dst_out", "twin*");
  EXPECT_TRUE(lookup<bool>(ACF_VAR_TXRX_BTI_MITIGATION, true, {reg_a}).empty());
  EXPECT_FALSE(elsewhere->test_flag(HDB_ASSIGNMENT::FLAG_USED));
}

TEST_F(CutAcfAssignmentTest, OptionsAreCreditedToTheCandidateOfTheirSource) {
  // reg_a's output has no name of its own: the option's source is the atom's name, credited to reg_a;
  // twin_q's source is the twin atom, whose output has its own name.
  HDB_ASSIGNMENT* via_atom = assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "dst_out", "reg_a");
  // The source "twin" is the atom's path while the candidate's own name is "twin_q". The value 5
  // can therefore reach twin_out only by matching the candidate through its atom.
  HDB_ASSIGNMENT* via_twin = assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "5", "dst_out", "twin");
  HDB_ASSIGNMENT* no_candidate = assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "9", "dst_out", "reg_b");
  // The entry put in beforehand shows that the lookup appends and does not clear the caller's
  // list. Callers that reuse a list have to empty it themselves.
  INT_RESULTS results = {{nullptr, -1}};
  // reg_a is passed twice but its option gives one entry, and the 9 from reg_b is dropped because
  // reg_b is not among the candidates.
  ASSERT_TRUE(CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_OUTPUT_ENABLE_GROUP, false,
                                                           {reg_a, twin_out, reg_a}, dst, &results));
  EXPECT_EQ(results, (INT_RESULTS{{nullptr, -1}, {reg_a, 3}, {twin_out, 5}}))
      << "appended; the first twin wins";
  EXPECT_TRUE(via_atom->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  EXPECT_TRUE(via_twin->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  EXPECT_FALSE(no_candidate->test_flag(HDB_ASSIGNMENT::FLAG_USED));
}

// The terminal's options are read first and the atom's only as a second pass. The value 7 on "dst"
// is found while "dst_out" has no option for the variable, and is hidden as soon as it has one,
// even though that one yields nothing for reg_a.
TEST_F(CutAcfAssignmentTest, TheAtomsOptionsAreReadOnlyWhenTheTerminalHasNone) {
  assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "7", "dst", "reg_a");
  EXPECT_EQ(lookup<int>(ACF_VAR_OUTPUT_ENABLE_GROUP, false, {reg_a}), (INT_RESULTS{{reg_a, 7}}));
  // An option on the terminal, even one whose source is no candidate, stops the second pass.
  assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "8", "dst_out", "reg_b");
  EXPECT_TRUE(lookup<int>(ACF_VAR_OUTPUT_ENABLE_GROUP, false, {reg_a}).empty());
  // An option without source is no point-to-point value.
  assign(ACF_VAR_OUTPUT_PIN_LOAD, "1", "dst_out");
  // With candidates given, the single value on the destination is not used as a fallback, not even
  // by the extended search. Compare the lookups with an empty source list, which do return such a
  // value.
  EXPECT_TRUE(lookup<int>(ACF_VAR_OUTPUT_PIN_LOAD, true, {reg_a}).empty());
}

// Options on a level above the destination's name are not the destination's: "core" holds one from
// reg_a, and core|reg_c (an output named like its atom) takes nothing from it.
TEST_F(CutAcfAssignmentTest, OptionsOfALevelAboveTheDestinationAreNotItsOwn) {
  // Variable and source both fit the query below, so the level of the target is the only thing
  // that can rule this option out.
  HDB_ASSIGNMENT* above = assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "4", "core", "reg_a");
  INT_RESULTS results;
  ASSERT_TRUE(CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_OUTPUT_ENABLE_GROUP, false, {reg_a}, reg_c,
                                                           &results));
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(above->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  // Now the destination has an option of its own. The list is still empty from the first call, so
  // the single entry 6 also shows that the 4 on "core" is not added beside it.
  assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "6", "core|reg_c", "reg_a");
  ASSERT_TRUE(CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_OUTPUT_ENABLE_GROUP, false, {reg_a}, reg_c,
                                                           &results));
  EXPECT_EQ(results, (INT_RESULTS{{reg_a, 6}}));
}

// A plain source name is seen by the point-to-point pass and again by the option pass, and the
// results are not made unique. Code that uses the extended search has to cope with equal entries;
// a pattern source, as in "reg_?", is found by the first pass only.
TEST_F(CutAcfAssignmentTest, ASourceReachedByBothPassesIsListedTwice) {
  HDB_ASSIGNMENT* a = assign(ACF_VAR_SLEW_RATE, "2", "dst_out", "reg_b");
  EXPECT_EQ(lookup<int>(ACF_VAR_SLEW_RATE, true, {reg_b}), (INT_RESULTS{{reg_b, 2}, {reg_b, 2}}));
  EXPECT_TRUE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
}

// One assignment for each remaining value type, all from reg_a to dst_out. Lookups with the
// extended search on expect the entry twice, once from each pass, and those without it expect it
// once.
TEST_F(CutAcfAssignmentTest, EveryValueTypeTakesItsValue) {
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "dst_out", "reg_a");
  assign(ACF_VAR_NEUTRON_FLUX_MULTIPLIER, "2.5", "dst_out", "reg_a");
  assign(ACF_VAR_PLL_COMPENSATION_MODE, "PLL_COMP_MODE_5", "dst_out", "reg_a");
  assign(ACF_VAR_INPUT_TRANSITION_TIME, "1.5 ns", "dst_out", "reg_a");
  assign(ACF_VAR_CLOCK_FREQUENCY, "100 MHz", "dst_out", "reg_a");
  EXPECT_EQ(lookup<std::string>(ACF_VAR_IO_STANDARD, false, {reg_a}),
            (std::vector<std::pair<CDB_ATOM_OTERM*, std::string>>{{reg_a, "1.8 V"}}));
  EXPECT_EQ(lookup<double>(ACF_VAR_NEUTRON_FLUX_MULTIPLIER, false, {reg_a}),
            (std::vector<std::pair<CDB_ATOM_OTERM*, double>>{{reg_a, 2.5}}));
  EXPECT_EQ(lookup<ACF_ENUM_VALUE_ENUM>(ACF_VAR_PLL_COMPENSATION_MODE, true, {reg_a}),
            (std::vector<std::pair<CDB_ATOM_OTERM*, ACF_ENUM_VALUE_ENUM>>{
                {reg_a, ACF_ENUM_VALUE_PLL_COMP_MODE_5}, {reg_a, ACF_ENUM_VALUE_PLL_COMP_MODE_5}}));
  // 1.5 ns is compared as 1500 ps, so the fraction has to survive the reading of the text.
  EXPECT_EQ(lookup<BIG_TIME>(ACF_VAR_INPUT_TRANSITION_TIME, true, {reg_a}),
            (std::vector<std::pair<CDB_ATOM_OTERM*, BIG_TIME>>{{reg_a, BIG_TIME(1500, BIG_TIME::UNIT_PS)},
                                                               {reg_a, BIG_TIME(1500, BIG_TIME::UNIT_PS)}}));
  // Frequencies share the BIG_TIME type with times, so the result must say which of the two it
  // holds.
  const auto freq = lookup<BIG_TIME>(ACF_VAR_CLOCK_FREQUENCY, false, {reg_a});
  ASSERT_EQ(freq.size(), 1u);
  EXPECT_TRUE(freq[0].second.is_frequency());
}

// Variable, target and source all match here; only the text fails to read. Such an assignment is
// skipped in both passes and stays unmarked, as if it had not applied.
TEST_F(CutAcfAssignmentTest, UnreadableEnumeratedTextsGiveNoEntryAndNoFlag) {
  HDB_ASSIGNMENT* a = assign(ACF_VAR_PLL_COMPENSATION_MODE, "NOT_A_MODE", "dst_out", "reg_a");
  EXPECT_TRUE(lookup<ACF_ENUM_VALUE_ENUM>(ACF_VAR_PLL_COMPENSATION_MODE, true, {reg_a}).empty());
  EXPECT_FALSE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
}

// Tests the text readers on their own, without a netlist. Reading a bool, an int or a double
// returns true for every text below, falling back to false or zero, while an enumerated value or a
// time can be refused. Each value starts out different from the expected one where it matters, so
// a reader that writes nothing is noticed.
TEST(CutAcfValueFromText, StoredTextsReadAsPointToPointValues) {
  for (const char* on : {"ON", "on", "oN", "On"}) {
    bool value = false;
    EXPECT_TRUE(platform::cut_acf_value_from_text(on, &value));
    EXPECT_TRUE(value) << on;
  }
  // Only the two letters of "on", in any case, read as true. Blanks are not trimmed, and words
  // such as "TRUE" or "1" read as false without being refused.
  for (const char* off : {"OFF", "TRUE", "1", "", "ON ", " ON", "ONE", "O", "NN", "OX", "IN"}) {
    bool value = true;
    EXPECT_TRUE(platform::cut_acf_value_from_text(off, &value));
    EXPECT_FALSE(value) << "'" << off << "'";
  }
  // Leading white space is skipped, then an optional sign and the digits up to the first other
  // character are read: " 12abc" gives 12. The sign must touch the digits, so "- 4" gives 0.
  // Values beyond the range are clamped to it: 2147483648 becomes INT_MAX.
  const std::pair<const char*, int> ints[] = {{" 12abc", 12},
                                              {"abc", 0},
                                              {"-7", -7},
                                              {"+3x", 3},
                                              {"", 0},
                                              {"99999999999", INT_MAX},
                                              {"-99999999999", INT_MIN},
                                              {"\t42", 42},
                                              {"- 4", 0},
                                              {"3 ", 3},
                                              {"-0", 0},
                                              {"2147483647", INT_MAX},
                                              {"2147483648", INT_MAX},
                                              {"-2147483648", INT_MIN},
                                              {"-2147483649", INT_MIN}};
  for (const auto& [text, expected] : ints) {
    int value = -1;
    EXPECT_TRUE(platform::cut_acf_value_from_text(text, &value));
    EXPECT_EQ(value, expected) << "'" << text << "'";
  }
  // The longest decimal prefix counts. An exponent without digits is left out, so "3e-" gives 3.0,
  // and "0x10" stops after its first 0. Unlike integers, a number too large is not clamped:
  // "1e999" gives 0.0.
  const std::pair<const char*, double> doubles[] = {
      {"2.5ns", 2.5}, {" -1e3x", -1000.0}, {".5", 0.5},   {"5.", 5.0},    {"x2.5", 0.0},
      {"1e", 1.0},    {"inf", 0.0},        {"0x10", 0.0}, {"1e999", 0.0}, {"", 0.0},
      {"+2.5", 2.5},  {"1E+2", 100.0},     {"2e-1", 0.2}, {"3e-", 3.0},   {"3e+x", 3.0},
      {"+", 0.0},     {"-.", 0.0},         {"+-1", 0.0}};
  for (const auto& [text, expected] : doubles) {
    double value = -1;
    EXPECT_TRUE(platform::cut_acf_value_from_text(text, &value));
    EXPECT_DOUBLE_EQ(value, expected) << "'" << text << "'";
  }
  ACF_ENUM_VALUE_ENUM e = ACF_ENUM_VALUE_NONE;
  // Enumerated texts are matched without regard to case but must be whole: "force_c1" is accepted
  // and the short form "C1" is refused.
  EXPECT_TRUE(platform::cut_acf_value_from_text("force_c1", &e));
  EXPECT_EQ(e, ACF_ENUM_VALUE_FORCE_C1);
  EXPECT_FALSE(platform::cut_acf_value_from_text("C1", &e));
  BIG_TIME t;
  EXPECT_TRUE(platform::cut_acf_value_from_text("2 ns", &t));
  EXPECT_EQ(t, BIG_TIME(2000, BIG_TIME::UNIT_PS));
  // A time needs both a number and a known unit; each of these texts lacks at least one of them.
  for (const char* bad : {"2", "fast", "", "2 parsecs"}) {
    EXPECT_FALSE(platform::cut_acf_value_from_text(bad, &t)) << bad;
  }
}

// The first two cases ask for a variable in a list of the wrong value type. They fail with no
// candidates and no assignment set, so the type is checked before anything is searched.
TEST_F(CutAcfAssignmentTest, FailuresAreInternalErrors) {
  std::vector<std::pair<CDB_ATOM_OTERM*, int>> ints;
  std::vector<std::pair<CDB_ATOM_OTERM*, BIG_TIME>> times;
  struct CASE {
    std::function<void()> call;
    const char* condition;
  };
  const CASE cases[] = {
      {[&] { CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_VIRTUAL_PIN, false, {}, dst, &ints); },
       "ACF_VALUE_INT == ::acf_get_value_type(assignment)"},
      {[&] { CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_OUTPUT_PIN_LOAD, false, {}, dst, &times); },
       "(ACF_VALUE_TIME == ::acf_get_value_type(assignment)) || "
       "(ACF_VALUE_FREQUENCY == ::acf_get_value_type(assignment))"},
      {[&] {
         // The manager is taken away inside the call only, so it is current again for the cases
         // and checks that follow.
         platform::HDB_SCOPED_CURRENT_NAME_MGR none(nullptr);
         CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_SLEW_RATE, true, {reg_a}, dst, &ints);
       },
       "cap_inst != 0"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.condition);
    if (const auto e = platform::test::internal_error_of([&] { c.call(); })) {
      EXPECT_EQ(e->text(), c.condition);
      EXPECT_EQ(e->module(), "CUT");
      EXPECT_EQ(e->source(), "cut_acf_assignment_util");
    }
  }
  // The calls that failed have added nothing to the caller's list.
  EXPECT_TRUE(ints.empty());
  // Without candidates no point-to-point query is made, so no name space is needed.
  platform::HDB_SCOPED_CURRENT_NAME_MGR none(nullptr);
  EXPECT_TRUE(CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_SLEW_RATE, true, {}, dst, &ints));
  EXPECT_TRUE(ints.empty());
}

// The getters take an atom, try its output terminal first and then the atom itself. "ON" on
// dst_out beats "OFF" on dst, while the load of 6 and FORCE_C7 exist only on the atom and are
// found by the second step.
TEST_F(CutAcfAssignmentTest, OptionGettersPreferTheTerminal) {
  assign(ACF_VAR_VIRTUAL_PIN, "ON", "dst_out");
  assign(ACF_VAR_VIRTUAL_PIN, "OFF", "dst");
  assign(ACF_VAR_OUTPUT_PIN_LOAD, "6", "dst");
  assign(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, "FORCE_C7", "dst");
  assign(ACF_VAR_IO_STANDARD, "LVDS", "dst_out");
  assign(ACF_VAR_DEVICE, "global-only");
  assign(ACF_VAR_VIRTUAL_PIN, "ON", "sink");

  EXPECT_TRUE(CUT_ACF_ASSIGNMENT_UTIL::get_bool_option_from_acf(dst_atom, ACF_VAR_VIRTUAL_PIN)->get_value());
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_int_option_from_acf(dst_atom, ACF_VAR_OUTPUT_PIN_LOAD)->get_value(),
            6);
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_enum_option_from_acf(dst_atom, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER)
                ->get_value(),
            ACF_ENUM_VALUE_FORCE_C7);
  HDB_OPTION* io = CUT_ACF_ASSIGNMENT_UTIL::get_option_from_acf(dst_atom, ACF_VAR_IO_STANDARD);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_option_value_type(io), ACF_VALUE_STRING);
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_option_from_acf(dst_atom, ACF_VAR_DEVICE), nullptr)
      << "the untyped getter leaves global assignments out";
  EXPECT_TRUE(
      CUT_ACF_ASSIGNMENT_UTIL::get_bool_option_from_acf(no_outputs, ACF_VAR_VIRTUAL_PIN)->get_value());
  // When nothing is found the getters return null, so a caller has to test the pointer before
  // reading a value from it.
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_int_option_from_acf(no_outputs, ACF_VAR_OUTPUT_PIN_LOAD), nullptr);
  // An atom and output without instance names (a netlist file's names the tree refused, an output
  // left unnamed) carry no assignment.
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_enum_option_from_acf(stray, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER), nullptr);
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_option_from_acf(stray, ACF_VAR_IO_STANDARD), nullptr);
  // Nor does any atom while no name space is current.
  platform::HDB_SCOPED_CURRENT_NAME_MGR none(nullptr);
  // The same call returned FORCE_C7 above, so the null comes from the missing manager and not from
  // a missing assignment.
  EXPECT_EQ(CUT_ACF_ASSIGNMENT_UTIL::get_enum_option_from_acf(dst_atom, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER), nullptr);
}

// A design's netlist named in its name space, with atoms a netlist file named with texts the tree
// refuses (and one below a blackbox whose name it refused): they have no instance names, and so
// neither do their unnamed outputs. Assignments on every name ("*", also from every name) and global
// ones reach the named LUT; every lookup on the others finds nothing, and none is marked used.
TEST(CutAcfAssignmentRefusedNames, AnAtomWithoutANameFindsNoAssignment) {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  NETLIST_BUILDER b("top");
  CDB_ATOM_BLACKBOX* box = b.box("b\x7f", {}, {});
  NETLIST_BUILDER inside = b.child(box, "inside");
  // The order of the rows matters. The used flag of the shared point-to-point assignment is
  // checked after every row and stays set once a lookup has marked it, so a named row placed
  // earlier would break the checks of the rows after it.
  const struct {
    CDB_ATOM_NODE* atom;
    bool named;
  } rows[] = {
      {b.lut("", 1), false},     {b.lut("r\x7f", 1), false}, {b.lut("r\t", 1), false},
      {b.lut("a||r", 1), false}, {b.lut("r|", 1), false},    {inside.lut("r", 1), false},
      {b.lut("named", 1), true},  // (it marks the last used)
  };
  CDB_ATOM_NODE* driver = b.ff("drv");
  for (const auto& row : rows) {
    // The driver lies in the top netlist, so the LUT inside the blackbox, which has another parent
    // netlist, is left unwired.
    if (row.atom->get_parent_netlist() == &b.netlist()) b.wire(driver, DB_REG_OUT, row.atom, DB_DATA_A);
  }
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = b.release();
  // Unlike the fixture above, this test makes no names by hand: attaching the name space is what
  // names the atoms whose texts the tree accepts.
  netlist->set_namespace(ns);
  // The last entry is read by its index 3 in the loop below, so new assignments belong after it.
  std::vector<HDB_ASSIGNMENT*> assignments = {
      platform::test::add_assignment(ns, ACF_VAR_VIRTUAL_PIN, "ON", "*"),
      platform::test::add_assignment(ns, ACF_VAR_OUTPUT_PIN_LOAD, "4"),
      platform::test::add_assignment(ns, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, "FORCE_C2", "*"),
      platform::test::add_assignment(ns, ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "on", "*", "*"),
  };
  CDB_ATOM_OTERM* source = NETLIST_BUILDER::out(driver, DB_REG_OUT);
  for (const auto& row : rows) {
    // The printed form escapes characters such as \x7f and the tab, which keeps the trace readable
    // for the refused names.
    SCOPED_TRACE(testing::PrintToString(row.atom->get_string_hpath()));
    CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(row.atom, DB_COMB_OUT);
    EXPECT_EQ(platform::cut_get_atom_iname(row.atom) != nullptr, row.named);
    EXPECT_EQ(platform::cut_get_oterm_iname(out) != nullptr, row.named);
    using UTIL = CUT_ACF_ASSIGNMENT_UTIL;
    const std::vector<CDB_ATOM_OTERM*> sources = {source};
    BOOL_RESULTS pin;
    INT_RESULTS load;
    BOOL_RESULTS connection;
    std::vector<std::pair<CDB_ATOM_OTERM*, ACF_ENUM_VALUE_ENUM>> counter;
    // The lookups cover different ways to reach a terminal: a target pattern, a global value, the
    // enumerated lookup and a pair with patterns on both sides. For the named LUT they must all
    // succeed, which shows that the empty results of the other rows are due to the names.
    UTIL::get_acf_assignments(ACF_VAR_VIRTUAL_PIN, true, {}, out, &pin);
    UTIL::get_acf_assignments(ACF_VAR_OUTPUT_PIN_LOAD, false, {}, out, &load);
    UTIL::get_acf_assignments(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, true, {}, out, &counter);
    UTIL::get_acf_assignments(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, true, sources, out, &connection);
    EXPECT_EQ(pin, (row.named ? BOOL_RESULTS{{out, true}} : BOOL_RESULTS{}));
    EXPECT_EQ(load, (row.named ? INT_RESULTS{{out, 4}} : INT_RESULTS{}));
    EXPECT_EQ(counter.size(), row.named ? 1u : 0u);
    EXPECT_EQ(connection.empty(), !row.named);
    EXPECT_EQ(UTIL::get_bool_option_from_acf(row.atom, ACF_VAR_VIRTUAL_PIN) != nullptr, row.named);
    EXPECT_EQ(UTIL::get_int_option_from_acf(row.atom, ACF_VAR_OUTPUT_PIN_LOAD) != nullptr, row.named);
    EXPECT_EQ(UTIL::get_enum_option_from_acf(row.atom, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER) != nullptr,
              row.named);
    EXPECT_EQ(UTIL::get_option_from_acf(row.atom, ACF_VAR_VIRTUAL_PIN) != nullptr, row.named);
    EXPECT_EQ(assignments[3]->test_flag(HDB_ASSIGNMENT::FLAG_USED), row.named);
  }
  netlist->set_namespace(nullptr);
}

// Adds debug output for the "CUT" module to the design of the base fixture, so the tests can
// compare the written lines.
class CutAcfDebugTest : public CutAcfAssignmentTest {
 protected:
  void SetUp() override {
    CutAcfAssignmentTest::SetUp();
    msg_initialize();
    platform::msg_debug_enable("CUT", 2);
  }
  // The switch and the debug setting are global state. They are reset here and not at the end of a
  // test, so that they are undone after a failed assertion too.
  void TearDown() override {
    platform::cfg_clear_override("CUT_ACF_ASSIGNMENT_UTIL_DEBUG_MSG");
    platform::msg_debug_reset();
  }
  // Keeps the texts alone, in the order written, so that a comparison also fixes the order of the
  // search steps.
  static std::vector<std::string> texts(const platform::MSG_CAPTURE& capture) {
    std::vector<std::string> out;
    for (const auto& line : capture.debug_lines()) out.push_back(line.text);
    return out;
  }
};

TEST_F(CutAcfDebugTest, LookupLinesFollowTheSwitchButTheEnumTraceDoesNot) {
  assign(ACF_VAR_VIRTUAL_PIN, "ON", "dst_out");
  assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "dst_out", "reg_a");
  assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "4", "dst_out", "reg_b");
  assign(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, "FORCE_C3", "dst");
  {
    // The switch is still off, so the bool lookup writes nothing and all the captured lines come
    // from the getter. Its two blocks are its two steps: the terminal "dst_out", where no value is
    // found, and then the atom "dst".
    platform::MSG_CAPTURE capture;
    lookup<bool>(ACF_VAR_VIRTUAL_PIN, false, {});
    CUT_ACF_ASSIGNMENT_UTIL::get_enum_option_from_acf(dst_atom, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER);
    const std::vector<std::string> expected = {"get_enum_option_from_acf (pref oterm)",
                                               "\tiname       = 'dst_out'",
                                               "\tassignment  = 'PLL_FORCE_OUTPUT_COUNTER'",
                                               "get_enum_option_from_acf",
                                               "\tiname       = 'dst'",
                                               "\tassignment  = 'PLL_FORCE_OUTPUT_COUNTER'"};
    EXPECT_EQ(texts(capture), expected);
  }
  platform::cfg_set_override("CUT_ACF_ASSIGNMENT_UTIL_DEBUG_MSG", "on");
  platform::MSG_CAPTURE capture;
  lookup<bool>(ACF_VAR_VIRTUAL_PIN, false, {});
  lookup<int>(ACF_VAR_OUTPUT_ENABLE_GROUP, false, {reg_a});
  // The value is set on the atom "dst", yet the line names dst_out as both source and destination,
  // since the lookup reports the terminal it was asked about. None of the getter's trace lines
  // appear among the expected ones.
  lookup<ACF_ENUM_VALUE_ENUM>(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, true, {});
  const std::vector<std::string> expected = {
      "ACF_ASSIGNMENT_UTIL: Looking for VIRTUAL_PIN assignment(s)",
      "          -to dst_out value = ON",
      "ACF_ASSIGNMENT_UTIL: Looking for OUTPUT_ENABLE_GROUP assignment(s)",
      "          -from reg_a -to dst_out value = 3",  // reg_b is no candidate: no line in the int lookup
      "ACF_ASSIGNMENT_UTIL: Looking for PLL_FORCE_OUTPUT_COUNTER assignment(s)",
      "          -from dst_out -to dst_out value = FORCE_C3",
  };
  EXPECT_EQ(texts(capture), expected);
}

// The order of the lines shows the order of the passes: the point-to-point result comes first,
// then the options. The pattern option appears once, because the option pass leaves it out.
TEST_F(CutAcfDebugTest, SourceLinesShowUnmatchedSourcesWithAnEmptyPath) {
  platform::cfg_set_override("CUT_ACF_ASSIGNMENT_UTIL_DEBUG_MSG", "on");
  assign(ACF_VAR_RX_BTI_MITIGATION, "ON", "dst_out", "reg_b");
  assign(ACF_VAR_RX_BTI_MITIGATION, "OFF", "dst_out", "reg_?");
  platform::MSG_CAPTURE capture;
  lookup<bool>(ACF_VAR_RX_BTI_MITIGATION, true, {reg_a});
  const std::vector<std::string> expected = {
      "ACF_ASSIGNMENT_UTIL: Looking for RX_BTI_MITIGATION assignment(s)",
      "          -from reg_a -to dst_out value = OFF",  // the point-to-point pair of the pattern
      "          -from  -to dst_out value = ON",        // the option from reg_b, no candidate
  };
  EXPECT_EQ(texts(capture), expected);
}

}  // namespace
