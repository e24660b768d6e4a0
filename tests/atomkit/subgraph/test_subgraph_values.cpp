// Parameter values in subgraph documents: the text of each kind, a round trip of every kind through
// a written and re-read document onto another atom, and the errors for texts and stores that fail.

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <functional>

#include "cut_lcell_util.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "subgraph_fixture.h"

namespace cut_subgraph_test {
namespace {

using platform::CGA_KIND;

// Checks parameter values from four sides: the text a value is written as, the value a text reads
// back to, the way both pass through a JSON node from one atom to another, and the errors when a
// text or a store fails. The fixture offers two routes. One exports an atom's parameters,
// serializes and parses the node, and loads it onto a second atom; the other loads a single member
// and turns a subgraph error into a string to compare. Tests build their own netlists, and those
// that change a schema or debug settings undo this before they end.
class VALUE_TEST : public SUBGRAPH_TEST {
 protected:
  // A document node written from `from` (through its JSON text), loaded onto `to`.
  void copy_through_document(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to) {
    // The node starts empty, so whatever the loader finds in it was put there by the export of
    // `from`.
    boost::json::object node;
    SG::annotate_typed_cga_data_on_node(cga(), from, node, CDB_TRAVERSE::LOCAL);
    // Going through real JSON text, not handing the node over directly, brings JSON's own quoting
    // into the round trip: a value with quotes or backslashes is escaped twice, once by its kind's
    // form where that has escapes and once by JSON.
    const boost::json::value back = boost::json::parse(boost::json::serialize(node));
    SG::load_typed_cga_members(cga(), back.as_object(), to, "node-info[0]");
  }
  // The error text of loading one member onto `atom`; empty when it loads.
  std::string load_error(CGA_KIND kind, const std::string& name, const std::string& value, CDB_ATOM_NODE* atom) {
    // Only a subgraph error becomes a text; another exception leaves the helper and fails the
    // test. An empty result does not prove that a value was stored, because an unknown parameter
    // name also loads without an error.
    try {
      SG::load_cga_value(cga(), kind, name, value, atom);
    } catch (const SG::SUBGRAPH_ERROR& e) {
      return e.what();
    }
    return {};
  }
  // Gives the name that follows the type word in a member's key, so tests can build keys and
  // expected messages from an id.
  static std::string name_of(CGA_KIND kind, int id) { return platform::cga_id_to_debug_name(kind, id); }
};

TEST(SUBGRAPH_VALUE_TEXT, EachKindHasOneWrittenForm) {
  using SG::value_to_text;
  EXPECT_EQ(value_to_text(0u), "0");
  EXPECT_EQ(value_to_text(-17), "-17");
  EXPECT_EQ(value_to_text(uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(value_to_text(true), "True");
  EXPECT_EQ(value_to_text(false), "False");
  // The width is decimal and the table hexadecimal, with no 0x in front and no padding to the
  // width.
  EXPECT_EQ(value_to_text(SG::LUTMASK_VALUE{4, 0xf0f0}), "4 f0f0");
  EXPECT_EQ(value_to_text(SG::LUTMASK_VALUE{0, 0}), "0 0");
  EXPECT_EQ(value_to_text(std::vector<bool>{true, false, false}), "100");  // bit 0 first
  EXPECT_EQ(value_to_text(std::vector<int>{3, -1, 20}), "3 -1 20");
  EXPECT_EQ(value_to_text(std::vector<unsigned>{}), "");
  // Blanks part the elements of a row and bars part the rows. An empty row is written \e, so
  // {1,2}, {}, {7} becomes 1 2|\e|7 and the middle row is not lost.
  EXPECT_EQ(value_to_text(std::vector<std::vector<int>>{{1, 2}, {}, {7}}), "1 2|\\e|7");
  EXPECT_EQ(value_to_text(std::vector<std::vector<int>>{}), "");
  EXPECT_EQ(value_to_text(std::vector<std::vector<int>>{{}}), "\\e");
  // Blanks separate the elements, so a blank inside one becomes \s, a backslash is doubled and an
  // empty element becomes \e. The reader can then split at each blank before it undoes the
  // escapes.
  EXPECT_EQ(value_to_text(std::vector<std::string>{"a b", "", "c\\d", "plain"}), "a\\sb \\e c\\\\d plain");
  EXPECT_EQ(value_to_text(std::vector<std::string>{}), "");
  EXPECT_EQ(value_to_text(std::vector<std::string>{""}), "\\e");
  // Bits within an element stand side by side, which leaves the blank free to separate elements;
  // an empty element again needs \e.
  EXPECT_EQ(value_to_text(std::vector<std::vector<bool>>{{true, false}, {}, {false}}), "10 \\e 0");
  EXPECT_EQ(value_to_text(BIG_TIME(10, BIG_TIME::UNIT_NS)), "10 ns");
  // A value whose decimals do not end is kept as a fraction.
  EXPECT_EQ(value_to_text(BIG_TIME(BIG_FRACTION(1, 3), BIG_TIME::UNIT_NS)), "1/3 ns");
  // A time without a unit is the number alone.
  EXPECT_EQ(value_to_text(BIG_TIME()), "0");
  EXPECT_EQ(value_to_text(BIG_TIME(BIG_FRACTION(3, 2), BIG_TIME::UNIT_NONE)), "1.5");
  EXPECT_EQ(value_to_text(BIG_TIME(BIG_FRACTION(-1, 3), BIG_TIME::UNIT_NONE)), "-1/3");
}

TEST(SUBGRAPH_VALUE_TEXT, TimesReadBackExactly) {
  // The list mixes ending and unending decimals, negative values, very small ones and times with
  // and without a unit, because the written form depends on these.
  for (const BIG_TIME& time : {BIG_TIME(10, BIG_TIME::UNIT_NS), BIG_TIME(BIG_FRACTION(1, 3), BIG_TIME::UNIT_NS),
                               BIG_TIME(BIG_FRACTION(-7, 2), BIG_TIME::UNIT_MHZ), BIG_TIME(1000, BIG_TIME::UNIT_PS),
                               BIG_TIME(), BIG_TIME(BIG_FRACTION(3, 2), BIG_TIME::UNIT_NONE),
                               BIG_TIME(BIG_FRACTION(-1, 3), BIG_TIME::UNIT_NONE),
                               BIG_TIME(BIG_FRACTION(1, 1000000), BIG_TIME::UNIT_NONE),
                               BIG_TIME(BIG_FRACTION(1, 10000000), BIG_TIME::UNIT_NONE)}) {
    const std::string text = SG::value_to_text(time);
    BIG_TIME back;
    std::string why;
    ASSERT_TRUE(SG::parse_value_text(text, &back, &why)) << text << ": " << why;
    // Unit and value are compared apart: 1000 ps that came back as 1 ns would be the same duration
    // but would still fail here.
    EXPECT_EQ(back.get_unit(), time.get_unit()) << text;
    EXPECT_EQ(back.get_value(), time.get_value()) << text;
  }
}

// One attribute of a kind, set on the written atom and compared on the loaded one.
struct ROUND_TRIP_CASE {
  // Names the case in the failure trace, as several cases share one kind.
  const char* what;
  CGA_KIND kind;
  // Stores the case's value under the id chosen for its kind at run time, and returns whether the
  // atom took it.
  std::function<bool(CGA_INTERFACE*, CDB_ATOM_NODE*, int)> set;
  // Gets the written atom first and the loaded one second, and reports differences itself.
  std::function<void(CGA_INTERFACE*, const CDB_ATOM_NODE*, const CDB_ATOM_NODE*, int)> expect_same;
};

// Builds the comparison for a kind whose values have ==, from a getter that fills a T and returns
// whether the attribute is present. T must be named by the caller, since it cannot be deduced from
// the getter.
template <class T, class GET>
auto same_by(GET get) {
  // The getter is captured by value because the returned lambda is kept in the case table, long
  // after this call has ended. A failed ASSERT inside leaves only the lambda, so the remaining
  // cases still run.
  return [get](CGA_INTERFACE* cga, const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b, int id) {
    T x{}, y{};
    ASSERT_TRUE(get(cga, a, id, &x));
    ASSERT_TRUE(get(cga, b, id, &y)) << "the loaded atom lacks the attribute";
    EXPECT_EQ(x, y);
  };
}

TEST_F(VALUE_TEST, EveryKindReadsBackToTheValueItWasWrittenFrom) {
  // A name two levels below the root, with a blank in its last level, so that the path text has to
  // carry both a separator and a blank.
  HDB_INSTANCE_NAME* named = HDB_INSTANCE_NAME::create_name(
      HDB_INSTANCE_NAME::create_name(ns()->get_rooted_at(), "core"), "fifo q");
  ASSERT_NE(named, nullptr);
  // Bits 0, 2 and 92 are set: the last one shows a set cut short, and a reversed order would give
  // 0, 90 and 92 instead.
  std::vector<bool> flags(93, false);
  flags[0] = flags[2] = flags[92] = true;
  using V = std::vector<bool>;
  // The cases lean to the ends of each range and to empty contents. The smallest int is spelled
  // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  const ROUND_TRIP_CASE cases[] = {
      {"uint max", platform::CGA_KIND_UINT,
       [](auto* c, auto* a, int id) { return c->set_uint_data(a, CGA_UINT_DATA_ENUM(id), 4294967295u); },
       same_by<unsigned>([](auto* c, auto* a, int id, unsigned* v) { return c->get_uint_data(a, CGA_UINT_DATA_ENUM(id), v); })},
      {"int negative", platform::CGA_KIND_INT,
       [](auto* c, auto* a, int id) { return c->set_int_data(a, CGA_INT_DATA_ENUM(id), -2147483647 - 1); },
       same_by<int>([](auto* c, auto* a, int id, int* v) { return c->get_int_data(a, CGA_INT_DATA_ENUM(id), v); })},
      {"qword max", platform::CGA_KIND_QWORD,
       [](auto* c, auto* a, int id) { return c->set_qword_data(a, CGA_QWORD_DATA_ENUM(id), ~uint64_t{0}); },
       same_by<uint64_t>([](auto* c, auto* a, int id, uint64_t* v) { return c->get_qword_data(a, CGA_QWORD_DATA_ENUM(id), v); })},
      {"string with blanks and bars", platform::CGA_KIND_STRING,
       [](auto* c, auto* a, int id) { return c->set_string_data(a, CGA_STRING_DATA_ENUM(id), " a|b \\ \"q\" "); },
       same_by<std::string>([](auto* c, auto* a, int id, std::string* v) { return c->get_string_data(a, CGA_STRING_DATA_ENUM(id), v); })},
      {"bool false", platform::CGA_KIND_BOOL,
       [](auto* c, auto* a, int id) { return c->set_bool_data(a, CGA_BOOL_DATA_ENUM(id), false); },
       same_by<bool>([](auto* c, auto* a, int id, bool* v) { return c->get_bool_data(a, CGA_BOOL_DATA_ENUM(id), v); })},
      {"bool true", platform::CGA_KIND_BOOL,
       [](auto* c, auto* a, int id) { return c->set_bool_data(a, CGA_BOOL_DATA_ENUM(id), true); },
       same_by<bool>([](auto* c, auto* a, int id, bool* v) { return c->get_bool_data(a, CGA_BOOL_DATA_ENUM(id), v); })},
      {"lutmask", platform::CGA_KIND_LUTMASK,
       [](auto* c, auto* a, int id) { return c->set_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), 4, 0xf0f0); },
       same_by<SG::LUTMASK_VALUE>([](auto* c, auto* a, int id, SG::LUTMASK_VALUE* v) {
         return c->get_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), &v->inputs, &v->mask);
       })},
      {"lutmask of 5 inputs, every bit", platform::CGA_KIND_LUTMASK,
       [](auto* c, auto* a, int id) { return c->set_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), 5, 0xffffffffu); },
       same_by<SG::LUTMASK_VALUE>([](auto* c, auto* a, int id, SG::LUTMASK_VALUE* v) {
         // Five inputs give 2^5 = 32 table bits, so 0xffffffff fills the mask to its last valid
         // bit and must not be refused as too wide.
         return c->get_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), &v->inputs, &v->mask);
       })},
      {"lutmask of 6 inputs, every bit", platform::CGA_KIND_LUTMASK,
       [](auto* c, auto* a, int id) { return c->set_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), 6, ~uint64_t{0}); },
       same_by<SG::LUTMASK_VALUE>([](auto* c, auto* a, int id, SG::LUTMASK_VALUE* v) {
         // Six inputs use all 64 bits of the word. A limit computed as 1 shifted by 64 would be
         // undefined in C++, so this width tests the range check at its edge.
         return c->get_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), &v->inputs, &v->mask);
       })},
      {"lutmask of no input, its one bit", platform::CGA_KIND_LUTMASK,
       [](auto* c, auto* a, int id) { return c->set_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), 0, 1); },
       same_by<SG::LUTMASK_VALUE>([](auto* c, auto* a, int id, SG::LUTMASK_VALUE* v) {
         // No input still leaves 2^0 = 1 table bit, so the mask 1 is a full table and travels as
         // "0 1".
         return c->get_lutmask_data(a, CGA_LUTMASK_DATA_ENUM(id), &v->inputs, &v->mask);
       })},
      {"time", platform::CGA_KIND_TIME,
       [](auto* c, auto* a, int id) {
         return c->set_time_data(a, CGA_TIME_DATA_ENUM(id), BIG_TIME(BIG_FRACTION(2, 3), BIG_TIME::UNIT_NS));
       },
       [](auto* c, auto* a, auto* b, int id) {
         // The value 2/3 has no ending decimal and travels as the fraction "2/3 ns"; a rounded
         // decimal would fail the comparison of values.
         BIG_TIME x, y;
         ASSERT_TRUE(c->get_time_data(a, CGA_TIME_DATA_ENUM(id), &x));
         ASSERT_TRUE(c->get_time_data(b, CGA_TIME_DATA_ENUM(id), &y));
         EXPECT_EQ(x.get_unit(), y.get_unit());
         EXPECT_EQ(x.get_value(), y.get_value());
       }},
      {"hdb_name_id", platform::CGA_KIND_HDBID,
       [named](auto* c, auto* a, int id) { return c->set_hdbid_data(a, CGA_HDBID_DATA_ENUM(id), named->get_id()); },
       same_by<unsigned>([](auto* c, auto* a, int id, unsigned* v) { return c->get_hdbid_data(a, CGA_HDBID_DATA_ENUM(id), v); })},
      {"bitvec, asymmetric", platform::CGA_KIND_BITVEC,
       [](auto* c, auto* a, int id) { return c->set_bitvec_data(a, CGA_BITVEC_DATA_ENUM(id), V{1, 1, 0, 1, 0, 0}); },
       same_by<V>([](auto* c, auto* a, int id, V* v) { return c->get_bitvec_data(a, CGA_BITVEC_DATA_ENUM(id), v); })},
      {"flag set of 93", platform::CGA_KIND_FLAG,
       [flags](auto* c, auto* a, int id) { return c->set_flag_data(a, CGA_FLAG_DATA_ENUM(id), flags); },
       same_by<V>([](auto* c, auto* a, int id, V* v) { return c->get_flag_data(a, CGA_FLAG_DATA_ENUM(id), v); })},
      {"uint vector", platform::CGA_KIND_UINT_VEC,
       [](auto* c, auto* a, int id) { return c->set_uint_vec(a, CGA_UINT_VEC_DATA_ENUM(id), {0, 4294967295u, 7}); },
       same_by<std::vector<unsigned>>([](auto* c, auto* a, int id, std::vector<unsigned>* v) {
         return c->get_uint_vec(a, CGA_UINT_VEC_DATA_ENUM(id), v);
       })},
      {"empty int vector", platform::CGA_KIND_INT_VEC,
       [](auto* c, auto* a, int id) { return c->set_int_vec(a, CGA_INT_VEC_DATA_ENUM(id), {}); },
       same_by<std::vector<int>>([](auto* c, auto* a, int id, std::vector<int>* v) {
         // An empty vector is written as an empty text, and that is still a stored value: the
         // getter must return true for the loaded atom, not report the attribute as absent.
         return c->get_int_vec(a, CGA_INT_VEC_DATA_ENUM(id), v);
       })},
      {"int vector", platform::CGA_KIND_INT_VEC,
       [](auto* c, auto* a, int id) { return c->set_int_vec(a, CGA_INT_VEC_DATA_ENUM(id), {3, -1, 20}); },
       same_by<std::vector<int>>([](auto* c, auto* a, int id, std::vector<int>* v) {
         return c->get_int_vec(a, CGA_INT_VEC_DATA_ENUM(id), v);
       })},
      {"string vector with blanks, escapes and empty texts", platform::CGA_KIND_STRING_VEC,
       [](auto* c, auto* a, int id) {
         // The element holding a backslash and an e is written with a doubled backslash, as \\e,
         // which keeps it apart from the \e of the empty element beside the first one. The single
         // blank becomes \s.
         return c->set_string_vec(a, CGA_STRING_VEC_DATA_ENUM(id), {"a b", "", "\\e", "x\\", " ", "|"});
       },
       same_by<std::vector<std::string>>([](auto* c, auto* a, int id, std::vector<std::string>* v) {
         return c->get_string_vec(a, CGA_STRING_VEC_DATA_ENUM(id), v);
       })},
      {"string vector of one empty text", platform::CGA_KIND_STRING_VEC,
       [](auto* c, auto* a, int id) { return c->set_string_vec(a, CGA_STRING_VEC_DATA_ENUM(id), {""}); },
       same_by<std::vector<std::string>>([](auto* c, auto* a, int id, std::vector<std::string>* v) {
         return c->get_string_vec(a, CGA_STRING_VEC_DATA_ENUM(id), v);
       })},
      {"empty string vector", platform::CGA_KIND_STRING_VEC,
       [](auto* c, auto* a, int id) { return c->set_string_vec(a, CGA_STRING_VEC_DATA_ENUM(id), {}); },
       same_by<std::vector<std::string>>([](auto* c, auto* a, int id, std::vector<std::string>* v) {
         return c->get_string_vec(a, CGA_STRING_VEC_DATA_ENUM(id), v);
       })},
      {"flag vector with an empty element", platform::CGA_KIND_FLAG_VEC,
       [](auto* c, auto* a, int id) { return c->set_flag_vec(a, CGA_FLAG_VEC_DATA_ENUM(id), {V{1, 0, 0}, V{}, V{0, 1}}); },
       same_by<std::vector<V>>([](auto* c, auto* a, int id, std::vector<V>* v) {
         // The written text is "100 \e 01": leading and trailing zeros count, since the length of
         // each element is part of its value.
         return c->get_flag_vec(a, CGA_FLAG_VEC_DATA_ENUM(id), v);
       })},
      {"int 2d with empty rows", platform::CGA_KIND_INT_2D,
       [](auto* c, auto* a, int id) { return c->set_int_2d(a, CGA_INT_2D_DATA_ENUM(id), {{}, {1, -2}, {}, {7}, {}}); },
       same_by<std::vector<std::vector<int>>>([](auto* c, auto* a, int id, std::vector<std::vector<int>>* v) {
         // Empty rows stand at the start, in the middle and at the end, giving "\e|1 -2|\e|7|\e";
         // a reader that dropped empty pieces would lose three of the five rows.
         return c->get_int_2d(a, CGA_INT_2D_DATA_ENUM(id), v);
       })},
      {"int 2d of one empty row", platform::CGA_KIND_INT_2D,
       [](auto* c, auto* a, int id) { return c->set_int_2d(a, CGA_INT_2D_DATA_ENUM(id), {{}}); },
       same_by<std::vector<std::vector<int>>>([](auto* c, auto* a, int id, std::vector<std::vector<int>>* v) {
         return c->get_int_2d(a, CGA_INT_2D_DATA_ENUM(id), v);
       })},
  };
  for (const ROUND_TRIP_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh netlists for each case keep an attribute stored by an earlier case of the same kind
    // from passing for one that was loaded.
    auto src = netlist("src");
    auto dst = netlist("dst");
    platform::test::NETLIST_BUILDER from(*src), to(*dst);
    CDB_ATOM_NODE* a = from.ff("a");
    CDB_ATOM_NODE* b = to.ff("b");
    // The id has to be a persistent one: the export leaves other ids out, and the loaded atom
    // would then lack the attribute.
    const int id = persistent_id(c.kind);
    ASSERT_TRUE(c.set(cga(), a, id));
    copy_through_document(a, b);
    c.expect_same(cga(), a, b, id);
  }
}

