// Fixture of the comparison tests: small atoms in one netlist, the current attribute interface, and
// a run of a comparison whose queued messages come back as their console lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cut_compare_atoms.h"
#include "cut_msgr.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_compare_test {

using platform::test::NETLIST_BUILDER;

struct RUN {
  bool result = false;
  std::vector<std::string> lines;  // console lines of the queued messages, posted in queue order
  size_t queued = 0;
};

class COMPARE_TEST : public ::testing::Test {
 protected:
  CGA_INTERFACE* cga() const { return m_family.get(); }

  // Runs the comparison with a messenger and posts what it queued.
  static RUN run(const CUT_COMPARE_ATOMS& cmp, std::vector<CDB_ATOM_NODE*> atoms,
                 CUT_COMPARE_CHECK_TYPE check = CUT_COMPARE_CHECK_ALL) {
    RUN out;
    CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
    out.result = cmp.are_atoms_equivalent(atoms, check, &msgr);
    EXPECT_TRUE(msgr.is_queue_mode());
    out.queued = msgr.size();
    platform::MSG_CAPTURE capture;
    msgr.post();
    out.lines = capture.lines();
    return out;
  }
  // The answer alone, without a messenger.
  static bool quiet(const CUT_COMPARE_ATOMS& cmp, std::vector<CDB_ATOM_NODE*> atoms,
                    CUT_COMPARE_CHECK_TYPE check = CUT_COMPARE_CHECK_ALL) {
    return cmp.are_atoms_equivalent(atoms, check, nullptr);
  }

  static std::string param_error(const std::string& name) {
    return "Error (21084): Parameter \"" + name + "\" must have the same value";
  }
  static std::string param_info(const CDB_ATOM_NODE* atom, const std::string& value) {
    return "    Info (21086): Atom \"" + atom->get_string_hpath() + "\" has a value of \"" + value + "\"";
  }
  static std::string source_info(const CDB_ATOM_NODE* atom, const std::string& source) {
    return "    Info (21090): Atom \"" + atom->get_string_hpath() + "\" is driven by source \"" + source + "\"";
  }

  platform::CGA_SCOPED_FAMILY m_family{52};
  NETLIST_BUILDER m_b{"top"};
};

}  // namespace cut_compare_test
