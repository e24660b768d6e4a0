// Design and partition transfer: each action's round trip gives the same netlist bytes (design import,
// block export and import, conversion to a blackbox and back), the block file's reader refuses what
// is wrong with its place, and the actions name the file and the fault when they cannot work.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/dev_elements.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_partition_io.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/design/khd_commit.h"
#include "tests/support/commit_steps.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::test::read_all;
using platform::test::write_all;
using platform::KHD_LOCK_MODE;
using platform::KHD_REVISION_LOCK;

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

// Adds one PARTITION_CONVERSION request (`BLACKBOX -to p`) to the revision's settings, converts, and
// reads back the snapshot committed: its netlist, verified, and its text in *text. Null, with the
// failure reported, when a step fails.
std::unique_ptr<CDB_ATOM_NETLIST> converted(const std::string& dir, const std::string& revision,
                                            const std::string& request, std::string* text = nullptr) {
  const std::string ksf = dir + "/" + revision + ".ksf";
  write_all(ksf, read_all(ksf) + "set_instance_assignment -name PARTITION_CONVERSION " + request + "\n");
  uint64_t id = 0;
  std::string error;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  if (!platform::khd_convert_partitions(dir, revision, &id, nullptr, &error)) {
    ADD_FAILURE() << request << ": " << error;
    return nullptr;
  }
  const std::string after = netlist_of(platform::khd_snapshot_path(dir, revision, id));
  if (!platform::cdb_netlist_from_json(after, revision, &netlist, &error) || !netlist->verify(&error)) {
    ADD_FAILURE() << request << ": snapshot " << id << ": " << error;
    return nullptr;
  }
  if (text != nullptr) *text = after;
  return netlist;
}

// A snapshot or block file's text with `from` replaced by `to` in the netlist it ends with, and the
// byte count that announces the netlist made right.
std::string with_netlist_edit(const std::string& file_text, const std::string& from, const std::string& to) {
  const size_t line = file_text.find("\nnetlist ");
  const size_t start = file_text.find('\n', line + 1) + 1;
  std::string netlist = file_text.substr(start);
  const size_t at = netlist.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return file_text;
  netlist.replace(at, from.size(), to);
  return file_text.substr(0, line) + "\nnetlist " + std::to_string(netlist.size()) + "\n" + netlist;
}

// Every file below the project directory but its lock, with its bytes.
std::map<std::string, std::string> files_of(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() != ".lock")
      files[entry.path().string()] = read_all(entry.path().string());
  }
  return files;
}

class PartitionIo : public platform::test::TEMP_DIR_TEST {
 protected:
  void TearDown() override { DMGR_UTILITY::destroy_current_device(); }

  // Project "chip": the two-level hierarchy fixture (blackbox u1 holding blackbox u2) with instance
  // names for both and an assignment inside each, as snapshot 1.
  // `netlist`, when given, stands in for the fixture.
  std::string hierarchy_project(std::unique_ptr<CDB_ATOM_NETLIST> netlist = nullptr) {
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
    chip->set_atom_netlist(netlist ? std::move(netlist) : platform::test::load_fixture("hierarchy"));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name("PG10-P128-C1");
    KHD_DESIGN design(dir, "chip");
    design.set_current_state(std::move(state));
    std::string error;
    EXPECT_TRUE(design.get_database_utils()->commit(nullptr, &error)) << error;
    return dir;
  }

  // The hierarchy project with its design and block u1|u2 exported into export/.
  std::string exported_hierarchy_project() {
    const std::string dir = hierarchy_project();
    std::string error;
    EXPECT_TRUE(platform::khd_export_design(dir, "chip", platform::khd_export_design_path(dir, "chip"), nullptr, &error))
        << error;
    EXPECT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", platform::khd_block_file_path(dir, "u1|u2"), &error))
        << error;
    return dir;
  }

  // The actions that change the revision of the project `dir` (exported_hierarchy_project), each as
  // a run does it: the update holds the lock from its load to its commit, as netshell does.
  struct CHANGING_ACTION {
    const char* name;
    std::function<bool(std::string*)> run;
  };
  static std::vector<CHANGING_ACTION> changing_actions(const std::string& dir) {
    return {
        {"update",
         [dir](std::string* why) {
           const auto held = platform::KHD_REVISION_LOCK::acquire(dir, "chip", platform::KHD_LOCK_MODE::exclusive,
                                                                  std::chrono::seconds(0), nullptr, why);
           KHD_DESIGN design(dir, "chip");
           KHD_DATABASE_UTILS* db = design.get_database_utils();
           return held && db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, why) &&
                  db->commit(nullptr, why);
         }},
        {"import_design",
         [dir](std::string* why) {
           return platform::khd_import_design(dir, "chip", platform::khd_export_design_path(dir, "chip"), nullptr, why);
         }},
        {"import_block",
         [dir](std::string* why) {
           return platform::khd_import_block(dir, "chip", platform::khd_block_file_path(dir, "u1|u2"), "u1|u2", nullptr,
                                             why);
         }},
        {"convert_partition",
         [dir](std::string* why) { return platform::khd_convert_partitions(dir, "chip", nullptr, nullptr, why); }},
    };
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

// What an import or a conversion would commit passes the import check first: a design holding a name
// twice in one netlist, or a name with a NUL byte, is refused naming the atoms, and no file of the
// project changes (no snapshot, list, version index or settings).
TEST_F(PartitionIo, WhatTheImportCheckRefusesIsNotSaved) {
  const std::string dir = hierarchy_project();
  const std::string design = platform::khd_export_design_path(dir, "chip");
  const std::string block = platform::khd_block_file_path(dir, "u1");
  const std::string snapshot = platform::khd_snapshot_path(dir, "chip", 1);
  const std::string ksf = dir + "/chip.ksf";
  std::string error;
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_export_design(dir, "chip", design, &id, &error)) << error;
  ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1", block, &error)) << error;
  const std::string settings = read_all(ksf);
  const std::string snapshot_text = read_all(snapshot);
  const struct {
    const char* title;
    std::string file;  // the file edited
    const char* from;
    const char* to;
    const char* request;  // a settings line the case adds, or null
    std::function<bool(std::string*)> run;
    std::vector<std::string> error;  // texts of the error
  } cases[] = {
      {"design", design, R"("name":"sink")", R"("name":"in_lut")", nullptr,
       [&](std::string* why) { return platform::khd_import_design(dir, "chip", design, &id, why); },
       {design + ": the design fails the import check, so nothing is saved: atoms #0 and #11 share the name "
                 "\"in_lut\" in netlist \"top\""}},
      {"design with a NUL byte in a name", design, R"("name":"sink")", R"("name":"si\u0000nk")", nullptr,
       [&](std::string* why) { return platform::khd_import_design(dir, "chip", design, &id, why); },
       {"fails the import check, so nothing is saved: atom \"si\\x00nk\" (#11) has a name holding a control "
        "character"}},
      // Names the name tree refuses, at the top and below a blackbox, in each way a name comes in.
      {"design, a leading bar", design, R"("name":"sink")", R"("name":"|sink")", nullptr,
       [&](std::string* why) { return platform::khd_import_design(dir, "chip", design, &id, why); },
       {design + ": the design fails the import check, so nothing is saved: atom \"|sink\" (#11) has a name "
                 "with an empty level"}},
      {"design, a trailing bar", design, R"("name":"sink")", R"("name":"sink|")", nullptr,
       [&](std::string* why) { return platform::khd_import_design(dir, "chip", design, &id, why); },
       {"atom \"sink|\" (#11) has a name with an empty level"}},
      {"design, two bars written as escapes", design, R"("name":"sink")", R"("name":"si\u007c\u007cnk")", nullptr,
       [&](std::string* why) { return platform::khd_import_design(dir, "chip", design, &id, why); },
       {"atom \"si||nk\" (#11) has a name with an empty level"}},
      {"design, below a blackbox", design, R"("name":"l")", R"("name":"|l")", nullptr,
       [&](std::string* why) { return platform::khd_import_design(dir, "chip", design, &id, why); },
       {"atom \"|l\" (#5) has a name with an empty level"}},
      {"block, below its blackbox", block, R"("name":"l")", R"("name":"l||")", nullptr,
       [&](std::string* why) { return platform::khd_import_block(dir, "chip", block, "u1", &id, why); },
       {block + ": the design with block \"u1\" in place fails the import check, so nothing is saved: atom "
                "\"l||\" (#",
        ") has a name with an empty level"}},
      {"block, a blackbox inside it", block, R"("name":"u2")", R"("name":"|u2")", nullptr,
       [&](std::string* why) { return platform::khd_import_block(dir, "chip", block, "u1", &id, why); },
       {"atom \"|u2\" (#", ") has a name with an empty level"}},
      // A snapshot that holds such a name (written before the check, or edited) is read, but what a
      // conversion makes of it is not saved: flattened, "|l" below u1 is "u1||l".
      {"conversion of a name below a blackbox", snapshot, R"("name":"l")", R"("name":"|l")",
       "set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1\n",
       [&](std::string* why) { return platform::khd_convert_partitions(dir, "chip", &id, nullptr, why); },
       {snapshot + ": the converted design fails the import check, so nothing is saved: atom \"u1||l\" (#",
        ") has a name with an empty level"}},
      {"block", block, R"("name":"l")", R"("name":"u2")", nullptr,
       [&](std::string* why) { return platform::khd_import_block(dir, "chip", block, "u1", &id, why); },
       {block + ": the design with block \"u1\" in place fails the import check, so nothing is saved: atoms #",
        "share the name \"u2\" in netlist \"u1\""}},
      {"conversion", snapshot, R"("name":"sink")", R"("name":"in_lut")",
       "set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1\n",
       [&](std::string* why) { return platform::khd_convert_partitions(dir, "chip", &id, nullptr, why); },
       {snapshot + ": the converted design fails the import check, so nothing is saved: atoms #0 and #",
        "share the name \"in_lut\" in netlist \"top\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string unedited = read_all(c.file);
    write_all(c.file, with_netlist_edit(unedited, c.from, c.to));
    if (c.request != nullptr) write_all(ksf, settings + c.request);
    const std::map<std::string, std::string> before = files_of(dir);
    error.clear();
    EXPECT_FALSE(c.run(&error));
    for (const std::string& text : c.error) EXPECT_TRUE(contains(error, text)) << text << "\n" << error;
    EXPECT_TRUE(files_of(dir) == before);
    EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, "chip", 2)));
    write_all(c.file, unedited);
    write_all(ksf, settings);
  }
  // The same files unedited are taken in.
  ASSERT_TRUE(platform::khd_import_design(dir, "chip", design, &id, &error)) << error;
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(read_all(snapshot), snapshot_text);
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

