// The PLL computation: cached configurations (reuse, re-initialisation, migration parts, types the
// design leaves unusable), real parameters computed and stored per atom, taps and defaults, and the
// internal-parameter checks with their messages.
#include <functional>
#include <sstream>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "pll_fixture.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_enums.h"
#include "platform/messages/msg_sink.h"

namespace cut_pll_test {
namespace {

using platform::test::internal_error_text;

// Fixture for these tests: it adds typed PLL atoms to the netlist that PLL_TEST provides and holds
// one computation object. gtest builds a new fixture object for each test, so the configuration
// cache starts empty every time and init_count() counts from 0.
class COMPUTATION_TEST : public PLL_TEST {
 protected:
  // The type is set on the atom before any configuration is asked for, because a query with target
  // type -1 reads it from there.
  CDB_ATOM_NODE* typed_pll(const std::string& name, CDB_PLL_TYPE_ENUM type) {
    CDB_ATOM_NODE* p = pll(name);
    CUT_PLL_UTIL::set_pll_type(p, type);
    return p;
  }
  // Opens the implementation behind the public class, so that tests can look at cached slots and
  // call single steps such as find_bandwidth_settings directly.
  CUT_PLL_COMPUTATION_UTIL_IMPL& impl() { return *m_computation.get_impl(); }
  // Built for family 15, which the first test sees as "Dravon" in the configuration it gets back.
  CUT_PLL_COMPUTATION_UTIL m_computation{15};
};

TEST_F(COMPUTATION_TEST, ConfigurationsAreCachedPerTypeAndReused) {
  CDB_ATOM_NODE* fast = typed_pll("fast", CDB_PLL_TYPE_FAST);
  CDB_ATOM_NODE* brevel = typed_pll("brevel", CDB_PLL_TYPE_BREVEL);
  CDB_ATOM_NODE* lr = typed_pll("lr", CDB_PLL_TYPE_ENHANCED_LEFT_RIGHT);
  // A target type of -1 means the PLL's own type; any other value replaces it, as the later call
  // with (fast, 0) shows.
  PLL_CONFIG* a = impl().get_pll_config(fast, -1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_type, 1);
  EXPECT_EQ(a->m_family, "Dravon");
  EXPECT_FALSE(a->m_part.has_value());  // no current device: the family alone
  // init_count() tells a cache hit from an equal but newly built configuration: it must stay at 1
  // through the next request and go to 2 once the enhanced type is first needed.
  EXPECT_EQ(impl().init_count(), 1);
  // Pointer equality is meant here. Both atoms get the same slot object, so a change to the cached
  // configuration through one of them would be seen through the other.
  EXPECT_EQ(impl().get_pll_config(brevel, -1), a);  // 7 shares the slots of 1
  EXPECT_EQ(impl().init_count(), 1);
  PLL_CONFIG* enhanced = impl().get_pll_config(lr, -1);
  ASSERT_NE(enhanced, nullptr);
  EXPECT_EQ(enhanced->m_type, 0);
  // The atom is still of type FAST, yet target type 0 leads to the slot already filled for the
  // left-right PLL, so no third initialisation follows.
  EXPECT_EQ(impl().get_pll_config(fast, 0), enhanced);  // a target type of its own
  EXPECT_EQ(impl().init_count(), 2);
  EXPECT_EQ(enhanced->m_info.get_number_of_output_counters(), 10);
  // Maps a requested type to the type whose tables configure it, with -1 for no configuration.
  // Several types fold onto one: 3 and 4 onto 0, 5 and 7 onto 1. Type -1 is not among the inputs
  // because it would select the atom's own type.
  const struct {
    int type;
    int config;
  } rows[] = {{0, 0}, {3, 0}, {4, 0}, {1, 1}, {5, 1}, {7, 1}, {9, 9},   {14, 14}, {16, 16},
              {2, -1}, {6, -1}, {8, -1}, {12, -1}, {13, -1}, {17, -1}, {-2, -1}};
  for (const auto& row : rows) EXPECT_EQ(impl().get_config_pll_type(fast, row.type), row.config) << row.type;
  // With both switches on, an atom of type 1 resolves to 5 instead of 1. The checks up to the
  // clearing calls are EXPECTs, which do not leave the test early, so the overrides cannot leak
  // into later tests.
  platform::cfg_set_override("pll_allow_high_speed_vco", "on");
  platform::cfg_set_override("pll_force_high_speed_vco", "on");
  EXPECT_EQ(impl().get_config_pll_type(fast, -1), 5);
  EXPECT_EQ(impl().get_config_pll_type(brevel, -1), 1);  // only type 1 moves to the high-speed VCO
  platform::cfg_clear_override("pll_allow_high_speed_vco");
  platform::cfg_clear_override("pll_force_high_speed_vco");
}

TEST_F(COMPUTATION_TEST, UnusableTypesFromTheDesignAreUserErrors) {
  // A CDR or AUTO type can come straight from the design, so the result has to be a message to the
  // user and a null configuration rather than an internal error.
  for (CDB_PLL_TYPE_ENUM type : {CDB_PLL_TYPE_INVALID, CDB_PLL_TYPE_AUTO, CDB_PLL_TYPE_CDR}) {
    CDB_ATOM_NODE* p = typed_pll("p" + std::to_string(type + 1), type);
    // A new capture for each type keeps the count of one message tied to this call alone.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(impl().get_pll_config(p, -1), nullptr);
    // An ASSERT, because the next check indexes the first line and must not run on an empty list.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("Error (25400): PLL \"" + p->get_string_hpath() + "\" has PLL type"), std::string::npos)
        << capture.lines()[0];
    // The full computation goes through the same lookup and must turn the null configuration into
    // false. Its message comes after the count above was taken, so it does not disturb it.
    EXPECT_FALSE(m_computation.calculate_real_parameters(p, nullptr, false));
  }
}

// Every PLL type a PLL can carry ends in a configuration from the shipped tables or in one user
// error naming the PLL and its type; never in a silent null.
TEST_F(COMPUTATION_TEST, EveryTypeIsConfiguredOrSaysWhyNot) {
  // Besides the types that fold onto another, this table holds those configured under their own
  // number, such as 9, 10 and 11. A named type shows its name in the error (AUTO, CDR), one
  // without a name its number (8, 13, -1).
  const struct {
    int type;
    int config;     // -1: none
    const char* error;  // the posted message's text, "" when configured
  } rows[] = {
      {0, 0, ""},   {1, 1, ""},   {3, 0, ""},   {4, 0, ""},   {5, 1, ""},   {7, 1, ""},
      {9, 9, ""},   {10, 10, ""}, {11, 11, ""}, {14, 14, ""}, {15, 15, ""}, {16, 16, ""},
      {-1, -1, "has PLL type -1, which the PLL computation cannot configure"},
      {2, -1, "has PLL type AUTO, which the PLL computation cannot configure"},
      {6, -1, "has PLL type CDR, which the PLL computation cannot configure"},
      {8, -1, "has PLL type 8, which the PLL computation cannot configure"},
      {13, -1, "has PLL type 13, which the PLL computation cannot configure"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    // Adding 1 keeps the minus sign out of the atom name: type -1 gives "t0" and type 2 gives
    // "t3".
    CDB_ATOM_NODE* p = typed_pll("t" + std::to_string(row.type + 1), static_cast<CDB_PLL_TYPE_ENUM>(row.type));
    platform::MSG_CAPTURE capture;
    PLL_CONFIG* config = impl().get_pll_config(p, -1);
    if (row.config >= 0) {
      ASSERT_NE(config, nullptr);
      EXPECT_EQ(config->m_type, row.config);
      // The type is checked in the table data as well as in the query, so a slot labelled with one
      // type but filled from another type's table would fail here.
      EXPECT_EQ(config->m_info.get_basic_info()->get_type(), row.config);
      EXPECT_TRUE(capture.lines().empty());
    } else {
      EXPECT_EQ(config, nullptr);
      ASSERT_EQ(capture.lines().size(), 1u);
      EXPECT_NE(capture.lines()[0].find(row.error), std::string::npos) << capture.lines()[0];
    }
  }
  // The shipped tables of every family with a PLL computation hold every configured type.
  for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRAVON, DEV_FAMILY_TAVIK10GX, DEV_FAMILY_YULDRIN, DEV_FAMILY_PELGAR,
                                 DEV_FAMILY_HALVRIN}) {
    // The computation decides which family's tables are read; the atoms still come from the one
    // fixture netlist, hence names built from family and type, which differ for each pair.
    CUT_PLL_COMPUTATION_UTIL computation(family);
    for (int type : {0, 1, 5, 9, 10, 11, 14, 15, 16}) {
      SCOPED_TRACE(std::to_string(family) + " type " + std::to_string(type));
      platform::MSG_CAPTURE capture;
      const std::string name = "f" + std::to_string(family) + "_" + std::to_string(type);
      // The atom is ENHANCED throughout. The explicit target type takes precedence over it, so one
      // kind of atom can ask for each entry of the list.
      EXPECT_NE(computation.get_impl()->get_pll_config(typed_pll(name, CDB_PLL_TYPE_ENHANCED), type), nullptr);
      EXPECT_TRUE(capture.lines().empty());
    }
  }
}

// A family without PLL tables (its computation forced on): each entry point answers with the error
// that names the PLL, its type and what the tables lack.
TEST_F(COMPUTATION_TEST, AFamilyWithoutTablesIsAUserErrorAtEveryEntryPoint) {
  // The override is needed just while the object is constructed. It is cleared before the entry
  // points are called, and they still reach the table lookup, so the decision to support the
  // family is taken in the constructor.
  platform::cfg_set_override("cut_pll_force_comp_util_support_for_all_families", "on");
  CUT_PLL_COMPUTATION_UTIL quor(DEV_FAMILY_QUOR);
  platform::cfg_clear_override("cut_pll_force_comp_util_support_for_all_families");
  CDB_ATOM_NODE* p = typed_pll("q", CDB_PLL_TYPE_ENHANCED);
  const std::string expected =
      "Error (25408): PLL \"q\" of PLL type ENHANCED cannot be configured: there are no PLL tables of the family Quor";
  // The entry points take different arguments, so each is wrapped as a call without any. The
  // lambdas hold quor and p by reference, and both outlive the table.
  const struct {
    const char* what;
    std::function<bool()> call;
  } entries[] = {
      {"check_real_internal_parameters", [&] { return quor.check_real_internal_parameters(p); }},
      {"do_post_pll_placement_checks", [&] { return quor.do_post_pll_placement_checks(p, false); }},
      {"calculate_real_external_parameters", [&] { return quor.calculate_real_external_parameters(p); }},
      {"calculate_real_parameters", [&] { return quor.calculate_real_parameters(p, nullptr, false); }},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.what);
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(entry.call());
    // Exactly one message: an entry point that passed through the failing lookup twice, or added a
    // general error of its own, would fail here.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(expected), std::string::npos) << capture.lines()[0];
  }
  // A failed lookup must not leave its slot marked as set, or a later request would take the
  // unfilled configuration for a cached one.
  EXPECT_FALSE(quor.get_impl()->get_slot(CUT_PLL_COMPUTATION_UTIL_IMPL::slot_index(0, false)).is_set());
}

