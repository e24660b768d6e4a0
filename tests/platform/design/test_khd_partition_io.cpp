// Design and partition transfer: each action's round trip gives the same netlist bytes (design import,
// block export and import, conversion to a blackbox and back), the block file's reader refuses what
// is wrong with its place, and the actions name the file and the fault when they cannot work.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/design/khd_design.h"
#include "platform/design/khd_partition_io.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::test::read_all;
using platform::test::write_all;

// The netlist text of a snapshot file (what follows its "netlist N" line).
std::string netlist_of(const std::string& kdb) {
  const std::string text = read_all(kdb);
  const size_t at = text.find("\nnetlist ");
  if (at == std::string::npos) return "";
  return text.substr(text.find('\n', at + 1) + 1);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class PartitionIo : public platform::test::TEMP_DIR_TEST {
 protected:
  void TearDown() override { DMGR_UTILITY::destroy_current_device(); }

  // Project "chip": the two-level hierarchy fixture (blackbox u1 holding blackbox u2) with instance
  // names for both and an assignment inside each, as snapshot 1.
  std::string hierarchy_project() {
    const std::string dir = path("chip");
    fs::create_directories(dir);
    EXPECT_TRUE(platform::kpf_write_project_file(dir + "/chip.kpf", {"chip", {"chip"}, "chip"}, nullptr));
    write_all(dir + "/chip.ksf",
              "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n"
              "set_instance_assignment -name PRESERVE_REGISTER ON -to u1|u2|r\n"
              "set_instance_assignment -name PRESERVE_REGISTER ON -to u1|l\n"
              "set_instance_assignment -name PRESERVE_REGISTER ON -to sink\n");
    auto state = KHD_DESIGN_STATE::create("chip");
    HDB_INSTANCE_NAME* u1 = HDB_INSTANCE_NAME::create_name(state->get_hdb()->get_rooted_at(), "u1");
    HDB_INSTANCE_NAME* u2 = HDB_INSTANCE_NAME::create_name(u1, "u2", HDB_INSTANCE_NAME_FLAG(HDB_INAME_SYNTHESIZED));
    HDB_INSTANCE_NAME::create_name(u2, "r");
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(platform::test::load_fixture("hierarchy"));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name("PG10-P128-C1");
    KHD_DESIGN design(dir, "chip");
    design.set_current_state(std::move(state));
    std::string error;
    EXPECT_TRUE(design.get_database_utils()->commit(nullptr, &error)) << error;
    return dir;
  }

  // A copy of the example project (flat: 294 placed atoms).
  std::string sampler_project() {
    const std::string dir = path("sampler");
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", dir, fs::copy_options::recursive);
    return dir;
  }
};

TEST_F(PartitionIo, ExportedDesignImportsAsTheNextSnapshotWithTheSameNetlist) {
  const std::string dir = hierarchy_project();
  const std::string exported = platform::khd_export_design_path(dir, "chip");
  fs::create_directories(fs::path(exported).parent_path());
  fs::copy_file(platform::khd_snapshot_path(dir, "chip", 1), exported);
  uint64_t id = 0;
  std::string error;
  ASSERT_TRUE(platform::khd_import_design(dir, "chip", exported, &id, &error)) << error;
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(netlist_of(platform::khd_snapshot_path(dir, "chip", 2)), netlist_of(platform::khd_snapshot_path(dir, "chip", 1)));
  // The names come along.
  EXPECT_TRUE(contains(read_all(platform::khd_snapshot_path(dir, "chip", 2)), "name 2 \"r\" 0"));

  // A file that is no snapshot is refused with its place, and nothing is committed.
  write_all(exported, "kdb_format 1\nrevision \"chip\"\nsnapshot x\n");
  EXPECT_FALSE(platform::khd_import_design(dir, "chip", exported, &id, &error));
  EXPECT_TRUE(contains(error, exported + ":3:10: bad snapshot id")) << error;
  EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, "chip", 3)));
}