// A snapshot's names nest as deep as names go (k_hdb_max_name_depth levels): a chain below the block's
// register down to the deepest level is exported in its order, parents first, and imported again
// whole. One level more is refused by the snapshot reader and by the block file reader, each naming
// its line.
TEST_F(PartitionIo, NamesNestedDeepBelowABlockGoOutAndComeBackInTheirOrder) {
  const std::string dir = hierarchy_project();
  const std::string file = platform::khd_block_file_path(dir, "u1|u2");
  const auto exported = [&](platform::KHD_BLOCK_FILE* block) {
    std::string error;
    ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", file, &error)) << error;
    ASSERT_TRUE(platform::khd_parse_block_text(read_all(file), file, block, &error)) << error;
  };
  platform::KHD_BLOCK_FILE before;
  exported(&before);
  const std::string snapshot = platform::khd_snapshot_path(dir, "chip", 1);
  const std::string original = read_all(snapshot);
  // After the snapshot's names (n of them, r among them, `above` levels deep), each new name is the
  // child of the one before, the first r's.
  size_t names = 0;
  size_t r = 0;
  size_t above = 0;
  std::vector<size_t> depths;
  for (size_t line = original.find("\nname "); line != std::string::npos; line = original.find("\nname ", line + 1)) {
    ++names;
    const size_t parent = std::stoul(original.substr(line + 6));
    depths.push_back(parent == 0 ? 1 : depths[parent - 1] + 1);
    if (original.compare(original.find(' ', line + 6), 5, " \"r\" ") == 0) {
      r = names;
      above = depths.back();
    }
  }
  ASSERT_NE(r, 0u) << original.substr(0, 2000);
  const size_t at = original.find("\nnetlist ");
  ASSERT_NE(at, std::string::npos);
  const auto with_chain = [&](size_t length) {
    std::string chain;
    for (size_t i = 0; i < length; ++i) chain += "name " + std::to_string(i == 0 ? r : names + i) + " \"d\" 0\n";
    std::string text = original;
    text.insert(at + 1, chain);
    return text;
  };
  const size_t length = k_hdb_max_name_depth - above;
  write_all(snapshot, with_chain(length));
  platform::KHD_BLOCK_FILE block;
  exported(&block);
  ASSERT_EQ(block.names.size(), before.names.size() + length);
  // r's children follow it at once; each "d" is the child of the one before.
  size_t first = 0;
  while (first < block.names.size() && block.names[first].leaf != "d") ++first;
  ASSERT_LT(first, block.names.size());
  EXPECT_EQ(block.names[block.names[first].parent - 1].leaf, "r");
  for (size_t i = first + 1; i < first + length; ++i) {
    ASSERT_EQ(block.names[i].leaf, "d") << i;
    ASSERT_EQ(block.names[i].parent, i) << i;  // the number of the name just before
  }
  // The block file with a name one level deeper still is refused at that name.
  const std::string block_text = read_all(file);
  const size_t netlist_line = block_text.find("\nnetlist ");
  ASSERT_NE(netlist_line, std::string::npos);
  std::string deeper = block_text;
  deeper.insert(netlist_line + 1, "name " + std::to_string(first + length) + " \"e\" 0\n");
  platform::KHD_BLOCK_FILE refused;
  std::string error;
  EXPECT_FALSE(platform::khd_parse_block_text(deeper, file, &refused, &error));
  EXPECT_NE(error.find(":" + std::to_string(std::count(block_text.begin(), block_text.begin() + netlist_line, '\n') + 2) +
                       ":"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("name \"e\" lies more than 256 levels deep"), std::string::npos) << error;

  // A snapshot one level deeper is refused at its deepest name's line.
  write_all(snapshot, with_chain(length + 1));
  EXPECT_FALSE(platform::khd_export_block(dir, "chip", "u1|u2", file + ".deeper", &error));
  const size_t lines_before = std::count(original.begin(), original.begin() + at + 1, '\n');
  EXPECT_NE(error.find(":" + std::to_string(lines_before + length + 1) + ":"), std::string::npos) << error;
  EXPECT_NE(error.find("name \"d\" lies more than 256 levels deep"), std::string::npos) << error;

  write_all(snapshot, with_chain(length));
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_import_block(dir, "chip", file, "u1|u2", &id, &error)) << error;
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(netlist_of(platform::khd_snapshot_path(dir, "chip", 2)), netlist_of(snapshot));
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
  // A path with an empty level is no block path, before anything is read or written.
  for (const char* bad : {"u1||u2", "|u1", "u1|"}) {
    SCOPED_TRACE(bad);
    const std::string named = platform::khd_block_file_path(dir, bad);
    EXPECT_FALSE(platform::khd_export_block(dir, "chip", bad, named, &error));
    EXPECT_EQ(error, "\"" + std::string(bad) + "\" is no block path: it has an empty level");
    EXPECT_FALSE(fs::exists(named));
    uint64_t id = 0;
    EXPECT_FALSE(platform::khd_import_block(dir, "chip", named, bad, &id, &error));
    EXPECT_EQ(error, "\"" + std::string(bad) + "\" is no block path: it has an empty level");
  }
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

// An export that cannot be written in full (a file-size limit, as a quota or a full disk) fails naming
// the file and the reason, and the file an earlier export wrote stays whole, with no temporary.
TEST_F(PartitionIo, ExportsThatCannotBeWrittenKeepTheEarlierFile) {
  const std::string dir = hierarchy_project();
  const struct {
    const char* name;
    std::string file;
    std::function<bool(std::string*)> write;
  } cases[] = {
      {"design", dir + "/export/chip.kdb",
       [&](std::string* error) {
         uint64_t id = 0;
         return platform::khd_export_design(dir, "chip", dir + "/export/chip.kdb", &id, error);
       }},
      {"block", platform::khd_block_file_path(dir, "u1"),
       [&](std::string* error) {
         return platform::khd_export_block(dir, "chip", "u1", platform::khd_block_file_path(dir, "u1"), error);
       }},
      {"metadata", dir + "/export/chip.kmeta",
       [&](std::string* error) {
         uint64_t atoms = 0;
         return platform::khd_extract_metadata(dir, "chip", dir + "/export/chip.kmeta", &atoms, error);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(c.write(&error)) << error;
    const std::string before = read_all(c.file);
    ASSERT_GT(before.size(), 64u);
    {
      platform::test::FILE_SIZE_LIMIT limit(64);
      ASSERT_TRUE(limit.active());
      EXPECT_FALSE(c.write(&error));
    }
    EXPECT_TRUE(contains(error, "cannot write \"" + c.file + "\": write failed: File too large")) << error;
    EXPECT_EQ(read_all(c.file), before);
    for (const auto& entry : fs::directory_iterator(dir + "/export"))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

// db/ and export/ exchanged again and again for links to copies of them outside the project (by
// another process, renameat2 with RENAME_EXCHANGE) while every action that reads or writes there
// run again and again (the update and the design export 24 times, the others 6): each either
// succeeds wholly in the project's own directories or fails naming the link it met when it opened
// one. The copies stay byte for byte as they were, nothing is left
// behind, every snapshot a successful commit listed is in the project's db/ with its payload, and
// actions run afterwards succeed.
TEST_F(PartitionIo, ActionsWhileTheirDirectoriesAreExchangedForLinksStayInTheProject) {
  const std::string dir = hierarchy_project();
  const std::string exported = platform::khd_export_design_path(dir, "chip");
  const std::string block = platform::khd_block_file_path(dir, "u1");
  const std::string metadata = platform::khd_metadata_path(dir, "chip");
  std::string error;
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_export_design(dir, "chip", exported, &id, &error)) << error;
  ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1", block, &error)) << error;
  platform::test::SCOPED_TEMP_DIR outside("partition_io_outside");
  for (const char* sub : {"db", "export"}) {
    fs::copy(fs::path(dir) / sub, outside.dir() / sub, fs::copy_options::recursive);
    fs::create_directory_symlink(outside.dir() / sub, path(std::string("link_") + sub));
  }
  const auto outside_before = platform::test::tree_of(outside.dir());
  std::vector<uint64_t> ids_before;
  ASSERT_TRUE(
      platform::khd_read_snapshot_list(platform::khd_snapshot_list_path(dir, "chip"), &ids_before, &error));

  // An update: the latest snapshot loaded through one handle of db/ and its successor committed
  // through it, as netshell --update_mif does.
  const auto update = [&](uint64_t* committed, std::string* why) {
    KHD_DESIGN design(dir, "chip");
    KHD_DATABASE_UTILS* db = design.get_database_utils();
    return db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, why) &&
           db->has_version_index(why) && db->commit(committed, why);
  };
  struct ACTION {
    const char* name;
    bool commits;
    int every;  // runs in every this many rounds
    std::function<bool(uint64_t*, std::string*)> run;
  };
  const ACTION actions[] = {
      {"update", true, 1, update},
      {"export design", false, 1,
       [&](uint64_t* snapshot, std::string* why) {
         return platform::khd_export_design(dir, "chip", exported, snapshot, why);
       }},
      {"export block", false, 4,
       [&](uint64_t*, std::string* why) {
         return platform::khd_export_block(dir, "chip", "u1", block, why);
       }},
      {"metadata", false, 4,
       [&](uint64_t*, std::string* why) {
         uint64_t atoms = 0;
         return platform::khd_extract_metadata(dir, "chip", metadata, &atoms, why);
       }},
      {"import design", true, 4,
       [&](uint64_t* committed, std::string* why) {
         return platform::khd_import_design(dir, "chip", exported, committed, why);
       }},
      {"import block", true, 4,
       [&](uint64_t* committed, std::string* why) {
         return platform::khd_import_block(dir, "chip", block, "u1", committed, why);
       }},
  };
  constexpr int k_rounds = 24;
  std::map<std::string, int> succeeded;
  size_t commits = 0;
  {
    platform::test::EXCHANGE_LOOP_PROCESS db_loop(fs::path(dir) / "db", path("link_db"));
    platform::test::EXCHANGE_LOOP_PROCESS export_loop(fs::path(dir) / "export", path("link_export"));
    for (int round = 0; round < k_rounds; ++round) {
      for (const ACTION& action : actions) {
        if (round % action.every != 0) continue;
        SCOPED_TRACE(std::string(action.name) + ", round " + std::to_string(round));
        uint64_t got = 0;
        std::string why;
        if (action.run(&got, &why)) {
          ++succeeded[action.name];
          if (action.commits) ++commits;
          continue;
        }
        EXPECT_TRUE(contains(why, dir + "/db: " + platform::k_file_is_link) ||
                    contains(why, dir + "/export: " + platform::k_file_is_link))
            << why;
      }
    }
    EXPECT_GT(db_loop.stop(), 0u);
    EXPECT_GT(export_loop.stop(), 0u);
  }
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(fs::path(dir) / "db")));
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(fs::path(dir) / "export")));
  EXPECT_TRUE(platform::test::tree_of(outside.dir()) == outside_before);
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  std::vector<uint64_t> ids;
  ASSERT_TRUE(platform::khd_read_snapshot_list(platform::khd_snapshot_list_path(dir, "chip"), &ids, &error));
  ASSERT_EQ(ids.size(), ids_before.size() + commits);
  for (const uint64_t listed : ids)
    EXPECT_TRUE(fs::is_regular_file(platform::khd_snapshot_path(dir, "chip", listed))) << listed;

  // Afterwards every action succeeds; the update commits after the last listed snapshot, and the
  // export holds it.
  for (const ACTION& action : actions) {
    SCOPED_TRACE(action.name);
    uint64_t got = 0;
    EXPECT_TRUE(action.run(&got, &error)) << error;
  }
  ASSERT_TRUE(platform::khd_export_design(dir, "chip", exported, &id, &error)) << error;
  EXPECT_EQ(id, ids.back() + 3);
  EXPECT_EQ(read_all(exported), read_all(platform::khd_snapshot_path(dir, "chip", id)));
  EXPECT_TRUE(platform::test::tree_of(outside.dir()) == outside_before);
  for (const ACTION& action : actions) RecordProperty(action.name, succeeded[action.name]);
}

