// Equation cells: CDB_EQN_INFO, the logic equation of one output as an ordered list of CDB_EQN_CELL
// (texts, named sub-equations and references to driving outputs), and the text they print as.
#pragma once

// Overview
//   Builders append cells at the end of an equation and never reorder them; printing joins the
//   texts of the cells:
//       CDB_EQN_INFO eq;                                   // empty source resolver
//       eq.push_back(CDB_EQN_CELL("("));
//       eq.push_back_global(CDB_EQN_CELL(a_oterm, "a"), false, false);
//       eq.push_back(CDB_EQN_CELL(" & "));
//       eq.push_back_global(CDB_EQN_CELL(b_oterm, "b"), false, true);
//       eq.push_back(CDB_EQN_CELL(")"));
//       eq.to_string();                                    // "(a & !b)"
//
// Cell kinds (CELL_MODE, numbered as stored)
//   STRING (0)   a text, printed verbatim.
//   SUBEQ (1)    a named nested equation the cell owns; printed as its name (the collapsed name).
//   ATOM_REF (2) a reference to a driving output term (not owned) with its name; printed as the name.
//   FIN (3)      an end marker; builders never append one and it has no printed form.
//   A default cell is an empty text. Copying a cell copies its sub-equation too, so every cell owns
//   what it prints and an equation never shares state with another that could change. A text or
//   name too long to sit inside the cell is kept once, read-only, and shared by the copies of the
//   cell: a name appended as many literals is not copied into each of them. A reference made with
//   reference_to does not copy its name at all: it points at the netlist's own stored text, which
//   lasts as long as the term (see Ownership).
//
// Printed form of appended references (push_back_global) -- applies to any cell kind:
//   plain "a"; inverted "!a"; global "GLOBAL(a)"; inverted and global "!GLOBAL(a)".
//   A text cell holding exactly "VCC" or "GND" is a constant: inverted, it prints as the other
//   constant, and the global mark does not apply to it.
//
// Constants of tied terms (push_back_vcc_or_gnd(is_vcc, polarity, mode))
//   mode true: the value the port sees: "VCC" when is_vcc equals the port's polarity flag, else "GND"
//              (a port whose polarity flag is false inverts what it is tied to).
//   mode false: the tie as it is: "VCC" when is_vcc, else "GND".
//
// Ownership: replace_with_sub_equation takes the sub-equation (std::unique_ptr); output terms are
// owned by their netlist and must outlive every cell that refers to them, and so must the kept name
// of a reference_to cell (a netlist keeps every name it stored until it goes, renamed or not).
//
// Storage: the cells of an equation lie in one array. Appending may move them, so a reference to a
// cell of an equation lasts until the next append to that equation (a cell of the equation itself
// may still be appended to it). clear() keeps the array, so an equation reused for output after
// output stops allocating once it has seen its longest equation.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDB_ATOM_OTERM;
class CDB_ATOM_ITERM;
class CDB_EQN_INFO;

class CDB_EQN_CELL {
 public:
  enum CELL_MODE : int { STRING = 0, SUBEQ = 1, ATOM_REF = 2, FIN = 3 };

  // An empty text cell.
  CDB_EQN_CELL();
  // A text cell.
  explicit CDB_EQN_CELL(std::string text);
  // A reference to `oterm` (not null) printed as `name`.
  CDB_EQN_CELL(const CDB_ATOM_OTERM* oterm, std::string name);
  // The end marker.
  static CDB_EQN_CELL make_fin();
  // A reference to `oterm` (not null) printed as `kept_name`, a text that lasts at least as long as
  // the term: a name the netlist stored, or a literal. The cell and its copies only point at it.
  static CDB_EQN_CELL reference_to(const CDB_ATOM_OTERM* oterm, std::string_view kept_name);

  CDB_EQN_CELL(const CDB_EQN_CELL& other);
  CDB_EQN_CELL& operator=(const CDB_EQN_CELL& other);
  CDB_EQN_CELL(CDB_EQN_CELL&& other) noexcept;
  CDB_EQN_CELL& operator=(CDB_EQN_CELL&& other) noexcept;
  ~CDB_EQN_CELL();

  CELL_MODE get_mode() const { return m_mode; }

  // Make the cell a text cell (dropping a sub-equation, reference or marks).
  void set_string(std::string text);
  // The text of a text cell, the name of a sub-equation or reference; empty for FIN. The view lasts
  // while the cell does, unchanged.
  std::string_view text() const {
    if (m_kept_text.data() != nullptr) return m_kept_text;
    return m_long_text ? std::string_view(*m_long_text) : std::string_view(m_short, m_short_size);
  }
  // The same as a string of its own.
  std::string get_string() const { return std::string(text()); }

  // Make the cell a reference to `oterm` (not null) printed as `name`.
  void set_ptr(const CDB_ATOM_OTERM* oterm, std::string name);
  // The sub-equation of a SUBEQ cell, the output term of an ATOM_REF cell; null for other kinds.
  template <class T>
  const T* get_ptr() const = delete;

