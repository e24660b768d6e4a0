// The list form of HDB_DERIVED_OPTION::get_all_options, for callers that keep one list and refill it.
#pragma once

#include <vector>

#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"

// Replaces the whole contents of *results with every typed option of `variable` on obj (see
// hdb_option.h). A null list is a caller fault: an internal error "results" of `module`.
template <int KIND1, int KIND2>
inline void hdb_get_all_options(const HDB_OPTION_INTERFACE* obj, ACF_VARIABLE_TYPE_ENUM variable,
                                bool inherit, std::vector<HDB_DERIVED_OPTION<KIND1, KIND2>*>* results,
                                const char* module = "HDB") {
  if (results == nullptr) {
    MSG_INTERNAL_ERROR::report("results", module, platform::source_base_name(__FILE__), __LINE__);
  }
  *results = HDB_DERIVED_OPTION<KIND1, KIND2>::get_all_options(obj, variable, inherit);
}
