// Assignments and the options they set on names: precedence, inheritance, late names, point-to-point
// queries, sections, flags, and the per-instance message suppression answered through HUT_UTIL.
#include <gtest/gtest.h>

#include "platform/hierarchy/hdb_derived_option_sys.h"
#include "platform/hierarchy/hdb_hut.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/messages/msg_instance.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"

namespace {

// Gives each test its own manager with one empty name space, "top", so nothing one test assigns is
// seen by another. Tests build names and assignments through the two helpers in either order and
// then query options by name. Names, assignments and options are passed around as plain pointers,
// so they are used only while the fixture's manager is alive.
class HdbAssignmentsTest : public testing::Test {
 protected:
  HDB_INSTANCE_NAME* make(const std::string& path) { return platform::test::make_name(ns, path); }
  // An empty target makes the assignment global: its option then sits on the name space itself,
  // where inheritance ends. A source is only accepted together with a target.
  HDB_ASSIGNMENT* assign(ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                         const std::string& target = "", const std::string& source = "") {
    return platform::test::add_assignment(ns, variable, value, target, source);
  }

  // Must stay declared before ns: members are initialised in declaration order, and the
  // initialiser of ns calls into mgr.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
};

// One variable of each value kind is set on the same name, then read back through the option class
// of that kind. The variable decides how the text is parsed, so "on" in small letters becomes true
// and "force_c4" becomes an enumerated constant, while "1.8 V" stays plain text for the I/O
// standard.
TEST_F(HdbAssignmentsTest, TypedOptionsCarryParsedValues) {
  HDB_INSTANCE_NAME* pin = make("pin");
  assign(ACF_VAR_VIRTUAL_PIN, "on", "pin");
  assign(ACF_VAR_IO_STANDARD, "1.8 V", "pin");
  assign(ACF_VAR_OUTPUT_PIN_LOAD, "-3", "pin");
  assign(ACF_VAR_NEUTRON_FLUX_MULTIPLIER, "2.5", "pin");
  assign(ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, "force_c4", "pin");
  assign(ACF_VAR_INPUT_TRANSITION_TIME, "250 ps", "pin");
  assign(ACF_VAR_CLOCK_FREQUENCY, "100 MHz", "pin");
  assign(ACF_VAR_LOCATION, "PIN_A3", "pin");

  EXPECT_TRUE(HDB_BOOL_OPTION::get_single_option(pin, ACF_VAR_VIRTUAL_PIN, false)->get_value());
  EXPECT_EQ(HDB_STRING_OPTION::get_single_option(pin, ACF_VAR_IO_STANDARD, false)->get_value(), "1.8 V");
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(pin, ACF_VAR_OUTPUT_PIN_LOAD, false)->get_value(), -3);
  EXPECT_DOUBLE_EQ(
      HDB_DOUBLE_OPTION::get_single_option(pin, ACF_VAR_NEUTRON_FLUX_MULTIPLIER, false)->get_value(), 2.5);
  EXPECT_EQ(HDB_ENUM_OPTION::get_single_option(pin, ACF_VAR_PLL_FORCE_OUTPUT_COUNTER, false)->get_value(),
            ACF_ENUM_VALUE_FORCE_C4);
  EXPECT_EQ(HDB_TIME_OPTION::get_single_option(pin, ACF_VAR_INPUT_TRANSITION_TIME, false)->get_value(),
            BIG_TIME(250, BIG_TIME::UNIT_PS));
  // Frequencies share the option class of times. The value type, and is_frequency() on the value,
  // tell "100 MHz" from a duration such as "250 ps".
  HDB_TIME_OPTION* f = HDB_TIME_OPTION::get_single_option(pin, ACF_VAR_CLOCK_FREQUENCY, false);
  EXPECT_EQ(f->get_acf_type(), ACF_VALUE_FREQUENCY);
  EXPECT_TRUE(f->get_value().is_frequency());
  EXPECT_EQ(HDB_LOCATION_OPTION::get_option(pin, false)->get_location(), "PIN_A3");
  // A typed lookup of another kind finds nothing.
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(pin, ACF_VAR_VIRTUAL_PIN, false), nullptr);
  // A null name is answered with null even when inheritance is asked for, so there is no fall back
  // to a global value.
  EXPECT_EQ(HDB_BOOL_OPTION::get_single_option(nullptr, ACF_VAR_VIRTUAL_PIN, true), nullptr);
}

// Precedence is decided first by how the target was written and only then by age. The wildcard
// made after "exact-old" does not displace it, but a second exact assignment does. Removing that
// one lets the older value show again, so the overridden option must be kept and not dropped when
// it loses.
TEST_F(HdbAssignmentsTest, ExactTargetsBeatWildcardsAndTheLatestWins) {
  HDB_INSTANCE_NAME* q = make("core|q");
  assign(ACF_VAR_IO_STANDARD, "exact-old", "core|q");
  assign(ACF_VAR_IO_STANDARD, "wild", "core|*");
  EXPECT_EQ(HDB_STRING_OPTION::get_single_option(q, ACF_VAR_IO_STANDARD, true)->get_value(), "exact-old");
  HDB_ASSIGNMENT* latest = assign(ACF_VAR_IO_STANDARD, "exact-new", "core|q");
  HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_single_option(q, ACF_VAR_IO_STANDARD, true);
  EXPECT_EQ(option->get_value(), "exact-new");
  EXPECT_EQ(option->get_assignment(), latest);
  EXPECT_FALSE(option->is_from_wildcard_target());
  ASSERT_TRUE(ns->remove_assignment(latest));
  EXPECT_EQ(HDB_STRING_OPTION::get_single_option(q, ACF_VAR_IO_STANDARD, true)->get_value(), "exact-old");
  EXPECT_FALSE(ns->remove_assignment(latest)) << "already gone";

  // Lists every option on q itself, not just the winner. The wildcard's option is included
  // although inheritance is off, because a matching wildcard sets an option directly on the name.
  const auto all = HDB_STRING_OPTION::get_all_options(q, ACF_VAR_IO_STANDARD, false);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->get_value(), "exact-old");
  EXPECT_EQ(all[1]->get_value(), "wild");
}

