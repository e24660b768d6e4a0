// Rare data of atoms kept in the id space's table: the 16-bit mirror of enumeration attribute 72
// (kept by WYSIWYG atoms only) and the location constraint, both empty until set.
#include <gtest/gtest.h>

#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

TEST(CdbAtomRareData, SetterMirrorOnlyOnAtomsThatKeepOne) {
  NETLIST_BUILDER b("n");
  CDB_ATOM_NODE* plain = b.ff("plain");
  CDB_ATOM_NODE* wys = b.ff("wys");
  wys->set_flag_byte(static_cast<uint8_t>(wys->get_flag_byte() | 1));
  EXPECT_FALSE(plain->keeps_setter_mirror());
  EXPECT_TRUE(wys->keeps_setter_mirror());
  plain->set_setter_mirror(5);
  wys->set_setter_mirror(0xBEEF);
  EXPECT_EQ(plain->get_setter_mirror(), 0);
  EXPECT_EQ(wys->get_setter_mirror(), 0xBEEF);
}

TEST(CdbAtomRareData, LocationConstraintIsTheAtomsOwn) {
  NETLIST_BUILDER b("n");
  CDB_ATOM_NODE* f = b.ff("f");
  CDB_ATOM_NODE* g = b.ff("g");
  f->set_location_constraint("LAB_X1_Y1_N0_Z");
  EXPECT_EQ(f->get_location_constraint(), "LAB_X1_Y1_N0_Z");
  EXPECT_EQ(g->get_location_constraint(), "");
  g->set_location_constraint("");  // clearing what was never set makes nothing
  EXPECT_EQ(g->get_location_constraint(), "");
  f->set_location_constraint("");
  EXPECT_EQ(f->get_location_constraint(), "");
}

}  // namespace