// This comparison decides whether a cached configuration may be reused. A difference it overlooked
// would hand out limits belonging to another part, speed grade or temperature range.
TEST_F(COMPUTATION_TEST, QueriesCompareEveryPartIncludingMigration) {
  PLLC_PLL_QUERY base;
  base.m_type = 0;
  base.m_family = "Dravon";
  base.m_part = "DV10";
  base.add_migration_part("Dravon", "DV80", "2", nullptr);
  // Each row makes one change to a copy of base. Family names compare without regard to case, so
  // "DRAVON" equals "Dravon", while a part that is unset differs from one that is set.
  const struct {
    const char* what;
    void (*change)(PLLC_PLL_QUERY&);
    bool equal;
  } rows[] = {
      {"same", [](PLLC_PLL_QUERY&) {}, true},
      {"case", [](PLLC_PLL_QUERY& q) { q.m_family = "DRAVON"; }, true},
      {"type", [](PLLC_PLL_QUERY& q) { q.m_type = 1; }, false},
      {"part", [](PLLC_PLL_QUERY& q) { q.m_part.reset(); }, false},
      {"speed", [](PLLC_PLL_QUERY& q) { q.m_speed_grade = "1"; }, false},
      {"opcond", [](PLLC_PLL_QUERY& q) { q.m_opcond.m_max_junction_temp = 100; }, false},
      {"migration added", [](PLLC_PLL_QUERY& q) { q.add_migration_part("Dravon", "DV20", nullptr, nullptr); }, false},
      {"migration gone", [](PLLC_PLL_QUERY& q) { q.clear_migration_parts(); }, false},
      {"never set", [](PLLC_PLL_QUERY& q) { q.reset_query(); }, false},
  };
  for (const auto& row : rows) {
    PLLC_PLL_QUERY other = base;
    row.change(other);
    EXPECT_EQ(pll_queries_equal(base, other), row.equal) << row.what;
    // The same answer is required with the arguments swapped, which catches a comparison that
    // walks just the left side's migration parts: one part against two must differ both ways.
    EXPECT_EQ(pll_queries_equal(other, base), row.equal) << row.what;
  }
}

