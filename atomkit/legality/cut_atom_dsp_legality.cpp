// The DSP block checks of every generation: fixed-point (MAC) atoms through CUT_MAC_UNIFIED_UTIL,
// floating-point atoms through CUT_FP_MAC_UNIFIED_UTIL and DSP-pravix atoms through
// CUT_DSP_PRAVIX_UNIFIED_UTIL. The facades report their own findings; a check only combines the
// facade's verdict with the atom's verdict so far.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "cut_cga_util.h"
#include "cut_dsp_pravix_unified_util.h"
#include "cut_fp_mac_unified_util.h"
#include "cut_mac_chainout_util.h"
#include "cut_mac_common_util.h"
#include "cut_mac_preadder_util.h"
#include "cut_mac_unified_util.h"
#include "cut_mac_util_class_gen.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_internal_error.h"

namespace {

// Runs the DSP legality checks by handing each atom to a facade and folding its verdict into the
// shared m_legal flag. Each public check first reports a null atom as an internal error, then goes
// through run_mac for fixed-point atoms or run_facade for the others. The flag can only go from
// true to false here, so an earlier failure is never undone. Skip switches leave it as it was.
// Fixed-point atoms can also pass through test hooks, which run after the verdict and do not
// change it.
void require_atom(const CDB_ATOM_NODE* atom, const char* source, int line) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom != 0", "CUT", source, line);
}

// A regression-test setting of the "General Section" that reads "on" in any letter case.
bool test_setting_on(const char* key) {
  std::string value;
  // A missing key means the setting is off.
  if (!cut_tst_get_general_value(key, value)) return false;
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF. "ON" and "On" both match afterwards, but "1" does not.
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  return value == "on";
}

// The facade's verdict joins the atom's verdict: a finding made before (the bus-width check) stands.
template <typename FACADE>
void run_facade(CDB_ATOM_NODE* atom, bool dont_post, bool* legal) {
  // The facade is built for this one call and gets no specific family, so every family takes the
  // same path through here.
  const auto facade = std::make_unique<FACADE>(dont_post, DEV_FAMILY_INVALID);
  // The verdict is taken before it is combined. Calling is_legal inside the && would skip it once
  // *legal is false, and its findings would be lost.
  const bool verdict = facade->is_legal(atom);
  *legal = *legal && verdict;
}

void run_mac(CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, bool dont_post, bool* legal) {
  // The switch skips only the facade; the test hooks below still run, with *legal as the caller
  // left it.
  if (!cfg_is_on("skip_mac_legality_checks", false).value()) {
    const auto facade = std::make_unique<CUT_MAC_UNIFIED_UTIL>(CUT_MAC_ATOM_PARAM_MOD_PTR{});
    // Posting has to be set before is_legal runs, since that call reports the findings.
    facade->set_dont_post_error_messages(dont_post);
    const bool verdict = facade->is_legal(atom);
    *legal = *legal && verdict;
  }
  // The test hooks build the family's utilities through a generator that writes its dump files.
  const CUT_MAC_UTIL_CLASS_GEN gen(family, true, nullptr);
  // Building the utilities is the whole test. The unique_ptrs own them and free them at the end of
  // the block, and an atom already found illegal is left out.
  if (test_setting_on("MAC_UNIFIED_BASIC_UTIL_TEST") && *legal) {
    std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(gen.get_basic_util_obj());
    std::unique_ptr<CUT_MAC_PREADDER_UTIL> preadder(gen.get_preadder_util_obj());
    std::unique_ptr<CUT_MAC_COMMON_UTIL> common(gen.get_common_util_obj());
    std::unique_ptr<CUT_MAC_CHAINOUT_UTIL> chainout(gen.get_chainout_util_obj());
  }
  if (test_setting_on("MAC_UNIFIED_PREADDER_UTIL_TEST") && *legal) {
    std::unique_ptr<CUT_MAC_PREADDER_UTIL> preadder(gen.get_preadder_util_obj());
    // The generator may return no preadder utility, and then there is nothing to query.
    if (preadder != nullptr) {
      // The widths are thrown away; the loop only exercises the lookup for each of these ports.
      for (DB_INPUT_PORT_TYPE port : {DB_AX, DB_AY, DB_AZ, DB_BX, DB_BY, DB_BZ, DB_COEFSELA, DB_CLEAR}) {
        (void)preadder->get_input_port_natural_width(atom, nullptr, port);
      }
    }
  }
}

}  // namespace

// The family passed on matters only to the test-hook generator, as the facade in run_mac is built
// without it.
void CUT_ATOM_LEGALITY_IMPL::check_dravon_mac(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_dravon_legality", __LINE__);
  run_mac(atom, DEV_FAMILY_DRAVON, is_dont_post_error_messages(), &m_legal);
}

void CUT_ATOM_LEGALITY_IMPL::check_pelgar_mac(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_pelgar_legality", __LINE__);
  run_mac(atom, DEV_FAMILY_PELGAR, is_dont_post_error_messages(), &m_legal);
}

void CUT_ATOM_LEGALITY_IMPL::check_halvrin_mac(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_halvrin_legality", __LINE__);
  run_mac(atom, DEV_FAMILY_HALVRIN, is_dont_post_error_messages(), &m_legal);
}

// The null test comes before the switch, so a null atom is reported even when these checks are
// turned off.
void CUT_ATOM_LEGALITY_IMPL::check_dravon_fp_mac(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_dravon_legality", __LINE__);
  if (cfg_is_on("skip_fp_mac_legality_checks", false).value()) return;
  run_facade<CUT_FP_MAC_UNIFIED_UTIL>(atom, is_dont_post_error_messages(), &m_legal);
}

// The source text given to require_atom is all that differs from the Dravon version; the switch
// and the facade are shared.
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_fp_mac(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_pelgar_legality", __LINE__);
  if (cfg_is_on("skip_fp_mac_legality_checks", false).value()) return;
  run_facade<CUT_FP_MAC_UNIFIED_UTIL>(atom, is_dont_post_error_messages(), &m_legal);
}

void CUT_ATOM_LEGALITY_IMPL::check_halvrin_fp_mac(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_halvrin_legality", __LINE__);
  if (cfg_is_on("skip_fp_mac_legality_checks", false).value()) return;
  run_facade<CUT_FP_MAC_UNIFIED_UTIL>(atom, is_dont_post_error_messages(), &m_legal);
}

// This has a skip switch of its own, so turning off the floating-point checks does not turn it
// off.
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_dsp_pravix(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_pelgar_legality", __LINE__);
  if (cfg_is_on("skip_dsp_pravix_legality_checks", false).value()) return;
  run_facade<CUT_DSP_PRAVIX_UNIFIED_UTIL>(atom, is_dont_post_error_messages(), &m_legal);
}

void CUT_ATOM_LEGALITY_IMPL::check_halvrin_dsp_pravix(CDB_ATOM_NODE* atom) {
  require_atom(atom, "cut_atom_halvrin_legality", __LINE__);
  // Returning here leaves m_legal alone, so an atom that failed earlier stays illegal.
  if (cfg_is_on("skip_dsp_pravix_legality_checks", false).value()) return;
  run_facade<CUT_DSP_PRAVIX_UNIFIED_UTIL>(atom, is_dont_post_error_messages(), &m_legal);
}
