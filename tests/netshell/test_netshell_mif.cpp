// netshell --update_mif on a small compiled project built here: which files are processed and
// reported, the contents the RAM atoms get, the stamps the committed snapshot keeps, and the errors
// of files no memory can use.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "netshell/katm_cmd.h"
#include "netshell/katm_mif_update.h"
#include "netshell/katm_msg_factories.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/hierarchy/hdb_source_file.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"
#include "tests/netshell/netshell_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using platform::test::COMMAND_RUN;
using platform::test::netshell_binary;
using platform::test::run_netshell;
using platform::test::run_command;
using platform::test::shell_quote;

constexpr const char* k_part = "PG10-P128-C1";


void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string mif(unsigned width, unsigned depth, const std::vector<unsigned>& words) {
  std::string text = "WIDTH=" + std::to_string(width) + ";\nDEPTH=" + std::to_string(depth) +
                     ";\nADDRESS_RADIX=UNS;\nDATA_RADIX=UNS;\nCONTENT BEGIN\n";
  for (size_t a = 0; a < words.size(); ++a)
    text += std::to_string(a) + " : " + std::to_string(words[a]) + ";\n";
  return text + "END;\n";
}

// The bits of `words` as a RAM atom keeps them: bit b of word a at a * width + b.
std::vector<bool> bits_of(unsigned width, const std::vector<unsigned>& words) {
  std::vector<bool> bits;
  for (unsigned word : words)
    for (unsigned b = 0; b < width; ++b) bits.push_back((word >> b) & 1u);
  return bits;
}

struct RAM {
  const char* name;
  unsigned width;
  unsigned depth;
  const char* file;  // as the atom names it
};

// Writes a compiled project `name` in `dir`: one RAM atom per entry of `rams` (contents all zero),
// and one source-file record per entry of `sources`.
void make_project(const fs::path& dir, const std::string& name, const std::vector<RAM>& rams,
                  const std::vector<std::pair<HDB_SOURCE_FILE::TYPE, std::string>>& sources) {
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(platform::kpf_write_project_file(platform::kpf_project_file_path(dir.string(), name),
                                               {name, {name}, name}, &error))
      << error;
  write(dir / (name + ".ksf"),
        "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n"
        "set_global_assignment -name DEVICE " +
            std::string(k_part) + "\n");
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name(k_part));
  ASSERT_NE(device.get(), nullptr);
  CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_PELGAR);
  std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create(name);
  auto netlist = std::make_unique<CDB_ATOM_NETLIST>(name);
  for (const RAM& ram : rams) {
    CDB_ATOM_NODE* atom = netlist->create_atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, ram.name, {}, {});
    ASSERT_TRUE(cga->set_uint_data(atom, CGA_UINT_LOGICAL_RAM_WIDTH, ram.width));
    ASSERT_TRUE(cga->set_uint_data(atom, CGA_UINT_LOGICAL_RAM_DEPTH, ram.depth));
    ASSERT_TRUE(cga->set_string_data(atom, k_cdb_ram_init_file_attr, ram.file));
    ASSERT_TRUE(cga->set_bitvec_data(atom, CGA_BITVEC_MEM_CONTENTS,
                                     std::vector<bool>(static_cast<size_t>(ram.width) * ram.depth, false)));
  }
  for (const auto& [type, file] : sources) state->get_hdb()->add_source_file(type, file);
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  chip->set_atom_netlist(std::move(netlist));
  chip->set_user_family_enum(DEV_FAMILY_PELGAR);
  chip->set_base_family_enum(DEV_FAMILY_PELGAR);
  chip->set_part_name(k_part);
  KHD_DESIGN design(dir.string(), name);
  design.set_current_state(std::move(state));
  ASSERT_TRUE(design.get_database_utils()->commit(nullptr, &error)) << error;
}

// The latest snapshot of a project, loaded.
struct LOADED {
  std::unique_ptr<KHD_DESIGN> design;
  KHD_DESIGN_STATE* state = nullptr;
  KHD_SNAPSHOT id = 0;