// The exported design is the snapshot's bytes; a snapshot that cannot be read is not exported.
TEST_F(PartitionIo, ExportWritesTheLatestSnapshotOnlyWhenItReads) {
  const std::string dir = hierarchy_project();
  const std::string exported = platform::khd_export_design_path(dir, "chip");
  uint64_t id = 0;
  std::string error;
  ASSERT_TRUE(platform::khd_export_design(dir, "chip", exported, &id, &error)) << error;
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(read_all(exported), read_all(platform::khd_snapshot_path(dir, "chip", 1)));

  const std::string snapshot = platform::khd_snapshot_path(dir, "chip", 1);
  const std::string whole = read_all(snapshot);
  write_all(snapshot, whole.substr(0, whole.size() / 2));
  fs::remove(exported);
  EXPECT_FALSE(platform::khd_export_design(dir, "chip", exported, &id, &error));
  EXPECT_TRUE(contains(error, snapshot + ":")) << error;
  EXPECT_FALSE(fs::exists(exported));
}

// A design compiled for another part than the revision's DEVICE is refused before anything is
// committed; AUTO, or no DEVICE at all, takes any part.
TEST_F(PartitionIo, ImportRefusesADesignOfAnotherPart) {
  const std::string dir = hierarchy_project();
  const std::string exported = platform::khd_export_design_path(dir, "chip");
  fs::create_directories(fs::path(exported).parent_path());
  fs::copy_file(platform::khd_snapshot_path(dir, "chip", 1), exported);
  const std::string ksf = dir + "/chip.ksf";
  const std::string settings = read_all(ksf);
  const struct {
    const char* device;  // DEVICE line added to the settings, or none
    bool accepted;
  } cases[] = {{nullptr, true}, {"PG10-P128-C1", true}, {"pg10-p128-c1", true}, {"AUTO", true}, {"PG80-P400-I2", false}};
  uint64_t next = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device != nullptr ? c.device : "(none)");
    write_all(ksf, settings + (c.device != nullptr ? std::string("set_global_assignment -name DEVICE ") + c.device + "\n" : ""));
    uint64_t id = 0;
    std::string error;
    EXPECT_EQ(platform::khd_import_design(dir, "chip", exported, &id, &error), c.accepted) << error;
    if (c.accepted) {
      EXPECT_EQ(id, next++);
    } else {
      EXPECT_TRUE(contains(error, "compiled for part PG10-P128-C1")) << error;
      EXPECT_TRUE(contains(error, "PG80-P400-I2")) << error;
      EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, "chip", next)));
    }
  }
}

// Export then import of a block gives the same netlist bytes, names and assignments, for a block at
// the top and one inside another.
TEST_F(PartitionIo, BlockExportThenImportGivesTheSameNetlist) {
  const std::string dir = hierarchy_project();
  struct CASE {
    const char* block;
    std::vector<std::string> file_holds;  // texts of the block file
    std::vector<std::string> file_lacks;
  };
  const CASE cases[] = {
      {"u1",
       {"block \"u1\"", "name 0 \"u2\" 2", "name 1 \"r\" 0", "-to u1|u2|r", "-to u1|l"},
       {"-to sink", "in_lut"}},
      {"u1|u2", {"block \"u1|u2\"", "name 0 \"r\" 0", "-to u1|u2|r"}, {"-to u1|l", "\"name\":\"l\""}},
  };
  uint64_t expected_id = 1;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.block);
    const std::string file = platform::khd_block_file_path(dir, c.block);
    std::string error;
    ASSERT_TRUE(platform::khd_export_block(dir, "chip", c.block, file, &error)) << error;
    const std::string text = read_all(file);
    for (const std::string& part : c.file_holds) EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    for (const std::string& part : c.file_lacks) EXPECT_FALSE(contains(text, part)) << part << "\n" << text;
    uint64_t id = 0;
    ASSERT_TRUE(platform::khd_import_block(dir, "chip", file, c.block, &id, &error)) << error;
    EXPECT_EQ(id, ++expected_id);
    EXPECT_EQ(netlist_of(platform::khd_snapshot_path(dir, "chip", id)),
              netlist_of(platform::khd_snapshot_path(dir, "chip", id - 1)));
    const std::string settings = read_all(dir + "/chip.ksf");
    EXPECT_TRUE(contains(settings, "-to u1|u2|r")) << settings;
    EXPECT_TRUE(contains(settings, "-to sink")) << settings;
  }
}

