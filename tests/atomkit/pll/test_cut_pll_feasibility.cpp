// The PLL computation's type feasibility (a query that leaves the netlist as it was), the achieved
// and real external parameter checks with exact ratios, post-placement output-frequency limits per
// destination, and the user's compensation assignments with what is recorded.
#include <algorithm>
#include <functional>
#include <map>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "cut_acf_assignment_util.h"
#include "pll_fixture.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/hierarchy_fixtures.h"

namespace cut_pll_test {
namespace {

using platform::test::internal_error_text;

// An output pin fed by `from` (a PLL or clock buffer clock output): an output buffer and its pad;
// returns the pad, not compensated.
CDB_ATOM_NODE* output_pin(NETLIST_BUILDER& b, CDB_ATOM_NODE* from, const std::string& name) {
  const auto data_in = static_cast<DB_INPUT_PORT_TYPE>(9);
  const auto buffer_out = static_cast<DB_OUTPUT_PORT_TYPE>(114);
  const auto pad_in = static_cast<DB_INPUT_PORT_TYPE>(25);
  CDB_ATOM_NODE* obuf = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name + "_obuf", {{data_in, 0}}, {{buffer_out, 0}});
  CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{pad_in, 0}}, {{static_cast<DB_OUTPUT_PORT_TYPE>(116), 0}});
  // The chain is `from`, buffer, pad. The PLL's own output or a clock buffer's can be passed,
  // since both drive DB_CLOCK_OUT; the limit test hangs the pin behind a clock buffer and the
  // compensation tests hang it straight on the PLL.
  b.wire(NETLIST_BUILDER::out(from, DB_CLOCK_OUT), NETLIST_BUILDER::in(obuf, data_in));
  b.wire(NETLIST_BUILDER::out(obuf, buffer_out), NETLIST_BUILDER::in(pad, pad_in));
  // The flag is written out as false so that a pad found true later can only have been chosen by
  // the computation. The tests below read this flag to see which pins were picked.
  cga_current_interface()->set_bool_data(pad, CGA_BOOL_PLL_COMPENSATED, false);
  return pad;
}

// Adds to the PLL fixture a name hierarchy, so that atoms have instance names that assignments can
// refer to, and the debug output that carries a query's findings. The tests work at two levels:
// queries through m_computation, whose answers are read from debug lines, and single checks
// through impl(), whose messages land in a queue the test owns.
class FEASIBILITY_TEST : public PLL_TEST {
 protected:
  // The members below are already built when this body runs, so m_ns can be handed to both the
  // manager and the netlist. The debug level matters as much: a query posts no messages, and
  // without the CUT debug lines most tests here would find nothing to compare.
  FEASIBILITY_TEST() {
    m_mgr.set_cap_inst(m_ns);
    m_b.netlist().set_namespace(m_ns);
    platform::msg_debug_enable("CUT", 2);
  }
  // The debug setting is not held by the fixture's members, so it is put back to 0 here; otherwise
  // tests that run afterwards would get the CUT debug lines too.
  ~FEASIBILITY_TEST() override { platform::msg_debug_enable("CUT", 0); }
  // The type goes through the same utility the computation's code uses, so a test can ask for a
  // type and then query another one as the target.
  CDB_ATOM_NODE* typed_pll(const std::string& name, CDB_PLL_TYPE_ENUM type) {
    CDB_ATOM_NODE* p = pll(name);
    CUT_PLL_UTIL::set_pll_type(p, type);
    return p;
  }
  // A PLL with used outputs clk0 (x2) and clk1 (x3/2).
  CDB_ATOM_NODE* ratio_pll(const std::string& name, CDB_PLL_TYPE_ENUM type, int mul0 = 2) {
    // The outputs are loaded first because only a used output counts. With the 10000 ps input that
    // the later figures imply, clk0 has a period of 10000 / 2 = 5000 ps and clk1 of 10000 x 2 / 3
    // = 6666 2/3 ps. Both ask for a 50 % duty cycle, which this pair misses, so such a PLL is
    // feasible but carries a warning. A huge mul0 such as 1000003 makes it infeasible.
    CDB_ATOM_NODE* p = typed_pll(name, type);
    load(p, DB_CLOCK_OUT, 0);
    load(p, DB_CLOCK_OUT, 1);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS user;
    user.set_clk_multiply_by(DB_CLOCK_OUT, 0, mul0);
    user.set_clk_divide_by(DB_CLOCK_OUT, 0, 1);
    user.set_clk_multiply_by(DB_CLOCK_OUT, 1, 3);
    user.set_clk_divide_by(DB_CLOCK_OUT, 1, 2);
    user.set_clk_duty_cycle(DB_CLOCK_OUT, 0, 50);
    user.set_clk_duty_cycle(DB_CLOCK_OUT, 1, 50);
    CUT_PLL_UTIL::set_user_external_parameters(p, user);
    return p;
  }
  // Keeps the text alone and the order in which the lines were printed, which summary_lines relies
  // on to leave the tree's heading first.
  std::vector<std::string> debug_texts(const platform::MSG_CAPTURE& capture) const {
    std::vector<std::string> out;
    for (const auto& d : capture.debug_lines()) out.push_back(d.text);
    return out;
  }
  // Lets a test run one check alone with its own configuration, parameters and messenger, where a
  // query would run the whole computation and mix the findings of several checks.
  CUT_PLL_COMPUTATION_UTIL_IMPL& impl() { return *m_computation.get_impl(); }

  // The order of these members matters: m_current points at m_mgr and m_ns is created from it, so
  // the manager must be built first, and it is destroyed after the scope that refers to it.
  HDB_NAME_MGR m_mgr;
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_mgr};
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  // Built with no switch overridden, so its bandwidth findings are on. That is why queries through
  // it end in "critical warnings" even for PLLs that are otherwise met; tests that need another
  // setting build a computation of their own.
  CUT_PLL_COMPUTATION_UTIL m_computation{15};
};

// The texts of the messages a queue-mode messenger holds, taken from it.
std::vector<std::string> queued_texts(CUT_MSGR& msgr) {
  // Once transferred, the messages belong to this list and must be deleted here. Each text is
  // copied into the result before its message goes.
  std::list<MSG_POST*> queued;
  msgr.transfer_to(queued);
  std::vector<std::string> texts;
  for (MSG_POST* m : queued) {
    texts.push_back(m->get_text());
    delete m;
  }
  return texts;
}

// The configuration of the Dravon PLL type 15 that a table text of the test's own gives.
struct TABLE_CONFIG {
  // The table is read first because init_pll_info draws on the manager's contents, and type and
  // family are set before it because they say which entry is wanted. A false result can come from
  // either step, but only read_text is handed the error string.
  bool read(const std::string& text) {
    if (!manager.read_text(text, "test.pll.json", &error)) return false;
    config.m_type = 15;
    config.m_family = "Dravon";
    config.m_manager = &manager;
    return manager.init_pll_info(&config.m_info, config, false);
  }
  // The configuration holds a pointer to the manager beside it, so an object of this type must
  // stay where it is while its config is used: a copy would still point at the first object's
  // manager. The tests therefore keep it as a local and take config by reference.
  PLLC_PLL_MANAGER manager;
  PLL_CONFIG config;
  std::string error;
};

// The debug lines of the query's summary tree ("PLL_COMP:" lines).
std::vector<std::string> summary_lines(const std::vector<std::string>& debug) {
  std::vector<std::string> out;
  for (const std::string& line : debug) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Lines that merely mention the prefix, and debug lines outside the tree, are dropped.
    if (line.rfind("PLL_COMP:", 0) == 0) out.push_back(line);
  }
  return out;
}

