// The parameter-setting instance file of one atom (docs/formats.md): a commented header naming the
// description file it goes with, then one line per entry of the atom's parameter list.
#pragma once

// Overview
//   CUT_ATOM_DNZ_INSTANCE_WRITER writer(DEV_FAMILY_PELGAR);   // the family needs attribute support
//   if (!writer.write_dnz_instance_file(FIO_PATH("out/atom.inst"), atom)) ... // a user error was posted
//
//   The file is written whole and atomically: it appears complete or not at all, and an atom the
//   writer refuses (a generic atom, a description name it cannot derive) leaves no file behind.
//   Values that hold line breaks or quotes are escaped, so every entry stays on its own line.

#include <memory>
#include <string>

#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NODE;
class CUT_ATOM_DNZ_INSTANCE_WRITER_IMPL;

class CUT_ATOM_DNZ_INSTANCE_WRITER {
 public:
  // A family without the attribute-interface trait is an internal error.
  explicit CUT_ATOM_DNZ_INSTANCE_WRITER(DEV_FAMILY_ENUM dev_family);
  ~CUT_ATOM_DNZ_INSTANCE_WRITER();
  CUT_ATOM_DNZ_INSTANCE_WRITER(const CUT_ATOM_DNZ_INSTANCE_WRITER&) = delete;
  CUT_ATOM_DNZ_INSTANCE_WRITER& operator=(const CUT_ATOM_DNZ_INSTANCE_WRITER&) = delete;

  // The primitive name as the family names it; for a DNZ atom the text after its first "_dnz_".
  std::string get_dnz_name(const CDB_ATOM_NODE* atom) const;
  // The file's whole text (what write_dnz_instance_file writes to `path`).
  std::string get_dnz_instance_text(const FIO_PATH& path, CDB_ATOM_NODE* atom) const;
  // Writes the file, creating its directory when missing. False, with the user error
  // ECUT_DNZ_INSTANCE_FILE_NOT_WRITTEN posted (naming the path and the reason), when it cannot be
  // written.
  bool write_dnz_instance_file(const FIO_PATH& path, CDB_ATOM_NODE* atom);

 private:
  std::unique_ptr<CUT_ATOM_DNZ_INSTANCE_WRITER_IMPL> m_impl;
};
