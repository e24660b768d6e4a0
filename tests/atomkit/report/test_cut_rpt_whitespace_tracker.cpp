// The whitespace tracker: its states (empty, live, compressed, expanded), the per-atom index (later
// records win, gaps and negative ids find nothing), netlist sums across blackbox contents, and a
// large set of records that survives deflation byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cut_rpt_whitespace_tracker.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using RECORD = CUT_RPT_WHITESPACE::RECORD;

// Writes the eleven floats through a pointer to the first one, so those members must stay next to
// each other and in order in RECORD. Steps of 0.25 are exact in binary floating point, which lets
// the tests compare sums with plain equality: rec(a, 1.0f) holds 1.0, 1.25 and so on up to 3.5.
RECORD rec(int32_t id, float base) {
  RECORD r{};
  r.atom_id = id;
  r.clustering_difficulty = 3;
  float* values = &r.whitespace_kind_0;
  for (int i = 0; i < 11; ++i) values[i] = base + static_cast<float>(i) * 0.25f;
  return r;
}

// Leaves out the id and the difficulty, so two records compare equal here when only their eleven
// values agree.
std::vector<float> values_of(const RECORD& r) {
  const float* v = &r.whitespace_kind_0;
  return std::vector<float>(v, v + 11);
}

// A top netlist with three LUTs and a flattened blackbox holding one more.
struct DESIGN {
  // Members are initialised in the order they are declared, and each initialiser uses earlier
  // ones: the LUTs and the box need b, sub needs box, and inner needs sub. Reordering them would
  // read members that are not built yet.
  platform::test::NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* a = b.lut("a", 2);
  CDB_ATOM_NODE* c = b.lut("c", 2);
  CDB_ATOM_NODE* d = b.lut("d", 2);
  CDB_ATOM_BLACKBOX* box = b.box("sub", {}, {});
  platform::test::NETLIST_BUILDER sub = b.child(box, "sub_netlist");
  CDB_ATOM_NODE* inner = sub.lut("inner", 1);
};

TEST(CutRptWhitespace, RecordsAreIndexedByAtomIdAndSummedOverTheNetlist) {
  DESIGN design;
  const int32_t a = static_cast<int32_t>(design.a->get_id());
  const int32_t c = static_cast<int32_t>(design.c->get_id());
  const int32_t inner = static_cast<int32_t>(design.inner->get_id());
  // If the two ids were equal, the record for inner would replace the one for a, and both the row
  // for a and the expected sum would be wrong.
  ASSERT_NE(inner, a);
  // c twice (the later wins), d none, a negative id and an id far beyond every atom (a gap).
  const RECORD first[] = {rec(a, 1.0f), rec(c, 100.0f), rec(-5, 1000.0f)};
  const RECORD second[] = {rec(c, 2.0f), rec(inner, 4.0f), rec(inner + 50, 10000.0f)};
  for (auto source : {CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING, CUT_RPT_WHITESPACE::WHITESPACE_FROM_PLACEMENT_ESTIMATE}) {
    SCOPED_TRACE(source);
    CUT_RPT_WHITESPACE tracker;
    tracker.register_whitespace_for_atoms(3, first, 3, second, source);
    // The count is of records handed in, not of atoms found: the repeated c, the negative id and
    // the gap id are all among the six.
    EXPECT_EQ(tracker.get_num_whitespace_records(), 6);
    // Registering from clustering compresses at once, while a placement estimate stays live. The
    // next call brings both to the same live and indexed state, so the rest of the loop holds for
    // either source.
    EXPECT_EQ(tracker.has_live_records(), source == CUT_RPT_WHITESPACE::WHITESPACE_FROM_PLACEMENT_ESTIMATE);
    tracker.make_sure_all_data_is_live();
    // The largest id registered is inner + 50 and the index starts at id 0, hence inner + 51
    // entries.
    EXPECT_EQ(tracker.get_num_indexed_atom_ids(), inner + 51);
    struct ROW {
      const CDB_ATOM_NODE* atom;
      bool found;
      float base;
    };
    const ROW rows[] = {
        {design.a, true, 1.0f}, {design.c, true, 2.0f}, {design.d, false, 0}, {design.inner, true, 4.0f}, {nullptr, false, 0},
    };
    for (const ROW& row : rows) {
      const RECORD* got = nullptr;
      EXPECT_EQ(tracker.get_whitespace_account_for_atom(row.atom, got), row.found);
      if (row.found) {
        ASSERT_NE(got, nullptr);
        // Only the values are compared, so the id 0 given to the expected record plays no part.
        EXPECT_EQ(values_of(*got), values_of(rec(0, row.base)));
      }
    }
    // Starts from values other than zero to show that the netlist sum replaces what the record
    // held instead of adding to it.
    RECORD sum = rec(77, 9.0f);
    tracker.get_whitespace_account_for_netlist(sum, &design.b.netlist());
    EXPECT_EQ(sum.atom_id, 77);  // id and difficulty stay
    EXPECT_EQ(sum.clustering_difficulty, 3);
    // a (1) + c (2, not 100) + inner (4): value i is 7 + 3 * 0.25 * i.
    std::vector<float> expected;
    // For i = 10 the three records give 3.5 + 4.5 + 6.5 = 14.5, which is 7 + 3 * 0.25 * 10.
    for (int i = 0; i < 11; ++i) expected.push_back(7.0f + 3.0f * 0.25f * static_cast<float>(i));
    EXPECT_EQ(values_of(sum), expected);
    // With no netlist the values are set to zero; the sums of the call before do not linger.
    tracker.get_whitespace_account_for_netlist(sum, nullptr);
    EXPECT_EQ(values_of(sum), std::vector<float>(11, 0.0f));
  }
}

