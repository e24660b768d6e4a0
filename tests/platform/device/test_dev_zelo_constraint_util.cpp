// Zelo location constraints: the texts a constraint utility records with an atom, the ones it refuses
// and why, and the constraint staying with the atom after the utility is gone.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/dev_part_manager.h"
#include "platform/device/dev_zelo_constraint_util.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// Each row gets a new netlist and a new utility, so the outcome of one text cannot leak into the
// next and size() can only be 0 or 1. A refusal has to show in four places at once: the return
// value, the reason, the atom's unchanged text and the count.
TEST(DevZeloConstraintUtil, RecordsTextsOrSaysWhyNot) {
  const struct {
    const char* what;
    // Strict mode checks only the form of the text. The prefix "LAB_X3_Y4_N0_" has 13 characters,
    // so 243 more make 256, which is still accepted, while 244 more make 257 and are refused.
    // Without strict, even 1000 characters pass.
    bool strict;
    std::string text;
    bool recorded;
    std::string why;
  } cases[] = {
      {"a site below a location", false, "LAB_X3_Y4_N0_ZELO2", true, ""},
      {"any text when not strict", false, "somewhere", true, ""},
      {"a site below a location, strict", true, "LAB_X3_Y4_N0_ZELO2", true, ""},
      {"a location's own shape, strict", true, "FF_X1_Y1_N19", true, ""},
      {"a nested site, strict", true, "LAB_X3_Y4_N0_A_B", true, ""},
      {"no shape, strict", true, "somewhere", false, "\"somewhere\" does not have the shape of a location name"},
      {"a trailing blank site, strict", true, "LAB_X3_Y4_N0_", false, "\"LAB_X3_Y4_N0_\" does not have the shape of a location name"},
      {"an unknown element, strict", true, "NOPE_X3_Y4_N0_Z", false, "\"NOPE_X3_Y4_N0_Z\" does not have the shape of a location name"},
      {"the longest, strict", true, "LAB_X3_Y4_N0_" + std::string(243, 'a'), true, ""},
      {"too long, strict", true, "LAB_X3_Y4_N0_" + std::string(244, 'a'), false,
       "\"LAB_X3_Y4_N0_" + std::string(244, 'a') + "\" does not have the shape of a location name"},
      {"long, not strict", false, std::string(1000, 'a'), true, ""},
      {"empty", false, "", false, "an empty location"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NETLIST_BUILDER b("n");
    CDB_ATOM_NODE* f = b.ff("f");
    // The utility is given no valid part, so the verdicts in the table cannot depend on device
    // data.
    CUT_DEV_ZELO_CONSTRAINT_UTIL zelo(DEV_PART_INVALID, c.strict);
    std::string why;
    EXPECT_EQ(zelo.add_zelo_atom_constraint(c.text, f, &b.netlist(), &why), c.recorded);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(f->get_location_constraint(), c.recorded ? c.text : "");
    EXPECT_EQ(zelo.size(), c.recorded ? 1u : 0u);
    // Recording a constraint states a wish about the location; it must not place the atom.
    EXPECT_FALSE(f->is_placed());
  }
}

TEST(DevZeloConstraintUtil, AtomsOfOtherNetlistsAreRefusedAndConstraintsStay) {
  NETLIST_BUILDER a("a");
  NETLIST_BUILDER other("other");
  CDB_ATOM_NODE* f = a.ff("f");
  CDB_ATOM_NODE* g = a.ff("g");
  CDB_ATOM_NODE* stranger = other.ff("s");
  {
    CUT_DEV_ZELO_CONSTRAINT_UTIL zelo(7, false);
    EXPECT_EQ(zelo.get_part(), 7);
    EXPECT_FALSE(zelo.is_strict());
    std::string why;
    // The number in the reason is the atom's own within its netlist. Both builders number alike,
    // so membership cannot be decided by the number alone.
    EXPECT_FALSE(zelo.add_zelo_atom_constraint("X", stranger, &a.netlist(), &why));
    EXPECT_EQ(why, "atom 0 is not an atom of the netlist");
    EXPECT_FALSE(zelo.add_zelo_atom_constraint("X", nullptr, &a.netlist(), &why));
    EXPECT_EQ(why, "no atom or no netlist");
    // The reason argument may be left out, also when the call is refused.
    EXPECT_FALSE(zelo.add_zelo_atom_constraint("X", f, nullptr));
    EXPECT_TRUE(zelo.add_zelo_atom_constraint("first", g, &a.netlist()));
    EXPECT_TRUE(zelo.add_zelo_atom_constraint("second", g, &a.netlist()));
    // Two accepted calls for the same atom count as two, although the second text replaces the
    // first. The three refusals before them add nothing.
    EXPECT_EQ(zelo.size(), 2u);
  }
  EXPECT_EQ(g->get_location_constraint(), "second");  // replaced, and kept after the utility
  EXPECT_EQ(f->get_location_constraint(), "");
  EXPECT_EQ(stranger->get_location_constraint(), "");
  // Clearing goes through the atom itself, because the utility refuses an empty location.
  g->set_location_constraint("");
  EXPECT_EQ(g->get_location_constraint(), "");
}

}  // namespace