// A block file carries another design's partition into this one: the imported child replaces the
// blackbox's, and the blackbox's outside connections stay.
TEST_F(PartitionIo, ImportedBlockReplacesThePartitionAndKeepsItsSurroundings) {
  const std::string dir = hierarchy_project();
  const std::string file = platform::khd_block_file_path(dir, "u1|u2");
  std::string error;
  ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", file, &error)) << error;
  // Another partition of the same terms: the register renamed.
  std::string text = read_all(file);
  const size_t at = text.find("\"name\":\"r\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 10, "\"name\":\"q\"");
  write_all(file, text);
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_import_block(dir, "chip", file, "", &id, &error)) << error;
  const std::string after = netlist_of(platform::khd_snapshot_path(dir, "chip", id));
  EXPECT_TRUE(contains(after, "\"name\":\"q\"")) << after;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  ASSERT_TRUE(platform::cdb_netlist_from_json(after, "after", &netlist, &error)) << error;
  EXPECT_TRUE(netlist->verify(&error)) << error;
  EXPECT_EQ(netlist->size(CDB_TRAVERSE::FLATTEN), 4u);  // in_lut, l, q, sink
}

TEST_F(PartitionIo, BlockActionsNameTheFileAndTheFault) {
  const std::string dir = hierarchy_project();
  const std::string file = platform::khd_block_file_path(dir, "u1|u2");
  std::string error;
  EXPECT_FALSE(platform::khd_export_block(dir, "chip", "u9", file, &error));
  EXPECT_TRUE(contains(error, "chip.1.kdb: no blackbox has the block path \"u9\"")) << error;
  EXPECT_FALSE(platform::khd_export_block(dir, "none", "u1", file, &error));
  EXPECT_TRUE(contains(error, "none.snapshots: revision \"none\" has no compiled snapshot")) << error;
  uint64_t id = 0;
  EXPECT_FALSE(platform::khd_import_block(dir, "chip", file, "u1|u2", &id, &error));
  EXPECT_TRUE(contains(error, file + ": cannot read")) << error;

  ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", file, &error)) << error;
  EXPECT_FALSE(platform::khd_import_block(dir, "chip", file, "u1", &id, &error));
  EXPECT_TRUE(contains(error, file + ": the file holds block \"u1|u2\", not \"u1\"")) << error;
  // A block of other terms does not fit the blackbox (the block's own boundary ports say so first).
  std::string text = read_all(file);
  const std::string from = "[\"DB_CLOCK\",0]";
  text.replace(text.find(from), from.size(), "[\"DB_CLOCK\",1]");
  write_all(file, text);
  EXPECT_FALSE(platform::khd_import_block(dir, "chip", file, "", &id, &error));
  // At the boundary port of that slot (the block's name lines come before it, one per name).
  const size_t port = text.find("\"boundary\":[\"input\",1]");
  ASSERT_NE(port, std::string::npos) << text;
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(port), '\n');
  EXPECT_TRUE(contains(error, file + ":" + std::to_string(line) + ":")) << error;
  EXPECT_TRUE(contains(error, "differ")) << error;
  EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, "chip", 2)));
}

