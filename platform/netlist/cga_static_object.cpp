// Per-thread static objects of attribute-object types.
#include "platform/netlist/cga_static_object.h"

#include <map>

CGA_OBJECT* cga_static_object(CGA_OBJTYPE_ENUM type) {
  if (static_cast<int>(type) < 0) return nullptr;
  thread_local std::map<int, CGA_OBJECT> objects;
  // std::map nodes stay put, so adding other types leaves pointers handed out earlier on this
  // thread pointing at their objects.
  CGA_OBJECT& object = objects[static_cast<int>(type)];
  object = CGA_OBJECT(static_cast<int>(type));
  return &object;
}