// The search starts at the name and climbs its parents to the name space. For core|fifo|q nothing
// is set on q or core|fifo, so core answers with 2 before the global 1 is reached; "other" has no
// such parent and gets 1. With inheritance off, q has no value at all.
TEST_F(HdbAssignmentsTest, InheritanceWalksUpToTheGlobalAssignment) {
  HDB_INSTANCE_NAME* q = make("core|fifo|q");
  HDB_INSTANCE_NAME* other = make("other");
  assign(ACF_VAR_OUTPUT_PIN_LOAD, "1");
  assign(ACF_VAR_OUTPUT_PIN_LOAD, "2", "core");
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(q, ACF_VAR_OUTPUT_PIN_LOAD, true)->get_value(), 2);
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(q, ACF_VAR_OUTPUT_PIN_LOAD, false), nullptr);
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(other, ACF_VAR_OUTPUT_PIN_LOAD, true)->get_value(), 1);
  // The global option belongs to the name space as its own, so it is found there without
  // inheritance.
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(ns, ACF_VAR_OUTPUT_PIN_LOAD, false)->get_value(), 1);
  // With inheritance the list form does not stop at the first hit: it gathers the options of every
  // level up to the name space, here 2 from core and then 1 from the global assignment.
  const auto chain = HDB_INT_OPTION::get_all_options(q, ACF_VAR_OUTPUT_PIN_LOAD, true);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0]->get_value(), 2) << "nearest first";
  EXPECT_EQ(chain[1]->get_value(), 1);
}

// Three assignments of one variable compete for q: a global one, a wildcard one and an exact
// point-to-point one. The table shows which survive under each set of flags.
TEST_F(HdbAssignmentsTest, ProcessingFlagsSteerTheUntypedLookup) {
  HDB_INSTANCE_NAME* q = make("core|q");
  make("src");
  assign(ACF_VAR_IO_STANDARD, "global");
  assign(ACF_VAR_IO_STANDARD, "wild", "core|?");
  assign(ACF_VAR_IO_STANDARD, "from-src", "core|q", "src");
  struct CASE {
    unsigned raw;
    bool inherit;
    const char* expected;  // null: nothing found
  };
  // As the rows show, 1 leaves out wildcard targets, 2 lets point-to-point options in and 4 leaves
  // out the global assignment. With 0 the exact option from src is passed over and "wild" wins;
  // with 2 it counts and, being exact, beats the wildcard. 1 falls through to "global", 1|4 has
  // nothing left, and 1 without inheritance never reaches the global value.
  const CASE cases[] = {
      {0, true, "wild"},     {1, true, "global"},        {1 | 4, true, nullptr}, {4, true, "wild"},
      {2, true, "from-src"}, {2 | 1, false, "from-src"}, {1, false, nullptr},
  };
  for (const CASE& c : cases) {
    HDB_OPTION* option =
        HDB_OPTION::get_option(q, ACF_VAR_IO_STANDARD, c.inherit,
                               HDB_GEN_ENUM_FLAG<HDB_OPTION_INTERFACE::PROCESSING_FLAG_ENUM>(c.raw));
    if (c.expected == nullptr) {
      EXPECT_EQ(option, nullptr) << "flags " << c.raw;
    } else {
      ASSERT_NE(option, nullptr) << "flags " << c.raw;
      EXPECT_EQ(option->get_value_str(), c.expected) << "flags " << c.raw;
    }
  }
}

// Assignments are kept while no name fits them and are bound as names appear. An option of a
// point-to-point assignment needs both ends, so making late|pin binds the exact and the wildcard
// assignment at once, while the third waits for late|src.
TEST_F(HdbAssignmentsTest, NamesMadeAfterTheAssignmentsGetTheirOptions) {
  HDB_ASSIGNMENT* exact = assign(ACF_VAR_VIRTUAL_PIN, "ON", "late|pin");
  HDB_ASSIGNMENT* wild = assign(ACF_VAR_IO_STANDARD, "LVDS", "late|*");
  HDB_ASSIGNMENT* p2p = assign(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "ON", "late|pin", "late|src");
  EXPECT_TRUE(exact->get_options().empty());
  HDB_INSTANCE_NAME* pin = make("late|pin");
  EXPECT_EQ(exact->get_options().size(), 1u);
  EXPECT_EQ(wild->get_options().size(), 1u);
  EXPECT_TRUE(p2p->get_options().empty()) << "its source does not exist yet";
  HDB_INSTANCE_NAME* src = make("late|src");
  ASSERT_EQ(p2p->get_options().size(), 1u);
  EXPECT_EQ(p2p->get_options()[0]->cast_source_to_iname(), src);
  EXPECT_EQ(p2p->get_options()[0]->get_target(), pin);
  EXPECT_EQ(wild->get_options().size(), 2u) << "the wildcard reaches the new source name too";
  // The options on the name stay in assignment order.
  const auto& on_pin = pin->get_options();
  ASSERT_EQ(on_pin.size(), 3u);
  EXPECT_EQ(on_pin[0]->get_assignment(), exact);
  EXPECT_EQ(on_pin[1]->get_assignment(), wild);
  EXPECT_EQ(on_pin[2]->get_assignment(), p2p);
  // A point-to-point option is no single value.
  EXPECT_EQ(HDB_BOOL_OPTION::get_single_option(pin, ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, true), nullptr);
}

// A source pattern is not expanded into the names it matches. The assignment yields a single
// option whose source is the name standing for the pattern, even though no name under core exists
// here. The pointer comparison at the end also shows that asking the name space for the same
// pattern gives the same name object.
TEST_F(HdbAssignmentsTest, WildcardSourcesNameAWildcardName) {
  HDB_INSTANCE_NAME* pin = make("pin");
  assign(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "ON", "pin", "core|*");
  const auto all = HDB_BOOL_OPTION::get_all_options(pin, ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, false);
  ASSERT_EQ(all.size(), 1u);
  ASSERT_NE(all[0]->cast_source_to_iname(), nullptr);
  EXPECT_TRUE(all[0]->cast_source_to_iname()->is_wildcard());
  EXPECT_EQ(all[0]->cast_source_to_iname(), ns->get_wildcard_name("core|*"));
}

