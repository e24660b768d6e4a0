// The DA utilities: the packed router record, the trait definitions with the ignore-power-up query,
// and IP-author detection with its cache.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cut_da_util.h"
#include "platform/hierarchy/hdb_ip.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_sgate_node.h"
#include "tests/atomkit/passes/passes_fixture.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"

namespace {

using platform::test::internal_error_text;
using R = CUT_DA_ROUTER_UTIL;

// The debug lines of the "CUT" channel while alive.
struct DEBUG_LINES {
  // Member initialisation comes before the constructor body, so `capture` is already in place when
  // the channel is enabled. In the other direction the destructor body resets the debug setting
  // first, and the capture goes away after it. Create this object before the calls whose lines are
  // to be read.
  DEBUG_LINES() { platform::msg_debug_enable("CUT", 2); }
  ~DEBUG_LINES() { platform::msg_debug_reset(); }
  // Returns copies, so a list taken earlier stays valid after `capture.clear()`. Records of other
  // modules are filtered out, which keeps exact line counts independent of what other channels
  // print.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& record : capture.debug_lines()) {
      if (record.module == "CUT") out.push_back(record.text);
    }
    return out;
  }
  platform::MSG_CAPTURE capture;
};

// ---- the router record

TEST(CutDaRouterUtil, AFreshRecordHoldsTheBoundsInTurn) {
  const std::vector<unsigned char> record = R::initialize();
  ASSERT_EQ(record.size(), 16u);
  // Even slots are lower bounds and odd slots upper bounds, so slot 0 reads -32768 and slot 1
  // reads 32767, four pairs in all.
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(R::get(static_cast<R::DELAY_INFO_TYPE>(n), record.data()), n % 2 == 0 ? R::min_val : R::max_val) << n;
  }
  // Little-endian on every host: -32768 is 00 80, 32767 is FF 7F.
  EXPECT_EQ(record, (std::vector<unsigned char>{0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F,
                                                0x00, 0x80, 0xFF, 0x7F}));
}

