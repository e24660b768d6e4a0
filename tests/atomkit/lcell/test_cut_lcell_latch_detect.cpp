// Tests of latch detection at LUT outputs: which cells are looked at, which input is the feedback,
// and the set, reset and enable found in the mask.
#include <functional>

#include "cut_lcell_latch_info.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

uint64_t table_of(const std::function<bool(unsigned)>& f) {
  uint64_t table = 0;
  for (unsigned x = 0; x < 64; ++x) table |= static_cast<uint64_t>(f(x)) << x;
  return table;
}
constexpr unsigned A = 1, B = 2, C = 4, D = 8;

// A record that no detection writes: a sentinel for "left untouched".
CUT_LCELL_LATCH_INFO sentinel() {
  CUT_LCELL_LATCH_INFO info;
  info.set_set_port_type(DB_DATA_H);
  info.set_enable_polarity(true);
  return info;
}
bool is_sentinel(const CUT_LCELL_LATCH_INFO& info) {
  return info.get_set_port_type() == DB_DATA_H && info.get_enable_polarity() && !info.has_reset() &&
         !info.has_enable();
}

class CutLcellLatchDetect : public ::testing::Test {
 protected:
  // A cell whose combout feeds its own `feedback` input, the other data inputs driven by registers.
  CDB_ATOM_NODE* latch_cell(const std::string& name, DB_INPUT_PORT_TYPE feedback, uint64_t table,
                            const std::vector<CDB_IPORT_SLOT>& extra_in = {},
                            const std::vector<CDB_OPORT_SLOT>& extra_out = {}) {
    CDB_ATOM_NODE* c = cell(b, name, CDB_ATOM_DRAVON_LCELL_COMB_ENUM, extra_in, extra_out);
    set_mask(c, 6, table);
    for (unsigned i = 0; i < 7; ++i) {
      if (data(i) == feedback) continue;
      b.wire(out(b.ff(name + "_in" + std::to_string(i)), DB_REG_OUT), c, data(i));
    }
    b.wire(out(c, DB_COMB_OUT), c, feedback);
    return c;
  }

  platform::CGA_SCOPED_FAMILY m_family{52};
  NETLIST_BUILDER b{"top"};
};

// The search's answers on masks whose controls are known (feedback port, mask -> controls).
TEST_F(CutLcellLatchDetect, ControlsFoundInTheMask) {
  struct CASE {
    const char* name;
    DB_INPUT_PORT_TYPE feedback;
    std::function<bool(unsigned)> f;
    DB_INPUT_PORT_TYPE set, reset, enable;
    bool set_polarity, reset_polarity, enable_polarity;
  };
  const DB_INPUT_PORT_TYPE none = CUT_LCELL_LATCH_INFO::no_port();
  const std::vector<CASE> cases = {
      {"set at dataa", DB_DATA_B, [](unsigned x) { return (x & A) || (x & B); }, DB_DATA_A, none, none, true, false,
       false},
      {"active-low set", DB_DATA_B, [](unsigned x) { return !(x & A) || (x & B); }, DB_DATA_A, none, none, false,
       false, false},
      {"reset at dataa", DB_DATA_B, [](unsigned x) { return !(x & A) && (x & B); }, none, DB_DATA_A, none, false,
       true, false},
      {"enable only", DB_DATA_A, [](unsigned x) { return (x & C) ? (x & A) != 0 : (x & B) != 0; }, none, none,
       DB_DATA_C, false, false, false},
      {"enable the other way", DB_DATA_A, [](unsigned x) { return (x & C) ? (x & B) != 0 : (x & A) != 0; }, none,
       none, DB_DATA_C, false, false, true},
      // The reset removes dataa; the enable is found one level down at index 1 and moved back past it.
      {"reset then enable", DB_DATA_D, [](unsigned x) { return !(x & A) && ((x & C) ? (x & B) != 0 : (x & D) != 0); },
       none, DB_DATA_A, DB_DATA_C, false, true, true},
      {"set, reset and enable", DB_DATA_A,
       [](unsigned x) {
         if (x & 16) return true;   // datae sets
         if (x & 32) return false;  // dataf resets
         return (x & B) ? (x & C) != 0 : (x & A) != 0;
       },
       DB_DATA_E, DB_DATA_F, DB_DATA_B, true, true, true},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.name);
    CDB_ATOM_NODE* c = latch_cell(k.name, k.feedback, table_of(k.f));
    CUT_LCELL_LATCH_INFO info = sentinel();
    ASSERT_TRUE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(c, DB_COMB_OUT), &info));
    EXPECT_EQ(info.get_set_port_type(), k.set);
    EXPECT_EQ(info.get_reset_port_type(), k.reset);
    EXPECT_EQ(info.get_enable_port_type(), k.enable);
    EXPECT_EQ(info.get_set_polarity(), k.set_polarity);
    EXPECT_EQ(info.get_reset_polarity(), k.reset_polarity);
    EXPECT_EQ(info.get_enable_polarity(), k.enable_polarity);
  }
}