// The four assignments isolate the conditions of a match: one exact pair, one pair of wildcards,
// one with the wrong target and one of another variable. Only the first two may be reported for
// xcvr|rx.
TEST_F(HdbAssignmentsTest, PointToPointQueryMatchesSourcesAndTarget) {
  HDB_INSTANCE_NAME* dst = make("xcvr|rx");
  HDB_INSTANCE_NAME* a = make("core|reg_a");
  HDB_INSTANCE_NAME* b = make("core|reg_b");
  HDB_INSTANCE_NAME* c = make("misc|reg_c");
  HDB_ASSIGNMENT* exact = assign(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "ON", "xcvr|rx", "core|reg_a");
  HDB_ASSIGNMENT* wild = assign(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "OFF", "xcvr|*", "core|*");
  assign(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "ON", "other", "core|reg_a");
  assign(ACF_VAR_RX_BTI_MITIGATION, "ON", "xcvr|rx", "core|reg_a");

  // Starts with a dummy pair so that the comparison below can tell appending from replacing.
  std::vector<std::pair<HDB_INSTANCE_NAME*, HDB_ASSIGNMENT*>> pairs = {{nullptr, nullptr}};
  // The source list is deliberately out of order, repeats a and ends in null. For the exact
  // assignment only a fits. For core|* both b and a fit, in the order they were asked for; the
  // second a adds nothing, null is skipped, and c lies under misc.
  EXPECT_TRUE(ns->get_pt_to_pt_assignments(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, {c, b, a, a, nullptr}, dst,
                                           &pairs));
  const std::vector<std::pair<HDB_INSTANCE_NAME*, HDB_ASSIGNMENT*>> expected = {
      {nullptr, nullptr}, {a, exact}, {b, wild}, {a, wild}};
  EXPECT_EQ(pairs, expected) << "appended, assignment order, each matching name once";
  pairs.clear();
  // Each query breaks one condition: a source outside core, a target that no assignment names, and
  // another variable. A query without a match returns false and leaves the list as it was.
  EXPECT_FALSE(ns->get_pt_to_pt_assignments(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, {c}, dst, &pairs));
  EXPECT_FALSE(ns->get_pt_to_pt_assignments(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, {a}, a, &pairs));
  EXPECT_FALSE(ns->get_pt_to_pt_assignments(ACF_VAR_VIRTUAL_PIN, {a}, dst, &pairs));
  EXPECT_TRUE(pairs.empty());

  // Looked up by source among assignments that differ only in their source.
  HDB_ASSIGNMENT* from_b = assign(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "OFF", "xcvr|rx", "core|reg_b");
  // This lookup compares the written texts and does not match patterns. core|reg_c would fit the
  // pair xcvr|* and core|*, yet finds nothing, and an empty source does not stand for any source.
  const struct {
    const char* source;
    HDB_ASSIGNMENT* found;
  } by_source[] = {{"core|reg_a", exact}, {"core|reg_b", from_b}, {"core|reg_c", nullptr}, {"", nullptr}};
  for (const auto& row : by_source) {
    SCOPED_TRACE(row.source);
    HDB_ASGN_CONTAINER* root = ns->get_root_section();
    EXPECT_EQ(root->find_assignment(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "xcvr|rx", row.source), row.found);
    // The variable's name is found regardless of case, and the lookup by name has to agree with
    // the one by id.
    EXPECT_EQ(root->find_assignment_by_name("reconfig_controller_connection", "xcvr|rx", row.source), row.found);
  }
}

// Two sections of the same kind hold the same variable with different values. Both the kind and
// the name of a section identify it, so neither value replaces the other.
TEST_F(HdbAssignmentsTest, SectionsHoldTheirAssignments) {
  HDB_ASSIGNMENT_FIELDS fields;
  fields.variable = ACF_VAR_OUTPUT_PIN_LOAD;
  fields.value = "10";
  fields.section_kind = ACF_SECTION_IO_STANDARD;
  fields.section_name = "1.8 V";
  std::string error;
  HDB_ASSIGNMENT* in_section = ns->add_assignment(fields, &error);
  ASSERT_NE(in_section, nullptr) << error;
  // The same fields object is reused: only the section name and the value change, the variable and
  // the section kind carry over.
  fields.section_name = "2.5 V";
  fields.value = "20";
  ASSERT_NE(ns->add_assignment(fields, &error), nullptr);

  HDB_SECTION* s = ns->find_section(ACF_SECTION_IO_STANDARD, "1.8 V");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->get_kind(), ACF_SECTION_IO_STANDARD);
  EXPECT_EQ(s->find_assignment(ACF_VAR_OUTPUT_PIN_LOAD), in_section);
  EXPECT_EQ(std::vector<HDB_ASSIGNMENT*>(s->begin_assignment(), s->end_assignment()),
            std::vector<HDB_ASSIGNMENT*>{in_section});
  EXPECT_EQ(ns->get_root_section()
                ->find_section(ACF_SECTION_IO_STANDARD, "2.5 V")
                ->find_assignment(ACF_VAR_OUTPUT_PIN_LOAD)
                ->get_value(),
            "20");
  // Looking up a section that has no assignments yields null; it is not created by asking.
  EXPECT_EQ(ns->find_section(ACF_SECTION_IO_STANDARD, "3.3 V"), nullptr);
  // Section settings are no defaults of the design.
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(ns, ACF_VAR_OUTPUT_PIN_LOAD, true), nullptr);
  // Assignments in sections are not counted by the root section, which holds two child sections
  // here but no assignment of its own.
  EXPECT_EQ(ns->get_root_section()->size(), 0u);
}