// The index length is the largest id plus one and never below one. Negative ids do not count
// towards it: {3, -2, 1} gives 4 entries, and {-5, -1} gives the same single entry as no records.
TEST(CutRptWhitespace, TheIndexHoldsOneEntryPerIdUpToTheLargest) {
  struct ROW {
    const char* what;
    std::vector<int32_t> ids;
    int64_t entries;
  };
  const ROW rows[] = {
      {"no records: the index still has id 0", {}, 1},
      {"only negative ids", {-5, -1}, 1},
      {"id 0", {0}, 1},
      {"the largest id wherever it lies", {3, -2, 1}, 4},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<RECORD> records;
    for (int32_t id : row.ids) records.push_back(rec(id, 1.0f));
    CUT_RPT_WHITESPACE tracker;
    // The second batch may be a null pointer because its count is 0.
    tracker.register_whitespace_for_atoms(static_cast<int64_t>(records.size()), records.data(), 0, nullptr,
                                          CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
    tracker.make_sure_all_data_is_live();
    EXPECT_EQ(tracker.get_num_indexed_atom_ids(), row.entries);
  }
}

// With CUT debug messages on, compressing tells the sizes and the ratio, expanding tells it unpacks.
TEST(CutRptWhitespace, CompressingAndExpandingPrintTheirDebugLines) {
  msg_initialize();
  // The debug level outlasts this test's objects, so it is reset after the loop to keep later
  // tests in the program quiet.
  platform::msg_debug_enable("CUT", 2);
  for (int64_t n : {0, 1, 40}) {
    SCOPED_TRACE(n);
    std::vector<RECORD> records;
    for (int64_t i = 0; i < n; ++i) records.push_back(rec(static_cast<int32_t>(i), 0.5f));
    CUT_RPT_WHITESPACE tracker;
    std::vector<std::string> lines;
    {
      // The capture covers just the two calls that print. The texts are copied out before its
      // block ends, since they are compared after it is gone.
      platform::MSG_CAPTURE capture;
      tracker.register_whitespace_for_atoms(n, records.data(), 0, nullptr, CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
      tracker.make_sure_all_data_is_live();
      for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
    }
    // An id, a difficulty and eleven floats, four bytes each, make 52 bytes a record, so 40
    // records are 2080 bytes.
    const int64_t in = n * 52;
    const int64_t out = tracker.get_num_bytes_in_compressed_whitespace_records();
    ASSERT_GT(out, 0);
    char ratio[64];
    // The division is done in float and widened only for printing, because the text must agree
    // digit for digit with the printed line. No records would mean dividing by zero, so that case
    // expects 0. As an example, 520 bytes out of 2080 would print 25%.
    std::snprintf(ratio, sizeof ratio, "cut_rpt_whitespace_tracker compressed to %g%%",
                  n == 0 ? 0.0 : static_cast<double>(static_cast<float>(out) / static_cast<float>(in) * 100.0f));
    const std::vector<std::string> expected = {
        "cut_rpt_whitespace_tracker data in  " + std::to_string(in),
        "cut_rpt_whitespace_tracker data out " + std::to_string(out),
        ratio,
        "cut_rpt_whitespace_tracker is unpacking data",
    };
    // Comparing whole lists also checks the order of the lines and that nothing else was printed
    // at this debug level.
    EXPECT_EQ(lines, expected);
  }
  platform::msg_debug_reset();
}

// Walks one tracker through its states in order, so each step depends on what the steps before it
// left behind. A count of -1 means nothing was ever registered, which differs from a registered
// count of 0.
TEST(CutRptWhitespace, StatesFollowRegisteringCompressingAndReading) {
  DESIGN design;
  CUT_RPT_WHITESPACE tracker;
  EXPECT_EQ(tracker.get_num_whitespace_records(), -1);
  RECORD sum = rec(0, 5.0f);
  tracker.get_whitespace_account_for_netlist(sum, &design.b.netlist());  // empty: zeros, no error
  EXPECT_EQ(values_of(sum), std::vector<float>(11, 0.0f));
  // Asking an empty tracker for live data is allowed and changes nothing.
  tracker.make_sure_all_data_is_live();
  EXPECT_FALSE(tracker.has_live_records());

  // Zero records from clustering: a valid compressed block, count 0, zero sums.
  tracker.register_whitespace_for_atoms(0, nullptr, 0, nullptr, CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
  EXPECT_EQ(tracker.get_num_whitespace_records(), 0);
  const int64_t empty_block = tracker.get_num_bytes_in_compressed_whitespace_records();
  EXPECT_GT(empty_block, 0);
  EXPECT_FALSE(tracker.has_live_records());
  sum = rec(0, 5.0f);
  tracker.get_whitespace_account_for_netlist(sum, &design.b.netlist());
  EXPECT_EQ(values_of(sum), std::vector<float>(11, 0.0f));
  EXPECT_TRUE(tracker.has_live_records());  // expanded: both forms
  // Reading expands the records beside the compressed block and does not use the block up.
  EXPECT_EQ(tracker.get_num_bytes_in_compressed_whitespace_records(), empty_block);

  // The placement estimate stays live; the old block stays until the next compression.
  const RECORD one[] = {rec(static_cast<int32_t>(design.a->get_id()), 1.0f)};
  tracker.register_whitespace_for_atoms(1, one, 0, nullptr, CUT_RPT_WHITESPACE::WHITESPACE_FROM_PLACEMENT_ESTIMATE);
  EXPECT_TRUE(tracker.has_live_records());
  // Registering makes no index. It stays at -1, and lookups find nothing, until
  // make_sure_all_data_is_live builds it.
  EXPECT_EQ(tracker.get_num_indexed_atom_ids(), -1);
  EXPECT_EQ(tracker.get_num_bytes_in_compressed_whitespace_records(), empty_block);
  const RECORD* got = nullptr;
  EXPECT_FALSE(tracker.get_whitespace_account_for_atom(design.a, got));  // not indexed yet
  tracker.make_sure_all_data_is_live();
  EXPECT_TRUE(tracker.get_whitespace_account_for_atom(design.a, got));
  tracker.compress_whitespace_for_atoms();
  EXPECT_FALSE(tracker.has_live_records());
  // Compressing drops the index together with the live records, so pointers got from earlier
  // lookups must not be used after it.
  EXPECT_EQ(tracker.get_num_indexed_atom_ids(), -1);
  // The block for one record has taken the place of the one for no records, which shows in its
  // different size.
  EXPECT_NE(tracker.get_num_bytes_in_compressed_whitespace_records(), empty_block);
  EXPECT_EQ(tracker.get_num_whitespace_records(), 1);

  // The internal error's text is the condition that failed, so rewording a check in the tracker
  // means changing the text here too.
  EXPECT_EQ(platform::test::internal_error_text([&] {
              tracker.register_whitespace_for_atoms(-1, one, 0, nullptr, CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
            }),
            "first_count >= 0 && second_count >= 0");
  EXPECT_EQ(platform::test::internal_error_text([&] {
              // A null pointer is refused only with a count above zero; the same pointer with
              // count 0 was accepted earlier in this test.
              tracker.register_whitespace_for_atoms(2, nullptr, 0, nullptr, CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
            }),
            "first_count == 0 || first != nullptr");
  CUT_RPT_WHITESPACE empty;
  EXPECT_EQ(platform::test::internal_error_text([&] { empty.compress_whitespace_for_atoms(); }),
            "m_num_whitespace_records != -1");
}

TEST(CutRptWhitespace, ManyRecordsSurviveDeflationByteForByte) {
  constexpr int64_t n = 100000;
  std::vector<RECORD> records(n);
  for (int64_t i = 0; i < n; ++i) {
    // Ids run down from 99999 to 0, so a record's position and its id differ nearly everywhere.
    // The values repeat every 97 records, which gives deflation something to shorten.
    records[i] = rec(static_cast<int32_t>(n - 1 - i), static_cast<float>(i % 97) * 0.5f);
    records[i].clustering_difficulty = static_cast<int32_t>(i % 5);
  }
  CUT_RPT_WHITESPACE tracker;
  // The two batches are the halves of one array, so the live records can be compared with the
  // whole array in one go if the second batch follows the first.
  tracker.register_whitespace_for_atoms(n / 2, records.data(), n - n / 2, records.data() + n / 2,
                                        CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
  EXPECT_FALSE(tracker.has_live_records());
  // 5,200,000 bytes go in, so the block must stay under 1,300,000.
  EXPECT_LT(tracker.get_num_bytes_in_compressed_whitespace_records(), n * 52 / 4);
  tracker.make_sure_all_data_is_live();
  // Stops the test here when there are no live records, as memcmp must not be given a null
  // pointer.
  ASSERT_NE(tracker.get_live_records(), nullptr);
  EXPECT_EQ(std::memcmp(tracker.get_live_records(), records.data(), n * sizeof(RECORD)), 0);
  EXPECT_EQ(tracker.get_num_indexed_atom_ids(), n);
  // Compressing again and reading again gives the same bytes.
  tracker.compress_whitespace_for_atoms();
  tracker.make_sure_all_data_is_live();
  EXPECT_EQ(std::memcmp(tracker.get_live_records(), records.data(), n * sizeof(RECORD)), 0);
}

// The global tracker is shared by the whole test program, so this holds only if no test run
// earlier in the same process has registered records with it.
TEST(CutRptWhitespace, TheProcessTrackerStartsEmpty) {
  EXPECT_EQ(cut_rpt_whitespace_tracker.get_num_whitespace_records(), -1);
  EXPECT_EQ(cut_rpt_whitespace_tracker.get_num_bytes_in_compressed_whitespace_records(), 0);
  EXPECT_EQ(cut_rpt_whitespace_tracker.get_num_indexed_atom_ids(), -1);
}

}  // namespace