// A block import changes the snapshot and the settings together: when the settings cannot be
// written (here a settings file past the file-size limit, which the snapshot stays under), no
// snapshot is committed either, so the revision never holds the new block with the old block's
// assignments.
TEST_F(PartitionIo, BlockImportWhoseSettingsCannotBeWrittenCommitsNothing) {
  const std::string dir = hierarchy_project();
  const std::string file = platform::khd_block_file_path(dir, "u1|u2");
  std::string error;
  ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", file, &error)) << error;
  const std::string ksf = dir + "/chip.ksf";
  // Comments the user keeps make the settings larger than the snapshot.
  std::string settings = read_all(ksf);
  for (int i = 0; i < 4000; ++i) settings += "# pin plan note " + std::to_string(i) + "\n";
  write_all(ksf, settings);
  const uintmax_t snapshot_size = fs::file_size(platform::khd_snapshot_path(dir, "chip", 1));
  ASSERT_LT(snapshot_size * 2, settings.size());
  {
    platform::test::FILE_SIZE_LIMIT limit(snapshot_size * 2);
    ASSERT_TRUE(limit.active());
    uint64_t id = 0;
    EXPECT_FALSE(platform::khd_import_block(dir, "chip", file, "u1|u2", &id, &error));
  }
  EXPECT_TRUE(contains(error, "chip.ksf\": write failed: File too large")) << error;
  EXPECT_EQ(read_all(ksf), settings);
  std::vector<uint64_t> ids;
  ASSERT_TRUE(platform::khd_read_snapshot_list(platform::khd_snapshot_list_path(dir, "chip"), &ids, &error)) << error;
  EXPECT_EQ(ids, std::vector<uint64_t>{1});
  EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, "chip", 2)));
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  // Without the limit the same import commits and keeps the comments.
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_import_block(dir, "chip", file, "u1|u2", &id, &error)) << error;
  EXPECT_EQ(id, 2u);
  EXPECT_TRUE(contains(read_all(ksf), "# pin plan note 3999\n"));
}