TEST(CutDaRouterUtil, PacksWriteTheirOwnSlotsOnly) {
  struct CASE {
    const char* what;
    void (*pack)(unsigned char*);
    std::vector<short> slots;
  };
  const short lo = R::min_val, hi = R::max_val;
  // The lambdas capture nothing and so convert to a plain function pointer; this lets packs with
  // two and with four arguments share one table. In the third row the arguments 1, 2, 3, 4 end up
  // as 3, 4 in slots 4 and 5 and as 1, 2 in slots 6 and 7.
  const CASE cases[] = {
      {"first iteration", [](unsigned char* d) { R::first_iteration_pack(1, 2, d); }, {1, 2, lo, hi, lo, hi, lo, hi}},
      {"slack allocation", [](unsigned char* d) { R::slack_allocation_pack(-5, 7, d); }, {lo, hi, -5, 7, lo, hi, lo, hi}},
      {"final iteration: third and fourth first", [](unsigned char* d) { R::final_iteration_pack(1, 2, 3, 4, d); },
       {lo, hi, lo, hi, 3, 4, 1, 2}},
      {"set of one slot", [](unsigned char* d) { R::set(R::FINAL_ITERATION_LOW_MAX, -300, d); },
       {lo, hi, lo, hi, lo, -300, lo, hi}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh record, so a slot the pack should not touch must still show
    // its bound. A stray write would appear as a changed value in the comparison of all eight
    // slots.
    std::vector<unsigned char> record = R::initialize();
    c.pack(record.data());
    std::vector<short> got;
    for (int n = 0; n < 8; ++n) got.push_back(R::get(static_cast<R::DELAY_INFO_TYPE>(n), record.data()));
    EXPECT_EQ(got, c.slots);
  }
}

TEST(CutDaRouterUtil, TheByteImageIsLittleEndian) {
  std::vector<unsigned char> record = R::initialize();
  // As a 16-bit value -2 is 0xFFFE, so the low byte FE comes before FF at bytes 2 and 3.
  R::first_iteration_pack(1, -2, record.data());
  // This is slot 7, and with two bytes per slot it starts at byte 14: 0x34 lands there and 0x12 in
  // byte 15.
  R::set(R::FINAL_ITERATION_MAX, 0x1234, record.data());
  EXPECT_EQ(std::vector<unsigned char>(record.begin(), record.begin() + 4),
            (std::vector<unsigned char>{0x01, 0x00, 0xFE, 0xFF}));
  EXPECT_EQ(record[14], 0x34);
  EXPECT_EQ(record[15], 0x12);
  // Bytes written by hand read back as the slot's value.
  record[4] = 0x00;
  // Slot 2 covers bytes 4 and 5. The bytes 00 FF form 0xFF00, which is 65280 unsigned and -256
  // once the sign is restored, so a read that forgot the sign would fail here.
  record[5] = 0xFF;
  EXPECT_EQ(R::get(R::SLACK_ALLOCATION_MIN, record.data()), -256);
}

// A slot outside 0 to 7 would reach past the 16 bytes: refused, and the record is untouched.
TEST(CutDaRouterUtil, SlotsOutsideTheRecordAreRefused) {
  // Without this object an internal error would not arrive as an exception, and the refusals below
  // rely on that to be caught and compared by text.
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  // Slot 8 is the first one past the end, as it would occupy bytes 16 and 17; -1 would reach
  // before the start. Both sides of the range need a check.
  for (const int slot : {-1, 8, 9, 1000}) {
    SCOPED_TRACE(slot);
    std::vector<unsigned char> record = R::initialize();
    // The copy is taken before the refused calls, so the last comparison proves that `set` checks
    // the slot before it writes.
    const std::vector<unsigned char> before = record;
    const auto s = static_cast<R::DELAY_INFO_TYPE>(slot);
    EXPECT_EQ(internal_error_text([&] { R::set(s, 5, record.data()); }), "slot");
    EXPECT_EQ(internal_error_text([&] { R::get(s, record.data()); }), "slot");
    EXPECT_EQ(record, before);
  }
  // The slot is valid here, so the reported "data" can come from nothing but the null pointer. The
  // pack is expected to report the same error as a direct `get`.
  EXPECT_EQ(internal_error_text([] { R::get(R::FIRST_ITERATION_MIN, nullptr); }), "data");
  EXPECT_EQ(internal_error_text([] { R::first_iteration_pack(1, 2, nullptr); }), "data");
}

TEST(CutDaRouterUtil, SafeCastClampsAndTruncates) {
  struct CASE {
    float x;
    short want;
  };
  // Values beyond the range of a short stop at its ends, infinities included, and the rest lose
  // their fraction toward zero: 32766.9 gives 32766 and -32767.5 gives -32767, not -32768. NaN
  // compares false with every bound, so it needs a defined result of its own, which is 0.
  const CASE cases[] = {
      {40000.0f, 32767},  {32767.0f, 32767},    {32766.9f, 32766},  {-40000.0f, -32768},
      {-32768.0f, -32768}, {-32767.5f, -32767}, {-1.5f, -1},        {1.9f, 1},
      {0.0f, 0},          {-0.4f, 0},           {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32768}, {std::nanf(""), 0},
  };
  for (const CASE& c : cases) EXPECT_EQ(R::safe_cast_to_short(c.x), c.want) << c.x;
}

TEST(CutDaRouterUtil, DumpListsEverySlot) {
  DEBUG_LINES debug;
  std::vector<unsigned char> record = R::initialize();
  // One call yields one line, with the slots in index order and two blanks after each value, the
  // last one included. The second dump therefore shows 3 4 before 1 2.
  R::dump(record.data());
  R::final_iteration_pack(1, 2, 3, 4, record.data());
  R::dump(record.data());
  EXPECT_EQ(debug.texts(), (std::vector<std::string>{
                               "Unpacking -32768  32767  -32768  32767  -32768  32767  -32768  32767  ",
                               "Unpacking -32768  32767  -32768  32767  3  4  1  2  ",
                           }));
}

// ---- traits

// The five definitions: object kind and value kind; asking again makes nothing new. The "if exists"
// accessors are asked first, on a table nobody has filled with these names.
TEST(CutDaUtil, TraitDefinitionsAreMadeOnceEach) {
  DTRAIT::TRAIT_TABLE& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
  // The table is global and may already hold definitions made elsewhere, so the test compares
  // growth against this size rather than absolute counts. The five names themselves must still be
  // absent at this point.
  const size_t before = table.size();
  EXPECT_FALSE(CUT_DA_UTIL::get_place_effective_net_slacks_trait_def_if_exists());
  EXPECT_FALSE(CUT_DA_UTIL::get_route_delay_trait_def_if_exists());
  EXPECT_FALSE(CUT_DA_UTIL::get_route_heap_op_trait_def_if_exists());
  EXPECT_FALSE(CUT_DA_UTIL::get_rtm_dont_touch_trait_def_if_exists());
  EXPECT_FALSE(CUT_DA_UTIL::get_spar_criticality_trait_def_if_exists());
  // A query must not leave an entry behind, even when it finds nothing.
  EXPECT_EQ(table.size(), before);

  const auto slack = CUT_DA_UTIL::get_place_effective_net_slacks_trait_def();
  const auto delay = CUT_DA_UTIL::get_route_delay_trait_def();
  const auto heap = CUT_DA_UTIL::get_route_heap_op_trait_def();
  const auto dont_touch = CUT_DA_UTIL::get_rtm_dont_touch_trait_def();
  const auto criticality = CUT_DA_UTIL::get_spar_criticality_trait_def();
  // Growth by exactly five shows that no two accessors share a definition.
  EXPECT_EQ(table.size(), before + 5);
  struct CASE {
    const char* what;
    int value_kind, want;
  };
  const CASE cases[] = {{"effective_slack", slack.get_value_kind(), DTRAIT::k_value_int},
                        {"delay_info", delay.get_value_kind(), DTRAIT::k_value_bytes},
                        {"heap_op", heap.get_value_kind(), DTRAIT::k_value_int},
                        {"dont_touch", dont_touch.get_value_kind(), DTRAIT::k_value_bool},
                        {"criticality", criticality.get_value_kind(), DTRAIT::k_value_float}};
  for (const CASE& c : cases) EXPECT_EQ(c.value_kind, c.want) << c.what;
  for (const bool persistent : {slack.is_persistent(), delay.is_persistent(), heap.is_persistent(),
                                dont_touch.is_persistent(), criticality.is_persistent()}) {
    EXPECT_FALSE(persistent);
  }

  EXPECT_TRUE(CUT_DA_UTIL::get_route_delay_trait_def() == delay);
  EXPECT_TRUE(*CUT_DA_UTIL::get_route_delay_trait_def_if_exists() == delay);
  EXPECT_TRUE(*CUT_DA_UTIL::get_place_effective_net_slacks_trait_def_if_exists() == slack);
  EXPECT_TRUE(*CUT_DA_UTIL::get_route_heap_op_trait_def_if_exists() == heap);
  EXPECT_TRUE(*CUT_DA_UTIL::get_rtm_dont_touch_trait_def_if_exists() == dont_touch);
  EXPECT_TRUE(*CUT_DA_UTIL::get_spar_criticality_trait_def_if_exists() == criticality);
  // Neither the repeated creating call nor the five queries added an entry, so the count is still
  // the one reached after the first round.
  EXPECT_EQ(table.size(), before + 5);

  // The names, categories and kinds are those others look the traits up by.
  const DCL_TRAIT_NAME name("criticality", "spar", 7);
  // Lookup goes by object kind together with the whole three-part name. Changing the kind, or the
  // last part from 7 to 6, finds nothing, so code that looks up these traits must repeat all of
  // them exactly.
  EXPECT_TRUE(*DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(name) == criticality);
  EXPECT_FALSE(DTRAIT::BASIC_ENABLE<CDB_ATOM_OTERM>::find_trait_definition(name));  // another object kind
  EXPECT_FALSE(DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(DCL_TRAIT_NAME("criticality", "spar", 6)));
  EXPECT_TRUE(DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>::find_trait_definition(DCL_TRAIT_NAME("dont_touch", "rtm", 7)));
  EXPECT_TRUE(DTRAIT::BASIC_ENABLE<CDB_ATOM_OTERM>::find_trait_definition(DCL_TRAIT_NAME("heap_op", "route", 7)));
  EXPECT_TRUE(DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(DCL_TRAIT_NAME("delay_info", "route", 7)));
  EXPECT_TRUE(
      DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::find_trait_definition(DCL_TRAIT_NAME("effective_slack", "place", 7)));

  // The same name with another value kind is refused.
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  EXPECT_EQ(internal_error_text([&] {
              // This name already exists for the same object kind as a float definition. Asking
              // for it as an int must raise an error instead of returning the float definition or
              // making a second one.
              table.find_or_create_definition_impl<DTRAIT::k_value_int>(KTL::CTTI::type_info_of<CDB_ATOM_ITERM>(), name,
                                                                        DTRAIT::DEFINITION_ATTRIBUTES{});
            }),
            "value kind");
}

// ---- ignore power-up

class CutDaPowerUp : public ::testing::Test, protected passes_test::NAMED_NETLIST {
 protected:
  // The netlist is tied to the name space for the duration of a test. The destructor body unties
  // them while both still exist, because the members of the base class are destroyed after it.
  CutDaPowerUp() { b.netlist().set_namespace(ns); }
  ~CutDaPowerUp() override { b.netlist().set_namespace(nullptr); }
  HDB_INSTANCE_NAME* name(const std::string& path) { return platform::test::make_name(ns, path); }
  // Writes an explicit ON or OFF. A case that needs no assignment at all must skip this call,
  // since OFF and a missing assignment are separate cases in the tables.
  void ignore(const std::string& target, bool on) {
    platform::test::add_assignment(ns, ACF_VAR_IGNORE_POWER_UP, on ? "ON" : "OFF", target);
  }
};

TEST_F(CutDaPowerUp, OwnNameThenTheOutputsOtherName) {
  struct CASE {
    const char* what;
    const char* atom_value;    // "" for no assignment
    const char* output;        // the output's name: "" none, "=" the atom's own
    const char* output_value;  // "" for no assignment
    bool want;
  };
  const CASE cases[] = {
      {"own assignment on", "ON", "", "", true},
      {"own assignment off, no output name", "OFF", "", "", false},
      {"own off, the output's other name on", "OFF", "q", "ON", true},
      {"no own assignment, the output's other name on", "", "q", "ON", true},
      {"own off, the output's other name off", "OFF", "q", "OFF", false},
      {"the output carries the atom's own name", "OFF", "=", "", false},
      {"the output carries the atom's own name, on", "ON", "=", "", true},
      {"nothing anywhere", "", "q", "", false},
  };
  // All rows share one name space, so each gets an atom path of its own (a0, a1 and so on).
  // Otherwise an assignment from an earlier row would leak into a later one.
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string atom_path = "a" + std::to_string(n++);
    CDB_ATOM_NODE* atom = b.lut(atom_path, 1);
    HDB_INSTANCE_NAME* own = name(atom_path);
    atom->set_instance_name(own);
    if (*c.atom_value) ignore(atom_path, std::string(c.atom_value) == "ON");
    // For the third row this gives "a2_q". The path is used just for rows that name the output
    // separately.
    const std::string out_path = atom_path + "_" + c.output;
    // Rows with an empty output text still fetch the output but leave its name unset, which covers
    // an output that has no name.
    CDB_ATOM_OTERM* out = platform::test::NETLIST_BUILDER::out(atom, DB_COMB_OUT);
    if (std::string(c.output) == "=") {
      out->set_instance_name(own);
    } else if (*c.output) {
      out->set_instance_name(name(out_path));
      if (*c.output_value) ignore(out_path, std::string(c.output_value) == "ON");
    }
    // An OFF on the atom does not veto an ON on its output: in the third row a2 is OFF and a2_q is
    // ON, and the answer is true. When the output carries the atom's own name it adds nothing new,
    // so OFF there stays false.
    EXPECT_EQ(CUT_DA_UTIL::has_ignore_power_up_assignment(atom), c.want);
  }
  // The cast selects the overload, since a bare nullptr would fit the atom, gate and name versions
  // alike. Null answers false instead of raising an error.
  EXPECT_FALSE(CUT_DA_UTIL::has_ignore_power_up_assignment(static_cast<const CDB_ATOM_NODE*>(nullptr)));
}

