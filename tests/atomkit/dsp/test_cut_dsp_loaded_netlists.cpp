// DSP blocks of every generation as netlist files hold them, loaded from netlist text, through the
// checks a tool runs on a loaded design: the atom legality check, the whole-netlist legality check,
// the chain-out checks and the DSP parameter lists, under the device a project may name. A block
// that lacks what a check reads, or a device without the block, is a user error naming the atom and
// what it lacks; the queries answer as for an absent value; nothing ends the process.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cut_atom_legality.h"
#include "cut_atom_util.h"
#include "cut_fp_mac_unified_util.h"
#include "cut_mac_chainout_util.h"
#include "cut_msg_factories.h"
#include "cut_parameter_util.h"
#include "cut_post_syn_util.h"
#include "cut_util.h"
#include "dsp_fixture.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace dsp_test {
namespace {

struct GENERATION {
  const char* name;
  DEV_FAMILY_ENUM family;
  CDB_ATOM_TYPE fixed;
  CDB_ATOM_TYPE floating;
};
constexpr GENERATION k_dravon{"Dravon", DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_MAC_ENUM,
                              CDB_ATOM_DRAVON_FP_MAC_ENUM};
constexpr GENERATION k_pelgar{"Pelgar", DEV_FAMILY_PELGAR, CDB_ATOM_MAC_52_ENUM, CDB_ATOM_FP_MAC_57_ENUM};
constexpr GENERATION k_halvrin{"Halvrin", DEV_FAMILY_HALVRIN, CDB_ATOM_HALVRIN_MAC_ENUM,
                               CDB_ATOM_HALVRIN_FP_MAC_ENUM};

const char* const k_chainadder = "CGA_BOOL_USE_CHAINADDER";

class CutDspLoadedNetlists : public DSP_TEST {
 protected:
  // A fixed-point block that passes the checks of its generation: "m18x18_full", operands from
  // its inputs, AX and AY 18 bits wide and driven, every flag the checks read set (the chain adder
  // off), registers unused. A floating-point block: "sp_mult" / "fp32_mult", AX and AY driven.
  CDB_ATOM_NODE* block(NETLIST_BUILDER& nb, CDB_ATOM_TYPE type) {
    std::vector<CDB_IPORT_SLOT> in;
    for (const PORT_BITS& p :
         std::vector<PORT_BITS>{{DB_AX, 18}, {DB_AY, 18}, {DB_CLOCK, 3}, {DB_ENA, 3}, {DB_CLEAR, 2}}) {
      for (unsigned i = 0; i < p.bits; ++i)
        in.push_back({static_cast<DB_INPUT_PORT_TYPE>(p.port), static_cast<unsigned short>(i)});
    }
    std::vector<CDB_OPORT_SLOT> out;
    for (unsigned short i = 0; i < 4; ++i) out.push_back({DB_RESULTA, i});
    CDB_ATOM_NODE* atom = nb.atom(type, "dsp", in, out);
    const bool floating =
        type == k_dravon.floating || type == k_pelgar.floating || type == k_halvrin.floating;
    set_enum(atom, CGA_ENUM_OPERATION_MODE,
             !floating                    ? CDB_MAC_MODE_M18X18_FULL
             : type == k_halvrin.floating ? CDB_MAC_MODE_FP32_MULT
                                          : CDB_MAC_MODE_SP_MULT);
    if (!floating) set_checked_attributes(atom);
    CDB_ATOM_NODE* source = nb.lut("src", 1);
    for (DB_INPUT_PORT_TYPE port : {DB_AX, DB_AY}) {
      for (unsigned short i = 0; i < 18; ++i) nb.wire(source, DB_COMB_OUT, atom, port, 0, i);
    }
    return atom;
  }