  CDB_ATOM_NODE* atom(const std::string& name) const {
    for (CDB_ATOM_NODE* node : state->get_chip_entry()->get_atom_netlist()->raw_nodes())
      if (node->get_name() == name) return node;
    return nullptr;
  }
  std::vector<bool> contents(const std::string& name) const {
    std::vector<bool> bits;
    cga_current_interface()->get_bitvec_data(atom(name), CGA_BITVEC_MEM_CONTENTS, &bits);
    return bits;
  }
  const HDB_SOURCE_FILE* source(const std::string& name) const {
    HDB_NAMESPACE* ns = state->get_hdb();
    for (auto it = ns->begin_source_file(); it != ns->end_source_file(); ++it)
      if ((*it)->get_unmodified_filename() == name) return *it;
    return nullptr;
  }
};

LOADED load_latest(const fs::path& dir, const std::string& name) {
  LOADED loaded;
  loaded.design = std::make_unique<KHD_DESIGN>(dir.string(), name);
  KHD_DATABASE_UTILS* db = loaded.design->get_database_utils();
  loaded.id = db->get_latest_snapshot();
  std::string error;
  EXPECT_TRUE(db->load_design(loaded.id, 0, KHD_LOAD_SETTING{}, &error)) << error;
  loaded.state = loaded.design->get_current_state();
  cga_init_for(DEV_FAMILY_PELGAR);
  return loaded;
}

// The digests of the two files the update test writes, fixed (computed once outside the program),
// so the test needs no tool of the machine.
constexpr const char* k_shared_mif_md5 = "63d47c7be1206d410921c7e860357a43";
constexpr const char* k_b_hex_md5 = "d9475ce457f9543e8036cc82599c1abc";

class NetshellMif : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    dir_ = m_temp.dir();
  }
  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_mif"};
  fs::path dir_;
};

