// The PLL parameter records: accessors, per-atom keeping, their text and the snapshot round trip,
// older snapshots without records, and damaged record texts refused at their place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_pll_parameters.h"

namespace {

// Gives the atom one clock input and two clock outputs, indexes 0 and 1. It gets no PLL records
// here: they appear only once a test calls ensure_pll_parameters().
CDB_ATOM_NODE* make_pll(CDB_ATOM_NETLIST& netlist, const char* name) {
  return netlist.create_atom(CDB_ATOM_VELMORAV_PLL_ENUM, name, {{DB_CLOCK, 0}}, {{DB_CLOCK_OUT, 0}, {DB_CLOCK_OUT, 1}});
}

// Puts values that differ from the defaults into all four sub-records and both top-level fields.
// The tests use it as the source of a round trip and, called again, as the reference an object
// must still equal after a refusal. It therefore has to return the same content on each call.
CDB_ATOM_PLL_PARAMETERS sample() {
  CDB_ATOM_PLL_PARAMETERS p;
  p.pll_type = CDB_PLL_TYPE_FAST;
  p.compensate_clock = CDB_PLL_CLOCK_TYPE_CLK1;
  p.real_internal.set_m(12);
  // A negative count shows that the sign survives the text.
  p.real_internal.set_n(-3);
  p.real_internal.set_lock_high(7);
  p.real_internal.set_counter_high(CDB_PLL_COUNTER_TYPE_C0, 3);
  p.real_internal.set_counter_low(CDB_PLL_COUNTER_TYPE_C0, 2);
  p.real_internal.set_counter_mode(CDB_PLL_COUNTER_TYPE_C0, CDB_PLL_COUNTER_MODE_ODD);
  p.real_internal.set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_C1, true);
  // Mapping an output through its port also marks the counter as used. The next line maps by slot
  // number, which leaves that mark alone, so the text has to carry the mapping and the mark
  // separately.
  p.real_internal.set_clk_counter(DB_CLOCK_OUT, 0, CDB_PLL_COUNTER_TYPE_C0);
  p.real_internal.set_clk_counter_by_slot(13, CDB_PLL_COUNTER_TYPE_C2);  // extclk0, C2 not marked used
  p.user_internal.set_charge_pump_current(20);
  p.real_external.set_bandwidth(500000);
  // 61.25 is exact in binary while 0.1 is not, so one float tests plain writing and the other
  // tests rounding.
  p.real_external.set_phase_margin(61.25f);
  p.real_external.set_jitter_peak(0.1f);
  p.real_external.set_down_spread("0.50 %");
  p.real_external.set_clk_multiply_by(DB_CLOCK_OUT, 1, 6);
  p.real_external.set_clk_divide_by(DB_CLOCK_OUT, 1, 5);
  // As an int this is -2147483647, one above the smallest value, so a reader or writer that loses
  // range or sign near the limit fails the comparison.
  p.real_external.set_clk_phase_shift(DB_SCLKOUT, 1, static_cast<int>(0x80000001));
  p.user_external.set_clk_use_even_counter_value(DB_EXTCLK, 3, true);
  return p;
}

