// The memory-initialization update at design scale: 1,000 block RAMs of 20 Kbit each take their
// contents from 100 MIF files of about 1 MB each (ten blocks per logical memory, each block one
// address slice of it), then the files are stamped with their MD5 digest.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "netshell/katm_mif_update.h"
#include "netshell/katm_msg_factories.h"
#include "platform/base/gen_helpers.h"
#include "platform/design/flow_file_util.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_source_file.h"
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

}  // namespace
