// ALE counting: half-ALE classes of hand-built ALEs with 4 and 6 fragments (LUTs, registers, LUT
// registers, LUTRAMs, logic modules, ties at one location), LAB kinds, the faults it refuses, the
// counts over a made-up packing, bypassed registers of the netlist and of the block model, the LAB
// count after a no-fit, the overuse figures, and the ALE geometry, keys, fragment positions and LUT
// size classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cut_rpt_ale_count.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "cut_zelo_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/report/test_cut_rpt_location_fixture.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace cut_rpt_loc_test;
using COUNTS = std::map<std::string, int>;
using CutRptAleCount = LOCATIONS_TEST;
using CutRptAleUtil = LOCATIONS_TEST;

// The nonzero counters by short name.
COUNTS counts_of(const CUT_RPT_ALE_COUNT& c) {
  // Each getter appears under the short key that the expected maps use. A new counter has to be
  // added here as well, or no row in the tests can notice a change in it.
  const std::pair<const char*, int> all[] = {
      {"ale", c.get_ale_count()},
      {"half", c.get_half_ale_count()},
      {"co", c.get_comb_only_half_ale_count()},
      {"lmo", c.get_logic_module_only_half_ale_count()},
      {"cwr", c.get_comb_with_reg_half_ale_count()},
      {"lmwr", c.get_logic_module_with_reg_half_ale_count()},
      {"ro", c.get_reg_only_half_ale_count()},
      {"llab", c.get_logic_lab_count()},
      {"mlab", c.get_memory_lab_count()},
      {"lale", c.get_logic_ale_count()},
      {"male", c.get_memory_ale_count()},
      {"lhalf", c.get_logic_half_ale_count()},
      {"mhalf", c.get_memory_half_ale_count()},
      {"mco", c.get_mem_comb_only_half_ale_count()},
      {"mcwr", c.get_mem_comb_with_reg_half_ale_count()},
      {"mro", c.get_mem_reg_only_half_ale_count()},
      {"lonely", c.get_lonely_lut_half_ale_count()},
      {"prim", c.get_primary_reg_count()},
      {"sec", c.get_secondary_reg_count()},
      {"bypass", c.get_bypass_reg_count()},
      {"latch", c.get_latch_count()},
      {"lm", c.get_logic_module_count()},
  };
  COUNTS out;
  for (const auto& [name, value] : all) {
    // Zero counters are dropped, so a key missing from an expected map is itself a claim: that
    // counter must be zero. Comparing whole maps therefore also catches counts that should not
    // have risen.
    if (value != 0) out[name] = value;
  }
  return out;
}

// One atom of a hand-built ALE: kind L (LUT of n inputs), A (arithmetic LUT of n inputs), F (LAB
// register), B (bypassed LAB register), T (LAB register marked as a latch), U (LUT register), Z (Zelo
// register), M (LUTRAM of address width n), G (logic module), V (virtual IO LUT of n inputs); at
// (cluster, sub-location).
struct PUT {
  // Only L, A, V and M read n; for the other kinds the rows pass 0 and the value is ignored. A
  // sub-location counts fragments through the whole LAB, so with four fragments per ALE
  // sub-location 4 opens the second ALE.
  char kind;
  int n;
  int cluster;
  int sub;
};

// Turns a list of PUTs into a netlist plus the location table that the count reads. atoms and
// blocks keep the order of the list, so atoms[i] is the atom of puts[i]. The table is built on the
// netlist, and since owned is declared after n it is destroyed first.
struct DESIGN {
  NETLIST n;
  std::vector<CDB_ATOM_NODE*> atoms;
  std::vector<CUT_RPT_BLOCK_LOCATION_FROM_VPR> blocks;
  CUT_RPT_ATOM_LOCATIONS* table = nullptr;
  std::unique_ptr<CUT_RPT_ATOM_LOCATIONS> owned;

  explicit DESIGN(const std::vector<PUT>& puts) {
    CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_DRAVON);
    for (size_t i = 0; i < puts.size(); ++i) {
      const PUT& p = puts[i];
      // The index keeps names unique when a kind occurs twice: the second atom of {'L', 'F'} is
      // named "F1". The misplaced-atom test searches the error text for such a name.
      const std::string name = std::string(1, p.kind) + std::to_string(i);
      CDB_ATOM_NODE* atom = nullptr;
      switch (p.kind) {
        case 'L': atom = n.lut(name, static_cast<unsigned>(p.n)); break;
        case 'A': {
          std::vector<CDB_IPORT_SLOT> in;
          for (int k = 0; k < p.n; ++k) in.push_back({static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + k), 0});
          // An arithmetic LUT differs from a plain one by its sum output, which is wired to a
          // register below so that it is in use. That sink gets no entry in blocks, so it has no
          // location in the table.
          atom = n.b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, in, {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}});
          for (int k = 0; k < p.n; ++k) n.b.wire(n.driver, DB_REG_OUT, atom, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + k));
          n.b.wire(atom, DB_SUM_OUT, cut_au_test::mode_ff(n.b, name + "_sink", "HLE"), DB_DATA_IN);
          break;
        }
        case 'F': atom = n.reg(name, "LAB"); break;
        case 'B':
          // Starts as an ordinary LAB register and is then disabled, which makes it count under
          // "bypass" and not as a primary register.
          atom = n.reg(name, "LAB");
          CUT_ZELO_UTIL::disable_ff(atom);
          break;
        case 'T':
          atom = n.reg(name, "LAB");
          EXPECT_TRUE(cga->set_bool_data(atom, CGA_BOOL_IS_LATCH, true));
          break;
        case 'V':
          atom = n.lut(name, static_cast<unsigned>(p.n));
          // The atom is the same LUT as for kind L; this bit alone makes the count leave it out.
          atom->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
          break;
        case 'U': atom = n.reg(name, "LUT_FF"); break;
        case 'Z': atom = n.reg(name, "ZELO"); break;
        case 'M':
          atom = n.b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, name, {}, {});
          EXPECT_TRUE(cga->set_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, static_cast<unsigned>(p.n)));
          break;
        case 'G': atom = n.b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, name, {}, {}); break;
        default: ADD_FAILURE() << p.kind;
      }
      atoms.push_back(atom);
      blocks.push_back({id(atom), p.cluster, p.sub});
    }
    // The table is filled after the loop, once every atom exists and blocks is complete. table is
    // a plain pointer to what owned holds and must not be used after the DESIGN is gone.
    owned = std::make_unique<CUT_RPT_ATOM_LOCATIONS>(n.get());
    owned->store_locations_from_vpr(static_cast<int>(blocks.size()), blocks.data());
    table = owned.get();
  }

  // Starts from fresh counters on each call and passes no name space, so the adjustment after a
  // no-fit, which reads compile statuses from one, is left to its own test.
  CUT_RPT_ALE_COUNT count() const {
    CUT_RPT_ALE_COUNT c;
    c.update_ale_counts_from_placement(n.get(), table, DEV_FAMILY_DRAVON, nullptr);
    return c;
  }
};

