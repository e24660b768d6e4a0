// Message locations of atoms: one generic location whose nodes hold instance-name ids, found through
// the netlist's name space or, for a netlist on its own, by path in the current name manager's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_location.h"
#include "platform/messages/msg_post.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// The node ids of every generic location of the message, in order, one list per location.
std::vector<std::vector<unsigned>> generic_ids(const MSG_POST& msg) {
  std::vector<std::vector<unsigned>> out;
  for (const MSG_LOCATION& location : msg.locations()) {
    const MSG_GEN_LOCATION_SCHEMA* schema = location.get_schema()->cast_to_gen();
    if (schema == nullptr) continue;
    EXPECT_EQ(location.source_text, schema->get_unmodified_source().get_string());
    out.emplace_back();
    for (const auto& object : schema->objects()) {
      out.back().push_back(dynamic_cast<const MSG_GEN_LOC_NODE&>(*object).get_id());
    }
  }
  return out;
}

TEST(HdbMsgLocation, AtomsOfOneMessageShareOneGenericLocation) {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = b.lut("u1|a", 1);
  CDB_ATOM_NODE* q = b.ff("q");
  b.netlist().set_namespace(ns);
  ASSERT_EQ(a->get_instance_name(), ns->find_name("u1|a"));
  MSG_I msg(nullptr);
  cdb_add_msg_location(&msg, a, false);
  cdb_add_msg_location(&msg, q, false);
  EXPECT_EQ(generic_ids(msg),
            (std::vector<std::vector<unsigned>>{{a->get_instance_name_id(), q->get_instance_name_id()}}));
  EXPECT_EQ(msg.location_count(), 1u);
}

// A netlist no name space names is located by the atom's path in the current compile's name space;
// without one, or without that path, the node holds 0, never the atom's id in its netlist.
TEST(HdbMsgLocation, ANetlistOnItsOwnIsLocatedByPath) {
  NETLIST_BUILDER loose("loose");
  CDB_ATOM_NODE* atom = loose.lut("core|x", 1);
  CDB_ATOM_NODE* stray = loose.lut("stray", 1);
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  mgr.set_cap_inst(ns);
  HDB_INSTANCE_NAME* name = platform::test::make_name(ns, "core|x");
  ASSERT_NE(name, nullptr);
  name->set_source_location("rtl/core.v", 12);
  {
    MSG_I msg(nullptr);
    cdb_add_msg_location(&msg, atom, false);
    EXPECT_EQ(generic_ids(msg), (std::vector<std::vector<unsigned>>{{0u}}));
  }
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
  MSG_I msg(nullptr);
  cdb_add_msg_location(&msg, atom, false);
  cdb_add_msg_location(&msg, stray, false);
  ASSERT_EQ(msg.location_count(), 2u);
  EXPECT_EQ(msg.locations()[0].source_text, "rtl/core.v:12:0") << "the name's own place comes first";
  EXPECT_EQ(generic_ids(msg), (std::vector<std::vector<unsigned>>{{name->get_id(), 0u}}));
}

TEST(HdbMsgLocation, NullArgumentsAreInternalErrors) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.lut("a", 1);
  MSG_I msg(nullptr);
  for (const auto& [what, call] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"msg != 0", [&] { cdb_add_msg_location(nullptr, atom, false); }},
           {"atom != 0", [&] { cdb_add_msg_location(&msg, nullptr, false); }},
           {"oterm != 0",
            [&] { platform::hdb_add_msg_location(&msg, static_cast<const CDB_ATOM_OTERM*>(nullptr)); }},
       }) {
    SCOPED_TRACE(what);
    if (const auto e = platform::test::internal_error_of(call)) {
      EXPECT_EQ(e->text(), what);
      EXPECT_EQ(e->module(), "CDB");
    }
  }
  EXPECT_EQ(msg.location_count(), 0u);
}

}  // namespace