// Each row breaks a single rule, and its fragment must appear in the error text, which proves that
// the refusal came from that rule and not from another one. After all the refusals the name space
// must still hold no assignment.
TEST_F(HdbAssignmentsTest, FieldsAreCheckedBeforeAnythingChanges) {
  struct CASE {
    HDB_ASSIGNMENT_FIELDS fields;
    const char* fragment;
  };
  auto fields = [](ACF_VARIABLE_TYPE_ENUM v, std::string value, std::string target = "",
                   std::string source = "") {
    HDB_ASSIGNMENT_FIELDS s;
    s.variable = v;
    s.value = std::move(value);
    s.target = std::move(target);
    s.source = std::move(source);
    return s;
  };
  // Left at its defaults, so it has neither a variable id nor a name.
  HDB_ASSIGNMENT_FIELDS unnamed;
  // A section name without a kind is refused, since the name alone does not say which section is
  // meant.
  HDB_ASSIGNMENT_FIELDS bad_section = fields(ACF_VAR_IO_STANDARD, "x");
  bad_section.section_name = "orphan";
  // The cast makes an id outside the known kinds, to reach the range check; the row with variable
  // id 100 does the same for variables.
  HDB_ASSIGNMENT_FIELDS unknown_kind = fields(ACF_VAR_IO_STANDARD, "x");
  unknown_kind.section_kind = static_cast<ACF_SECTION_TYPE_ENUM>(99);
  const CASE cases[] = {
      {fields(ACF_VAR_VIRTUAL_PIN, "yes", "pin"), "expected ON or OFF"},
      {fields(ACF_VAR_OUTPUT_PIN_LOAD, "12pF", "pin"), "expected a decimal integer"},
      {fields(ACF_VAR_INPUT_TRANSITION_TIME, "10", "pin"), "with its unit"},
      {fields(ACF_VAR_IO_STANDARD, "x", "", "src"), "a source needs a target"},
      {fields(ACF_VAR_IO_STANDARD, "x", "a||b"), "empty level"},
      {fields(ACF_VAR_IO_STANDARD, "x", "a|"), "empty level"},
      {fields(ACF_VAR_IO_STANDARD, "line\nbreak", "a"), "control character"},
      {fields(static_cast<ACF_VARIABLE_TYPE_ENUM>(100), "x", "a"), "unknown variable id 100"},
      {unnamed, "missing variable name"},
      {bad_section, "needs a section kind"},
      {unknown_kind, "unknown section kind 99"},
  };
  for (const CASE& c : cases) {
    std::string error;
    EXPECT_EQ(ns->add_assignment(c.fields, &error), nullptr) << c.fragment;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
  EXPECT_TRUE(ns->get_assignments().empty());

  // An unknown variable name and an unknown enumerated value are kept, without options.
  HDB_ASSIGNMENT_FIELDS future;
  future.variable_name = "FUTURE_KNOB";
  future.value = "7";
  future.target = "pin";
  make("pin");
  // The error text is optional; null may be passed when the caller does not want it.
  HDB_ASSIGNMENT* kept = ns->add_assignment(future, nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->get_acf_type(), ACF_VARIABLE_NONE);
  EXPECT_EQ(kept->get_variable_name(), "FUTURE_KNOB");
  EXPECT_TRUE(kept->get_options().empty());
  // The spelling is kept as given, "FUTURE_KNOB", but the lookup ignores case even for a name that
  // is not in the variable table.
  EXPECT_EQ(ns->get_root_section()->find_assignment_by_name("future_knob", "pin"), kept);
  // Here the variable is known but its value is not one of the enumerated ones. Unlike a malformed
  // boolean or integer, which is refused, this text is stored and just produces no option.
  HDB_ASSIGNMENT* odd = assign(ACF_VAR_PLL_COMPENSATION_MODE, "NOT_A_MODE", "pin");
  EXPECT_TRUE(odd->get_options().empty());
}

// Each text of an assignment refuses control characters and DEL; a tab is taken except in a
// variable's name, which is one word. The printable neighbours (blank, '~') and bytes from 0x80 up
// are plain text everywhere.
TEST_F(HdbAssignmentsTest, EveryTextFieldRefusesControlCharactersAndDel) {
  struct CHARACTER {
    std::string text;
    bool accepted;  // in a field other than the variable's name
  };
  // The NUL byte needs the count constructor: a string built from the literal "\0" would end at
  // the first zero and be empty, leaving no byte to test.
  const CHARACTER characters[] = {
      {std::string(1, '\0'), false}, {"\x01", false}, {"\x1f", false}, {"\x7f", false}, {"\t", true},
      {" ", true},                    {"~", true},      {"\x80", true},  {"\xff", true},
  };
  struct FIELD {
    const char* name;
    // A plain function pointer is enough because none of the lambdas below captures anything.
    void (*put)(HDB_ASSIGNMENT_FIELDS&, const std::string&);
    bool blank_allowed;  // a blank or a tab is taken in this field
  };
  // The byte is put behind other text so that no field consists of it alone. The target gets it at
  // the end of its last level and the source in the middle of its path, so the check has to cover
  // every level and not just one end.
  const FIELD fields[] = {
      {"value", [](HDB_ASSIGNMENT_FIELDS& f, const std::string& t) { f.value = "v" + t; }, true},
      {"target", [](HDB_ASSIGNMENT_FIELDS& f, const std::string& t) { f.target = "a|b" + t; }, true},
      {"source", [](HDB_ASSIGNMENT_FIELDS& f, const std::string& t) { f.source = "s" + t + "|c"; }, true},
      {"entity", [](HDB_ASSIGNMENT_FIELDS& f, const std::string& t) { f.entity = "e" + t; }, true},
      {"section", [](HDB_ASSIGNMENT_FIELDS& f, const std::string& t) {
         // The kind has to be set as well, otherwise the name would be refused for its missing
         // kind and the byte would never be the reason.
         f.section_kind = ACF_SECTION_IO_STANDARD;
         f.section_name = "n" + t;
       }, true},
      {"variable name", [](HDB_ASSIGNMENT_FIELDS& f, const std::string& t) {
         // Clears the id so that the assignment is identified by its name text alone.
         f.variable = ACF_VARIABLE_NONE;
         f.variable_name = "KNOB" + t;
       }, false},
  };
  for (const FIELD& field : fields) {
    for (const CHARACTER& c : characters) {
      // The cast through unsigned char keeps the trace readable where char is signed: the byte
      // 0x80 is printed as 128 and not as -128.
      SCOPED_TRACE(std::string(field.name) + ", byte " + std::to_string(static_cast<unsigned char>(c.text[0])));
      HDB_ASSIGNMENT_FIELDS f;
      f.variable_name = "FUTURE_KNOB";  // a name this build does not know takes any value text
      f.target = "a|b";
      field.put(f, c.text);
      const bool blank = c.text == " " || c.text == "\t";
      // A byte passes if it is acceptable in general and, when it is blank, if the field takes
      // blanks. A tab in a value gives true && (true || false), so it is taken; in the variable's
      // name it gives true && (false || false), so it is refused. '~' is not blank and passes in
      // both.
      const bool accepted = c.accepted && (field.blank_allowed || !blank);
      std::string error;
      HDB_ASSIGNMENT* made = ns->add_assignment(f, &error);
      EXPECT_EQ(made != nullptr, accepted) << error;
      // Takes the assignment out again so that every combination starts from an empty name space.
      if (made != nullptr) EXPECT_TRUE(ns->remove_assignment(made));
    }
  }
}

// A new value is checked before the old options are given up: "five" is refused and the name still
// reads 5, while "7" replaces the option and the name reads 7. Options should be looked up again
// after a change and not held across it.
TEST_F(HdbAssignmentsTest, ChangingAValueRemakesItsOptions) {
  HDB_INSTANCE_NAME* pin = make("pin");
  HDB_ASSIGNMENT* a = assign(ACF_VAR_OUTPUT_PIN_LOAD, "5", "pin");
  std::string error;
  EXPECT_FALSE(ns->set_assignment_value(a, "five", &error));
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(pin, ACF_VAR_OUTPUT_PIN_LOAD, false)->get_value(), 5);
  EXPECT_TRUE(ns->set_assignment_value(a, "7", &error)) << error;
  EXPECT_EQ(HDB_INT_OPTION::get_single_option(pin, ACF_VAR_OUTPUT_PIN_LOAD, false)->get_value(), 7);
  std::string text, target;
  a->get_value_str(&text, ns);
  a->get_target_str(&target);
  EXPECT_EQ(text, "7");
  EXPECT_EQ(target, "pin");
  HDB_NAMESPACE* other = mgr.create_namespace("other");
  // The two calls treat a foreign name space differently. Reading the value with the wrong one is
  // a programming error and throws; changing the value through it is just refused with false.
  EXPECT_THROW(a->get_value_str(&text, other), platform::internal_error);
  EXPECT_FALSE(other->set_assignment_value(a, "1", &error));
}