// The name-id texts: the path below the root, "|" for the root itself, the empty text for id 0, for
// an id that names nothing and for a wildcard name; "|" and "" read back as the root and id 0.
TEST_F(VALUE_TEST, NameIdTextsOfTheRootAndOfNoName) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.ff("f");
  HDB_INSTANCE_NAME* root = ns()->get_rooted_at();
  HDB_INSTANCE_NAME* leaf = HDB_INSTANCE_NAME::create_name(root, "core");
  ASSERT_NE(leaf, nullptr);
  HDB_INSTANCE_NAME* wildcard = ns()->get_wildcard_name("co*");
  ASSERT_NE(wildcard, nullptr);
  const struct {
    unsigned id;
    const char* text;
  } table[] = {
      {root->get_id(), "|"}, {leaf->get_id(), "core"}, {0, ""}, {wildcard->get_id(), ""}, {0x7ffffff0u, ""},
  };
  // This direction loses information on purpose: id 0, the wildcard and the unknown id share the
  // empty text, so only the root, id 0 and the ordinary name are read back below.
  for (const auto& row : table) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(SG::hdb_name_id_to_text(atom, row.id), row.text);
  }
  for (const auto& [text, id] : {std::pair{"|", root->get_id()}, std::pair{"", 0u}, std::pair{"core", leaf->get_id()}}) {
    // The odd start value shows that the empty text really writes 0 to the result and does not
    // merely leave it alone.
    unsigned read = 12345;
    std::string why;
    ASSERT_TRUE(SG::parse_hdb_name_id_text(text, atom, &read, &why)) << why;
    EXPECT_EQ(read, id) << text;
  }
}