// Block file texts the reader refuses, each with its place.
TEST_F(PartitionIo, BlockFileReaderRefusesWhatIsWrongWithItsPlace) {
  const std::string netlist = read_all(platform::test::source_root() + "/tests/data/blocks/u2.kblk");
  ASSERT_FALSE(netlist.empty());
  platform::KHD_BLOCK_FILE good;
  std::string error;
  ASSERT_TRUE(platform::khd_parse_block_text(netlist, "u2.kblk", &good, &error)) << error;
  EXPECT_EQ(good.block, "u1|u2");
  EXPECT_EQ(platform::khd_block_text(good), netlist);  // the writer's form reads back as it was
  const std::string head = "kblk_format 1\nblock \"u1|u2\"\nrevision \"chip\"\nsnapshot 1\npart \"PG10-P128-C1\"\n";
  const std::string body = good.netlist;
  const std::string tail = "netlist " + std::to_string(body.size()) + "\n" + body;
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "u2.kblk: empty file"},
      {"kblk_format 2\n", "u2.kblk:1:13: unsupported version \"2\""},
      {"kdb_format 1\n", "u2.kblk:1:1: expected \"kblk_format <version>\" first"},
      {"kblk_format 1\nname 0 \"x\" 0\n", "u2.kblk:2:1: \"name\" before \"block\""},
      {"kblk_format 1\nblock \"a||b\"\n", "u2.kblk:2:7: \"a||b\" is no block path"},
      {head + "block \"u1\"\n", "u2.kblk:6:1: a second \"block\" line"},
      {head + "name 1 \"r\" 0\n" + tail, "u2.kblk:6:6: bad parent \"1\": expected 0..0"},
      {head + "name 0 \"a|b\" 0\n" + tail, "u2.kblk:6:8: \"a|b\" is not a valid instance name"},
      {head + "name 0 \"r\" 0\nname 0 \"r\" 0\n" + tail, "u2.kblk:7:8: name \"r\" is given twice"},
      {head + "assignment \"set_instance_assignment -name PRESERVE_REGISTER ON -to u1|l\"\n" + tail,
       "u2.kblk:6:12: the assignment's target \"u1|l\" is not inside block \"u1|u2\""},
      {head + "assignment \"frobnicate\"\n" + tail, "u2.kblk:6:12: expected exactly one assignment"},
      {head + "assignment \"set_instance_assignment -name PRESERVE_REGISTER -to\"\n" + tail,
       "u2.kblk:6:12: bad assignment: "},
      {head + "assignment \"set_instance_assignment -name NO_SUCH_VARIABLE ON -to u1|u2|r\"\n" + tail, ""},
      {head + "frob 1\n" + tail, "u2.kblk:6:1: unknown record \"frob\""},
      {head, "u2.kblk: no \"netlist\" line"},
      {"kblk_format 1\nblock \"u1|u2\"\nrevision \"chip\"\nsnapshot 1\n" + tail, "u2.kblk: no \"part\" line"},
      {head + tail + " ", "u2.kblk:6: the netlist is"},
      {head + "netlist 2\n{}", "u2.kblk:7:"},
      {head + "netlist " + std::to_string(read_all(platform::test::source_root() + "/tests/data/netlists/small.json").size()) +
           "\n" + read_all(platform::test::source_root() + "/tests/data/netlists/small.json"),
       "u2.kblk:7:1: the netlist must hold exactly one atom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    platform::KHD_BLOCK_FILE out;
    out.block = "kept";
    const bool ok = platform::khd_parse_block_text(c.text, "u2.kblk", &out, &error);
    if (*c.message == '\0') {
      // An assignment of a variable this build does not know is kept, as the settings reader keeps it.
      EXPECT_TRUE(ok) << error;
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    EXPECT_EQ(out.block, "kept");
  }
}