TEST_F(CutLcellLatchDetect, CellsThatAreNotLookedAtLeaveTheRecordUntouched) {
  const uint64_t latch = table_of([](unsigned x) { return (x & C) ? (x & A) != 0 : (x & B) != 0; });
  struct CASE {
    const char* name;
    std::function<const CDB_ATOM_OTERM*()> make;
  };
  const std::vector<CASE> cases = {
      {"registered output",
       [&] {
         CDB_ATOM_NODE* c = latch_cell("reg", DB_DATA_A, latch);
         out(c, DB_COMB_OUT)->set_registered(true);
         return out(c, DB_COMB_OUT);
       }},
      {"not a logic cell",
       [&] {
         CDB_ATOM_NODE* ff = b.ff("ff");
         b.wire(out(ff, DB_REG_OUT), ff, DB_DATA_IN);
         return out(ff, DB_REG_OUT);
       }},
      {"carry-in connected",
       [&] {
         CDB_ATOM_NODE* c = latch_cell("cin", DB_DATA_A, latch);
         b.wire(out(b.ff("carry"), DB_REG_OUT), c, DB_CARRY_IN);
         return out(c, DB_COMB_OUT);
       }},
      {"share-in connected",
       [&] {
         CDB_ATOM_NODE* c = latch_cell("sharein", DB_DATA_A, latch);
         b.wire(out(b.ff("share"), DB_REG_OUT), c, DB_SHARE_IN);
         return out(c, DB_COMB_OUT);
       }},
      {"sumout in use",
       [&] {
         CDB_ATOM_NODE* c = latch_cell("sum", DB_DATA_A, latch);
         sink(b, out(c, DB_SUM_OUT), "sum_sink");
         return out(c, DB_COMB_OUT);
       }},
      {"extended LUT mode",
       [&] {
         CDB_ATOM_NODE* c = latch_cell("ext", DB_DATA_A, latch);
         c->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
         return out(c, DB_COMB_OUT);
       }},
      {"no feedback",
       [&] {
         CDB_ATOM_NODE* c = cell(b, "open");
         set_mask(c, 6, latch);
         sink(b, out(c, DB_COMB_OUT), "open_sink");
         return out(c, DB_COMB_OUT);
       }},
      // A feedback into datag, which the six-input mask of combout does not have: no latch, and no
      // mask operation on an input beyond the mask.
      {"feedback beyond the mask", [&] { return out(latch_cell("datag", DB_DATA_G, latch), DB_COMB_OUT); }},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.name);
    CUT_LCELL_LATCH_INFO info = sentinel();
    EXPECT_FALSE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(k.make(), &info));
    EXPECT_TRUE(is_sentinel(info));
  }
}