// Every action that changes the revision (the update's commit, a design import, a block import with
// its settings, a partition conversion) puts its files in place as one change: a run killed at any
// step of it leaves the next run, reading or changing the revision, the files all as before the
// action until the snapshot list is in place, and all as after it from then on.
TEST_F(PartitionIo, EveryChangingActionIsWholeAfterAKillAtEveryStep) {
  const std::string dir = exported_hierarchy_project();
  std::string error;
  // The block import puts back the block's assignment, so that the settings change with the design;
  // the conversion flattens u1.
  const std::string settings = read_all(dir + "/chip.ksf");
  std::string without = settings;
  const std::string inside = "set_instance_assignment -name PRESERVE_REGISTER ON -to u1|u2|r\n";
  without.erase(without.find(inside), inside.size());
  const std::map<std::string, std::string> settings_before = {
      {"update", settings},
      {"import_design", settings},
      {"import_block", without},
      {"convert_partition", settings + "set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1\n"}};
  const platform::test::FILE_TREE start = platform::test::tree_of(dir);
  for (const CHANGING_ACTION& action : changing_actions(dir)) {
    SCOPED_TRACE(action.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::test::write_tree(dir, start);
    write_all(dir + "/chip.ksf", settings_before.at(action.name));
    const platform::test::FILE_TREE before = platform::test::revision_state(dir);
    const std::vector<platform::test::STEP_STATE> states = platform::test::states_at_each_step(dir, [&] {
      std::string why;
      EXPECT_TRUE(action.run(&why)) << why;
    });
    const platform::test::FILE_TREE after = platform::test::revision_state(dir);
    ASSERT_NE(after, before);
    EXPECT_EQ(after.at("chip.ksf") != before.at("chip.ksf"), std::string(action.name) == "import_block");
    bool listed = false;
    for (size_t i = 0; i < states.size(); ++i) {
      listed = listed || states[i].step == "renamed chip.snapshots";
      // The next run reads or changes the revision, in turn (each step of a commit meets both in
      // the tests of the commit itself).
      const KHD_LOCK_MODE mode = i % 2 == 0 ? KHD_LOCK_MODE::exclusive : KHD_LOCK_MODE::shared;
      SCOPED_TRACE(states[i].step + (mode == KHD_LOCK_MODE::shared ? ", then a reading run" : ", then a changing run"));
      bool locked = false;
      EXPECT_EQ(platform::test::after_next_run(states[i].tree, "chip", mode, &locked, &error), listed ? after : before);
      EXPECT_TRUE(locked) << error;
    }
    EXPECT_TRUE(listed);
  }
}

// Each changing action checks, with its change written and before any of it goes in place, that the
// revision's lock file still names the file it locked: one removed (as a clean-up of "stale" lock
// files does) or replaced until then stops it with nothing saved, naming the lock file; one removed
// after that no longer stops it, since no other run reads the revision until the change is in place.
TEST_F(PartitionIo, EveryChangingActionSavesNothingWhenItsLockFileLostItsName) {
  const std::string dir = exported_hierarchy_project();
  write_all(dir + "/chip.ksf", read_all(dir + "/chip.ksf") + "set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1\n");
  const std::string lock = dir + "/chip.lock";
  const platform::test::FILE_TREE start = platform::test::tree_of(dir);
  for (const CHANGING_ACTION& action : changing_actions(dir)) {
    for (const char* at : {"recorded", "renamed chip.db_info"}) {
      const bool stops = std::string(at) == "recorded";
      SCOPED_TRACE(std::string(action.name) + ", lock file removed at " + at);
      fs::remove_all(dir);
      fs::create_directories(dir);
      platform::test::write_tree(dir, start);
      const platform::test::FILE_TREE before = platform::test::revision_state(dir);
      platform::khd_set_commit_observer([&](const std::string& step) {
        if (step == at) fs::remove(lock);
      });
      std::string why;
      const bool ok = action.run(&why);
      platform::khd_set_commit_observer(nullptr);
      EXPECT_EQ(ok, !stops) << why;
      if (stops) {
        EXPECT_EQ(why, lock + ": the revision's lock file was removed while this run held the revision, so another "
                              "run may have taken it meanwhile: this run saves nothing");
        EXPECT_EQ(platform::test::revision_state(dir), before);
      } else {
        EXPECT_TRUE(fs::exists(platform::khd_snapshot_path(dir, "chip", 2)));
      }
    }
  }
}

// Settings marked read-only (the file, or the directory that must take a missing one) refuse a block
// import before anything is committed, also for a process that permission bits do not stop.
TEST_F(PartitionIo, BlockImportRefusesReadOnlySettings) {
  const std::string dir = hierarchy_project();
  const std::string file = platform::khd_block_file_path(dir, "u1|u2");
  std::string error;
  ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", file, &error)) << error;
  const std::string ksf = dir + "/chip.ksf";
  const std::string settings = read_all(ksf);
  struct CASE {
    const char* label;
    bool keep_settings;  // false: no settings file, the directory is the one marked
    fs::perms file_mode;
    fs::perms dir_mode;
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  const CASE cases[] = {
      {"file 0444", true, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       fs::perms::all},
      {"file 0400", true, fs::perms::owner_read, fs::perms::all},
      {"no file, directory 0555", false, rw, rx},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.keep_settings) {
      write_all(ksf, settings);
      fs::permissions(ksf, c.file_mode);
    } else {
      fs::remove(ksf);
    }
    fs::permissions(dir, c.dir_mode);
    uint64_t id = 0;
    error.clear();
    EXPECT_FALSE(platform::khd_import_block(dir, "chip", file, "u1|u2", &id, &error));
    fs::permissions(dir, fs::perms::all);
    EXPECT_TRUE(contains(error, ksf + ": the settings file is read-only")) << error;
    if (c.keep_settings) {
      EXPECT_EQ(read_all(ksf), settings);
      fs::permissions(ksf, rw);
    } else {
      EXPECT_FALSE(fs::exists(ksf));
    }
    std::vector<uint64_t> ids;
    ASSERT_TRUE(platform::khd_read_snapshot_list(platform::khd_snapshot_list_path(dir, "chip"), &ids, &error))
        << error;
    EXPECT_EQ(ids, std::vector<uint64_t>{1});
    EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, "chip", 2)));
  }
  // A project directory that is not there is no read-only one: the import names what it cannot read.
  uint64_t id = 0;
  EXPECT_FALSE(platform::khd_import_block(path("nowhere"), "chip", file, "u1|u2", &id, &error));
  EXPECT_FALSE(contains(error, "read-only")) << error;
  EXPECT_TRUE(contains(error, path("nowhere"))) << error;
  // Writable again, the same import commits.
  write_all(ksf, settings);
  ASSERT_TRUE(platform::khd_import_block(dir, "chip", file, "u1|u2", &id, &error)) << error;
  EXPECT_EQ(id, 2u);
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
      // Every line of a fixed number of words, one word short and one word over.
      {"kblk_format\n", "u2.kblk:1:1: expected \"kblk_format <version>\" first"},
      {"kblk_format 1 1\n", "u2.kblk:1:1: expected \"kblk_format <version>\" first"},
      {"kblk_format 1\nblock\n", "u2.kblk:2:1: \"block\" takes exactly one value"},
      {"kblk_format 1\nblock \"u1|u2\" x\n", "u2.kblk:2:1: \"block\" takes exactly one value"},
      {head + "name 0 \"r\"\n" + tail, "u2.kblk:6:1: expected \"name <parent> <leaf> <flags>\""},
      {head + "name 0 \"r\" 0 0\n" + tail, "u2.kblk:6:1: expected \"name <parent> <leaf> <flags>\""},
      {head + "assignment\n" + tail, "u2.kblk:6:1: expected \"assignment <settings line>\""},
      {head + "assignment \"set_instance_assignment -name PRESERVE_REGISTER ON -to u1|u2|r\" x\n" + tail,
       "u2.kblk:6:1: expected \"assignment <settings line>\""},
      {head + "netlist\n" + body, "u2.kblk:6:1: expected \"netlist <byte count>\""},
      {head + "netlist " + std::to_string(body.size()) + " 1\n" + body, "u2.kblk:6:1: expected \"netlist <byte count>\""},
      {"kblk_format 1\nname 0 \"x\" 0\n", "u2.kblk:2:1: \"name\" before \"block\""},
      // A block path is a path of the name tree: no empty level, wherever it stands.
      {"kblk_format 1\nblock \"a||b\"\n", "u2.kblk:2:7: \"a||b\" is no block path: it has an empty level"},
      {"kblk_format 1\nblock \"|u1\"\n", "u2.kblk:2:7: \"|u1\" is no block path: it has an empty level"},
      {"kblk_format 1\nblock \"u1|\"\n", "u2.kblk:2:7: \"u1|\" is no block path: it has an empty level"},
      {"kblk_format 1\nblock \"\"\n", "u2.kblk:2:7: \"\" is no block path: it is empty"},
      {head + "block \"u1\"\n", "u2.kblk:6:1: a second \"block\" line"},
      {head + "name 1 \"r\" 0\n" + tail, "u2.kblk:6:6: bad parent \"1\": expected 0..0"},
      {head + "name 0 \"a|b\" 0\n" + tail, "u2.kblk:6:8: \"a|b\" is not a valid instance name"},
      {head + "name 0 \"\" 0\n" + tail, "u2.kblk:6:8: \"\" is not a valid instance name"},
      {head + "name 0 \"|\" 0\n" + tail, "u2.kblk:6:8: \"|\" is not a valid instance name"},
      // One leaf under two parents is two names; a backslash is a leaf like another.
      {head + "name 0 \"r\" 0\nname 1 \"r\" 0\nname 0 \"\\\\\" 0\n" + tail, ""},
      {head + "name 0 \"r\" 0\nname 0 \"r\" 0\n" + tail, "u2.kblk:7:8: name \"r\" is given twice"},
      {head + "assignment \"set_instance_assignment -name PRESERVE_REGISTER ON -to u1|l\"\n" + tail,
       "u2.kblk:6:12: the assignment's target \"u1|l\" is not inside block \"u1|u2\""},
      // A sibling whose name starts like the block's is outside it; the block itself is inside.
      {head + "assignment \"set_instance_assignment -name PRESERVE_REGISTER ON -to u1|u2x|r\"\n" + tail,
       "u2.kblk:6:12: the assignment's target \"u1|u2x|r\" is not inside block \"u1|u2\""},
      {head + "assignment \"set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to u1|u2\"\n" + tail, ""},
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
      // An assignment of a variable this build does not know is kept, as the settings reader keeps it;
      // so is one on the block itself.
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
  std::string after;
  const std::unique_ptr<CDB_ATOM_NETLIST> netlist = converted(hierarchy_project(), "chip", "FLAT -to u1", &after);
  ASSERT_NE(netlist, nullptr);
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
      // FLAT on a path with no atom below it is as mistyped as BLACKBOX there: refused, not taken as
      // flat already; inside a blackbox, and on an atom that is no blackbox, too. Paths are named whole.
      {"set_instance_assignment -name PARTITION_CONVERSION FLAT -to nowhere\n",
       "chip.1.kdb: no atom lies below \"nowhere\""},
      {"set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1|nowhere\n",
       "chip.1.kdb: no atom lies below \"u1|nowhere\""},
      {"set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to u1|nowhere\n",
       "chip.1.kdb: no atom lies below \"u1|nowhere\""},
      {"set_instance_assignment -name PARTITION_CONVERSION FLAT -to sink\n", "chip.1.kdb: no atom lies below \"sink\""},
      {"set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1|l\n", "chip.1.kdb: no atom lies below \"u1|l\""},
      // A request that would change nothing does not let a later refused one pass.
      {"set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to u1\n"
       "set_instance_assignment -name PARTITION_CONVERSION FLAT -to nowhere\n",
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

// An atom placed on an element the element table does not name (a netlist file may hold any
// number) is listed with the element's number.
TEST_F(PartitionIo, MetadataWritesAnElementWithoutANameAsItsNumber) {
  auto netlist = platform::test::load_fixture("hierarchy");
  CDB_ATOM_NODE* first = netlist->raw_nodes()[0];
  ASSERT_FALSE(platform::dev_element_is_real(1));
  first->set_location(static_cast<CDB_DEV_ELEMENT>(1), 7);
  const std::string path = first->get_string_hpath();
  const std::string dir = hierarchy_project(std::move(netlist));
  const std::string file = platform::khd_metadata_path(dir, "chip");
  uint64_t atoms = 0;
  std::string error;
  ASSERT_TRUE(platform::khd_extract_metadata(dir, "chip", file, &atoms, &error)) << error;
  const std::string text = read_all(file);
  EXPECT_TRUE(contains(text, "atom 0 \"" + path + "\" CDB_ATOM_DRAVON_LCELL_COMB_ENUM 9 1 7\n")) << text;
}

}  // namespace

