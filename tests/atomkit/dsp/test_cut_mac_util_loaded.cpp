// The old-style static MAC utility on DSP blocks of every generation loaded from netlist text: the
// port-gated and refused operations, the widths, migration-cell id and clock driver a block may lack,
// the floating-point register check of each primitive, and the clear type of the Dravon generation.
// Each answers as for an absent value and reports the block, naming what it cannot answer; nothing
// ends the process, and the setters leave the netlist as it was.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "cut_mac_unified_util.h"
#include "cut_mac_util.h"
#include "dsp_fixture.h"
#include "platform/catalog/cat_dsym.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace dsp_test {
namespace {

using U = CUT_MAC_UTIL;

// Loads single DSP blocks from netlist text and asks CUT_MAC_UTIL, and at the end
// CUT_MAC_UNIFIED_UTIL, questions that the block cannot answer. A test picks block types from
// k_blocks, opens the attribute family that the type names, loads the netlist and finds the atom
// called "dsp" in it. It then clears the messages, makes the calls and compares both the answers
// and the complete list of posted texts. Where setters are involved, the netlist is written out as
// text before and after, and the two texts must be equal. The loaded netlist owns the atom, so it
// has to stay alive while the atom is used.
struct BLOCK_TYPE {
  const char* name;  // as the netlist text names it
  CDB_ATOM_TYPE type;
  int family;  // whose attribute interface reads it
};
// The order is part of the contract with the tests below, which pick entries by index: 1 is the
// block read under family 52, and 3 to 5 are the floating-point blocks. A new entry belongs at the
// end.
const BLOCK_TYPE k_blocks[] = {
    {"CDB_ATOM_DRAVON_MAC_ENUM", CDB_ATOM_DRAVON_MAC_ENUM, 15},
    {"CDB_ATOM_MAC_52_ENUM", CDB_ATOM_MAC_52_ENUM, 52},
    {"CDB_ATOM_HALVRIN_MAC_ENUM", CDB_ATOM_HALVRIN_MAC_ENUM, 44},
    {"CDB_ATOM_DRAVON_FP_MAC_ENUM", CDB_ATOM_DRAVON_FP_MAC_ENUM, 15},
    {"CDB_ATOM_FP_MAC_57_ENUM", CDB_ATOM_FP_MAC_57_ENUM, 52},
    {"CDB_ATOM_HALVRIN_FP_MAC_ENUM", CDB_ATOM_HALVRIN_FP_MAC_ENUM, 44},
};

// Gives the tests a way to load a netlist, to find the block in it and to build the text it
// reports. The fixed name "dsp" ties the three helpers together.
class CutMacUtilLoaded : public DSP_TEST {
 protected:
  // One DSP block "dsp" (inputs ax, clk, clr, chainin; output resulta) with `attrs` (the text of the
  // atom's "attrs" object, without braces) and `more` atoms after it.
  std::unique_ptr<CDB_ATOM_NETLIST> load(const BLOCK_TYPE& block, const std::string& attrs,
                                         const std::string& clock = R"(["DB_CLOCK",0])", const std::string& more = "") {
    // The text is pasted together, not built from a data structure, so the arguments must fit as
    // they are. `clock` is a run of entries for the "in" array and may hold several of them, while
    // `more` has to begin with a comma since it follows the first atom.
    const std::string text =
        R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)"
        "\n" R"({"id":0,"type":")" + std::string(block.name) +
        R"(","name":"dsp","in":[["DB_AX",0],)" + clock + R"(,["DB_CLEAR",0],["DB_CHAININ",0]],)"
        R"("out":[["DB_RESULTA",0]],"attrs":{)" + attrs + "}}" + more + "\n]}}";
    std::unique_ptr<CDB_ATOM_NETLIST> read;
    std::string error;
    // A failed read is only recorded here, because a fatal assertion cannot be used in a function
    // that returns a value. Callers therefore test the returned pointer themselves before they use
    // it. The message carries the whole text, as it differs from row to row.
    EXPECT_TRUE(platform::cdb_netlist_from_json(text, "dsp.json", &read, &error)) << error << "\n" << text;
    return read;
  }
  static CDB_ATOM_NODE* dsp(const CDB_ATOM_NETLIST& netlist) {
    // The search goes by name, so it still finds the block when `more` adds further atoms. The
    // traversal hands out const nodes, but the setters under test need a mutable one, hence the
    // cast; the pointer belongs to the netlist.
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
      if (atom->get_name() == "dsp") return const_cast<CDB_ATOM_NODE*>(atom);
    }
    return nullptr;
  }
  static std::string cannot(const BLOCK_TYPE& block, const std::string& why) {
    // Builds the complete message, with the type name taken from the same catalog function for
    // every block. Comparing full texts means that a report about another atom or type fails the
    // test.
    return std::string("Atom \"dsp\" of type \"") + cdb_atom_type_name(block.type) + "\" cannot be handled: " + why;
  }
};

