// CUT_MAC_UTIL_CLASS_GEN: the one place that knows which fixed-point DSP utility classes serve a
// device family (atomkit/dsp/cut_mac_families.def); it builds fresh utilities on request.
#pragma once

// Overview
//   CUT_MAC_UTIL_CLASS_GEN gen(DEV_FAMILY_PELGAR, false, nullptr);   // default parameter writer
//   std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(gen.get_basic_util_obj());
//   Every getter returns a new object that the caller owns and deletes through its virtual
//   destructor; all utilities one generator builds share its parameter writer. An unsupported
//   family gives a null basic, pre-adder or chain-out utility (with the debug line "Family Not
//   supported") and an internal error for the common utility.

#include "cut_mac_basic_util.h"
#include "platform/device/dev_enums.h"

class CUT_MAC_PREADDER_UTIL;
class CUT_MAC_CHAINOUT_UTIL;
class CUT_MAC_COMMON_UTIL;

class CUT_MAC_UTIL_CLASS_GEN {
 public:
  CUT_MAC_UTIL_CLASS_GEN(DEV_FAMILY_ENUM family, bool debug_dump, CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod);

  CUT_MAC_BASIC_UTIL* get_basic_util_obj() const;
  CUT_MAC_PREADDER_UTIL* get_preadder_util_obj() const;
  CUT_MAC_CHAINOUT_UTIL* get_chainout_util_obj() const;
  CUT_MAC_COMMON_UTIL* get_common_util_obj() const;

  DEV_FAMILY_ENUM get_family() const { return m_family; }
  bool get_debug_dump() const { return m_debug_dump; }
  CUT_MAC_ATOM_PARAM_MOD_PTR get_atom_param_mod() const { return m_atom_param_mod; }

 private:
  DEV_FAMILY_ENUM m_family;
  bool m_debug_dump;
  CUT_MAC_ATOM_PARAM_MOD_PTR m_atom_param_mod;  // never empty
};