// Each row makes a PLL, asks whether it could be the target type, and checks four things: the
// answer, an unchanged netlist, no posted message and the expected lines in the debug tree. An
// explicit type is feasible only as itself, while an automatic one takes the type asked about,
// provided that type has a configuration.
TEST_F(FEASIBILITY_TEST, QueriesAnswerPerTargetAndLeaveTheNetlistAsItWas) {
  const struct {
    const char* what;
    // A function and not a finished atom, so that each PLL is built inside the loop, after the
    // earlier rows have been checked. All of them go into the fixture's one netlist, which is why
    // the rows use different names.
    std::function<CDB_ATOM_NODE*()> make;
    int target;
    bool answer;
    // Compared with the first line of the tree, the heading under which the sub-messages are
    // indented.
    std::string summary;
    std::string sub;  // a sub-message line that must be there ("" for none)
  } rows[] = {
      {"enhanced as enhanced", [this] { return ratio_pll("a", CDB_PLL_TYPE_ENHANCED); }, CDB_PLL_TYPE_ENHANCED, true,
       "PLL_COMP: [Warning] Implemented VELMORAV_PLL \"a\" as Dravon PLL type, but with critical warnings",
       "PLL_COMP:   [Info] Implementing clock multiplication of 3, clock division of 2, and phase shift of 0 degrees (0 ps) for a port"},
      {"a phase shift, in degrees of the output period",
       [this] {
         CDB_ATOM_NODE* p = ratio_pll("j", CDB_PLL_TYPE_ENHANCED);
         CDB_ATOM_PLL_EXTERNAL_PARAMETERS user = CUT_PLL_UTIL::get_user_external_parameters(p);
         // The parameters are read back, changed and stored whole, which keeps the ratios that
         // ratio_pll gave. On clk1 one tap step is 6666 2/3 / 32 = 208 1/3 ps, so 1000 ps is 4.8
         // steps and rounds to 5.
         user.set_clk_phase_shift(DB_CLOCK_OUT, 1, 1000);
         CUT_PLL_UTIL::set_user_external_parameters(p, user);
         return p;
       },
       CDB_PLL_TYPE_ENHANCED, true, "PLL_COMP: [Warning] Implemented VELMORAV_PLL \"j\" as Dravon PLL type, but with critical warnings",
       // 1000 ps of 6666 2/3 ps asked (54 degrees); the nearest of the 32 tap steps of the period is
       // 5, 1041 2/3 ps: 56 degrees, within the 20 the type tolerates.
       "PLL_COMP:   [Info] Implementing clock multiplication of 3, clock division of 2, and phase shift of 56 degrees (1042 ps) for j port"},
      {"enhanced as fast", [this] { return ratio_pll("b", CDB_PLL_TYPE_ENHANCED); }, CDB_PLL_TYPE_FAST, false,
       "PLL_COMP: [Error] Can't implement PLL \"b\" as Dravon PLL type", ""},
      {"fast as fast", [this] { return ratio_pll("c", CDB_PLL_TYPE_FAST); }, CDB_PLL_TYPE_FAST, true,
       "PLL_COMP: [Warning] Implemented VELMORAV_PLL \"c\" as Dravon PLL type, but with critical warnings", ""},
      {"auto takes the target", [this] { return ratio_pll("d", CDB_PLL_TYPE_AUTO); }, CDB_PLL_TYPE_ENHANCED, true,
       "PLL_COMP: [Warning] Implemented VELMORAV_PLL \"d\" as Dravon PLL type, but with critical warnings", ""},
      {"no counters reach the ratio", [this] { return ratio_pll("e", CDB_PLL_TYPE_ENHANCED, 1000003); }, CDB_PLL_TYPE_ENHANCED,
       false, "PLL_COMP: [Error] Can't implement PLL \"e\" as Dravon PLL type",
       "PLL_COMP:   [Error] PLL \"e\" cannot be implemented: an output clock's period is outside the device's limits"},
      {"type without configuration", [this] { return ratio_pll("f", CDB_PLL_TYPE_CDR); }, CDB_PLL_TYPE_CDR, false,
       "PLL_COMP: [Error] Can't implement PLL \"f\" as Dravon PLL type",
       "PLL_COMP:   [Error] PLL \"f\" has PLL type CDR, which the PLL computation cannot configure -- the type must be "
       "resolved before the PLL is computed"},
      {"auto as a type without configuration", [this] { return ratio_pll("h", CDB_PLL_TYPE_AUTO); }, CDB_PLL_TYPE_CDR, false,
       "PLL_COMP: [Error] Can't implement PLL \"h\" as Dravon PLL type",
       "PLL_COMP:   [Error] PLL \"h\" has PLL type CDR, which the PLL computation cannot configure -- the type must be "
       "resolved before the PLL is computed"},
      {"a type of the newer PLLs", [this] { return ratio_pll("i", CDB_PLL_TYPE_GPLL); }, CDB_PLL_TYPE_GPLL, true,
       "PLL_COMP: [Warning] Implemented VELMORAV_PLL \"i\" as Dravon PLL type, but with critical warnings", ""},
      {"LVDS compensation on a PLL without LVDS use",
       [this] {
         CDB_ATOM_NODE* p = ratio_pll("g", CDB_PLL_TYPE_ENHANCED);
         // The answer stays true here because the computation changes the operation mode instead
         // of refusing. The line about that change then comes first in the tree, ahead of any
         // "Implemented" line.
         CUT_PLL_UTIL::set_compensate_clock(p, 12);
         return p;
       },
       CDB_PLL_TYPE_ENHANCED, true, "PLL_COMP: [Warning] Changed operation mode of PLL \"g\" to No Compensation", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* p = row.make();
    // The snapshot is taken after the PLL is made, since making it edits the netlist, and covers
    // the PLLs of the earlier rows as well. Comparing the whole text catches a change to any atom
    // that the file form records, not only to the one asked about.
    const std::string before = platform::cdb_netlist_to_json(m_b.netlist());
    // Opened after the PLL is built, so what it holds comes from the query alone.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(m_computation.can_be_configured_as(p, row.target), row.answer);
    EXPECT_EQ(platform::cdb_netlist_to_json(m_b.netlist()), before);  // a query: the netlist is as it was
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();  // only printed, never posted
    const std::vector<std::string> lines = summary_lines(debug_texts(capture));
    // Stops the test before front() would read an empty vector, as would happen if the debug
    // output were off.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), row.summary);
    if (!row.sub.empty()) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), row.sub), lines.end()) << ::testing::PrintToString(lines);
    }
  }
}