TEST_F(COMPUTATION_TEST, MilitaryAdjustmentStaysInTheSlot) {
  // Both switches are read while the configuration is initialised, so they are on for this one
  // call and cleared before the ASSERT, which could otherwise leave the test with them still set.
  platform::cfg_set_override("pll_force_military_temp_device", "on");
  platform::cfg_set_override("pll_military_temp_spe_hack", "on");
  PLL_CONFIG* config = impl().get_pll_config(typed_pll("p", CDB_PLL_TYPE_ENHANCED), -1);
  platform::cfg_clear_override("pll_force_military_temp_device");
  platform::cfg_clear_override("pll_military_temp_spe_hack");
  ASSERT_NE(config, nullptr);
  // The adjusted ratio lives in the slot's own copy, reached through the "effective" getter. The
  // basic info keeps the table's 25, since other computations for the same tables see it too.
  EXPECT_DOUBLE_EQ(config->m_info.get_effective_spe_ratio_constant_x(), 2.0 / 15.0);
  EXPECT_EQ(config->m_info.get_timing_info().get_pfd_max_period(), 40000);
  EXPECT_EQ(config->m_info.get_basic_info()->get_spe_ratio_constant_x(), 25);  // the shared value is untouched
  // A second computation has slots of its own and initialises without the switches. Getting 25
  // here shows that the earlier adjustment did not reach the shared tables.
  CUT_PLL_COMPUTATION_UTIL other(15);
  PLL_CONFIG* fresh = other.get_impl()->get_pll_config(typed_pll("q", CDB_PLL_TYPE_ENHANCED), -1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->m_info.get_effective_spe_ratio_constant_x(), 25);
}

TEST_F(COMPUTATION_TEST, RealParametersAreComputedAndStoredForThePll) {
  CDB_ATOM_NODE* p = typed_pll("p", CDB_PLL_TYPE_ENHANCED);
  CDB_ATOM_NODE* other = typed_pll("other", CDB_PLL_TYPE_ENHANCED);
  // Output 2 is left out on purpose: with outputs 0, 1 and 3 in use, results stored by position
  // instead of by output index would land on the wrong output.
  load(p, DB_CLOCK_OUT, 0);
  load(p, DB_CLOCK_OUT, 1);
  load(p, DB_CLOCK_OUT, 3);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS user;
  user.set_clk_multiply_by(DB_CLOCK_OUT, 0, 2);  // 10 ns in: 5 ns
  user.set_clk_multiply_by(DB_CLOCK_OUT, 1, 3);  // 10/3 ns, a quarter period late
  user.set_clk_divide_by(DB_CLOCK_OUT, 1, 1);
  user.set_clk_phase_shift(DB_CLOCK_OUT, 1, 0);
  user.set_clk_divide_by(DB_CLOCK_OUT, 3, 2);  // 20 ns
  CUT_PLL_UTIL::set_user_external_parameters(p, user);
  // One M and N must serve the three outputs together. For example, with N 1 and M 6 the VCO runs
  // at six times the input, and output divisions of 3, 2 and 12 give the ratios 2, 3 and 1/2.
  ASSERT_TRUE(m_computation.calculate_real_parameters(p, nullptr, false));
  // The period of output 1 is 10000/3 ps, which is no whole number, so the expected value is an
  // exact fraction; 3333 ps would not compare equal.
  const struct {
    unsigned short index;
    BIG_TIME period;
    int mul, div;
  } rows[] = {{0, BIG_TIME(5000, BIG_TIME::UNIT_PS), 2, 1},
              {1, BIG_TIME(BIG_FRACTION(10000, 3), BIG_TIME::UNIT_PS), 3, 1},
              {3, BIG_TIME(20000, BIG_TIME::UNIT_PS), 1, 2}};
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& real = CUT_PLL_UTIL::get_real_external_parameters(p);
  for (const auto& row : rows) {
    EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period_big_time(p, DB_CLOCK_OUT, row.index, CDB_ILLEGAL_TSM_DELAY), row.period)
        << row.index;
    EXPECT_EQ(real.get_clk_multiply_by(DB_CLOCK_OUT, row.index), row.mul) << row.index;
    EXPECT_EQ(real.get_clk_divide_by(DB_CLOCK_OUT, row.index), row.div) << row.index;
  }
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = CUT_PLL_UTIL::get_real_internal_parameters(p);
  EXPECT_GE(ip.get_m(), 4);  // the preferred range
  EXPECT_GT(ip.get_charge_pump_current(), 0);
  EXPECT_GT(real.get_bandwidth(), 0);
  // This check reads the parameters stored on the atom, so it has to follow a successful
  // calculation.
  EXPECT_TRUE(m_computation.check_real_internal_parameters(p));
  // The other PLL is untouched.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(other), CDB_ATOM_PLL_INTERNAL_PARAMETERS());
  // A ratio no counters reach: a user error, nothing stored.
  CDB_ATOM_NODE* q = typed_pll("q", CDB_PLL_TYPE_ENHANCED);
  load(q, DB_CLOCK_OUT, 0);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS impossible;
  // Asks for 10 ns divided by 1000003, a period of about 0.01 ps.
  impossible.set_clk_multiply_by(DB_CLOCK_OUT, 0, 1000003);
  CUT_PLL_UTIL::set_user_external_parameters(q, impossible);
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(m_computation.calculate_real_parameters(q, nullptr, false));
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_NE(capture.lines()[0].find("cannot be implemented"), std::string::npos) << capture.lines()[0];
  // Equality with a default-constructed object means that no item at all was stored, not even from
  // an attempt given up halfway.
  EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(q), CDB_ATOM_PLL_INTERNAL_PARAMETERS());
  // A null netlist counts as one without PLLs and gives true, even though the PLL q has just
  // failed.
  EXPECT_TRUE(m_computation.calculate_real_parameters_for_all_plls(nullptr, nullptr));
}

