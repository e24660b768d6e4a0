// The texts the equation files make from outside input: a LUT mask with its input cells (as a
// netlist file gives them) printed as an expression, and a design name made into a file name and an
// HTML text. Input: byte 0 the input count and input marks, bytes 1-8 the mask, the rest the name.
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "atomkit/include/cut_eqn_util.h"
#include "fuzz/fuzz_support.h"
#include "tests/atomkit/eqn/test_cut_eqn_eval.h"

namespace {

using platform::fuzz::check;

// The expression of the mask over inputs named i0..i5, some of them tied to VCC or GND or marked
// inverted, must read back as the mask for every input combination.
void check_expression(uint8_t shape, uint64_t table, const uint8_t* marks) {
  const unsigned n = 1 + shape % 6;
  if (n < 6) table &= (uint64_t{1} << (1u << n)) - 1;  // a mask holds 2^n bits
  CDB_LUTMASK mask(n, table);
  std::vector<uint8_t> used;
  cut_eqn_drop_unused_lut_inputs(mask, used);
  if (mask.get_num_inputs() == 0 || mask.is_vcc() || mask.is_gnd()) return;
  std::vector<CDB_EQN_CELL> cells;
  std::vector<bool> inverted;
  std::vector<bool> global;
  std::vector<unsigned> original;
  for (unsigned i = 0; i < n; ++i) {
    if (!used[i]) continue;
    const unsigned mark = marks[i] % 8;
    cells.push_back(mark == 6   ? CDB_EQN_CELL("VCC")
                    : mark == 7 ? CDB_EQN_CELL("GND")
                                : CDB_EQN_CELL("i" + std::to_string(i)));
    inverted.push_back(mark & 1u);
    global.push_back(mark & 2u);
    original.push_back(i);
  }
  if (cells.size() != mask.get_num_inputs()) return;
  std::vector<const CDB_EQN_CELL*> pointers;
  for (const CDB_EQN_CELL& cell : cells) pointers.push_back(&cell);
  CDB_EQN_INFO eq;
  cut_eqn_lutmask_to_eqn(mask, pointers, inverted, global, &eq);
  const std::string text = eq.to_string();
  const unsigned k = mask.get_num_inputs();
  for (unsigned x = 0; x < (1u << n); ++x) {
    std::map<std::string, bool> values;
    unsigned index = 0;
    for (unsigned p = 0; p < k; ++p) {
      const unsigned i = original[p];
      const unsigned mark = marks[i] % 8;
      bool level = (x >> i) & 1u;
      if (mark == 6) level = true;
      if (mark == 7) level = false;
      values["i" + std::to_string(i)] = level;
      // What the mask sees: the level, inverted where the input is marked so.
      if (level != static_cast<bool>(mark & 1u)) index |= 1u << p;
    }
    bool value = false;
    try {
      value = cut_lc_test::EXPR_EVAL(text, values).run();
    } catch (const std::runtime_error& e) {
      platform::fuzz::broken("the expression reads back", e.what());
    }
    check(value == static_cast<bool>((mask.get_value() >> index) & 1u), "the expression is the mask", text);
  }
}

void check_name(const std::string& name) {
  const std::string file = cut_eqn_safe_file_name(name);
  check(!file.empty() && file != "." && file != "..", "a file name names an entry", file);
  for (char c : file) {
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
    check(kept, "a file name keeps only safe characters", file);
  }
  const std::filesystem::path folder = "/out";
  check((folder / file).lexically_normal().parent_path() == folder, "a file name stays in its folder", file);

  const std::string html = cut_eqn_html_escape(name);
  check(html.find_first_of("<>\"") == std::string::npos, "escaped text holds no markup", html);
  std::string back;
  for (std::size_t i = 0; i < html.size();) {
    bool replaced = false;
    for (const auto& [entity, c] : {std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'}, std::pair{"&amp;", '&'},
                                    std::pair{"&quot;", '"'}}) {
      if (html.compare(i, std::strlen(entity), entity) == 0) {
        back += c;
        i += std::strlen(entity);
        replaced = true;
        break;
      }
    }
    if (!replaced) back += html[i++];
  }
  check(back == name, "escaped text reads back as the name", html);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 15) return 0;
  uint64_t table = 0;
  std::memcpy(&table, data + 1, sizeof table);
  check_expression(data[0], table, data + 9);
  check_name(std::string(platform::fuzz::text_of(data + 15, size - 15)));
  return 0;
}