// A compensated clock output that feeds nothing moves to the output with the most fan-outs, the
// first of a tie.
TEST_F(FEASIBILITY_TEST, CompensationMovesToTheOutputWithTheMostFanouts) {
  const struct {
    const char* name;
    // The position in the array is the output's index. In the row {0, 1, 3, 2}, clk2 has three
    // fan-outs and wins; in {0, 2, 2, 1}, clk1 and clk2 tie with two each and the lower index
    // wins.
    int loads[4];  // of clk0..clk3; clk0, the compensated clock, feeds nothing
    const char* chosen;
  } rows[] = {
      {"most_last", {0, 1, 3, 2}, "clk2"},
      {"most_first", {0, 3, 1, 2}, "clk1"},
      {"tie", {0, 2, 2, 1}, "clk1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* p = typed_pll(row.name, CDB_PLL_TYPE_ENHANCED);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS user;
    for (unsigned short i = 0; i < 4; ++i) {
      // Every call adds one more fan-out to the same output, so the count in the row is what the
      // computation will find. An output with a count of 0 is left unconnected although it still
      // gets a ratio below.
      for (int n = 0; n < row.loads[i]; ++n) load(p, DB_CLOCK_OUT, i);
      user.set_clk_multiply_by(DB_CLOCK_OUT, i, 1);
      user.set_clk_divide_by(DB_CLOCK_OUT, i, 1);
    }
    CUT_PLL_UTIL::set_user_external_parameters(p, user);
    CUT_PLL_UTIL::set_compensate_clock(p, 0);
    platform::MSG_CAPTURE capture;
    // The answer is not looked at, because this test is about the choice of the clock and not
    // about feasibility.
    m_computation.can_be_configured_as(p, CDB_PLL_TYPE_ENHANCED);
    const std::string expected =
        std::string("Compensate clock of PLL \"") + row.name + "\" has been set to " + row.chosen;
    std::vector<std::string> found;
    for (const std::string& line : summary_lines(debug_texts(capture))) {
      // Cutting from "Compensate" drops the prefix, the indent and the severity. Since the whole
      // vector is compared below, a second such line would fail the test just as a missing one
      // would.
      if (line.find("Compensate clock of PLL") != std::string::npos) found.push_back(line.substr(line.find("Compensate")));
    }
    EXPECT_EQ(found, std::vector<std::string>{expected});
  }
}

// A VCO ratio given under automatic VCO control (0) is taken as manual frequency control: only
// with both of its numbers above zero, and only under automatic control.
TEST_F(FEASIBILITY_TEST, AVcoRatioUnderAutomaticControlIsTakenAsManual) {
  const struct {
    const char* name;
    // The four rows take the conditions one at a time: 4 / 1 under control 0 is taken over, 4 / 0
    // and 0 / 1 each lack one number, and 4 / 1 under control 1 is manual already, so there is
    // nothing to change or report.
    int control, multiply, divide;
    bool changed;
  } rows[] = {
      {"v_both", 0, 4, 1, true},   {"v_no_divide", 0, 4, 0, false}, {"v_no_multiply", 0, 0, 1, false},
      {"v_manual", 1, 4, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* p = ratio_pll(row.name, CDB_PLL_TYPE_ENHANCED);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS user = CUT_PLL_UTIL::get_user_external_parameters(p);
    user.set_vco_frequency_control(row.control);
    user.set_vco_multiply_by(row.multiply);
    user.set_vco_divide_by(row.divide);
    CUT_PLL_UTIL::set_user_external_parameters(p, user);
    platform::MSG_CAPTURE capture;
    m_computation.can_be_configured_as(p, CDB_PLL_TYPE_ENHANCED);
    // This line has no "PLL_COMP:" prefix, so it is looked for in all the debug texts and not in
    // the summary tree. It names the PLL by its atom id, hence the text is put together per row.
    const std::string line = "  changed PLL_ID" + std::to_string(p->get_id()) +
                             " vco_frequency_control to manual_frequency instead of auto since vco_mult/div specified";
    const std::vector<std::string> debug = debug_texts(capture);
    EXPECT_EQ(std::find(debug.begin(), debug.end(), line) != debug.end(), row.changed);
    // A query: the user's parameters are as they were.
    EXPECT_EQ(CUT_PLL_UTIL::get_user_external_parameters(p).get_vco_frequency_control(), row.control);
  }
}

// Without migration parts, the constraints of migration devices are said to be ignored when the
// switch or the PLL's own assignment says so.
TEST_F(FEASIBILITY_TEST, IgnoredMigrationConstraintsAreSaid) {
  const std::string ignored = "PLL_COMP:   [Warning] PLL constraints from migration devices are being ignored";
  const struct {
    const char* name;
    bool switch_on;
    // Null and "OFF" are separate cases: one PLL has no assignment at all, the other has one that
    // says no. Neither brings the notice.
    const char* assignment;  // null: none
    bool said;
  } rows[] = {
      {"m_plain", false, nullptr, false},
      {"m_switch", true, nullptr, true},
      {"m_assigned", false, "ON", true},
      {"m_assigned_off", false, "OFF", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The override is in place only while the computation is being constructed and is gone before
    // the query. The row therefore works only as long as the constructor reads this switch;
    // reading it later would make "m_switch" fail. Clearing it at once also keeps it from the next
    // row.
    if (row.switch_on) platform::cfg_set_override("cut_pll_skip_migration_info_processing", "on");
    CUT_PLL_COMPUTATION_UTIL computation(15);
    platform::cfg_clear_override("cut_pll_skip_migration_info_processing");
    CDB_ATOM_NODE* p = ratio_pll(row.name, CDB_PLL_TYPE_ENHANCED);
    if (row.assignment != nullptr) {
      // The assignment is tied to this PLL by its short hierarchical path, in the namespace that
      // the fixture gave to the netlist. It has to exist before the query, which looks it up by
      // then.
      platform::test::add_assignment(m_ns, ACF_VAR_PLL_SKIP_MIGRATION_INFO, row.assignment,
                                     p->get_instance_name()->get_short_hpath());
    }
    platform::MSG_CAPTURE capture;
    computation.can_be_configured_as(p, CDB_PLL_TYPE_ENHANCED);
    const std::vector<std::string> lines = summary_lines(debug_texts(capture));
    EXPECT_EQ(std::find(lines.begin(), lines.end(), ignored) != lines.end(), row.said) << ::testing::PrintToString(lines);
  }
}

// The summary says how clean the implementation is: with the bandwidth findings off the record
// (the switch), a PLL that meets every request is implemented without a warning, one whose duty
// cycle is missed with warnings; the bandwidth's finding makes them critical.
TEST_F(FEASIBILITY_TEST, TheSummarySaysHowCleanTheImplementationIs) {
  const struct {
    const char* name;
    // Separate from `exact` so that the two causes can be told apart: "s_clean" and "s_bandwidth"
    // use the same kind of PLL, and only the bandwidth finding turns a plain "[Info]" into
    // critical warnings.
    bool bandwidth_findings;
    bool exact;  // one x1 output at 50 %, else clk0 x2 and clk1 x3/2, whose duty cycle is missed
    const char* summary;
  } rows[] = {
      {"s_clean", false, true, "PLL_COMP: [Info] Implemented VELMORAV_PLL \"s_clean\" as Dravon PLL type"},
      {"s_duty", false, false,
       "PLL_COMP: [Warning] Implemented VELMORAV_PLL \"s_duty\" as Dravon PLL type, but with warnings"},
      {"s_bandwidth", true, true,
       "PLL_COMP: [Warning] Implemented VELMORAV_PLL \"s_bandwidth\" as Dravon PLL type, but with critical warnings"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // As with the migration switch, the value is read when the computation is built, so the
    // override surrounds the constructor alone.
    if (!row.bandwidth_findings) platform::cfg_set_override("cut_pll_skip_bandwidth_checks", "on");
    CUT_PLL_COMPUTATION_UTIL computation(15);
    platform::cfg_clear_override("cut_pll_skip_bandwidth_checks");
    CDB_ATOM_NODE* p = nullptr;
    if (row.exact) {
      p = typed_pll(row.name, CDB_PLL_TYPE_ENHANCED);
      load(p, DB_CLOCK_OUT, 0);
      CDB_ATOM_PLL_EXTERNAL_PARAMETERS user;
      user.set_clk_multiply_by(DB_CLOCK_OUT, 0, 1);
      user.set_clk_divide_by(DB_CLOCK_OUT, 0, 1);
      // One output at the input's own frequency leaves the counters free to give 50 %, so every
      // request is met. The two ratios of ratio_pll have to share one VCO, and there the duty
      // cycle comes out different.
      user.set_clk_duty_cycle(DB_CLOCK_OUT, 0, 50);
      CUT_PLL_UTIL::set_user_external_parameters(p, user);
    } else {
      p = ratio_pll(row.name, CDB_PLL_TYPE_ENHANCED);
    }
    platform::MSG_CAPTURE capture;
    // True in all three rows: warnings, even critical ones, change the heading but not the answer.
    EXPECT_TRUE(computation.can_be_configured_as(p, CDB_PLL_TYPE_ENHANCED));
    const std::vector<std::string> lines = summary_lines(debug_texts(capture));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), row.summary);
  }
}

// An advanced PLL keeps its counters, so its input period is held to the table's limits by the
// checks of what it achieves: each end taken, one past refused with the error naming the input; a
// period of 0 cannot be checked and is said so.
TEST_F(FEASIBILITY_TEST, AnAdvancedPllsInputPeriodIsHeldToTheTablesLimits) {
  // This PLL only serves to fetch the configuration, so that the rows follow the table's limits
  // and need no change when the table gets other values.
  PLL_CONFIG* config = impl().get_pll_config(typed_pll("probe", CDB_PLL_TYPE_ENHANCED), -1);
  ASSERT_NE(config, nullptr);
  const int min = config->m_info.get_timing_info().get_input_min_period();
  const int max = config->m_info.get_timing_info().get_input_max_period();
  // Keeps min - 1 above zero. With a minimum of 1, the "a_below" row would have a period of 0 and
  // meet the zero check in place of the limit check.
  ASSERT_GT(min, 1);
  ASSERT_GT(max, min);
  const struct {
    const char* name;
    int period;
    // Also the reverse of the expected answer: a refused period makes the query return false.
    bool refused;
    const char* finding;  // the part of the finding's text that must be there ("": none)
  } rows[] = {
      {"a_below", min - 1, true, "inclk0 input frequency of"},
      {"a_min", min, false, ""},
      {"a_max", max, false, ""},
      {"a_above", max + 1, true, "inclk0 input frequency of"},
      {"a_zero", 0, true, "Can't check the inclk0 input period of PLL \"a_zero\" -- the value is zero"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* p = typed_pll(row.name, CDB_PLL_TYPE_ENHANCED);
    load(p, DB_CLOCK_OUT, 0);
    CDB_ATOM_NODE* pin = m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, std::string(row.name) + "_in", {}, {{DB_DATA_OUT, 0}});
    wire(pin, DB_DATA_OUT, p, DB_CLOCK);  // the input clock in use
    // The order of these steps matters. The counters are first computed at the PLL's original
    // period, then stored as the user's own and the PLL is marked advanced, and only then is the
    // period changed. Changing it earlier would have the counters computed for the row's period,
    // so the limit check would no longer be tried on counters that are kept.
    ASSERT_TRUE(m_computation.calculate_real_parameters(p, nullptr, false));
    CUT_PLL_UTIL::set_user_internal_parameters(p, CUT_PLL_UTIL::get_real_internal_parameters(p));
    CUT_PLL_UTIL::set_user_specified_as_advanced(p, true);
    cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 0, row.period);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(m_computation.can_be_configured_as(p, CDB_PLL_TYPE_ENHANCED), !row.refused);
    std::string texts;
    for (const std::string& line : summary_lines(debug_texts(capture))) texts += line + "\n";
    // Either text counts as an input finding, and one must be there exactly when the row is
    // refused. This also catches an input finding for a period that should be accepted.
    EXPECT_EQ(texts.find("input frequency of") != std::string::npos || texts.find("-- the value is zero") != std::string::npos,
              row.refused)
        << texts;
    // Tests the first character, so an empty string means that no particular text is required.
    if (*row.finding != 0) EXPECT_NE(texts.find(row.finding), std::string::npos) << texts;
  }
}

// The same two-output PLL is queried twice, once as requested by its external parameters and once
// with its own counters fixed. Both are feasible; only the first is told that its duty cycle was
// missed, as an advanced PLL is taken by its counters and not by requests.
TEST_F(FEASIBILITY_TEST, AdvancedPllsSkipTheRequestedValueChecks) {
  const std::string duty = "PLL_COMP:   [Warning] Can't achieve requested value 50% for clock output %s of parameter duty cycle -- "
                           "achieved value of 67%";
  // The advanced PLL gets another name so that both can stand in one netlist. The names also go
  // into the expected line, so the second query cannot be judged by the first one's text.
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced);
    const std::string name = advanced ? "adv" : "plain";
    CDB_ATOM_NODE* p = ratio_pll(name, CDB_PLL_TYPE_ENHANCED);
    if (advanced) {
      // An advanced PLL needs counters, and computing them first gives a set that is known to fit.
      // They are copied to the user's side before the flag is set, so the PLL is complete when it
      // becomes advanced.
      ASSERT_TRUE(m_computation.calculate_real_parameters(p, nullptr, false));
      CUT_PLL_UTIL::set_user_internal_parameters(p, CUT_PLL_UTIL::get_real_internal_parameters(p));
      CUT_PLL_UTIL::set_user_specified_as_advanced(p, true);
    }
    platform::MSG_CAPTURE capture;
    EXPECT_TRUE(m_computation.can_be_configured_as(p, CDB_PLL_TYPE_ENHANCED));
    const std::vector<std::string> lines = summary_lines(debug_texts(capture));
    std::string expected = duty;
    // Plain text replacement and not printf formatting, so the percent signs after 50 and 67 stay
    // as they are. Only the first "%s" is replaced.
    expected.replace(expected.find("%s"), 2, name);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), expected) != lines.end(), !advanced);
  }
}