TEST_F(VALUE_TEST, AnEmptyVectorAndAVectorOfOneEmptyElementStayApart) {
  std::vector<std::string> none, one_empty;
  std::string why;
  // The two values differ only by the escape: no element is written as the empty text, one empty
  // element as \e. Without it both would read back as the same vector.
  ASSERT_TRUE(SG::parse_value_text(SG::value_to_text(std::vector<std::string>{}), &none, &why));
  ASSERT_TRUE(SG::parse_value_text(SG::value_to_text(std::vector<std::string>{""}), &one_empty, &why));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(one_empty, std::vector<std::string>{""});
}

TEST_F(VALUE_TEST, ALogicCellsFirstMaskTravelsAtItsWidth) {
  auto src = netlist("src");
  auto dst = netlist("dst");
  platform::test::NETLIST_BUILDER from(*src), to(*dst);
  CDB_ATOM_NODE* a = from.lut("a", 4);
  CDB_ATOM_NODE* b = to.lut("b", 4);
  CUT_LCELL_UTIL::set_lutmask(a, CDB_LUTMASK(4, 0x6996), false);
  copy_through_document(a, b);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(b), CUT_LCELL_UTIL::get_lutmask(a));
  // The stored width is checked as well as the table. Widened to six inputs, the same function
  // would be 6996 repeated four times, which is a different stored mask.
  unsigned inputs = 0;
  uint64_t mask = 0;
  ASSERT_TRUE(cga()->get_lutmask_data(b, CGA_LUTMASK_LUT_MASK, &inputs, &mask));
  EXPECT_EQ(inputs, 4u);
  EXPECT_EQ(mask, 0x6996u);
}