// Setting or clearing one flag must leave the others alone: after FLAG_USED is cleared,
// FLAG_LOCATION_CHECKED is still set. The name space argument is optional, but when given it must
// be the one that owns the assignment, or the call throws.
TEST_F(HdbAssignmentsTest, FlagsAreBitsOfTheAssignment) {
  HDB_ASSIGNMENT* a = assign(ACF_VAR_IO_STANDARD, "x", "pin");
  EXPECT_FALSE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  a->set_flag(HDB_ASSIGNMENT::FLAG_USED);
  a->set_flag(HDB_ASSIGNMENT::FLAG_LOCATION_CHECKED, ns);
  EXPECT_TRUE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  EXPECT_TRUE(a->test_flag(HDB_ASSIGNMENT::FLAG_LOCATION_CHECKED));
  EXPECT_FALSE(a->test_flag(HDB_ASSIGNMENT::FLAG_GENERATED));
  a->clear_flag(HDB_ASSIGNMENT::FLAG_USED);
  EXPECT_FALSE(a->test_flag(HDB_ASSIGNMENT::FLAG_USED));
  EXPECT_TRUE(a->test_flag(HDB_ASSIGNMENT::FLAG_LOCATION_CHECKED));
  HDB_NAMESPACE* other = mgr.create_namespace("other");
  EXPECT_THROW(a->set_flag(HDB_ASSIGNMENT::FLAG_USED, other), platform::internal_error);
}

TEST_F(HdbAssignmentsTest, ListFormRefusesANullList) {
  HDB_INSTANCE_NAME* pin = make("pin");
  assign(ACF_VAR_VIRTUAL_PIN, "ON", "pin");
  // Filled with three nulls beforehand, so that a result of size 1 can only come from replacing
  // the contents.
  std::vector<HDB_BOOL_OPTION*> list = {nullptr, nullptr, nullptr};
  hdb_get_all_options(pin, ACF_VAR_VIRTUAL_PIN, false, &list);
  ASSERT_EQ(list.size(), 1u) << "the list is replaced, not appended to";
  EXPECT_TRUE(list[0]->get_value());
  // A null list raises an internal error instead of returning quietly. The last argument names the
  // caller's module and comes back as the module of the error, whereas the source and the text
  // come from the function itself.
  const auto e = platform::test::internal_error_of(
      [&] { hdb_get_all_options<1, 0>(pin, ACF_VAR_VIRTUAL_PIN, false, nullptr, "CUT"); });
  ASSERT_TRUE(e) << "a null list must stop";
  EXPECT_EQ(e->text(), "results");
  EXPECT_EQ(e->module(), "CUT");
  EXPECT_EQ(e->source(), "hdb_derived_option_sys");
}

