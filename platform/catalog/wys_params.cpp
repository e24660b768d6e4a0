// The parameter names of the primitive catalogue and which primitives have them.
#include "platform/catalog/wys_params.h"

#include <iterator>

#include "platform/catalog/wys_primitives.h"

namespace {

// Answers which text a parameter has and which primitives have it, from two constant tables. The
// names are indexed by WYS_PARAM_TYPE, whose enumerators come from the same .def rows, so order
// and count agree.
constexpr const char* k_param_names[] = {
#define WYS_PARAM(id, name) name,
#include "platform/catalog/wys_params.def"
#undef WYS_PARAM
};
static_assert(std::size(k_param_names) == WYS_PARAM_TYPE_COUNT);

struct PARAM_DEF {
  CVE_DODIWYG_TYPE primitive;
  WYS_PARAM_TYPE param;
};
constexpr PARAM_DEF k_param_defs[] = {
#define WYS_PARAM_DEF(primitive, param) {platform::WYS_##primitive, param},
#include "platform/catalog/wys_param_defs.def"
#undef WYS_PARAM_DEF
};

bool is_param(WYS_PARAM_TYPE param) { return param >= 0 && param < WYS_PARAM_TYPE_COUNT; }

}  // namespace

const char* WYS_INFO::get_string_for_param_type(CVE_DODIWYG_TYPE type, WYS_PARAM_TYPE param, int phys_impl) {
  // Only the primitive's existence is tested, not whether it has the parameter; is_param_defined
  // answers that by scanning the pairs.
  if (!is_param(param) || get_string_name(type, phys_impl) == nullptr) return nullptr;
  return k_param_names[param];
}

bool WYS_INFO::is_param_defined(CVE_DODIWYG_TYPE type, WYS_PARAM_TYPE param, int /*phys_impl*/) {
  for (const PARAM_DEF& def : k_param_defs) {
    if (def.primitive == type && def.param == param) return true;
  }
  return false;
}