// A query's findings are debug lines: a compensated clock the PLL lacks is said there, not posted.
TEST_F(FEASIBILITY_TEST, CompensatedClockBeyondTheOutputsIsAFindingOfTheQuery) {
  CDB_ATOM_NODE* p = ratio_pll("p", CDB_PLL_TYPE_ENHANCED);
  cga()->set_int_data(p, static_cast<CGA_INT_DATA_ENUM>(125), 2);  // two external clock outputs
  // The external outputs follow the others in this numbering: 15 is extclk2 and 16 extclk3, so
  // extclk0 is 13. With two outputs, 13 and 14 exist and 15 is the first one beyond, which the
  // message below gives as its index 2.
  CUT_PLL_UTIL::set_compensate_clock(p, 15);                         // extclk2
  const std::string before = platform::cdb_netlist_to_json(m_b.netlist());
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(m_computation.can_be_configured_as(p, CDB_PLL_TYPE_ENHANCED));
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
  const std::vector<std::string> lines = summary_lines(debug_texts(capture));
  // Exactly one line: the computation stops at this finding, so neither an "Implemented" nor a
  // "Can't implement" heading is printed.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "PLL_COMP: [Error] PLL \"p\" has compensated clock 2, but the PLL has only 2 such output clocks -- the "
                      "PLL's settings must name one of its output clocks");
  EXPECT_EQ(platform::cdb_netlist_to_json(m_b.netlist()), before);
  // The preconditions of the query.
  EXPECT_EQ(internal_error_text([&] { m_computation.can_be_configured_as(p, CDB_PLL_TYPE_AUTO); }), "target_type != CDB_PLL_TYPE_AUTO");
  // The expected text is the condition of the failed internal check as written in the source, so
  // rewording the condition breaks this test. These are errors of the caller, unlike the finding
  // above, which is about the user's settings.
  EXPECT_EQ(internal_error_text([&] { m_computation.can_be_configured_as(p, CDB_PLL_TYPE_INVALID); }),
            "target_type != CDB_PLL_TYPE_INVALID");
  EXPECT_EQ(internal_error_text([&] { m_computation.can_be_configured_as(nullptr, CDB_PLL_TYPE_ENHANCED); }), "pll_atom != 0");
}

