// Texts of the fixed-point DSP blocks' operation modes.
#include "platform/catalog/cdb_mac_enums.h"

const char* cdb_mac_mode_text(int mode) {
  switch (mode) {
#define CDB_MAC_MODE_ROW(name, value, text) \
  case value:                               \
    return text;
#include "platform/catalog/cdb_mac_modes.def"
#undef CDB_MAC_MODE_ROW
    default:
      return nullptr;
  }
}