// ---- port-gated operations: every generation's fixed- and floating-point block, a port it has
// (ax, resulta) and one it lacks (bx, chainout)

struct GATED {
  const char* name;
  // The flag chooses the port, not the operation: the row maps it to a port of the right direction
  // through the helpers of the test.
  std::function<long(CDB_ATOM_NODE*, bool)> call;  // with the port the block has, or lacks
  long answer;                                     // both ways
};

// Runs a table of getters and setters over six blocks and both port choices. The answer must be
// the same with and without the port, so only the message tells a caller that the question had no
// real answer.
TEST_F(CutMacUtilLoaded, PortGatedOperationsAnswerAsWithoutThePort) {
  // Turns the flag into a port: true gives one that the loaded block has, false one that it lacks.
  // Output ports have a helper of their own.
  const auto in = [](bool has) { return has ? DB_AX : DB_BX; };
  const auto out = [](bool has) { return has ? DB_RESULTA : DB_CHAINOUT; };
  // Setters return nothing, so this wrapper supplies a 0 that lets them share the table with the
  // getters. For those rows the real check is the message and the unchanged netlist.
  const auto set = [](const std::function<void()>& setter) {
    setter();
    return 0L;
  };
  // Questions about use answer 0, and getters of a clock or clear answer -1, since 0 could be
  // mistaken for a real clock number.
  const GATED rows[] = {
      {"control_signal_has_output_register", [&](CDB_ATOM_NODE* a, bool h) { return long{U::control_signal_has_output_register(a, in(h))}; }, 0},
      {"is_input_port_registered", [&](CDB_ATOM_NODE* a, bool h) { return long{U::is_input_port_registered(a, in(h))}; }, 0},
      {"is_pipeline_registered", [&](CDB_ATOM_NODE* a, bool h) { return long{U::is_pipeline_registered(a, in(h))}; }, 0},
      {"is_output_port_registered", [&](CDB_ATOM_NODE* a, bool h) { return long{U::is_output_port_registered(a, out(h))}; }, 0},
      {"is_output_register_used", [&](CDB_ATOM_NODE* a, bool h) { return long{U::is_output_register_used(a, in(h))}; }, 0},
      {"get_input_port_clock", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_input_port_clock(a, in(h))}; }, -1},
      {"get_input_port_clear", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_input_port_clear(a, in(h))}; }, -1},
      {"get_pipeline_clock", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_pipeline_clock(a, in(h))}; }, -1},
      {"get_pipeline_clear", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_pipeline_clear(a, in(h))}; }, -1},
      {"get_output_port_clock", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_output_port_clock(a, out(h))}; }, -1},
      {"get_output_port_clear", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_output_port_clear(a, out(h))}; }, -1},
      {"get_output_bank_clock", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_output_bank_clock(a, out(h))}; }, -1},
      {"get_output_bank_clear", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_output_bank_clear(a, out(h))}; }, -1},
      {"get_output_register_clock", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_output_register_clock(a, in(h))}; }, -1},
      {"get_output_register_clear", [&](CDB_ATOM_NODE* a, bool h) { return long{U::get_output_register_clear(a, in(h))}; }, -1},
      {"set_input_port_clock", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_input_port_clock(a, in(h), 1); }); }, 0},
      {"set_input_port_clear", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_input_port_clear(a, in(h), 1); }); }, 0},
      {"set_pipeline_clock", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_pipeline_clock(a, in(h), 1); }); }, 0},
      {"set_pipeline_clear", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_pipeline_clear(a, in(h), 1); }); }, 0},
      {"set_output_register_clock", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_output_register_clock(a, in(h), 1); }); }, 0},
      {"set_output_register_clear", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_output_register_clear(a, in(h), 1); }); }, 0},
      {"set_output_port_clock", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_output_port_clock(a, out(h), 1); }); }, 0},
      {"set_output_port_clear", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_output_port_clear(a, out(h), 1); }); }, 0},
      {"set_output_bank_clock", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_output_bank_clock(a, out(h), 1); }); }, 0},
      {"set_output_bank_clear", [&](CDB_ATOM_NODE* a, bool h) { return set([&] { U::set_output_bank_clear(a, out(h), 1); }); }, 0},
  };
  for (const BLOCK_TYPE& block : k_blocks) {
    // Has to be in force before the block is loaded and asked, because the three generations are
    // read through different attribute families.
    platform::CGA_SCOPED_FAMILY family(block.family);
    const std::unique_ptr<CDB_ATOM_NETLIST> read = load(block, R"("enum":{"CGA_ENUM_OPERATION_MODE":1})");
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp(*read);
    const std::string before = platform::cdb_netlist_to_json(*read);
    for (const GATED& row : rows) {
      // Works out which port the message will name. Rows with "output_port" or "output_bank" in
      // their name take an output and report RESULTA; the rest report AX. Names with
      // "output_register" belong to the rest: get_output_register_clock is asked about an input
      // port.
      const bool reads_input = std::string(row.name).find("output_port") == std::string::npos &&
                               std::string(row.name).find("output_bank") == std::string::npos;
      for (const bool has : {true, false}) {
        SCOPED_TRACE(std::string(block.name) + " " + row.name + (has ? " with the port" : " without it"));
        // Cleared for each call, so that the comparison below sees the messages of that single
        // call.
        clear_messages();
        EXPECT_EQ(row.call(atom, has), row.answer);
        if (has) {
          // Comparing the whole list demands exactly one message with this text, which also rules
          // out a second report from a nested question.
          EXPECT_EQ(posted_texts(), std::vector<std::string>{cannot(
                                        block, std::string("the old MAC interface's ") + row.name +
                                                   " has no register of port " + (reads_input ? "AX" : "RESULTA") +
                                                   " of a DSP block; answered as without the port")});
        } else {
          // Asking about a port that the block lacks is ordinary use, so it must stay silent.
          EXPECT_EQ(posted_texts(), std::vector<std::string>{});
        }
      }
    }
    // Compared once after the whole table, so a write by any setter row, with or without the port,
    // shows up here. The trace then names neither the row nor the block.
    EXPECT_EQ(platform::cdb_netlist_to_json(*read), before);
  }
  // What only a caller can give stays an internal error: no atom; a logic cell with the port.
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  // The error text depends on the operation: questions about an input port say "node is not MAC
  // atom", while those about an output register spell out the condition. Both treat null and a
  // logic cell alike.
  EXPECT_EQ(internal_error_text([] { U::get_input_port_clock(nullptr, DB_AX); }), "node is not MAC atom");
  EXPECT_EQ(internal_error_text([] { U::set_output_register_clear(nullptr, DB_AX, 1); }),
            "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out())");
  EXPECT_EQ(internal_error_text([&] { U::is_input_port_registered(lut, DB_DATA_A); }), "node is not MAC atom");
  EXPECT_EQ(internal_error_text([&] { U::get_output_register_clock(lut, DB_DATA_A); }),
            "mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out())");
  EXPECT_FALSE(U::is_output_port_registered(lut, DB_RESULTA));  // a port it lacks: the fixed answer
}