// Works on fresh records without a netlist and tries the values on either side of each limit. A
// setter answers false for an index or value it does not take.
TEST(CdbPllParameters, AccessorsKeepToTheirRanges) {
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  // Not all defaults are zero: this one is -1 and the next is 1. The text leaves out whatever
  // equals its default, so a changed default would change what an existing text means.
  EXPECT_EQ(ip.get_lock_window_ui(), -1);
  EXPECT_EQ(ip.get_vco_post_scale(), 1);
  const struct {
    int counter;
    bool accepted;
  } counters[] = {{-1, false}, {0, true}, {24, true}, {25, false}};
  // Counters run from 0 to 24. Reading one outside that range gives 0, so only the setter's result
  // tells a refused counter from one that holds zero.
  for (const auto& row : counters) {
    EXPECT_EQ(ip.set_counter_high(row.counter, 9), row.accepted) << row.counter;
    EXPECT_EQ(ip.get_counter_high(row.counter), row.accepted ? 9 : 0) << row.counter;
  }
  // Expected flat slot for a port and index, or -1 when the port has no such output. Slots 0 to 9
  // belong to DB_CLOCK_OUT, 13 to 16 to DB_EXTCLK and 17 to DB_DPA_CLK_OUT, so DB_EXTCLK 3 gives
  // 13 + 3 = 16. DB_SCLKOUT ends at 11, which leaves 12 unused; the text reader refuses 12 as
  // well.
  const struct {
    DB_OUTPUT_PORT_TYPE port;
    unsigned index;
    int slot;
  } slots[] = {{DB_CLOCK_OUT, 0, 0},  {DB_CLOCK_OUT, 9, 9},  {DB_CLOCK_OUT, 10, -1}, {DB_SCLKOUT, 1, 11},
               {DB_SCLKOUT, 2, -1},   {DB_EXTCLK, 0, 13},    {DB_EXTCLK, 3, 16},     {DB_EXTCLK, 4, -1},
               {DB_DPA_CLK_OUT, 0, 17}, {DB_DPA_CLK_OUT, 1, -1}, {DB_CLKBAD, 0, -1}};
  for (const auto& row : slots) EXPECT_EQ(cdb_pll_clock_slot(row.port, row.index), row.slot) << row.port << " " << row.index;
  EXPECT_EQ(ip.get_clk_counter(DB_CLOCK_OUT, 3), CDB_PLL_COUNTER_TYPE_INVALID);
  // Setting the mapping has a side effect checked two lines below: C4 becomes a used counter.
  EXPECT_TRUE(ip.set_clk_counter(DB_CLOCK_OUT, 3, CDB_PLL_COUNTER_TYPE_C4));
  EXPECT_EQ(ip.get_clk_counter(DB_CLOCK_OUT, 3), CDB_PLL_COUNTER_TYPE_C4);
  EXPECT_TRUE(ip.get_counter_is_used(CDB_PLL_COUNTER_TYPE_C4));
  EXPECT_FALSE(ip.set_clk_counter(DB_CLOCK_OUT, 10, CDB_PLL_COUNTER_TYPE_C4));
  EXPECT_FALSE(ip.set_clk_counter(DB_CLOCK_OUT, 3, 25));
  // The invalid counter is accepted, unlike 25 just above, because it is how a mapping is taken
  // away again.
  EXPECT_TRUE(ip.set_clk_counter(DB_CLOCK_OUT, 3, CDB_PLL_COUNTER_TYPE_INVALID));
  EXPECT_EQ(ip.get_clk_counter(DB_CLOCK_OUT, 3), CDB_PLL_COUNTER_TYPE_INVALID);
  // Items by number: the rows of the table, in order.
  int v = 0;
  // Two named setters fill the first and last rows of the numbered table: m is item 0 and the DPA
  // divider is item 12. Items 13 and -1 are the first ones outside it.
  ip.set_m(5);
  ip.set_dpa_divider(4);
  EXPECT_TRUE(ip.get_int_data(0, &v));
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(ip.get_int_data(12, &v));
  EXPECT_EQ(v, 4);
  EXPECT_FALSE(ip.get_int_data(13, &v));
  EXPECT_FALSE(ip.get_int_data(-1, &v));
  // Writing by number reaches the same storage as the named accessor: item 1 is n.
  EXPECT_TRUE(ip.set_int_data(1, 7));
  EXPECT_EQ(ip.get_n(), 7);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
  ep.set_vco_phase_shift_step(125);
  ep.set_clk_duty_cycle(DB_EXTCLK, 0, 40);
  // The external record has its own numbering, so item 12 here is the phase shift step and not the
  // DPA divider.
  EXPECT_TRUE(ep.get_int_data(12, &v));
  EXPECT_EQ(v, 125);
  EXPECT_FALSE(ep.get_int_data(13, &v));
  // The first number picks the per-output item and the second the slot: item 3 is the duty cycle
  // and slot 13 is DB_EXTCLK 0. Below, item 5 and slot 20 are each refused on their own.
  EXPECT_TRUE(ep.get_int_vec_data(3, 13, &v));
  EXPECT_EQ(v, 40);
  EXPECT_FALSE(ep.get_int_vec_data(5, 13, &v));
  EXPECT_FALSE(ep.get_int_vec_data(0, 20, &v));
  EXPECT_FALSE(ep.set_clk_duty_cycle(DB_CLKBAD, 0, 1));
  EXPECT_STREQ(cdb_pll_counter_name(CDB_PLL_COUNTER_TYPE_C9), "C9");
  // A number without a name gives an empty string, not a null pointer, so the result can be
  // printed directly.
  EXPECT_STREQ(cdb_pll_counter_name(25), "");
  EXPECT_STREQ(cdb_pll_type_name(CDB_PLL_TYPE_AUTO), "AUTO");
  // 8 lies inside the -1 .. 16 that the text reader names as its range for the type, yet it has no
  // name. Callers cannot take an empty name as proof that the number is out of range.
  EXPECT_STREQ(cdb_pll_type_name(8), "");
  EXPECT_STREQ(cdb_pll_clock_type_name(CDB_PLL_CLOCK_TYPE_EXTCLK3), "extclk3");
}