TEST_F(CutRptAleCount, HalfAleClassesOfHandBuiltAles) {
  struct ROW {
    const char* what;
    int fragments_per_ale;
    std::vector<PUT> puts;
    COUNTS expected;
  };
  const COUNTS one_logic_ale = {{"ale", 1}, {"lale", 1}, {"llab", 1}};
  // Keys in more replace those of the base. Rows whose atoms fill a single logic ALE add just
  // their half-ALE classes and registers; rows with memory or several ALEs spell out the whole
  // map.
  const auto with = [&](COUNTS base, const COUNTS& more) {
    for (const auto& [k, v] : more) base[k] = v;
    return base;
  };
  // With four fragments, sub-locations 0 and 1 are the top half's LUT and register, 2 and 3 the
  // bottom half's. A LUT at 0 and a register at 3 thus give two half-ALEs, one comb-only and one
  // register-only, while a register at 1 joins the LUT's half as "cwr". With six fragments the
  // bottom half starts at 3. A register at the second register position counts as secondary if the
  // first is taken too, but as primary when it stands alone, as at sub-location 5.
  const ROW rows[] = {
      {"six-input LUT with an empty bottom half is lonely", 4, {{'L', 6, 0, 0}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}, {"lonely", 1}})},
      {"a register in the bottom half: no lonely LUT", 4, {{'L', 6, 0, 0}, {'F', 0, 0, 3}},
       with(one_logic_ale, {{"half", 2}, {"lhalf", 2}, {"co", 1}, {"ro", 1}, {"prim", 1}})},
      {"LUT with its register", 4, {{'L', 4, 0, 0}, {'F', 0, 0, 1}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"cwr", 1}, {"prim", 1}})},
      {"five-input LUT alone in the top half", 4, {{'L', 5, 0, 0}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}, {"lonely", 1}})},
      {"five-input LUT alone in the bottom half", 4, {{'L', 5, 0, 2}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}, {"lonely", 1}})},
      {"four-input LUT: not lonely", 4, {{'L', 4, 0, 2}}, with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}})},
      {"arithmetic LUT alone is lonely", 4, {{'A', 3, 0, 0}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}, {"lonely", 1}})},
      {"two LUTs at one place: the later one's size counts (big last)", 4, {{'L', 4, 0, 0}, {'L', 6, 0, 0}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}, {"lonely", 1}})},
      {"two LUTs at one place: the later one's size counts (small last)", 4, {{'L', 6, 0, 0}, {'L', 4, 0, 0}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}})},
      {"order by location, not by netlist", 4, {{'F', 0, 0, 1}, {'L', 2, 0, 0}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"cwr", 1}, {"prim", 1}})},
      {"LUT register in the bottom LUT position", 4, {{'L', 2, 0, 0}, {'F', 0, 0, 1}, {'U', 0, 0, 2}},
       with(one_logic_ale, {{"half", 2}, {"cwr", 1}, {"co", 1}, {"prim", 1}})},
      {"LUT register in the bottom, top register alone", 4, {{'F', 0, 0, 1}, {'U', 0, 0, 2}, {'F', 0, 0, 3}},
       with(one_logic_ale, {{"half", 2}, {"ro", 1}, {"cwr", 1}, {"prim", 2}})},
      {"LUTRAM of address width 6 takes both halves", 4, {{'M', 6, 0, 0}},
       {{"ale", 1}, {"male", 1}, {"mlab", 1}, {"half", 2}, {"mhalf", 2}, {"co", 2}, {"mco", 2}}},
      {"LUTRAM with a register", 4, {{'M', 5, 0, 0}, {'F', 0, 0, 1}},
       {{"ale", 1}, {"male", 1}, {"mlab", 1}, {"half", 1}, {"mhalf", 1}, {"cwr", 1}, {"mcwr", 1}, {"prim", 1}}},
      {"register beside a bottom LUTRAM", 4, {{'M', 4, 0, 2}, {'F', 0, 0, 1}},
       {{"ale", 1}, {"male", 1}, {"mlab", 1}, {"half", 2}, {"mhalf", 2}, {"co", 1}, {"mco", 1}, {"ro", 1}, {"mro", 1}, {"prim", 1}}},
      {"the LAB's last ALE holds a LUTRAM: memory LAB", 4, {{'L', 2, 0, 0}, {'M', 3, 0, 4}},
       {{"ale", 2}, {"lale", 1}, {"male", 1}, {"mlab", 1}, {"half", 2}, {"lhalf", 1}, {"mhalf", 1}, {"co", 2}, {"mco", 1}}},
      {"the LAB's first ALE holds a LUTRAM: logic LAB", 4, {{'M', 3, 0, 0}, {'L', 2, 0, 4}},
       {{"ale", 2}, {"lale", 1}, {"male", 1}, {"llab", 1}, {"half", 2}, {"lhalf", 1}, {"mhalf", 1}, {"co", 2}, {"mco", 1}}},
      {"two LABs", 4, {{'L', 2, 0, 0}, {'L', 2, 1, 0}},
       {{"ale", 2}, {"lale", 2}, {"llab", 2}, {"half", 2}, {"lhalf", 2}, {"co", 2}}},
      {"logic module with a register", 4, {{'G', 0, 0, 0}, {'F', 0, 0, 1}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"lmwr", 1}, {"prim", 1}, {"lm", 1}})},
      {"logic module alone", 4, {{'G', 0, 0, 0}}, with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"lmo", 1}, {"lm", 1}})},
      {"a latch with its LUT counts as a register and a latch", 4, {{'L', 4, 0, 0}, {'T', 0, 0, 1}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"cwr", 1}, {"prim", 1}, {"latch", 1}})},
      {"a latch first in location order counts too", 4, {{'T', 0, 0, 1}, {'L', 4, 0, 4}},
       {{"ale", 2}, {"lale", 2}, {"llab", 1}, {"half", 2}, {"lhalf", 2}, {"ro", 1}, {"co", 1}, {"prim", 1}, {"latch", 1}}},
      {"a virtual IO LUT after the first is left out", 4, {{'L', 2, 0, 0}, {'V', 2, 0, 2}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}})},
      {"a Zelo register is left out", 4, {{'L', 2, 0, 0}, {'Z', 0, 0, 1}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"co", 1}})},
      {"six fragments: both registers of a half", 6, {{'L', 4, 0, 0}, {'F', 0, 0, 1}, {'F', 0, 0, 2}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"cwr", 1}, {"prim", 1}, {"sec", 1}})},
      {"six fragments: second register of the bottom half", 6, {{'L', 4, 0, 3}, {'F', 0, 0, 5}},
       with(one_logic_ale, {{"half", 1}, {"lhalf", 1}, {"cwr", 1}, {"prim", 1}})},
      {"six fragments: one ALE per six sub-locations", 6, {{'L', 2, 0, 0}, {'L', 2, 0, 3}, {'L', 2, 0, 6}},
       {{"ale", 2}, {"lale", 2}, {"llab", 1}, {"half", 3}, {"lhalf", 3}, {"co", 3}}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // The ALE size comes from the current device, so the device must be in place before the design
    // is built and counted, and it has to stay until the count is done.
    platform::SCOPED_CURRENT_DEVICE device(device_of(row.fragments_per_ale, 10));
    const DESIGN d(row.puts);
    EXPECT_EQ(counts_of(d.count()), row.expected);
  }
}