// ---- refused operations: every row of the refused table, asked of each block, answers the absent
// value of its type and names itself; a logic cell or no atom is the internal error of its condition

bool absent(bool v) { return !v; }
// These overloads choose the absent value by the result type of the operation: null, an empty
// text, 0 for unsigned, -1 for int. An operation whose result type changes is thereby measured
// against another value.
bool absent(const CDB_ATOM_NODE* v) { return v == nullptr; }
bool absent(const std::string& v) { return v.empty(); }
bool absent(unsigned v) { return v == 0; }
bool absent(int v) { return v == -1; }
// The port type has no spare value of its own, so its highest enumerator stands for "no port", as
// it does for output ports in the other test.
bool absent(DB_INPUT_PORT_TYPE v) { return static_cast<unsigned>(v) == dsym_get_max_enum<DB_INPUT_PORT_TYPE>(); }

// Deduces the parameter list from the function pointer and passes a value-initialized argument for
// each parameter after the atom: 0, false or null. This is enough because the operation is
// expected to refuse before the other arguments matter.
template <typename R, typename... A>
bool ask(R (*operation)(const CDB_ATOM_NODE*, A...), CDB_ATOM_NODE* atom) {
  return absent(operation(atom, A{}...));
}
// Chosen for operations that take a mutable atom, the setters. There is no answer to judge, so it
// reports success, and the caller checks the message and the unchanged netlist instead.
template <typename R, typename... A>
bool ask(R (*operation)(CDB_ATOM_NODE*, A...), CDB_ATOM_NODE* atom) {
  operation(atom, A{}...);
  return true;
}