// The input clock's period is held to the PLL table's limits, each end taken and the period one
// past it refused with the reason, nothing stored.
TEST_F(COMPUTATION_TEST, AnInputPeriodPastTheTablesLimitsIsNamed) {
  // The probe PLL serves to read the limits from the same cached configuration that the rows below
  // are computed with, so the test follows the table's values instead of repeating them.
  PLL_CONFIG* config = impl().get_pll_config(typed_pll("probe", CDB_PLL_TYPE_ENHANCED), -1);
  ASSERT_NE(config, nullptr);
  const int min = config->m_info.get_timing_info().get_input_min_period();
  const int max = config->m_info.get_timing_info().get_input_max_period();
  // Keeps min - 1 a positive period, so that the "below" row tests the limit and not a zero or
  // negative input.
  ASSERT_GT(min, 1);
  ASSERT_GT(max, min);
  const std::string reason = "its input clock's period is outside the device's limits";
  const struct {
    const char* name;
    int period;
    bool refused;
  } rows[] = {{"below", min - 1, true}, {"at_min", min, false}, {"at_max", max, false}, {"above", max + 1, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* p = typed_pll(row.name, CDB_PLL_TYPE_ENHANCED);
    load(p, DB_CLOCK_OUT, 0);
    // The period is written directly onto the atom, at index 0 for the primary input clock, which
    // replaces the fixture's value for this PLL.
    cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 0, row.period);
    platform::MSG_CAPTURE capture;
    const bool computed = m_computation.calculate_real_parameters(p, nullptr, false);
    // The lines are joined because the refusal and its reason need not stand on the same line.
    std::string texts;
    for (const std::string& line : capture.lines()) texts += line + "\n";
    // For a period within the limits the test asks just that this reason is absent. The return
    // value is left unchecked there, since at the extremes another constraint may still rule the
    // PLL out.
    EXPECT_EQ(texts.find(reason) != std::string::npos, row.refused) << texts;
    if (row.refused) {
      EXPECT_FALSE(computed);
      EXPECT_NE(texts.find("\"" + p->get_string_hpath() + "\" cannot be implemented"), std::string::npos) << texts;
      EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(p), CDB_ATOM_PLL_INTERNAL_PARAMETERS());
    }
  }
}

// Every PLL of a netlist is computed, also after one that fails; the answer is false when any fails.
TEST_F(COMPUTATION_TEST, EveryPllOfTheNetlistIsComputedPastAFailure) {
  CDB_ATOM_NODE* bad = typed_pll("bad", CDB_PLL_TYPE_ENHANCED);
  CDB_ATOM_NODE* good = typed_pll("good", CDB_PLL_TYPE_ENHANCED);
  load(bad, DB_CLOCK_OUT, 0);
  load(good, DB_CLOCK_OUT, 0);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS impossible;
  impossible.set_clk_multiply_by(DB_CLOCK_OUT, 0, 1000003);
  CUT_PLL_UTIL::set_user_external_parameters(bad, impossible);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS twice;
  twice.set_clk_multiply_by(DB_CLOCK_OUT, 0, 2);  // 10 ns in: 5 ns
  CUT_PLL_UTIL::set_user_external_parameters(good, twice);
  {
    // Takes up the errors expected for "bad"; the block ends the capture before the second,
    // successful run.
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(m_computation.calculate_real_parameters_for_all_plls(&m_b.netlist(), nullptr));
  }
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period_big_time(good, DB_CLOCK_OUT, 0, CDB_ILLEGAL_TSM_DELAY),
            BIG_TIME(5000, BIG_TIME::UNIT_PS));
  EXPECT_EQ(CUT_PLL_UTIL::get_real_internal_parameters(bad), CDB_ATOM_PLL_INTERNAL_PARAMETERS());
  // With a ratio that can be reached, the same atom is computed on the next run, so an earlier
  // failure leaves nothing behind that blocks it.
  CUT_PLL_UTIL::set_user_external_parameters(bad, twice);
  EXPECT_TRUE(m_computation.calculate_real_parameters_for_all_plls(&m_b.netlist(), nullptr));
  EXPECT_EQ(CUT_PLL_UTIL::get_real_output_clock_period_big_time(bad, DB_CLOCK_OUT, 0, CDB_ILLEGAL_TSM_DELAY),
            BIG_TIME(5000, BIG_TIME::UNIT_PS));
}

TEST_F(COMPUTATION_TEST, DefaultsCompleteOnlyUnsetItems) {
  CDB_ATOM_NODE* p = typed_pll("p", CDB_PLL_TYPE_ENHANCED);
  PLL_CONFIG* config = impl().get_pll_config(p, -1);
  ASSERT_NE(config, nullptr);
  // Whether an item is set is tracked apart from its value: lock_low is set to 0 here and must
  // stay 0, although 0 would look like an empty item.
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  ip.set_lock_low(0);  // set: kept
  ip.set_loop_filter_r(3000000);
  // A mode other than bypass is what marks C1 as counting. C0 gets no mode, counts as bypassed and
  // is therefore completed with 1 and 0.
  ip.set_counter_mode(CDB_PLL_COUNTER_TYPE_C1, CDB_PLL_COUNTER_MODE_EVEN);
  ip.set_counter_high(CDB_PLL_COUNTER_TYPE_C1, 4);
  impl().set_default_internal_parameters(&ip, p, config);
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  EXPECT_EQ(ip.get_charge_pump_current(), info.get_charge_pump_current_default());
  EXPECT_EQ(ip.get_loop_filter_r(), 3000000);
  EXPECT_EQ(ip.get_loop_filter_c(), info.get_loop_filter_capacitor_default());
  EXPECT_EQ(ip.get_lock_high(), info.get_lock_high());
  EXPECT_EQ(ip.get_lock_low(), 0);
  EXPECT_EQ(ip.get_dpa_divider(), 0);  // an empty divider list
  EXPECT_EQ(ip.get_counter_high(CDB_PLL_COUNTER_TYPE_C0), 1);  // bypassed: 1 and 0
  EXPECT_EQ(ip.get_counter_low(CDB_PLL_COUNTER_TYPE_C0), 0);
  EXPECT_EQ(ip.get_counter_high(CDB_PLL_COUNTER_TYPE_C1), 4);  // counting: untouched
}