// A gate node follows the atom's rule with its own name and its output's name; a name alone answers
// its own (or inherited) assignment.
TEST_F(CutDaPowerUp, GateNodesAndNames) {
  CDB_SGATE_NETLIST gates;
  CDB_SGATE_GATE* gate = gates.create_gate();
  EXPECT_FALSE(CUT_DA_UTIL::has_ignore_power_up_assignment(gate));  // no names at all
  gate->set_instance_name(name("g"));
  ignore("g", false);
  // The gate's own assignment is OFF and this output has no name yet, so the next check shows that
  // a nameless output is passed over.
  CDB_SGATE_OTERM* out = gate->add_oterm(DB_COMB_OUT, 0);
  EXPECT_FALSE(CUT_DA_UTIL::has_ignore_power_up_assignment(gate));  // an output without a name
  out->set_instance_name(name("g_q"));
  ignore("g_q", true);
  EXPECT_TRUE(CUT_DA_UTIL::has_ignore_power_up_assignment(gate));
  // With its own name removed the gate has just the output's name left, and the ON at "g_q" must
  // still be found.
  gate->set_instance_name(nullptr);
  EXPECT_TRUE(CUT_DA_UTIL::has_ignore_power_up_assignment(gate));
  EXPECT_FALSE(CUT_DA_UTIL::has_ignore_power_up_assignment(static_cast<const CDB_SGATE_NODE*>(nullptr)));

  struct CASE {
    const char* path;
    bool want;
  };
  ignore("top_on", true);
  ignore("top_off", false);
  // "top_on|inner" has no assignment itself and takes the ON of its parent. "g" stays false
  // although "g_q" is ON, because a query by name does not look at any output.
  const CASE cases[] = {{"top_on", true}, {"top_off", false}, {"top_on|inner", true}, {"unset", false}, {"g", false}};
  for (const CASE& c : cases) EXPECT_EQ(CUT_DA_UTIL::has_ignore_power_up_assignment(name(c.path)), c.want) << c.path;
  EXPECT_FALSE(CUT_DA_UTIL::has_ignore_power_up_assignment(static_cast<const HDB_INSTANCE_NAME*>(nullptr)));
}

