// PLL_GENERIC_PLL_CONVERTER: configures a device PLL atom made from generic PLL atoms through the
// PLL calculator, in one solve, with the values the legal-value tables would give parameter by
// parameter (pll_legal_value_tables.h).
#pragma once

// Overview
//   std::shared_ptr<PLL_GENERIC_PLL_CONVERTER> c =
//       PLL_GENERIC_PLL_CONVERTER::create(family, CDB_ATOM_DRAVON_IOPLL_ENUM, speed);
//   if (c && c->convert(generic_master, iopll, &why)) ...   // else why says what is wrong
//
//   The converter reads the device atom as configured so far (reference frequency, per-counter
//   output frequencies, compensation mode; the generic master's reference frequency when the device
//   atom has none), solves it for the family's PLL type and speed grade, and writes the VCO
//   frequency and every parameter of its keyed rows. It checks everything before its first write:
//   a refused configuration leaves the atom unchanged. `check` answers the same question for
//   frequencies that are not on an atom yet.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_enums.h"

class CDB_ATOM_NODE;

class PLL_GENERIC_PLL_CONVERTER {
 public:
  // Null when the atom type has no keyed rows (IOPLL only) or the family's tables lack its PLL type.
  static std::shared_ptr<PLL_GENERIC_PLL_CONVERTER> create(DEV_FAMILY_ENUM family, CDB_ATOM_TYPE type,
                                                           DEV_SPEED_ENUM speed);

  // Configures `device` (of the converter's atom type); false, with the atom unchanged and *why
  // (may be null) saying what is wrong, when the configuration does not solve or the atom refuses a
  // value.
  bool convert(const CDB_ATOM_NODE* generic, CDB_ATOM_NODE* device, std::string* why) const;
  // Whether a reference frequency and per-counter output frequencies (invalid: unused) solve.
  bool check(const BIG_TIME& reference, const std::vector<BIG_TIME>& outputs, std::string* why) const;

  DEV_FAMILY_ENUM get_family() const { return m_family; }
  CDB_ATOM_TYPE get_atom_type() const { return m_type; }

 private:
  PLL_GENERIC_PLL_CONVERTER(DEV_FAMILY_ENUM family, CDB_ATOM_TYPE type, std::string speed)
      : m_family(family), m_type(type), m_speed(std::move(speed)) {}
  DEV_FAMILY_ENUM m_family;
  CDB_ATOM_TYPE m_type;
  std::string m_speed;  // the speed grade's text; empty for none
};