  // How many posted messages are exactly `text`.
  int count(const std::string& text) const { return posted(text); }
};

// A part of the family the legality checker can place the block on: the checker refuses an atom
// whose device element a part with power supplies lacks (a family's typical part may lack DSP
// blocks) before any DSP check runs. The typical part when none is found.
int part_for(DEV_FAMILY_ENUM family, const CDB_ATOM_NODE* atom) {
  // Making a device reads its file: each (family, element) is looked up once.
  static std::map<std::pair<int, int>, int> s_found;
  const DEV_ELEMENT_ENUM element = platform::cut_atom_dev_element(atom);
  const auto key = std::make_pair(static_cast<int>(family), static_cast<int>(element));
  if (const auto it = s_found.find(key); it != s_found.end()) return it->second;
  const DEV_PART_MANAGER parts;
  int found = parts.get_typical_part_of(family);
  for (const int part : parts.get_parts_of_family(family)) {
    const platform::SCOPED_CURRENT_DEVICE device(part);
    const DEV_DEVICE* d = device.get();
    if (d != nullptr && (d->get_power_supply_info()->get_number_of_supplies() == 0 ||
                         d->get_basic_info()->get_element_by_enum(element) != nullptr)) {
      found = part;
      break;
    }
  }
  s_found[key] = found;
  return found;
}

CDB_ATOM_NODE* dsp_of(const CDB_ATOM_NETLIST& netlist) {
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
    if (atom->is_mac()) return const_cast<CDB_ATOM_NODE*>(atom);
  }
  return nullptr;
}

std::function<void(std::string&)> without_all(const std::vector<std::string>& names) {
  return [names](std::string& text) {
    for (const std::string& name : names) without(name)(text);
  };
}

std::string not_supported(CDB_ATOM_TYPE type, const std::string& why) {
  return std::string("Atom \"dsp\" of type \"") + cdb_atom_type_name(type) + "\" cannot be handled: " + why;
}

// ---- chain-out checks: every generation, fixed- and floating-point blocks, with and without the
// chain-adder flag

struct CHAIN_ROW {
  GENERATION g;
  bool floating;
  bool with_flag;
};

TEST_F(CutDspLoadedNetlists, ChainOutChecksWithAndWithoutTheChainAdderFlag) {
  std::vector<CHAIN_ROW> rows;
  for (const GENERATION& g : {k_dravon, k_pelgar, k_halvrin}) {
    for (const bool floating : {false, true}) {
      for (const bool with_flag : {true, false}) rows.push_back({g, floating, with_flag});
    }
  }
  for (const CHAIN_ROW& r : rows) {
    const CDB_ATOM_TYPE type = r.floating ? r.g.floating : r.g.fixed;
    SCOPED_TRACE(std::string(r.g.name) + (r.floating ? " floating" : " fixed") +
                 (r.with_flag ? " with" : " without"));
    platform::CGA_SCOPED_FAMILY family(r.g.family);
    NETLIST_BUILDER nb("top");
    CDB_ATOM_NODE* written = block(nb, type);
    platform::SCOPED_CURRENT_DEVICE device(part_for(r.g.family, written));
    // A floating-point block holds the flag only where a file gives it one; a fixed-point block
    // without it is written with it and read back without.
    if (r.floating && r.with_flag) set_bool(written, CGA_BOOL_USE_CHAINADDER, false);
    const bool take_off = !r.floating && !r.with_flag;
    const std::unique_ptr<CDB_ATOM_NETLIST> read =
        reload(nb.netlist(),
               take_off ? without(k_chainadder) : std::function<void(std::string&)>([](std::string&) {}));
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp_of(*read);
    ASSERT_NE(atom, nullptr);
    const std::string lacks = not_supported(type, std::string("it holds no ") + k_chainadder);

    // The chain-out utility of the device's facade: the query reads an absent flag as off, the
    // check reports it.
    CUT_MAC_UNIFIED_UTIL mac{CUT_MAC_ATOM_PARAM_MOD_PTR{}};
    ASSERT_NE(mac.get_chainout_util(), nullptr);
    EXPECT_FALSE(mac.is_chainout_adder_used(atom));
    EXPECT_FALSE(mac.get_chainout_util()->is_chainout_adder_used(atom, nullptr));
    clear_messages();
    EXPECT_EQ(mac.get_chainout_util()->is_legal(atom, nullptr), r.with_flag);
    EXPECT_EQ(count(lacks), r.with_flag ? 0 : 1);

    // The legality checker routes floating-point blocks to their own checks, which do not read the
    // flag; a fixed-point block without it is illegal, reported once. The Pelgar parts of the device
    // data have no DSP element: the checker refuses the block for its device first.
    const bool placed = r.g.family != DEV_FAMILY_PELGAR;
    const std::string refused = std::string("The atom < dsp > is not compatible with current device < ") +
                                DEV_PART_MANAGER().get_name_of(
                                    DMGR_UTILITY::get_current_device()->get_basic_info()->get_part_enum()) +
                                " >. Please either change the IP or select a compatible device.";
    CUT_ATOM_LEGALITY checker(r.g.family);
    clear_messages();
    const bool legal = checker.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER);
    EXPECT_EQ(count(lacks), placed && !r.floating && !r.with_flag ? 1 : 0);
    EXPECT_EQ(count(refused), placed ? 0 : 1);
    if (!r.floating) EXPECT_EQ(legal, placed && r.with_flag) << testing::PrintToString(posted_texts());

    clear_messages();
    const bool netlist_legal =
        cut_legality_check_atom_netlist(r.g.family, boost::none, read.get(), nullptr, false, false, {});
    EXPECT_EQ(count(lacks), placed && !r.floating && !r.with_flag ? 1 : 0);
    if (!r.floating) EXPECT_EQ(netlist_legal, placed && r.with_flag);
  }
}