// Covers who owns the records: they are created on demand, are separate for each atom, are copied
// by value and go away with their atom.
TEST(CdbPllParameters, EachAtomKeepsItsOwnRecords) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* a = make_pll(netlist, "a");
  CDB_ATOM_NODE* b = make_pll(netlist, "b");
  // A null result means the atom has no records; asking does not create them.
  // ensure_pll_parameters() does.
  EXPECT_EQ(a->get_pll_parameters(), nullptr);
  a->ensure_pll_parameters().real_internal.set_m(8);
  b->ensure_pll_parameters().real_internal.set_m(3);
  EXPECT_EQ(a->get_pll_parameters()->real_internal.get_m(), 8);
  EXPECT_EQ(b->get_pll_parameters()->real_internal.get_m(), 3);
  CDB_ATOM_NODE* c = make_pll(netlist, "c");
  c->ensure_pll_parameters().initialize_clone(*a->get_pll_parameters());
  EXPECT_EQ(*c->get_pll_parameters(), *a->get_pll_parameters());
  // Changing the clone must leave its source at 8, which would fail if the two atoms shared one
  // record.
  c->ensure_pll_parameters().real_internal.set_m(1);
  EXPECT_EQ(a->get_pll_parameters()->real_internal.get_m(), 8);
  // A destroyed atom's records go with it; a new atom on its id starts without any.
  netlist.destroy_node(b);
  CDB_ATOM_NODE* d = make_pll(netlist, "d");
  EXPECT_EQ(d->get_pll_parameters(), nullptr);
}

