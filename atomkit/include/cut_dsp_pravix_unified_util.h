// CUT_DSP_PRAVIX_UNIFIED_UTIL: the facade through which the library checks and asks about DSP-pravix
// (tensor and vector DSP) atoms; it picks the utility of the current device.
#pragma once

// Overview
//   CUT_DSP_PRAVIX_UNIFIED_UTIL pravix(dont_post);   // the current device decides
//   if (!pravix.is_legal(atom)) ...                    // the numbered rules of the device's line
//   A device of an RK-line family gets the RK utility; a Pelgar device the Pelgar one when it has the
//   DSP-pravix block, else none. Without a utility the facade answers as for an absent block: legal,
//   mode 0, width 0. A device of any other family has no such block, and without a current device
//   there is none: the facade answers as for an absent block too, except that a check of an atom
//   reports ECUT_ATOM_CONTENT_NOT_SUPPORTED (unless told not to post) and finds it illegal. The
//   family argument is not used.

#include <memory>

#include "cut_dsp_pravix_util.h"
#include "platform/device/dev_enums.h"

class CUT_DSP_PRAVIX_UNIFIED_UTIL {
 public:
  explicit CUT_DSP_PRAVIX_UNIFIED_UTIL(bool dont_post_error_messages = false, DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID);
  ~CUT_DSP_PRAVIX_UNIFIED_UTIL();
  CUT_DSP_PRAVIX_UNIFIED_UTIL(const CUT_DSP_PRAVIX_UNIFIED_UTIL&) = delete;
  CUT_DSP_PRAVIX_UNIFIED_UTIL& operator=(const CUT_DSP_PRAVIX_UNIFIED_UTIL&) = delete;

  CDB_DSP_PRAVIX_DSP_MODE_ENUM get_dsp_pravix_mode(const CDB_ATOM_NODE* atom) const;
  CDB_RK_DSP_PRAVIX_DSP_MODE_ENUM get_rk_dsp_pravix_mode(const CDB_ATOM_NODE* atom) const;
  unsigned short get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  unsigned short get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  bool is_legal(const CDB_ATOM_NODE* atom) const;

  // The utility the facade made; null when it made none.
  const CUT_DSP_PRAVIX_UTIL* get_util() const { return m_util.get(); }

 private:
  std::unique_ptr<CUT_DSP_PRAVIX_UTIL> m_util;
  // Whether a check finds the block absent: the device's family has no DSP-pravix utility at all
  // (not a Pelgar or RK-line device; the family below), or no device is current (invalid family).
  bool m_without_block = false;
  DEV_FAMILY_ENUM m_family_without_block = DEV_FAMILY_INVALID;
  bool m_dont_post_error_messages = false;
};
