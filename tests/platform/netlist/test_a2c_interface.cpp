// Atom metadata: absent store, per-atom pairs and terminal lists.
#include <gtest/gtest.h>

#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// Takes the one shared metadata store from absent to created and back to absent, asking for values
// along the way. Two atoms of the same type show that a value set under a key belongs to one atom
// alone.
TEST(A2cInterface, StoreHoldsPairsPerAtom) {
  // The store is shared by the whole process, so one left by an earlier test would break the null
  // check below.
  A2C_INTERFACE::destroy_instance();
  EXPECT_EQ(A2C_INTERFACE::get_instance(), nullptr);
  CDB_ATOM_NETLIST n("top");
  CDB_ATOM_NODE* ff = n.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "ff", {{DB_DATA_IN, 0}}, {});
  CDB_ATOM_NODE* other = n.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "other", {}, {});
  const KSYM ns = KSYM::use_namespace("A2C_TEST");
  const KSYM key = KSYM::use(ns, "FF_QFB");
  const KSYM value = KSYM::use(ns, "TRUE");

  A2C_INTERFACE* store = A2C_INTERFACE::create_instance();
  ASSERT_EQ(A2C_INTERFACE::get_instance(), store);
  // An unset key reads as a null KSYM.
  EXPECT_TRUE(store->get_atom_metadata(*ff, key).is_null());
  store->set_atom_metadata(*ff, key, value);
  EXPECT_EQ(store->get_atom_metadata(*ff, key), value);
  EXPECT_TRUE(store->get_atom_metadata(*other, key).is_null());
  store->add_term_metadata(ff->iterm_slot(0), value);
  EXPECT_EQ(store->get_term_metadata(ff->iterm_slot(0)), std::vector<KSYM>{value});
  store->forget_atom(*ff);
  EXPECT_TRUE(store->get_atom_metadata(*ff, key).is_null());
  A2C_INTERFACE::destroy_instance();
  EXPECT_EQ(A2C_INTERFACE::get_instance(), nullptr);
}

}  // namespace