// The condition each refused operation was written against, as documented, by operation (an
// overload told apart by its ports).
const std::vector<std::pair<std::string, std::vector<std::string>>> k_refused_conditions = {
    {"mac_mult != 0 && mac_mult->is_mac_mult()",
     {"are_buffers_allowed_in_scan_chain", "get_mac_out_from_mac_mult", "is_bottom_mac_mult_of_slice",
      "is_dynamic_scan_chain_supported", "is_mac_mult_rounding_connected", "is_mac_mult_rounding_used",
      "is_mac_mult_saturation_connected", "is_mac_mult_saturation_used", "is_scanouta_register_supported",
      "is_using_dynamic_scan_chain", "is_using_scan_chain"}},
    {"mac_out != 0 && mac_out->is_mac_out()",
     {"are_scan_chains_allowed_in_mode", "get_mac_mult_from_mac_out", "get_mac_out_operation_mode_user_name",
      "get_max_round_width", "get_max_saturate_width", "get_min_round_width", "get_min_saturate_width",
      "is_dft_out_supported", "is_mac_out_rounding_connected", "is_mac_out_rounding_used",
      "is_mac_out_saturation_connected", "is_mac_out_saturation_used", "is_overflow_register_used",
      "is_upgrade_width", "is_using_internal_test_mode", "is_using_loadable_accum", "set_upgrade_width"}},
    {"mac_atom != 0 && (mac_atom->is_mac_mult() || mac_atom->is_mac_out())",
     {"is_12_bit_width_allowed",
      "is_12_bit_width_supported",
      "is_36_bit_mult_with_mixed_signs_supported",
      "is_chain_out_supported",
      "is_clock_original_width_supported",
      "is_configurable_rounding_supported",
      "is_configurable_saturation_supported",
      "is_configurable_static_adders_supported",
      "is_data_out_register_supported",
      "is_data_pipeline_supported",
      "is_double_mode_supported",
      "is_dynamic_add_sub_supported",
      "is_dynamic_mode_supported",
      "is_four_mults_on_accumulator_supported",
      "is_independent_mac_half_blocks_supported",
      "is_internally_grounded_supported",
      "is_loadable_accum_supported",
      "is_loopback_supported",
      "is_mixed_modes_in_one_dsp_block_supported",
      "is_new_family_mac_atom_used",
      "is_operand_swapping_supported",
      "is_output_prog_invert_supported",
      "is_output_prog_invert",
      "set_output_prog_invert",
      "is_output_sign_control_supported",
      "is_rounding_supported",
      "is_saturation_supported",
      "is_scan_chain_fanout_restricted",
      "is_scanoutb_supported",
      "is_shift_mode_supported",
      "is_using_chain_out",
      "is_using_strict_clocking_scheme",
      "mode_only_supports_18_bit_width",
      "scan_chain_must_be_18_bit_width",
      "scan_chain_must_be_registered",
      "scan_chain_must_have_same_mode"}},
    {"node is not MAC atom",
     {"get_round_saturate_width", "is_dynamic_mode", "is_input_port_forced_to_zero",
      "is_input_port_internally_grounded", "set_first_adder_mode", "set_input_port_forced_to_zero",
      "set_input_port_internally_grounded", "set_round_mode", "set_round_saturate_width",
      "set_saturate_mode"}},
    {"node is not MAC_OUT atom",
     {"is_input_port_internally_grounded (two ports)", "set_input_port_internally_grounded (two ports)"}},
    {"node != 0 && node->is_mac_out()",
     {"get_chain_in_mac_out", "get_chain_out_mac_out", "get_dsp_element_usage_for_slice"}},
    {"node != 0 && node->is_mac_mult()", {"get_scan_in_mult", "get_scan_out_mult"}},
    {"node->is_mac_out()",
     {"get_second_adder_reg_clock", "get_second_adder_reg_clear", "is_second_adder_registered"}},
    {"mac_mult->is_mac_mult()", {"is_bypass_multiplier", "set_bypass_multiplier", "set_dynamic_mode"}},
    {"(mac_mult != NULL) && (mac_mult->is_mac_mult())", {"get_mult_input_port_for_mac_out"}},
    {"dead code",
     {"get_first_adder_mode", "get_second_adder_mode", "get_round_mode", "get_saturate_mode",
      "set_second_adder_mode"}},
};

struct REFUSED {
  const char* name;
  // The parameter list as source text. It is kept because overloads share one name, and the text
  // is what tells them apart later.
  const char* params;
  std::function<bool(CDB_ATOM_NODE*)> call;  // whether the answer is absent
};

