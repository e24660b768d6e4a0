// The assignment-variable, enumerated-value and section tables, the value readers, and glob matching.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_glob.h"

namespace {

// Each row is checked in three directions: id to name, id to kind, and name back to id. A
// renumbered or renamed variable therefore fails here even if the table is still consistent in
// itself.
TEST(AcfTables, VariablesKeepTheirIdsNamesAndKinds) {
  struct ROW {
    int id;
    const char* name;
    ACF_VALUE_TYPE_ENUM kind;
  };
  const ROW rows[] = {
      {83, "REPORT_EXCLUDED_83", ACF_VALUE_STRING},
      {208, "VIRTUAL_PIN", ACF_VALUE_BOOL},
      {212, "LOCATION_EXEMPTION", ACF_VALUE_ENUM},
      {213, "LOCATION", ACF_VALUE_STRING},
      {285, "INPUT_TRANSITION_TIME", ACF_VALUE_TIME},
      {286, "OUTPUT_SECONDARY_LOAD", ACF_VALUE_INT},
      {409, "DEVICE_FAMILY", ACF_VALUE_STRING},
      {731, "PLL_FORCE_OUTPUT_COUNTER", ACF_VALUE_ENUM},
      {748, "PLL_TYPE", ACF_VALUE_ENUM},
      {764, "DEVICE", ACF_VALUE_STRING},
      {958, "OUTPUT_PIN_LOAD", ACF_VALUE_INT},
      {1096, "RECONFIG_CONTROLLER_CONNECTION", ACF_VALUE_BOOL},
      {1201, "XCVR_VCCR_VCCT_VOLTAGE", ACF_VALUE_ENUM},
      {1690, "DRC_DETAIL_MESSAGE_LIMIT", ACF_VALUE_INT},
      {2221, "XCVR_PARAMETER", ACF_VALUE_STRING},
      {2337, "REPORT_EXCLUDED_2337", ACF_VALUE_STRING},
  };
  for (const ROW& row : rows) {
    const auto variable = static_cast<ACF_VARIABLE_TYPE_ENUM>(row.id);
    EXPECT_STREQ(acf_variable_type_to_string(variable), row.name) << row.id;
    EXPECT_EQ(acf_get_value_type(variable), row.kind) << row.id;
    EXPECT_EQ(platform::acf_find_variable(row.name), variable) << row.name;
  }
  // The lookup ignores letter case.
  EXPECT_EQ(platform::acf_find_variable("virtual_pin"), ACF_VAR_VIRTUAL_PIN);
  EXPECT_EQ(platform::acf_find_variable("NO_SUCH_VARIABLE"), ACF_VARIABLE_NONE);
  // The kind none stands for an id without a variable. It must come back for a gap inside the
  // range (100), for a negative id and for the first id past the end, so callers may ask about any
  // number.
  EXPECT_EQ(acf_get_value_type(static_cast<ACF_VARIABLE_TYPE_ENUM>(100)), ACF_VALUE_NONE);
  EXPECT_EQ(acf_get_value_type(static_cast<ACF_VARIABLE_TYPE_ENUM>(-5)), ACF_VALUE_NONE);
  EXPECT_EQ(acf_get_value_type(ACF_VARIABLE_MAX), ACF_VALUE_NONE);
}

// A variable with family rows applies to those families only; every other variable to every family.
TEST(AcfTables, VariablesApplyToTheirFamilies) {
  // The two BTI variables are limited to one family, so even the closely named DEV_FAMILY_HALVRIN
  // is refused. VIRTUAL_PIN has no family rows and applies even to the invalid family. An id
  // without a variable applies to no family at all.
  const struct {
    ACF_VARIABLE_TYPE_ENUM variable;
    DEV_FAMILY_ENUM family;
    bool applies;
  } cases[] = {
      {ACF_VAR_TXRX_BTI_MITIGATION, DEV_FAMILY_HALVRIN_RK, true},
      {ACF_VAR_RX_BTI_MITIGATION, DEV_FAMILY_HALVRIN_RK, true},
      {ACF_VAR_TXRX_BTI_MITIGATION, DEV_FAMILY_HALVRIN, false},
      {ACF_VAR_RX_BTI_MITIGATION, DEV_FAMILY_PELGAR, false},
      {ACF_VAR_TXRX_BTI_MITIGATION, DEV_FAMILY_INVALID, false},
      {ACF_VAR_TXRX_BTI_MITIGATION, DEV_FAMILY_MAX, false},
      {ACF_VAR_VIRTUAL_PIN, DEV_FAMILY_PELGAR, true},
      {ACF_VAR_VIRTUAL_PIN, DEV_FAMILY_INVALID, true},
      {static_cast<ACF_VARIABLE_TYPE_ENUM>(100), DEV_FAMILY_PELGAR, false},
      {ACF_VARIABLE_MAX, DEV_FAMILY_PELGAR, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acf_variable_includes_family(c.variable, c.family), c.applies) << c.variable << " " << c.family;
  }
}

// The macro turns each row of the definition file into checks, so a new variable is covered
// without touching this test. It has to be defined before the include and is undefined afterwards,
// leaving the name free for another use of the file.
TEST(AcfTables, EveryRowHasAUniqueIdAndName) {
  // Inserting reports whether the element was new, so a second row with the same id or name fails
  // on the spot and is named in the message.
  std::set<int> ids;
  std::set<std::string> names;
  // Tracked over all rows, because the file need not be sorted by id.
  int largest = 0;
#define ACF_VARIABLE(name, id, kind)                 \
  EXPECT_TRUE(ids.insert(id).second) << "id " << id; \
  EXPECT_TRUE(names.insert(#name).second) << #name;  \
  EXPECT_NE(kind, ACF_VALUE_NONE) << #name;          \
  largest = std::max(largest, id);
#include "platform/hierarchy/acf_variables.def"
#undef ACF_VARIABLE
  // The end marker must follow the largest id directly; a variable added with a higher id has to
  // move it.
  EXPECT_EQ(ACF_VARIABLE_MAX, largest + 1);
}

TEST(AcfTables, EnumeratedValuesAndSectionsKeepTheirNumbers) {
  // A sample of fixed numbers, read in both directions below. Inserting a value in the middle of
  // the enumeration would shift the later ones and fail here.
  const std::pair<const char*, int> values[] = {{"NONE", 0},
                                                {"EXEMPT", 11},
                                                {"PROTECT", 96},
                                                {"PLL_COMP_MODE_1", 99},
                                                {"FORCE_C0", 147},
                                                {"FORCE_C9", 156},
                                                {"PLL_COMP_MODE_4", 167},
                                                {"REFCLK_COUPLING_OCT", 261},
                                                {"REFCLK_COUPLING_3", 298},
                                                {"XCVR_VOLTAGE_37", 337}};
  for (const auto& [name, value] : values) {
    EXPECT_EQ(acf_string_to_enum_type_enum(name), value) << name;
    EXPECT_STREQ(platform::acf_enum_value_to_string(static_cast<ACF_ENUM_VALUE_ENUM>(value)), name);
  }
  // Letter case is ignored, and the FORCE_C values are consecutive: FORCE_C0 is 147, so FORCE_C3
  // is 150.
  EXPECT_EQ(acf_string_to_enum_type_enum("force_c3"), 150);
  // A name needs its full spelling. Failure is reported as the end marker and not as 0, because 0
  // is the real value NONE.
  EXPECT_EQ(acf_string_to_enum_type_enum("C3"), ACF_ENUM_VALUE_MAX);
  // A number between two used ones has no name and gives a null pointer, not an empty text.
  EXPECT_EQ(platform::acf_enum_value_to_string(static_cast<ACF_ENUM_VALUE_ENUM>(12)), nullptr);

  const std::pair<const char*, int> sections[] = {
      {"SEU", 6}, {"OPERATING_CONDITIONS", 13}, {"IO_STANDARD", 23}, {"individual_nodes", 37}};
  for (const auto& [name, value] : sections) {
    // Reset for each name, so an answer left over from the previous lookup cannot pass.
    ACF_SECTION_TYPE_ENUM kind = ACF_SECTION_NONE;
    EXPECT_TRUE(platform::acf_find_section_type(name, &kind)) << name;
    EXPECT_EQ(kind, value);
  }
  ACF_SECTION_TYPE_ENUM kind = ACF_SECTION_NONE;
  // ACF_SECTION_NONE exists as an enumerator, but its name cannot be looked up as a section.
  EXPECT_FALSE(platform::acf_find_section_type("NONE", &kind));
}

TEST(AcfValues, TextsAreCheckedStrictlyPerKind) {
  struct CASE {
    ACF_VALUE_TYPE_ENUM kind;
    const char* text;
    bool ok;
  };
  // The whole text has to be the value: a blank before or after a number, a second sign or a
  // trailing unit makes it fail. Integers must fit 32 signed bits, and doubles must be finite, so
  // 1e999 fails as inf does. A time needs a unit, but a frequency is accepted for it. Bools know
  // only on, off, true and false; yes and 1, which the command line options accept, are refused
  // here.
  const CASE cases[] = {
      {ACF_VALUE_BOOL, "ON", true},
      {ACF_VALUE_BOOL, "off", true},
      {ACF_VALUE_BOOL, "oN", true},
      {ACF_VALUE_BOOL, "TRUE", true},
      {ACF_VALUE_BOOL, "false", true},
      {ACF_VALUE_BOOL, "yes", false},
      {ACF_VALUE_BOOL, "1", false},
      {ACF_VALUE_BOOL, "", false},
      {ACF_VALUE_BOOL, "ON ", false},
      {ACF_VALUE_INT, "12", true},
      {ACF_VALUE_INT, "-7", true},
      {ACF_VALUE_INT, "+7", true},
      {ACF_VALUE_INT, "+-7", false},
      {ACF_VALUE_INT, "12pF", false},
      {ACF_VALUE_INT, " 12", false},
      {ACF_VALUE_INT, "2147483648", false},
      {ACF_VALUE_INT, "0x10", false},
      {ACF_VALUE_INT, "", false},
      {ACF_VALUE_INT, "3x", false},
      {ACF_VALUE_INT, "3 ", false},
      {ACF_VALUE_INT, "-0", true},
      {ACF_VALUE_INT, "2147483647", true},
      {ACF_VALUE_INT, "-2147483648", true},
      {ACF_VALUE_INT, "-2147483649", false},
      {ACF_VALUE_DOUBLE, "2.5", true},
      {ACF_VALUE_DOUBLE, "-1e-3", true},
      {ACF_VALUE_DOUBLE, "2.5ns", false},
      {ACF_VALUE_DOUBLE, "inf", false},
      {ACF_VALUE_DOUBLE, "nan", false},
      {ACF_VALUE_DOUBLE, "1e999", false},
      {ACF_VALUE_DOUBLE, "3x", false},
      {ACF_VALUE_DOUBLE, " 3", false},
      {ACF_VALUE_DOUBLE, "3 ", false},
      {ACF_VALUE_DOUBLE, "", false},
      {ACF_VALUE_DOUBLE, "-0", true},
      {ACF_VALUE_DOUBLE, "+2.5", true},
      {ACF_VALUE_DOUBLE, "+-2.5", false},
      {ACF_VALUE_ENUM, "force_c2", true},
      {ACF_VALUE_ENUM, "C2", false},
      {ACF_VALUE_TIME, "10 ns", true},
      {ACF_VALUE_TIME, "250MHz", true},
      {ACF_VALUE_TIME, "10", false},
      {ACF_VALUE_TIME, "ten ns", false},
      {ACF_VALUE_FREQUENCY, "1.5 GHz", true},
      {ACF_VALUE_STRING, "", true},
      {ACF_VALUE_STRING, "any text", true},
  };
  for (const CASE& c : cases) {
    std::string why;
    EXPECT_EQ(platform::acf_check_value(c.kind, c.text, &why), c.ok)
        << platform::acf_value_type_to_string(c.kind) << " '" << c.text << "'";
    // A refusal has to come with a reason. Nothing is asked of the text when the value is
    // accepted.
    if (!c.ok) {
      EXPECT_FALSE(why.empty());
    }
  }
  // The starting value is one the parser could not produce from this text, so any write to it
  // would show.
  int i = 99;
  EXPECT_FALSE(platform::acf_parse_int("x", &i));
  EXPECT_EQ(i, 99) << "a failed read leaves the value alone";
}

// Whether the pattern matches the text fed to a state in pieces, for every cut into two and for one
// character at a time, all answering alike; the answer matches() gives for the whole.
bool matches_in_pieces(const std::string& pattern, const std::string& text) {
  // The pattern is prepared once and may drive many walks; all progress lives in the caller's
  // state, whose size in words depends on the pattern.
  const platform::HDB_GLOB glob(pattern);
  std::vector<uint64_t> state(glob.state_words());
  glob.start(state.data());
  // Each character goes in as a view of length one, which needs to stay valid only during the
  // call.
  for (const char c : text) glob.advance(state.data(), std::string_view(&c, 1));
  const bool bytewise = glob.accepts(state.data());
  // The cuts include both ends, so a text of 3 characters is tried with 4 cuts, and the first and
  // last feed an empty piece, which must leave the state as it was.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    // Starting again has to wipe what the previous cut left in the same words.
    glob.start(state.data());
    glob.advance(state.data(), std::string_view(text).substr(0, cut));
    glob.advance(state.data(), std::string_view(text).substr(cut));
    EXPECT_EQ(glob.accepts(state.data()), bytewise) << pattern << " ~ " << text << " cut at " << cut;
  }
  // The result never goes through matches(), so the callers compare the two ways separately
  // against the expected answer.
  return bytewise;
}

TEST(HdbGlob, MatchesStarsAndQuestionMarksOnly) {
  struct CASE {
    const char* pattern;
    const char* text;
    bool match;
  };
  // The backslashes are doubled for C++: the pattern written x\\* is x\* and matches only a
  // literal star, while x\\\\* is an escaped backslash followed by a live star. The long run of a
  // without a b would take a matcher that retries every split of the stars a great many steps.
  const CASE cases[] = {
      {"*", "", true},
      {"*", "top|a|b", true},
      {"a*", "a", true},
      {"a*c", "abbbc", true},
      {"a*c", "abbb", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*reg*", "core|fifo|reg_q", true},
      {"core|*|q", "core|x|y|q", true},  // a star crosses levels
      {"**a**", "bab", true},
      {"*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"*a*a*b", "xaxaxb", true},
      // Characters that are special to regular expressions are plain characters here.
      {"a.c", "abc", false},
      {"a.c", "a.c", true},
      {"a+", "aa", false},
      {"a+", "a+", true},
      {"(x)|y", "(x)|y", true},
      {"(x)|y", "x", false},
      {"^top$", "^top$", true},
      {"^top$", "top", false},
      {"data[3]", "data[3]", true},
      {"data[3]", "data3", false},
      {"data[*]", "data[17]", true},
      {"a{2}", "aa", false},
      {"x\\*", "x*", true},
      {"x\\*", "xy", false},
      {"x\\?", "x?", true},
      {"x\\\\*", "x\\abc", true},
      {"a\\b", "a\\b", true},  // a backslash before another character is itself
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(platform::HDB_GLOB(c.pattern).matches(c.text), c.match) << c.pattern << " ~ " << c.text;
    EXPECT_EQ(matches_in_pieces(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  }
}

// The literal start of a pattern, which decides where a walk of the tree lets it in: up to the first
// unescaped star or question mark, escapes undone.
TEST(HdbGlob, TheLiteralStartEndsAtTheFirstWildcard) {
  // A prefix that is too long would shut out matching nodes. For core|?x it must stop at core|
  // because the question mark may be any character, and for a\*b* it is a*b, since the escaped
  // star is literal text.
  const struct {
    const char* pattern;
    const char* prefix;
  } rows[] = {
      {"core|st*", "core|st"}, {"core|?x", "core|"}, {"*core", ""}, {"core", "core"},
      {"a\\*b*", "a*b"},     {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(platform::HDB_GLOB(row.pattern).literal_prefix(), row.prefix) << row.pattern;
}

// Patterns across the edges of a state's 64-bit words: a star, a question mark or a literal as the
// item 62 .. 65 of the pattern, the star absorbing a run that crosses the edge.
TEST(HdbGlob, LongPatternsMatchInPiecesAsWhole) {
  // These 62 letters are items 0 to 61, so whatever is appended starts at item 62, just before the
  // edge of the first word.
  const std::string a62(62, 'a');
  struct CASE {
    std::string pattern;
    std::string text;
    bool match;
  };
  // A pattern of n items has n + 1 places, counting the end. With 63 items the last place is 63
  // and one word is enough; with 64 it is place 64, the first bit of the second word. 130 items
  // have 131 places, more than the 128 of two words.
  const CASE cases[] = {
      {a62 + "*", a62, true},                         // the star is item 62, the end place 63
      {a62 + "a*", a62 + "a" + "xyz", true},          // item 63, the end place 64: the next word
      {a62 + "ab*", a62 + "ab", true},                // star as item 64
      {a62 + "ab*", a62 + "ax", false},
      {a62 + "a?c", a62 + "abc", true},               // ? as item 64
      {a62 + "a?c", a62 + "ac", false},
      {"*" + a62 + "b", "x" + a62 + "b", true},       // the star's run before 62 literals
      {"*" + a62 + "b", std::string(200, 'a') + "b", true},
      {"*" + a62 + "b", std::string(200, 'a'), false},
      {"*a*" + a62 + "*b*", "a" + a62 + "b", true},
      {std::string(130, '?'), std::string(130, 'q'), true},  // three words
      {std::string(130, '?'), std::string(129, 'q'), false},
      {std::string(130, '?'), std::string(131, 'q'), false},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(platform::HDB_GLOB(c.pattern).matches(c.text), c.match) << c.pattern << " ~ " << c.text;
    // Feeding the text in pieces stores the state between calls, so a bit lost at a word's edge
    // shows up here as well.
    EXPECT_EQ(matches_in_pieces(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  }
}

// A state is dead once no longer text can match: the walk of the tree leaves that subtree.
TEST(HdbGlob, AStateDiesWhenNoLongerTextCanMatch) {
  // Dead is not the same as not matching. After co the pattern core|* does not match yet, but more
  // text may still complete it, so the state lives. After cx nothing can. The pattern ab is alive
  // after ab, where it matches, and dies with one more character.
  const struct {
    const char* pattern;
    const char* text;
    bool dead;
  } rows[] = {
      {"core|*", "", false},     {"core|*", "co", false},    {"core|*", "cx", true},
      {"core|*", "core|x|y", false}, {"ab", "ab", false},    {"ab", "abc", true},
      {"*", "anything", false},  {"a?", "ab", false},        {"a?", "abc", true},
      {"", "", false},           {"", "x", true},
  };
  for (const auto& row : rows) {
    const platform::HDB_GLOB glob(row.pattern);
    std::vector<uint64_t> state(glob.state_words());
    glob.start(state.data());
    // A single piece is enough, because the test above covers how a text is cut.
    glob.advance(state.data(), row.text);
    EXPECT_EQ(glob.is_dead(state.data()), row.dead) << row.pattern << " ~ " << row.text;
  }
}

TEST(HdbGlob, WildcardTextAndUnescaping) {
  EXPECT_TRUE(platform::hdb_is_wildcard_text("a*"));
  EXPECT_TRUE(platform::hdb_is_wildcard_text("?"));
  EXPECT_TRUE(platform::hdb_is_wildcard_text("a\\\\*"));  // escaped backslash, then a live star
  EXPECT_FALSE(platform::hdb_is_wildcard_text("a\\*b"));
  // Brackets are no wildcard, so names of bus bits need no escaping.
  EXPECT_FALSE(platform::hdb_is_wildcard_text("data[0]"));
  EXPECT_FALSE(platform::hdb_is_wildcard_text("a.b+(c)"));
  // Only a star, a question mark and a backslash lose the backslash before them. The text
  // a\*b\?c\\d\e becomes a*b?c\d\e: the pair before d shrinks to one, and the one before e stays.
  EXPECT_EQ(platform::hdb_unescape_name("a\\*b\\?c\\\\d\\e"), "a*b?c\\d\\e");
}

}  // namespace