// A logic cell writes each mask as it stores it, whether or not its arithmetic outputs drive
// anything: the LUT mask stays the LUT mask, and the adder mask has a member of its own.
TEST_F(VALUE_TEST, ALogicCellWritesItsStoredMasksWhateverItsOutputsFeed) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  // The cell has a sum output from the start but nothing is wired to it yet, so the wire added
  // later is the only change between the two exports.
  CDB_ATOM_NODE* cell = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "cell", {{DB_DATA_A, 0}, {DB_DATA_B, 0}},
                               {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}});
  // The two masks differ, 8 against 6, so an export that swapped them or wrote one in both places
  // would show.
  CUT_LCELL_UTIL::set_lutmask(cell, CDB_LUTMASK(2, 0x8), false);
  CUT_LCELL_UTIL::set_carry_lutmask(cell, CDB_LUTMASK(2, 0x6), false);
  // Exports the cell into a new node on each call, so the second comparison sees the wired state.
  // A mask without its own member makes at() throw and fails the test.
  const auto written = [&] {
    boost::json::object node;
    SG::annotate_typed_cga_data_on_node(cga(), cell, node, CDB_TRAVERSE::LOCAL);
    return std::pair{std::string(node.at("lutmask CGA_LUTMASK_LUT_MASK").as_string()),
                     std::string(node.at("lutmask CGA_LUTMASK_ADDER_MASK").as_string())};
  };
  EXPECT_EQ(written(), (std::pair<std::string, std::string>{"2 8", "2 6"}));
  b.wire(cell, DB_SUM_OUT, b.ff("f"), DB_DATA_IN);
  EXPECT_EQ(written(), (std::pair<std::string, std::string>{"2 8", "2 6"}));
}

