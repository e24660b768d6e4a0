// The memory-initialization update at design scale.
//
// BM_NetshellUpdateMif runs netshell's whole update as a user starts it (netshell P --update_mif:
// open the project, load the latest snapshot, update, commit the next one) on generated projects of
// 1,000 to 10,000 RAM blocks reading 100 MIF files, to show how the run grows with the RAMs.
//
// BM_UpdateMemoryAtoms and BM_StampProcessedFiles time the inner pass alone: 1,000 block RAMs of
// 20 Kbit each take their contents from 100 MIF files of about 1 MB each (ten blocks per logical
// memory, each block one address slice of it), then the files are stamped with their MD5 digest.
//
// BM_RereadInstanceAssignments is the update's re-reading of the instance assignments from the
// settings file (10^4 to 4 x 10^5 of them, as a synthesized design's settings carry) into the
// design's name space: its time and the most memory it holds above what the name space keeps.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "netshell/katm_cmd.h"
#include "netshell/katm_mif_update.h"
#include "netshell/katm_msg_factories.h"
#include "platform/base/gen_helpers.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/flow_file_util.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/framework/kexe_messages.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_source_file.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned k_files = 100;
constexpr unsigned k_blocks_per_file = 10;
constexpr unsigned k_width = 20;
constexpr unsigned k_block_depth = 1024;  // 20 Kbit per block
constexpr unsigned k_depth = k_block_depth * k_blocks_per_file;

// A MIF file of the logical memory `m`: binary data, decimal addresses, and a comment per line
// as memory generators write them, about 1 MB in all.
std::string mif_text(unsigned m) {
  std::string text = "-- logical memory " + std::to_string(m) +
                     "\nWIDTH=20;\nDEPTH=" + std::to_string(k_depth) +
                     ";\nADDRESS_RADIX=DEC;\nDATA_RADIX=BIN;\nCONTENT BEGIN\n";
  uint32_t x = 2463534242u + m;
  for (unsigned a = 0; a < k_depth; ++a) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    text += "  " + std::to_string(a) + " : ";
    for (unsigned b = k_width; b-- > 0;) text += ((x >> b) & 1u) ? '1' : '0';
    text += ";  -- generated word " + std::to_string(a) + " of memory " + std::to_string(m) +
            ", checked against the reference model of the filter coefficients\n";
  }
  return text + "END;\n";
}

struct DESIGN {
  fs::path dir;
  std::unique_ptr<KHD_DESIGN_STATE> state;
  CDB_ATOM_NETLIST* netlist = nullptr;
  KATM_MIF_LIST mifs;
  size_t bytes = 0;

  DESIGN() {
    katm_register_messages();
    dir = fs::temp_directory_path() / ("bench_mif_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gen_set_project_dir_path(dir.string());
    CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_PELGAR);
    state = KHD_DESIGN_STATE::create("top");
    auto owned = std::make_unique<CDB_ATOM_NETLIST>("top");
    netlist = owned.get();
    netlist->set_namespace(state->get_hdb());
    for (unsigned m = 0; m < k_files; ++m) {
      const std::string name = "mem" + std::to_string(m) + ".mif";
      const std::string text = mif_text(m);
      bytes += text.size();
      std::ofstream(dir / name, std::ios::binary) << text;
      HDB_SOURCE_FILE* source = state->get_hdb()->add_source_file(HDB_SOURCE_FILE::MIF_FILE, name);
      mifs.emplace_back((dir / name).string(), source);
      for (unsigned b = 0; b < k_blocks_per_file; ++b) {
        CDB_ATOM_NODE* ram = netlist->create_atom(
            CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "mem" + std::to_string(m) + "|block" + std::to_string(b), {}, {});
        cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_WIDTH, k_width);
        cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, k_depth);
        cga->set_uint_data(ram, CGA_UINT_FIRST_ADDRESS, b * k_block_depth);
        cga->set_uint_data(ram, CGA_UINT_LAST_ADDRESS, (b + 1) * k_block_depth - 1);
        cga->set_string_data(ram, k_cdb_ram_init_file_attr, name);
      }
    }
    state->get_chip_entry()->set_atom_netlist(std::move(owned));
  }
  ~DESIGN() { fs::remove_all(dir); }

  void clear_contents() const {
    for (CDB_ATOM_NODE* atom : netlist->raw_nodes())
      cga_current_interface()->clear_bitvec_data(atom, CGA_BITVEC_MEM_CONTENTS);
  }
};

DESIGN& design() {
  static DESIGN d;
  return d;
}