// Suppression is an ordinary assignment whose value is the message number, so it follows the same
// rules as other options. Each of the three numbers is set in a different way, on a parent, by a
// wildcard and globally, and is checked against both names to show how far it reaches.
TEST_F(HdbAssignmentsTest, MessagesAreSwitchedOffPerInstanceThroughHut) {
  HDB_INSTANCE_NAME* ram = make("core|mem|ram");
  HDB_INSTANCE_NAME* other = make("io|pin");
  ram->set_entity("ram_block", "work");
  ram->set_source_location("rtl/mem.v", 42);
  assign(ACF_VAR_MESSAGE_DISABLE, "15610", "core|mem");
  assign(ACF_VAR_MESSAGE_DISABLE, "15400", "io|*");
  assign(ACF_VAR_MESSAGE_DISABLE, "20085");
  const HUT_NAME_ARG ram_arg = HUT_NAME_VARIANT(static_cast<const HDB_INSTANCE_NAME*>(ram));
  const HUT_NAME_ARG other_arg = HUT_NAME_VARIANT(static_cast<const HDB_INSTANCE_NAME*>(other));

  EXPECT_TRUE(HUT_UTIL::name_not_null_and_is_valid(ram_arg));
  EXPECT_TRUE(HUT_UTIL::is_message_disabled_for_iname(ram_arg, 15610, nullptr)) << "set on an ancestor";
  EXPECT_FALSE(HUT_UTIL::is_message_disabled_for_iname(other_arg, 15610, nullptr));
  EXPECT_TRUE(HUT_UTIL::is_message_disabled_for_iname(other_arg, 15400, nullptr)) << "by a wildcard";
  EXPECT_FALSE(HUT_UTIL::is_message_disabled_for_iname(ram_arg, 15400, nullptr));
  EXPECT_TRUE(HUT_UTIL::is_message_disabled_for_iname(ram_arg, 20085, nullptr)) << "globally";
  EXPECT_TRUE(HUT_UTIL::is_message_disabled_for_iname(other_arg, 20085, nullptr));

  std::string path, library;
  EXPECT_TRUE(HUT_UTIL::get_hpath_to_root(ram_arg, &path));
  // The path starts at the root name, and a level shows its entity before a colon only where one
  // is set: ram has ram_block, while core and mem stand alone.
  EXPECT_EQ(path, "top|core|mem|ram_block:ram");
  EXPECT_TRUE(HUT_UTIL::get_iname_library(ram_arg, &library));
  EXPECT_EQ(library, "work");
  EXPECT_EQ(HUT_UTIL::get_entity_name(ram_arg), "ram_block");
  EXPECT_EQ(HUT_UTIL::hut_iname_get_src_filename(ram_arg), "rtl/mem.v");
  EXPECT_EQ(HUT_UTIL::hut_iname_get_src_line(ram_arg), "42");
  // The line is returned as text, so a name without a source location gives an empty string and
  // not "0". The library query reports the same lack by returning false.
  EXPECT_EQ(HUT_UTIL::hut_iname_get_src_line(other_arg), "");
  EXPECT_FALSE(HUT_UTIL::get_iname_library(other_arg, &library));

  // Four arguments that do not denote a usable name: a null instance name, a wildcard name, a
  // pointer of another kind and an empty argument. 20085 is disabled globally, yet none of them
  // counts as disabled, because validity is checked before any option is looked up.
  const HUT_NAME_ARG null_name = HUT_NAME_VARIANT(static_cast<const HDB_INSTANCE_NAME*>(nullptr));
  const HUT_NAME_ARG wildcard =
      HUT_NAME_VARIANT(static_cast<const HDB_INSTANCE_NAME*>(ns->get_wildcard_name("*")));
  const HUT_NAME_ARG other_kind = HUT_NAME_VARIANT(static_cast<DDM_MODULE*>(nullptr));
  for (const HUT_NAME_ARG& arg : {null_name, wildcard, other_kind, HUT_NAME_ARG()}) {
    EXPECT_FALSE(HUT_UTIL::name_not_null_and_is_valid(arg));
    EXPECT_FALSE(HUT_UTIL::is_message_disabled_for_iname(arg, 20085, nullptr));
  }
}

}  // namespace