// ---- a device whose family has no DSP blocks, and no device at all

TEST_F(CutDspLoadedNetlists, DevicesWithoutTheBlocks) {
  const DEV_PART_MANAGER parts;
  struct ROW {
    const char* what;
    DEV_FAMILY_ENUM device_family;  // DEV_FAMILY_INVALID: no device current
    CDB_ATOM_TYPE type;
    const char* reason;  // null: the family has the blocks, the atom is legal
  };
  const ROW rows[] = {
      {"fixed-point under Sevrin", DEV_FAMILY_SEVRIN, CDB_ATOM_MAC_52_ENUM,
       "the device's family Sevrin has no fixed-point DSP blocks"},
      {"fixed-point under Arden", DEV_FAMILY_ARDEN, CDB_ATOM_DRAVON_MAC_ENUM,
       "the device's family Arden has no fixed-point DSP blocks"},
      // Its family has pre-adder and chain-out classes but no basic one.
      {"fixed-point under Velmora V", DEV_FAMILY_VELMORA_V, CDB_ATOM_MAC_52_ENUM,
       "the device's family Velmora V has no fixed-point DSP blocks"},
      {"fixed-point, no device", DEV_FAMILY_INVALID, CDB_ATOM_HALVRIN_MAC_ENUM, "no device is current"},
      {"floating-point under Sevrin", DEV_FAMILY_SEVRIN, CDB_ATOM_FP_MAC_57_ENUM,
       "the device's family Sevrin has no floating-point DSP blocks"},
      {"floating-point, no device", DEV_FAMILY_INVALID, CDB_ATOM_DRAVON_FP_MAC_ENUM, "no device is current"},
      {"fixed-point under Halvrin", DEV_FAMILY_HALVRIN, CDB_ATOM_HALVRIN_MAC_ENUM, nullptr},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.what);
    platform::CGA_SCOPED_FAMILY family(r.device_family != DEV_FAMILY_INVALID ? r.device_family
                                                                             : DEV_FAMILY_PELGAR);
    NETLIST_BUILDER nb("top");
    const CDB_ATOM_NODE* written = block(nb, r.type);
    // The legal row on a device that can place the block; the others on their family's typical one.
    std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device =
        r.device_family == DEV_FAMILY_INVALID ? std::make_unique<platform::SCOPED_CURRENT_DEVICE>()
        : r.reason == nullptr
            ? std::make_unique<platform::SCOPED_CURRENT_DEVICE>(part_for(r.device_family, written))
            : std::make_unique<platform::SCOPED_CURRENT_DEVICE>(parts.get_typical_part_of(r.device_family));
    const std::unique_ptr<CDB_ATOM_NETLIST> read = reload(nb.netlist(), [](std::string&) {});
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp_of(*read);
    ASSERT_NE(atom, nullptr);
    const std::string finding = r.reason != nullptr ? not_supported(r.type, r.reason) : std::string();
    const DEV_FAMILY_ENUM checker_family =
        r.device_family != DEV_FAMILY_INVALID ? r.device_family : DEV_FAMILY_GENERIC;

    CUT_ATOM_LEGALITY checker(checker_family);
    clear_messages();
    EXPECT_EQ(checker.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER), r.reason == nullptr)
        << testing::PrintToString(posted_texts());
    if (r.reason != nullptr) EXPECT_EQ(count(finding), 1) << testing::PrintToString(posted_texts());

    clear_messages();
    const bool netlist_legal =
        cut_legality_check_atom_netlist(checker_family, boost::none, read.get(), nullptr, false, false, {});
    if (r.reason != nullptr) {
      EXPECT_FALSE(netlist_legal);
      EXPECT_EQ(count(finding), 1);
    }

    // Without the block, the fixed-point facade answers as for an absent one.
    if (r.reason != nullptr && !atom->is_fp_mac()) {
      CUT_MAC_UNIFIED_UTIL mac{CUT_MAC_ATOM_PARAM_MOD_PTR{}};
      EXPECT_EQ(mac.get_basic_util(), nullptr);
      EXPECT_EQ(mac.get_basic_mode(atom), CDB_MAC_MODE_NONE);
      EXPECT_EQ(mac.get_input_port_width(atom, DB_AX), 0u);
      EXPECT_EQ(mac.get_num_of_mult_elements(atom), 0u);
      EXPECT_EQ(mac.get_usage_estimation(atom), 1.0);
      EXPECT_FALSE(mac.is_input_port_registered(atom, DB_AX, 0));
      EXPECT_FALSE(mac.is_chainout_adder_used(atom));
      // Setters change nothing: there is no block to set.
      const std::function<void()> setters[] = {
          [&] { mac.set_basic_mode(atom, CDB_MAC_MODE_M27X27); },
          [&] { mac.set_clear_type(atom, CDB_MAC_CLEAR_TYPE_SCLR); },
          [&] { mac.set_input_port_width(atom, DB_AX, 3); },
          [&] { mac.set_output_port_width(atom, DB_RESULTA, 3); },
          [&] { mac.set_input_port_clock(atom, DB_AX, CDB_MAC_CLK_1, 0); },
          [&] { mac.set_output_port_clock(atom, DB_RESULTA, CDB_MAC_CLK_1); },
          [&] { mac.set_input_port_clock_enable(atom, DB_AX, CDB_MAC_CLKEN_1, 0); },
          [&] { mac.set_output_port_clock_enable(atom, DB_RESULTA, CDB_MAC_CLKEN_1); },
          [&] { mac.set_signed_input_port(atom, DB_AX, true); },
          [&] { mac.set_preadder_subtract(atom, 0, true); },
          [&] { mac.set_operand_sources(atom, 0, CDB_MAC_OP_SRC_COEF, CDB_MAC_OP_SRC_PREADDER); },
      };
      const std::string before = platform::cdb_netlist_to_json(*read);
      for (const auto& set : setters) set();
      EXPECT_EQ(platform::cdb_netlist_to_json(*read), before);
      // Told not to post, the check is as false and says nothing.
      mac.set_dont_post_error_messages(true);
      clear_messages();
      EXPECT_FALSE(mac.is_legal(atom));
      EXPECT_EQ(posted_texts(), std::vector<std::string>{});
    }
    if (r.reason != nullptr && atom->is_fp_mac()) {
      CUT_FP_MAC_UNIFIED_UTIL fp(false, DEV_FAMILY_INVALID);
      EXPECT_EQ(fp.get_util(), nullptr);
      EXPECT_EQ(fp.get_fp_mode(atom), CDB_MAC_MODE_NONE);
      EXPECT_EQ(fp.get_all_register_clock_params(), std::vector<CGA_ENUM_DATA_ENUM>{});
      EXPECT_EQ(fp.get_enum_data_for_port_clock(atom, DB_AX, 0), CUT_FP_MAC_NO_PARAM);
      EXPECT_FALSE(fp.is_port_registered(atom, DB_RESULTA));
      EXPECT_FALSE(fp.has_unregistered_timing_critical_register(atom));
    }
  }
}

