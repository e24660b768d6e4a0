// Data ids of the device holders (basic information, element descriptions, pads, pad information,
// package pins, package, IO-standard descriptors, power-supply descriptors), one enum per holder
// and data kind, from the holder's .def table.
#pragma once

// Overview
//   DEV_<HOLDER>_<KIND>_<NAME> = id, in the enum DEV_<HOLDER>_<KIND>_DATA_ENUM, where KIND is BOOL,
//   INT, STRING, VEC_INT, VEC_STRING or 2D_INT. A holder answers a datum only after its validity
//   test (is_valid_int_enum before get_int_data, ...): a datum the device does not define is
//   absent, not zero. The ids are fixed; the names are the keys of the device files.

enum DEV_BASIC_INFO_BOOL_DATA_ENUM : int {
#define DEV_BOOL(name, value) DEV_BASIC_INFO_BOOL_##name = value,
#include "platform/device/dev_basic_info_data.def"
};

enum DEV_BASIC_INFO_INT_DATA_ENUM : int {
#define DEV_INT(name, value) DEV_BASIC_INFO_INT_##name = value,
#include "platform/device/dev_basic_info_data.def"
};

enum DEV_BASIC_INFO_2D_INT_DATA_ENUM : int {
#define DEV_INT_2D(name, value) DEV_BASIC_INFO_2D_INT_##name = value,
#include "platform/device/dev_basic_info_data.def"
};

enum DEV_ELEMENT_DESC_INT_DATA_ENUM : int {
#define DEV_INT(name, value) DEV_ELEMENT_DESC_INT_##name = value,
#include "platform/device/dev_element_desc_data.def"
};

enum DEV_ELEMENT_DESC_STRING_DATA_ENUM : int {
#define DEV_STRING(name, value) DEV_ELEMENT_DESC_STRING_##name = value,
#include "platform/device/dev_element_desc_data.def"
};

enum DEV_ELEMENT_DESC_2D_INT_DATA_ENUM : int {
#define DEV_INT_2D(name, value) DEV_ELEMENT_DESC_2D_INT_##name = value,
#include "platform/device/dev_element_desc_data.def"
};

enum DEV_PAD_BOOL_DATA_ENUM : int {
#define DEV_BOOL(name, value) DEV_PAD_BOOL_##name = value,
#include "platform/device/dev_pad_data.def"
};

enum DEV_PAD_INT_DATA_ENUM : int {
#define DEV_INT(name, value) DEV_PAD_INT_##name = value,
#include "platform/device/dev_pad_data.def"
};

enum DEV_PAD_STRING_DATA_ENUM : int {
#define DEV_STRING(name, value) DEV_PAD_STRING_##name = value,
#include "platform/device/dev_pad_data.def"
};

enum DEV_PAD_2D_INT_DATA_ENUM : int {
#define DEV_INT_2D(name, value) DEV_PAD_2D_INT_##name = value,
#include "platform/device/dev_pad_data.def"
};

enum DEV_PAD_INFO_BOOL_DATA_ENUM : int {
#define DEV_BOOL(name, value) DEV_PAD_INFO_BOOL_##name = value,
#include "platform/device/dev_pad_info_data.def"
};

enum DEV_PAD_INFO_INT_DATA_ENUM : int {
#define DEV_INT(name, value) DEV_PAD_INFO_INT_##name = value,
#include "platform/device/dev_pad_info_data.def"
};

enum DEV_PAD_INFO_VEC_STRING_DATA_ENUM : int {
#define DEV_VEC_STRING(name, value) DEV_PAD_INFO_VEC_STRING_##name = value,
#include "platform/device/dev_pad_info_data.def"
};

enum DEV_PAD_INFO_2D_INT_DATA_ENUM : int {
#define DEV_INT_2D(name, value) DEV_PAD_INFO_2D_INT_##name = value,
#include "platform/device/dev_pad_info_data.def"
};

enum DEV_PIN_BOOL_DATA_ENUM : int {
#define DEV_BOOL(name, value) DEV_PIN_BOOL_##name = value,
#include "platform/device/dev_pin_data.def"
};

enum DEV_PIN_INT_DATA_ENUM : int {
#define DEV_INT(name, value) DEV_PIN_INT_##name = value,
#include "platform/device/dev_pin_data.def"
};

enum DEV_PIN_VEC_INT_DATA_ENUM : int {
#define DEV_VEC_INT(name, value) DEV_PIN_VEC_INT_##name = value,
#include "platform/device/dev_pin_data.def"
};

enum DEV_PIN_STRING_DATA_ENUM : int {
#define DEV_STRING(name, value) DEV_PIN_STRING_##name = value,
#include "platform/device/dev_pin_data.def"
};

enum DEV_PKG_INFO_INT_DATA_ENUM : int {
#define DEV_INT(name, value) DEV_PKG_INFO_INT_##name = value,
#include "platform/device/dev_pkg_info_data.def"
};

enum DEV_PKG_INFO_2D_INT_DATA_ENUM : int {
#define DEV_INT_2D(name, value) DEV_PKG_INFO_2D_INT_##name = value,
#include "platform/device/dev_pkg_info_data.def"
};

enum DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM : int {
#define DEV_BOOL(name, value) DEV_IO_STANDARD_DESC_BOOL_##name = value,
#include "platform/device/dev_io_standard_desc_data.def"
};

enum DEV_IO_STANDARD_DESC_INT_DATA_ENUM : int {
#define DEV_INT(name, value) DEV_IO_STANDARD_DESC_INT_##name = value,
#include "platform/device/dev_io_standard_desc_data.def"
};

enum DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM : int {
#define DEV_INT_2D(name, value) DEV_IO_STANDARD_DESC_2D_INT_##name = value,
#include "platform/device/dev_io_standard_desc_data.def"
};

enum DEV_POWER_SUPPLY_DESC_STRING_DATA_ENUM : int {
#define DEV_STRING(name, value) DEV_POWER_SUPPLY_DESC_STRING_##name = value,
#include "platform/device/dev_power_supply_desc_data.def"
};

enum DEV_POWER_SUPPLY_DESC_2D_INT_DATA_ENUM : int {
#define DEV_INT_2D(name, value) DEV_POWER_SUPPLY_DESC_2D_INT_##name = value,
#include "platform/device/dev_power_supply_desc_data.def"
};