TEST_F(CutRptAleCount, FaultsAndEmptyNetlists) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  // A placement read from a file may put an atom where its ALE has no room for it: the atom is
  // reported and left out, the rest is counted.
  struct MISPLACED {
    // Each row lists the correctly placed atom first and the misplaced one second, because the
    // check below looks for the name of atoms[1] in the message. Keep that order in new rows.
    const char* what;
    std::vector<PUT> puts;
    COUNTS expected;
  };
  const COUNTS one_lut = {{"ale", 1}, {"lale", 1}, {"llab", 1}, {"half", 1}, {"lhalf", 1}, {"co", 1}};
  // The expected counts are those of the good LUT alone. In the second row the register sorts
  // before the LUT, at sub-location 0 against 2, so a misplaced atom that comes first must not
  // spoil the count of its ALE either.
  const MISPLACED misplaced[] = {
      {"a LUT register at a register position", {{'L', 2, 0, 0}, {'U', 0, 0, 1}}, one_lut},
      {"a register at the top LUT position",
       {{'L', 2, 0, 2}, {'F', 0, 0, 0}},
       {{"ale", 1}, {"lale", 1}, {"llab", 1}, {"half", 1}, {"lhalf", 1}, {"co", 1}}},
      {"a logic module at the bottom LUT position", {{'L', 2, 0, 0}, {'G', 0, 0, 2}}, one_lut},
      {"a LUT at a register position", {{'L', 2, 0, 0}, {'L', 2, 0, 1}}, one_lut},
  };
  for (const MISPLACED& row : misplaced) {
    SCOPED_TRACE(row.what);
    const DESIGN d(row.puts);
    // Opened after the design is built, so the messages it holds come from the count and not from
    // setting up the netlist.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(counts_of(d.count()), row.expected);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    // Exactly one error per misplaced atom. This has to be an ASSERT, since the lines below call
    // front(), which is undefined on an empty vector.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("\"" + d.atoms[1]->get_name() + "\""), std::string::npos) << errors.front();
    EXPECT_NE(errors.front().find("the ALE count leaves it out"), std::string::npos) << errors.front();
  }
  // ALEs the made-up packing never builds are counted as they stand.
  struct SHAPE {
    const char* what;
    std::vector<PUT> puts;
    COUNTS expected;
  };
  // The first row puts a logic module and a LUT at one place: the module is still counted under
  // "lm", but the half-ALE is classed by the LUT as comb-only. In the last row the two atoms at
  // sub-location 2 share one half-ALE, which is counted once.
  const SHAPE shapes[] = {
      {"a LUT beside a logic module",
       {{'G', 0, 0, 0}, {'L', 2, 0, 0}},
       {{"ale", 1}, {"lale", 1}, {"llab", 1}, {"half", 1}, {"lhalf", 1}, {"co", 1}, {"lm", 1}}},
      {"a three-input LUT above a LUT register",
       {{'L', 3, 0, 0}, {'U', 0, 0, 2}},
       {{"ale", 1}, {"lale", 1}, {"llab", 1}, {"half", 2}, {"co", 2}}},
      {"a LUT over a LUT register's place",
       {{'U', 0, 0, 2}, {'L', 4, 0, 2}},
       {{"ale", 1}, {"lale", 1}, {"llab", 1}, {"half", 1}, {"co", 1}}},
  };
  for (const SHAPE& row : shapes) {
    SCOPED_TRACE(row.what);
    const DESIGN d(row.puts);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(counts_of(d.count()), row.expected);
    // Sets these shapes apart from the misplaced atoms above: they are unusual, but nothing is
    // left out, so no error may be reported.
    EXPECT_TRUE(capture.texts(MSG_TYPE_ERROR).empty());
  }
  // No atoms and no locations: the count must run through and leave every counter at zero.
  const DESIGN empty({});
  EXPECT_EQ(counts_of(empty.count()), COUNTS{});
  CUT_RPT_ALE_COUNT c;
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { c.update_ale_counts_from_placement(nullptr, empty.table, DEV_FAMILY_DRAVON, nullptr); }),
            "atom_netlist != NULL");
  // The family is checked even though the netlist is empty, so a wrong family is found without any
  // atom to trip over. The expected text lists the accepted families and changes with that list.
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { c.update_ale_counts_from_placement(empty.n.get(), empty.table, DEV_FAMILY_ARDEN, nullptr); }),
            "base_family == DEV_FAMILY_PELGAR || base_family == DEV_FAMILY_HALVRIN || base_family == DEV_FAMILY_DRAVON || "
            "base_family == DEV_FAMILY_TAVIK10GX || base_family == DEV_FAMILY_YULDRIN");
  // Without a table nothing is counted.
  c.update_ale_counts_from_placement(empty.n.get(), nullptr, DEV_FAMILY_PELGAR, nullptr);
  // The same object also went through the two refused calls above, so nothing may be left in it
  // from those either.
  EXPECT_EQ(counts_of(c), COUNTS{});
}

