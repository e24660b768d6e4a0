// Memory-initialization reconfiguration of RAM atoms: the change info handed to
// CDB_ATOM_NODE::reconfigure, and the cache that parses each file once per update and memory shape.
#pragma once

// Overview
//   A block-RAM or LUT-RAM atom names its memory-initialization file (MIF or HEX) in the string
//   attribute cdb_ram_init_file_attr(atom), relative to the project directory or absolute. An update
//   offers every such file to every RAM atom:
//       platform::CDB_MEM_INIT_CACHE cache;                 // one per update
//       CDB_RECONFIG_INFO info(&path, &project_dir, netlist->get_namespace(), &cache);
//       const bool changed = atom->reconfigure(info);
//       switch (info.get_mif_file_usage()) ...              // ILLEGAL_MIF_USAGE: info.get_error()
//   The atom takes the file when the name it holds resolves to the same full path as `path`. Its
//   contents then come from the file: words [first address, last address] of the logical memory
//   (CGA_UINT_FIRST_ADDRESS / LAST_ADDRESS, default the whole memory) of logical width and depth
//   (CGA_UINT_LOGICAL_RAM_WIDTH / DEPTH, else DATA_WIDTH and 2^ADDRESS_WIDTH), stored in
//   CGA_BITVEC_MEM_CONTENTS with bit b of the block's word w at w * width + b.
//
// Usage values
//   ILLEGAL_MIF_USAGE  the atom's own file cannot be used: it does not read or parse, its width
//                      differs from the memory's, it declares more words than the memory (refused
//                      before its contents are made), or the atom
//                      lacks its geometry; get_error() names the file and the atom, nothing changed.
//   MIF_FILE_USED      the atom took the file (reconfigure answers whether the contents changed).
//   MIF_FILE_NOT_USED  the file is not the atom's (or the atom has none, or is no RAM).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_mem_init_file.h"

class HDB_NAMESPACE;

class CDB_ATOM_NODE;

// The text attribute in which a RAM atom of the generic layout keeps its memory-initialization file
// name (snapshots written before it had a name call it "CGA_STRING_DATA_70"; the reader takes both).
inline constexpr CGA_STRING_DATA_ENUM k_cdb_ram_init_file_attr = CGA_STRING_MIF_FILENAME;
// The file-name attribute of an atom: per-port RAM atoms keep it in CGA_STRING_M20K_MIF_FILENAME.
CGA_STRING_DATA_ENUM cdb_ram_init_file_attr(const CDB_ATOM_NODE* atom);

namespace platform {

// The files of one update, each read and parsed once per memory shape however many atoms of that
// shape use it, and the full paths of the names atoms hold, each resolved once.
class CDB_MEM_INIT_CACHE {
 public:
  // How get() reads a file's text: the file at the path by default; an update that reaches the
  // project's files through the directory it opened sets its own. False with the reason.
  using READER = std::function<bool(const std::string& path, std::string* text, std::string* reason)>;
  void set_reader(READER reader) { m_reader = std::move(reader); }
  // The contents of the file at the full path `path` for a memory of width x depth (a MIF file
  // gives its own, at most that wide and deep; a HEX file is read at that shape). Null with *error
  // when it does not read or parse; the failure is kept, so the file is not read again for it.
  const CDB_MEM_CONTENTS* get(const std::string& path, unsigned width, unsigned depth, std::string* error);
  // The full path of `name` (as an atom holds it) in `project_dir`: absolute names stay, relative
  // ones are joined to the directory; lexically normal.
  const std::string& resolve(const FIO_PATH& project_dir, const std::string& name);
  // Files read so far (a failed read counts).
  size_t files_read() const { return m_files_read; }

 private:
  struct ENTRY {
    bool ok = false;
    CDB_MEM_CONTENTS contents;
    std::string error;
  };
  std::map<std::tuple<std::string, unsigned, unsigned>, ENTRY> m_files;
  std::map<std::pair<std::string, std::string>, std::string> m_paths;
  size_t m_files_read = 0;
  READER m_reader;
};

}  // namespace platform

class CDB_RECONFIG_INFO {
 public:
  enum MIF_FILE_USAGE { ILLEGAL_MIF_USAGE = 0, MIF_FILE_USED = 1, MIF_FILE_NOT_USED = 2 };

  // `mif_path` is the file's full path and `project_dir` the directory names are relative to; both
  // must outlive the info. `ns` is the atom's name space (kept for the caller's messages). Without
  // a cache the info parses with a cache of its own.
  CDB_RECONFIG_INFO(const std::string* mif_path, const FIO_PATH* project_dir, HDB_NAMESPACE* ns,
                    platform::CDB_MEM_INIT_CACHE* cache = nullptr);
  ~CDB_RECONFIG_INFO();
  CDB_RECONFIG_INFO(const CDB_RECONFIG_INFO&) = delete;
  CDB_RECONFIG_INFO& operator=(const CDB_RECONFIG_INFO&) = delete;

  MIF_FILE_USAGE get_mif_file_usage() const { return m_usage; }
  // Why the usage is ILLEGAL_MIF_USAGE: names the file (and line, for a parse error) and the atom.
  const std::string& get_error() const { return m_error; }
  const std::string& get_mif_path() const { return *m_mif_path; }
  const FIO_PATH& get_project_dir() const { return *m_project_dir; }
  HDB_NAMESPACE* get_namespace() const { return m_namespace; }
  platform::CDB_MEM_INIT_CACHE& cache() { return *m_cache; }

  // Set by CDB_ATOM_NODE::reconfigure.
  void set_usage(MIF_FILE_USAGE usage, std::string error = {}) {
    m_usage = usage;
    m_error = std::move(error);
  }

 private:
  const std::string* m_mif_path;
  const FIO_PATH* m_project_dir;
  HDB_NAMESPACE* m_namespace;
  std::unique_ptr<platform::CDB_MEM_INIT_CACHE> m_own_cache;
  platform::CDB_MEM_INIT_CACHE* m_cache;
  MIF_FILE_USAGE m_usage = MIF_FILE_NOT_USED;
  std::string m_error;
};