// ---- IP authors

class CutDaIpUtil : public ::testing::Test, protected passes_test::NAMED_NETLIST {
 protected:
  // Makes the name and attaches an IP record to it. The fields run in the order component, display
  // name, description, author, group, entity, and the debug lines checked further down print them
  // in that order.
  HDB_INSTANCE_NAME* ip(const std::string& path, const std::string& author, const std::string& component = "fifo") {
    HDB_INSTANCE_NAME* n = platform::test::make_name(ns, path);
    n->set_ip_record({component, "FIFO", "A first-in first-out buffer", author, "Memory", "fifo_top"});
    return n;
  }
  HDB_INSTANCE_NAME* name(const std::string& path) { return platform::test::make_name(ns, path); }
};

TEST_F(CutDaIpUtil, AuthorsAndComponentDecide) {
  struct CASE {
    const char* what;
    const char* author;
    const char* component;
    bool want;
  };
  // The author must match one of two texts exactly, so letter case, a trailing blank or extra
  // words all lead to false. A matching author is not enough either: the last row fails because
  // its component name is empty.
  const CASE cases[] = {
      {"the maker's corporation", "Norvane Corporation", "fifo", true},
      {"the maker's FPGA group", "Norvane FPGA", "fifo", true},
      {"another letter case", "norvane fpga", "fifo", false},
      {"a trailing blank", "Norvane FPGA ", "fifo", false},
      {"a longer text", "Norvane Corporation Ltd", "fifo", false},
      {"another author", "Someone Else", "fifo", false},
      {"no author", "", "fifo", false},
      {"the maker without a component name", "Norvane FPGA", "", false},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object per row starts with an empty cache, so each answer comes from the record just
    // made.
    CUT_DA_IP_UTIL util;
    EXPECT_EQ(util.is_norvane_ip_name(ip("ip" + std::to_string(n++), c.author, c.component), false), c.want);
  }
  CUT_DA_IP_UTIL util;
  EXPECT_FALSE(util.is_norvane_ip_name(name("plain"), false));  // no IP record
  EXPECT_FALSE(util.is_norvane_ip_name(nullptr, true));
  EXPECT_EQ(util.cached_answers(), 2u);  // "plain" and the root; the null name is not cached
}

