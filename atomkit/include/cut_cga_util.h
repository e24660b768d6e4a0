// Typed attribute accessors of atoms with one failure policy: cut_cga_get_* (must succeed, or may
// fail quietly and give a preset), cut_cga_*_is_defined, cut_cga_set_* (must succeed), the current
// attribute interface, and the general-section reader of the regression-test store.
#pragma once

// Overview
//   Every accessor goes through cut_get_cga(), the interface of the family the calling stage
//   selected (cga_init_for / platform::CGA_SCOPED_FAMILY); the accessors never select one, and
//   calling them with no family selected is an internal error.
//
//   Getters: with may_be_undefined false a failed read is an internal error naming the atom's
//   primitive ("Failed getting CGA int data for <primitive> atom"); with it true the preset of the
//   kind is returned (bool false, int -1, dword and unsigned 0xFFFFFFFF, int vector element -1), and
//   with the switch "cut_cga_util_show_debug_msg" on the failure text goes to the "CUT" debug channel
//   at level 2. A caller that must tell an undefined attribute from a stored -1 asks *_is_defined.
//   Setters: a refused write is an internal error ("Failed setting CGA ... data for <primitive> atom").
//   The dword forms are the int forms read and written as unsigned 32-bit values.
//
// Threads: as safe as the attribute interface; the switch is cached per getter.

#include <cstdint>
#include <string>

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

bool cut_cga_get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM which, bool may_be_undefined);
int cut_cga_get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, bool may_be_undefined);
uint32_t cut_cga_get_dword_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, bool may_be_undefined);
unsigned cut_cga_get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM which, bool may_be_undefined);
// The element at `index`; a negative index or one past the end reads as undefined.
int cut_cga_get_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM which, int index,
                             bool may_be_undefined);

bool cut_cga_bool_data_is_defined(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM which);
bool cut_cga_int_data_is_defined(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which);
bool cut_cga_dword_data_is_defined(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which);
bool cut_cga_uint_data_is_defined(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM which);
bool cut_cga_enum_data_is_defined(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM which);

void cut_cga_set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM which, bool value);
void cut_cga_set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, int value);
void cut_cga_set_dword_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM which, uint32_t value);
void cut_cga_set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM which, unsigned value);

// cga_current_interface(): null while no family is selected.
CGA_INTERFACE* cut_get_cga();

// The text of `key` in the test store's "General Section"; false (value untouched) when absent.
bool cut_tst_get_general_value(const std::string& key, std::string& value);
