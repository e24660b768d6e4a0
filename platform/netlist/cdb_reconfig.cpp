// Memory-initialization reconfiguration of RAM atoms and the per-update file cache.
#include "platform/netlist/cdb_reconfig.h"

#include <vector>

#include "platform/catalog/cdb_ram_enums.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

// Gives a RAM atom the initial contents held in a memory-initialization file, if the atom names
// that file. reconfigure() compares resolved paths, works out the atom's geometry, gets the parsed
// file from the cache, cuts out the atom's address range and writes the bits only when they
// differ. The info carries the paths and cache in and the usage and error out. Since false can
// mean not used, refused or unchanged, a caller needs the usage to tell these apart.
CGA_STRING_DATA_ENUM cdb_ram_init_file_attr(const CDB_ATOM_NODE* atom) {
  // The null test must come first, as the atom's type is read next; a null atom gets the generic
  // attribute.
  return atom != nullptr && cdb_ram_type_has_per_port_layout(atom->get_atom_type()) ? CGA_STRING_M20K_MIF_FILENAME
                                                                                   : CGA_STRING_MIF_FILENAME;
}

namespace platform {

// The result points into a std::map entry that is never erased, so it stays valid for the cache's
// lifetime while other files are added.
const CDB_MEM_CONTENTS* CDB_MEM_INIT_CACHE::get(const std::string& path, unsigned width, unsigned depth,
                                                std::string* error) {
  // Both forms are read for the memory's shape (a MIF file may declare no larger one), so a file is
  // parsed once per shape of the memories that name it.
  auto [it, fresh] = m_files.try_emplace(std::make_tuple(path, width, depth));
  ENTRY& entry = it->second;
  if (fresh) {
    // Counts entries, not distinct paths: one file asked for as 8 x 256 and as 16 x 128 counts
    // twice.
    ++m_files_read;
    if (!m_reader) {
      entry.ok = cdb_read_mem_init_file(path, width, depth, &entry.contents, &entry.error);
    } else {
      std::string text;
      std::string reason;
      // On a failed read the comma expression stores the message and yields false, so the entry
      // keeps both.
      entry.ok = m_reader(path, &text, &reason)
                     ? cdb_parse_mem_init_text(text, path, width, depth, &entry.contents, &entry.error)
                     : (entry.error = path + ": cannot read: " + reason, false);
    }
  }
  // A kept failure takes this path on every later request and hands out the same message.
  if (!entry.ok) {
    if (error != nullptr) *error = entry.error;
    return nullptr;
  }
  return &entry.contents;
}

// The directory is part of the key because one relative name means different files in different
// projects. References stay valid as entries are added, so two results can be compared in one
// expression.
const std::string& CDB_MEM_INIT_CACHE::resolve(const FIO_PATH& project_dir, const std::string& name) {
  auto [it, fresh] = m_paths.try_emplace(std::make_pair(project_dir.str(), name));
  if (fresh) it->second = project_dir.join(FIO_PATH(name)).fullpath();
  return it->second;
}

}  // namespace platform

CDB_RECONFIG_INFO::CDB_RECONFIG_INFO(const std::string* mif_path, const FIO_PATH* project_dir,
                                     HDB_NAMESPACE* ns, platform::CDB_MEM_INIT_CACHE* cache)
    : m_mif_path(mif_path), m_project_dir(project_dir), m_namespace(ns), m_cache(cache) {
  // Later code uses m_cache alone; m_own_cache only holds ownership when the caller gave no cache.
  // A caller's cache must outlive the info.
  if (m_cache == nullptr) {
    m_own_cache = std::make_unique<platform::CDB_MEM_INIT_CACHE>();
    m_cache = m_own_cache.get();
  }
}

CDB_RECONFIG_INFO::~CDB_RECONFIG_INFO() = default;