// Each further input connected, each further output with fan-out and each mode bit set keeps a
// latch cell from being looked at; the same ports present but unused do not.
TEST_F(CutLcellLatchDetect, EachFurtherPortAndModeBitIsLookedAt) {
  const uint64_t latch = table_of([](unsigned x) { return (x & C) ? (x & A) != 0 : (x & B) != 0; });
  const int further_inputs[] = {107, 108, 169, 4, 29};
  const int further_outputs[] = {44, 45, 2};
  std::vector<CDB_IPORT_SLOT> extra_in;
  for (int port : further_inputs) extra_in.push_back({static_cast<DB_INPUT_PORT_TYPE>(port), 0});
  std::vector<CDB_OPORT_SLOT> extra_out;
  for (int port : further_outputs) extra_out.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(port), 0});
  {
    SCOPED_TRACE("every further port present, none in use");
    CDB_ATOM_NODE* c = latch_cell("unused", DB_DATA_A, latch, extra_in, extra_out);
    CUT_LCELL_LATCH_INFO info = sentinel();
    EXPECT_TRUE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(c, DB_COMB_OUT), &info));
    EXPECT_EQ(info.get_enable_port_type(), DB_DATA_C);
  }
  unsigned n = 0;
  auto expect_not_looked_at = [&](const std::string& what, const std::function<void(CDB_ATOM_NODE*)>& use) {
    SCOPED_TRACE(what);
    CDB_ATOM_NODE* c = latch_cell("c" + std::to_string(n++), DB_DATA_A, latch, extra_in, extra_out);
    use(c);
    CUT_LCELL_LATCH_INFO info = sentinel();
    EXPECT_FALSE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(c, DB_COMB_OUT), &info));
    EXPECT_TRUE(is_sentinel(info));
  };
  for (int port : further_inputs) {
    expect_not_looked_at("input " + std::to_string(port) + " connected", [&](CDB_ATOM_NODE* c) {
      b.wire(out(b.ff("src" + std::to_string(n)), DB_REG_OUT), c, static_cast<DB_INPUT_PORT_TYPE>(port));
    });
  }
  for (int port : further_outputs) {
    expect_not_looked_at("output " + std::to_string(port) + " with fan-out", [&](CDB_ATOM_NODE* c) {
      sink(b, out(c, static_cast<DB_OUTPUT_PORT_TYPE>(port)), "sink" + std::to_string(n));
    });
  }
  expect_not_looked_at("carry-out with fan-out",
                       [&](CDB_ATOM_NODE* c) { sink(b, out(c, DB_CARRY_OUT), "carry_sink"); });
  for (CDB_ATOM_BITS_ENUM bit : {CDB_ATOM_BITS_28, CDB_ATOM_BITS_2, CDB_ATOM_BITS_7, CDB_ATOM_BITS_SHARED_ARITH}) {
    expect_not_looked_at(std::string("bit ") + cdb_atom_bit_name(bit), [&](CDB_ATOM_NODE* c) { c->set_bit(bit); });
  }
}

TEST_F(CutLcellLatchDetect, FeedbackChoiceAndInversion) {
  // Fed back into dataa and datac: the later port is the feedback, and around datac the mask is a
  // latch enabled by datab.
  const uint64_t around_c = table_of([](unsigned x) { return (x & B) ? (x & D) != 0 : (x & C) != 0; });
  CDB_ATOM_NODE* twice = latch_cell("twice", DB_DATA_C, around_c);
  b.wire(out(twice, DB_COMB_OUT), twice, DB_DATA_A);
  CUT_LCELL_LATCH_INFO info;
  ASSERT_TRUE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(twice, DB_COMB_OUT), &info));
  EXPECT_EQ(info.get_enable_port_type(), DB_DATA_B);

  // An inverted feedback connection: the mask holds the complement of what it reads.
  CDB_ATOM_NODE* inverted =
      latch_cell("inv", DB_DATA_A, table_of([](unsigned x) { return (x & B) ? (x & C) != 0 : !(x & A); }));
  in(inverted, DB_DATA_A)->set_inverted(true);
  ASSERT_TRUE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(inverted, DB_COMB_OUT), &info));
  EXPECT_EQ(info.get_enable_port_type(), DB_DATA_B);
  in(inverted, DB_DATA_A)->set_inverted(false);
  EXPECT_FALSE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(inverted, DB_COMB_OUT), &info));

  // A mask of nothing but the feedback is a wire, not a latch: the record is back at init().
  CDB_ATOM_NODE* wire = latch_cell("wire", DB_DATA_A, table_of([](unsigned x) { return (x & A) != 0; }));
  info = sentinel();
  EXPECT_FALSE(CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(wire, DB_COMB_OUT), &info));
  EXPECT_FALSE(info.has_set() || info.has_reset() || info.has_enable() || info.get_enable_polarity());

  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::oterm_is_fed_by_latch(nullptr, &info); }),
            "oterm != NULL && latch_info != NULL");
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::oterm_is_fed_by_latch(out(wire, DB_COMB_OUT), nullptr); }),
            "oterm != NULL && latch_info != NULL");
}

}  // namespace