// A text that does not parse names the atom, the member and the value, and says what is wrong.
TEST_F(VALUE_TEST, BadTextsAreErrorsNamingAtomMemberAndValue) {
  struct CASE {
    CGA_KIND kind;
    const char* text;
    // A fragment of the message, long enough to tell the cause apart without fixing the full
    // wording.
    const char* problem;
  };
  // Elements and rows are counted from 0, and each blank splits: "1 2 " has an empty element 2
  // after its last blank. For masks, "2 1f" fails because two inputs allow four table bits and 1f
  // needs five. The last group reads as a value but is refused for not being that value's written
  // form, which the message may quote: "2/6 ns" is answered with "1/3 ns". One value thus has one
  // accepted text.
  const CASE cases[] = {
      {platform::CGA_KIND_UINT, "4294967296", "out of the range of a 32-bit unsigned"},
      {platform::CGA_KIND_UINT, "12x", "characters after the digits"},
      {platform::CGA_KIND_UINT, "-1", "not a 32-bit unsigned decimal"},
      {platform::CGA_KIND_UINT, " 1", "not a 32-bit unsigned decimal"},
      {platform::CGA_KIND_UINT, "", "empty text"},
      {platform::CGA_KIND_INT, "2147483648", "out of the range"},
      {platform::CGA_KIND_INT, "1.5", "characters after the digits"},
      {platform::CGA_KIND_QWORD, "18446744073709551616", "out of the range of a 64-bit"},
      {platform::CGA_KIND_BOOL, "true", "not True or False"},
      {platform::CGA_KIND_LUTMASK, "7 0", "more than 6 inputs"},
      {platform::CGA_KIND_LUTMASK, "2 1f", "bits above"},
      {platform::CGA_KIND_LUTMASK, "4f0f0", "one blank"},
      {platform::CGA_KIND_LUTMASK, "4 0xf", "not hexadecimal"},
      {platform::CGA_KIND_LUTMASK, "6 10000000000000000", "wider than 64 bits"},
      {platform::CGA_KIND_TIME, "10 parsecs", "not a time"},
      {platform::CGA_KIND_TIME, "1/0 ns", "denominator not positive"},
      {platform::CGA_KIND_TIME, "1/0", "denominator not positive"},
      {platform::CGA_KIND_TIME, "ns", "not a time"},
      {platform::CGA_KIND_TIME, "1/3 ", "unknown unit"},
      {platform::CGA_KIND_BITVEC, "102", "character 2 is not 0 or 1"},
      {platform::CGA_KIND_FLAG, "1 0", "character 1 is not 0 or 1"},
      {platform::CGA_KIND_UINT_VEC, "1  2", "element 1 is empty"},
      {platform::CGA_KIND_INT_VEC, "1 2 ", "element 2 is empty"},
      {platform::CGA_KIND_INT_VEC, "1 x", "element 1: not a 32-bit signed"},
      {platform::CGA_KIND_STRING_VEC, "a\\x", "bad escape"},
      {platform::CGA_KIND_FLAG_VEC, " 1", "element 0 is empty"},
      {platform::CGA_KIND_INT_2D, "1 2||3", "element 1 is empty"},
      {platform::CGA_KIND_INT_2D, "1|2 z", "row 1: element 1"},
      {platform::CGA_KIND_HDBID, "a||b", "empty level"},
      {platform::CGA_KIND_HDBID, "a|b\x01", "not a valid instance name"},
      {platform::CGA_KIND_HDBID, "a|b\x7f", "not a valid instance name"},
      {platform::CGA_KIND_UINT, "x", "not a 32-bit unsigned decimal"},
      // The mask's bits end at 2^inputs: bit 32 of a 5-input mask, bit 1 of a 0-input one.
      {platform::CGA_KIND_LUTMASK, "5 100000000", "bits above"},
      {platform::CGA_KIND_LUTMASK, "0 2", "bits above"},
      {platform::CGA_KIND_LUTMASK, "4 ", "not hexadecimal"},
      {platform::CGA_KIND_LUTMASK, "4 fz", "not hexadecimal"},
      {platform::CGA_KIND_TIME, "10\tns", "not a time"},
      {platform::CGA_KIND_TIME, "10 ns\n", "not a time"},
      {platform::CGA_KIND_TIME, "x/3 ns", "not a 64-bit numerator"},
      {platform::CGA_KIND_TIME, "1/y ns", "not a 64-bit denominator"},
      {platform::CGA_KIND_TIME, "1/-3 ns", "denominator not positive"},
      {platform::CGA_KIND_TIME, "1/3 n s", "unknown unit"},
      {platform::CGA_KIND_TIME, "1/3 parsecs", "unknown unit"},
      {platform::CGA_KIND_TIME, "1/1 ns", "not written as a time is (\"1 ns\")"},
      // Texts that name a value but are not the form it is written in.
      {platform::CGA_KIND_QWORD, "00000000000000000000", "not written as a 64-bit unsigned decimal is (\"0\")"},
      {platform::CGA_KIND_UINT, "007", "not written as a 32-bit unsigned decimal is (\"7\")"},
      {platform::CGA_KIND_INT, "-0", "not written as a 32-bit signed decimal is (\"0\")"},
      {platform::CGA_KIND_INT_VEC, "1 -0", "element 1: not written as"},
      {platform::CGA_KIND_TIME, "1s", "not written as a time is"},
      {platform::CGA_KIND_TIME, "+1.0 ns", "not written as a time is (\"1 ns\")"},
      {platform::CGA_KIND_TIME, "2/6 ns", "not written as a time is (\"1/3 ns\")"},
      {platform::CGA_KIND_LUTMASK, "4 0f0f", "not written as a mask is (\"4 f0f\")"},
      {platform::CGA_KIND_LUTMASK, "4 F0F0", "not written as a mask is (\"4 f0f0\")"},
      {platform::CGA_KIND_LUTMASK, "04 f0f0", "not written as"},
  };
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.ff("f");
  for (const CASE& c : cases) {
    const std::string name = name_of(c.kind, persistent_id(c.kind));
    const std::string error = load_error(c.kind, name, c.text, atom);
    // The fixed start of the message; for the text 12x it ends in: value "12x": and the cause
    // follows.
    const std::string where = "atom " + std::to_string(atom->get_id()) + ", member \"" +
                              std::string(SG::type_word_of(c.kind)) + " " + name + "\": value \"" + c.text + "\": ";
    // A reverse search from position 0 can match only at the start, so this demands that the error
    // begins with the place and has nothing before it.
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

TEST_F(VALUE_TEST, AStoreTheAtomRefusesIsAnError) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.ff("f");
  const int id = persistent_id(platform::CGA_KIND_UINT);
  // The schema for this atom type now defines only the next id, so the store of `id` is refused
  // although its name is known and "5" is a valid number.
  ASSERT_TRUE(platform::cga_define_ids(atom->get_atom_type(), platform::CGA_KIND_UINT, {id + 1}));
  const std::string error = load_error(platform::CGA_KIND_UINT, name_of(platform::CGA_KIND_UINT, id), "5", atom);
  // The schema belongs to the atom type, not to this atom, and would stay in force for later
  // loads. Clearing it here also means that the time below is refused for its missing unit and not
  // for the schema.
  platform::cga_clear_schema(atom->get_atom_type());
  EXPECT_NE(error.find("value \"5\": refused by the atom"), std::string::npos) << error;
  // A time without a unit reads as text, but an atom holds times with their units only.
  const std::string unitless = load_error(platform::CGA_KIND_TIME, name_of(platform::CGA_KIND_TIME,
                                                                           persistent_id(platform::CGA_KIND_TIME)),
                                          "1.5", atom);
  EXPECT_NE(unitless.find("value \"1.5\": refused by the atom"), std::string::npos) << unitless;
  // A LUT mask the store cannot hold never reaches it: it fails as text.
  EXPECT_NE(load_error(platform::CGA_KIND_LUTMASK, "CGA_LUTMASK_ADDER_MASK", "9 1", atom).find("more than 6"),
            std::string::npos);
}

// A latch port text must name a port of its direction, as in a netlist file: the latch information
// later read from the atom never meets one that names none.
TEST_F(VALUE_TEST, LatchPortTextsNameAPort) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.lut("q", 2);
  struct CASE {
    const char* name;
    const char* text;
    const char* problem;  // "" when it loads
  };
  // The direction decides, not the text alone: "dataa" is accepted as a feedback port, which is an
  // input, and refused as an output port. An empty text loads and names no port.
  const CASE cases[] = {
      {"CGA_STRING_LATCH_FEEDBACK_PORT", "no\\sport", "names no input port"},
      {"CGA_STRING_LATCH_OUTPUT_PORT", "dataa", "names no output port"},
      {"CGA_STRING_LATCH_ENABLE_PORT", "DB_COMB_OUT", "names no input port"},
      {"CGA_STRING_LATCH_FEEDBACK_PORT", "dataa", ""},
      {"CGA_STRING_LATCH_OUTPUT_PORT", "combout", ""},
      {"CGA_STRING_LATCH_CLEAR_PORT", "", ""},
  };
  for (const CASE& c : cases) {
    const std::string error = load_error(platform::CGA_KIND_STRING, c.name, c.text, atom);
    // An empty problem means the row must load, so the whole error has to be empty; other rows
    // must name the member and then the cause.
    if (*c.problem == '\0') {
      EXPECT_EQ(error, "") << c.name << " " << c.text;
    } else {
      EXPECT_NE(error.find(std::string("member \"string ") + c.name + "\""), std::string::npos) << error;
      EXPECT_NE(error.find(std::string(": ") + c.problem), std::string::npos) << error;
    }
  }
  // The rows share one atom, so the feedback port now holds the text of the fourth row, the only
  // one for that member that loaded.
  std::string stored;
  ASSERT_TRUE(cga()->get_string_data(atom, CGA_STRING_LATCH_FEEDBACK_PORT, &stored));
  EXPECT_EQ(stored, "dataa");
}