// Checks the refused operations from two sides: a DSP block gets the absent answer with a message,
// a logic cell or null gets the internal error. The table of operations and the list of conditions
// are kept separately, and the second half makes sure that they cover each other exactly.
TEST_F(CutMacUtilLoaded, RefusedOperationsAnswerAsAbsent) {
  // The rows come from the definition list, expanded through the macro, so an operation added
  // there is tested without a change here. The cast to the exact signature is needed to choose
  // among overloads of the same name; a bare &U::name would be ambiguous.
  const std::vector<REFUSED> rows = {
#define CUT_MAC_REFUSED(ret, name, params, atom_param, condition, absent_answer) \
  {#name, #params, [](CDB_ATOM_NODE* atom) { return ask(static_cast<ret(*) params>(&U::name), atom); }},
#include "atomkit/dsp/cut_mac_util_refused.def"
#undef CUT_MAC_REFUSED
  };
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  for (const BLOCK_TYPE& block : k_blocks) {
    platform::CGA_SCOPED_FAMILY family(block.family);
    const std::unique_ptr<CDB_ATOM_NETLIST> read = load(block, R"("enum":{"CGA_ENUM_OPERATION_MODE":1})");
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp(*read);
    const std::string before = platform::cdb_netlist_to_json(*read);
    for (const REFUSED& row : rows) {
      SCOPED_TRACE(std::string(block.name) + " " + row.name);
      clear_messages();
      EXPECT_TRUE(row.call(atom));
      // The expected text is built from the row's name, so an operation that reported under
      // another one's name would fail.
      EXPECT_EQ(posted_texts(),
                std::vector<std::string>{cannot(block, std::string("the old MAC interface's ") + row.name +
                                                           " serves MAC multiplier and output atoms, which no DSP "
                                                           "block is; answered as absent")});
    }
    EXPECT_EQ(platform::cdb_netlist_to_json(*read), before);
    clear_messages();
    // Asked apart from the table because its absent value is an enumerator of its own, and because
    // null and a logic cell give different texts, which the shared loop below does not allow.
    EXPECT_EQ(U::get_mode(atom), CUT_MAC_MODE_INVALID);
    EXPECT_EQ(posted_texts().size(), 1u);
  }
  // Turns the list round, from condition with names to name with condition, so that a row can look
  // up its error text. Entries are removed as they are used.
  std::map<std::string, std::string> documented;
  for (const auto& [condition, names] : k_refused_conditions)
    for (const std::string& name : names) documented.emplace(name, condition);
  for (const REFUSED& row : rows) {
    // Overloads would collide under a plain name. The form with a parameter port_b gets the suffix
    // " (two ports)": is_input_port_internally_grounded expects "node is not MAC atom" in one form
    // and "node is not MAC_OUT atom" in the other.
    std::string key = row.name;
    if (std::string_view(row.params).find("port_b") != std::string_view::npos) key += " (two ports)";
    SCOPED_TRACE(key);
    const auto condition = documented.find(key);
    // Catches a row without a documented condition, and also a second row with the same key, whose
    // entry has already been removed. It stops the test because the next lines use the iterator.
    ASSERT_NE(condition, documented.end()) << "no documented condition";
    EXPECT_EQ(internal_error_text([&] { row.call(lut); }), condition->second);
    EXPECT_EQ(internal_error_text([&] { row.call(nullptr); }), condition->second);
    // Whatever remains after the loop is a documented operation that has no row, and the check
    // below prints those names.
    documented.erase(condition);
  }
  EXPECT_TRUE(documented.empty()) << "refused operations without a row: " << ::testing::PrintToString(documented);
  EXPECT_EQ(internal_error_text([] { U::get_mode(nullptr); }), "mac_atom != 0");
  EXPECT_EQ(internal_error_text([&] { U::get_mode(lut); }), "mac_atom->is_mac_mult()");
}

// ---- what a block may lack or hold: widths, the migration-cell id, the chain input's width and the
// clock inputs' original width, the base width as an enumeration

TEST_F(CutMacUtilLoaded, WidthsAndIdsTheBlockLacksReadAsAbsent) {
  const std::string clock_width = "CGA_UINT_MAC_PORT_7_8_WIDTH";
  struct ROW {
    const char* what;
    std::string attrs;
    unsigned clock_width;     // get_input_port_width of clk
    int dk_id;                // get_dk_id
    CUT_MAC_WIDTH_ENUM base;  // get_base_width_enum
    // The order is that of the calls in the loop: first the clock width, then the id. Exchanging
    // those two calls would break the first row.
    std::vector<std::string> why;  // what the width and id questions report, in order
  };
  const std::string lacks_width = "it holds no " + clock_width + "; the old MAC interface reads the port width as 0";
  const std::string lacks_id = "it holds no CGA_INT_DK_ID; no migration cell id (-1)";
  // An id of 0 is a real id and is not reported, unlike the -1 of the first row. The base rows
  // show that only 9, 12, 18 and 36 have an enumerator: 27 gives the invalid one, as does the
  // first row, which holds no input width at all.
  const ROW rows[] = {
      {"nothing held", R"("enum":{"CGA_ENUM_OPERATION_MODE":1})", 0, -1, CUT_MAC_WIDTH_INVALID, {lacks_width, lacks_id}},
      {"width and id held, base 18",
       R"("uint":{")" + clock_width + R"(":3,"CGA_UINT_MAC_PORT_6_WIDTH":2,"CGA_UINT_AX_WIDTH":18},"int":{"CGA_INT_DK_ID":7})",
       3, 7, CUT_MAC_WIDTH_18, {}},
      {"base 27", R"("uint":{")" + clock_width + R"(":1,"CGA_UINT_AX_WIDTH":27},"int":{"CGA_INT_DK_ID":0})", 1, 0,
       CUT_MAC_WIDTH_INVALID, {}},
      {"base 9 from ay", R"("uint":{")" + clock_width + R"(":1,"CGA_UINT_AY_SCAN_IN_WIDTH":9},"int":{"CGA_INT_DK_ID":0})",
       1, 0, CUT_MAC_WIDTH_9, {}},
      {"base 12", R"("uint":{")" + clock_width + R"(":1,"CGA_UINT_AX_WIDTH":12},"int":{"CGA_INT_DK_ID":0})", 1, 0,
       CUT_MAC_WIDTH_12, {}},
      {"base 36", R"("uint":{")" + clock_width + R"(":1,"CGA_UINT_AX_WIDTH":36},"int":{"CGA_INT_DK_ID":0})", 1, 0,
       CUT_MAC_WIDTH_36, {}},
  };
  // The chain input has no stored width here. The text shows that the width question goes through
  // is_chain_out_supported, which refuses a DSP block and so names itself in the report.
  const std::string no_chain_width =
      "the old MAC interface's is_chain_out_supported serves MAC multiplier and output atoms, which no DSP block "
      "is; answered as absent";
  const std::string no_clock_original =
      "the old MAC interface's is_clock_original_width_supported serves MAC multiplier and output atoms, which no "
      "DSP block is; answered as absent";
  for (const BLOCK_TYPE& block : k_blocks) {
    platform::CGA_SCOPED_FAMILY family(block.family);
    for (const ROW& row : rows) {
      SCOPED_TRACE(std::string(block.name) + " " + row.what);
      const std::unique_ptr<CDB_ATOM_NETLIST> read = load(block, row.attrs);
      ASSERT_TRUE(read);
      CDB_ATOM_NODE* atom = dsp(*read);
      clear_messages();
      EXPECT_EQ(U::get_input_port_width(atom, DB_CLOCK), row.clock_width);
      EXPECT_EQ(U::get_dk_id(atom), row.dk_id);
      std::vector<std::string> expected;
      for (const std::string& why : row.why) expected.push_back(cannot(block, why));
      EXPECT_EQ(posted_texts(), expected);
      // Asked after the comparison of messages and before the next clear, so this row's check
      // covers the value alone and not what the question may post.
      EXPECT_EQ(U::get_base_width_enum(atom), row.base);
      // The id 7 marks the second row, the only one that also holds a width for the clear input.
      // There the answer must be 2 and not the 3 of the clock input, which shows that the two
      // ports read different parameters.
      if (row.dk_id == 7) EXPECT_EQ(U::get_input_port_width(atom, DB_CLEAR), 2u);  // its own parameter
      clear_messages();
      EXPECT_EQ(U::get_input_port_width(atom, DB_CHAININ), 0u);
      EXPECT_EQ(U::get_input_port_original_width(atom, DB_CHAININ), 0u);
      EXPECT_EQ(U::get_input_port_original_width(atom, DB_CLOCK), 0u);
      EXPECT_EQ(U::get_input_port_original_width(atom, DB_CLEAR), 0u);
      // Four questions, four messages, in the order of the calls. The original width of the chain
      // input is refused for the same reason as its width, while clock and clear go through the
      // question about clock widths.
      EXPECT_EQ(posted_texts(), (std::vector<std::string>{cannot(block, no_chain_width), cannot(block, no_chain_width),
                                                          cannot(block, no_clock_original),
                                                          cannot(block, no_clock_original)}));
      // Writing back what the block holds leaves the netlist as it was: the chain input and the clock
      // inputs' original width are not written.
      const std::string before = platform::cdb_netlist_to_json(*read);
      // The value 4 is not what the block reads, so an unchanged netlist proves that both setters
      // ignore the chain input.
      U::set_input_port_width(atom, DB_CHAININ, 4);
      U::set_input_port_adjusted_width(atom, DB_CHAININ, 4);
      // An absent value must not be written back: storing -1, or the 0 of the clock width below,
      // would add an attribute that the block did not have, and the comparison would fail.
      if (row.dk_id != -1) U::set_dk_id(atom, row.dk_id);
      if (row.clock_width != 0) U::set_input_port_width(atom, DB_CLOCK, row.clock_width);
      EXPECT_EQ(platform::cdb_netlist_to_json(*read), before);
    }
  }
}

// A scan-in width follows its data input's width parameter, also on a block without the data input.
TEST_F(CutMacUtilLoaded, ScanInWidthOfABlockWithoutItsDataInput) {
  platform::CGA_SCOPED_FAMILY family(52);
  // The third argument replaces the single clock entry by two entries, a clock and the first
  // scan-in port. This is how an extra input gets onto the block without a change to the helper.
  const std::unique_ptr<CDB_ATOM_NETLIST> read = load(
      k_blocks[1], R"("uint":{"CGA_UINT_MAC_PORT_12_WIDTH":18})", R"(["DB_CLOCK",0],["DB_MAC_SCANIN_A",0])");
  ASSERT_TRUE(read);
  CDB_ATOM_NODE* atom = dsp(*read);
  const DB_INPUT_PORT_TYPE scan_in = static_cast<DB_INPUT_PORT_TYPE>(275);
  // These two lines secure the premise of the test: the scan-in port exists and its data input
  // does not. If the port numbers or the loaded text changed, the expectations below would prove
  // nothing.
  ASSERT_TRUE(atom->implements(scan_in));
  ASSERT_FALSE(atom->implements(DB_DATA_A));
  // The width comes from the parameter of port 12 although the block has no such input, so the
  // lookup must not depend on whether that input exists.
  EXPECT_EQ(U::get_input_port_width(atom, scan_in), 18u);
  U::set_input_port_width(atom, scan_in, 18);  // equal: nothing written, nothing said
  // The rule that scan-in and data width agree holds here too: 18 was accepted just before, and 17
  // is refused against the stored 18.
  EXPECT_EQ(internal_error_text([&] { U::set_input_port_width(atom, scan_in, 17); }),
            "MAC scan-in port width cannot be set different from data width");
}

// ---- the clock node of a clock input that a blackbox whose inside drives nothing feeds

TEST_F(CutMacUtilLoaded, ClockInputFedByAnEmptyBlackbox) {
  platform::CGA_SCOPED_FAMILY family(52);
  // The fanout entry [0,2] leads to entry 2 of the input list of atom 0. Counted from 0, that list
  // is AX, clock 0, clock 1, so the box feeds clock 1. Inside the box, the output port's own input
  // has no driver, and so the trace back from the clock ends there.
  const std::string box =
      R"(,
{"id":1,"type":"CDB_ATOM_BLACKBOX_ENUM","name":"u1","wys":387,"out":[["DB_COMB_OUT",0,{"fanout":[[0,2]]}]],"child":{"name":"u1","flatten":1,"modifiable":true,"atoms":[
{"id":2,"type":"CDB_ATOM_BOUNDARY_PORT_ENUM","name":"u1|out0","wys":2,"boundary":["output",0],"in":[["DB_OBUF_IN",0]]}
]}})";
  // Two clock entries are requested, so that the open and the connected case can be compared on
  // the same block. Adding an input before them would shift the position that the box's fanout
  // refers to.
  const std::unique_ptr<CDB_ATOM_NETLIST> read =
      load(k_blocks[1], R"("enum":{"CGA_ENUM_OPERATION_MODE":1})", R"(["DB_CLOCK",0],["DB_CLOCK",1])", box);
  ASSERT_TRUE(read);
  CDB_ATOM_NODE* atom = dsp(*read);
  clear_messages();
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, 0), nullptr);  // unconnected: quietly none
  EXPECT_EQ(posted_texts(), std::vector<std::string>{});
  // No clear is needed between the two calls, because the line above has just proved that the
  // first one posted nothing.
  EXPECT_EQ(U::get_clock_node_from_mac_index(atom, 1), nullptr);
  EXPECT_EQ(posted_texts(), std::vector<std::string>{cannot(
                                k_blocks[1], "its clock input 1 is connected, yet no atom drives it; no clock node")});
}

