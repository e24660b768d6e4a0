// CUT_MAC_UTIL_CLASS_GEN: builds the fixed-point DSP utilities of a family from the family table
// (cut_mac_families.def), each with the generator's shared parameter writer.
#include "cut_mac_util_class_gen.h"

#include <memory>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_debug.h"
#include "cut_mac_chainout_util.h"
#include "cut_mac_common_util.h"
#include "cut_mac_preadder_util.h"

namespace {

enum class GENERATION { NONE, DW, OD, PG, HV };

struct FAMILY_ROW {
  int family;
  GENERATION basic, preadder_chainout, common;
};
constexpr FAMILY_ROW k_families[] = {
#define MAC_FAMILY(family, basic, preadder, common) \
  {family, GENERATION::basic, GENERATION::preadder, GENERATION::common},
#include "atomkit/dsp/cut_mac_families.def"
#undef MAC_FAMILY
};

FAMILY_ROW row_of(DEV_FAMILY_ENUM family) {
  for (const FAMILY_ROW& row : k_families) {
    if (row.family == static_cast<int>(family)) return row;
  }
  return {static_cast<int>(family), GENERATION::NONE, GENERATION::NONE, GENERATION::NONE};
}

void unsupported() { cut_debug_printf(2, "%s", "Family Not supported"); }

}  // namespace

CUT_MAC_UTIL_CLASS_GEN::CUT_MAC_UTIL_CLASS_GEN(DEV_FAMILY_ENUM family, bool debug_dump,
                                               CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod)
    : m_family(family),
      m_debug_dump(debug_dump),
      m_atom_param_mod(atom_param_mod ? std::move(atom_param_mod) : std::make_shared<BASIC_MAC_ATOM_PARAM_MOD>()) {}

CUT_MAC_BASIC_UTIL* CUT_MAC_UTIL_CLASS_GEN::get_basic_util_obj() const {
  std::unique_ptr<CUT_MAC_BASIC_UTIL> util;
  const char* line = nullptr;
  switch (row_of(m_family).basic) {
    case GENERATION::DW:
      util = std::make_unique<CUT_MAC_DW_BASIC_UTIL>(m_atom_param_mod, m_debug_dump);
      line = "Creating CUT_MAC_DW_BASIC_UTIL\n";
      break;
    case GENERATION::PG:
      util = std::make_unique<CUT_MAC_PG_BASIC_UTIL>(m_atom_param_mod, m_debug_dump);
      line = "Creating CUT_MAC_PG_BASIC_UTIL\n";
      break;
    case GENERATION::HV:
      util = std::make_unique<CUT_MAC_HV_BASIC_UTIL>(m_atom_param_mod, m_debug_dump);
      line = "Creating CUT_MAC_HV_BASIC_UTIL\n";
      break;
    default:
      unsupported();
      return nullptr;
  }
  util->dump_debug_file("%s", line);
  return util.release();
}

CUT_MAC_PREADDER_UTIL* CUT_MAC_UTIL_CLASS_GEN::get_preadder_util_obj() const {
  std::unique_ptr<CUT_MAC_PREADDER_UTIL> util;
  const char* line = nullptr;
  switch (row_of(m_family).preadder_chainout) {
    case GENERATION::OD:
      util = std::make_unique<CUT_MAC_OD_PREADDER_UTIL>(*this);
      line = "Creating CUT_MAC_OD_PREADDER_UTIL\n";
      break;
    case GENERATION::PG:
      util = std::make_unique<CUT_MAC_PG_PREADDER_UTIL>(*this);
      line = "Creating CUT_MAC_PG_PREADDER_UTIL\n";
      break;
    case GENERATION::HV:
      util = std::make_unique<CUT_MAC_HV_PREADDER_UTIL>(*this);
      line = "Creating CUT_MAC_HV_PREADDER_UTIL\n";
      break;
    default:
      unsupported();
      return nullptr;
  }
  util->get_basic_util()->dump_debug_file("%s", line);
  return util.release();
}

CUT_MAC_CHAINOUT_UTIL* CUT_MAC_UTIL_CLASS_GEN::get_chainout_util_obj() const {
  std::unique_ptr<CUT_MAC_CHAINOUT_UTIL> util;
  const char* line = nullptr;
  switch (row_of(m_family).preadder_chainout) {
    case GENERATION::OD:
      util = std::make_unique<CUT_MAC_OD_CHAINOUT_UTIL>(*this);
      line = "Creating CUT_MAC_OD_CHAINOUT_UTIL\n";
      break;
    case GENERATION::PG:
      util = std::make_unique<CUT_MAC_PG_CHAINOUT_UTIL>(*this);
      line = "Creating CUT_MAC_PG_CHAINOUT_UTIL\n";
      break;
    case GENERATION::HV:
      util = std::make_unique<CUT_MAC_HV_CHAINOUT_UTIL>(*this);
      line = "Creating CUT_MAC_HV_CHAINOUT_UTIL\n";
      break;
    default:
      unsupported();
      return nullptr;
  }
  util->get_basic_util()->dump_debug_file("%s", line);
  return util.release();
}

CUT_MAC_COMMON_UTIL* CUT_MAC_UTIL_CLASS_GEN::get_common_util_obj() const {
  std::unique_ptr<CUT_MAC_COMMON_UTIL> util;
  const char* line = nullptr;
  switch (row_of(m_family).common) {
    case GENERATION::OD:
      util = std::make_unique<CUT_MAC_OD_COMMON_UTIL>(*this);
      line = "Creating CUT_MAC_OD_COMMON_UTIL\n";
      break;
    case GENERATION::PG:
      util = std::make_unique<CUT_MAC_PG_COMMON_UTIL>(*this);
      line = "Creating CUT_MAC_PG_COMMON_UTIL\n";
      break;
    case GENERATION::HV:
      util = std::make_unique<CUT_MAC_HV_COMMON_UTIL>(*this);
      line = "Creating CUT_MAC_HV_COMMON_UTIL\n";
      break;
    default:
      CUT_MAC_FAIL("Family Not supported");
  }
  util->get_basic_util()->dump_debug_file("%s", line);
  return util.release();
}