// ---- parameter lists of blocks without their widths, under each family's list

TEST_F(CutDspLoadedNetlists, ParameterListsOfBlocksWithoutWidths) {
  // The widths the block holds (the others it lacks already).
  const std::vector<std::string> k_held_widths = {"CGA_UINT_AX_WIDTH", "CGA_UINT_AY_SCAN_IN_WIDTH",
                                                  "CGA_UINT_RESULT_A_WIDTH"};
  struct ROW {
    GENERATION g;
    const char* what;
    std::function<void(std::string&)> edit;
    std::vector<std::string> names;   // named listing when not empty
    std::vector<std::string> widths;  // the width entries listed, in order
    const char* lacking;              // the widths the message names; null: no message
  };
  const std::vector<ROW> rows = {
      {k_dravon,
       "three widths held",
       [](std::string&) {},
       {},
       {"ax_width", "ay_scan_in_width", "result_a_width"},
       "az_width, bx_width, by_width, bz_width, scan_out_width, result_b_width"},
      {k_pelgar,
       "three widths held",
       [](std::string&) {},
       {},
       {"ax_width", "ay_scan_in_width", "result_a_width"},
       "az_width, bx_width, by_width, bz_width, scan_out_width, result_b_width"},
      {k_halvrin,
       "three widths held",
       [](std::string&) {},
       {},
       {"ax_width", "ay_scan_in_width", "result_a_width"},
       "az_width, bx_width, by_width, bz_width, cx_width, cy_width, dx_width, dy_width, ex_width, ey_width, "
       "fx_width, fy_width, scan_out_width, result_b_width, chain_inout_width"},
      {k_pelgar,
       "no width",
       without_all(k_held_widths),
       {},
       {},
       "ax_width, ay_scan_in_width, az_width, bx_width, by_width, bz_width, scan_out_width, result_a_width, "
       "result_b_width"},
      // Named listing: only the widths the list takes are said.
      {k_pelgar, "named, held", [](std::string&) {}, {"ax_width"}, {"ax_width"}, nullptr},
      {k_pelgar, "named, lacking", [](std::string&) {}, {"AX_WIDTH", "bz_width"}, {"ax_width"}, "bz_width"},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::string(r.g.name) + " " + r.what);
    platform::CGA_SCOPED_FAMILY family(r.g.family);
    NETLIST_BUILDER nb("top");
    block(nb, r.g.fixed);
    const std::unique_ptr<CDB_ATOM_NETLIST> read = reload(nb.netlist(), r.edit);
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp_of(*read);
    ASSERT_NE(atom, nullptr);
    CUT_UTIL util(r.g.family, nullptr);
    CUT_PARAMETER_UTIL params(&util);
    std::vector<CUT_ATOM_PARAMETER> list;
    clear_messages();
    if (r.names.empty()) {
      params.get_parameter_list(atom, &list, false, false);
    } else {
      std::vector<std::string_view> names(r.names.begin(), r.names.end());
      params.get_named_parameters(atom, &list, names);
    }
    std::vector<std::string> widths;
    for (const CUT_ATOM_PARAMETER& entry : list) {
      if (entry.name().size() > 6 && entry.name().ends_with("_width")) widths.push_back(entry.name());
    }
    EXPECT_EQ(widths, r.widths);
    if (r.lacking != nullptr) {
      EXPECT_EQ(posted_texts(), std::vector<std::string>{not_supported(
                                    r.g.fixed, std::string("it holds no ") + r.lacking +
                                                   ", left out of its parameter list as widths of 0")});
    } else {
      EXPECT_EQ(posted_texts(), std::vector<std::string>{});
    }
  }
}

