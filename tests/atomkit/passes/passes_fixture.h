// Shared set-up of the netlist-pass tests: a netlist in a name space of its own, the attribute
// interface of Pelgar, captured messages and internal errors that throw.
#pragma once

#include <string>
#include <vector>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/netlist_fixtures.h"

namespace passes_test {

inline DB_INPUT_PORT_TYPE iport(int p) { return static_cast<DB_INPUT_PORT_TYPE>(p); }
inline DB_OUTPUT_PORT_TYPE oport(int p) { return static_cast<DB_OUTPUT_PORT_TYPE>(p); }

// A virtual-pin assignment (VIRTUAL_PIN "ON" by default) to `target`, where the virtual IO pass
// reads it; a refusal fails the current test and gives null.
inline HDB_ASSIGNMENT* assign_virtual_pin(HDB_NAMESPACE* ns, const std::string& target,
                                          const std::string& value = "ON",
                                          ACF_VARIABLE_TYPE_ENUM variable = ACF_VAR_VIRTUAL_PIN) {
  return platform::test::add_assignment(ns, variable, value, target, "", ACF_SECTION_INDIVIDUAL_NODES);
}

struct NAMED_NETLIST {
  // Ids of the posted messages in order, each with one "-" per level of nesting.
  std::vector<std::string> posted_ids() const {
    std::vector<std::string> out;
    for (const platform::MSG_RECORD& m : capture.messages()) {
      out.push_back(std::string(m.depth, '-') + std::to_string(m.id));
    }
    return out;
  }

  HDB_NAME_MGR mgr;
  platform::HDB_SCOPED_CURRENT_NAME_MGR current{&mgr};
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  platform::CGA_SCOPED_FAMILY cga{52};
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  platform::MSG_CAPTURE capture;
  platform::test::NETLIST_BUILDER b{"top"};
};

}  // namespace passes_test