// BLACKBOX then FLAT gives the example's netlist back byte for byte; conversions that are done
// already change nothing.
TEST_F(PartitionIo, ConversionToABlackboxAndBackGivesTheSameNetlist) {
  const std::string dir = sampler_project();
  const std::string ksf = dir + "/sampler.ksf";
  const std::string settings = read_all(ksf);
  const std::string original = netlist_of(platform::khd_snapshot_path(dir, "sampler", 1));
  struct STEP {
    const char* value;
    uint64_t id;        // 0: nothing committed
    const char* done;   // what the step reports
  };
  const STEP steps[] = {{"BLACKBOX", 2, "core|stage0: blackbox"},
                        {"blackbox", 0, nullptr},
                        {"FLAT", 3, "core|stage0: flat"},
                        {"FLAT", 0, nullptr}};
  for (const STEP& step : steps) {
    SCOPED_TRACE(step.value);
    write_all(ksf, settings + "set_instance_assignment -name PARTITION_CONVERSION " + step.value + " -to core|stage0\n");
    uint64_t id = 99;
    std::vector<std::string> done;
    std::string error;
    ASSERT_TRUE(platform::khd_convert_partitions(dir, "sampler", &id, &done, &error)) << error;
    EXPECT_EQ(id, step.id);
    EXPECT_EQ(done, step.done ? std::vector<std::string>{step.done} : std::vector<std::string>{});
  }
  const std::string boxed = netlist_of(platform::khd_snapshot_path(dir, "sampler", 2));
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(boxed, "boxed", &netlist, &error)) << error;
  EXPECT_TRUE(netlist->verify(&error)) << error;
  EXPECT_EQ(netlist->blackboxes().size(), 1u);
  // The flattened walk sees the same atoms as before.
  EXPECT_EQ(netlist->size(CDB_TRAVERSE::FLATTEN), 294u);
  EXPECT_EQ(netlist_of(platform::khd_snapshot_path(dir, "sampler", 3)), original);
}

// A blackbox inside another dissolves into its parent's child netlist; a constant on the outer
// blackbox's input reaches the sinks inside.
TEST_F(PartitionIo, FlatteningOuterBlackboxTiesItsConstantsInside) {
  const std::string dir = hierarchy_project();
  write_all(dir + "/chip.ksf", read_all(dir + "/chip.ksf") +
                                   "set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1\n");
  uint64_t id = 0;
  std::string error;
  ASSERT_TRUE(platform::khd_convert_partitions(dir, "chip", &id, nullptr, &error)) << error;
  const std::string after = netlist_of(platform::khd_snapshot_path(dir, "chip", id));
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  ASSERT_TRUE(platform::cdb_netlist_from_json(after, "after", &netlist, &error)) << error;
  EXPECT_TRUE(netlist->verify(&error)) << error;
  EXPECT_EQ(netlist->blackboxes().size(), 1u);  // u1|u2
  EXPECT_TRUE(contains(after, "\"name\":\"u1|u2\"")) << after;
  EXPECT_TRUE(contains(after, "\"name\":\"u1|l\"")) << after;
  EXPECT_TRUE(contains(after, "[\"DB_CLOCK\",0,{\"const\":\"gnd\"}]],\"out\":[[\"DB_REG_OUT\"")) << after;
  EXPECT_EQ(netlist->size(CDB_TRAVERSE::FLATTEN), 4u);  // in_lut, l, r, sink
}

TEST_F(PartitionIo, ConversionRequestsAreChecked) {
  const std::string dir = hierarchy_project();
  const std::string ksf = dir + "/chip.ksf";
  const std::string settings = read_all(ksf);
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"", "chip.ksf: no PARTITION_CONVERSION assignment says what to convert"},
      {"set_instance_assignment -name PARTITION_CONVERSION SIDEWAYS -to u1\n",
       "chip.ksf: PARTITION_CONVERSION of \"u1\" is \"SIDEWAYS\"; expected BLACKBOX or FLAT"},
      {"set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to nowhere\n",
       "chip.1.kdb: no atom lies below \"nowhere\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    write_all(ksf, settings + c.line);
    uint64_t id = 0;
    std::string error;
    EXPECT_FALSE(platform::khd_convert_partitions(dir, "chip", &id, nullptr, &error));
    EXPECT_TRUE(contains(error, c.message)) << error;
    EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, "chip", 2)));
  }
}