// A name deep inside a maker IP is found on an ancestor; each name tested is cached with its own
// answer, and a cached answer prints nothing again.
TEST_F(CutDaIpUtil, AncestorsAnswerAndTheCacheRemembers) {
  HDB_INSTANCE_NAME* top = ip("core", "Norvane Corporation");
  HDB_INSTANCE_NAME* deep = name("core|ram|q");
  HDB_INSTANCE_NAME* other = name("glue|q");
  DEBUG_LINES debug;
  CUT_DA_IP_UTIL util;
  // The search starts at the given name and climbs until an ancestor qualifies. It stops at
  // "core", so the root is not tested and three answers are cached, not four.
  EXPECT_TRUE(util.is_norvane_ip_name(deep, true));
  // "core|ram|q", "core|ram" and "core" were tested: seven lines each.
  const std::vector<std::string> lines = debug.texts();
  // A fatal check, because the lines below index into the list and would read past its end if it
  // were shorter.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "IP DETECTED: core|ram|q:");
  // The deep name has no IP record of its own, so its component prints blank; the details are
  // printed for each tested name, not just for the one that qualifies.
  EXPECT_EQ(lines[1], "   Component Name = ");
  // Seven lines each for "core|ram|q" and "core|ram" fill indexes 0 to 13, so the block for "core"
  // starts at 14.
  EXPECT_EQ(lines[14], "IP DETECTED: core:");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 15, lines.end()),
            (std::vector<std::string>{"   Component Name = fifo", "   Display Name = FIFO",
                                      "   Description = A first-in first-out buffer", "   Author = Norvane Corporation",
                                      "   Group = Memory", "   Entity Name = fifo_top"}));
  EXPECT_EQ(util.cached_answers(), 3u);

  // The answers stay, even when the record changes: nothing is asked or printed again.
  top->set_ip_record({"fifo", "", "", "Someone Else", "", ""});
  // Clearing the captured lines first means that an empty list afterwards proves the repeated
  // queries printed nothing.
  debug.capture.clear();
  EXPECT_TRUE(util.is_norvane_ip_name(deep, true));
  EXPECT_TRUE(util.is_norvane_ip_name(top, true));
  EXPECT_TRUE(debug.texts().empty());

  // A copy answers from the copied cache; a fresh object sees the new record.
  CUT_DA_IP_UTIL copy(util);
  EXPECT_TRUE(copy.is_norvane_ip_name(deep, true));
  EXPECT_TRUE(debug.texts().empty());
  // The temporary object has no cached answers, so it reads the changed record and no longer finds
  // the author on "core".
  EXPECT_FALSE(CUT_DA_IP_UTIL().is_norvane_ip_name(deep, false));
  EXPECT_FALSE(util.is_norvane_ip_name(other, false));
  // The three answers from before plus three new ones. This search finds no maker IP and so climbs
  // all the way to the root.
  EXPECT_EQ(util.cached_answers(), 6u);  // "glue|q", "glue" and the root
}