TEST_F(CutRptAleCount, SorterOrdersByLocationAndKeepsTies) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  // Keys compare unsigned: block -1 sorts after block 2.
  const DESIGN d({{'L', 2, 2, 1}, {'L', 2, -1, 0}, {'L', 2, 2, 0}, {'L', 3, 2, 1}, {'L', 2, 0, 7}});
  // Locations here are (2,1), (-1,0), (2,0), (2,1) and (0,7) for atoms 0 to 4. Block 0 comes
  // first, then block 2 by sub-location, and -1 turns into the largest unsigned value and goes
  // last, giving 4, 2, 0, 3, 1.
  const CUT_ALE_COUNT_ATOM_SORTER sorter(d.table);
  std::vector<const CDB_ATOM_NODE*> sorted(d.atoms.begin(), d.atoms.end());
  // Atoms 0 and 3 share a location, so the sorter alone does not order them; a stable sort keeps
  // them as given. This matters to the count, where the later of two LUTs at one place decides the
  // size class.
  std::stable_sort(sorted.begin(), sorted.end(), sorter);
  const std::vector<const CDB_ATOM_NODE*> expected = {d.atoms[4], d.atoms[2], d.atoms[0], d.atoms[3], d.atoms[1]};
  EXPECT_EQ(sorted, expected);
  // Both directions must be false. If each atom came before the other, the comparison would not be
  // a strict weak ordering, which the standard sorts require.
  EXPECT_FALSE(sorter(d.atoms[0], d.atoms[3]));  // one location: neither comes first
  EXPECT_FALSE(sorter(d.atoms[3], d.atoms[0]));
  // The netlist's driver was never given a location, and the sorter treats an atom without one as
  // an internal error instead of sorting it to some default place.
  EXPECT_EQ(platform::test::internal_error_text([&] { sorter(d.n.driver, d.atoms[0]); }),
            "m_data->get_location_of_atom_for_reporting(a, cluster1, sub1)");
  EXPECT_EQ(platform::test::internal_error_text([&] { CUT_ALE_COUNT_ATOM_SORTER(nullptr)(d.atoms[0], d.atoms[1]); }),
            "m_data");
}

TEST_F(CutRptAleCount, CountsOverAMadeUpPacking) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  NETLIST n;
  CDB_ATOM_NODE* a = n.lut("a", 3);
  // Fed by LUT a, so the packing puts the two into one half-ALE, at sub-locations 0 and 1.
  n.reg("fa", "LAB", a);
  CDB_ATOM_NODE* c = n.lut("c", 2);
  n.reg("fc", "LUT_FF", c);  // a cluster of its own, at position 1: allowed in a made-up packing
  CDB_ATOM_NODE* six = n.lut("six", 6);
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  // Locations come from the table's own packing here and not from a list, so the test covers
  // packing and counting together: a change to either one can alter the figures below.
  table.generate_fake_locations_for_estimation(false);
  CUT_RPT_ALE_COUNT counts;
  counts.update_ale_counts_from_placement(n.get(), &table, DEV_FAMILY_DRAVON, nullptr);
  (void)six;
  // LAB 0: a/fa (0, 1), c (2), six (4: a new ALE, lonely); LAB of fc: a register alone.
  const COUNTS expected = {{"ale", 3}, {"lale", 3}, {"llab", 2},  {"half", 4},  {"lhalf", 4},
                           {"cwr", 1}, {"co", 2},   {"ro", 1},    {"prim", 2}, {"lonely", 1}};
  // The four half-ALEs are a with fa ("cwr"), c and six ("co") and fc ("ro"). The three ALEs are
  // the two in LAB 0, at sub-locations 0 to 3 and from 4 on, plus the one in fc's LAB. Both
  // registers count as primary.
  EXPECT_EQ(counts_of(counts), expected);
}