TEST_F(NetshellMif, UpdatesMemoriesReportsEachFileOnceAndStampsIt) {
  const std::vector<unsigned> shared = {1, 2, 3, 250, 0, 7, 8, 9};
  const std::vector<unsigned> hex_words = {0x12, 0x34, 0x56, 0x78};
  // Two RAMs read one file, named two ways; a third RAM reads a HEX file by its absolute path.
  write(dir_ / "mem/shared.mif", mif(8, 8, shared));
  write(dir_ / "b.hex", ":0400000012345678E8\n:00000001FF\n");
  write(dir_ / "unused.mif", mif(8, 8, {5}));
  const std::string hex_path = (dir_ / "b.hex").string();
  // A fourth RAM names no file: no file is its, and its words stay.
  make_project(dir_, "top",
               {{"ram_x", 8, 8, "mem/shared.mif"},
                {"ram_y", 8, 8, "./mem/../mem/shared.mif"},
                {"ram_z", 8, 4, hex_path.c_str()},
                {"ram_w", 8, 8, ""}},
               {{HDB_SOURCE_FILE::MIF_FILE, "mem/shared.mif"},
                {HDB_SOURCE_FILE::MIF_FILE, "mem/shared.mif"},  // the same record again
                {HDB_SOURCE_FILE::HEX_FILE, "b.hex"},
                {HDB_SOURCE_FILE::MIF_FILE, "unused.mif"},
                {HDB_SOURCE_FILE::MIF_FILE, "gone.mif"},
                {HDB_SOURCE_FILE::VERILOG_FILE, "top.v"}});

  const COMMAND_RUN run = run_netshell(dir_ / "top.kpf", {"--update_mif"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("Warning (39023)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("gone.mif"), std::string::npos) << run.output;
  // Sorted by path, each once; the unused file is not listed.
  const std::string hex_line = "Processed Memory Initialization File " + (dir_ / "b.hex").string();
  const std::string mif_line = "Processed Memory Initialization File " + (dir_ / "mem/shared.mif").string();
  const size_t hex_at = run.output.find(hex_line);
  const size_t mif_at = run.output.find(mif_line);
  ASSERT_NE(hex_at, std::string::npos) << run.output;
  ASSERT_NE(mif_at, std::string::npos) << run.output;
  EXPECT_LT(hex_at, mif_at);
  EXPECT_EQ(run.output.find(mif_line, mif_at + 1), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("unused.mif"), std::string::npos) << run.output;

  LOADED after = load_latest(dir_, "top");
  EXPECT_EQ(after.id, 2u);
  EXPECT_EQ(after.contents("ram_x"), bits_of(8, shared));
  EXPECT_EQ(after.contents("ram_y"), bits_of(8, shared));
  EXPECT_EQ(after.contents("ram_z"), bits_of(8, hex_words));
  EXPECT_EQ(after.contents("ram_w"), std::vector<bool>(64, false));
  EXPECT_EQ(after.source("mem/shared.mif")->get_md5_digest(), k_shared_mif_md5);
  EXPECT_EQ(after.source("b.hex")->get_md5_digest(), k_b_hex_md5);
  EXPECT_GT(after.source("b.hex")->get_time_stamp(), 0);
  EXPECT_EQ(after.source("unused.mif")->get_md5_digest(), "");
  EXPECT_EQ(after.source("unused.mif")->get_time_stamp(), 0);

  // Nothing changed since: a flow's re-run re-applies the same files, reports and stamps them
  // again and saves the next snapshot.
  const COMMAND_RUN again = run_netshell(dir_ / "top.kpf", {"--update_mif"});
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find(hex_line), std::string::npos) << again.output;
  EXPECT_NE(again.output.find(mif_line), std::string::npos) << again.output;
  EXPECT_EQ(again.output.find("unused.mif"), std::string::npos) << again.output;
  LOADED rerun = load_latest(dir_, "top");
  EXPECT_EQ(rerun.id, 3u);
  EXPECT_EQ(rerun.contents("ram_x"), bits_of(8, shared));
  EXPECT_EQ(rerun.source("b.hex")->get_md5_digest(), k_b_hex_md5);
}

// A memory-initialization file that is there but cannot be read is named with the reason and
// skipped, as a missing one is: the other files are still processed and saved.
TEST_F(NetshellMif, FilesThatCannotBeReadAreNamedWithTheReasonAndSkipped) {
  struct CASE {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes the odd "odd.mif"
    std::string expected;                        // the warning's text after the path; "" for "Can't find"
    bool needs_permissions = false;              // a check root's reads pass
  };
  const CASE cases[] = {
      {"directory", [](const fs::path& p) { fs::create_directories(p); }, ": Is a directory"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, ": a device, not a file"},
      {"no permission",
       [](const fs::path& p) {
         write(p, mif(8, 8, {1}));
         fs::permissions(p, fs::perms::none);
       },
       ": Permission denied", true},
      {"missing", [](const fs::path&) {}, ""},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("gone.mif", p); }, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_permissions && ::geteuid() == 0) continue;
    const fs::path dir = dir_ / c.name;
    write(dir / "good.mif", mif(8, 8, {9, 9}));
    c.make(dir / "odd.mif");
    make_project(dir, "top", {{"ram_p", 8, 8, "good.mif"}, {"ram_q", 8, 8, "odd.mif"}},
                 {{HDB_SOURCE_FILE::MIF_FILE, "good.mif"}, {HDB_SOURCE_FILE::MIF_FILE, "odd.mif"}});
    const COMMAND_RUN run = run_netshell(dir / "top.kpf", {"--update_mif"});
    EXPECT_EQ(run.code, 0) << run.output;
    const std::string odd = (dir / "odd.mif").string();
    const std::string warning =
        c.expected.empty()
            ? "Warning (39023): Can't find Memory Initialization File " + odd + " -- skipped updates for this file"
            : "Warning (25150): Can't read Memory Initialization File " + odd +
                  " -- skipped updates for this file" + c.expected;
    EXPECT_NE(run.output.find(warning + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Processed Memory Initialization File " + (dir / "good.mif").string()),
              std::string::npos)
        << run.output;
    EXPECT_EQ(load_latest(dir, "top").id, 2u);
  }
}

TEST_F(NetshellMif, FilesNoMemoryCanUseAreUserErrorsAndNothingIsCommitted) {
  struct CASE {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
  };
  const CASE cases[] = {
      // A file wider or deeper than its memory is refused at the statement that declares it.
      {"width", mif(16, 8, {1}), {"Error (39026)", "bad.mif:1:1: WIDTH 16 is above the width 8", "ram_q"}},
      {"narrower", mif(4, 8, {1}), {"Error (39026)", "bad.mif", "ram_q", "8 words of 4 bits"}},
      {"parse", "WIDTH=8;\nDEPTH=8;\nCONTENT BEGIN\n0 : 1G;\n", {"Error (39026)", "bad.mif:4:", "ram_q"}},
      {"deeper", mif(8, 16, {1}), {"Error (39026)", "bad.mif:2:1: DEPTH 16 is above the depth 8", "ram_q"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / c.name;
    write(dir / "good.mif", mif(8, 8, {9, 9}));
    write(dir / "bad.mif", c.text);
    // The design names the bad file twice: its fault is reported once for the atom.
    make_project(dir, "top", {{"ram_p", 8, 8, "good.mif"}, {"ram_q", 8, 8, "bad.mif"}},
                 {{HDB_SOURCE_FILE::MIF_FILE, "good.mif"},
                  {HDB_SOURCE_FILE::MIF_FILE, "bad.mif"},
                  {HDB_SOURCE_FILE::MIF_FILE, "./bad.mif"}});
    const COMMAND_RUN run = run_netshell(dir / "top.kpf", {"--update_mif"});
    EXPECT_EQ(run.code, 1) << run.output;
    const size_t first = run.output.find("Error (39026)");
    EXPECT_EQ(run.output.find("Error (39026)", first + 1), std::string::npos) << run.output;
    for (const std::string& text : c.expected)
      EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    EXPECT_EQ(run.output.find("Internal"), std::string::npos) << run.output;
    // Nothing is saved, so no file is reported as processed, and the run says so.
    EXPECT_EQ(run.output.find("Processed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Info (39095): Nothing was saved"), std::string::npos) << run.output;
    EXPECT_EQ(load_latest(dir, "top").id, 1u);
  }
}

TEST_F(NetshellMif, DesignWithoutMemoryFilesProcessesNothing) {
  make_project(dir_, "top", {{"ram", 8, 8, "none.mif"}}, {});
  const COMMAND_RUN run = run_netshell(dir_ / "top.kpf", {"--update_mif"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("Error (39022): Found no valid Memory Initialization File to process"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(load_latest(dir_, "top").id, 1u);
}

// A generated design with LUT RAMs (MLAB cells, one a bit of a logical ROM of 32 words of 4 bits, each
// naming the logical RAM's .mif file): the update writes each cell the words of its file, a changed
// file's new words and an unchanged file's own, and leaves the block RAMs their files' words.
TEST_F(NetshellMif, UpdatesTheWordsOfLutRams) {
  const fs::path generator =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "gen_example_project";
  ASSERT_TRUE(fs::exists(generator)) << generator;
  const fs::path project = dir_ / "lut";
  const COMMAND_RUN made =
      run_command(shell_quote(generator.string()) + " --out " + shell_quote(project.string()) + " --lutrams 2");
  ASSERT_EQ(made.code, 0) << made.output;
  // New words for the first LUT RAM, in another radix than the generator writes; the second keeps
  // its file.
  std::vector<unsigned> changed;
  for (unsigned a = 0; a < 32; ++a) changed.push_back((a * 5 + 3) % 16);
  write(project / "lut_lutram_0.mif", mif(4, 32, changed));
  const COMMAND_RUN run = run_netshell(project, {"--update_mif"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("Processed Memory Initialization File " + (project / "lut_lutram_0.mif").string()),
            std::string::npos)
      << run.output;

  LOADED after = load_latest(project, "lut");
  EXPECT_EQ(after.id, 2u);
  // The words of a file as a memory of 32 x 4 takes them, read by the library's own reader.
  const auto words_of = [&](const std::string& file, unsigned width, unsigned depth) {
    platform::CDB_MEM_CONTENTS contents;
    std::string error;
    EXPECT_TRUE(platform::cdb_read_mem_init_file((project / file).string(), width, depth, &contents, &error)) << error;
    std::vector<bool> bits;
    for (unsigned a = 0; a < depth; ++a) contents.append_word(a, &bits);
    return bits;
  };
  const std::vector<bool> unchanged = words_of("lut_lutram_1.mif", 4, 32);
  ASSERT_EQ(unchanged.size(), 128u);
  EXPECT_NE(unchanged, bits_of(4, changed));
  for (unsigned b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    const std::string bit = "[" + std::to_string(b) + "]";
    ASSERT_NE(after.atom("core|lutram_0|bit" + bit), nullptr);
    EXPECT_EQ(after.atom("core|lutram_0|bit" + bit)->get_atom_type(), CDB_ATOM_PELGAR_MLAB_ENUM);
    EXPECT_EQ(after.contents("core|lutram_0|bit" + bit), bits_of(4, changed));
    EXPECT_EQ(after.contents("core|lutram_1|bit" + bit), unchanged);
  }
  EXPECT_EQ(after.contents("core|ram_a"), words_of("lut_ram_a.mif", 8, 256));
}

// The update in this process, as the Tcl command runs it: each update reports only what it changed
// itself, and settings that no longer read are a user error.
TEST_F(NetshellMif, UpdatesInOneProcessStartAfreshAndReportUnreadableSettings) {
  write(dir_ / "rom.mif", mif(8, 4, {1, 2, 3, 4}));
  make_project(dir_, "top", {{"rom", 8, 4, "rom.mif"}}, {{HDB_SOURCE_FILE::MIF_FILE, "rom.mif"}});
  katm_register_messages();
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir_.string(), "top", "", &error);
  ASSERT_TRUE(facade) << error;
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(facade.get()));
  KHD_DESIGN* design = KHD_ROOT::get().open_design("");
  ASSERT_NE(design, nullptr);
  ASSERT_TRUE(design->get_database_utils()->load_design(1, 0, KHD_LOAD_SETTING{}, &error)) << error;
  cga_init_for(DEV_FAMILY_PELGAR);
  const KATM_MIF_LIST& processed = KATM_FRAMEWORK::get_instance()->get_processed_mifs();

  const auto update = [](platform::MSG_CAPTURE* capture) {
    capture->clear();
    return katm_update_mif();
  };
  const auto posted = [](const platform::MSG_CAPTURE& capture, unsigned id) {
    for (const platform::MSG_RECORD& record : capture.messages())
      if (record.id == id) return record.text;
    return std::string();
  };
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(update(&capture));
  ASSERT_EQ(processed.size(), 1u);
  EXPECT_EQ(processed[0].first, (dir_ / "rom.mif").string());
  // Nothing changed since: the file is re-applied and reported once more, not twice.
  EXPECT_TRUE(update(&capture));
  EXPECT_EQ(processed.size(), 1u);
  EXPECT_NE(posted(capture, KATM_MSG_ID_IKATM_MIFS_PROCESSED), "");
  EXPECT_EQ(posted(capture, KATM_MSG_ID_EKATM_NO_MIFS_PROCESSED), "");
  write(dir_ / "rom.mif", mif(8, 4, {4, 3, 2, 1}));
  EXPECT_TRUE(update(&capture));
  EXPECT_EQ(processed.size(), 1u);
  // A settings file that no longer reads ends the update with a user error naming the line.
  write(dir_ / "top.ksf", "ksf_format 1\nset_instance_assignment -name\n");
  EXPECT_FALSE(update(&capture));
  EXPECT_NE(posted(capture, KATM_MSG_ID_EKATM_KSF_REREAD_FAILED).find("top.ksf:2:"), std::string::npos)
      << posted(capture, KATM_MSG_ID_EKATM_KSF_REREAD_FAILED);

  KATM_FRAMEWORK::get_instance()->get_processed_mifs().clear();
  KHD_ROOT::get().detach();
  facade.reset();
  DMGR_UTILITY::destroy_current_device();
}

}  // namespace