TEST_F(CutDaIpUtil, MovesTakeTheCache) {
  HDB_INSTANCE_NAME* n = ip("core", "Norvane FPGA");
  CUT_DA_IP_UTIL util;
  // The name itself qualifies, so the search ends at once and exactly one answer is cached; the
  // counts below follow from that.
  EXPECT_TRUE(util.is_norvane_ip_name(n, false));
  CUT_DA_IP_UTIL moved(std::move(util));
  EXPECT_EQ(moved.cached_answers(), 1u);
  EXPECT_EQ(util.cached_answers(), 0u);  // NOLINT(bugprone-use-after-move): the source is left empty
  CUT_DA_IP_UTIL assigned;
  // Move assignment must empty its source just as move construction does.
  assigned = std::move(moved);
  EXPECT_EQ(assigned.cached_answers(), 1u);
  EXPECT_EQ(moved.cached_answers(), 0u);  // NOLINT(bugprone-use-after-move)
  CUT_DA_IP_UTIL copied;
  copied = assigned;
  EXPECT_EQ(copied.cached_answers(), 1u);
  // Copying, unlike moving, leaves the source with its answer, so both objects now hold one.
  EXPECT_EQ(assigned.cached_answers(), 1u);
}

TEST(HdbIp, ViewsLoadOnRequest) {
  // Loading a null name counts as loaded yet yields no IP reference. Being loaded therefore does
  // not mean an IP was found, and callers have to ask both questions.
  HDB_IP_BASIC_INFO none = HDB_IP::get_basic_ip_info(nullptr, true);
  EXPECT_TRUE(none.is_loaded());
  EXPECT_FALSE(none.has_ip_ref());
  // With false as the second argument the view comes back not loaded.
  HDB_IP_BASIC_INFO later = HDB_IP::get_basic_ip_info(nullptr, false);
  EXPECT_FALSE(later.is_loaded());
}

}  // namespace
