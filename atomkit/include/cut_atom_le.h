// The per-family logic-element utility: an element's LUT functions as one normalised mask. No
// family supplies one yet (create_util gives null); subclasses implement the two mask getters.
#pragma once

#include <cstdint>

class CDB_ATOM_NODE;
class MEM_SEGMENT;
using CUT_DEV_FAMILY = int;

class CUT_ATOM_LE {
 public:
  virtual ~CUT_ATOM_LE() = default;

  // The number of LUT inputs masks are built for (the LUT-mask library's limit).
  static const int s_assembler_lut_inputs;

  static CUT_ATOM_LE* create_util(MEM_SEGMENT* segment, CUT_DEV_FAMILY family);
  static bool is_available(CUT_DEV_FAMILY family);

  // The element's function with both LUTs combined on the highest input, no inversion.
  uint64_t get_positive_logic_lutmask(const CDB_ATOM_NODE* atom) const;

  // The element's first LUT function as a truth table over s_assembler_lut_inputs inputs.
  virtual uint64_t get_primary_lutmask(const CDB_ATOM_NODE* atom) const = 0;
  // The element's second LUT function; sets *in_use when the element uses it (callers preset false).
  virtual uint64_t get_secondary_lutmask(const CDB_ATOM_NODE* atom, bool* in_use) const = 0;

  MEM_SEGMENT* get_segment() const { return m_segment; }
  CUT_DEV_FAMILY get_family() const { return m_family; }

 protected:
  CUT_ATOM_LE(MEM_SEGMENT* segment, CUT_DEV_FAMILY family) : m_segment(segment), m_family(family) {}
  // Combines the two functions, inverting as asked: input 2 of the primary, input 2 of the secondary,
  // the secondary's output, the primary's output.
  uint64_t get_consolidated_lutmask(const CDB_ATOM_NODE* atom, bool invert_primary_input2,
                                    bool invert_secondary_input2, bool invert_secondary_output,
                                    bool invert_primary_output) const;

 private:
  MEM_SEGMENT* m_segment;
  CUT_DEV_FAMILY m_family;
};