// Registers the block model shows wired through at power-up join the bypassed registers of the
// netlist: only the two register block kinds with that power-up value, and only while the switch
// is on.
TEST_F(CutRptAleCount, BypassedRegistersOfTheBlockModel) {
  // Five instances of which two count: the first two have a register kind and the wired power-up
  // value. The third has another value, the fourth has none, and the last has the value but is a
  // LAB, not a register.
  const std::string wired_through =
      "\"block_model\": {\"instances\": [[\"cw_la_le_reg_ble\", 0, {\"powermode_dc\": \"POWERUP_DC_WIRE\"}], "
      "[\"cw_la_le_reg_ble2\", 1, {\"powermode_dc\": \"POWERUP_DC_WIRE\"}], "
      "[\"cw_la_le_reg_ble\", 1, {\"powermode_dc\": \"OTHER\"}], [\"cw_la_le_reg_ble2\", 0], "
      "[\"la_lab\", 0, {\"powermode_dc\": \"POWERUP_DC_WIRE\"}]]},\n";
  // Near misses only: the right value on the wrong kind, a register with a similar but different
  // value, and a register without the setting.
  const std::string none_wired_through =
      "\"block_model\": {\"instances\": [[\"la_lab\", 0, {\"powermode_dc\": \"POWERUP_DC_WIRE\"}], "
      "[\"cw_la_le_reg_ble\", 1, {\"powermode_dc\": \"POWERUP_DC\"}], [\"cw_la_le_reg_ble2\", 0]]},\n";
  const std::vector<PUT> plain = {{'L', 2, 0, 0}};
  const std::vector<PUT> one_bypassed = {{'L', 2, 0, 0}, {'B', 0, 0, 1}};
  struct ROW {
    const char* what;
    std::string sections;
    std::vector<PUT> puts;
    const char* update_switch;  // null: unset (on)
    int bypassed;
  };
  // The two sources add up: two wired-through registers and one disabled register of the netlist
  // give 3. With the switch off only the block model's share disappears, leaving 1.
  const ROW rows[] = {
      {"two wired-through registers", wired_through, plain, nullptr, 2},
      {"the switch off", wired_through, plain, "off", 0},
      {"the switch on", wired_through, plain, "on", 2},
      {"added to a bypassed register of the netlist", wired_through, one_bypassed, nullptr, 3},
      {"the switch off keeps the netlist's", wired_through, one_bypassed, "off", 1},
      {"a block model without such instances", none_wired_through, one_bypassed, nullptr, 1},
      {"no block model", "", plain, nullptr, 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10, {{1, 1, 0}, {2, 1, 0}}, row.sections));
    // Checks that a device was really made from the text with the extra section; without one the
    // rows that expect 0 could pass for the wrong reason.
    ASSERT_NE(device.get(), nullptr);
    // Set before the count, which has to see it; a null entry leaves the switch alone to test its
    // default.
    if (row.update_switch != nullptr) platform::cfg_set_override("cut_update_bypassed_reg_count", row.update_switch);
    const DESIGN d(row.puts);
    const CUT_RPT_ALE_COUNT counts = d.count();
    // Cleared before the checks, so the next row starts from the unset switch. The rows with null
    // depend on this.
    platform::cfg_clear_override("cut_update_bypassed_reg_count");
    EXPECT_EQ(counts.get_bypass_reg_count(), row.bypassed);
    // A bypassed register takes no place in its ALE.
    EXPECT_EQ(counts.get_half_ale_count(), 1);
    EXPECT_EQ(counts.get_primary_reg_count(), 0);
  }
}