// The options every name and every assignment end with do not depend on how the names were made:
// one at a time after the assignments, all in one batch after them (wildcard targets bound in one
// walk at the batch's end), before the assignments (each wildcard bound by one walk of the tree), or
// before the assignments added in bulk (every wildcard bound in one walk). The patterns cover
// literal starts that prune subtrees, starts that end inside a leaf, and none, and levels that sort
// between a level and its children ("core-x" lies between "core" and "core|...").
TEST(HdbAssignmentsBatch, OptionsAreTheSameHoweverTheNamesWereMade) {
  // Builds a path with exactly k_hdb_max_name_depth levels: one "d" and then one more for each
  // further level.
  std::string deepest = "d";
  for (size_t level = 1; level < k_hdb_max_name_depth; ++level) deepest += "|d";
  // The pattern becomes "*d|d|...|d" with 71 levels. The leading star can also cover whole levels,
  // so every name of the chain that is at least 71 levels deep matches, not only the one at that
  // depth.
  std::string long_pattern = "*";
  for (int level = 0; level < 70; ++level) long_pattern += "d|";
  long_pattern += "d";
  struct ASSIGNMENT_CASE {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* value;
    const char* target;
    const char* source;
  };
  // The position in this table is the identity used in all results below, so a row inserted in the
  // middle shifts the expected indexes. The rows also point into long_pattern, which therefore
  // must not change from here on.
  const ASSIGNMENT_CASE assignments[] = {
      {ACF_VAR_IO_STANDARD, "LVDS", "core|*", ""},
      {ACF_VAR_IO_STANDARD, "LVDS", "core|fi*|q", ""},
      {ACF_VAR_IO_STANDARD, "LVDS", "*|q", ""},
      {ACF_VAR_IO_STANDARD, "LVDS", "co?e|x*", ""},
      {ACF_VAR_IO_STANDARD, "LVDS", "cor*", ""},
      {ACF_VAR_VIRTUAL_PIN, "ON", "core|fifo|q", ""},
      {ACF_VAR_VIRTUAL_PIN, "ON", "nowhere|*", ""},
      {ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "ON", "core|*", "pins|clk"},
      {ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, "ON", "*q", "pins|*"},
      {ACF_VAR_IO_STANDARD, "LVDS", "core-x|*", ""},
      {ACF_VAR_VIRTUAL_PIN, "ON", "core|fifo|*", ""},
      {ACF_VAR_VIRTUAL_PIN, "ON", "*", ""},
      // A chain of names as deep as the tree goes: a start that enters three levels down, a pattern
      // longer than a state's word, and stars between levels.
      {ACF_VAR_VIRTUAL_PIN, "ON", "d|d|*", ""},
      {ACF_VAR_IO_STANDARD, "LVDS", long_pattern.c_str(), ""},
      {ACF_VAR_VIRTUAL_PIN, "ON", "d|?|*|d", ""},
  };
  const char* const paths[] = {"core|fifo|q", "core|fifo|r", "core|x1", "cone|x2", "corex|q",
                               "pins|clk",    "pins|rst",    "q",       "core|fib|q", "c|o|r|e",
                               "core-x|q",    "core-x",      deepest.c_str()};

  // Per name: the indexes of the assignments of its options, in order; per assignment: its targets.
  struct SEEN {
    std::vector<std::vector<size_t>> by_name;
    std::vector<std::vector<std::string>> by_assignment;
  };
  // Each value of how is one order of work: 0 adds assignments and then names singly, 1 the same
  // with the names in a batch, 2 names first and then assignments singly, 3 names first and then
  // all assignments in one call.
  auto run = [&](int how) {
    HDB_NAME_MGR mgr;
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    std::vector<HDB_ASSIGNMENT*> made;
    auto add_all = [&] {
      for (const ASSIGNMENT_CASE& a : assignments)
        made.push_back(platform::test::add_assignment(ns, a.variable, a.value, a.target, a.source));
    };
    if (how < 2) add_all();
    if (how == 1) ns->begin_name_batch();
    for (const char* path : paths) EXPECT_NE(ns->make_path(ns->get_rooted_at(), path), nullptr) << path;
    if (how == 1) ns->end_name_batch();
    if (how == 2) add_all();
    if (how == 3) {
      std::vector<HDB_ASSIGNMENT_FIELDS> list;
      for (const ASSIGNMENT_CASE& a : assignments) {
        HDB_ASSIGNMENT_FIELDS fields;
        fields.variable = a.variable;
        fields.value = a.value;
        fields.target = a.target;
        fields.source = a.source;
        list.push_back(fields);
      }
      std::string error;
      EXPECT_EQ(ns->add_assignments(list, &error), list.size()) << error;
      // The bulk call returns only a count, so the assignments are collected from the name space.
      // Their order there must be that of the list, or the indexes would not agree with the other
      // runs.
      for (const auto& a : ns->get_assignments()) made.push_back(a.get());
    }
    SEEN seen;
    for (const char* path : paths) {
      std::vector<size_t> indexes;
      for (const HDB_OPTION* option : ns->find_name(path)->get_options()) {
        // An option whose assignment is not in made would get the index made.size(), here 15,
        // which no expected list contains.
        indexes.push_back(static_cast<size_t>(
            std::find(made.begin(), made.end(), option->get_assignment()) - made.begin()));
      }
      seen.by_name.push_back(indexes);
    }
    for (HDB_ASSIGNMENT* a : made) {
      std::vector<std::string> targets;
      for (const auto& option : a->get_options()) {
        // The downcast holds because every row has a target; the option of a global assignment
        // would sit on the name space instead.
        targets.push_back(static_cast<const HDB_INSTANCE_NAME*>(option->get_target())->get_relative_path());
      }
      seen.by_assignment.push_back(targets);
    }
    return seen;
  };
  const SEEN one_by_one = run(0);
  // What one at a time gives, checked by hand for a few names.
  EXPECT_EQ(one_by_one.by_name[0], (std::vector<size_t>{0, 1, 2, 4, 5, 7, 8, 10, 11}));  // core|fifo|q
  EXPECT_EQ(one_by_one.by_name[3], (std::vector<size_t>{3, 11}));                // cone|x2
  EXPECT_EQ(one_by_one.by_name[4], (std::vector<size_t>{2, 4, 8, 11}));          // corex|q
  // Level separators count as characters: "cor*" does not match c|o|r|e, so only "*" is left.
  EXPECT_EQ(one_by_one.by_name[9], (std::vector<size_t>{11}));                   // c|o|r|e
  EXPECT_EQ(one_by_one.by_name[10], (std::vector<size_t>{2, 4, 8, 9, 11}));      // core-x|q
  // The targets come in the order the names were made, not sorted: fib would sort before fifo.
  EXPECT_EQ(one_by_one.by_assignment[1], (std::vector<std::string>{"core|fifo|q", "core|fib|q"}));
  EXPECT_EQ(one_by_one.by_name[12], (std::vector<size_t>{11, 12, 13, 14}));  // the deepest name
  // The chain's names from 3, 71 and 4 levels down, to the deepest.
  EXPECT_EQ(one_by_one.by_assignment[12].size(), k_hdb_max_name_depth - 2);
  EXPECT_EQ(one_by_one.by_assignment[13].size(), k_hdb_max_name_depth - 70);
  EXPECT_EQ(one_by_one.by_assignment[14].size(), k_hdb_max_name_depth - 3);
  // The shallowest match has 71 levels: 71 letters and 70 separators make 2 * 71 - 1 = 141
  // characters.
  EXPECT_EQ(one_by_one.by_assignment[13].front(), deepest.substr(0, 2 * 71 - 1));
  for (int how : {1, 2, 3}) {
    SCOPED_TRACE(how);
    const SEEN other = run(how);
    EXPECT_EQ(other.by_name, one_by_one.by_name);
    EXPECT_EQ(other.by_assignment, one_by_one.by_assignment);
  }
}