// Checks that records and text match one to one: writing then reading gives equal records, and a
// text the writer would not produce is refused even where its meaning is clear.
TEST(CdbPllParameters, TextRoundTripAndRefusedTexts) {
  const CDB_ATOM_PLL_PARAMETERS p = sample();
  const std::string text = cdb_pll_parameters_to_text(p);
  CDB_ATOM_PLL_PARAMETERS back;
  std::string error;
  ASSERT_TRUE(cdb_pll_parameters_from_text(text, &back, &error)) << error << "\n" << text;
  EXPECT_EQ(back, p);
  // C2 is mapped to slot 13 but was never marked used. A reader that restored mappings through the
  // port setter would set the mark and fail here.
  EXPECT_FALSE(back.real_internal.get_counter_is_used(CDB_PLL_COUNTER_TYPE_C2));
  EXPECT_EQ(cdb_pll_parameters_to_text(back), text);
  EXPECT_EQ(cdb_pll_parameters_to_text(CDB_ATOM_PLL_PARAMETERS()), "{}");

  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"[]", "must be an object"},
      {"{", "not a JSON text"},
      {"{\"kind\":1}", "unknown key \"kind\""},
      {"{\"type\":17}", "\"type\" must lie within -1 .. 16"},
      {"{\"type\":\"FAST\"}", "\"type\" must be an integer"},
      {"{\"compensate\":18}", "\"compensate\" must lie within -1 .. 17"},
      {"{\"real_internal\":{\"q\":1}}", "unknown item \"real_internal\" item \"q\""},
      {"{\"real_internal\":{\"m\":2147483648}}", "must lie within"},
      {"{\"real_internal\":{\"m\":1.5}}", "must be an integer"},
      {"{\"user_internal\":{\"counters\":[[25,0,0,0,0,0,0,0,0,0]]}}", "must lie within 0 .. 24"},
      {"{\"user_internal\":{\"counters\":[[1,0,0,0,0,0,0,0,2,0]]}}", "must lie within 0 .. 1"},
      {"{\"user_internal\":{\"counters\":[[1,0,0]]}}", "must hold 10 integers"},
      {"{\"user_internal\":{\"counters\":[[1,1,0,0,0,0,0,0,0,0],[1,2,0,0,0,0,0,0,0,0]]}}", "lists counter 1 twice"},
      {"{\"real_internal\":{\"clocks\":[[12,1]]}}", "12 is not an output slot"},
      {"{\"real_internal\":{\"clocks\":[[0,1],[0,2]]}}", "lists output slot 0 twice"},
      {"{\"real_internal\":{\"clocks\":[[0,-1]]}}", "must lie within 0 .. 24"},
      {"{\"real_internal\":{\"clocks\":[[0]]}}", "must hold 2 integers"},
      // Each fixed-width row one integer over.
      {"{\"user_internal\":{\"counters\":[[1,1,0,0,0,0,0,0,0,0,0]]}}", "must hold 10 integers"},
      {"{\"real_internal\":{\"clocks\":[[0,1,1]]}}", "must hold 2 integers"},
      {"{\"real_external\":{\"outputs\":[[0,1,0,0,0,0,0,0,0]]}}", "must hold 8 integers"},
      {"{\"real_external\":{\"outputs\":[[0,1,0,0,0,0,0]]}}", "must hold 8 integers"},
      {"{\"real_external\":{\"phase_margin\":1e39}}", "must be a finite float"},
      {"{\"real_external\":{\"down_spread\":5}}", "must be a string"},
      {"{\"real_external\":{\"outputs\":[[18,0,0,0,0,0,0,0]]}}", "18 is not an output slot"},
      {"{\"user_external\":7}", "\"user_external\" must be an object"},
      // One set of records has one text: each key once, in the writer's order, only what differs
      // from the defaults.
      {"{\"type\":1,\"type\":2}", "\"type\" given twice"},
      {"{\"typ\\u0065\":1,\"type\":2}", "\"type\" given twice"},
      {"{\"real_internal\":{\"m\":2},\"real_internal\":{\"n\":2}}", "\"real_internal\" given twice"},
      {"{\"real_internal\":{\"m\":2,\"m\":3}}", "\"real_internal\" item \"m\" given twice"},
      {"{\"compensate\":1,\"type\":1}", "\"type\" out of the writer's order"},
      {"{\"user_external\":{\"bandwidth\":1},\"real_external\":{\"bandwidth\":1}}", "\"real_external\" out of the writer's order"},
      {"{\"real_internal\":{\"n\":2,\"m\":3}}", "\"real_internal\" item \"m\" out of the writer's order"},
      {"{\"real_internal\":{\"counters\":[[1,1,0,0,0,0,0,0,0,0]],\"m\":3}}", "\"real_internal\" item \"m\" out of the writer's order"},
      {"{\"real_internal\":{\"clocks\":[[0,1]],\"counters\":[[1,1,0,0,0,0,0,0,0,0]]}}", "item \"counters\" out of the writer's order"},
      {"{\"user_external\":{\"phase_margin\":1.5,\"bandwidth\":2}}", "\"user_external\" item \"bandwidth\" out of the writer's order"},
      {"{\"user_external\":{\"down_spread\":\"a\",\"jitter_peak\":2}}", "item \"jitter_peak\" out of the writer's order"},
      {"{\"user_external\":{\"outputs\":[[0,1,0,0,0,0,0,0]],\"up_spread\":\"a\"}}", "item \"up_spread\" out of the writer's order"},
      {"{\"user_internal\":{\"counters\":[[2,1,0,0,0,0,0,0,0,0],[1,1,0,0,0,0,0,0,0,0]]}}", "lists counter 1 out of order"},
      {"{\"real_internal\":{\"clocks\":[[1,10],[0,10]]}}", "lists output slot 0 out of order"},
      {"{\"real_external\":{\"outputs\":[[1,1,0,0,0,0,0,0],[0,1,0,0,0,0,0,0]]}}", "lists output slot 0 out of order"},
      {"{\"type\":-1}", "\"type\" holds its default value"},
      {"{\"compensate\":-1}", "\"compensate\" holds its default value"},
      {"{\"real_internal\":{\"m\":0}}", "\"real_internal\" item \"m\" holds its default value"},
      {"{\"real_internal\":{\"vco_post_scale\":1}}", "item \"vco_post_scale\" holds its default value"},
      {"{\"real_internal\":{}}", "\"real_internal\" holds its default value"},
      {"{\"user_external\":{}}", "\"user_external\" holds its default value"},
      {"{\"user_internal\":{\"counters\":[[3,0,0,0,0,0,0,0,0,0]]}}", "row of counter 3 holds its default value"},
      {"{\"real_external\":{\"outputs\":[[2,0,0,0,0,0,0,0]]}}", "row of output slot 2 holds its default value"},
      {"{\"real_external\":{\"bandwidth_type\":0}}", "item \"bandwidth_type\" holds its default value"},
      {"{\"real_external\":{\"jitter_peak\":0}}", "item \"jitter_peak\" holds its default value"},
      {"{\"real_external\":{\"jitter_peak\":-0.0}}", "item \"jitter_peak\" holds its default value"},
      {"{\"real_external\":{\"up_spread\":\"\"}}", "item \"up_spread\" holds its default value"},
  };
  for (const auto& row : rows) {
    // Starting from filled records makes a partial write visible. With default records, a reader
    // that cleared its output before failing would go unnoticed.
    CDB_ATOM_PLL_PARAMETERS out = sample();
    // Cleared so that a message left from the previous row cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(cdb_pll_parameters_from_text(row.text, &out, &error)) << row.text;
    EXPECT_NE(error.find(row.error), std::string::npos) << row.text << ": " << error;
    EXPECT_EQ(out, sample()) << "a refused text changes nothing";
  }
  // The other side of each default and order: a value next to the default, rows in order.
  for (const char* text : {"{\"type\":0}", "{\"compensate\":17}", "{\"real_internal\":{\"vco_post_scale\":0}}",
                           "{\"real_internal\":{\"m\":1,\"n\":1,\"counters\":[[1,0,0,0,0,0,0,0,0,1],[2,0,0,0,0,0,0,0,1,0]]}}",
                           "{\"real_external\":{\"jitter_peak\":0.5,\"up_spread\":\" \",\"outputs\":[[0,0,0,0,0,0,0,1],[1,0,0,0,0,0,1,0]]}}"}) {
    CDB_ATOM_PLL_PARAMETERS out;
    EXPECT_TRUE(cdb_pll_parameters_from_text(text, &out, &error)) << text << ": " << error;
    // Getting the identical text back proves that it was already in the writer's form. The
    // vco_post_scale of 0 has to be written because its default is 1, and a counter row stays when
    // just one of its values is not zero.
    EXPECT_EQ(cdb_pll_parameters_to_text(out), text);
  }
}