// After a compile that ended in a no-fit (status 3 without 4), the logic LAB count is raised to the
// greedy estimate's when the name space's chip holds the counted netlist (same edit cookie and
// size) and the counted LABs fall short of the device's.
TEST_F(CutRptAleCount, NoFitRaisesTheLogicLabCountToTheGreedyEstimate) {
  // Says what the name space's chip entry holds: the counted netlist itself, nothing, a netlist
  // with another edit cookie, or one with the same cookie but another size. The last two each
  // break just one half of the match.
  enum class CHIP { COUNTED, NO_NETLIST, OTHER_COOKIE, OTHER_SIZE };
  struct ROW {
    const char* what;
    std::vector<int> statuses;
    int device_labs;
    int greedy_labs;
    CHIP chip;
    bool memory_lab;  // a third LAB, of LUTRAM
    int logic_labs;
  };
  // The design: two logic LABs.
  const ROW rows[] = {
      {"no-fit", {3}, 10, 5, CHIP::COUNTED, false, 5},
      {"placed after all", {3, 4}, 10, 5, CHIP::COUNTED, false, 2},
      {"only placed", {4}, 10, 5, CHIP::COUNTED, false, 2},
      {"no status", {}, 10, 5, CHIP::COUNTED, false, 2},
      {"other statuses", {2, 5}, 10, 5, CHIP::COUNTED, false, 2},
      {"greedy count one above", {3}, 10, 3, CHIP::COUNTED, false, 3},
      {"greedy count equal", {3}, 10, 2, CHIP::COUNTED, false, 2},
      {"greedy count below", {3}, 10, 1, CHIP::COUNTED, false, 2},
      {"greedy count unset", {3}, 10, -1, CHIP::COUNTED, false, 2},
      {"counted LABs one below the device", {3}, 3, 5, CHIP::COUNTED, false, 5},
      {"counted LABs fill the device", {3}, 2, 5, CHIP::COUNTED, false, 2},
      {"a memory LAB fills the device", {3}, 3, 5, CHIP::COUNTED, true, 2},
      {"a memory LAB, one LAB left", {3}, 4, 5, CHIP::COUNTED, true, 5},
      {"the chip holds no netlist", {3}, 10, 5, CHIP::NO_NETLIST, false, 2},
      {"the chip's netlist was edited since", {3}, 10, 5, CHIP::OTHER_COOKIE, false, 2},
      {"the chip's netlist has another size", {3}, 10, 5, CHIP::OTHER_SIZE, false, 2},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // The LAB count of the device is the limit for the raise. Two logic LABs on a device of 3 are
    // raised to 5, but with a memory LAB the total is 3, no longer below 3, and the count stays at
    // 2.
    const std::string elements =
        "\"elements\": [{\"element\": \"LAB\", \"int\": {\"COUNT\": " + std::to_string(row.device_labs) + "}}],\n";
    platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10, {}, elements));
    ASSERT_NE(device.get(), nullptr);
    // Two clusters give two logic LABs, the count before any raise. The optional LUTRAM goes into
    // a third cluster, so it adds a memory LAB without touching the logic ones.
    std::vector<PUT> puts = {{'L', 2, 0, 0}, {'L', 3, 1, 0}};
    if (row.memory_lab) puts.push_back({'M', 3, 2, 0});
    DESIGN d(puts);
    platform::test::SCOPED_TEMP_DIR dir{"cut_rpt_nofit"};
    // The project file has to exist on disk before CMP_FACADE::open is called on its directory.
    ASSERT_TRUE(platform::kpf_write_project_file(dir.path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
    std::string error;
    std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir.dir().string(), "chip", "", &error);
    ASSERT_TRUE(facade) << error;
    // Declared after the facade and so destroyed before it: the root must not outlive the facade
    // attached to it.
    const platform::SCOPED_DESIGN_ROOT root;
    ASSERT_TRUE(KHD_ROOT::get().attach_facade(facade.get()));
    std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create("chip");
    HDB_NAMESPACE* ns = state->get_hdb();
    for (int status : row.statuses) ns->set_compile_status(status);
    switch (row.chip) {
      // The chip entry takes over the design's netlist, and the count below is still called with
      // that same netlist, so cookie and size agree by construction.
      case CHIP::COUNTED: state->get_chip_entry()->set_atom_netlist(d.n.b.release()); break;
      case CHIP::NO_NETLIST: break;
      case CHIP::OTHER_COOKIE: {
        // The same atoms, one connection further on.
        DESIGN twin(puts);
        // Two designs built from the same puts have to start with equal cookies; otherwise the one
        // extra connection below would not be what sets them apart.
        ASSERT_EQ(twin.n.get()->get_cookie(), d.n.get()->get_cookie());
        // Moves the twin's edit cookie on by one while its atoms stay the same, so size matches
        // and the cookie alone differs.
        twin.n.b.netlist().count_connections(1);
        state->get_chip_entry()->set_atom_netlist(twin.n.b.release());
        break;
      }
      case CHIP::OTHER_SIZE: {
        // One atom more, its edit cookie brought level with the counted netlist's.
        NETLIST other;
        // The loop runs to i <= puts.size(), one LUT more than the design has placed atoms; that
        // extra atom makes the size differ.
        for (size_t i = 0; i <= puts.size(); ++i) other.lut("x" + std::to_string(i), 1);
        // Counting connections can only move the cookie forward, so this netlist must start behind
        // the design's for the difference passed below to be positive.
        ASSERT_LT(other.get()->get_cookie(), d.n.get()->get_cookie());
        other.b.netlist().count_connections(d.n.get()->get_cookie() - other.get()->get_cookie());
        ASSERT_EQ(other.get()->get_cookie(), d.n.get()->get_cookie());
        // With equal cookies, a size that happened to be equal too would make this a matching
        // netlist and the row would test nothing.
        ASSERT_NE(other.get()->size(CDB_TRAVERSE::FLATTEN), d.n.get()->size(CDB_TRAVERSE::FLATTEN));
        state->get_chip_entry()->set_atom_netlist(other.b.release());
        break;
      }
    }
    // The name space counts on being held by an open design, as the last case of this test shows.
    // Moving the unique_ptr hands over ownership without moving the state, so ns keeps pointing at
    // the same object.
    KHD_ROOT::get().open_design("")->set_current_state(std::move(state));
    // A row with -1 makes no call and leaves the greedy figures at their initial state, which must
    // not raise the count.
    if (row.greedy_labs >= 0) cut_rpt_greedy_stats.set_post_greedy_ale_stats(row.greedy_labs, 0);
    CUT_RPT_ALE_COUNT counts;
    counts.update_ale_counts_from_placement(d.n.get(), d.table, DEV_FAMILY_DRAVON, ns);
    EXPECT_EQ(counts.get_logic_lab_count(), row.logic_labs);
    EXPECT_EQ(counts.get_memory_lab_count(), row.memory_lab ? 1 : 0);
    EXPECT_EQ(counts.get_ale_count(), row.memory_lab ? 3 : 2) << "only the LAB count changes";
    // The greedy figures are global. Without this reset the row with no estimate would see those
    // of the row before it, and so would later tests.
    cut_rpt_greedy_stats = CUT_RPT_GREEDY_STATS();
    KHD_ROOT::get().detach();
  }

  // A no-fit name space that no design holds has no database entries.
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  const DESIGN d({{'L', 2, 0, 0}});
  HDB_NAME_MGR names;
  HDB_NAMESPACE* loose = names.create_namespace("chip");
  // Status 3 without 4 makes this a no-fit, which is what sends the count looking for the chip;
  // the internal error then comes from the missing database entries.
  loose->set_compile_status(3);
  CUT_RPT_ALE_COUNT counts;
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { counts.update_ale_counts_from_placement(d.n.get(), d.table, DEV_FAMILY_DRAVON, loose); }),
            "db_entries != 0");
}