TEST_F(VALUE_TEST, UnknownNamesDropTheValueButBadTextFailsFirst) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.ff("f");
  EXPECT_EQ(load_error(platform::CGA_KIND_UINT, "NO_SUCH_PARAMETER", "5", atom), "");
  EXPECT_EQ(load_error(platform::CGA_KIND_INT, "NO_SUCH_PARAMETER", "-5", atom), "");
  // The loads above returned no error, so only the atom's id list can show that the value was
  // dropped and not stored under some other id.
  EXPECT_TRUE(cga()->get_data_ids(atom, platform::CGA_KIND_UINT).empty());
  // The text is parsed before the name is given up as unknown, so a malformed value is an error
  // even where a good one would be ignored.
  EXPECT_NE(load_error(platform::CGA_KIND_UINT, "NO_SUCH_PARAMETER", "five", atom).find("not a 32-bit"),
            std::string::npos);
}

// The warning for a name no kind knows comes once per process, whatever the kind, case or atom.
TEST_F(VALUE_TEST, AnUnrecognizedNameIsReportedOnce) {
  msg_initialize();
  // Debug output has to be on, and the capture in place, before the first load: the warning is
  // given once and could not be caught later.
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* first = b.ff("f");
  CDB_ATOM_NODE* second = b.ff("g");
  // The name must stay unique to this test, since an earlier use in the same process would already
  // have spent the warning. The three spellings differ only in case and count as one name; the
  // report shows the first.
  EXPECT_EQ(load_error(platform::CGA_KIND_UINT, "REPORTED_ONCE", "1", first), "");
  EXPECT_EQ(load_error(platform::CGA_KIND_INT_VEC, "reported_once", "1 2", second), "");
  EXPECT_EQ(load_error(platform::CGA_KIND_BOOL, "Reported_Once", "True", first), "");
  std::vector<std::string> lines;
  // The texts are copied out before the debug settings are reset. Comparing the full list
  // afterwards also fails on a second warning.
  for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  platform::msg_debug_reset();
  EXPECT_EQ(lines, std::vector<std::string>{"Warning: Unrecognized CGA enum REPORTED_ONCE"});
}

