// The logic-element utility's mask combination and the observable output terms.
#include <gtest/gtest.h>

#include "cut_atom_le.h"
#include "cut_observable_util.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lutmask.h"

namespace {

// A logic element with fixed primary and secondary functions.
class FIXED_LE : public CUT_ATOM_LE {
 public:
  // Masks and flag are fixed at construction, so a result can differ only by how the base class
  // combines them.
  FIXED_LE(uint64_t primary, uint64_t secondary, bool in_use)
      : CUT_ATOM_LE(nullptr, 0), m_primary(primary), m_secondary(secondary), m_in_use(in_use) {}
  // The atom argument is ignored, which is why the tests can pass null throughout.
  uint64_t get_primary_lutmask(const CDB_ATOM_NODE*) const override { return m_primary; }
  // The flag is written without a null check, so the caller must supply a place for it. The mask
  // is returned even when the flag says it is unused, leaving the base class to disregard it.
  uint64_t get_secondary_lutmask(const CDB_ATOM_NODE*, bool* in_use) const override {
    *in_use = m_in_use;
    return m_secondary;
  }
  // Gives the tests a way to call the inherited combination with its four inversion flags.
  uint64_t consolidated(bool a, bool b, bool c, bool d) const { return get_consolidated_lutmask(nullptr, a, b, c, d); }

 private:
  uint64_t m_primary, m_secondary;
  bool m_in_use;
};

TEST(CutAtomLe, NoFamilyHasAUtility) {
  // Null from create_util goes together with is_available answering false, so a caller must be
  // ready for either.
  for (int family = 0; family < 200; ++family) {
    EXPECT_FALSE(CUT_ATOM_LE::is_available(family));
    EXPECT_EQ(CUT_ATOM_LE::create_util(nullptr, family), nullptr);
  }
  EXPECT_EQ(CUT_ATOM_LE::s_assembler_lut_inputs, 6);
}

TEST(CutAtomLe, SecondaryUnusedGivesPrimaryWithInversions) {
  const uint64_t p = 0x0123456789ABCDEFull;
  // The secondary mask 0xFFFF is there to be noticed: if the in-use flag were ignored, its bits
  // would show in the result.
  FIXED_LE le(p, 0xFFFF, false);
  EXPECT_EQ(le.get_positive_logic_lutmask(nullptr), p);
  // Two flags are set, and the expectation has two changes: the output is complemented and one
  // input inverted. Their order does not matter, since one flips every bit and the other only
  // moves rows.
  CDB_LUTMASK expected(6, ~p);
  expected.invert_input(2);
  EXPECT_EQ(le.consolidated(true, false, false, true), expected.get_value());
}

TEST(CutAtomLe, HighestInputSelectsPrimaryWhenOne) {
  // With these masks the result is 0xAAAAAAAA33333333: rows 32 to 63 have the highest input at one
  // and come from p, rows 0 to 31 come from s. Row 32 is 0 in p and 1 in s, so a swapped choice
  // would be caught there.
  const uint64_t p = 0xAAAAAAAAAAAAAAAAull, s = 0x3333333333333333ull;
  FIXED_LE le(p, s, true);
  const uint64_t mask = le.get_positive_logic_lutmask(nullptr);
  for (unsigned row = 0; row < 64; ++row) {
    const bool highest = (row >> 5) & 1;
    const uint64_t from = highest ? p : s;
    EXPECT_EQ((mask >> row) & 1, (from >> row) & 1) << "row " << row;
  }
}

// The observable term's instance name is a synthesized child of the atom's instance name, and the
// registered mark sits on that name (not on the term).
TEST(CutObservable, BusStyleTermIsCreatedOnce) {
  // Declared before the netlist, so the name space the netlist refers to is destroyed after it.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  CDB_ATOM_NETLIST n("top");
  n.set_namespace(ns);
  CDB_ATOM_NODE* ff = n.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "reg", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  // The index is appended to the given text and the result hangs below the atom's name: "reg",
  // "probe" and 3 give "reg|probe3".
  cut_create_bus_style_observable_oterm(ff, DB_COMB_OUT, 3, "probe");
  CDB_ATOM_OTERM* term = ff->get_output_term_by_type(DB_COMB_OUT, 3);
  ASSERT_NE(term, nullptr);
  EXPECT_EQ(term->get_literal_index(), 3);
  EXPECT_EQ(term->get_name(), "reg|probe3");
  HDB_INSTANCE_NAME* name = term->get_instance_name();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name, ns->find_name("reg|probe3"));
  EXPECT_EQ(name->get_parent(), ff->get_instance_name());
  EXPECT_TRUE(name->test_flag(HDB_INAME_SYNTHESIZED));
  EXPECT_TRUE(name->get_flag().is_registered());
  EXPECT_FALSE(term->is_registered());
  EXPECT_EQ(term->get_flags(), CUT_OBSERVABLE_OTERM_FLAGS);
  // Taken after the first creation; a repeated request for the same port and index must find the
  // existing term and add no slot.
  const unsigned slots = ff->oterm_slot_count();
  cut_create_bus_style_observable_oterm(ff, DB_COMB_OUT, 3, "probe");
  EXPECT_EQ(ff->oterm_slot_count(), slots);

  // Neither call adds a term to this flip-flop, so the slot count stays as it was. A null atom is
  // an internal error in both.
  cut_add_observable_oterms(ff);
  cut_flag_oterm_for_back_annotation(ff);
  EXPECT_EQ(ff->oterm_slot_count(), slots);
  EXPECT_THROW(cut_add_observable_oterms(nullptr), platform::internal_error);
  EXPECT_THROW(cut_flag_oterm_for_back_annotation(nullptr), platform::internal_error);

  // An atom without an instance name (a text the name tree refused, or a netlist named in no name
  // space) gets the term with its text name alone.
  CDB_ATOM_NETLIST loose("loose");
  // This netlist has no name space, so the atom has no instance name to hang a child on. The text
  // name and the flags must come out the same way regardless.
  CDB_ATOM_NODE* alone = loose.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "alone", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  cut_create_bus_style_observable_oterm(alone, DB_COMB_OUT, 0, "p");
  const CDB_ATOM_OTERM* unnamed = alone->get_output_term_by_type(DB_COMB_OUT, 0);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->get_name(), "alone|p0");
  EXPECT_EQ(unnamed->get_instance_name(), nullptr);
  EXPECT_EQ(unnamed->get_flags(), CUT_OBSERVABLE_OTERM_FLAGS);
}

}  // namespace