TEST_F(CutRptAleCount, OveruseFiguresOfAVariantDevice) {
  NETLIST n;
  std::vector<CUT_RPT_BLOCK_LOCATION_FROM_VPR> blocks;
  // Even sub-locations put each LUT at a LUT position, with four fragments 0, 2, 4 and so on, so
  // no two share a half-ALE and 500 LUTs make 500 half-ALEs.
  for (int i = 0; i < 500; ++i) blocks.push_back({id(n.lut("l" + std::to_string(i), 2)), i / 40, (i % 40) * 2});
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  table.store_locations_from_vpr(static_cast<int>(blocks.size()), blocks.data());
  // Start at -1 so that the zeros expected after a refused call show that both figures were
  // written and not merely left alone.
  int used = -1, available = -1;
  {
    platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));  // no base device: no figures
    CUT_RPT_ALE_COUNT counts;
    counts.update_ale_counts_from_placement(n.get(), &table, DEV_FAMILY_DRAVON, nullptr);
    EXPECT_FALSE(counts.count_placement_logic_overuse(&used, &available));
    EXPECT_EQ(used, 0);
    EXPECT_EQ(available, 0);
  }
  platform::SCOPED_CURRENT_DEVICE device(1501);  // a part of a device that has a base device
  ASSERT_NE(device.get(), nullptr);
  CUT_RPT_ALE_COUNT counts;
  counts.update_ale_counts_from_placement(n.get(), &table, DEV_FAMILY_DRAVON, nullptr);
  ASSERT_EQ(counts.get_comb_only_half_ale_count(), 500);
  const int labs = CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB);
  const int ales_per_lab = CUT_RPT_ALE_UTIL(true).get_ale_arch_info().ales_per_lab;
  EXPECT_TRUE(counts.count_placement_logic_overuse(&used, &available));
  EXPECT_EQ(used, 500);
  // Both figures are in half-ALEs: each LAB offers its ALEs twice over, and the 500 used are the
  // comb-only half-ALEs counted above.
  EXPECT_EQ(available, ales_per_lab * labs * 2);
  platform::cfg_set_override("cut_rpt_fake_overuse", "on");
  EXPECT_TRUE(counts.count_placement_logic_overuse(&used, &available));
  EXPECT_EQ(available, 0);
  // Both switches are on at this point, and the result is false: disabling the figures wins over
  // faking an overuse.
  platform::cfg_set_override("cut_rpt_disable_overuse_fix", "on");
  EXPECT_FALSE(counts.count_placement_logic_overuse(&used, &available));
  platform::cfg_clear_override("cut_rpt_fake_overuse");
  platform::cfg_clear_override("cut_rpt_disable_overuse_fix");
}

TEST_F(CutRptAleUtil, GeometryOfTheCurrentDevice) {
  struct ROW {
    int fragments_per_ale, ales_per_lab;  // -1: no datum; fragments 0: no device
    bool use_defaults;
    int f, h, ales, half_ales;
  };
  // Half-ALEs per LAB follow from the other figures: 8 ALEs of 6 fragments in halves of 3 give 16.
  // An ALE of 2 fragments is a single half, so 12 ALEs give 12, not 24. Missing data fall back one
  // by one to 4 fragments and 10 ALEs, and no device without defaults gives all zeros.
  const ROW rows[] = {
      {4, 10, true, 4, 2, 10, 20}, {6, 8, false, 6, 3, 8, 16},  {2, 12, true, 2, 2, 12, 12},
      {0, 0, true, 4, 2, 10, 20},  {0, 0, false, 0, 0, 0, 0},   {6, -1, true, 6, 3, 10, 20},
      {-1, 5, true, 4, 2, 5, 10},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fragments_per_ale << " " << row.ales_per_lab << " " << row.use_defaults);
    // Optional because the scope object is built differently in the two branches: without
    // arguments for no device at all, or from a device made to the row's figures. It must live
    // until the geometry has been read.
    std::optional<platform::SCOPED_CURRENT_DEVICE> device;
    if (row.fragments_per_ale == 0) device.emplace();
    else device.emplace(device_of(row.fragments_per_ale, row.ales_per_lab));
    const CUT_RPT_ALE_ARCH_INFO arch = CUT_RPT_ALE_UTIL(row.use_defaults).get_ale_arch_info();
    EXPECT_EQ(arch.fragments_per_ale, row.f);
    EXPECT_EQ(arch.fragments_per_half_ale, row.h);
    EXPECT_EQ(arch.ales_per_lab, row.ales);
    EXPECT_EQ(arch.half_ales_per_lab, row.half_ales);
  }
  // Without the datum and without defaults the utility has no geometry (a device file giving another
  // count than 2, 4 or 6 is refused where it is read).
  {
    // A device that lacks the fragment count is an internal error when defaults are off, unlike
    // the row above with no device at all, which quietly yields zeros.
    platform::SCOPED_CURRENT_DEVICE device(device_of(-1, 10));
    EXPECT_EQ(platform::test::internal_error_text([&] { CUT_RPT_ALE_UTIL util(false); }),
              "m_ale_arch_info.fragments_per_ale == 2 || m_ale_arch_info.fragments_per_ale == 4 || "
              "m_ale_arch_info.fragments_per_ale == 6");
  }
}

TEST_F(CutRptAleUtil, AleKeysFromPlacementAndFromLocations) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10, {{3, 17, 5}}));
  NETLIST n;
  CDB_ATOM_NODE* placed = n.lut("placed", 2);
  CDB_ATOM_NODE* unplaced = n.lut("unplaced", 2);
  // Index 0 names the device's one block, which lies at x 3, y 17 and sub-location 5.
  placed->set_location(DEV_ELEMENT_LAB, 0);
  const CUT_RPT_ALE_UTIL util(true);
  uint64_t key = 0;
  int sub = -1;
  ASSERT_TRUE(util.get_ale_key_from_placement(placed, key, sub));
  EXPECT_EQ(sub, 5);
  // The key packs x, y and the ALE number within the LAB: 3 << 12 | 17 is 12305, shifted by 8 is
  // 3150080, and sub-location 5 with four fragments per ALE is ALE 1, giving 3150081.
  EXPECT_EQ(key, ((uint64_t{3} << 12 | 17) << 8) | 1);
  EXPECT_FALSE(util.get_ale_key_from_placement(unplaced, key, sub));
  CDB_ATOM_NODE* off_die = n.lut("off_die", 2);
  off_die->set_location(DEV_ELEMENT_LAB, 7);  // a location index that names no block of the die
  // A recognizable value in both outputs lets the checks below show that a failed lookup leaves
  // the caller's variables untouched.
  key = 42;
  sub = 42;
  EXPECT_FALSE(util.get_ale_key_from_placement(off_die, key, sub));
  EXPECT_EQ(key, 42u);
  EXPECT_EQ(sub, 42);
  EXPECT_EQ(platform::test::internal_error_text([&] { util.get_ale_key_from_placement(nullptr, key, sub); }),
            "atom != NULL");

  // Gives the atom a second location that differs from its placement, so the key below shows that
  // the table was used and not the placement.
  const CUT_RPT_BLOCK_LOCATION_FROM_VPR blocks[] = {{id(placed), 5, 9}};
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  table.store_locations_from_vpr(1, blocks);
  ASSERT_TRUE(util.get_ale_key_from_atom_locations(placed, &table, key, sub));
  EXPECT_EQ(sub, 9);
  // The cluster number takes the bits above 20, where the other key has x, and sub-location 9
  // falls in ALE 9 / 4 = 2, so the key is 5242882.
  EXPECT_EQ(key, (uint64_t{5} << 20) | 2);
  // The table was filled with one entry, so this atom has no location there and the lookup reports
  // failure without an internal error.
  EXPECT_FALSE(util.get_ale_key_from_atom_locations(unplaced, &table, key, sub));
}