// A GPLL's table (data/devices/dravon.pll.json, type 15) lists loop dividers 4, 8, 16, 32 and 64:
// for 16, [I 20, R 1000000, C the default] and [I 10, R 1000000, C 20]. The loop divider is the VCO
// post-scale times M, whole: one that a narrowing to 32 bits would carry onto 16 has no row.
TEST_F(COMPUTATION_TEST, BandwidthSettingsAreLookedUpByTheWholeLoopDivider) {
  CDB_ATOM_NODE* p = typed_pll("p", CDB_PLL_TYPE_GPLL);
  PLL_CONFIG* config = impl().get_pll_config(p, -1);
  ASSERT_NE(config, nullptr);
  // Without this flag the settings table is not in use, and the expectations below would say
  // nothing about the row lookup.
  ASSERT_TRUE(config->m_info.get_use_bandwidth_settings_table());
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  // The defaults are read from the table data, so the unmatched rows stay right if the shipped
  // defaults change; the values of the matching rows are fixed numbers.
  const int i_default = info.get_charge_pump_current_default();
  const int r_default = info.get_loop_filter_resistor_default();
  const int c_default = info.get_loop_filter_capacitor_default();
  const struct {
    int post_scale, m, preset_i;
    bool matched;
    int i, r, c;
    const char* warning;  // "" for none
  } rows[] = {
      {1, 16, 0, true, 20, 1000000, c_default, ""},
      {2, 8, 10, true, 10, 1000000, 20, ""},  // a preset I picks its row
      {1, 15, 0, false, i_default, r_default, c_default, ""},
      // -4294967280 and 4294967312 are 16 in their low 32 bits.
      {3, -1431655760, 0, false, i_default, r_default, c_default,
       "PLL \"p\" has the negative loop divider -4294967280, so no bandwidth setting applies to it"},
      {4, 1073741828, 0, false, i_default, r_default, c_default, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.post_scale) + " x " + std::to_string(row.m));
    CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
    ip.set_vco_post_scale(row.post_scale);
    ip.set_m(row.m);
    ip.set_n(1);
    ip.set_charge_pump_current(row.preset_i);
    platform::MSG_CAPTURE capture;
    CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
    // The three results are filled on a miss too, with the defaults, so a caller must look at the
    // return value to learn whether a row matched.
    int i = 0;
    int r = 0;
    int c = 0;
    EXPECT_EQ(impl().find_bandwidth_settings(p, &ip, config, &i, &r, &c, &msgr), row.matched);
    EXPECT_EQ(i, row.i);
    EXPECT_EQ(r, row.r);
    EXPECT_EQ(c, row.c);
    const std::vector<std::string> warnings = capture.texts(MSG_TYPE_WARNING);
    // The streamed warnings.front() is evaluated just when the expectation fails, that is when the
    // list is not empty, so it does not read from an empty vector.
    if (*row.warning == '\0') {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(row.warning), std::string::npos) << warnings[0];
    }
  }
}