namespace {

// The logical memory an atom belongs to and the words of it the atom holds.
struct RAM_GEOMETRY {
  unsigned width = 0;
  unsigned depth = 0;
  unsigned first = 0;
  unsigned last = 0;
};

bool ram_geometry(const CGA_INTERFACE& cga, const CDB_ATOM_NODE* atom, RAM_GEOMETRY* out, std::string* why) {
  RAM_GEOMETRY g;
  if (!cga.get_uint_data(atom, CGA_UINT_LOGICAL_RAM_WIDTH, &g.width)) {
    cga.get_uint_data(atom, CGA_UINT_DATA_WIDTH, &g.width);
  }
  if (!cga.get_uint_data(atom, CGA_UINT_LOGICAL_RAM_DEPTH, &g.depth)) {
    unsigned address_bits = 0;
    // Shifting a 32-bit value by 32 or more is undefined, hence the bound. 10 address bits give
    // 1024 words.
    if (cga.get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, &address_bits) && address_bits > 0 &&
        address_bits < 32) {
      g.depth = 1u << address_bits;
    }
  }
  if (g.width == 0 || g.depth == 0) {
    *why = "it has no memory width or depth";
    return false;
  }
  // The same limits as the file readers: a snapshot's attributes are outside input too, and an
  // absurd geometry must not turn into gigabytes of contents.
  using platform::k_cdb_mem_max_bits;
  using platform::k_cdb_mem_max_width;
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  if (g.width > k_cdb_mem_max_width || uint64_t{g.width} * g.depth > k_cdb_mem_max_bits) {
    *why = "its logical memory of " + std::to_string(g.depth) + " words of " + std::to_string(g.width) +
           " bits is above the limit of " + std::to_string(k_cdb_mem_max_width) + " bits a word and " +
           std::to_string(k_cdb_mem_max_bits) + " bits in all";
    return false;
  }
  // The default is set before the optional attributes are read. Depth is not 0 here, so the
  // subtraction cannot wrap.
  g.last = g.depth - 1;
  cga.get_uint_data(atom, CGA_UINT_FIRST_ADDRESS, &g.first);
  cga.get_uint_data(atom, CGA_UINT_LAST_ADDRESS, &g.last);
  // The range is inclusive: at depth 1024 a last address of 1023 passes and 1024 is refused. The
  // copy loop relies on this check.
  if (g.first > g.last || g.last >= g.depth) {
    *why = "its words " + std::to_string(g.first) + ".." + std::to_string(g.last) +
           " lie outside its logical memory of depth " + std::to_string(g.depth);
    return false;
  }
  *out = g;
  return true;
}

}  // namespace

bool CDB_ATOM_NODE::reconfigure(CDB_RECONFIG_INFO& info) {
  // Reset first, so the early returns below do not leave the result of an atom handled earlier
  // with the same info.
  info.set_usage(CDB_RECONFIG_INFO::MIF_FILE_NOT_USED);
  if (!is_ram() && !is_lutram()) return false;
  const CGA_INTERFACE* cga = cga_current_interface();
  if (cga == nullptr) {
    info.set_usage(CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE,
                   "memory " + get_name() + ": no attribute interface is selected for the design's family");
    return false;
  }
  std::string name;
  if (!cga->get_string_data(this, cdb_ram_init_file_attr(this), &name) || name.empty()) return false;
  platform::CDB_MEM_INIT_CACHE& cache = info.cache();
  // Both sides go through resolve(), so they are compared in the same normal form.
  if (cache.resolve(info.get_project_dir(), name) != cache.resolve(FIO_PATH(), info.get_mif_path()))
    return false;

  const auto illegal = [&](const std::string& why) {
    info.set_usage(CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE, why);
    return false;
  };
  RAM_GEOMETRY g;
  std::string why;
  if (!ram_geometry(*cga, this, &g, &why)) {
    return illegal(info.get_mif_path() + ": cannot initialize memory " + get_name() + ": " + why);
  }
  const platform::CDB_MEM_CONTENTS* contents = cache.get(info.get_mif_path(), g.width, g.depth, &why);
  if (contents == nullptr) return illegal(why + " (memory " + get_name() + ")");
  // The width must match exactly, but a file with fewer words is accepted: 256 words fit a memory
  // of 1024.
  if (contents->width != g.width || contents->depth > g.depth) {
    return illegal(info.get_mif_path() + ": holds " + std::to_string(contents->depth) + " words of " +
                   std::to_string(contents->width) + " bits, but memory " + get_name() + " has " +
                   std::to_string(g.depth) + " words of " + std::to_string(g.width) + " bits");
  }

  std::vector<bool> bits;
  bits.reserve(static_cast<size_t>(g.last - g.first + 1) * g.width);
  // Addresses are those of the logical memory, while the bits start at the atom's first word. For
  // words 512..1023 and a file of 600 words, 512..599 are copied, starting at bit 0, and 600..1023
  // become 0.
  for (unsigned address = g.first; address <= g.last; ++address) {
    if (address < contents->depth) {
      contents->append_word(address, &bits);
    } else {
      bits.insert(bits.end(), g.width, false);  // words the file leaves out are 0
    }
  }
  // Set before the comparison, so an atom that already holds these bits reports the file as used
  // while the answer is false.
  info.set_usage(CDB_RECONFIG_INFO::MIF_FILE_USED);
  std::vector<bool> old;
  if (cga->get_bitvec_data(this, CGA_BITVEC_MEM_CONTENTS, &old) && old == bits) return false;
  if (!cga->set_bitvec_data(this, CGA_BITVEC_MEM_CONTENTS, bits)) {
    // Replaces the usage set just above when the atom does not accept the bits.
    return illegal(info.get_mif_path() + ": memory " + get_name() + " cannot hold initial contents");
  }
  return true;
}