TEST_F(VALUE_TEST, ParameterNamesAreReadInAnyCaseTypeWordsOnlyExactly) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.ff("f");
  const int id = persistent_id(platform::CGA_KIND_UINT);
  std::string lower = name_of(platform::CGA_KIND_UINT, id);
  // The cast matters because std::tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  boost::json::object node;
  node["uint " + lower] = "9";
  // "not read" is no number, so the load would throw if the upper-case type word were taken for
  // uint.
  node["UINT " + name_of(platform::CGA_KIND_UINT, id)] = "not read";
  // A number here would be an error for a typed member, so members with other words must be
  // skipped before their value is looked at.
  node["metadata name"] = 3;
  node["enum SOMETHING"] = "left to the enum loader";
  node["slice_info RAM[0]"] = "0 1 2";
  SG::load_typed_cga_members(cga(), node, atom, "node-info[4]");
  unsigned value = 0;
  ASSERT_TRUE(cga()->get_uint_data(atom, CGA_UINT_DATA_ENUM(id), &value));
  EXPECT_EQ(value, 9u);
  // One id shows that the lower-case name was resolved to the real parameter and that the other
  // members stored no uint value.
  EXPECT_EQ(cga()->get_data_ids(atom, platform::CGA_KIND_UINT).size(), 1u);
}