TEST_F(PartitionIo, MetadataListsEveryAtomOfTheLatestSnapshot) {
  const std::string dir = hierarchy_project();
  const std::string file = platform::khd_metadata_path(dir, "chip");
  uint64_t atoms = 0;
  std::string error;
  ASSERT_TRUE(platform::khd_extract_metadata(dir, "chip", file, &atoms, &error)) << error;
  EXPECT_EQ(atoms, 12u);
  const std::string text = read_all(file);
  EXPECT_EQ(text.rfind("kmeta_format 1\nrevision \"chip\"\nsnapshot 1\npart \"PG10-P128-C1\"\n", 0), 0u) << text;
  // Depth first: a blackbox's child atoms follow it, each with its path; nothing is placed.
  EXPECT_TRUE(contains(text, "atom 6 \"u1|u2\" CDB_ATOM_BLACKBOX_ENUM 387 unplaced\natom 7 \"u1|u2|u2|in0\"")) << text;
  EXPECT_TRUE(contains(text, "\"u1|u2|r\" CDB_ATOM_DRAVON_FF_ENUM 37 unplaced\n")) << text;
  EXPECT_EQ(text.substr(text.size() - 7), "end 12\n");
  EXPECT_FALSE(platform::khd_extract_metadata(dir, "chip", dir + "/no_such_dir/x/../../..", &atoms, &error));
  // A directory the files cannot go to is named with the reason, for the metadata and the design
  // export alike (here a plain file stands where the directory would be).
  write_all(dir + "/blocked", "");
  uint64_t id = 0;
  EXPECT_FALSE(platform::khd_extract_metadata(dir, "chip", dir + "/blocked/sub/chip.kmeta", &atoms, &error));
  EXPECT_TRUE(contains(error, dir + "/blocked/sub: cannot make the directory: ")) << error;
  EXPECT_FALSE(platform::khd_export_design(dir, "chip", dir + "/blocked/sub/chip.kdb", &id, &error));
  EXPECT_TRUE(contains(error, dir + "/blocked/sub: cannot make the directory: ")) << error;
}

}  // namespace

namespace {

// The block actions work on the block's atoms alone; what they write is byte for byte what they
// wrote when they turned the whole netlist into JSON (tests/data/blocks/golden, made by that code):
// block files of a top-level and a nested block and of a converted partition of the example, and the
// snapshots and settings an import of an edited block commits.
TEST_F(PartitionIo, BlockActionsWriteTheBytesOfTheWholeNetlistForm) {
  const std::string golden = platform::test::source_root() + "/tests/data/blocks/golden/";
  const auto same = [&](const std::string& file, const std::string& golden_name) {
    const std::string expected = read_all(golden + golden_name);
    ASSERT_FALSE(expected.empty()) << golden_name;
    EXPECT_TRUE(read_all(file) == expected) << file << " differs from " << golden_name;
  };
  std::string error;
  uint64_t id = 0;
  {
    const std::string dir = hierarchy_project();
    const std::string u1 = path("u1.kblk");
    const std::string u2 = path("u1_u2.kblk");
    ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1", u1, &error)) << error;
    ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", u2, &error)) << error;
    same(u1, "u1.kblk");
    same(u2, "u1_u2.kblk");
    std::string text = read_all(u2);
    text.replace(text.find("\"name\":\"r\""), 10, "\"name\":\"q\"");
    write_all(u2, text);
    ASSERT_TRUE(platform::khd_import_block(dir, "chip", u2, "", &id, &error)) << error;
    same(platform::khd_snapshot_path(dir, "chip", id), "chip_imported.kdb");
    same(dir + "/chip.ksf", "chip_imported.ksf");
  }
  {
    const std::string dir = sampler_project();
    const std::string ksf = dir + "/sampler.ksf";
    write_all(ksf, read_all(ksf) + "set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage0\n"
                                   "set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage3\n");
    std::vector<std::string> done;
    ASSERT_TRUE(platform::khd_convert_partitions(dir, "sampler", &id, &done, &error)) << error;
    const std::string stage3 = path("stage3.kblk");
    ASSERT_TRUE(platform::khd_export_block(dir, "sampler", "core|stage3", stage3, &error)) << error;
    same(stage3, "stage3.kblk");
    std::string text = read_all(stage3);
    ASSERT_NE(text.find("q[0]\""), std::string::npos) << text;
    text.replace(text.find("q[0]\""), 4, "z[0]");
    write_all(stage3, text);
    ASSERT_TRUE(platform::khd_import_block(dir, "sampler", stage3, "", &id, &error)) << error;
    same(platform::khd_snapshot_path(dir, "sampler", id), "sampler_imported.kdb");
  }
}

}  // namespace
