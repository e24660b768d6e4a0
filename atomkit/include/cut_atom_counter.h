// Counts how many atoms of a netlist occupy each kind of device element (flip-flops, logic elements,
// IO pads, DSP blocks, ...). Create on the stack, count once, read the element kinds you report.
#pragma once

#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/dev_elements.h"

class CDB_ATOM_NETLIST;

class CUT_ATOM_COUNTER {
 public:
  CUT_ATOM_COUNTER();

  // Counts the atoms of the netlist as the FLATTEN walk reports them; earlier counts are discarded.
  // An atom whose primitive number no registered primitive has is reported
  // (ECUT_ATOM_CONTENT_NOT_SUPPORTED) and counted in no element.
  void count_used_resources(CDB_ATOM_NETLIST* netlist);
  // The count of one element kind; an internal error for the invalid or generic element, or before
  // the first count.
  int get_count_of(DEV_ELEMENT_ENUM element) const;

 private:
  void update_element_count_for(const std::vector<DEV_ELEMENT_ENUM>& elements);

  std::vector<int> m_counts;
  bool m_counted = false;
};

// The element a device element name stands for (any case); the generic element when none has it.
DEV_ELEMENT_ENUM cut_get_dev_element_enum_by_name(const char* name);
// The elements an atom of the WYSIWYG type occupies (one element for every type): the generic
// element for a number no registered primitive has (a netlist file may hold any).
std::vector<DEV_ELEMENT_ENUM> cut_get_dev_elements_of_wys_type(CVE_DODIWYG_TYPE type);
// Whether the number is a static primitive or a registered dynamic one with an atom definition.
bool cut_is_known_wys_type(CVE_DODIWYG_TYPE type);