// The record text holding one float item and nothing else.
std::string phase_margin_text(const std::string& number) {
  // The number goes in exactly as given, so tests can also pass spellings the writer never uses,
  // such as trailing zeros or NaN.
  return "{\"real_external\":{\"phase_margin\":" + number + "}}";
}

// Comparing bits is stricter than ==, which treats 0 and -0 as equal. Copying with memcpy avoids
// reading a float through an integer pointer, which the language does not allow.
uint32_t bits_of(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(CdbPllParameters, FloatsAreWrittenInTheShortestFormThatReadsBackToTheSameFloat) {
  using LIMITS = std::numeric_limits<float>;
  // Near 10, floats lie 2^-20 apart, about 0.00000095. 10.0000105 and 10.000011 are therefore the
  // 11th and 12th floats above 10. Eight digits offer only 10.000010 and 10.000011, which round to
  // the 10th and 12th, so the 11th needs a ninth digit.
  const struct {
    float value;
    const char* text;
  } rows[] = {
      {0.1f, "0.1"},  // "0.100000001" before
      {61.25f, "61.25"},
      {10.0000105f, "10.0000105"},  // needs all nine digits
      {10.000011f, "10.000011"},    // its neighbour needs eight ("10.0000114" before)
      {1.0f, "1"},
      {16777216.0f, "16777216"},  // 2^24: every integer up to it is a float
      {16777218.0f, "16777218"},
      {1e10f, "1e+10"},
      {7.038531e-26f, "7.038531e-26"},  // read through a double, this one came back a unit off
      {-2.5f, "-2.5"},
      {LIMITS::denorm_min(), "1e-45"},
      {LIMITS::min(), "1.1754944e-38"},
      {LIMITS::max(), "3.4028235e+38"},
      {-LIMITS::max(), "-3.4028235e+38"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    CDB_ATOM_PLL_PARAMETERS p;
    ASSERT_TRUE(p.real_external.set_phase_margin(row.value));
    const std::string text = cdb_pll_parameters_to_text(p);
    EXPECT_EQ(text, phase_margin_text(row.text));
    CDB_ATOM_PLL_PARAMETERS back;
    std::string error;
    ASSERT_TRUE(cdb_pll_parameters_from_text(text, &back, &error)) << error;
    EXPECT_EQ(bits_of(back.real_external.get_phase_margin()), bits_of(row.value));
    EXPECT_EQ(cdb_pll_parameters_to_text(back), text);
  }
  // Floats of every magnitude and both signs, a few thousand bit patterns apart.
  for (uint64_t bits = 1; bits < (uint64_t{1} << 32); bits += 1000003) {
    float value = 0;
    const auto b = static_cast<uint32_t>(bits);
    std::memcpy(&value, &b, sizeof value);
    CDB_ATOM_PLL_PARAMETERS p;
    // The setter itself serves as the filter, since it refuses what is not finite.
    if (!p.real_external.set_phase_margin(value)) continue;  // infinities and NaNs
    CDB_ATOM_PLL_PARAMETERS back;
    std::string error;
    ASSERT_TRUE(cdb_pll_parameters_from_text(cdb_pll_parameters_to_text(p), &back, &error))
        << b << ": " << error;
    ASSERT_EQ(bits_of(back.real_external.get_phase_margin()), b) << cdb_pll_parameters_to_text(p);
  }

  // A record holds only what its text can keep: the setters refuse what is not finite, and keep
  // the value they had. Negative zero equals the default and is left out like it.
  CDB_ATOM_PLL_PARAMETERS p;
  // 2 differs from the default, so the checks below can tell a kept value from one reset to zero.
  ASSERT_TRUE(p.user_external.set_jitter_peak(2.0f));
  for (float refused : {LIMITS::infinity(), -LIMITS::infinity(), LIMITS::quiet_NaN()}) {
    EXPECT_FALSE(p.user_external.set_jitter_peak(refused)) << refused;
    EXPECT_EQ(p.user_external.get_jitter_peak(), 2.0f);
  }
  EXPECT_TRUE(p.user_external.set_jitter_peak(-0.0f));
  EXPECT_EQ(cdb_pll_parameters_to_text(p), "{}");

  // Older files wrote nine digits; those texts read as the same floats and are written shortest.
  const struct {
    // The spelling to read. The least float is about 1.401e-45 and half of it about 7.006e-46, so
    // 7.1e-46 rounds up to that float while 7e-46 rounds to zero and is then refused as a default.
    const char* number;
    float value;  // 0: refused
    const char* error;
  } read_rows[] = {
      {"0.100000001", 0.1f, ""},
      {"61.2500000", 61.25f, ""},
      {"10.0000114", 10.000011f, ""},
      {"5", 5.0f, ""},
      {"3.40282347e+38", LIMITS::max(), ""},                   // the largest float as the nine digits gave it
      {"3.4028235677973362e38", LIMITS::max(), ""},            // just below the least that rounds to infinity
      {"3.4028235677973366e38", 0, "must be a finite float"},  // that least magnitude
      {"-3.4028235677973366e38", 0, "must be a finite float"},
      {"7.1e-46", LIMITS::denorm_min(), ""},    // just over half the least float
      {"7e-46", 0, "holds its default value"},  // just under: rounds to zero
      {"-0", 0, "holds its default value"},
      {"NaN", 0, "not a JSON text"},
      {"Infinity", 0, "not a JSON text"},
  };
  for (const auto& row : read_rows) {
    SCOPED_TRACE(row.number);
    CDB_ATOM_PLL_PARAMETERS back;
    std::string error;
    const bool ok = cdb_pll_parameters_from_text(phase_margin_text(row.number), &back, &error);
    // Zero can stand for a refusal because a written zero is itself refused as the default, so no
    // accepted row needs it.
    EXPECT_EQ(ok, row.value != 0) << error;
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    if (!ok) continue;
    EXPECT_EQ(bits_of(back.real_external.get_phase_margin()), bits_of(row.value));
    CDB_ATOM_PLL_PARAMETERS expected;
    expected.real_external.set_phase_margin(row.value);
    // Compares what is written afterwards, not what was read: 0.100000001 must come out in the
    // same form as 0.1f.
    EXPECT_EQ(cdb_pll_parameters_to_text(back), cdb_pll_parameters_to_text(expected));
  }
}

// Uses three PLLs, one with filled records, one with none and one with default records, and loads
// the snapshot through both reading paths.
TEST(CdbPllParameters, SnapshotsKeepTheRecordsAndOlderOnesLoad) {
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* a = make_pll(netlist, "a");
  make_pll(netlist, "b");  // never given records
  a->ensure_pll_parameters() = sample();
  CDB_ATOM_NODE* c = make_pll(netlist, "c");
  c->ensure_pll_parameters();  // default records are not written
  const std::string json = platform::cdb_netlist_to_json(netlist);
  EXPECT_NE(json.find("\"pll\":"), std::string::npos);
  // The first and last occurrence being the same means there is exactly one key, so only atom a
  // wrote its records.
  EXPECT_EQ(json.find("\"pll\":"), json.rfind("\"pll\":"));
  for (bool general_reader : {false, true}) {
    // The general reader takes any JSON: spaces after the separators leave the writer's own form.
    std::string text = json;
    if (general_reader) {
      // The key with its colon is 6 characters long, so the space lands right before the value.
      // The search resumes at 8, past the space and the opening quote, and so does not find the
      // same key again.
      for (size_t at = text.find("\"pll\":"); at != std::string::npos; at = text.find("\"pll\":", at + 8)) text.insert(at + 6, " ");
    }
    std::unique_ptr<CDB_ATOM_NETLIST> back;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(text, "top.json", &back, &error)) << error;
    const CDB_ATOM_NODE* a2 = back->find_atom_by_path("a");
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(a2->get_pll_parameters(), nullptr);
    EXPECT_EQ(*a2->get_pll_parameters(), sample());
    EXPECT_EQ(back->find_atom_by_path("b")->get_pll_parameters(), nullptr);
    // Atom c had default records when saved and has none after loading. The difference between the
    // two does not survive a snapshot, so code must not attach meaning to it.
    EXPECT_EQ(back->find_atom_by_path("c")->get_pll_parameters(), nullptr);
    // Both paths must write the same bytes again; the added spaces leave no trace.
    EXPECT_EQ(platform::cdb_netlist_to_json(*back), json);
  }
  // A file written before the records existed has no "pll" key: its PLLs read the defaults.
  std::string older = json;
  const size_t at = older.find(",\"pll\":");
  // The end is the first quote followed by a brace, and adding 1 keeps the brace. This relies on
  // "pll" being the atom's last key and on no object in the sample's text ending with a string
  // item, since its escaped quote and brace would match too early.
  const size_t end = older.find("\"}", at) + 1;
  older.erase(at, end - at);
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(older, "old.json", &back, &error)) << error;
  EXPECT_EQ(back->find_atom_by_path("a")->get_pll_parameters(), nullptr);
}

