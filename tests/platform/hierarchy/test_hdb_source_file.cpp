// Source-file records: the kind table both ways, records in a name space (order, one per kind and
// name, refusals), full paths under the project directory, and the digest and time-stamp checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/gen_helpers.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_source_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks source-file kinds, records, names, paths and stamps through the public calls. Records
// come from a name space made by an HDB_NAME_MGR local to the test, so the tests hold plain
// pointers and delete nothing. A record is keyed by kind and name together; its digest and time
// stamp hang on that record and survive a repeated add. Full paths depend on the project directory
// in force at the call, and their result also says whether a regular file is there, so those tests
// build a real directory tree.
TEST(HdbSourceFileTypes, WordsAndValuesGoBothWays) {
  // Pins the numbers themselves, so renumbering these two kinds fails here even if the words still
  // match.
  EXPECT_EQ(HDB_SOURCE_FILE::HEX_FILE, 12);
  EXPECT_EQ(HDB_SOURCE_FILE::MIF_FILE, 13);
  std::vector<std::string> seen;
  // The scan runs over plain numbers, gaps included, rather than a list of kinds. A kind numbered
  // 64 or higher would not be reached without raising the bound.
  for (int value = 0; value < 64; ++value) {
    const auto type = static_cast<HDB_SOURCE_FILE::TYPE>(value);
    const char* word = platform::hdb_source_file_type_word(type);
    ASSERT_EQ(word != nullptr, platform::hdb_is_source_file_type(value)) << value;
    if (word == nullptr) continue;
    // Two kinds with one word could not both come back from the reverse lookup, so each new word
    // is compared with those already seen.
    for (const std::string& other : seen) EXPECT_NE(other, word) << "two kinds share a word";
    seen.push_back(word);
    // Preset to a fixed kind, so for the other kinds a match below proves that the lookup wrote
    // its result.
    HDB_SOURCE_FILE::TYPE back = HDB_SOURCE_FILE::OTHER_FILE;
    ASSERT_TRUE(platform::hdb_source_file_type_from_word(word, &back)) << word;
    EXPECT_EQ(back, type);
  }
  EXPECT_STREQ(platform::hdb_source_file_type_word(HDB_SOURCE_FILE::MIF_FILE), "mif");
  EXPECT_STREQ(platform::hdb_source_file_type_word(HDB_SOURCE_FILE::HEX_FILE), "hex");
  EXPECT_STREQ(platform::hdb_source_file_type_word(HDB_SOURCE_FILE::VERILOG_FILE), "verilog");
  // Words match exactly: upper case, a trailing blank, the empty text and an unknown word are
  // refused. The preset TEXT_FILE must survive, as a failed lookup leaves the output alone.
  for (const char* word : {"MIF", "", "mif ", "memory"}) {
    HDB_SOURCE_FILE::TYPE type = HDB_SOURCE_FILE::TEXT_FILE;
    EXPECT_FALSE(platform::hdb_source_file_type_from_word(word, &type)) << word;
    EXPECT_EQ(type, HDB_SOURCE_FILE::TEXT_FILE);
  }
}

TEST(HdbSourceFiles, KeptInOrderOncePerKindAndName) {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  HDB_SOURCE_FILE* v = ns->add_source_file(HDB_SOURCE_FILE::VERILOG_FILE, "top.v");
  HDB_SOURCE_FILE* a = ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, "rom.mif");
  HDB_SOURCE_FILE* h = ns->add_source_file(HDB_SOURCE_FILE::HEX_FILE, "rom.mif");  // another kind
  ASSERT_TRUE(v && a && h);
  // Given in upper case and read back in lower case. The digest also serves as a mark that shows
  // whether the repeated add below resets the record.
  ASSERT_TRUE(a->set_md5_digest("0CC175B9C0F1B6A831C399E269772661"));
  EXPECT_EQ(a->get_md5_digest(), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, "rom.mif"), a);  // the same record, stamps kept
  EXPECT_EQ(a->get_md5_digest(), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(ns->find_source_file(HDB_SOURCE_FILE::HEX_FILE, "rom.mif"), h);
  // The name exists, but only as a Verilog file; a lookup needs both halves of the key to match.
  EXPECT_EQ(ns->find_source_file(HDB_SOURCE_FILE::HEX_FILE, "top.v"), nullptr);
  // A refused name gives null and leaves no record behind, which the count of 3 further down
  // confirms.
  for (const std::string& bad : {std::string(), std::string("a\nb"), std::string("tab\there")}) {
    EXPECT_EQ(ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, bad), nullptr);
  }
  EXPECT_EQ(ns->add_source_file(static_cast<HDB_SOURCE_FILE::TYPE>(999), "x.mif"), nullptr);

  // Order of adding, not sorted: by name "rom.mif" would precede "top.v", and by kind number h
  // (12) would precede a (13).
  const std::vector<HDB_SOURCE_FILE*> expected = {v, a, h};
  EXPECT_EQ(std::vector<HDB_SOURCE_FILE*>(ns->begin_source_file(), ns->end_source_file()), expected);
  EXPECT_EQ(ns->source_file_count(), 3u);
  std::vector<HDB_SOURCE_FILE*> walked;
  for (HDB_SOURCE_FILE* file : ns->source_files()) walked.push_back(file);
  EXPECT_EQ(walked, expected);
}