// Calls the check of one output directly, with the achieved values written by the test. That way
// any pair of requested and achieved values can be tried, including pairs the computation would
// not come up with.
TEST_F(FEASIBILITY_TEST, OutputClockChecksCompareExactRatios) {
  CDB_ATOM_NODE* p = ratio_pll("p", CDB_PLL_TYPE_ENHANCED);
  // Fills in a complete set of achieved parameters, from which each row then changes only those of
  // clk0.
  ASSERT_TRUE(m_computation.calculate_real_parameters(p, nullptr, false));
  PLL_CONFIG* config = impl().get_pll_config(p, -1);
  ASSERT_NE(config, nullptr);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS real = CUT_PLL_UTIL::get_real_external_parameters(p);
  const struct {
    const char* what;
    // The ratios are compared as wholes: 2 / 4 equals 1 / 2. 1002 / 1000 is two thousandths away
    // from 1 and is reported, in two messages for its two numbers; 1001 / 1000 is exactly one away
    // and passes. Duty cycles may differ by 1, so 51 against 50 passes and 52 does not.
    int user_mul, user_div, real_mul, real_div, user_duty, real_duty;
    std::vector<std::string> findings;
    int user_delay = 0;
    int real_delay = 0;
    // On the 5000 ps output, 377 - 100 = 277 ps lies within 277 7/9 ps and 278 ps does not. In
    // degrees, 100 ps is 100 x 360 / 5000 = 7.2 and 378 ps is 27.2. The last row takes the largest
    // and smallest int: their difference does not fit an int, so the check must compute more
    // widely.
    int user_phase = 0;  // ps
    int real_phase = 0;
  } rows[] = {
      {"same", 2, 1, 2, 1, 50, 50, {}},
      {"same ratio, other factors", 2, 4, 1, 2, 50, 51, {}},
      {"ratio differs by more than a thousandth", 1002, 1000, 1, 1, 50, 50,
       {"Can't achieve requested value multiplication of 1002 for clock output p of parameter multiplication factor -- achieved value "
        "of multiplication of 1",
        "Can't achieve requested value division of 1000 for clock output p of parameter division factor -- achieved value of "
        "division of 1"}},
      {"ratio differs by a thousandth exactly", 1001, 1000, 1, 1, 50, 50, {}},
      {"ratio differs by less than a thousandth", 10001, 10000, 1, 1, 50, 50, {}},
      {"duty cycle two apart", 2, 1, 2, 1, 50, 52,
       {"Can't achieve requested value 50% for clock output p of parameter duty cycle -- achieved value of 52%"}},
      {"requested division zero", 2, 0, 2, 1, 50, 50, {"Can't check the clock ratio of p of PLL \"p\" -- the value is zero"}},
      {"time delays differ", 2, 1, 2, 1, 50, 50,
       {"Can't achieve requested value 250 ps for clock output p of parameter time delay -- achieved value of 0 ps"}, 250, 0},
      // Phase shifts in degrees of the output's 5000 ps; the type tolerates 20 degrees (277 7/9 ps).
      {"phase shifts within the tolerance", 2, 1, 2, 1, 50, 50, {}, 0, 0, 100, 377},
      {"phase shifts beyond the tolerance", 2, 1, 2, 1, 50, 50,
       {"Can't achieve requested value 7.2 degrees for clock output p of parameter phase shift -- achieved value of 27.2 "
        "degrees"},
       0, 0, 100, 378},
      {"phase shifts at the limits of their items", 2, 1, 2, 1, 50, 50,
       {"Can't achieve requested value 154618822.6 degrees for clock output p of parameter phase shift -- achieved value "
        "of -154618822.7 degrees"},
       0, 0, 2147483647, -2147483647 - 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS user = CUT_PLL_UTIL::get_user_external_parameters(p);
    // Starts from the untouched copy in each row. The user's side is read back from the PLL and so
    // still holds the previous row's values, but every clk0 value that the rows vary is set again
    // below.
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS achieved = real;
    user.set_clk_multiply_by(DB_CLOCK_OUT, 0, row.user_mul);
    user.set_clk_divide_by(DB_CLOCK_OUT, 0, row.user_div);
    user.set_clk_duty_cycle(DB_CLOCK_OUT, 0, row.user_duty);
    achieved.set_clk_multiply_by(DB_CLOCK_OUT, 0, row.real_mul);
    achieved.set_clk_divide_by(DB_CLOCK_OUT, 0, row.real_div);
    achieved.set_clk_duty_cycle(DB_CLOCK_OUT, 0, row.real_duty);
    user.set_clk_time_delay(DB_CLOCK_OUT, 0, row.user_delay);
    achieved.set_clk_time_delay(DB_CLOCK_OUT, 0, row.real_delay);
    user.set_clk_phase_shift(DB_CLOCK_OUT, 0, row.user_phase);
    achieved.set_clk_phase_shift(DB_CLOCK_OUT, 0, row.real_phase);
    CUT_PLL_UTIL::set_user_external_parameters(p, user);
    CUT_PLL_UTIL::set_real_external_parameters(p, achieved);
    CUT_MSGR msgr(CUT_MSGR::QUEUE);
    // The result is true even in the rows with findings, a zero division among them: a missed
    // request is reported but does not reject the PLL. The queue shows what was said.
    EXPECT_TRUE(impl().check_output_clock_parameters(p, config, DB_CLOCK_OUT, 0, &msgr));
    EXPECT_EQ(queued_texts(msgr), row.findings);
  }
}

TEST_F(FEASIBILITY_TEST, InputClockAndLockRangeFindings) {
  CDB_ATOM_NODE* p = ratio_pll("p", CDB_PLL_TYPE_ENHANCED);
  PLL_CONFIG* config = impl().get_pll_config(p, -1);
  ASSERT_NE(config, nullptr);
  // A source on input 0 makes it a used clock.
  wire(m_b.ff("src"), DB_REG_OUT, p, DB_CLOCK, 0);
  const struct {
    const char* what;
    // All in picoseconds. The lock range has a slack of 5 ps at both ends: 11005 and 8995 pass,
    // 11006 and 8994 bring message 15556, which still leaves the result true. Only an illegal or
    // zero input period makes it false. The 500 ps row lowers the minimum to 400 so that the lock
    // range is met and just the input range complains.
    int period, min_lock, max_lock;
    bool ok;
    std::vector<unsigned> ids;
  } rows[] = {
      {"inside", 10000, 9000, 11000, true, {}},
      {"5 ps beyond the lock range", 11005, 9000, 11000, true, {}},
      {"6 ps beyond the lock range", 11006, 9000, 11000, true, {15556}},
      {"5 ps below", 8995, 9000, 11000, true, {}},
      {"6 ps below", 8994, 9000, 11000, true, {15556}},
      {"lock range upside down", 10000, 11000, 9000, true, {15585}},
      {"outside the input range", 500, 400, 11000, false, {15532}},
      {"zero input period", 0, 9000, 11000, false, {25406}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // One PLL serves all rows, so the period and both ends of the range are rewritten each time.
    cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 0, row.period);
    CUT_PLL_UTIL::set_min_lock_period(p, row.min_lock);
    CUT_PLL_UTIL::set_max_lock_period(p, row.max_lock);
    CUT_MSGR msgr(CUT_MSGR::QUEUE);
    EXPECT_EQ(impl().check_input_frequencies_and_lock_range(p, config, &msgr), row.ok);
    // The queue is emptied by hand and not with queued_texts, because the ids are wanted here as
    // well as one text.
    std::list<MSG_POST*> queued;
    msgr.transfer_to(queued);
    std::vector<unsigned> ids;
    for (MSG_POST* m : queued) {
      ids.push_back(m->get_id());
      if (m->get_id() == 15585) {
        // Periods and frequencies run opposite ways: the maximum lock period of 9000 ps gives the
        // minimum frequency, 1e6 / 9000 = 111.11 MHz, and the minimum period of 11000 ps gives the
        // maximum, 90.91 MHz.
        EXPECT_EQ(m->get_text(), "Minimum frequency 111.11 MHz is greater than maximum frequency 90.91 MHz -- cannot lock PLL \"p\" "
                                 "when minimum frequency range is greater than maximum frequency range");
      }
      delete m;
    }
    EXPECT_EQ(ids, row.ids);
  }
}

// The PFD frequency against the real bandwidth, with the tables' rule on and a multiplier k of 10:
// k x bw above the PFD frequency 1e12 / (n x p) Hz is a warning per used input clock, n being the
// real N or, with spread spectrum on (a spread setting above 0), the smaller of N and N2, and bw the
// bandwidth range's high end when one is given, else the bandwidth (Hz). A clock other than the
// primary one at the primary clock's period is not checked again. Input 0 is the primary clock, at
// 10000 ps: with n 1 the PFD runs at 100 MHz, so a bandwidth of 10 MHz is just enough.
TEST_F(FEASIBILITY_TEST, PfdFrequencyAgainstTheBandwidth) {
  // Builds the smallest table that init_pll_info accepts here, with the rule's flag as the only
  // variable part. Despite the flag's name, a broken rule is a warning: with false nothing is
  // checked, with true the findings come but the check still returns true.
  const auto table = [](bool rule) {
    return std::string(R"({"format": "korvan-pll-table", "version": 1, "family": "DRAVON", "types": [
  {"type": 15, "int": {"number_of_output_counters": 4, "m_counter_max": 64, "n_counter_max": 8,
                       "bandwidth_pfd_min_frequency_multiplier": 10},
   "bool": {"is_pfd_bandwidth_rule_an_error": )") +
           (rule ? "true" : "false") + R"(},
   "timing": [{"vco": [[100, 100000, 1000, 100, 1000]]}]}]})";
  };
  // `required` is ten times the bandwidth in MHz, shown with three decimals. One hertz too much
  // needs 10 x 10000001 = 100000010 Hz, which also prints as 100.000, so the two figures in the
  // text can look equal.
  const auto warning = [](const char* pfd, int clock, const char* required) {
    return std::string("PLL PFD frequency of ") + pfd + " MHz for inclk[" + std::to_string(clock) +
           "] is less than minimum required PFD frequency of " + required +
           " MHz, which is 10 times the bandwidth value -- PFD frequency value must be at least 10 times the "
           "bandwidth value to ensure optimal PLL performance";
  };
  const std::string at_100 = warning("100.000", 0, "100.000");
  const struct {
    const char* what;
    bool rule;
    // N2 counts only with a spread setting above 0. With N 2 and N2 1, the PFD runs at 1e12 / (2 x
    // 10000) = 50 MHz while spread spectrum is off and at 100 MHz while it is on, so the same 10
    // MHz bandwidth is acceptable only in the second case.
    int n, n2, ss;
    int bandwidth, range_high;
    int inclk1;  // the period of a used second input clock; 0: unused
    std::vector<std::string> findings;
  } rows[] = {
      {"the rule off", false, 1, 1, 0, 20000000, 0, 0, {}},
      {"N 1, bandwidth just enough", true, 1, 1, 0, 10000000, 0, 0, {}},
      {"N 1, bandwidth 1 Hz more", true, 1, 1, 0, 10000001, 0, 0, {at_100}},
      {"N 2 without spread spectrum (N2 1 not read), just enough", true, 2, 1, 0, 5000000, 0, 0, {}},
      {"N 2 without spread spectrum, 1 Hz more", true, 2, 1, 0, 5000001, 0, 0, {warning("50.000", 0, "50.000")}},
      {"spread setting -1 is off", true, 2, 1, -1, 5000001, 0, 0, {warning("50.000", 0, "50.000")}},
      {"spread spectrum on, N2 1 below N 2: just enough", true, 2, 1, 1, 10000000, 0, 0, {}},
      {"spread spectrum on, N2 1 below N 2: 1 Hz more", true, 2, 1, 1, 10000001, 0, 0, {at_100}},
      {"spread spectrum on, N 1 below N2 2", true, 1, 2, 2, 10000001, 0, 0, {at_100}},
      {"spread spectrum on, N 2 below N2 4", true, 2, 4, 1, 5000001, 0, 0, {warning("50.000", 0, "50.000")}},
      {"the range's high end just enough, the bandwidth beyond", true, 1, 1, 0, 20000000, 10000000, 0, {}},
      {"the range's high end beyond, the bandwidth low", true, 1, 1, 0, 1, 10000001, 0, {at_100}},
      {"a second clock at the primary period is not checked again", true, 1, 1, 0, 10000001, 0, 10000, {at_100}},
      {"a second clock at its own period", true, 1, 1, 0, 5000001, 0, 20000, {warning("50.000", 1, "50.000")}},
      {"a second clock, both too slow", true, 1, 1, 0, 10000001, 0, 20000,
       {at_100, warning("50.000", 1, "100.000")}},
      // A loaded netlist may hold an N of 0: nothing divides by it.
      {"N 0", true, 0, 1, 0, 10000001, 0, 0,
       {"Can't check the PFD frequency of inclk[0] of PLL \"pfd15\" -- the value is zero"}},
      {"spread spectrum on, N2 0", true, 1, 0, 1, 10000001, 0, 0,
       {"Can't check the PFD frequency of inclk[0] of PLL \"pfd16\" -- the value is zero"}},
  };
  // Numbers the PLLs in row order. The last two rows expect the names "pfd15" and "pfd16" in their
  // texts, so a row added above them means changing those names.
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TABLE_CONFIG tables;
    ASSERT_TRUE(tables.read(table(row.rule))) << tables.error;
    PLL_CONFIG& config = tables.config;
    CDB_ATOM_NODE* p = typed_pll("pfd" + std::to_string(n++), CDB_PLL_TYPE_ENHANCED);
    // n has already moved on, so "pfd0" is fed by "src1". The underscore in the second source's
    // name keeps "src1_1" apart from the "src11" of a later row.
    wire(m_b.ff("src" + std::to_string(n)), DB_REG_OUT, p, DB_CLOCK, 0);
    if (row.inclk1 != 0) {
      wire(m_b.ff("src1_" + std::to_string(n)), DB_REG_OUT, p, DB_CLOCK, 1);
      cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 1, row.inclk1);
    }
    // The check receives these parameters as arguments, so they are not stored on the PLL. Values
    // that the computation itself would not produce, such as an N of 0, can be tried this way.
    CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
    ip.set_n(row.n);
    ip.set_n2(row.n2);
    ip.set_ss(row.ss);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
    ep.set_bandwidth(row.bandwidth);
    ep.set_bandwidth_range_high(row.range_high);
    CUT_MSGR msgr(CUT_MSGR::QUEUE);
    EXPECT_TRUE(impl().check_pfd_frequency_against_bandwidth(p, &config, ip, ep, &msgr));
    EXPECT_EQ(queued_texts(msgr), row.findings);
  }
}