// Removing many assignments at once leaves what removing them one by one leaves: the same options,
// the same order, and the comments before a removed assignment before whatever follows it.
TEST(HdbAssignmentsBatch, RemovingInBulkIsRemovingOneByOne) {
  // Five of the seven assignments have a target, mixed with two global ones, and a numbered
  // comment stands before each. That makes it visible where every comment goes once its assignment
  // is removed.
  const std::string settings =
      "# 0\nset_instance_assignment -name IO_STANDARD S0 -to a\n"
      "# 1\nset_global_assignment -name IO_STANDARD S1\n"
      "# 2\nset_instance_assignment -name IO_STANDARD S2 -to b*\n"
      "# 3\nset_instance_assignment -name IO_STANDARD S3 -to a\n"
      "# 4\nset_instance_assignment -name IO_STANDARD S4 -to c|*\n"
      "# 5\nset_global_assignment -name VIRTUAL_PIN ON\n"
      "# 6\nset_instance_assignment -name IO_STANDARD S6 -to b1\n# end\n";
  const char* const paths[] = {"a", "b1", "b2", "c|d"};
  // The manager comes from the caller because the returned name space must outlive this helper.
  auto build = [&](HDB_NAME_MGR& mgr) {
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    for (const char* path : paths) platform::test::make_name(ns, path);
    platform::HDB_KSF_RESULT result;
    EXPECT_TRUE(platform::hdb_read_settings_text(settings, "top.ksf", ns, &result));
    return ns;
  };
  // Joins the written settings, the option count of each name and the size of the root section
  // into one text, so a single comparison covers comments, order, bindings and bookkeeping.
  auto state = [&](HDB_NAMESPACE* ns) {
    std::string text = platform::hdb_settings_text(*ns);
    for (const char* path : paths) {
      text += std::string(path) + ":" + std::to_string(ns->find_name(path)->get_options().size()) + " ";
    }
    return text + std::to_string(ns->get_root_section()->size());
  };
  HDB_NAME_MGR one_mgr, bulk_mgr;
  HDB_NAMESPACE* one = build(one_mgr);
  HDB_NAMESPACE* bulk = build(bulk_mgr);
  // b1 is reached by the wildcard b* and by its own exact assignment.
  EXPECT_EQ(one->find_name("b1")->get_options().size(), 2u);
  // Collected first and removed afterwards, since removing changes the list that is being walked.
  std::vector<HDB_ASSIGNMENT*> outgoing;
  for (const auto& a : one->get_assignments()) {
    if (!a->get_target().empty()) outgoing.push_back(a.get());
  }
  for (HDB_ASSIGNMENT* a : outgoing) ASSERT_TRUE(one->remove_assignment(a));
  EXPECT_EQ(bulk->remove_assignments([](const HDB_ASSIGNMENT& a) { return !a.get_target().empty(); }), 5u);
  EXPECT_EQ(state(bulk), state(one));
  const std::string text = platform::hdb_settings_text(*bulk);
  // The comments of removed assignments pile up before the next one that stays: # 2, # 3 and # 4
  // end up ahead of # 5. # 6 has no assignment after it and moves to the closing comment.
  EXPECT_NE(text.find("# 0\n# 1\nset_global_assignment -name IO_STANDARD S1\n# 2\n# 3\n# 4\n# 5\n"
                      "set_global_assignment -name VIRTUAL_PIN ON\n# 6\n# end\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(bulk->remove_assignments([](const HDB_ASSIGNMENT&) { return false; }), 0u);
  // What is left still works: a new wildcard reaches the names.
  platform::test::add_assignment(bulk, ACF_VAR_IO_STANDARD, "T", "b*");
  // Exactly one option shows that the old one from b* is really gone and that the new pattern is
  // bound to a name that existed before it.
  EXPECT_EQ(bulk->find_name("b2")->get_options().size(), 1u);
}

// A name made beside another (a complement pin) takes the assignments made to that name exactly:
// not those of a wildcard that happens to match it, not those of its parents; a point-to-point
// assignment keeps its source; the variable filter chooses; a name of another space adds nothing.
TEST_F(HdbAssignmentsTest, DuplicatedNamesTakeTheAssignmentsOfTheirName) {
  HDB_INSTANCE_NAME* pin = make("pin");
  HDB_INSTANCE_NAME* other = make("other");
  make("src");
  assign(ACF_VAR_IO_STANDARD, "LVDS", "pin");
  assign(ACF_VAR_LOCATION, "PIN_A3", "pin");
  // pi* also matches pin(n), so the copy gets this option from the wildcard itself and needs no
  // assignment of its own.
  assign(ACF_VAR_CURRENT_STRENGTH, "8mA", "pi*");
  assign(ACF_VAR_OUTPUT_ENABLE_GROUP, "3", "pin", "src");
  assign(ACF_VAR_IO_STANDARD, "SSTL", "other");
  assign(ACF_VAR_IO_STANDARD, "GLOBAL");
  struct ROW {
    const char* name;
    std::vector<ACF_VARIABLE_TYPE_ENUM> variables;  // empty: all
    std::vector<std::string> expected;              // variable=value<-source of the copies, in order
  };
  const std::vector<ROW> rows = {
      {"all", {}, {"IO_STANDARD=LVDS<-", "LOCATION=PIN_A3<-", "OUTPUT_ENABLE_GROUP=3<-src"}},
      {"filtered", {ACF_VAR_LOCATION, ACF_VAR_CURRENT_STRENGTH}, {"LOCATION=PIN_A3<-"}},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    HDB_NAME_MGR local_mgr;
    HDB_NAMESPACE* local = local_mgr.create_namespace("top");
    // The same names and assignments in a fresh name space for each row.
    platform::test::make_name(local, "src");
    // Duplicating adds assignments, so each row works on a replica and the fixture's name space
    // stays as the pattern for the next row.
    for (const auto& a : ns->get_assignments()) {
      platform::test::add_assignment(local, a->get_acf_type(), a->get_value(), a->get_target(),
                                     a->get_source());
    }
    HDB_INSTANCE_NAME* lpin = platform::test::make_name(local, "pin");
    HDB_INSTANCE_NAME* copy = platform::test::make_name(local, "pin(n)");
    const size_t before = local->get_assignments().size();
    std::multimap<HDB_INSTANCE_NAME*, HDB_INSTANCE_NAME*> pairs{{lpin, copy}};
    // Null means every variable. In the filtered row ACF_VAR_CURRENT_STRENGTH is allowed but was
    // only set through pi*, so just the location is copied.
    const size_t added =
        local->mk_options_for_duplicated_names(pairs, r.variables.empty() ? nullptr : &r.variables);
    EXPECT_EQ(added, r.expected.size());
    ASSERT_EQ(local->get_assignments().size(), before + added);
    std::vector<std::string> got;
    size_t index = 0;
    for (const auto& a : local->get_assignments()) {
      // New assignments are appended, so those from index before onwards are the copies. Six exist
      // beforehand; in the first row three are added, at indexes 6 to 8.
      if (index++ < before) continue;
      EXPECT_EQ(a->get_target(), "pin(n)");
      got.push_back(a->get_variable_name() + "=" + a->get_value() + "<-" + a->get_source());
    }
    EXPECT_EQ(got, r.expected);
    // Inheritance is off so that the global value cannot answer for a missing copy.
    const auto* standard = HDB_STRING_OPTION::get_single_option(copy, ACF_VAR_IO_STANDARD, false);
    if (r.variables.empty()) {
      ASSERT_NE(standard, nullptr);
      EXPECT_EQ(standard->get_value(), "LVDS");
    } else {
      EXPECT_EQ(standard, nullptr);
    }
  }
  // Names of another name space, or none, add nothing.
  HDB_NAME_MGR foreign_mgr;
  // This name space is also called "top" and the name also pin(n), so the refusal must rest on
  // which name space owns the name and not on equal texts.
  HDB_INSTANCE_NAME* foreign = platform::test::make_name(foreign_mgr.create_namespace("top"), "pin(n)");
  const size_t count = ns->get_assignments().size();
  EXPECT_EQ(ns->mk_options_for_duplicated_names({{pin, foreign}, {pin, nullptr}, {nullptr, other}}), 0u);
  EXPECT_EQ(ns->get_assignments().size(), count);
}