// Every block takes new contents: files read and parsed once each, 10^5 (atom, file) offers.
void BM_UpdateMemoryAtoms(benchmark::State& st) {
  DESIGN& d = design();
  for (auto _ : st) {
    st.PauseTiming();
    d.clear_contents();
    KATM_MIF_LIST processed;
    st.ResumeTiming();
    const bool updated = katm_update_memory_atoms(d.netlist, d.mifs, &processed, d.state->get_chip_entry());
    benchmark::DoNotOptimize(updated);
    if (!updated || processed.size() != k_files * k_blocks_per_file)
      st.SkipWithError("not every block was updated");
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * d.bytes));
  st.counters["rams"] = k_files * k_blocks_per_file;
}
BENCHMARK(BM_UpdateMemoryAtoms)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stamps of the processed files: the MD5 digest of each file on disk.
void BM_StampProcessedFiles(benchmark::State& st) {
  DESIGN& d = design();
  for (auto _ : st) {
    for (const KATM_MIF_ENTRY& entry : d.mifs) {
      entry.second->set_md5_digest(
          FLOW_FILE_UTIL::get_instance()->get_md5_digest_on_disk(entry.second, true));
    }
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * d.bytes));
}
BENCHMARK(BM_StampProcessedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- netshell's whole update on a project on disk ----

constexpr unsigned k_project_files = 100;
constexpr unsigned k_project_width = 8;
constexpr unsigned k_project_block_depth = 64;  // words per RAM block
constexpr const char* k_project_part = "PG10-P128-C1";

// A MIF file of `words` words of k_project_width bits, as a memory generator writes it.
std::string project_mif_text(unsigned file, unsigned words) {
  std::string text = "WIDTH=8;\nDEPTH=" + std::to_string(words) + ";\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n";
  uint32_t x = 2463534242u + file;
  char line[32];
  for (unsigned a = 0; a < words; ++a) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    std::snprintf(line, sizeof line, "  %X : %02X;\n", a, x & 0xFFu);
    text += line;
  }
  return text + "END;\n";
}

// A compiled project "top" of `rams` RAM blocks (each with its clock, address, data ports) reading
// k_project_files MIF files, each file one logical memory sliced into rams / k_project_files blocks.
// Made once per size under a scratch directory; each run works on a fresh copy.
struct UPDATE_PROJECT {
  fs::path root;
  fs::path pristine;
  fs::path work;
  size_t mif_bytes = 0;

  explicit UPDATE_PROJECT(unsigned rams) {
    katm_register_messages();
    kexe_register_messages();
    root = fs::temp_directory_path() / ("bench_netshell_update_" + std::to_string(::getpid()) + "_" + std::to_string(rams));
    pristine = root / "pristine" / "top";
    work = root / "work" / "top";
    fs::remove_all(root);
    fs::create_directories(pristine);
    std::string error;
    platform::kpf_write_project_file(platform::kpf_project_file_path(pristine.string(), "top"), {"top", {"top"}, "top"},
                                     &error);
    std::ofstream(pristine / "top.ksf") << "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n"
                                           "set_global_assignment -name DEVICE "
                                        << k_project_part << "\n";
    const unsigned blocks_per_file = rams / k_project_files;
    const unsigned depth = blocks_per_file * k_project_block_depth;
    unsigned address_bits = 0;
    while ((1u << address_bits) < k_project_block_depth) ++address_bits;

    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name(k_project_part));
    CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_PELGAR);
    std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create("top");
    auto netlist = std::make_unique<CDB_ATOM_NETLIST>("top");
    std::vector<CDB_IPORT_SLOT> ins = {{DB_CLOCK0, 0}};
    for (unsigned i = 0; i < address_bits; ++i) ins.push_back({DB_PORT_A_ADDRESS, static_cast<unsigned short>(i)});
    std::vector<CDB_OPORT_SLOT> outs;
    for (unsigned i = 0; i < k_project_width; ++i) outs.push_back({DB_PORT_A_DATA_OUT, static_cast<unsigned short>(i)});
    const std::vector<bool> zero(static_cast<size_t>(k_project_width) * k_project_block_depth, false);
    for (unsigned f = 0; f < k_project_files; ++f) {
      const std::string name = "mem" + std::to_string(f) + ".mif";
      const std::string text = project_mif_text(f, depth);
      mif_bytes += text.size();
      std::ofstream(pristine / name, std::ios::binary) << text;
      state->get_hdb()->add_source_file(HDB_SOURCE_FILE::MIF_FILE, name);
      for (unsigned b = 0; b < blocks_per_file; ++b) {
        CDB_ATOM_NODE* ram = netlist->create_atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM,
                                                  "mem" + std::to_string(f) + "|block" + std::to_string(b), ins, outs);
        cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_WIDTH, k_project_width);
        cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, depth);
        cga->set_uint_data(ram, CGA_UINT_DATA_WIDTH, k_project_width);
        cga->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, address_bits);
        cga->set_uint_data(ram, CGA_UINT_FIRST_ADDRESS, b * k_project_block_depth);
        cga->set_uint_data(ram, CGA_UINT_LAST_ADDRESS, (b + 1) * k_project_block_depth - 1);
        cga->set_string_data(ram, k_cdb_ram_init_file_attr, name);
        cga->set_bitvec_data(ram, CGA_BITVEC_MEM_CONTENTS, zero);
      }
    }
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(std::move(netlist));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name(k_project_part);
    KHD_DESIGN design(pristine.string(), "top");
    design.set_current_state(std::move(state));
    if (!design.get_database_utils()->commit(nullptr, &error)) std::fprintf(stderr, "bench project: %s\n", error.c_str());
  }
  ~UPDATE_PROJECT() { fs::remove_all(root); }

  void fresh_copy() const {
    fs::remove_all(work.parent_path());
    fs::create_directories(work.parent_path());
    fs::copy(pristine, work, fs::copy_options::recursive);
  }
};

