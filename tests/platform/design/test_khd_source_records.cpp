// Source-file records in the snapshot payload (round trip, malformed records) and the flow's
// digest of a source file on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/gen_helpers.h"
#include "platform/base/gen_md5.h"
#include "platform/design/flow_file_util.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks how source-file records survive the trip between a design state and its snapshot text,
// and how a source file's digest is taken from disk. The first two tests start from the same
// in-memory state, which is written out as text; one parses that text back and compares bytes and
// fields, the other damages a single record and checks the place and wording of the refusal. The
// last test shares none of this: it makes real files under a temporary project directory and asks
// for their digests.
constexpr const char* k_md5 = "0cc175b9c0f1b6a831c399e269772661";

// A compiled state of revision "chip" with names and three source-file records.
std::unique_ptr<KHD_DESIGN_STATE> state_with_sources() {
  auto state = KHD_DESIGN_STATE::create("chip");
  HDB_NAMESPACE* ns = state->get_hdb();
  HDB_INSTANCE_NAME* cpu = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "cpu");
  HDB_INSTANCE_NAME::create_name(cpu, "ram");
  // The three records differ on purpose: this one has neither digest nor time stamp, the next has
  // both and a name with quotes to escape, and the last has a time stamp alone.
  ns->add_source_file(HDB_SOURCE_FILE::VERILOG_FILE, "top.v");
  HDB_SOURCE_FILE* mif = ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, "mem/rom \"a\".mif");
  mif->set_md5_digest(k_md5);
  mif->set_time_stamp(1767225600);
  HDB_SOURCE_FILE* hex = ns->add_source_file(HDB_SOURCE_FILE::HEX_FILE, "/abs/boot.hex");
  // The largest signed 64-bit value, so a narrower type or a detour through floating point on the
  // way out or back would show.
  hex->set_time_stamp(9223372036854775807);
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  chip->set_atom_netlist(platform::test::load_fixture("small"));
  chip->set_user_family_enum(DEV_FAMILY_PELGAR);
  chip->set_base_family_enum(DEV_FAMILY_PELGAR);
  chip->set_part_name("PG10-P128-C1");
  return state;
}

// Revision name and id are fixed to "chip" and 1, so texts of two states differ only where the
// states do. EXPECT is used because ASSERT cannot return from a function with a result; after a
// failure the caller gets whatever text was left.
std::string snapshot_text(const KHD_DESIGN_STATE& state) {
  std::string text, error;
  EXPECT_TRUE(
      platform::khd_snapshot_text("chip", 1, *state.get_chip_entry(), *state.get_hdb(), &text, &error))
      << error;
  return text;
}

TEST(SnapshotSources, RoundTripKeepsRecordsAndBytes) {
  const auto state = state_with_sources();
  const std::string text = snapshot_text(*state);
  // The fragment begins with the last name record and ends at the netlist keyword, which pins the
  // sources between the two sections, in the order they were added. An unset digest is written as
  // "" and an unset time as 0.
  const std::string lines =
      "name 1 \"ram\" 0\n"
      "source verilog \"top.v\" \"\" 0\n"
      "source mif \"mem/rom \\\"a\\\".mif\" \"" +
      std::string(k_md5) +
      "\" 1767225600\n"
      "source hex \"/abs/boot.hex\" \"\" 9223372036854775807\n"
      "netlist ";
  EXPECT_NE(text.find(lines), std::string::npos) << text.substr(0, 400);

  std::unique_ptr<KHD_DESIGN_STATE> read;
  std::string revision, error;
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_parse_snapshot_text(text, "chip.1.kdb", &read, &revision, &id, &error)) << error;
  // Writing the parsed state again must give the same bytes, which covers the whole text and not
  // just the fields compared below.
  EXPECT_EQ(snapshot_text(*read), text);
  const HDB_NAMESPACE* ns = read->get_hdb();
  // Fatal on a wrong count, since the checks below index records 1 and 2.
  ASSERT_EQ(ns->source_file_count(), 3u);
  const HDB_SOURCE_FILE* mif = ns->source_files()[1];
  EXPECT_EQ(mif->get_type(), HDB_SOURCE_FILE::MIF_FILE);
  EXPECT_EQ(mif->get_unmodified_filename(), "mem/rom \"a\".mif");
  EXPECT_EQ(mif->get_md5_digest(), k_md5);
  EXPECT_EQ(mif->get_time_stamp(), 1767225600);
  EXPECT_EQ(ns->source_files()[2]->get_time_stamp(), 9223372036854775807);
}

