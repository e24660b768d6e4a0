// The list of the run's files: what a name in each directory of a project is to a revision, the
// names the writers take from it, and the temporaries of atomic writes. Expected names are the ones
// docs/formats.md gives for each file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_revision_files.h"

namespace {

using platform::KHD_PROJECT_PLACE;
using platform::KHD_RUN_FILE;
using platform::KHD_RUN_FILE_KIND;
using K = KHD_RUN_FILE_KIND;
using P = KHD_PROJECT_PLACE;

// One row of the classification table. Rows fill the fields by position, so their order here must
// match the tables' columns. The last three have defaults, which lets a row for a plain file, or
// for a name that is no run file, stop after the kind.
struct NAME_CASE {
  P place;
  std::string name;
  std::string revision;
  K kind;
  // The piece of the name between revision and suffix: a program for messages, the digits for a
  // snapshot, a report's name for reports. A block file has its own stem but leaves this empty, as
  // the "core_stage0.kblk" rows show.
  std::string part = "";
  // The same digits as a number. Zero can stand for "not a snapshot" because "top.0.kdb" is itself
  // refused.
  uint64_t snapshot = 0;
  // The writer's number from a temporary's tail, or zero for a file under its final name. The two
  // can't be confused, since a tail of "tmp-0-0" is refused.
  long writer = 0;
};

// The same name can change meaning with the revision asked about. For revision "top",
// "top.a.b.kmsg" leaves "a.b" as the program, which has a dot and is refused; for "top.a" it
// leaves "b" and is a message file. Reports have no such limit, so "top.a.b.rpt" is a report of
// "top" with the part "a.b".
TEST(RevisionFiles, EachNameIsWhatItsDirectoryAndRevisionMakeIt) {
  // Numbers are tried on both sides of their limits. A snapshot runs from 1 to 4294967295 and a
  // writer from 1 to 2147483647, both without leading zeros; one more than the limit makes the
  // name no run file instead of wrapping around. A temporary needs the leading dot, a replaceable
  // file's name that is valid in that directory, and both numbers of the tail.
  const NAME_CASE cases[] = {
      // The project directory.
      {P::project, "top.ksf", "top", K::settings},
      {P::project, "top.lock", "top", K::lock},
      {P::project, "top.journal", "top", K::journal},
      {P::project, "top.netshell.kmsg", "top", K::messages, "netshell"},
      {P::project, "top.x.kmsg", "top", K::messages, "x"},
      {P::project, "top.rcf", "top", K::rcf},
      {P::project, "sampler.kpf", "top", K::project_file},
      {P::project, "p.kpf", "", K::project_file},
      {P::project, ".kpf", "top", K::none},
      {P::project, "kpf", "top", K::none},
      // A program's name holds no dot, and a message file has one.
      {P::project, "top.kmsg", "top", K::none},
      {P::project, "top..kmsg", "top", K::none},
      {P::project, "top.a.b.kmsg", "top", K::none},
      {P::project, "top.a.b.kmsg", "top.a", K::messages, "b"},
      // Another revision's files, a revision whose name another begins, and other forms.
      {P::project, "other.ksf", "top", K::none},
      {P::project, "other.journal", "top", K::none},
      {P::project, "top.ksf", "to", K::none},
      {P::project, "top.ksf", "top.", K::none},
      {P::project, "topx.ksf", "top", K::none},
      {P::project, "topxy.kmsg", "top", K::none},
      {P::db, "top12.kdb", "top", K::none},
      {P::project, "top.b.ksf", "top", K::none},
      {P::project, "a.b.ksf", "a.b", K::settings},
      {P::project, "a.b.ksf", "a", K::none},
      {P::project, "top.ksf", "", K::none},
      {P::project, ".ksf", "", K::none},
      {P::project, "top.ksf.rcf", "top", K::none},
      {P::project, "top.ksfx", "top", K::none},
      {P::project, "top.Ksf", "top", K::none},
      {P::project, "top.kdb", "top", K::none},
      {P::project, "top.snapshots", "top", K::none},
      {P::project, "sampler_ram_a.mif", "sampler", K::none},
      {P::project, "", "top", K::none},
      // db/.
      {P::db, "top.snapshots", "top", K::snapshot_list},
      {P::db, "top.db_info", "top", K::db_info},
      {P::db, "top.1.kdb", "top", K::snapshot, "1", 1},
      {P::db, "top.2.kdb", "top", K::snapshot, "2", 2},
      {P::db, "top.4294967295.kdb", "top", K::snapshot, "4294967295", 4294967295u},
      {P::db, "top.4294967296.kdb", "top", K::none},
      {P::db, "top.99999999999.kdb", "top", K::none},
      {P::db, "top.0.kdb", "top", K::none},
      {P::db, "top.01.kdb", "top", K::none},
      {P::db, "top.-1.kdb", "top", K::none},
      {P::db, "top.x.kdb", "top", K::none},
      {P::db, "top..kdb", "top", K::none},
      {P::db, "top.kdb", "top", K::none},
      {P::db, "a.3.kdb", "a", K::snapshot, "3", 3},
      {P::db, "a.3.kdb", "a.3", K::none},
      {P::db, "a.3.4.kdb", "a.3", K::snapshot, "4", 4},
      {P::db, "top.map.rpt", "top", K::report, "map"},
      {P::db, "top.map.rpt.json", "top", K::report_json, "map"},
      {P::db, "top.a.b.rpt", "top", K::report, "a.b"},
      {P::db, "top.rpt", "top", K::none},
      {P::db, "top..rpt", "top", K::none},
      {P::db, "top.ksf", "top", K::none},
      {P::db, "top.lock", "top", K::none},
      {P::db, "p.kpf", "top", K::none},
      {P::db, "other.snapshots", "top", K::none},
      // export/.
      {P::exports, "top.kdb", "top", K::exported_design},
      {P::exports, "top.kmeta", "top", K::metadata},
      {P::exports, "core_stage0.kblk", "top", K::block},
      {P::exports, "core_stage0.kblk", "", K::block},
      {P::exports, "a-b.c_D9.kblk", "top", K::block},
      {P::exports, "a b.kblk", "top", K::none},
      {P::exports, "a|b.kblk", "top", K::none},
      {P::exports, ".kblk", "top", K::none},
      {P::exports, "top.1.kdb", "top", K::none},
      {P::exports, "other.kdb", "top", K::none},
      {P::exports, "top.ksf", "top", K::none},
      {P::exports, "notes.txt", "top", K::none},
      // Temporaries of atomic writes: the file they replace, and their writer.
      {P::project, ".top.ksf.tmp-42-0", "top", K::settings, "", 0, 42},
      {P::project, ".top.netshell.kmsg.tmp-7-12", "top", K::messages, "netshell", 0, 7},
      {P::project, ".top.journal.tmp-1-0", "top", K::journal, "", 0, 1},
      {P::project, ".top.journal.tmp-2-0", "top", K::journal, "", 0, 2},
      {P::project, ".top.journal.tmp-2147483647-0", "top", K::journal, "", 0, 2147483647},
      {P::project, ".top.journal.tmp-2147483648-0", "top", K::none},
      {P::project, ".top.journal.tmp-0-0", "top", K::none},
      {P::project, ".top.journal.tmp-024-0", "top", K::none},
      {P::project, ".top.journal.tmp-24", "top", K::none},
      {P::project, ".top.journal.tmp-24-", "top", K::none},
      {P::project, ".top.journal.tmp--1", "top", K::none},
      {P::project, ".top.journal.tmp-24-x", "top", K::none},
      {P::project, ".top.journal.tmp-x-1", "top", K::none},
      {P::project, "top.journal.tmp-24-1", "top", K::none},
      {P::project, "..tmp-24-1", "top", K::none},
      {P::project, ".p.kpf.tmp-5-0", "top", K::project_file, "", 0, 5},
      // The lock is written in place, never replaced: nothing of ours is named as its temporary.
      {P::project, ".top.lock.tmp-5-0", "top", K::none},
      {P::project, ".other.ksf.tmp-5-0", "top", K::none},
      {P::db, ".top.12.kdb.tmp-5-7", "top", K::snapshot, "12", 12, 5},
      {P::db, ".top.db_info.tmp-5-7", "top", K::db_info, "", 0, 5},
      {P::db, ".top.ksf.tmp-5-7", "top", K::none},
      {P::exports, ".core_stage0.kblk.tmp-5-2", "top", K::block, "", 0, 5},
      {P::exports, ".notes.txt.tmp-5-0", "top", K::none},
  };
  for (const NAME_CASE& c : cases) {
    // Many rows repeat a name with another directory or revision, so all three are needed to tell
    // which row failed.
    SCOPED_TRACE(std::string(platform::khd_place_dir(c.place)) + "/" + c.name + " of \"" + c.revision + "\"");
    // No file is created here: the result must follow from the place, the name and the revision
    // alone.
    const KHD_RUN_FILE file = platform::khd_revision_file_of(c.place, c.name, c.revision);
    EXPECT_EQ(file.kind, c.kind);
    EXPECT_EQ(file.is_run_file(), c.kind != K::none);
    // A refused name has nothing more to compare. Its row holds only defaults for the other
    // fields, and this test asks nothing of them.
    if (c.kind == K::none) continue;
    EXPECT_EQ(file.part, c.part);
    EXPECT_EQ(file.snapshot, c.snapshot);
    EXPECT_EQ(file.writer, c.writer);
    // Being a temporary and having a writer go together, so either one can be used to ask the
    // question.
    EXPECT_EQ(file.temporary(), c.writer != 0);
    // A temporary's file is its name without the leading dot and the tail.
    const std::string expected_file = c.writer == 0 ? c.name : c.name.substr(1, c.name.rfind(".tmp-") - 1);
    // For ".top.ksf.tmp-42-0" the tail starts at index 8, so seven characters from index 1 give
    // "top.ksf". The search runs from the end because the replaced file's own name may contain
    // ".tmp-".
    EXPECT_EQ(file.file, expected_file);
  }
}

// The names the writers use, as docs/formats.md gives them.
TEST(RevisionFiles, WritersNamesAreTheDocumentedOnes) {
  // These functions build the names that khd_revision_file_of takes apart in the first test, so a
  // change to a suffix or separator must be made to both directions. The project file is named
  // after the project; most of the others start with the revision.
  EXPECT_EQ(platform::khd_project_file_name("sampler"), "sampler.kpf");
  EXPECT_EQ(platform::khd_settings_file_name("top"), "top.ksf");
  EXPECT_EQ(platform::khd_lock_file_name("top"), "top.lock");
  EXPECT_EQ(platform::khd_journal_name("top"), "top.journal");
  EXPECT_EQ(platform::khd_message_file_name("top", "netshell"), "top.netshell.kmsg");
  EXPECT_EQ(platform::khd_rcf_file_name("top"), "top.rcf");
  EXPECT_EQ(platform::khd_snapshot_list_name("top"), "top.snapshots");
  EXPECT_EQ(platform::khd_db_info_name("top"), "top.db_info");
  EXPECT_EQ(platform::khd_snapshot_name("top", 1), "top.1.kdb");
  // The largest snapshot number that the first test still reads back as a snapshot.
  EXPECT_EQ(platform::khd_snapshot_name("top", 4294967295u), "top.4294967295.kdb");
  EXPECT_EQ(platform::khd_exported_design_name("top"), "top.kdb");
  EXPECT_EQ(platform::khd_metadata_name("top"), "top.kmeta");
  // A block's name is rewritten to fit a file name, and the step can't be undone:
  // "core_stage0.kblk" doesn't tell whether the underscore was a bar or was there from the start.
  EXPECT_EQ(platform::khd_block_file_name("core|stage0"), "core_stage0.kblk");
  // Replacement goes byte by byte. Letters, digits, dot, hyphen and underscore stay, and the two
  // bytes of the accented letter become two underscores. The dot after \xA9 also ends the escape;
  // a hex digit placed directly there would be read as part of it.
  EXPECT_EQ(platform::khd_block_file_name("a:b c/d\xC3\xA9.e-f_9"), "a_b_c_d__.e-f_9.kblk");
  // An empty name isn't refused here, but the first test reads ".kblk" as no run file, so only a
  // non-empty block name can be recognised again.
  EXPECT_EQ(platform::khd_block_file_name(""), ".kblk");
  // Here the kind picks the suffix, so the two report forms share one function and differ only in
  // that argument.
  EXPECT_EQ(platform::khd_run_file_name(K::report, "top", "fit"), "top.fit.rpt");
  EXPECT_EQ(platform::khd_run_file_name(K::report_json, "top", "fit"), "top.fit.rpt.json");
  // The arguments are the file to be replaced, the writer, and a further number that keeps apart
  // temporaries of the same file and writer.
  EXPECT_EQ(platform::temp_file_name("top.ksf", 42, 0), ".top.ksf.tmp-42-0");
  // Both numbers at their upper ends must be printed in full: the writer is the largest the first
  // test accepts, and the last number is the largest of 64 unsigned bits.
  EXPECT_EQ(platform::temp_file_name("top.ksf", 2147483647, 18446744073709551615u),
            ".top.ksf.tmp-2147483647-18446744073709551615");
}

// A temporary's text is that of the file it replaces with "a temporary of" in front. The revision
// is quoted only for files that belong to one, so the project file and block files go without it.
TEST(RevisionFiles, MessagesSayWhatAFileIsAndWhose) {
  const struct {
    P place;
    const char* name;
    // Empty for a name that is no run file, so a caller can tell from the text alone that there is
    // nothing to describe.
    const char* text;
  } cases[] = {
      {P::project, "top.journal", "the record of a change of revision \"top\""},
      {P::project, ".top.journal.tmp-3-1", "a temporary of the record of a change of revision \"top\""},
      {P::project, "p.kpf", "the project file"},
      {P::exports, "b.kblk", "a block file"},
      {P::project, "notes.txt", ""},
  };
  for (const auto& c : cases) {
    // The revision is passed twice, first to classify the name and then to be quoted in the text.
    EXPECT_EQ(platform::khd_run_file_text(platform::khd_revision_file_of(c.place, c.name, "top"), "top"),
              c.text)
        << c.name;
  }
}

// To a project, a name is the first listed revision's whose file it is, or every revision's.
TEST(RevisionFiles, AProjectsFileBelongsToTheRevisionThatListsIt) {
  const std::vector<std::string> none;
  const std::vector<std::string> one{"top"};
  // One name begins the other, so a file of "a.b" may also fit "a", and list order decides.
  // "a.b.map.rpt" goes to "a", whose report part may be "b.map". "a.b.netshell.kmsg" doesn't fit
  // "a", because "b.netshell" has a dot, and so falls through to "a.b".
  const std::vector<std::string> two{"a", "a.b"};
  const struct {
    P place;
    const char* name;
    // A reference to one of the vectors above, which must outlive the table.
    const std::vector<std::string>& revisions;
    K kind;
    // Empty when no listed revision owns the name: for project and block files, which are found
    // even with an empty list, and for names that are no run file.
    const char* revision;
  } cases[] = {
      {P::project, "top.journal", one, K::journal, "top"},
      {P::project, "top.journal", none, K::none, ""},
      {P::project, "other.journal", one, K::none, ""},
      {P::project, "a.b.ksf", two, K::settings, "a.b"},
      {P::project, "a.ksf", two, K::settings, "a"},
      {P::project, "a.b.netshell.kmsg", two, K::messages, "a.b"},
      {P::project, "a.b.kmsg", two, K::messages, "a"},
      {P::db, "a.b.map.rpt", two, K::report, "a"},
      {P::db, ".a.b.3.kdb.tmp-9-9", two, K::snapshot, "a.b"},
      {P::project, "p.kpf", none, K::project_file, ""},
      {P::exports, "x.kblk", none, K::block, ""},
      {P::exports, "a.b.kdb", two, K::exported_design, "a.b"},
      {P::project, "notes.txt", two, K::none, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty so that the rows expecting an empty revision pass only if the call clears
    // it.
    std::string revision = "stale";
    EXPECT_EQ(platform::khd_project_file_of(c.place, c.name, c.revisions, &revision).kind, c.kind);
    EXPECT_EQ(revision, c.revision);
  }
}

// What the first exclusive hold of a revision removes once the writer has ended: temporaries of the
// revision's replaced files in their own directory, and of block files in export/.
TEST(RevisionFiles, StaleTemporariesAreTheRevisionsAndBlocksOnly) {
  // A writer of zero means the name is not this revision's to remove, even if it is a well-formed
  // temporary. The first test recognises ".p.kpf.tmp-5-0" with writer 5, yet the project file's
  // temporary gives zero here because other revisions share that file. Block temporaries count
  // whatever their stem.
  const struct {
    P place;
    const char* name;
    long writer;
  } cases[] = {
      {P::project, ".top.ksf.tmp-9-0", 9},
      {P::project, ".top.rcf.tmp-9-0", 9},
      {P::project, ".top.journal.tmp-9-0", 9},
      {P::project, ".top.netshell.kmsg.tmp-9-0", 9},
      {P::db, ".top.snapshots.tmp-9-0", 9},
      {P::db, ".top.db_info.tmp-9-0", 9},
      {P::db, ".top.1.kdb.tmp-9-0", 9},
      {P::db, ".top.map.rpt.tmp-9-0", 9},
      {P::db, ".top.map.rpt.json.tmp-9-0", 9},
      {P::exports, ".top.kdb.tmp-9-0", 9},
      {P::exports, ".top.kmeta.tmp-9-0", 9},
      {P::exports, ".any.kblk.tmp-9-0", 9},
      // Every revision's project file, the lock, another revision's, another place's, a file itself.
      {P::project, ".p.kpf.tmp-9-0", 0},
      {P::project, ".top.lock.tmp-9-0", 0},
      {P::project, ".other.ksf.tmp-9-0", 0},
      {P::db, ".top.ksf.tmp-9-0", 0},
      {P::project, ".top.snapshots.tmp-9-0", 0},
      {P::exports, ".top.1.kdb.tmp-9-0", 0},
      {P::project, "top.ksf", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::khd_revision_temp_writer(c.place, c.name, "top"), c.writer) << c.name;
}

// This check knows no kinds, places or revisions; it compares the name with one given target.
// ".a.tmp-b.tmp-3-4" must be split at its last ".tmp-", giving "a.tmp-b" and writer 3; a split at
// the first would leave "b" where the writer's number belongs. An empty target matches nothing.
TEST(RevisionFiles, ATemporaryIsItsOwnFilesOnly) {
  const struct {
    const char* name;
    const char* target;
    long writer;
  } cases[] = {
      {".routes.rcf.tmp-12-0", "routes.rcf", 12},
      {".routes.rcf.tmp-12-0", "other.rcf", 0},
      {".routes.rcf.tmp-12-0", "", 0},
      {".a.tmp-b.tmp-3-4", "a.tmp-b", 3},
      {".routes.rcf.old", "routes.rcf", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::khd_temp_file_writer_of(c.name, c.target), c.writer) << c.name;
}

// Trailing slashes are ignored, and both "." and the empty string mean the project directory. A
// lone "/" must not be trimmed down to that empty string, since it would then pass for the
// project. Deeper paths such as "db/x" are refused, not matched by their beginning.
TEST(RevisionFiles, PlacesAreTheThreeDirectories) {
  const struct {
    const char* dir;
    bool known;
    P place;
  } cases[] = {
      {".", true, P::project},        {"", true, P::project},
      {"./", true, P::project},       {"db", true, P::db},
      {"db/", true, P::db},           {"export", true, P::exports},
      {"export//", true, P::exports}, {"db/x", false, P::project},
      {"exports", false, P::project}, {"/", false, P::project},
      {"..", false, P::project},
  };
  for (const auto& c : cases) {
    // Set to another place first, so that a project row can't pass on a value the call never
    // wrote.
    P place = P::db;
    EXPECT_EQ(platform::khd_place_of_dir(c.dir, &place), c.known) << c.dir;
    // For an unknown directory the row's place is only filler, and what the call leaves in the
    // output is not checked.
    if (c.known) {
      EXPECT_EQ(place, c.place) << c.dir;
      P back = P::db;
      // Going back through the directory's standard spelling must reach the same place: "export//"
      // gives exports, and the name of exports gives exports again.
      EXPECT_TRUE(platform::khd_place_of_dir(platform::khd_place_dir(place), &back));
      EXPECT_EQ(back, place);
    }
  }
}

}  // namespace
