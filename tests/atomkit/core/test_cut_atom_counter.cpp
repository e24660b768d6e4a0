// Device elements of WYSIWYG types and the per-element atom counts.
#include <gtest/gtest.h>

#include "cut_atom_counter.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// Checks how WYSIWYG type numbers map to device elements and how a counter tallies the atoms of a
// netlist by element. Elements are looked up by name through one helper, then compared with what
// the type lookup returns for static types, a type registered at run time and numbers out of
// range. The lookups answer an unknown name or number with the generic element, whereas the
// counter throws when asked for that element.
DEV_ELEMENT_ENUM element_of(const char* name) { return cut_get_dev_element_enum_by_name(name); }

TEST(CutDevElements, StaticTypesResolveByName) {
  const DEV_ELEMENT_ENUM generic = dsym_get_generic_dev_element_enum();
  const DEV_ELEMENT_ENUM ff = element_of("FF");
  // An unknown name also yields the generic element, so without this fatal check an unresolved FF
  // would make the tallies below compare generic with generic.
  ASSERT_NE(ff, generic);
  EXPECT_EQ(element_of("ff"), ff);
  EXPECT_EQ(element_of("NO_SUCH_ELEMENT"), generic);
  EXPECT_EQ(cut_get_dev_elements_of_wys_type(static_cast<CVE_DODIWYG_TYPE>(1)), std::vector<DEV_ELEMENT_ENUM>{generic});
  EXPECT_EQ(cut_get_dev_elements_of_wys_type(static_cast<CVE_DODIWYG_TYPE>(387)), std::vector<DEV_ELEMENT_ENUM>{generic});
  int ff_entries = 0, generic_entries = 0;
  // Covers type numbers 0 to 387. Of these 388, 17 land on FF and 8 on the generic element, which
  // leaves 363 for other elements.
  for (int type = 0; type < 388; ++type) {
    const auto elements = cut_get_dev_elements_of_wys_type(static_cast<CVE_DODIWYG_TYPE>(type));
    ASSERT_EQ(elements.size(), 1u);
    ff_entries += elements[0] == ff;
    generic_entries += elements[0] == generic;
  }
  EXPECT_EQ(ff_entries, 17);
  EXPECT_EQ(generic_entries, 8);
  EXPECT_EQ(cut_get_dev_elements_of_wys_type(static_cast<CVE_DODIWYG_TYPE>(37))[0], ff);
  EXPECT_EQ(cut_get_dev_elements_of_wys_type(static_cast<CVE_DODIWYG_TYPE>(45))[0], element_of("LE_COMB"));
}

TEST(CutDevElements, DynamicAndOutOfRangeTypes) {
  const CVE_DODIWYG_TYPE dynamic = platform::wys_register_dynamic("counter_test_iopll", "IOPLL");
  EXPECT_EQ(cut_get_dev_elements_of_wys_type(dynamic), std::vector<DEV_ELEMENT_ENUM>{element_of("IOPLL")});
  // A number no registered primitive has (a netlist file may hold any) occupies the generic element.
  const std::vector<DEV_ELEMENT_ENUM> generic{dsym_get_generic_dev_element_enum()};
  EXPECT_EQ(cut_get_dev_elements_of_wys_type(static_cast<CVE_DODIWYG_TYPE>(-1)), generic);
  // The maximum is an exclusive bound: even read after the registration above, it is no known type
  // itself.
  EXPECT_EQ(cut_get_dev_elements_of_wys_type(static_cast<CVE_DODIWYG_TYPE>(dsym_get_max_cve_dodiwyg_type())),
            generic);
  EXPECT_TRUE(cut_is_known_wys_type(dynamic));
  EXPECT_FALSE(cut_is_known_wys_type(static_cast<CVE_DODIWYG_TYPE>(-1)));
  EXPECT_FALSE(cut_is_known_wys_type(static_cast<CVE_DODIWYG_TYPE>(dsym_get_max_cve_dodiwyg_type())));
}

TEST(CutAtomCounter, CountsFlattenedAtomsPerElement) {
  CDB_ATOM_NETLIST n("top");
  for (const char* name : {"f0", "f1"}) n.create_atom(CDB_ATOM_DRAVON_FF_ENUM, name, {}, {});
  n.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "lut", {}, {});
  CDB_ATOM_BLACKBOX* box = n.create_blackbox("box", {}, {});
  CDB_ATOM_NETLIST* child = n.create_child_netlist(box, "child");
  // Third FF, one level down: the expected 3 is f0 and f1 in top plus this one.
  child->create_atom(CDB_ATOM_DRAVON_FF_ENUM, "inner", {}, {});

  CUT_ATOM_COUNTER counter;
  EXPECT_THROW(counter.get_count_of(element_of("FF")), platform::internal_error);  // not counted yet
  counter.count_used_resources(&n);
  EXPECT_EQ(counter.get_count_of(element_of("FF")), 3);
  EXPECT_EQ(counter.get_count_of(element_of("LE_COMB")), 1);
  // An element without atoms counts as 0, while the invalid and generic elements throw even after
  // a count.
  EXPECT_EQ(counter.get_count_of(element_of("MAC")), 0);
  EXPECT_THROW(counter.get_count_of(DEV_ELEMENT_INVALID), platform::internal_error);
  EXPECT_THROW(counter.get_count_of(dsym_get_generic_dev_element_enum()), platform::internal_error);

  CDB_ATOM_NETLIST other("other");
  // The second netlist is empty, so FF must drop from 3 to 0; adding up would leave 3.
  counter.count_used_resources(&other);  // a second count replaces the first
  EXPECT_EQ(counter.get_count_of(element_of("FF")), 0);
  EXPECT_THROW(counter.count_used_resources(nullptr), platform::internal_error);
}

}  // namespace