namespace {

// The block actions work on the block's atoms alone; what they write is byte for byte what they
// wrote when they turned the whole netlist into JSON (tests/data/blocks/golden, made by that code):
// block files of a top-level and a nested block and of a converted partition of the example, and the
// snapshots and settings an import of an edited block commits.
TEST_F(PartitionIo, BlockActionsWriteTheBytesOfTheWholeNetlistForm) {
  const std::string golden = platform::test::source_root() + "/tests/data/blocks/golden/";
  // Setting KORVAN_WRITE_GOLDEN to a directory writes the files there instead of comparing them.
  const char* const write_to = std::getenv("KORVAN_WRITE_GOLDEN");
  const auto same = [&](const std::string& file, const std::string& golden_name) {
    if (write_to != nullptr) {
      write_all(std::string(write_to) + "/" + golden_name, read_all(file));
      return;
    }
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

namespace {

// Partition conversion works on the converted partitions' atoms; what it commits is byte for byte
// what it committed when it turned the whole netlist into JSON (tests/data/partitions/golden, made
// by that code). Each project runs its steps in order, each with its own PARTITION_CONVERSION
// lines; a step either commits the golden snapshot, changes nothing, or fails without committing.
//   sampler: two partitions to blackboxes, then an outer blackbox around them (a blackbox moving
//            into another), a nested partition dissolved and another enclosed inside the outer
//            blackbox, then everything flat again;
//   chip:    a blackbox dissolved (a constant on its input reaches inside) and enclosed again;
//   parts:   blackboxes whose child holds no atom of its own (an input passed straight to an
//            output, a constant passed through, nothing connected), dissolved, and a partition
//            whose atoms lie between other atoms, one of them a blackbox.
// Setting KORVAN_WRITE_GOLDEN to a directory writes the committed snapshots there instead.
class PartitionConversion : public PartitionIo {
 protected:
  // Project `name` in directory `dir` (default: the name) whose snapshot 1 holds `netlist`.
  std::string project_of(const std::string& name, std::unique_ptr<CDB_ATOM_NETLIST> netlist, std::string dir = "") {
    dir = path(dir.empty() ? name : dir);
    fs::create_directories(dir);
    EXPECT_TRUE(platform::kpf_write_project_file(dir + "/" + name + ".kpf", {name, {name}, name}, nullptr));
    write_all(dir + "/" + name + ".ksf", "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n");
    auto state = KHD_DESIGN_STATE::create(name);
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(std::move(netlist));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name("PG10-P128-C1");
    KHD_DESIGN design(dir, name);
    design.set_current_state(std::move(state));
    std::string error;
    EXPECT_TRUE(design.get_database_utils()->commit(nullptr, &error)) << error;
    return dir;
  }

  // Project "parts" (see above) as snapshot 1.
  std::string parts_project() {
    platform::test::NETLIST_BUILDER b("parts");
    CDB_ATOM_NODE* a = b.lut("a", 2);
    CDB_ATOM_NODE* x = b.lut("p|x", 1);
    CDB_ATOM_BLACKBOX* e = b.box("e", {{DB_DATA_A, 0}, {DB_DATA_B, 0}}, {{DB_COMB_OUT, 0}, {DB_COMB_OUT, 1}});
    platform::test::NETLIST_BUILDER inner = b.child(e, "e");
    inner.wire(inner.inside(e, DB_DATA_A), inner.inside(e, DB_COMB_OUT, 0));
    inner.wire(inner.inside(e, DB_DATA_B), inner.inside(e, DB_COMB_OUT, 1));
    CDB_ATOM_NODE* y = b.ff("p|y");
    CDB_ATOM_NODE* f = b.ff("f");
    CDB_ATOM_BLACKBOX* z = b.box("z", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
    b.child(z, "z");
    b.wire(a, DB_COMB_OUT, x, DB_DATA_A);
    b.wire(a, DB_COMB_OUT, e, DB_DATA_A);
    b.wire(a, DB_COMB_OUT, f, DB_CLOCK);
    b.wire(a, DB_COMB_OUT, y, DB_CLOCK);
    b.vcc(e, DB_DATA_B);
    b.wire(x, DB_COMB_OUT, y, DB_DATA_IN);
    b.wire(x, DB_COMB_OUT, f, DB_DATA_IN);
    b.wire(x, DB_COMB_OUT, a, DB_DATA_B);
    b.wire(e, DB_COMB_OUT, f, DB_CLEAR);
    b.wire(e, DB_COMB_OUT, y, DB_CLEAR, 1);
    b.wire(y, DB_REG_OUT, a, DB_DATA_A);
    return project_of("parts", b.release());
  }
};

TEST_F(PartitionConversion, CommitsTheBytesOfTheWholeNetlistForm) {
  const std::string golden = platform::test::source_root() + "/tests/data/partitions/golden/";
  const char* const write_to = std::getenv("KORVAN_WRITE_GOLDEN");
  struct STEP {
    std::vector<std::string> lines;  // "VALUE target" pairs, in order
    std::vector<std::string> done;   // what the step reports; empty with no golden: nothing changed
    const char* golden;              // the committed snapshot, or null
    const char* error = nullptr;     // the step fails with this text and commits nothing
  };
  struct PROJECT {
    const char* name;
    std::vector<STEP> steps;
  };
  const PROJECT projects[] = {
      {"sampler",
       {{{"BLACKBOX core|stage0", "BLACKBOX core|stage3"}, {"core|stage0: blackbox", "core|stage3: blackbox"}, "sampler.2.kdb"},
        {{"BLACKBOX core|stage0", "BLACKBOX core"}, {"core: blackbox"}, "sampler.3.kdb"},
        {{"FLAT core|stage0", "BLACKBOX core|stage1", "BLACKBOX core|stage3"},
         {"core|stage0: flat", "core|stage1: blackbox"}, "sampler.4.kdb"},
        {{"FLAT core|stage2", "BLACKBOX core|stage1"}, {}, nullptr},
        {{"FLAT core|stage9", "BLACKBOX core|stage1"}, {}, nullptr, "sampler.4.kdb: no atom lies below \"core|stage9\""},
        {{"BLACKBOX core|stage2", "BLACKBOX core|nowhere"}, {}, nullptr,
         "sampler.4.kdb: no atom lies below \"core|nowhere\""},
        {{"FLAT core", "FLAT core|stage1", "FLAT core|stage3"}, {"core: flat", "core|stage1: flat", "core|stage3: flat"},
         "sampler.5.kdb"}}},
      {"chip",
       {{{"FLAT u1", "BLACKBOX u1"}, {"u1: flat", "u1: blackbox"}, "chip.2.kdb"},
        {{"FLAT u1|u2"}, {"u1|u2: flat"}, "chip.3.kdb"}}},
      {"parts",
       {{{"FLAT e", "FLAT z", "BLACKBOX p"}, {"e: flat", "z: flat", "p: blackbox"}, "parts.2.kdb"},
        {{"BLACKBOX e"}, {}, nullptr, "parts.2.kdb: no atom lies below \"e\""},
        {{"FLAT p", "BLACKBOX p"}, {"p: flat", "p: blackbox"}, "parts.3.kdb"}}},
  };
  for (const PROJECT& project : projects) {
    const std::string name = project.name;
    const std::string dir = name == "sampler" ? sampler_project() : name == "chip" ? hierarchy_project() : parts_project();
    const std::string ksf = dir + "/" + name + ".ksf";
    const std::string settings = read_all(ksf);
    uint64_t next = 2;
    for (const STEP& step : project.steps) {
      std::string lines;
      for (const std::string& line : step.lines) {
        const size_t space = line.find(' ');
        lines += "set_instance_assignment -name PARTITION_CONVERSION " + line.substr(0, space) + " -to " +
                 line.substr(space + 1) + "\n";
      }
      SCOPED_TRACE(name + ":\n" + lines);
      write_all(ksf, settings + lines);
      uint64_t id = 99;
      std::vector<std::string> done;
      std::string error;
      const bool ok = platform::khd_convert_partitions(dir, name, &id, &done, &error);
      if (step.error != nullptr) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(contains(error, step.error)) << error;
        EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, name, next)));
        continue;
      }
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(done, step.done);
      if (step.golden == nullptr) {
        EXPECT_EQ(id, 0u);
        EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(dir, name, next)));
        continue;
      }
      ASSERT_EQ(id, next);
      const std::string snapshot = platform::khd_snapshot_path(dir, name, next++);
      const std::string text = read_all(snapshot);
      // Whatever the bytes, the committed netlist is a sound one.
      std::unique_ptr<CDB_ATOM_NETLIST> netlist;
      ASSERT_TRUE(platform::cdb_netlist_from_json(netlist_of(snapshot), snapshot, &netlist, &error)) << error;
      EXPECT_TRUE(netlist->verify(&error)) << error;
      if (write_to != nullptr) {
        write_all(std::string(write_to) + "/" + step.golden, text);
        continue;
      }
      const std::string expected = read_all(golden + step.golden);
      ASSERT_FALSE(expected.empty()) << step.golden;
      EXPECT_TRUE(text == expected) << snapshot << " differs from " << step.golden;
    }
  }
  // Back where it started: the example's netlist, byte for byte.
  if (write_to == nullptr) {
    EXPECT_EQ(netlist_of(golden + "sampler.5.kdb"),
              netlist_of(platform::test::source_root() + "/examples/sampler/db/sampler.1.kdb"));
  }
}

}  // namespace

