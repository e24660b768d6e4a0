// The benchmarks' realistic netlist: its cell mix and names look like a synthesized design's, and
// the snapshot file it writes is one the reader loads and the writer reproduces byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>

#include "bench/netlist_gen.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::bench::REALISTIC_MIX;
using platform::bench::REALISTIC_SHAPE;

TEST(RealisticNetlist, CellMixAndNamesLookSynthesized) {
  REALISTIC_MIX mix;
  const auto netlist = platform::bench::make_realistic_netlist({.atoms = 40'000, .seed = 3}, &mix);
  std::string problem;
  ASSERT_TRUE(netlist->verify(&problem)) << problem;
  EXPECT_EQ(netlist->raw_nodes().size(), mix.atoms);
  EXPECT_GE(mix.atoms, 40'000u);
  EXPECT_LT(mix.atoms, 40'000u + 64) << "stops within a carry chain of the size asked for";
  EXPECT_EQ(mix.atoms, mix.luts + mix.ffs + mix.carry + 2 * mix.pins);

  const double atoms = static_cast<double>(mix.atoms);
  EXPECT_NEAR(mix.luts / atoms, 0.78, 0.04);
  EXPECT_NEAR(mix.ffs / atoms, 0.14, 0.03);
  EXPECT_NEAR(mix.carry / atoms, 0.07, 0.025);
  EXPECT_GE(mix.pins, 64u);
  EXPECT_LE(mix.pins, 400u);

  EXPECT_EQ(std::accumulate(mix.lut_width.begin(), mix.lut_width.end(), uint64_t{0}), mix.luts);
  for (unsigned width = 1; width <= 6; ++width) EXPECT_GT(mix.lut_width[width], 0u) << width << " inputs";
  EXPECT_GT(mix.lut_width[4] + mix.lut_width[5] + mix.lut_width[6], mix.luts * 7 / 10) << "mostly 4 to 6 inputs";
  for (size_t kind = 0; kind < mix.ff_kind.size(); ++kind) EXPECT_GT(mix.ff_kind[kind], 0u) << "register kind " << kind;

  EXPECT_GT(mix.name_bytes / mix.atoms, 60u) << "names as long as synthesis writes them";
  EXPECT_GT(mix.escaped_names, mix.atoms / 10);
  EXPECT_GT(mix.generated_names, mix.atoms / 10);

  // Every LUT and carry cell has its mask; the clock net reaches many registers.
  uint64_t masked = 0;
  unsigned widest_fanout = 0;
  for (const CDB_ATOM_NODE* atom : netlist->raw_nodes()) {
    if (atom->get_attrs() != nullptr) ++masked;
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      widest_fanout = std::max(widest_fanout, atom->oterm_slot(slot)->fanout_count());
    }
  }
  EXPECT_EQ(masked, mix.luts + mix.carry);
  EXPECT_GT(widest_fanout, mix.ffs / 2);
}

// Names as a synthesis tool writes a flattened design: no "|", about 1.3 names an atom of about 50
// bytes, instance prefixes shared by thousands of atoms, tool-made parts, escaped identifiers.
TEST(RealisticNetlist, SynthesizedNamesLookFlattened) {
  REALISTIC_MIX mix;
  const auto netlist =
      platform::bench::make_realistic_netlist({.atoms = 40'000, .seed = 3, .synthesized_names = true}, &mix);
  std::string problem;
  ASSERT_TRUE(netlist->verify(&problem)) << problem;
  const double atoms = static_cast<double>(mix.atoms);
  EXPECT_NEAR(mix.luts / atoms, 0.78, 0.04) << "the cells of the netlist with paths";
  EXPECT_NEAR(mix.names / atoms, 1.3, 0.1);
  EXPECT_NEAR(static_cast<double>(mix.name_bytes) / static_cast<double>(mix.names), 50, 8);
  EXPECT_GT(mix.escaped_names, mix.names / 5);
  EXPECT_GT(mix.generated_names, mix.names / 2);

  // The instance prefix of a name: up to the last "." before its first tool-made part.
  std::map<std::string, uint64_t> atoms_by_prefix;
  uint64_t names = 0, bars = 0;
  auto count = [&](const std::string& name) {
    if (name.empty()) return;
    ++names;
    bars += name.find('|') != std::string::npos;
    if (!name.starts_with("$flat")) return;  // pins
    const size_t tool = name.find('$', 1);
    ++atoms_by_prefix[name.substr(0, name.rfind('.', tool) + 1)];
  };
  for (const CDB_ATOM_NODE* atom : netlist->raw_nodes()) {
    count(atom->get_name().str());
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) count(atom->oterm_slot(slot)->get_name().str());
  }
  EXPECT_EQ(names, mix.names);
  EXPECT_EQ(bars, 0u);
  uint64_t in_large = 0;  // names under prefixes that a thousand names or more share
  for (const auto& [prefix, n] : atoms_by_prefix) in_large += n >= 1000 ? n : 0;
  EXPECT_GT(in_large, names / 2) << atoms_by_prefix.size() << " prefixes";
}

TEST(RealisticNetlist, SameSeedSameNetlistOtherSeedOther) {
  const auto a = platform::bench::make_realistic_netlist({.atoms = 5'000, .seed = 7});
  const auto b = platform::bench::make_realistic_netlist({.atoms = 5'000, .seed = 7});
  const auto c = platform::bench::make_realistic_netlist({.atoms = 5'000, .seed = 8});
  EXPECT_EQ(platform::cdb_netlist_to_json(*a), platform::cdb_netlist_to_json(*b));
  EXPECT_NE(platform::cdb_netlist_to_json(*a), platform::cdb_netlist_to_json(*c));
}

TEST(RealisticNetlist, SynthesizedNamesLoadAndSaveToTheSameBytes) {
  const auto netlist =
      platform::bench::make_realistic_netlist({.atoms = 20'000, .seed = 2, .synthesized_names = true});
  const std::string text = platform::cdb_netlist_to_json(*netlist);
  EXPECT_NE(text.find("$flat\\\\"), std::string::npos);
  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "flat.json", &loaded, &error)) << error;
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
}

TEST(RealisticNetlist, SnapshotFileLoadsAndSavesToTheSameBytes) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_gen");
  const std::string path = temp.path("design.knl.json");
  REALISTIC_MIX mix;
  std::string error;
  ASSERT_TRUE(platform::bench::write_realistic_snapshot({.atoms = 20'000, .seed = 1}, path, &error, &mix)) << error;

  std::string text;
  ASSERT_TRUE(platform::read_file_text(path, &text));
  // Escaped identifiers reach the file as JSON escapes; hierarchy and generated names as they are.
  EXPECT_NE(text.find(":\\\\gen_"), std::string::npos);
  EXPECT_NE(text.find("|$n"), std::string::npos);
  EXPECT_NE(text.find("]~"), std::string::npos);

  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  ASSERT_TRUE(platform::cdb_read_netlist_file(path, &loaded, &error)) << error;
  EXPECT_EQ(loaded->raw_nodes().size(), mix.atoms);
  EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), text);
}

}  // namespace