TEST_F(CutRptAleUtil, FragmentPositionsAndLutClasses) {
  struct ROW {
    int fragments_per_ale;
    char kind;
    int inputs;
    int sub;
    int position, lut_type;
  };
  // Positions use one numbering for all ALE sizes, with the bottom half starting at 3. With four
  // fragments sub-location 7 is fragment 3 of its ALE, the bottom register, and gets position 4;
  // with six, 11 is fragment 5 and stays 5. LUT classes for 6, 5, 4 and 3 inputs are 1, 2, 4 and
  // 6, arithmetic LUTs of 5, 4 and 3 inputs are 3, 5 and 7, and atoms that are not LUTs get 8.
  const ROW rows[] = {
      {4, 'L', 2, 0, 0, 6}, {4, 'L', 3, 1, 1, 6}, {4, 'L', 4, 2, 3, 4}, {4, 'L', 5, 3, 4, 2},
      {4, 'L', 6, 6, 3, 1}, {4, 'A', 3, 4, 0, 7}, {4, 'A', 4, 5, 1, 5}, {4, 'A', 5, 7, 4, 3},
      {6, 'L', 2, 7, 1, 6}, {6, 'L', 6, 5, 5, 1}, {6, 'F', 0, 11, 5, 8}, {6, 'M', 3, 2, 2, 8},
      // An ALE of two fragments is one half: its LUT, then its register.
      {2, 'L', 2, 0, 0, 6}, {2, 'F', 0, 1, 1, 8}, {2, 'L', 4, 4, 0, 4}, {2, 'F', 0, 5, 1, 8},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fragments_per_ale << row.kind << row.inputs << " at " << row.sub);
    platform::SCOPED_CURRENT_DEVICE device(device_of(row.fragments_per_ale, 10));
    // The sub-location is passed to the call by itself, so rows may pair a LUT with a register
    // position; the position depends on the number alone and the class on the atom alone.
    const DESIGN d({{row.kind, row.inputs, 0, row.sub}});
    int position = -1, lut_type = -1;
    CUT_RPT_ALE_UTIL(true).get_fragment_position_and_lut_type(d.atoms[0], row.sub, position, lut_type);
    EXPECT_EQ(position, row.position);
    EXPECT_EQ(lut_type, row.lut_type);
  }
  {
    // LUTs of 0, 1, 7 and 8 data inputs, beyond the fixture's 1 to 6: 3 or fewer inputs are class 6,
    // 7 and 8 inputs class 0.
    platform::SCOPED_CURRENT_DEVICE four(device_of(4, 10));
    struct WIDE {
      int inputs;
      int lut_type;
    };
    const WIDE wide[] = {{0, 6}, {1, 6}, {7, 0}, {8, 0}};
    for (const WIDE& w : wide) {
      SCOPED_TRACE(testing::Message() << w.inputs << " inputs");
      NETLIST n;
      std::vector<CDB_IPORT_SLOT> in;
      // Built by hand, with one data port per input counted up from DB_DATA_A, since the fixture's
      // helper stops at six inputs.
      for (int k = 0; k < w.inputs; ++k) in.push_back({static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + k), 0});
      CDB_ATOM_NODE* lut = n.b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "w", in, {{DB_COMB_OUT, 0}});
      for (int k = 0; k < w.inputs; ++k) n.b.wire(n.driver, DB_REG_OUT, lut, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + k));
      int position = -1, lut_type = -1;
      CUT_RPT_ALE_UTIL(true).get_fragment_position_and_lut_type(lut, 1, position, lut_type);
      EXPECT_EQ(position, 1);
      EXPECT_EQ(lut_type, w.lut_type);
    }
  }
  platform::SCOPED_CURRENT_DEVICE device(device_of(2, 10));
  const DESIGN d({{'L', 2, 0, 0}});
  int position = 0, lut_type = 0;
  {
    // A utility without a geometry (no device, no defaults) has no positions.
    platform::SCOPED_CURRENT_DEVICE none;
    // The inner scope replaces the outer device for this block, so the utility finds no device and
    // reads zero fragments. Construction succeeds, and the error comes from asking for a position.
    EXPECT_EQ(platform::test::internal_error_text(
                  [&] { CUT_RPT_ALE_UTIL(false).get_fragment_position_and_lut_type(d.atoms[0], 0, position, lut_type); }),
              "frags_per_ale == 2 || frags_per_ale == 4 || frags_per_ale == 6");
  }
  platform::SCOPED_CURRENT_DEVICE four(device_of(4, 10));
  // A negative sub-location is refused up front, since dividing it into ALE and fragment would
  // give no valid position.
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { CUT_RPT_ALE_UTIL(true).get_fragment_position_and_lut_type(d.atoms[0], -1, position, lut_type); }),
            "sublocation >=0");
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { CUT_RPT_ALE_UTIL(true).get_fragment_position_and_lut_type(nullptr, 0, position, lut_type); }),
            "atom!=NULL");
}

}  // namespace
