// The trait table of atoms: traits made once by name, values per atom, and values that go with
// their atom when it is destroyed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/netlist/dtrait_table.h"
#include "tests/support/netlist_fixtures.h"

namespace {

// A value is keyed by trait and atom together, and the trait's default stays apart from stored
// values: a miss is reported as false and does not hand out the default.
TEST(DtraitTables, TraitsAreMadeOncePerNameAndValuesBelongToTheirAtom) {
  DTRAIT::TRAIT_TABLE table;
  const DTRAIT::TRAIT_ID depth = table.find_or_create_float_trait("depth_test", 1.5f);
  EXPECT_EQ(table.find_or_create_float_trait("depth_test", 9.0f), depth);  // the first default stays
  EXPECT_EQ(table.get_default_value(depth), 1.5f);
  const DTRAIT::TRAIT_ID other = table.find_or_create_float_trait("other_test", 0.0f);
  EXPECT_NE(other, depth);
  EXPECT_EQ(table.find_trait("other_test"), other);
  EXPECT_EQ(table.find_trait("missing"), DTRAIT::k_no_trait);

  platform::test::NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("a", 2);
  CDB_ATOM_NODE* c = b.lut("c", 2);
  float v = -1.0f;
  // The -1 shows that a miss leaves the out value alone; writing the default would have made it
  // 1.5.
  EXPECT_FALSE(table.get_value(depth, a, &v));
  EXPECT_EQ(v, -1.0f);
  EXPECT_TRUE(table.set_value(depth, a, 4.0f));
  EXPECT_TRUE(table.get_value(depth, a, &v));
  EXPECT_EQ(v, 4.0f);
  // Each miss changes one half of the key: first another trait on the same atom, then the same
  // trait on another atom.
  EXPECT_FALSE(table.get_value(other, a, &v));
  EXPECT_FALSE(table.get_value(depth, c, &v));
  // Ids that name no trait and null atoms store and find nothing.
  for (DTRAIT::TRAIT_ID bad : {-1, 7}) {
    // This table holds only two traits, so 7 names none. Creating more traits here could make it a
    // real id.
    EXPECT_FALSE(table.set_value(bad, a, 1.0f));
    EXPECT_FALSE(table.get_value(bad, a, &v));
    EXPECT_FALSE(table.remove_value(bad, a));
    EXPECT_EQ(table.count_values(bad), 0u);
    EXPECT_EQ(table.get_default_value(bad), 0.0f);
  }
  EXPECT_FALSE(table.set_value(depth, nullptr, 1.0f));
  // Still one value, so none of the refused writes above left an entry behind.
  EXPECT_EQ(table.count_values(depth), 1u);
  EXPECT_TRUE(table.remove_value(depth, a));
  EXPECT_FALSE(table.remove_value(depth, a));
  EXPECT_FALSE(table.get_value(depth, a, &v));
}

// The accessor returns one shared table, so other code may already have stored values. Counts are
// therefore compared with the number found at the start.
TEST(DtraitTables, AnAtomsValuesGoWhenTheAtomIsDestroyed) {
  DTRAIT::TRAIT_TABLE& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
  EXPECT_EQ(&table, &DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get());
  const DTRAIT::TRAIT_ID t = table.find_or_create_float_trait("dtrait_lifetime_test", 0.0f);
  const size_t before = table.count_values(t);
  {
    platform::test::NETLIST_BUILDER b("top");
    table.set_value(t, b.lut("a", 1), 2.0f);
    table.set_value(t, b.ff("f"), 3.0f);
    EXPECT_EQ(table.count_values(t), before + 2);
    // The netlist now belongs to this local, so the closing brace destroys it and its atoms, and
    // both values must go with them.
    std::unique_ptr<CDB_ATOM_NETLIST> netlist = b.release();
  }
  EXPECT_EQ(table.count_values(t), before);
}

}  // namespace
