// Location texts of placement blocks: the text a report shows for an element kind and a block
// (a package pin "PIN_A1" for a bonded IO pad, else the die's location name "LAB_X12_Y34_N5"), and
// the pin and IO-cell names taken back out of such texts.
#pragma once

// Overview
//   const DLOC_TRANSLATOR translator = dloc_get_translator(*device);
//   std::string text;
//   if (translator.translate(DEV_ELEMENT_IO_PAD, gid, &text)) name =
//   dloc_extract_pin_name_from_location_string(text);
//
// Threads: a translator only reads its device; any number may be used at once.

#include <string>
#include <string_view>

#include "platform/catalog/dev_elements.h"

class DEV_DEVICE;

class DLOC_TRANSLATOR {
 public:
  explicit DLOC_TRANSLATOR(const DEV_DEVICE& device) : m_device(&device) {}

  // The text of block `global_id`, which must be a block of kind `element`: "PIN_<pin name>" for an
  // IO pad bonded to a package pin, otherwise the die's location name. False, `*text` untouched, for
  // an id that names no block, a block of another kind, or an element that is not real. The two
  // options (a die-relative and a short form) are kept for callers that pass them; both must be off.
  bool translate(DEV_ELEMENT_ENUM element, unsigned global_id, std::string* text, bool die_relative = false,
                 bool short_form = false) const;

 private:
  const DEV_DEVICE* m_device;
};

// The translator of the device (of its part).
DLOC_TRANSLATOR dloc_get_translator(const DEV_DEVICE& device);

// "PIN_A1" gives "A1" (the prefix in any case); any other text is its own pin name.
std::string dloc_extract_pin_name_from_location_string(std::string_view text);
// The name a report gives a user pin placed at a location text: the IO-cell name of an "IOC..."
// text, the rest of an "IOPAD_..." text after its prefix and separator, else the pin name (prefixes
// in any case).
std::string dloc_user_pin_name_from_location_string(std::string_view text);
// The IO-cell name of an "IOC_..." text: the text up to its slot ("IOC_X1_Y2_N0" gives "IOC_X1_Y2");
// a text without a slot is returned whole.
std::string dloc_extract_ioc_name_from_location_string(std::string_view text);