// The achieved bandwidth against the requested type, with the tables' bandwidth settings on, the
// type's limits 1 MHz (low) and 2 MHz (high) and a relative tolerance of 0.1. Type 0 wants a
// bandwidth up to the low limit, type 2 one from the high limit, type 1 one between them, in value
// form the real bandwidth, in range form the real range (its low end for type 0, its high end for
// type 2, overlapping the limits for type 1); type 4 wants the requested value within the
// tolerance. Each row at a limit and one hertz past it.
TEST_F(FEASIBILITY_TEST, BandwidthAgainstTheRequestedType) {
  // `settings` turns the limits on at all, and `range` chooses whether the real bandwidth or its
  // range is compared with them. Limits and tolerance are the same in every table.
  const auto table = [](bool settings, bool range) {
    return std::string(R"({"format": "korvan-pll-table", "version": 1, "family": "DRAVON", "types": [
  {"type": 15, "int": {"number_of_output_counters": 4, "m_counter_max": 64, "n_counter_max": 8,
                       "charge_pump_current_default": 50, "loop_filter_resistor_default": 5000,
                       "loop_filter_capacitor_default": 3},
   "bool": {"use_bandwidth_settings_table": )") +
           (settings ? "true" : "false") + R"(, "use_bandwidth_range": )" + (range ? "true" : "false") + R"(},
   "double": {"bandwidth_low": 1000000, "bandwidth_high": 2000000, "bandwidth_relative_tolerance": 0.1},
   "timing": [{"vco": [[100, 100000, 1000, 100, 1000]]}]}]})";
  };
  // The figures are rounded for display, so a value one hertz past 1 MHz is still shown as 1.000.
  // In range form the achieved part is written with two decimals and the high end first, as in
  // "1.50 MHz to 1.00 MHz".
  const auto type_finding = [](const char* type, const std::string& required, const std::string& achieved) {
    return std::string("Can't achieve requested ") + type + " bandwidth type; current PLL requires a bandwidth value of " +
           required + " -- achieved bandwidth of " + achieved;
  };
  const std::string below = "less than 1.000 Mhz";
  const std::string above = "greater than 2.000 Mhz";
  const std::string between = "between 1.000 Mhz and 2.000 Mhz";
  // NO_SETTINGS fills in the same parameters as VALUE and differs only in the table, which shows
  // that 5 MHz goes unreported for type 0 because the limits are off.
  enum FORM { VALUE, RANGE, NO_SETTINGS };
  const struct {
    const char* what;
    FORM form;
    int type;
    // For type 4 the tolerance is a share of the achieved bandwidth: 0.1 x 1000000 = 100000 Hz. A
    // request of 1100000 or 900000 is just that far away and passes, 1100001 and 899999 are
    // reported. Measured against the request, the allowance would be 110000 or 90000 Hz and these
    // rows would come out differently.
    int user, real;  // bandwidths (Hz); in range form the real range's low and high ends
    std::vector<std::string> findings;
  } rows[] = {
      {"type 0 at the low limit", VALUE, 0, 0, 1000000, {}},
      {"type 0 past the low limit", VALUE, 0, 0, 1000001, {type_finding("high", below, "1.000 Mhz")}},
      {"type 2 at the high limit", VALUE, 2, 0, 2000000, {}},
      {"type 2 below the high limit", VALUE, 2, 0, 1999999, {type_finding("low", above, "2.000 Mhz")}},
      {"type 1 at the low limit", VALUE, 1, 0, 1000000, {}},
      {"type 1 at the high limit", VALUE, 1, 0, 2000000, {}},
      {"type 1 below the low limit", VALUE, 1, 0, 999999, {type_finding("medium", between, "1.000 Mhz")}},
      {"type 1 past the high limit", VALUE, 1, 0, 2000001, {type_finding("medium", between, "2.000 Mhz")}},
      {"type 3 takes no limit", VALUE, 3, 0, 5000000, {}},
      {"no bandwidth settings: no limit", NO_SETTINGS, 0, 0, 5000000, {}},
      {"type 4 at the tolerance above", VALUE, 4, 1100000, 1000000, {}},
      {"type 4 past the tolerance above", VALUE, 4, 1100001, 1000000,
       {"Can't achieve requested bandwidth of 1.100 MHz for PLL \"bw11\" -- achieved bandwidth of 1.000 MHz"}},
      {"type 4 at the tolerance below", VALUE, 4, 900000, 1000000, {}},
      {"type 4 past the tolerance below", VALUE, 4, 899999, 1000000,
       {"Can't achieve requested bandwidth of 0.900 MHz for PLL \"bw13\" -- achieved bandwidth of 1.000 MHz"}},
      {"type 4 without a requested value", VALUE, 4, 0, 1000000,
       {"Can't check the bandwidth of PLL \"bw14\" -- the value is zero"}},
      {"range, type 0, low end at the low limit", RANGE, 0, 1000000, 1500000, {}},
      {"range, type 0, low end past the low limit", RANGE, 0, 1000001, 1500000,
       {type_finding("high", below, "1.50 MHz to 1.00 MHz")}},
      {"range, type 2, high end at the high limit", RANGE, 2, 1500000, 2000000, {}},
      {"range, type 2, high end below the high limit", RANGE, 2, 1500000, 1999999,
       {type_finding("low", above, "2.00 MHz to 1.50 MHz")}},
      {"range, type 1, touching the high limit", RANGE, 1, 2000000, 3000000, {}},
      {"range, type 1, above the high limit", RANGE, 1, 2000001, 3000000,
       {type_finding("medium", between, "3.00 MHz to 2.00 MHz")}},
      {"range, type 1, touching the low limit", RANGE, 1, 500000, 1000000, {}},
      {"range, type 1, below the low limit", RANGE, 1, 500000, 999999,
       {type_finding("medium", between, "1.00 MHz to 0.50 MHz")}},
  };
  // The type 4 rows name "bw11", "bw13" and "bw14" in their expected texts, so their place in the
  // table counts here too.
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TABLE_CONFIG tables;
    ASSERT_TRUE(tables.read(table(row.form != NO_SETTINGS, row.form == RANGE))) << tables.error;
    PLL_CONFIG& config = tables.config;
    CDB_ATOM_NODE* p = typed_pll("bw" + std::to_string(n++), CDB_PLL_TYPE_ENHANCED);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS user;
    user.set_bandwidth_type(row.type);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS real;
    // Only the fields of the row's form are written. In range form the plain bandwidths keep their
    // defaults, so a check that read them by mistake would not find the row's numbers.
    if (row.form == RANGE) {
      real.set_bandwidth_range_low(row.user);
      real.set_bandwidth_range_high(row.real);
    } else {
      user.set_bandwidth(row.user);
      real.set_bandwidth(row.real);
    }
    // Unlike the PFD check, this one takes both sets from the PLL, so they have to be stored
    // before the call.
    CUT_PLL_UTIL::set_user_external_parameters(p, user);
    CUT_PLL_UTIL::set_real_external_parameters(p, real);
    CUT_MSGR msgr(CUT_MSGR::QUEUE);
    const platform::MSG_CAPTURE debug_lines;  // the check's debug line of an explicit bandwidth
    EXPECT_TRUE(impl().check_bandwidth(p, &config, &msgr));
    EXPECT_EQ(queued_texts(msgr), row.findings);
  }
}