void BM_NetshellUpdateMif(benchmark::State& st) {
  const unsigned rams = static_cast<unsigned>(st.range(0));
  static std::map<unsigned, std::unique_ptr<UPDATE_PROJECT>> projects;
  std::unique_ptr<UPDATE_PROJECT>& project = projects[rams];
  if (!project) project = std::make_unique<UPDATE_PROJECT>(rams);
  const std::string path = project->work.string();
  for (auto _ : st) {
    st.PauseTiming();
    project->fresh_copy();
    platform::MSG_CAPTURE quiet;  // the run's messages are not the benchmark's output
    st.ResumeTiming();
    const char* argv[] = {"netshell", path.c_str(), "--update_mif", nullptr};
    const int code = katm_main_callback(3, const_cast<char**>(argv));
    st.PauseTiming();
    KATM_FRAMEWORK::get_instance()->reset();
    DMGR_UTILITY::destroy_current_device();
    if (code != 0 || !fs::exists(project->work / "db" / "top.2.kdb")) {
      std::string why;
      for (const platform::MSG_RECORD& record : quiet.messages()) why += record.text + "; ";
      st.SkipWithError(("netshell --update_mif failed: " + why).c_str());
    }
    st.ResumeTiming();
  }
  st.counters["rams"] = rams;
  st.counters["files"] = k_project_files;
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * project->mif_bytes));
}
BENCHMARK(BM_NetshellUpdateMif)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A project "top" whose settings hold `count` instance assignments on the LUTs of 32-LUT stages,
// every 64th a wildcard over one stage, opened and attached to the design root.
struct SETTINGS_PROJECT {
  fs::path dir;
  std::unique_ptr<CMP_FACADE> facade;

  explicit SETTINGS_PROJECT(unsigned count) {
    dir = fs::temp_directory_path() /
          ("bench_reread_" + std::to_string(::getpid()) + "_" + std::to_string(count));
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::kpf_write_project_file(platform::kpf_project_file_path(dir.string(), "top"),
                                     {"top", {"top"}, "top"}, nullptr);
    std::string text =
        "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n"
        "set_global_assignment -name DEVICE PG10-P128-C1\n";
    for (unsigned i = 0; i < count; ++i) {
      const std::string stage = "core|stage" + std::to_string(i / 32);
      text += "set_instance_assignment -name KEEP_OUTPUT ON -to " +
              (i % 64 == 63 ? stage + "|*" : stage + "|lut" + std::to_string(i % 32)) + "\n";
    }
    std::ofstream(dir / "top.ksf") << text;
    std::string error;
    facade = CMP_FACADE::open(dir.string(), "top", "", &error);
    if (!facade || !KHD_ROOT::get().attach_facade(facade.get()))
      std::fprintf(stderr, "bench project: %s\n", error.c_str());
  }
  ~SETTINGS_PROJECT() {
    facade.reset();
    fs::remove_all(dir);
  }
};

void BM_RereadInstanceAssignments(benchmark::State& st) {
  const unsigned count = static_cast<unsigned>(st.range(0));
  SETTINGS_PROJECT project(count);
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  // The design's names the assignments take: core|stageN|lutM.
  HDB_INSTANCE_NAME* core = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "core");
  for (unsigned s = 0; s < (count + 31) / 32; ++s) {
    HDB_INSTANCE_NAME* stage = HDB_INSTANCE_NAME::create_name(core, "stage" + std::to_string(s));
    for (unsigned l = 0; l < 32; ++l) HDB_INSTANCE_NAME::create_name(stage, "lut" + std::to_string(l));
  }
  uint64_t peak = 0;
  for (auto _ : st) {
    st.PauseTiming();
    platform::bench::trim_heap();
    const bool peak_known = platform::bench::reset_peak_rss();
    const platform::bench::PROCESS_MEMORY before = platform::bench::PROCESS_MEMORY::now();
    st.ResumeTiming();
    std::string error;
    if (!khd_reread_instance_asgns_from_ksf("bench", 1, ns, &error)) {
      st.SkipWithError(error.c_str());
      break;
    }
    st.PauseTiming();
    const platform::bench::PROCESS_MEMORY after = platform::bench::PROCESS_MEMORY::now();
    if (peak_known) peak = std::max(peak, after.peak_rss - before.rss);
    st.ResumeTiming();
  }
  st.counters["assignments"] = static_cast<double>(ns->get_assignments().size());
  st.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  st.counters["peak_B/asgn"] = static_cast<double>(peak) / count;
}
BENCHMARK(BM_RereadInstanceAssignments)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
