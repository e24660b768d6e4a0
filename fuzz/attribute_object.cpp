// The text of an attribute object, as an atom keeps it in a snapshot: an accepted text describes an
// object whose own text reads back as the same object.
#include <optional>

#include "fuzz/fuzz_support.h"
#include "platform/netlist/cga_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<CGA_OBJECT> object = CGA_OBJECT::from_text(platform::fuzz::text_of(data, size));
  if (!object) return 0;
  const std::string text = object->to_text();
  const std::optional<CGA_OBJECT> again = CGA_OBJECT::from_text(text);
  platform::fuzz::check(again.has_value() && *again == *object, "an object's text reads back as the object", text);
  platform::fuzz::check(again->to_text() == text, "an object's text is stable", text);
  return 0;
}