TEST_F(FEASIBILITY_TEST, PostPlacementLimitsPerDestination) {
  // Dravon's default limits: the core 1250 ps and up, dedicated pins 2500 ps and up.
  const struct {
    const char* what;
    // The input runs at 100 MHz (10000 ps), so the multiplier gives the output frequency: 8 is 800
    // MHz or 1250 ps, the core's limit, and 4 is 400 MHz or 2500 ps, the dedicated pin's. The last
    // row reaches 900 MHz, beyond both, and still passes because that destination has no check.
    int multiply;
    int clkbuf_type;  // -1: a register on the output itself
    // Downgrading keeps the message's number and text but makes it a warning, and the check then
    // returns true.
    bool downgrade;
    bool ok;
    std::vector<std::string> lines;
  } rows[] = {
      {"core at its limit", 8, -1, false, true, {}},
      {"core too fast", 9, -1, false, false,
       {"Error (15534): PLL clock output p feeding the core has illegal output frequency of 900.0 MHz that must be in the range of "
        "0.0 MHz to 800.0 MHz"}},
      {"core too fast, downgraded", 9, -1, true, true,
       {"Warning (15534): PLL clock output p feeding the core has illegal output frequency of 900.0 MHz that must be in the range "
        "of 0.0 MHz to 800.0 MHz"}},
      {"dedicated pin through a type 3 buffer at its limit", 4, 3, false, true, {}},
      {"dedicated pin through a type 3 buffer too fast", 5, 3, false, false,
       {"Error (15534): PLL clock output p feeding dedicated clock output pin out has illegal output frequency of 500.0 MHz that "
        "must be in the range of 0.0 MHz to 400.0 MHz"}},
      {"plain output pin is not checked", 9, 0, false, true, {}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A netlist of its own for every row lets the PLL be called "p" each time, which the expected
    // texts rely on, and leaves it with just the one destination under test.
    NETLIST_BUILDER b("t" + std::to_string(n++));
    CDB_ATOM_NODE* p = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, "p", {{DB_CLOCK, 0}}, {{DB_CLOCK_OUT, 0}});
    p->set_wysiwyg_type(platform::WYS_PLL);
    CUT_PLL_UTIL::set_pll_type(p, CDB_PLL_TYPE_ENHANCED);
    cga()->set_int_data(p, CGA_INT_PRIMARY_CLOCK, 0);
    // The period vector is given its size before its first element is written. The fixture's pll()
    // is not used as it builds in the fixture's own netlist.
    cga()->set_size_of_int_vec(p, CGA_INT_VEC_INCLK_PERIODS, 1);
    cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 0, 10000);
    if (row.clkbuf_type < 0) {
      b.wire(NETLIST_BUILDER::out(p, DB_CLOCK_OUT), NETLIST_BUILDER::in(b.ff("r"), DB_CLOCK));
    } else {
      CDB_ATOM_NODE* c = b.atom(CDB_ATOM_DRAVON_CLKBUF_ENUM, "cb", {{DB_IN_CLK, 0}}, {{DB_CLOCK_OUT, 0}});
      cga()->set_enum_data(c, static_cast<CGA_ENUM_DATA_ENUM>(42), row.clkbuf_type);
      b.wire(NETLIST_BUILDER::out(p, DB_CLOCK_OUT), NETLIST_BUILDER::in(c, DB_IN_CLK));
      output_pin(b, c, "out");
    }
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS real;
    real.set_clk_multiply_by(DB_CLOCK_OUT, 0, row.multiply);
    real.set_clk_divide_by(DB_CLOCK_OUT, 0, 1);
    // Only the achieved parameters are set, since the check works out the frequency from these and
    // the input period.
    CUT_PLL_UTIL::set_real_external_parameters(p, real);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(m_computation.do_post_pll_placement_checks(p, row.downgrade), row.ok);
    // These findings are posted as messages, so they are read from lines() and not from the debug
    // output the queries use.
    EXPECT_EQ(capture.lines(), row.lines);
  }
}

// The caller's logic database: records what it takes.
class DATABASE : public LOGDB_DATABASE_INTERFACE {
 public:
  // Stands in for both kinds of caller: one whose database takes entries and one whose database
  // exists but declines them.
  explicit DATABASE(bool taking) : m_taking(taking) {}
  bool is_taking_entries() const override { return m_taking; }
  void add_entry(int kind, const std::vector<std::string>& texts) override {
    // Flattens an entry into one string, the kind first and then the texts, each after a space.
    // Kind 19 with the texts "p" and "pad0" becomes "19 p pad0", which the rows compare.
    std::string line = std::to_string(kind);
    for (const std::string& t : texts) line += " " + t;
    m_entries.push_back(line);
  }
  bool m_taking;
  std::vector<std::string> m_entries;
};

