// Inside the PLL calculator: the tables read from one PLL table file (pllc_table_file.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device/dev_enums.h"
#include "platform/pll/pllc_pll.h"

struct PLLC_PLL_MANAGER::FAMILY_TABLE {
  DEV_FAMILY_ENUM family{};
  std::string file;
  std::vector<std::unique_ptr<PLLC_PLL_BASIC_INFO>> types;
};

// Reads one PLL table file's text; false with "file:line:column: what" in *error.
bool pllc_read_table_text(std::string_view text, const std::string& file_name,
                          std::unique_ptr<PLLC_PLL_MANAGER::FAMILY_TABLE>* out, std::string* error);