namespace {

// A blackbox whose child holds only its boundary ports dissolves into nothing wherever it stands in
// its list (alone, first, last, between two atoms); the netlist left is the one built without it,
// byte for byte, its connections renumbered.
TEST_F(PartitionConversion, ABlackboxWithoutAtomsDissolvesWhereverItStands) {
  const struct {
    const char* name;
    std::vector<std::string> atoms;  // in order: "z" the blackbox, any other name a LUT
  } cases[] = {{"alone", {"z"}}, {"first", {"z", "a", "b"}}, {"last", {"a", "b", "z"}}, {"between", {"a", "z", "b"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto build = [&](bool with_box) {
      platform::test::NETLIST_BUILDER b("lone");
      std::vector<CDB_ATOM_NODE*> luts;
      for (const std::string& atom : c.atoms) {
        if (atom != "z") {
          luts.push_back(b.lut(atom, 1));
        } else if (with_box) {
          b.child(b.box("z", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}}), "z");
        }
      }
      if (luts.size() == 2) b.wire(luts[1], DB_COMB_OUT, luts[0], DB_DATA_A);
      return b.release();
    };
    const std::string dir = project_of("lone", build(true), std::string("lone_") + c.name);
    write_all(dir + "/lone.ksf", read_all(dir + "/lone.ksf") + "set_instance_assignment -name PARTITION_CONVERSION FLAT -to z\n");
    std::string error;
    uint64_t id = 0;
    ASSERT_TRUE(platform::khd_convert_partitions(dir, "lone", &id, nullptr, &error)) << error;
    ASSERT_EQ(id, 2u);
    EXPECT_EQ(netlist_of(platform::khd_snapshot_path(dir, "lone", 2)), platform::cdb_netlist_to_json(*build(false)));
  }
}

// A partition whose atoms have another atom between them in their list (here a blackbox with its
// child): the atoms between stay, after the new blackbox, and nothing is lost.
TEST_F(PartitionConversion, AtomsBetweenThePartitionsAtomsStay) {
  platform::test::NETLIST_BUILDER b("gap");
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_NODE* x = b.lut("p|x", 1);
  CDB_ATOM_BLACKBOX* e = b.box("e", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  platform::test::NETLIST_BUILDER inner = b.child(e, "e");
  inner.wire(inner.inside(e, DB_DATA_A), inner.lut("m", 1), DB_DATA_A);
  CDB_ATOM_NODE* y = b.lut("p|y", 1);
  b.wire(a, DB_COMB_OUT, x, DB_DATA_A);
  b.wire(x, DB_COMB_OUT, e, DB_DATA_A);
  b.wire(e, DB_COMB_OUT, y, DB_DATA_A);
  b.wire(y, DB_COMB_OUT, a, DB_DATA_A);
  const size_t atoms = b.netlist().size(CDB_TRAVERSE::FLATTEN);
  const std::unique_ptr<CDB_ATOM_NETLIST> netlist = converted(project_of("gap", b.release()), "gap", "BLACKBOX -to p");
  ASSERT_NE(netlist, nullptr);
  EXPECT_EQ(netlist->size(CDB_TRAVERSE::FLATTEN), atoms);
  std::vector<std::string> top;
  for (const CDB_ATOM_NODE* atom : netlist->raw_nodes()) top.push_back(atom->get_name());
  EXPECT_EQ(top, (std::vector<std::string>{"a", "p", "e"}));
}

// A blackbox whose output is tied to a constant inside: dissolved, the sinks it fed outside are tied
// to that constant, each at its own input.
TEST_F(PartitionConversion, AConstantOutputReachesTheSinksOutside) {
  platform::test::NETLIST_BUILDER b("konst");
  CDB_ATOM_BLACKBOX* k = b.box("k", {}, {{DB_COMB_OUT, 0}});
  platform::test::NETLIST_BUILDER inner = b.child(k, "k");
  inner.netlist().tie_constant(platform::test::NETLIST_BUILDER::inside(k, DB_COMB_OUT), false);
  CDB_ATOM_NODE* f = b.ff("f");
  CDB_ATOM_NODE* g = b.ff("g");
  b.wire(k, DB_COMB_OUT, f, DB_CLEAR);
  b.wire(k, DB_COMB_OUT, g, DB_DATA_IN);
  const std::unique_ptr<CDB_ATOM_NETLIST> netlist = converted(project_of("konst", b.release()), "konst", "FLAT -to k");
  ASSERT_NE(netlist, nullptr);
  EXPECT_EQ(netlist->size(CDB_TRAVERSE::FLATTEN), 2u);
  for (const char* name : {"f", "g"}) {
    const CDB_ATOM_NODE* atom = nullptr;
    for (const CDB_ATOM_NODE* each : netlist->raw_nodes()) atom = each->get_name() == name ? each : atom;
    ASSERT_NE(atom, nullptr) << name;
    const DB_INPUT_PORT_TYPE port = std::string(name) == "f" ? DB_CLEAR : DB_DATA_IN;
    const CDB_ATOM_ITERM* tied = platform::test::NETLIST_BUILDER::in(const_cast<CDB_ATOM_NODE*>(atom), port);
    EXPECT_TRUE(tied->is_constant()) << name;
    EXPECT_FALSE(tied->is_vcc()) << name;
  }
}

}  // namespace

namespace {

// The netlist of a snapshot or block file in another layout than the writer's, as a file written by
// hand or by another program may have it: all on one line, or pretty-printed (a line per key).
std::string relayout(const std::string& netlist, bool pretty) {
  const boost::json::value doc = boost::json::parse(netlist);
  if (!pretty) return boost::json::serialize(doc) + "\n";
  std::string out;
  const std::function<void(const boost::json::value&, size_t)> put = [&](const boost::json::value& value, size_t depth) {
    const std::string pad(2 * depth + 2, ' ');
    if (value.is_object() && !value.as_object().empty()) {
      out += "{\n";
      const char* separator = "";
      for (const auto& item : value.as_object()) {
        out += separator + pad + boost::json::serialize(boost::json::value(item.key())) + ": ";
        put(item.value(), depth + 1);
        separator = ",\n";
      }
      out += "\n" + std::string(2 * depth, ' ') + "}";
    } else if (value.is_array() && !value.as_array().empty()) {
      out += "[\n";
      const char* separator = "";
      for (const boost::json::value& element : value.as_array()) {
        out += separator + pad;
        put(element, depth + 1);
        separator = ",\n";
      }
      out += "\n" + std::string(2 * depth, ' ') + "]";
    } else {
      out += boost::json::serialize(value);
    }
  };
  put(doc, 0);
  return out + "\n";
}

// Replaces the netlist of a snapshot or block file (what follows its "netlist N" line) by the same
// netlist in another layout.
void relayout_file(const std::string& file, bool pretty) {
  const std::string text = read_all(file);
  const size_t at = text.find("\nnetlist ") + 1;
  ASSERT_NE(at, 0u) << file;
  const size_t body = text.find('\n', at) + 1;
  const std::string netlist = relayout(text.substr(body), pretty);
  write_all(file, text.substr(0, at) + "netlist " + std::to_string(netlist.size()) + "\n" + netlist);
}

// Snapshots and block files in another layout than the writer's are read for what they hold, never
// edited as lines: block import and partition conversion commit the bytes they commit for the
// writer's layout (the golden files of the tests above).
TEST_F(PartitionConversion, SnapshotsAndBlockFilesInAnotherLayoutGiveTheSameResult) {
  const std::string data = platform::test::source_root() + "/tests/data/";
  for (const bool pretty : {false, true}) {
    SCOPED_TRACE(pretty ? "pretty-printed" : "one line");
    std::string error;
    uint64_t id = 0;
    {
      const std::string dir = hierarchy_project();
      relayout_file(platform::khd_snapshot_path(dir, "chip", 1), pretty);
      const std::string file = path("u1_u2.kblk");
      ASSERT_TRUE(platform::khd_export_block(dir, "chip", "u1|u2", file, &error)) << error;
      std::string text = read_all(file);
      text.replace(text.find("\"name\":\"r\""), 10, "\"name\":\"q\"");
      write_all(file, text);
      relayout_file(file, pretty);
      ASSERT_NE(read_all(file).find(pretty ? "\"name\": \"q\"" : "\"name\":\"q\""), std::string::npos);
      ASSERT_TRUE(platform::khd_import_block(dir, "chip", file, "", &id, &error)) << error;
      EXPECT_TRUE(read_all(platform::khd_snapshot_path(dir, "chip", id)) == read_all(data + "blocks/golden/chip_imported.kdb"));
      EXPECT_EQ(read_all(dir + "/chip.ksf"), read_all(data + "blocks/golden/chip_imported.ksf"));
      fs::remove_all(dir);
    }
    {
      const std::string dir = hierarchy_project();
      relayout_file(platform::khd_snapshot_path(dir, "chip", 1), pretty);
      write_all(dir + "/chip.ksf", read_all(dir + "/chip.ksf") +
                                       "set_instance_assignment -name PARTITION_CONVERSION FLAT -to u1\n"
                                       "set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to u1\n");
      ASSERT_TRUE(platform::khd_convert_partitions(dir, "chip", &id, nullptr, &error)) << error;
      EXPECT_TRUE(read_all(platform::khd_snapshot_path(dir, "chip", id)) == read_all(data + "partitions/golden/chip.2.kdb"));
      fs::remove_all(dir);
    }
  }
}

}  // namespace

namespace {

// Names are bytes: a partition whose atoms' names are not UTF-8 (the netlist file passes such bytes
// through) is converted to a blackbox, exported and imported as a block, and made flat again like
// any other, its names kept.
TEST_F(PartitionConversion, NamesThatAreNotUtf8AreKept) {
  const auto build = [] {
    platform::test::NETLIST_BUILDER b("bytes");
    CDB_ATOM_NODE* in = b.lut("in\xff", 1);
    CDB_ATOM_NODE* x = b.lut("p\xfe|x\xff", 1);
    CDB_ATOM_NODE* y = b.ff("p\xfe|y");
    b.wire(in, DB_COMB_OUT, x, DB_DATA_A);
    b.wire(x, DB_COMB_OUT, y, DB_DATA_IN);
    b.wire(y, DB_REG_OUT, in, DB_DATA_A);
    return b.release();
  };
  const std::string dir = project_of("bytes", build());
  const std::string ksf = dir + "/bytes.ksf";
  const std::string settings = read_all(ksf);
  for (const char* value : {"BLACKBOX", "FLAT"}) {
    SCOPED_TRACE(value);
    write_all(ksf, settings + "set_instance_assignment -name PARTITION_CONVERSION " + value + " -to \"p\xfe\"\n");
    uint64_t id = 0;
    std::string error;
    ASSERT_TRUE(platform::khd_convert_partitions(dir, "bytes", &id, nullptr, &error)) << error;
    ASSERT_NE(id, 0u);
    if (std::string(value) == "BLACKBOX") {
      const std::string file = platform::khd_block_file_path(dir, "p\xfe");
      ASSERT_TRUE(platform::khd_export_block(dir, "bytes", "p\xfe", file, &error)) << error;
      ASSERT_TRUE(platform::khd_import_block(dir, "bytes", file, "p\xfe", &id, &error)) << error;
      EXPECT_EQ(netlist_of(platform::khd_snapshot_path(dir, "bytes", 3)),
                netlist_of(platform::khd_snapshot_path(dir, "bytes", 2)));
    }
  }
  const std::string boxed = netlist_of(platform::khd_snapshot_path(dir, "bytes", 2));
  EXPECT_TRUE(contains(boxed, "\"name\":\"x\xff\"")) << boxed;
  EXPECT_EQ(netlist_of(platform::khd_snapshot_path(dir, "bytes", 4)), platform::cdb_netlist_to_json(*build()));
}

// The metadata of a design too large for one piece of output is written piece by piece: every
// atom's record whole and once, in order, and nothing after the count.
TEST_F(PartitionIo, MetadataOfALargeDesignIsWrittenWhole) {
  platform::test::NETLIST_BUILDER builder("top");
  constexpr unsigned k_atoms = 30000;  // about 1.7 MB of records
  for (unsigned i = 0; i < k_atoms; ++i) builder.lut("lut_" + std::to_string(i), 1);
  const std::string dir = hierarchy_project(builder.release());
  const std::string file = platform::khd_metadata_path(dir, "chip");
  uint64_t atoms = 0;
  std::string error;
  ASSERT_TRUE(platform::khd_extract_metadata(dir, "chip", file, &atoms, &error)) << error;
  EXPECT_EQ(atoms, k_atoms);
  const std::string text = read_all(file);
  ASSERT_GT(text.size(), size_t{1} << 20);
  size_t at = text.find("\natom ") + 1;
  for (unsigned i = 0; i < k_atoms; ++i) {
    const std::string line = "atom " + std::to_string(i) + " \"lut_" + std::to_string(i) + "\" ";
    ASSERT_EQ(text.compare(at, line.size(), line), 0) << "atom " << i << " at byte " << at;
    at = text.find('\n', at) + 1;
  }
  EXPECT_EQ(text.substr(at), "end " + std::to_string(k_atoms) + "\n");
  // Only the file itself: the temporary went with the rename.
  for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
