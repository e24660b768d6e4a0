// Equation cells and equations: construction, deep copies of sub-equations, and the printed form.
#include "platform/netlist/cdb_eqn.h"

#include <cstring>
#include <ostream>
#include <utility>

#include "platform/messages/msg_internal_error.h"

// Builds equation cells that hold text, a reference to an output term, an owned sub-equation or an
// end marker, and prints them. The setters rewrite the mode together with text, pointer,
// sub-equation and flags, so a reused cell carries nothing over. An equation prints by appending
// its cells in order to one string, without separators, and the stream operators take the same
// path.
#define CDB_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CDB")

namespace {

constexpr const char* k_vcc = "VCC";
constexpr const char* k_gnd = "GND";

}  // namespace

CDB_EQN_CELL::CDB_EQN_CELL() = default;

CDB_EQN_CELL::CDB_EQN_CELL(std::string text) {
  set_text(std::move(text));
}

CDB_EQN_CELL::CDB_EQN_CELL(const CDB_ATOM_OTERM* oterm, std::string name) {
  set_ptr(oterm, std::move(name));
}

CDB_EQN_CELL CDB_EQN_CELL::make_fin() {
  CDB_EQN_CELL cell;
  cell.m_mode = FIN;
  return cell;
}

// Keeps the name as a view without copying it, so the characters must outlive the cell.
CDB_EQN_CELL CDB_EQN_CELL::reference_to(const CDB_ATOM_OTERM* oterm, std::string_view kept_name) {
  CDB_ASSERT(oterm != nullptr);
  CDB_EQN_CELL cell;
  cell.m_mode = ATOM_REF;
  cell.m_oterm = oterm;
  // A view never null, so that an empty kept name still reads as kept.
  cell.m_kept_text = kept_name.data() != nullptr ? kept_name : std::string_view("", 0);
  return cell;
}

std::unique_ptr<CDB_EQN_INFO> CDB_EQN_CELL::copy_of(const CDB_EQN_INFO& sub_equation) {
  return std::make_unique<CDB_EQN_INFO>(sub_equation);
}

CDB_EQN_CELL& CDB_EQN_CELL::operator=(const CDB_EQN_CELL& other) {
  // The full copy is made before anything here is released, so assigning from a cell inside this
  // cell's own sub-equation works. The temporary selects move assignment; a call with the named
  // cell would recurse.
  if (this != &other) *this = CDB_EQN_CELL(other);
  return *this;
}


void CDB_EQN_CELL::set_text(std::string&& text) {
  m_kept_text = {};
  // Short text is stored inline, longer text in a shared immutable string. The limit must not
  // exceed 255, because the length is kept in a uint8_t.
  if (text.size() <= k_short_room) {
    std::memcpy(m_short, text.data(), text.size());
    m_short_size = static_cast<uint8_t>(text.size());
    m_long_text.reset();
  } else {
    m_short_size = 0;
    m_long_text = std::make_shared<const std::string>(std::move(text));
  }
}

void CDB_EQN_CELL::set_string(std::string text) {
  m_mode = STRING;
  set_text(std::move(text));
  m_oterm = nullptr;
  m_sub_equation.reset();
  m_global = false;
  m_inverted = false;
}

void CDB_EQN_CELL::set_ptr(const CDB_ATOM_OTERM* oterm, std::string name) {
  CDB_ASSERT(oterm != nullptr);
  m_mode = ATOM_REF;
  set_text(std::move(name));
  m_oterm = oterm;
  m_sub_equation.reset();
  m_global = false;
  m_inverted = false;
}

void CDB_EQN_CELL::replace_with_sub_equation(std::unique_ptr<CDB_EQN_INFO> sub_equation, std::string name) {
  CDB_ASSERT(sub_equation != nullptr);
  m_mode = SUBEQ;
  set_text(std::move(name));
  m_oterm = nullptr;
  m_sub_equation = std::move(sub_equation);
  m_global = false;
  m_inverted = false;
}

template <>
const CDB_EQN_INFO* CDB_EQN_CELL::get_ptr<CDB_EQN_INFO>() const {
  return m_mode == SUBEQ ? m_sub_equation.get() : nullptr;
}

template <>
const CDB_ATOM_OTERM* CDB_EQN_CELL::get_ptr<CDB_ATOM_OTERM>() const {
  return m_mode == ATOM_REF ? m_oterm : nullptr;
}

std::string CDB_EQN_CELL::to_string() const {
  std::string printed;
  append_printed(printed);
  return printed;
}

void CDB_EQN_CELL::append_printed(std::string& out) const {
  CDB_ASSERT(m_mode != FIN);
  const std::string_view own = text();
  // Matches only STRING cells: a reference or sub-equation named VCC still prints as an ordinary
  // name with its markers.
  if (m_mode == STRING && (own == k_vcc || own == k_gnd)) {
    // A constant stays a constant: its complement is the other constant, and it is never global.
    out += !m_inverted ? own : own == k_vcc ? k_gnd : k_vcc;
    return;
  }
  // Inversion goes outside the global wrapper: a cell named a with both flags prints !GLOBAL(a).
  if (m_inverted) out += '!';
  if (m_global) out += "GLOBAL(";
  out += own;
  if (m_global) out += ')';
}

CDB_EQN_INFO::CDB_EQN_INFO(SOURCE_RESOLVER resolver) : m_resolver(std::move(resolver)) {}

void CDB_EQN_INFO::report_end_marker_literal() {
  MSG_INTERNAL_ERROR::report("cell.get_mode() != CDB_EQN_CELL::FIN", "CDB", platform::source_base_name(__FILE__),
                             __LINE__);
}

void CDB_EQN_INFO::push_back_vcc_or_gnd(bool is_vcc, bool polarity, bool mode) {
  // With mode set, a false polarity swaps the constant: is_vcc true gives GND, is_vcc false gives
  // VCC. With mode clear, polarity is ignored.
  const bool seen_as_vcc = mode ? is_vcc == polarity : is_vcc;
  m_cells.emplace_back(std::string(seen_as_vcc ? k_vcc : k_gnd));
}

std::string CDB_EQN_INFO::to_string() const {
  std::string text;
  for (const CDB_EQN_CELL& cell : m_cells) cell.append_printed(text);
  return text;
}

std::ostream& operator<<(std::ostream& out, const CDB_EQN_CELL& cell) {
  return out << cell.to_string();
}

std::ostream& operator<<(std::ostream& out, const CDB_EQN_INFO& equation) {
  return out << equation.to_string();
}
