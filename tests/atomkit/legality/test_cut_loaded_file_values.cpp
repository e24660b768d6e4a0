// Values a netlist file can hold that once ended a stage run over the loaded design: each is refused
// when the file is read (naming file, line and column), or the stage that met it reports a user
// error about the atom, never an internal error.
#include <memory>
#include <string>
#include <vector>

#include "legality_fixture.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace legality_test {
namespace {

// A netlist of the given atom lines.
std::string netlist_text(const std::string& atoms) {
  return R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[
)" + atoms +
         "\n]}}\n";
}

// The settings every fixed-point DSP check reads: mode m18x18_full, operands from the inputs,
// unsigned, no scan-in, no chain adder; no multiplier input bits.
const char* const k_mac_settings =
    R"("bool":{"CGA_BOOL_USE_CHAINADDER":0,"CGA_BOOL_AY_USE_SCAN_IN":0,"CGA_BOOL_BY_USE_SCAN_IN":0,"CGA_BOOL_SIGNED_MAX":0,)"
    R"("CGA_BOOL_SIGNED_MAY":0,"CGA_BOOL_SIGNED_MBX":0,"CGA_BOOL_SIGNED_MBY":0},"enum":{"CGA_ENUM_OPERATION_MODE":2,)"
    R"("CGA_ENUM_OPERAND_SOURCE_MAX":1,"CGA_ENUM_OPERAND_SOURCE_MAY":1,"CGA_ENUM_OPERAND_SOURCE_MBX":1,"CGA_ENUM_OPERAND_SOURCE_MBY":1},)";

// A Dravon DSP block of four RESULTA bits whose RESULTA width is `width`.
std::string dravon_mac(const std::string& width) {
  return R"({"id":0,"type":"CDB_ATOM_DRAVON_MAC_ENUM","name":"m","out":[["DB_RESULTA",0],["DB_RESULTA",1],["DB_RESULTA",2],["DB_RESULTA",3]],"attrs":{)" +
         std::string(k_mac_settings) + R"("uint":{"CGA_UINT_RESULT_A_WIDTH":)" + width + "}}}";
}

// A Halvrin DSP block with four CHAININ bits and a chain width of `width`.
std::string halvrin_mac(const std::string& width) {
  return R"({"id":0,"type":"CDB_ATOM_HALVRIN_MAC_ENUM","name":"m","in":[["DB_CHAININ",0],["DB_CHAININ",1],["DB_CHAININ",2],["DB_CHAININ",3],)"
         R"(["DB_AX",0,{"const":"gnd"}],["DB_AY",0,{"const":"gnd"}]],)"
         R"("out":[["DB_RESULTA",0]],"attrs":{)" +
         std::string(k_mac_settings) +
         R"("uint":{"CGA_UINT_AX_WIDTH":1,"CGA_UINT_AY_SCAN_IN_WIDTH":1,"CGA_UINT_RESULT_A_WIDTH":1,"CGA_UINT_CHAIN_INOUT_WIDTH":)" +
         width + "}}}";
}

const char* const k_pravix =
    R"({"id":0,"type":"CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM","name":"px","in":[["DB_IPORT_PRAVIX_CLK",0]],"attrs":{"enum":{"CGA_ENUM_DSP_MODE":2}}})";

struct CASE {
  const char* what;
  std::string atoms;
  DEV_FAMILY_ENUM family;  // the checker's, and the device's unless `device` is given
  DEV_FAMILY_ENUM device;
  std::string refused;  // the reader's error after "values.json:"; empty when the file loads
  std::string posted;   // the start of the stage's first user error when it loads; empty: the atom is legal
};

class LoadedFileValues : public LEGALITY_TEST {};

TEST_F(LoadedFileValues, AreRefusedWhenReadOrReportedByTheStage) {
  const std::string not_handled =
      "Atom \"px\" of type \"CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM\" cannot be handled: ";
  const CASE cases[] = {
      {"a RESULTA width whose bit count wraps", dravon_mac("4294967233"), DEV_FAMILY_DRAVON,
       DEV_FAMILY_DRAVON,
       "2:130: atom 0: attribute \"CGA_UINT_RESULT_A_WIDTH\": 4294967233 lies outside 0 .. 65536 (bits of a "
       "port)",
       ""},
      {"a RESULTA width of every bit a port can have", dravon_mac("65536"), DEV_FAMILY_DRAVON,
       DEV_FAMILY_DRAVON, "",
       "The width of port RESULTA for DSP block WYSIWYG primitive \"m\" should match the value given by the "
       "parameter "
       "result_a_width."},
      {"a chain width of 2^32 - 1", halvrin_mac("4294967295"), DEV_FAMILY_HALVRIN, DEV_FAMILY_HALVRIN,
       "2:211: atom 0: attribute \"CGA_UINT_CHAIN_INOUT_WIDTH\": 4294967295 lies outside 0 .. 65536 (bits of "
       "a port)",
       ""},
      {"a chain width of every bit a port can have", halvrin_mac("65536"), DEV_FAMILY_HALVRIN,
       DEV_FAMILY_HALVRIN, "", ""},
      {"a DSP-pravix block on a Halvrin device", k_pravix, DEV_FAMILY_HALVRIN, DEV_FAMILY_HALVRIN, "",
       not_handled + "the device's family Halvrin has no DSP-pravix blocks"},
      {"a DSP-pravix block checked on a Dravon device", k_pravix, DEV_FAMILY_HALVRIN, DEV_FAMILY_DRAVON, "",
       not_handled + "the device's family Dravon has no DSP-pravix blocks"},
      {"a global type above its table",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","in":[["DB_CLOCK",0,{"gtype":15}]]})",
       DEV_FAMILY_DRAVON, DEV_FAMILY_DRAVON, "2:82: \"gtype\": 15 is out of range (0..12)", ""},
      {"a global type below its table",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"f","in":[["DB_CLOCK",0,{"gtype":-16}]]})",
       DEV_FAMILY_DRAVON, DEV_FAMILY_DRAVON, "2:82: \"gtype\": -16 is out of range (0..12)", ""},
      {"a clock type outside the clock buffer's table",
       R"({"id":0,"type":"CDB_ATOM_DRAVON_CLKBUF_ENUM","name":"c","attrs":{"enum":{"CGA_ENUM_CLOCK_TYPE":4294967295}}})",
       DEV_FAMILY_DRAVON, DEV_FAMILY_DRAVON,
       "2:57: atom 0: attribute \"CGA_ENUM_CLOCK_TYPE\": 4294967295 lies outside 0 .. 7 (clock type)", ""},
      {"a PLL record that gives its type twice",
       R"({"id":0,"type":"CDB_ATOM_VELMORAV_PLL_ENUM","name":"p","pll":"{\"type\":1,\"type\":2}"})",
       DEV_FAMILY_DRAVON, DEV_FAMILY_DRAVON, "2:56: atom 0: \"pll\": \"type\" given twice", ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = netlist_text(c.atoms);
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    const bool loaded = platform::cdb_netlist_from_json(text, "values.json", &netlist, &error);
    EXPECT_EQ(loaded, c.refused.empty()) << error;
    if (!loaded) {
      EXPECT_EQ(error, "values.json:" + c.refused);
      continue;
    }
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(c.device));
    platform::CGA_SCOPED_FAMILY family(c.family);
    m_capture.clear();
    CUT_ATOM_LEGALITY checker(c.family);
    EXPECT_EQ(checker.check_atom(netlist->raw_nodes()[0], KVTGEN_FLOW_TYPE_MAPPER), c.posted.empty());
    if (c.posted.empty()) {
      EXPECT_EQ(texts(), std::vector<std::string>{});
    } else {
      ASSERT_FALSE(texts().empty());
      EXPECT_EQ(texts().front().substr(0, c.posted.size()), c.posted) << texts().front();
    }
  }
}

}  // namespace
}  // namespace legality_test