  // Make the cell a sub-equation cell that owns `sub_equation` (not null) under `name`.
  void replace_with_sub_equation(std::unique_ptr<CDB_EQN_INFO> sub_equation, std::string name);
  // The name a sub-equation is printed and written under; the text or name for the other kinds.
  std::string get_collapsed_name() const { return get_string(); }

  // The marks that push_back_global attached (false on cells that were not appended that way).
  bool is_global() const { return m_global; }
  bool is_inverted() const { return m_inverted; }

  // The printed form (see the overview); a FIN cell has none (internal error).
  std::string to_string() const;
  // The printed form appended to `out`, which may keep its room from cell to cell.
  void append_printed(std::string& out) const;

 private:
  friend class CDB_EQN_INFO;

  // Keeps `text` in the cell when it is short enough to need no heap block, else shared.
  void set_text(std::string&& text);
  static std::unique_ptr<CDB_EQN_INFO> copy_of(const CDB_EQN_INFO& sub_equation);

  // Room for a text inside the cell: operators, constants and most names fit, and a cell whose
  // text sits here is copied as plain bytes.
  static constexpr std::size_t k_short_room = 22;

  CELL_MODE m_mode = STRING;
  bool m_global = false;
  bool m_inverted = false;
  uint8_t m_short_size = 0;
  char m_short[k_short_room] = {};  // text, or the name of a sub-equation or reference, when short
  std::string_view m_kept_text;     // when set (a non-null view): a text that outlives the cell
  std::shared_ptr<const std::string> m_long_text;  // the text when longer; never changed once made
  const CDB_ATOM_OTERM* m_oterm = nullptr;
  std::unique_ptr<CDB_EQN_INFO> m_sub_equation;
};

template <>
const CDB_EQN_INFO* CDB_EQN_CELL::get_ptr<CDB_EQN_INFO>() const;
template <>
const CDB_ATOM_OTERM* CDB_EQN_CELL::get_ptr<CDB_ATOM_OTERM>() const;

class CDB_EQN_INFO {
 public:
  // Maps an input term to the output term that drives it; may be empty.
  using SOURCE_RESOLVER = std::function<CDB_ATOM_OTERM*(const CDB_ATOM_ITERM*)>;
  using CELLS = std::vector<CDB_EQN_CELL>;

  explicit CDB_EQN_INFO(SOURCE_RESOLVER resolver = {});

  const SOURCE_RESOLVER& get_source_resolver() const { return m_resolver; }

  const CELLS& get_cells() const { return m_cells; }
  CELLS::const_iterator begin() const { return m_cells.begin(); }
  CELLS::const_iterator end() const { return m_cells.end(); }
  std::size_t size() const { return m_cells.size(); }
  bool empty() const { return m_cells.empty(); }

  void push_back(const CDB_EQN_CELL& cell);
  void push_back(CDB_EQN_CELL&& cell);
  // Appends a copy of `cell` carrying the global and inverted marks given.
  void push_back_global(const CDB_EQN_CELL& cell, bool global, bool inverted);
  // Appends the constant of a term tied to VCC (is_vcc) or GND; see the overview for the flags.
  void push_back_vcc_or_gnd(bool is_vcc, bool polarity, bool mode);
  // Drops every cell, keeping the resolver and the room the cells took.
  void clear() { m_cells.clear(); }

  // The printed cells joined in order; sub-equations print as their names.
  std::string to_string() const;

 private:
  [[noreturn]] static void report_end_marker_literal();

  SOURCE_RESOLVER m_resolver;
  CELLS m_cells;
};

// Copying, appending and dropping cells is most of the work of building an equation: inline.
inline CDB_EQN_CELL::CDB_EQN_CELL(const CDB_EQN_CELL& other)
    : m_mode(other.m_mode),
      m_global(other.m_global),
      m_inverted(other.m_inverted),
      m_short_size(other.m_short_size),
      m_kept_text(other.m_kept_text),
      m_long_text(other.m_long_text),
      m_oterm(other.m_oterm),
      m_sub_equation(other.m_sub_equation ? copy_of(*other.m_sub_equation) : nullptr) {
  std::memcpy(m_short, other.m_short, sizeof m_short);
}
inline CDB_EQN_CELL::CDB_EQN_CELL(CDB_EQN_CELL&& other) noexcept = default;
inline CDB_EQN_CELL& CDB_EQN_CELL::operator=(CDB_EQN_CELL&& other) noexcept = default;
inline CDB_EQN_CELL::~CDB_EQN_CELL() = default;

inline void CDB_EQN_INFO::push_back(const CDB_EQN_CELL& cell) { m_cells.push_back(cell); }
inline void CDB_EQN_INFO::push_back(CDB_EQN_CELL&& cell) { m_cells.push_back(std::move(cell)); }
inline void CDB_EQN_INFO::push_back_global(const CDB_EQN_CELL& cell, bool global, bool inverted) {
  if (cell.get_mode() == CDB_EQN_CELL::FIN) report_end_marker_literal();
  CDB_EQN_CELL& added = m_cells.emplace_back(cell);
  added.m_global = global;
  added.m_inverted = inverted;
}

std::ostream& operator<<(std::ostream& out, const CDB_EQN_CELL& cell);
std::ostream& operator<<(std::ostream& out, const CDB_EQN_INFO& equation);
