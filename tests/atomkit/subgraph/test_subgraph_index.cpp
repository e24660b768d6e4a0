// The key texts of subgraph documents, the atom index, the internal reports and the atom dumper's
// switches.

#include "cut_atom_dumper.h"
#include "platform/base/cfg_switches.h"
#include "subgraph_fixture.h"
#include "tests/support/internal_errors.h"

namespace cut_subgraph_test {
namespace {

// Pins down exact texts and small contracts that other subgraph code builds on. Type words must
// map to a loader kind and back without change, and an id index filled from a walk must keep the
// entry it saw first. Internal reports are raised inside a catcher that exposes their text and
// module for comparison. The dumper's switches are read before, during and after a configuration
// override, which is cleared again so that it does not outlast the test.
TEST(SUBGRAPH_KEYS, TypeWordsAreMatchedExactlyAndOnlyForLoaderKinds) {
  const char* words[] = {"uint",   "int",         "qword",      "string",        "bool",
                         "lutmask", "time",       "hdb_name_id", "bitvec",       "flag",
                         "uint_vector", "int_vector", "string_vector", "flag_vector", "int_2d"};
  for (const char* word : words) {
    platform::CGA_KIND kind{};
    ASSERT_TRUE(SG::kind_of_type_word(word, &kind)) << word;
    EXPECT_EQ(SG::type_word_of(kind), word);
    // The platform's word for the kind is the same text.
    EXPECT_STREQ(platform::cga_kind_text(kind), word);
  }
  platform::CGA_KIND kind{};
  // The match covers the whole word, with no case folding or trimming: "uint " fails on its last
  // blank. The words "enum", "slice_info" and "metadata" must fail too, since members with those
  // words are not typed parameters.
  for (const char* other : {"UINT", "Uint", "enum", "slice_info", "metadata", "", "uint "}) {
    EXPECT_FALSE(SG::kind_of_type_word(other, &kind)) << other;
  }
  EXPECT_EQ(SG::k_metadata_global_type, "metadata global_type");
}

TEST_F(SUBGRAPH_TEST, TheAtomIndexKeepsTheFirstAtomOfAnId) {
  auto one = netlist("one");
  auto two = std::make_unique<CDB_ATOM_NETLIST>("two");  // its own id space: its ids repeat one's
  platform::test::NETLIST_BUILDER a(*one), b(*two);
  CDB_ATOM_NODE* x = a.ff("x");
  CDB_ATOM_NODE* y = a.ff("y");
  CDB_ATOM_NODE* other = b.ff("other");
  // The second walk below needs two different atoms with one id; without this match it could not
  // show which atom wins.
  ASSERT_EQ(other->get_id(), x->get_id());

  std::unordered_map<unsigned, CDB_ATOM_NODE*> index;
  SG::fill_atom_id_index(one->begin_node_list(CDB_TRAVERSE::LOCAL), one->end_node_list(), index);
  EXPECT_EQ(index, (std::unordered_map<unsigned, CDB_ATOM_NODE*>{{x->get_id(), x}, {y->get_id(), y}}));

  // The foreign atom comes first and x last, so an index that overwrote entries would end with x
  // under the shared id.
  const std::vector<CDB_ATOM_NODE*> walk{other, y, x};
  index.clear();
  SG::fill_atom_id_index(walk.begin(), walk.end(), index);
  EXPECT_EQ(index.at(x->get_id()), other);

  // The index still holds x's id from the walk before, so x changes nothing and the null in second
  // place raises the report.
  const std::vector<CDB_ATOM_NODE*> broken{x, nullptr};
  const auto e = platform::test::internal_error_of([&] { SG::fill_atom_id_index(broken.begin(), broken.end(), index); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "atom");
  EXPECT_EQ(e->module(), "CUT");
}

TEST(SUBGRAPH_REPORTS, InternalReportsCarryTheirFixedTexts) {
  struct CASE {
    std::function<void()> raise;
    const char* text;
  };
  const CASE cases[] = {
      {[] { SG::report_symbol_namespace_mismatch("CGA_PARAM::X", "PORT"); },
       "Symbol CGA_PARAM::X does not belong to namespace PORT"},
      {[] { SG::report_missing_a2c_iterm("top|a", "A2C::in3"); },
       "Atom top|a has a missing iterm referenced by a2c symbol A2C::in3"},
      {[] { SG::report_unsupported_param_type(17); }, "Unsupported param type: 17"},
  };
  for (const CASE& c : cases) {
    const auto e = platform::test::internal_error_of(c.raise);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text(), c.text);
    EXPECT_EQ(e->module(), "CUT");
  }
}

TEST(ATOM_DUMPER_SWITCHES, OffUnlessTheSettingsTurnThemOn) {
  EXPECT_FALSE(cut_atom_dumper_show_partitions());
  EXPECT_FALSE(cut_atom_dumper_use_name_ids());
  platform::cfg_set_override("cut_atom_dumper_use_name_ids", "on");
  EXPECT_TRUE(cut_atom_dumper_use_name_ids());
  EXPECT_FALSE(cut_atom_dumper_show_partitions());
  // Reading off, on and off again also shows that the switch follows the current setting and is
  // not fixed at its first read.
  platform::cfg_clear_override("cut_atom_dumper_use_name_ids");
  EXPECT_FALSE(cut_atom_dumper_use_name_ids());
}

}  // namespace
}  // namespace cut_subgraph_test