// The conditions of a bandwidth-settings row, in list order, the first matching row winning: I, R
// and C (a negative C takes any) when set; N, post-scale and the division of every used output when
// the row gives them; the PFD and VCO periods strictly within the row's bounds widened by 5 ps. A
// match takes the row's I, R and C (its negative C the default) for those unset; no match the
// defaults. Loop divider 8 (M 8, post-scale 1 unless said), input period P on the primary clock.
TEST_F(COMPUTATION_TEST, BandwidthSettingsRowConditions) {
  // A row reads: loop divider, I, R, C, lowest and highest PFD period, lowest and highest VCO
  // period, post-scale, N, output division. A 0 in a condition leaves it out, so the last row
  // accepts any PLL with loop divider 8 and catches those that the five before it turn down.
  const char* const table = R"({"format": "korvan-pll-table", "version": 1, "family": "DRAVON", "types": [
  {"type": 15,
   "int": {"number_of_output_counters": 4, "m_counter_max": 64, "n_counter_max": 8, "vco_post_scale_counter_max": 2,
           "charge_pump_current_default": 50, "loop_filter_resistor_default": 5000, "loop_filter_capacitor_default": 3},
   "bool": {"use_bandwidth_settings_table": true},
   "bandwidth_settings": [[8, 11, 1100, -1, 0, 0, 0, 0, 0, 3, 0],
                          [8, 12, 1200, -1, 0, 0, 0, 0, 2, 0, 0],
                          [8, 13, 1300, 7, 0, 0, 0, 0, 0, 0, 5],
                          [8, 14, 1400, -1, 40000, 50000, 0, 0, 0, 0, 0],
                          [8, 15, 1500, 9, 0, 0, 3000, 3500, 0, 0, 0],
                          [8, 16, 1600, -1, 0, 0, 0, 0, 0, 0, 0]],
   "timing": [{"vco": [[100, 100000, 1000, 100, 1000], [100, 100000, 1000, 100, 1000]]}]}]})";
  // The configuration is built by hand from this private manager, because get_pll_config would
  // bring in the shipped tables. The manager is declared first, so it outlives the configuration
  // that points to it.
  PLLC_PLL_MANAGER manager;
  std::string error;
  ASSERT_TRUE(manager.read_text(table, "bandwidth.pll.json", &error)) << error;
  PLL_CONFIG config;
  config.m_type = 15;
  config.m_family = "Dravon";
  ASSERT_TRUE(manager.init_pll_info(&config.m_info, config, false));
  config.m_manager = &manager;
  CDB_ATOM_NODE* p = pll("p");
  load(p, DB_CLOCK_OUT, 0);
  load(p, DB_CLOCK_OUT, 1);
  // The PFD period is P times N, and the VCO period is that divided by 8. So P 23960 gives a VCO
  // period of 2995, exactly 3000 less 5 and therefore outside, while 23968 gives 2996 and matches.
  // At 39995 the PFD bound fails in the same way, and the VCO period of about 4999 misses the next
  // row too.
  const struct {
    const char* what;
    int period, n, m, post_scale;
    std::vector<int> divisions;  // of clk0 and clk1; 0: the output has no counter (division 1)
    int preset_i, preset_r, preset_c;
    bool matched;
    int i, r, c;
  } rows[] = {
      {"N 3", 10000, 3, 8, 1, {2, 2}, 0, 0, 0, true, 11, 1100, 3},
      {"post-scale 2", 10000, 1, 4, 2, {2, 2}, 0, 0, 0, true, 12, 1200, 3},
      {"every division 5", 10000, 1, 8, 1, {5, 5}, 0, 0, 0, true, 13, 1300, 7},
      {"one division 5 of two", 10000, 1, 8, 1, {5, 4}, 0, 0, 0, true, 16, 1600, 3},
      {"PFD at the lower bound less 5", 39995, 1, 8, 1, {2, 2}, 0, 0, 0, true, 16, 1600, 3},
      {"PFD within the lower bound's 5", 39996, 1, 8, 1, {2, 2}, 0, 0, 0, true, 14, 1400, 3},
      {"PFD within the upper bound's 5", 50004, 1, 8, 1, {2, 2}, 0, 0, 0, true, 14, 1400, 3},
      {"PFD at the upper bound plus 5", 50005, 1, 8, 1, {2, 2}, 0, 0, 0, true, 16, 1600, 3},
      {"VCO at the lower bound less 5", 23960, 1, 8, 1, {2, 2}, 0, 0, 0, true, 16, 1600, 3},
      {"VCO within the lower bound's 5", 23968, 1, 8, 1, {2, 2}, 0, 0, 0, true, 15, 1500, 9},
      {"VCO within the upper bound's 5", 28032, 1, 8, 1, {2, 2}, 0, 0, 0, true, 15, 1500, 9},
      {"VCO at the upper bound plus 5", 28040, 1, 8, 1, {2, 2}, 0, 0, 0, true, 16, 1600, 3},
      {"a preset I no row gives", 10000, 1, 8, 1, {2, 2}, 17, 0, 0, false, 17, 5000, 3},
      {"a preset I whose row fails", 10000, 1, 8, 1, {2, 2}, 15, 0, 0, false, 15, 5000, 3},
      {"a preset R picks its row", 10000, 3, 8, 1, {2, 2}, 0, 1600, 0, true, 16, 1600, 3},
      {"a preset C that its row lacks", 10000, 1, 8, 1, {5, 5}, 0, 0, 8, true, 16, 1600, 8},
      {"a preset C that its row gives", 10000, 1, 8, 1, {5, 5}, 0, 0, 7, true, 13, 1300, 7},
      {"no row of the loop divider", 10000, 1, 7, 1, {2, 2}, 0, 0, 0, false, 50, 5000, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 0, row.period);
    CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
    ip.set_m(row.m);
    ip.set_n(row.n);
    ip.set_vco_post_scale(row.post_scale);
    // The presets are stored even when they are 0, because the lookup treats 0 as unset. A preset
    // that no row gives is kept on a miss: I 17 comes back as 17, with R and C from the defaults.
    ip.set_charge_pump_current(row.preset_i);
    ip.set_loop_filter_r(row.preset_r);
    ip.set_loop_filter_c(row.preset_c);
    for (unsigned short k = 0; k < 2; ++k) {
      const int counter = CDB_PLL_COUNTER_TYPE_C0 + k;
      ip.set_clk_counter(DB_CLOCK_OUT, k, static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(counter));
      // With a counting mode, the division is high plus low. Division 5 becomes 3 and 2, division
      // 4 becomes 2 and 2, and division 2 becomes 1 and 1.
      ip.set_counter_mode(counter, CDB_PLL_COUNTER_MODE_ODD);
      ip.set_counter_high(counter, (row.divisions[k] + 1) / 2);
      ip.set_counter_low(counter, row.divisions[k] / 2);
    }
    CUT_PLL_UTIL::set_real_internal_parameters(p, ip);
    // Starts from -1, which no row expects, so a result that the lookup failed to write would
    // show.
    int i = -1, r = -1, c = -1;
    EXPECT_EQ(impl().find_bandwidth_settings(p, &ip, &config, &i, &r, &c, nullptr), row.matched);
    EXPECT_EQ(i, row.i);
    EXPECT_EQ(r, row.r);
    EXPECT_EQ(c, row.c);
  }
}

