// Fixture pieces of the CUT_ATOM_UTIL tests: delay chains and modal registers (registered as
// dynamic primitives, since the static atom types have neither), LUT masks and port usages.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cut_atom_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_au_test {

using platform::test::NETLIST_BUILDER;

inline CDB_ATOM_TYPE delay_chain_type() {
  static const CDB_ATOM_TYPE s_type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cut_au_test_delay_chain";
    p.element = "GENERIC";
    p.basic_type = CDB_ATOM_INPUT_DELAY_CHAIN_ENUM;
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_DELAY_CHAIN});
    p.ports = {{"datain", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT},
               {"dataout", DB_DATA_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return s_type;
}

inline CDB_ATOM_NODE* delay_chain(NETLIST_BUILDER& b, const std::string& name) {
  return b.atom(delay_chain_type(), name, {{DB_DATA_IN, 0}}, {{DB_DATA_OUT, 0}});
}

// A register with a mode: `modal` false registers one whose type lacks the modal kind.
inline CDB_ATOM_TYPE dynamic_ff_type(bool modal, CDB_ATOM_BASIC_TYPE basic = CDB_ATOM_FF_ENUM) {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = std::string("cut_au_test_ff_") + (modal ? "modal_" : "plain_") + std::to_string(basic);
  p.element = "FF";
  p.basic_type = basic;
  p.kinds = modal ? platform::detail::cdb_kind_set({CDB_KIND_FF, CDB_KIND_MODAL})
                  : platform::detail::cdb_kind_set({CDB_KIND_FF});
  p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"q", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
  return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
}

inline CDB_ATOM_NODE* mode_ff(NETLIST_BUILDER& b, const std::string& name, const std::string& mode,
                              bool modal = true, CDB_ATOM_BASIC_TYPE basic = CDB_ATOM_FF_ENUM) {
  CDB_ATOM_NODE* atom = b.atom(dynamic_ff_type(modal, basic), name, {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  atom->cast_to_dynamic()->set_mode(mode);
  return atom;
}

// Wires from -> to and records the usages that "used as" tests read.
inline void used_wire(NETLIST_BUILDER& b, CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE out, CDB_ATOM_NODE* to,
                      DB_INPUT_PORT_TYPE in, unsigned short in_index = 0) {
  b.wire(from, out, to, in, 0, in_index);
  NETLIST_BUILDER::out(from, out)->set_usage(out);
  NETLIST_BUILDER::in(to, in, in_index)->set_usage(in);
}

// A LUT whose mask is `mask` over `inputs` inputs.
inline CDB_ATOM_NODE* mask_lut(NETLIST_BUILDER& b, const std::string& name, unsigned inputs, uint64_t mask) {
  CDB_ATOM_NODE* lut = b.lut(name, inputs);
  EXPECT_TRUE(cga_current_interface()->set_lutmask_data(lut, CGA_LUTMASK_LUT_MASK, inputs, mask));
  return lut;
}

using platform::test::internal_error_text;

}  // namespace cut_au_test
