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

// Turns a device family into the DSP utilities that suit it. The family number is looked up in
// k_families, the row gives one GENERATION per group of utilities, and a switch on that value
// picks the concrete class. The basic utility is made from the parameter writer and the dump flag,
// the other kinds by build() from the generator itself. Callers own the raw pointers they get.
enum class GENERATION { NONE, DW, OD, PG, HV };

// Pre-adder and chain-out share one column, so a family takes both utilities from the same
// generation or has neither.
struct FAMILY_ROW {
  int family;
  GENERATION basic, preadder_chainout, common;
};
// Each MAC_FAMILY entry of the .def becomes one row; the macro puts GENERATION:: before the last
// three arguments, so these must be enumerator names.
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
  // A family absent from the table gets NONE in every column, so callers need no separate
  // not-found test: their switches end in default.
  return {static_cast<int>(family), GENERATION::NONE, GENERATION::NONE, GENERATION::NONE};
}

void unsupported() { cut_debug_printf(2, "%s", "Family Not supported"); }

// A utility of one of the generations OD, PG, HV, built from the generator; its "Creating" line goes
// through its own basic utility, after the lines of the utilities it holds. Any other generation:
// null with a debug line, or the internal error where the kind must exist.
template <typename BASE, typename OD_T, typename PG_T, typename HV_T>
BASE* build(const CUT_MAC_UTIL_CLASS_GEN& gen, GENERATION generation, const char* kind, bool must_exist) {
  std::unique_ptr<BASE> util;
  const char* name = nullptr;
  switch (generation) {
    case GENERATION::OD:
      util = std::make_unique<OD_T>(gen);
      name = "OD";
      break;
    case GENERATION::PG:
      util = std::make_unique<PG_T>(gen);
      name = "PG";
      break;
    case GENERATION::HV:
      util = std::make_unique<HV_T>(gen);
      name = "HV";
      break;
    // Reached by NONE and also by DW, which has a case only in get_basic_util_obj().
    default:
      if (must_exist) CUT_MAC_FAIL("Family Not supported");
      unsupported();
      return nullptr;
  }
  util->get_basic_util()->dump_debug_file("Creating CUT_MAC_%s_%s_UTIL\n", name, kind);
  return util.release();
}

}  // namespace

// A null writer is replaced by a new BASIC_MAC_ATOM_PARAM_MOD, so m_atom_param_mod is set either
// way.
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
    // OD has no case above, so a family whose basic column is OD gets null here, just as NONE
    // does.
    default:
      unsupported();
      return nullptr;
  }
  util->dump_debug_file("%s", line);
  return util.release();
}

CUT_MAC_PREADDER_UTIL* CUT_MAC_UTIL_CLASS_GEN::get_preadder_util_obj() const {
  return build<CUT_MAC_PREADDER_UTIL, CUT_MAC_OD_PREADDER_UTIL, CUT_MAC_PG_PREADDER_UTIL, CUT_MAC_HV_PREADDER_UTIL>(
      *this, row_of(m_family).preadder_chainout, "PREADDER", false);
}

CUT_MAC_CHAINOUT_UTIL* CUT_MAC_UTIL_CLASS_GEN::get_chainout_util_obj() const {
  return build<CUT_MAC_CHAINOUT_UTIL, CUT_MAC_OD_CHAINOUT_UTIL, CUT_MAC_PG_CHAINOUT_UTIL, CUT_MAC_HV_CHAINOUT_UTIL>(
      *this, row_of(m_family).preadder_chainout, "CHAINOUT", false);
}

// Passing true makes a family without a common generation an internal error, where the pre-adder
// and chain-out getters log a line and return null.
CUT_MAC_COMMON_UTIL* CUT_MAC_UTIL_CLASS_GEN::get_common_util_obj() const {
  return build<CUT_MAC_COMMON_UTIL, CUT_MAC_OD_COMMON_UTIL, CUT_MAC_PG_COMMON_UTIL, CUT_MAC_HV_COMMON_UTIL>(
      *this, row_of(m_family).common, "COMMON", true);
}