TEST(HdbSourceFiles, DigestAndTimeStampRefuseWhatCannotBeStored) {
  HDB_NAME_MGR mgr;
  HDB_SOURCE_FILE* f = mgr.create_namespace("top")->add_source_file(HDB_SOURCE_FILE::HEX_FILE, "x.hex");
  ASSERT_TRUE(f->set_md5_digest("d41d8cd98f00b204e9800998ecf8427e"));
  // In turn 31 digits, 33 digits, 32 characters with a non-hex letter, and 32 characters of which
  // the first is a blank. Neither the length nor the digits alone are enough.
  for (const char* bad : {"d41d8cd98f00b204e9800998ecf8427", "d41d8cd98f00b204e9800998ecf8427e0",
                          "g41d8cd98f00b204e9800998ecf8427e", " d41d8cd98f00b204e9800998ecf8427"}) {
    EXPECT_FALSE(f->set_md5_digest(bad)) << bad;
    EXPECT_EQ(f->get_md5_digest(), "d41d8cd98f00b204e9800998ecf8427e");
  }
  // The empty text is the one accepted value that is not 32 digits; it clears the digest.
  EXPECT_TRUE(f->set_md5_digest(""));
  EXPECT_EQ(f->get_md5_digest(), "");
  EXPECT_EQ(f->get_time_stamp(), 0);
  EXPECT_TRUE(f->set_time_stamp(1767225600));
  // A negative stamp is refused and the stamp set just before stays, as with a refused digest.
  EXPECT_FALSE(f->set_time_stamp(-1));
  EXPECT_EQ(f->get_time_stamp(), 1767225600);
}

// A source file's name is any text without control characters and DEL; blanks, '~' and bytes from
// 0x80 up are plain text.
TEST(HdbSourceFiles, NamesRefuseControlCharactersAndDel) {
  // The explicit length 3 keeps the NUL inside the name, where a plain literal would end at "a".
  // Literals such as "a\x1f" "b" are split because a hex escape takes all hex digits that follow,
  // so an unsplit b would become part of the number.
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"", false},           {std::string("a\0b", 3), false}, {"a\x01" "b", false}, {"a\tb", false},
      {"a\x1f" "b", false},   {"a\x7f" "b", false},               {"a b.v", true},    {"a~b.v", true},
      {"\x80\xff.v", true}, {"rtl/top.v", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::hdb_is_valid_source_file_name(c.name), c.valid) << c.name;
  }
}

// A project directory with one file "rom.mif" and a sibling "../shared.hex".
class SourcePaths : public testing::Test {
 protected:
  void SetUp() override {
    m_root = m_temp.dir();
    // The empty directory "sub" serves two cases: a path that goes through it and back, and a name
    // that exists but is not a file.
    fs::create_directories(m_root / "proj" / "sub");
    std::ofstream(m_root / "proj" / "rom.mif") << "WIDTH=8;\n";
    std::ofstream(m_root / "shared.hex") << ":00000001FF\n";
  }
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_src"};
  fs::path m_root;
};

TEST_F(SourcePaths, FullPathJoinsUnderTheProjectDirectory) {
  const std::string proj = (m_root / "proj").string();
  // An empty project directory falls back on the working directory. The test does not control what
  // lies there, so that case works out its expected result at run time.
  const std::string cwd = fs::current_path().string();
  // The path is filled in even when found is false, so callers can name the missing file. It comes
  // out normalized: "./sub/../rom.mif" under "proj/" gives "proj/rom.mif".
  const struct {
    std::string project_dir;
    std::string name;
    std::string path;
    bool found;
  } k_cases[] = {
      {proj, "rom.mif", proj + "/rom.mif", true},
      {proj + "/", "./sub/../rom.mif", proj + "/rom.mif", true},
      {proj, "../shared.hex", (m_root / "shared.hex").string(), true},
      {proj, "missing.mif", proj + "/missing.mif", false},
      {proj, "sub", proj + "/sub", false},  // a directory is no file
      {"/elsewhere", (m_root / "proj/./rom.mif").string(), proj + "/rom.mif", true},  // absolute: kept
      {"", "rom.mif", cwd + "/rom.mif", fs::is_regular_file(cwd + "/rom.mif")},
  };
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  for (const auto& c : k_cases) {
    // Sets the project directory for this round only; it has to be alive while get_fullpath runs.
    platform::SCOPED_PROJECT_DIR_PATH dir(c.project_dir);
    // "rom.mif" appears in the first and last case with the same kind, so both get one record. Its
    // path must follow the directory of the moment and cannot be kept from the first call.
    HDB_SOURCE_FILE* file = ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, c.name);
    std::string path;
    EXPECT_EQ(file->get_fullpath(&path), c.found) << c.project_dir << " + " << c.name;
    EXPECT_EQ(path, c.path) << c.project_dir << " + " << c.name;
    // Resolving the path leaves the name as it was given, dots and all.
    EXPECT_EQ(file->get_unmodified_filename(), c.name);
  }
}

}  // namespace