TEST(SnapshotSources, MalformedRecordsNameTheirPlace) {
  const auto state = state_with_sources();
  const std::string good = snapshot_text(*state);
  // Kept without its newline, so that a replacement inherits the line end already in the text; the
  // check below adds the newline to prove the record fills its line to the end.
  const std::string mif_line =
      "source mif \"mem/rom \\\"a\\\".mif\" \"" + std::string(k_md5) + "\" 1767225600";
  ASSERT_NE(good.find(mif_line + "\n"), std::string::npos);
  // Lines count from 1: the newlines ahead of the record, plus one.
  const size_t mif_line_number =
      static_cast<size_t>(std::count(good.begin(), good.begin() + good.find(mif_line), '\n')) + 1;
  struct CASE {
    std::string line;  // replaces the mif record (may be two lines)
    // The first match in the faulty line gives the column. For the time stamp -5, the text before
    // it is 54 characters long, so column 55 is expected.
    std::string at;    // the text the column points at, in the record's line
    std::string what;
    size_t line_offset = 0;  // the faulty line after the record's
  };
  const std::string md5 = "\"" + std::string(k_md5) + "\"";
  // Mistakes in one field point at that field, while a wrong number of fields points at the word
  // "source" in column 1. The time 9223372036854775808 is one past the signed 64-bit maximum. In
  // the last row the two records differ in time only, and still count as the same file.
  const std::vector<CASE> cases = {
      {"source memory \"a.mif\" " + md5 + " 1", "memory", "unknown source file kind \"memory\""},
      {"source \"mif\" \"a.mif\" " + md5 + " 1", "\"mif\"", "unknown source file kind \"mif\""},
      {"source MIF \"a.mif\" " + md5 + " 1", "MIF", "unknown source file kind"},
      {"source mif \"\" " + md5 + " 1", "\"\"", "needs a name"},
      {"source mif \"a.mif\" \"0CC175B9C0F1B6A831C399E269772661\" 1", "\"0CC", "bad MD5 digest"},
      {"source mif \"a.mif\" \"abc\" 1", "\"abc\"", "bad MD5 digest"},
      {"source mif \"a.mif\" " + md5 + " -5", "-5", "bad time stamp \"-5\""},
      {"source mif \"a.mif\" " + md5 + " 12a", "12a", "bad time stamp"},
      {"source mif \"a.mif\" " + md5 + " 9223372036854775808", "922", "bad time stamp"},
      {"source mif \"a.mif\" " + md5, "source", "expected \"source <kind> <name> <md5> <time>\""},
      {"source mif \"a.mif\" " + md5 + " 1 2", "source", "expected \"source"},
      {"source mif \"a.mif\" \"\" 1\nsource mif \"a.mif\" \"\" 2", "\"a.mif\"", "given twice", 1},
  };
  for (const CASE& c : cases) {
    std::string text = good;
    text.replace(text.find(mif_line), mif_line.size(), c.line);
    // With an offset of 1 the faulty line is what follows the newline in the replacement;
    // otherwise it is the whole replacement.
    const std::string faulty = c.line.substr(c.line_offset == 0 ? 0 : c.line.find('\n') + 1);
    const std::string where = "r.1.kdb:" + std::to_string(mif_line_number + c.line_offset) + ":" +
                              std::to_string(faulty.find(c.at) + 1) + ": ";
    std::unique_ptr<KHD_DESIGN_STATE> out;
    std::string revision, error;
    uint64_t id = 0;
    EXPECT_FALSE(platform::khd_parse_snapshot_text(text, "r.1.kdb", &out, &revision, &id, &error)) << c.line;
    // A match at position 0 means the message starts with the place, not merely contains it.
    EXPECT_EQ(error.rfind(where, 0), 0u) << c.line << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(out, nullptr);
  }
  // A record before the revision line has no design to belong to.
  std::string early = good;
  early.replace(early.find("revision"), 0, "source hex \"a.hex\" \"\" 0\n");
  std::unique_ptr<KHD_DESIGN_STATE> out;
  std::string revision, error;
  uint64_t id = 0;
  EXPECT_FALSE(platform::khd_parse_snapshot_text(early, "r.1.kdb", &out, &revision, &id, &error));
  EXPECT_EQ(error.rfind("r.1.kdb:2:1: \"source\" before \"revision\"", 0), 0u) << error;
}

TEST(FlowFileUtil, DigestOnDiskFollowsTheProjectDirectory) {
  const platform::test::SCOPED_TEMP_DIR temp("korvan_flow");
  const fs::path& dir = temp.dir();
  fs::create_directories(dir / "mem");
  // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and the
  // file closed before a digest is taken.
  std::ofstream(dir / "mem" / "rom.mif", std::ios::binary) << "abc";
  // The sources below have relative names, which are looked up under this directory.
  platform::SCOPED_PROJECT_DIR_PATH project(dir.string());
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  FLOW_FILE_UTIL* util = FLOW_FILE_UTIL::get_instance();
  ASSERT_EQ(util, FLOW_FILE_UTIL::get_instance());
  // This is the MD5 digest of the three bytes "abc" written above.
  EXPECT_EQ(util->get_md5_digest_on_disk(ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, "mem/rom.mif"), true),
            "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(util->get_md5_digest_on_disk(ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, "mem/no.mif"), true),
            "");
  // An empty digest alone does not say which file failed; the error text does. It is read before
  // the calls below can change it.
  EXPECT_NE(FLOW_FILE_UTIL::last_error().find("mem/no.mif"), std::string::npos);
  // A directory exists at this path but has no content to digest, so the answer is the same empty
  // text as for a missing file or a null source.
  EXPECT_EQ(util->get_md5_digest_on_disk(ns->add_source_file(HDB_SOURCE_FILE::HEX_FILE, "mem"), true), "");
  EXPECT_EQ(util->get_md5_digest_on_disk(nullptr, true), "");
}

}  // namespace
