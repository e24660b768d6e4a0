// show_ram_contents: prints the memory contents of every RAM atom in a project revision's latest
// snapshot, and the design's memory-initialization files with their stamps. `make run` prints it
// before and after the memory-initialization update.
//
//   show_ram_contents PROJECT_DIR [REVISION] [--words N]
//
// REVISION defaults to the directory's name; the first N words (default 8) of each RAM are shown in
// hexadecimal, address 0 first.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/design/khd_design.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_source_file.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"

namespace {

void usage() {
  std::fputs("usage: show_ram_contents PROJECT_DIR [REVISION] [--words N]\n", stderr);
}

// Asks for the logical RAM width first and falls back to the data width when that query fails. The
// result stays 0 if neither query sets it, and the caller must check for that before dividing by
// it.
unsigned ram_width(const CGA_INTERFACE& cga, const CDB_ATOM_NODE* atom) {
  unsigned width = 0;
  if (!cga.get_uint_data(atom, CGA_UINT_LOGICAL_RAM_WIDTH, &width))
    cga.get_uint_data(atom, CGA_UINT_DATA_WIDTH, &width);
  return width;
}

// Formats the width bits starting at first as hexadecimal, with bit first as the least
// significant. The digit count rounds up, so a 10-bit word with bits 0, 5 and 9 set gives "221".
// The caller must keep first + width within bits.
std::string word_text(const std::vector<bool>& bits, size_t first, unsigned width) {
  static const char* k_digits = "0123456789ABCDEF";
  std::string text((width + 3) / 4, '0');
  for (unsigned b = 0; b < width; ++b) {
    if (!bits[first + b]) continue;
    char& digit = text[text.size() - 1 - b / 4];
    // Turns the character back into its value, ORs in the new bit and writes the digit again. With
    // bits 1 and 3 set, '0' becomes '2', then 2 | 8 = 10 gives 'A'.
    digit = k_digits[(digit <= '9' ? digit - '0' : digit - 'A' + 10) | (1 << (b % 4))];
  }
  return text;
}

int run(const std::string& dir, std::string revision, unsigned words) {
  // Normalizing first resolves dot segments, so "work/x/../top" yields "top".
  if (revision.empty()) revision = std::filesystem::path(dir).lexically_normal().filename().string();
  KHD_DESIGN design(dir, revision);
  KHD_DATABASE_UTILS* db = design.get_database_utils();
  const KHD_SNAPSHOT snapshot = db->get_latest_snapshot();
  std::string error;
  // The state, chip entry and netlist below are read only once this load has succeeded.
  if (!db->load_design(snapshot, 0, KHD_LOAD_SETTING{}, &error)) {
    std::fprintf(stderr, "show_ram_contents: %s\n", error.c_str());
    return 1;
  }
  KHD_DESIGN_STATE* state = design.get_current_state();
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  const CGA_INTERFACE* cga = cga_init_for(chip->get_user_family_enum());
  if (cga == nullptr) {
    std::fputs("show_ram_contents: the design's family has no attribute interface\n", stderr);
    return 1;
  }
  std::printf("Revision \"%s\", snapshot %llu\n", revision.c_str(),
              static_cast<unsigned long long>(snapshot));
  for (CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_ram() && !atom->is_lutram()) continue;
    std::string file;
    cga->get_string_data(atom, k_cdb_ram_init_file_attr, &file);
    const unsigned width = ram_width(*cga, atom);
    std::vector<bool> bits;
    cga->get_bitvec_data(atom, CGA_BITVEC_MEM_CONTENTS, &bits);
    const CDB_NAME_TEXT name = atom->get_name();
    std::printf("  %s (%s):", name.c_str(),
                file.empty() ? "no initialization file" : file.c_str());
    // A zero width must stop here, because the depth below divides by it.
    if (width == 0 || bits.empty()) {
      std::puts(" no contents");
      continue;
    }
    // Integer division drops any incomplete last word, which keeps each word_text call inside
    // bits. For example, 8192 bits at width 32 give a depth of 256, of which the default limit
    // prints 8.
    const size_t depth = bits.size() / width;
    for (size_t a = 0; a < depth && a < words; ++a)
      std::printf(" %s", word_text(bits, a * width, width).c_str());
    // The ellipsis appears only if words were left out, so a depth equal to the limit prints none.
    std::printf("%s\n", depth > words ? " ..." : "");
  }
  HDB_NAMESPACE* ns = state->get_hdb();
  for (auto it = ns->begin_source_file(); it != ns->end_source_file(); ++it) {
    const HDB_SOURCE_FILE* source = *it;
    if (source->get_type() != HDB_SOURCE_FILE::MIF_FILE && source->get_type() != HDB_SOURCE_FILE::HEX_FILE)
      continue;
    std::printf("  file %s: md5 %s, stamped %lld\n", source->get_unmodified_filename().c_str(),
                source->get_md5_digest().empty() ? "-" : source->get_md5_digest().c_str(),
                static_cast<long long>(source->get_time_stamp()));
  }
  return 0;
}

}  // namespace

// Returns 2 for a bad command line, otherwise the status from run: 0 on success, 1 on failure.
int main(int argc, char** argv) {
  std::string dir;
  std::string revision;
  unsigned words = 8;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--words" && i + 1 < argc) {
      // Advancing i consumes the count, so it is not taken as a positional argument on the next
      // pass.
      words = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (dir.empty()) {
      dir = arg;
    } else if (revision.empty()) {
      revision = arg;
    } else {
      usage();
      return 2;
    }
  }
  if (dir.empty()) {
    usage();
    return 2;
  }
  return run(dir, revision, words);
}
