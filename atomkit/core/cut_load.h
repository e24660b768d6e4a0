// The library's load-time objects, built in one explicit order when atomkit is loaded and destroyed
// in reverse order when it is unloaded. Internal to the library.
#pragma once

#include <array>

#include "platform/catalog/dev_elements.h"

// The element of every static WYSIWYG type (0..387), resolved by name once at load.
using CUT_WYS_TYPE_DEV_ELEMENTS = std::array<DEV_ELEMENT_ENUM, 388>;
CUT_WYS_TYPE_DEV_ELEMENTS cut_build_wys_type_dev_elements();
const CUT_WYS_TYPE_DEV_ELEMENTS& cut_wys_type_dev_elements();