// With a zero-delay buffer exactly one output pin may be compensated. The rows go through no, one
// and several pins with the option, and a PLL without pins. An entry is recorded only where the
// computation had to choose; a single clear assignment needs neither message nor entry.
TEST_F(FEASIBILITY_TEST, CompensationAssignmentsChooseOnePinAndRecordIt) {
  const struct {
    const char* what;
    std::vector<bool> options;  // the option on each output pin, in fan-out order
    std::vector<bool> compensated;
    std::vector<unsigned> ids;
    std::string entry;
  } rows[] = {
      {"none: the first pin is chosen", {false, false}, {true, false}, {15571}, "19 p pad0"},
      {"one: nothing said", {false, true}, {false, true}, {}, ""},
      {"several: the first stays", {true, true, true}, {true, false, false}, {15572}, "19 p pad0"},
      {"no output pin", {}, {}, {15036}, ""},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A name manager, namespace and netlist per row keep one row's assignments out of the next,
    // where the pads have the same names. The scope makes this manager the current one in place of
    // the fixture's, and is declared after it so that it ends first.
    HDB_NAME_MGR mgr;
    platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    mgr.set_cap_inst(ns);
    NETLIST_BUILDER b("t" + std::to_string(n++));
    // Done before the atoms are made, because the pads' instance names are needed below to attach
    // the assignments.
    b.netlist().set_namespace(ns);
    CDB_ATOM_NODE* p = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, "p", {{DB_CLOCK, 0}}, {{DB_CLOCK_OUT, 0}});
    p->set_wysiwyg_type(platform::WYS_PLL);
    p->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(18), true);  // zero-delay buffer on clk0
    CUT_PLL_UTIL::set_compensate_clock(p, 0);
    std::vector<CDB_ATOM_NODE*> pads;
    for (size_t i = 0; i < row.options.size(); ++i) {
      // The pins are wired in index order, which sets the fan-out order and so decides which pin
      // is "the first".
      CDB_ATOM_NODE* pad = output_pin(b, p, "pad" + std::to_string(i));
      if (row.options[i]) platform::test::add_assignment(ns, ACF_VAR_PLL_COMPENSATION, "ON", pad->get_instance_name()->get_short_hpath());
      pads.push_back(pad);
    }
    DATABASE database(true);
    platform::MSG_CAPTURE capture;
    m_computation.process_user_asg(p, &database);
    for (size_t i = 0; i < pads.size(); ++i) {
      // Reset for every pad, and the call's result is ignored, so a pad that holds no value counts
      // as not compensated.
      bool on = false;
      cga()->get_bool_data(pads[i], CGA_BOOL_PLL_COMPENSATED, &on);
      EXPECT_EQ(on, row.compensated[i]) << i;
    }
    std::vector<unsigned> ids;
    for (const auto& m : capture.messages()) {
      // Messages at a greater depth are details attached to another one; leaving them out lets the
      // rows list main messages alone.
      if (m.depth == 0) ids.push_back(m.id);
    }
    EXPECT_EQ(ids, row.ids);
    // An empty string in the row stands for no entry at all, not for an entry without text.
    EXPECT_EQ(database.m_entries, row.entry.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.entry});
  }
}

// Here input pins are compensated, and unless the switch limits them to one, several may be. With
// no assignment all of them are taken, or only the first under the limit. Message 15574 goes with
// a single resulting pin that did not require dropping others.
TEST_F(FEASIBILITY_TEST, SourceSynchronousInputsFollowTheSingleInputRule) {
  const struct {
    const char* what;
    bool single;
    std::vector<bool> options;
    std::vector<bool> compensated;
    unsigned id;
    std::string entry;
  } rows[] = {
      {"one on", false, {false, true, false}, {false, true, false}, 15574, "19 p pad1"},
      {"two on, several allowed", false, {false, true, true}, {false, true, true}, 15577, "19 p pad1; pad2"},
      {"two on, one allowed", true, {false, true, true}, {false, true, false}, 15576, "19 p pad1"},
      {"none on, several allowed", false, {false, false}, {true, true}, 15575, "19 p pad0; pad1"},
      {"none on, one allowed", true, {false, false}, {true, false}, 15574, "19 p pad0"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Set both ways, so no row depends on the default. The fixture's computation was built before
    // this, so the switch has to be read during the call and not in the constructor, unlike the
    // two switches overridden earlier.
    platform::cfg_set_override("pll_dont_allow_multiple_inputs_compensation_for_source_sync_mode", row.single ? "on" : "off");
    HDB_NAME_MGR mgr;
    platform::HDB_SCOPED_CURRENT_NAME_MGR current(&mgr);
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    mgr.set_cap_inst(ns);
    NETLIST_BUILDER b("s" + std::to_string(n++));
    b.netlist().set_namespace(ns);
    CDB_ATOM_NODE* p = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, "p", {{DB_CLOCK, 0}}, {{DB_CLOCK_OUT, 0}});
    p->set_wysiwyg_type(platform::WYS_PLL);
    p->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(45), true);  // source synchronous on clk0
    CUT_PLL_UTIL::set_compensate_clock(p, 0);
    std::vector<CDB_ATOM_NODE*> pads;
    for (size_t i = 0; i < row.options.size(); ++i) {
      const std::string k = std::to_string(i);
      CDB_ATOM_NODE* pad = b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad" + k, {{static_cast<DB_INPUT_PORT_TYPE>(25), 0}},
                                  {{static_cast<DB_OUTPUT_PORT_TYPE>(116), 0}});
      CDB_ATOM_NODE* ibuf = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "ibuf" + k, {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
      CDB_ATOM_NODE* reg = b.ff("reg" + k);
      b.wire(NETLIST_BUILDER::out(pad, static_cast<DB_OUTPUT_PORT_TYPE>(116)), NETLIST_BUILDER::in(ibuf, DB_IBUF_IN));
      b.wire(NETLIST_BUILDER::out(ibuf, DB_BUFFER_OUT), NETLIST_BUILDER::in(reg, DB_DATA_IN));
      // This completes the path that makes a pad an input of this PLL: pad, input buffer, data
      // input of a register, and the register's clock from the compensated output. The pins are
      // found through the registers, so a pad whose register had another clock would not belong to
      // it.
      b.wire(NETLIST_BUILDER::out(p, DB_CLOCK_OUT), NETLIST_BUILDER::in(reg, DB_CLOCK));
      ASSERT_TRUE(cga()->set_bool_data(pad, CGA_BOOL_PLL_COMPENSATED, false));
      if (row.options[i]) platform::test::add_assignment(ns, ACF_VAR_PLL_COMPENSATION, "ON", pad->get_instance_name()->get_short_hpath());
      pads.push_back(pad);
    }
    DATABASE database(true);
    platform::MSG_CAPTURE capture;
    m_computation.process_user_asg(p, &database);
    for (size_t i = 0; i < pads.size(); ++i) {
      bool on = false;
      cga()->get_bool_data(pads[i], CGA_BOOL_PLL_COMPENSATED, &on);
      EXPECT_EQ(on, row.compensated[i]) << i;
    }
    ASSERT_FALSE(capture.messages().empty());
    // Only the first message is compared, whatever may follow it, whereas the test above compares
    // every top-level one. The assertion before it keeps front() off an empty list.
    EXPECT_EQ(capture.messages().front().id, row.id);
    // Several pins share one entry, joined by "; ", so there is one entry in every row. Under the
    // single-input rule only the pin that stays is named.
    EXPECT_EQ(database.m_entries, std::vector<std::string>{row.entry});
  }
  platform::cfg_clear_override("pll_dont_allow_multiple_inputs_compensation_for_source_sync_mode");
}

TEST_F(FEASIBILITY_TEST, RecordingNeedsADatabaseThatTakesEntries) {
  CDB_ATOM_NODE* p = pll("p");
  p->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(18), true);
  CUT_PLL_UTIL::set_compensate_clock(p, 0);
  CDB_ATOM_NODE* pad = output_pin(m_b, p, "pad");
  // Declining must affect the record alone: the pin is still chosen and its flag set, as the
  // checks after the call show.
  DATABASE declining(false);
  platform::MSG_CAPTURE capture;
  m_computation.process_user_asg(p, &declining);
  EXPECT_TRUE(declining.m_entries.empty());
  bool on = false;
  cga()->get_bool_data(pad, CGA_BOOL_PLL_COMPENSATED, &on);
  EXPECT_TRUE(on);
  // Puts the pad back to its starting state before the remaining calls.
  ASSERT_TRUE(cga()->set_bool_data(pad, CGA_BOOL_PLL_COMPENSATED, false));
  // A database that declines is accepted but none at all is not: the caller must pass one even if
  // it wants nothing recorded.
  EXPECT_EQ(internal_error_text([&] { m_computation.process_user_asg(p, nullptr); }), "logdb_interface != 0");
  EXPECT_EQ(internal_error_text([&] { m_computation.process_user_asg(pad, &declining); }), "This atom is not a pll !");
  // A zero-delay buffer compensating a clock the PLL lacks: a user error, and no pin is touched.
  CUT_PLL_UTIL::set_compensate_clock(p, 16);  // extclk3, the PLL has one external clock output
  cga()->set_int_data(p, static_cast<CGA_INT_DATA_ENUM>(125), 1);
  // Drops the messages of the first call, so that lines()[0] below belongs to the call that
  // follows.
  capture.clear();
  m_computation.process_user_asg(p, &declining);
  ASSERT_FALSE(capture.lines().empty());
  // Only the start of the message is matched. It gives the clock by its number in the settings,
  // 16, while the query's finding above counts within the external outputs.
  EXPECT_NE(capture.lines()[0].find("Error (25407): PLL \"p\" has compensated clock 16"), std::string::npos) << capture.lines()[0];
}

}  // namespace
}  // namespace cut_pll_test