// Damages a good snapshot by text replacement and checks that loading fails with a message naming
// the file.
TEST(CdbPllParameters, SnapshotRefusesDamagedRecords) {
  CDB_ATOM_NETLIST netlist("top");
  make_pll(netlist, "a")->ensure_pll_parameters().real_internal.set_m(4);
  // A flip-flop gives the last row an atom that must not carry the key.
  netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "f", {}, {});
  const std::string json = platform::cdb_netlist_to_json(netlist);
  const struct {
    // Must match the file's own spelling, where the record text is a JSON string and its quotes
    // are escaped. The second row turns the value into a number and moves the old string to
    // another key, which keeps the file well-formed JSON.
    const char* from;
    const char* to;
    // The first row fixes the exact line and column, a place inside the record string. Changing
    // the atom's name, its ports or the keys written before it moves that column.
    const char* error;
  } rows[] = {
      {"{\\\"real_internal\\\":{\\\"m\\\":4}}", "{\\\"real_internal\\\":{\\\"m\\\":\\\"4\\\"}}",
       "top.json:2:132: atom 0: \"pll\": \"real_internal\" item \"m\" must be an integer"},
      {"\"pll\":\"{", "\"pll\":7,\"x\":\"{", "\"pll\""},
      {"\"name\":\"f\"", "\"name\":\"f\",\"pll\":\"{}\"", "\"pll\" on an atom that is not a PLL"},
  };
  for (const auto& row : rows) {
    std::string text = json;
    const size_t at = text.find(row.from);
    // Stops here when the writer's form has changed; otherwise the row would test an undamaged
    // file.
    ASSERT_NE(at, std::string::npos) << row.from << "\n" << json;
    text.replace(at, std::string_view(row.from).size(), row.to);
    std::unique_ptr<CDB_ATOM_NETLIST> back;
    std::string error;
    EXPECT_FALSE(platform::cdb_netlist_from_json(text, "top.json", &back, &error)) << text;
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    EXPECT_NE(error.find("top.json:"), std::string::npos) << error;
  }
}

}  // namespace
