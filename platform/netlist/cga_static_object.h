// The static object of an attribute-object type: one holder per type that copies of object
// attributes read into and write from, so a copy walk allocates no object per atom.
#pragma once

#include "platform/netlist/cga_object.h"

// Attribute-object types are the type numbers of CGA_OBJECT (get_object_type); every type that is
// not negative has a static object.
enum CGA_OBJTYPE_ENUM : int {};

// The static object of a type, emptied (no field set, the type set) on every call; null for a
// negative type. Each thread has its own objects, so copies on several threads do not share one;
// the object stays valid until the thread asks for the same type again or ends.
CGA_OBJECT* cga_static_object(CGA_OBJTYPE_ENUM type);