// ---- the floating-point register check of each primitive: 57 and 19 follow their lists, another
// primitive has none (no missing register, reported)

TEST_F(CutMacUtilLoaded, FloatingPointRegisterCheckOfEachPrimitive) {
  struct ROW {
    // A reference into the table of blocks, which has static storage, so it stays valid for the
    // life of the rows.
    const BLOCK_TYPE& block;
    const char* attrs;
    bool answer;
    bool reported;
  };
  // The last two rows give the same answer and message with and without the stored 0, which shows
  // that the third primitive is turned away before its clocks matter.
  const ROW rows[] = {
      // AY's clock (226) absent: not fully registered, for the two primitives with lists.
      {k_blocks[4], R"("enum":{"CGA_ENUM_OPERATION_MODE":16,"CGA_ENUM_AY_CLOCK":0})", true, false},
      {k_blocks[3], R"("enum":{"CGA_ENUM_OPERATION_MODE":16,"CGA_ENUM_AY_CLOCK":0})", true, false},
      // No clock can be read: none is absent.
      {k_blocks[4], R"("enum":{"CGA_ENUM_OPERATION_MODE":16})", false, false},
      {k_blocks[3], R"("enum":{"CGA_ENUM_OPERATION_MODE":16})", false, false},
      // The Halvrin primitive, whatever its clocks.
      {k_blocks[5], R"("enum":{"CGA_ENUM_OPERATION_MODE":16,"CGA_ENUM_AY_CLOCK":0})", false, true},
      {k_blocks[5], R"("enum":{"CGA_ENUM_OPERATION_MODE":16})", false, true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.block.name) + " " + row.attrs);
    platform::CGA_SCOPED_FAMILY family(row.block.family);
    const std::unique_ptr<CDB_ATOM_NETLIST> read = load(row.block, row.attrs);
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp(*read);
    clear_messages();
    EXPECT_EQ(U::is_not_a_fully_registered_fp_mac_node(atom), row.answer);
    if (row.reported) {
      // The primitive number in the text is read from the loaded atom, so the expectation follows
      // the catalog and needs no number written here.
      EXPECT_EQ(posted_texts(), std::vector<std::string>{cannot(
                                    row.block, "the old MAC interface knows the registers of floating-point primitives "
                                               "57 and 19, not of primitive " +
                                                   std::to_string(atom->get_wysiwyg_type()) +
                                                   "; no missing register is found")});
    } else {
      EXPECT_EQ(posted_texts(), std::vector<std::string>{});
    }
  }
}