TEST_F(COMPUTATION_TEST, TapsCascadeAndOutputPhases) {
  CDB_ATOM_NODE* p = typed_pll("p", CDB_PLL_TYPE_ENHANCED);
  load(p, DB_CLOCK_OUT, 0);
  load(p, DB_CLOCK_OUT, 1);
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  // The outputs use C4 and C2 in that order, so the order of the taps follows the outputs and not
  // the counter numbers.
  ip.set_clk_counter(DB_CLOCK_OUT, 0, CDB_PLL_COUNTER_TYPE_C4);
  ip.set_clk_counter(DB_CLOCK_OUT, 1, CDB_PLL_COUNTER_TYPE_C2);
  ip.set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_C2, true);  // from C1, which no output drives,
  ip.set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_C1, true);  // itself from C0
  ip.set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_C0, true);  // the first output counter: no further
  ip.set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_C4, true);  // from C3: none either
  ip.set_counter_mode(CDB_PLL_COUNTER_TYPE_C2, CDB_PLL_COUNTER_MODE_EVEN);
  // Must come before collect_taps(), which is given no parameters and finds the counter of each
  // output through the atom.
  CUT_PLL_UTIL::set_real_internal_parameters(p, ip);
  PLL_CONFIG* config = impl().get_pll_config(p, -1);
  ASSERT_NE(config, nullptr);
  PLL_ATOM_VIEW view(p, config, false);
  view.collect_taps();
  ASSERT_EQ(view.m_taps.size(), 2u);
  EXPECT_EQ(view.get_tap(0).m_counter, CDB_PLL_COUNTER_TYPE_C4);
  // The PLL object is made once the taps are collected. Loading the internal parameters then
  // appends a tap for each cascade source that no output drives, so the count grows from 2 to 5.
  std::unique_ptr<PLLC_PLL> pll = view.new_pllc_pll();
  view.load_internal_parameters(pll.get(), &ip);
  EXPECT_EQ(pll->m_taps_count, 5);  // C4 <- C3, C2 <- C1 <- C0
  // The taps end up as C4, C2, C3, C1, C0. The source index of C4 is therefore 2 (C3), that of C2
  // is 3 (C1) and that of C1 is 4 (C0), while C0 ends the chain with -1.
  EXPECT_EQ(pll->m_taps[0].m_cascade_source, 2);
  EXPECT_EQ(pll->m_taps[1].m_cascade_source, 3);
  EXPECT_EQ(pll->m_taps[3].m_cascade_source, 4);
  EXPECT_EQ(pll->m_taps[4].m_cascade_source, -1);
  // C1 is there just to feed C2, so it belongs to no output and has no output index.
  EXPECT_EQ(pll->m_taps[3].m_output_index, -1);
  EXPECT_TRUE(pll->m_taps[1].m_even_duty);
  // Phases in time from degrees of the output period: half away from zero; a shift beyond the 32
  // bits of the item is stored as 0 and told.
  const struct {
    int period;
    double degrees;
    int shift;
    const char* unstorable;
  } rows[] = {{3, 60, 1, ""},
              {3, -60, -1, ""},
              {10000, 45, 1250, ""},
              {10000, -45, -1250, ""},
              {1, 179, 0, ""},
              {1, 180, 1, ""},
              {1, -180, -1, ""},
              {2147483647, 360, 2147483647, ""},
              {2147483647, -360, -2147483647, ""},
              {2147483647, 360.0000002, 0, "clkout[0] a phase shift of 2.14748e+09 ps"},
              {2147483647, -360.0000002, 0, "clkout[0] a phase shift of -2.14748e+09 ps"}};
  for (const auto& row : rows) {
    // New objects for each row, so that neither a stored shift nor the text about an unstorable
    // one carries over from the row before.
    PLLC_PLL_PROP prop(2);
    prop.m_input_period = 1;  // a shift is of the output clock's period, not of the input's
    prop.m_outputs[0].m_period = BIG_TIME(row.period, BIG_TIME::UNIT_PS);
    prop.m_outputs[0].m_phase_shift = row.degrees;
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
    std::string unstorable;
    view.set_output_external_parameters(&ep, &prop, &unstorable);
    EXPECT_EQ(ep.get_clk_phase_shift(DB_CLOCK_OUT, 0), row.shift) << row.period << " " << row.degrees;
    EXPECT_EQ(unstorable, row.unstorable) << row.period << " " << row.degrees;
  }
  // A separate sclkout on a used clk output gets no phase of its own.
  cga()->set_int_data(p, CGA_INT_NUM_SCLKOUT, 1);
  PLLC_PLL_PROP prop(2);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
  std::string unstorable;
  view.set_output_external_parameters(&ep, &prop, &unstorable);
  // A phase that was not stored reads back as CDB_ILLEGAL_TSM_DELAY, which keeps "no phase" apart
  // from a real phase of 0, as index 1 has.
  EXPECT_EQ(ep.get_clk_phase_shift(DB_SCLKOUT, 0), CDB_ILLEGAL_TSM_DELAY);
  EXPECT_EQ(ep.get_clk_phase_shift(DB_SCLKOUT, 1), 0);
}

TEST_F(COMPUTATION_TEST, IntegerChecksAndTheirMessages) {
  CDB_ATOM_NODE* p = typed_pll("p", CDB_PLL_TYPE_ENHANCED);
  const std::string path = p->get_string_hpath();
  // The kind of limit picks the message: equal bounds name the single legal value, a value past
  // either end names the range, and one between two steps names the increment. A step of 0 cannot
  // be tested against and becomes an error of its own instead of a division by zero.
  const struct {
    int value, min, max, step;
    const char* message;  // "" passes
  } rows[] = {
      {8, 8, 8, 1, ""},
      {9, 8, 8, 1, "Error (15029): PLL \"p\" has parameter m with illegal value 9 -- only value 8 is legal"},
      {0, 1, 5, 1, "Error (15026): PLL \"p\" has parameter m with illegal value 0 -- value must be between 1 and 5"},
      {1, 1, 5, 1, ""},
      {5, 1, 5, 1, ""},
      {6, 1, 5, 1, "Error (15026): PLL \"p\" has parameter m with illegal value 6 -- value must be between 1 and 5"},
      {150, 0, 1000, 100, "Error (15027): PLL \"p\" has parameter m with illegal value 150 -- value must be an increment of 100"},
      {200, 0, 1000, 100, ""},
      {150, 0, 1000, 0, "Error (25403): PLL \"p\" has parameter m with value 150, which cannot be checked"},
  };
  for (const auto& row : rows) {
    platform::MSG_CAPTURE capture;
    CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
    const bool ok = impl().check_int_parameter(&msgr, p, "m", row.value, row.min, row.max, row.step);
    EXPECT_EQ(ok, *row.message == '\0') << row.value;
    const std::string line = capture.lines().empty() ? "" : capture.lines()[0];
    // Just the start of the line is compared, up to the length of the expected message, so
    // whatever follows it in the line is left open.
    EXPECT_EQ(line.substr(0, std::string_view(row.message).size()), row.message);
  }
  const int three[] = {1, 2, 4};
  const int one[] = {5};
  const int resistors[] = {1500, 2000};
  // An empty list of lines also stands for a passing check. The divider scales what the messages
  // print, not what is compared: 1000 with divider 1000 appears as 1.000000, and the legal 1500
  // and 2000 as 1.500000 and 2.000000.
  const struct {
    const int* values;
    int count;
    int value, divider;
    std::vector<std::string> lines;
  } lists[] = {
      {three, 3, 2, 1, {}},
      {three, 3, 3, 1,
       {"Error (15032): Primitive VELMORAV_PLL \"p\" has parameter x with illegal value 3 -- value must be one of the 3 legal values",
        "    Info (15034): Parameter x has legal values of 1, 2 or 4"}},
      {one, 1, 3, 1, {"Error (15028): VELMORAV_PLL \"p\" has parameter x with illegal value 3 -- only value 5 is legal"}},
      {resistors, 2, 1000, 1000,
       {"Error (15032): Primitive VELMORAV_PLL \"p\" has parameter x with illegal value 1.000000 -- value must be one of the 2 legal values",
        "    Info (15034): Parameter x has legal values of 1.500000 or 2.000000"}},
      {nullptr, 0, 3, 1, {"Error (25402): PLL \"p\" has parameter x with value 3, but the device offers no legal value for it"}},
  };
  for (const auto& row : lists) {
    platform::MSG_CAPTURE capture;
    CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
    EXPECT_EQ(impl().check_int_parameter_in_list(&msgr, p, "x", row.value, row.values, row.count, row.divider), row.lines.empty());
    // The whole list is compared, so the indented info line with the legal values must follow its
    // error, and a list with a single legal value must not produce one.
    EXPECT_EQ(capture.lines(), row.lines);
  }
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  // Reversed bounds and a zero divider are mistakes of the calling code, not of the design, so
  // they raise an internal error that carries the broken condition as its text.
  EXPECT_EQ(internal_error_text([&] { impl().check_int_parameter(&msgr, p, "m", 1, 5, 4, 1); }), "min_value <= max_value");
  EXPECT_EQ(internal_error_text([&] { impl().check_int_parameter_in_list(&msgr, p, "m", 1, one, 1, 0); }), "divider != 0");
}