// A floating-point chain input fed by a blackbox whose inside drives nothing: connected, yet no atom
// drives it once the hierarchy is flattened. The chain-ring walk ends there; the chain rules judge it.
TEST_F(CutDspLoadedNetlists, ChainInputFedByAnEmptyBlackbox) {
  const std::string text =
      R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[
{"id":0,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"u1","wys":387,"out":[["DB_COMB_OUT",0,{"fanout":[[2,0]]}]],"child":{"name":"u1","flatten":1,"modifiable":true,"atoms":[
{"id":1,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u1|out0","wys":2,"boundary":["output",0],"in":[["DB_OBUF_IN",0]]}
]}},
{"id":2,"type":"CDB_ATOM_FP_MAC_57_ENUM","name":"dsp","in":[["DB_CHAININ",0],["DB_AX",0]],"out":[["DB_CHAINOUT",0],["DB_RESULTA",0]],"attrs":{"bool":{"CGA_BOOL_USE_CHAININ":1},"enum":{"CGA_ENUM_OPERATION_MODE":20}}}
]}})";
  std::unique_ptr<CDB_ATOM_NETLIST> read;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "dsp.json", &read, &error)) << error;
  platform::CGA_SCOPED_FAMILY family(52);
  for (const GENERATION& g : {k_dravon, k_pelgar, k_halvrin}) {
    SCOPED_TRACE(g.name);
    CUT_FP_MAC_UNIFIED_UTIL fp(false, g.family);
    clear_messages();
    EXPECT_FALSE(fp.is_legal(dsp_of(*read)));
    for (const unsigned id : posted_ids()) EXPECT_NE(id, CUT_MSG_ID_ECUT_CUT_FP_MAC_INVALID_CHAINOUT);
  }
}

}  // namespace
}  // namespace dsp_test