// ---- the clear type of a Dravon-generation block: none, whatever the block holds; a block that holds
// another type is reported. The Pelgar and Halvrin blocks read what they hold.

TEST_F(CutMacUtilLoaded, ClearTypeOfEachGeneration) {
  const DEV_PART_MANAGER parts;
  struct ROW {
    const BLOCK_TYPE& block;
    // Set apart from the attribute family of the block: the family decides how attributes are
    // read, the device is the part that counts as current. The two have to belong to the same
    // generation in a row.
    DEV_FAMILY_ENUM device;
    const char* attrs;
    CDB_MAC_CLEAR_TYPE_ENUM answer;
    bool reported;
  };
  const ROW rows[] = {
      {k_blocks[0], DEV_FAMILY_DRAVON, R"("enum":{"CGA_ENUM_OPERATION_MODE":1})", CDB_MAC_CLEAR_TYPE_NONE, false},
      {k_blocks[0], DEV_FAMILY_DRAVON, R"("enum":{"CGA_ENUM_CLEAR_TYPE":0})", CDB_MAC_CLEAR_TYPE_NONE, false},
      {k_blocks[0], DEV_FAMILY_DRAVON, R"("enum":{"CGA_ENUM_CLEAR_TYPE":1})", CDB_MAC_CLEAR_TYPE_NONE, true},
      {k_blocks[1], DEV_FAMILY_PELGAR, R"("enum":{"CGA_ENUM_CLEAR_TYPE":1})", CDB_MAC_CLEAR_TYPE_SCLR, false},
      {k_blocks[2], DEV_FAMILY_HALVRIN, R"("enum":{"CGA_ENUM_CLEAR_TYPE":2})", static_cast<CDB_MAC_CLEAR_TYPE_ENUM>(2),
       false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.block.name) + " " + row.attrs);
    platform::CGA_SCOPED_FAMILY family(row.block.family);
    // Opened before the utility object below is built, so that the object is created and
    // questioned under the device of its row.
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(row.device));
    const std::unique_ptr<CDB_ATOM_NETLIST> read = load(row.block, row.attrs);
    ASSERT_TRUE(read);
    CDB_ATOM_NODE* atom = dsp(*read);
    CUT_MAC_UNIFIED_UTIL mac{CUT_MAC_ATOM_PARAM_MOD_PTR{}};
    // Fatal, since the basic utility is dereferenced a few lines further down.
    ASSERT_NE(mac.get_basic_util(), nullptr);
    clear_messages();
    // The unified utility and the basic one behind it are asked in turn and must agree. Each of
    // the two calls reports by itself, which is why the expected list below holds the same text
    // twice.
    EXPECT_EQ(mac.get_clear_type(atom), row.answer);
    EXPECT_EQ(mac.get_basic_util()->get_clear_type(atom, nullptr), row.answer);
    if (row.reported) {
      const std::string why = cannot(row.block, "it holds clear type 1, which DSP blocks of its generation do not "
                                                "have; read as none");
      EXPECT_EQ(posted_texts(), (std::vector<std::string>{why, why}));
    } else {
      EXPECT_EQ(posted_texts(), std::vector<std::string>{});
    }
    // Writing back what it reads leaves the netlist as it was.
    const std::string before = platform::cdb_netlist_to_json(*read);
    // In the third row this reads none and writes none while the block holds 1. The equal texts
    // show that the write does not replace the held value, and in the first row that it adds no
    // clear type where none was stored.
    mac.set_clear_type(atom, mac.get_clear_type(atom));
    EXPECT_EQ(platform::cdb_netlist_to_json(*read), before);
  }
}

}  // namespace
}  // namespace dsp_test