TEST_F(VALUE_TEST, MalformedParameterMembersAreErrors) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.ff("f");
  const std::string name = name_of(platform::CGA_KIND_UINT, persistent_id(platform::CGA_KIND_UINT));
  struct CASE {
    std::string key;
    boost::json::value value;
    // A part of the expected message, searched for anywhere in the error, so a row may leave out
    // the place at its start.
    std::string message;
  };
  // Three faults in turn: a value that is not a JSON string, a type word with no name after it,
  // and a type word followed by two names.
  const CASE cases[] = {
      {"uint " + name, 5, "node-info[2].uint " + name + ": expected a string"},
      {"uint ", "5", "node-info[2] (atom " + std::to_string(atom->get_id()) +
                         "), member \"uint \": a parameter member is named by its type word and one parameter name"},
      {"uint A B", "5", "member \"uint A B\": a parameter member is named"},
  };
  for (const CASE& c : cases) {
    boost::json::object node;
    node[c.key] = c.value;
    try {
      SG::load_typed_cga_members(cga(), node, atom, "node-info[2]");
      // Reached only when the load returns normally, so a member that is wrongly accepted cannot
      // pass unnoticed.
      ADD_FAILURE() << "no error for " << c.key;
    } catch (const SG::SUBGRAPH_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(VALUE_TEST, AnExportWritesOnlyPersistentReadableParametersOncePerName) {
  auto n = netlist("n");
  platform::test::NETLIST_BUILDER b(*n);
  CDB_ATOM_NODE* atom = b.ff("f");
  const int id = persistent_id(platform::CGA_KIND_INT);
  ASSERT_TRUE(cga()->set_int_data(atom, CGA_INT_DATA_ENUM(id), -3));
  boost::json::object node;
  // A member that was there before the export must survive it; it makes up one of the two members
  // counted below.
  node["id"] = 0;
  SG::annotate_typed_cga_data_on_node(cga(), atom, node, CDB_TRAVERSE::LOCAL);
  ASSERT_TRUE(cga()->set_int_data(atom, CGA_INT_DATA_ENUM(id), 4));
  // A second export into the same node must replace the text "-3" by "4" and not add a member
  // under the same key.
  SG::annotate_typed_cga_data_on_node(cga(), atom, node, CDB_TRAVERSE::LOCAL);
  ASSERT_EQ(node.size(), 2u);
  EXPECT_EQ(node.at("int " + name_of(platform::CGA_KIND_INT, id)), "4");
  // An id that exports leave out: nothing is written for it.
  for (int other = 0; other < platform::cga_kind_size(platform::CGA_KIND_BOOL); ++other) {
    if (platform::cga_is_persistent(platform::CGA_KIND_BOOL, other)) continue;
    // The value is stored first, so its absence from the export comes from the id not being
    // persistent and not from a missing attribute.
    ASSERT_TRUE(cga()->set_bool_data(atom, CGA_BOOL_DATA_ENUM(other), true));
    boost::json::object fresh;
    SG::annotate_typed_cga_data_on_node(cga(), atom, fresh, CDB_TRAVERSE::LOCAL);
    EXPECT_FALSE(fresh.contains("bool " + name_of(platform::CGA_KIND_BOOL, other)));
    break;
  }
}

}  // namespace
}  // namespace cut_subgraph_test