TEST_F(COMPUTATION_TEST, RangeChecksReportEveryFindingIncludingUnnamedCounters) {
  CDB_ATOM_NODE* p = typed_pll("p", CDB_PLL_TYPE_ENHANCED);
  PLL_CONFIG* config = impl().get_pll_config(p, -1);
  ASSERT_NE(config, nullptr);
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  // A set that passes comes first, so that the errors further down can be put down to the items
  // changed after it. Counters not marked as used are left out of the check, so they need no
  // values here.
  ip.set_m(20);
  ip.set_n(1);
  ip.set_counter_initial(CDB_PLL_COUNTER_TYPE_M, 1);
  ip.set_charge_pump_current(10);
  ip.set_loop_filter_r(2000000);
  ip.set_loop_filter_c(20);
  platform::MSG_CAPTURE clean;
  CUT_MSGR quiet(CUT_MSGR::IMMEDIATE);
  EXPECT_TRUE(impl().check_internal_parameter_ranges(p, &ip, config, &quiet)) << (clean.lines().empty() ? "" : clean.lines()[0]);
  // A used counter 22 has no parameter names; a bypassed C1 still has its phase tap checked; a
  // cascade into the first output counter and a phase tap under a cascade are errors of their own.
  ip.set_counter_is_used(22, true);
  ip.set_counter_mode(22, CDB_PLL_COUNTER_MODE_EVEN);
  ip.set_counter_is_used(CDB_PLL_COUNTER_TYPE_C1, true);
  // C1 has no mode and so counts as bypassed. Its tap 9 lies outside 0 to 7 and must still be
  // reported.
  ip.set_counter_ph(CDB_PLL_COUNTER_TYPE_C1, 9);
  ip.set_counter_is_used(CDB_PLL_COUNTER_TYPE_C0, true);
  ip.set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_C0, true);
  ip.set_counter_ph(CDB_PLL_COUNTER_TYPE_C0, 2);
  platform::MSG_CAPTURE capture;
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  // Calls the wider check, which includes the cascade rules. It must go on after the first
  // finding, since five separate errors are looked for below.
  EXPECT_FALSE(impl().check_internal_parameters(p, &ip, config, &msgr));
  const std::vector<std::string> lines = capture.lines();
  // Searches the captured lines in any position, so the test does not depend on the order in which
  // the findings are reported.
  auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("Error (25401): PLL \"p\" uses counter M2, which has no high count parameter"));
  EXPECT_TRUE(has("Error (25401): PLL \"p\" uses counter M2, which has no phase tap parameter"));
  EXPECT_TRUE(has("Error (15026): PLL \"p\" has parameter c1_ph with illegal value 9 -- value must be between 0 and 7"));
  EXPECT_TRUE(has("Error (15540): PLL \"p\" has counter C0 that uses cascade input"));
  EXPECT_TRUE(has("Error (15539): VCO phase tap parameter c0_ph must be 0 when counter C0 uses cascade input"));
  EXPECT_FALSE(has("c1_high"));  // bypassed: no count checks
}

TEST_F(COMPUTATION_TEST, TheDumpNamesEveryItem) {
  PLL_CONFIG* config = impl().get_pll_config(typed_pll("p", CDB_PLL_TYPE_FAST), -1);
  ASSERT_NE(config, nullptr);
  std::ostringstream out;
  // The writer is static and takes the configuration and a stream, so a dump needs no computation
  // object and can be read back here as a string.
  CUT_PLL_COMPUTATION_UTIL_IMPL::write_pll_config(*config, out);
  const std::string text = out.str();
  // The indentation and the closing newline are part of each searched text, so the nesting of the
  // reconfiguration block and the end of each line are checked along with the value. An unset part
  // is written as "--".
  for (const char* line : {"PLL_CONFIG = {\n", "   type: FAST\n", "   part: --\n", "   vco_post_scale_counter_max: 0\n",
                           "   charge_pump_current_values: (4 values): 10, 20, 30, 40, \n",
                           "   charge_pump_current_bit_values: (2 bits) (4 values): 0, 1, 2, 3, \n",
                           "   number_of_reconfig_infos: 1\n", "     reconfig_type: SHORT\n",
                           "       reconfig_scan_chain_counter_orders: (6 counters): M,N,C0,C1,C2,C3,\n", "}\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("for vco_post_scale"), std::string::npos);  // no post-scale, no block
}

}  // namespace
}  // namespace cut_pll_test
