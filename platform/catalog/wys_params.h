// Parameters of the primitive catalogue named by role (WYS_PARAM_TYPE, wys_params.def), which
// primitives have them (wys_param_defs.def), and the catalogue's text constants
// (wys_text_constants.def).
#pragma once

// Overview
//   WYS_INFO::get_string_for_param_type(primitive, WYS_PARAM_BUS_HOLD, 1) is "bus_hold" for every
//   primitive value (null for a value that is no primitive or a parameter outside the table);
//   WYS_INFO::is_param_defined tells whether the primitive has the parameter. WYS_TRUE and the
//   other constants are the texts of the catalogue: const char* with static storage.
//
// Invariants: everything here is immutable and safe to read from any thread.

enum WYS_PARAM_TYPE : int {
#define WYS_PARAM(id, name) id,
#include "platform/catalog/wys_params.def"
#undef WYS_PARAM
  WYS_PARAM_TYPE_COUNT
};

#define WYS_TEXT(id, text) inline constexpr const char* id = text;
#include "platform/catalog/wys_text_constants.def"
#undef WYS_TEXT
