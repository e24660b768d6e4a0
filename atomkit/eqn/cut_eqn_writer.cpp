// The equation files: one block per written atom output (name line, description, RAM lines,
// sub-equations, equation), streamed to the text file and its HTML twin, each written atomically.

#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "atomkit/include/cut_atom_io.h"
#include "atomkit/include/cut_debug.h"
#include "atomkit/include/cut_eqn_util.h"
#include "atomkit/include/cut_parameter_util.h"
#include "atomkit/include/cut_ram_util.h"
#include "atomkit/include/cut_util.h"
#include "atomkit/eqn/cut_eqn_internal.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/mem_segments.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/ver_strings.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_params.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"

#define CUT_EQN_CHECK(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// The lines every equation file opens with, after the version line.
constexpr const char* k_banner[] = {
    "Logic equations of the atom netlist, one block per written atom output.",
    "This file is written by the compiler; changes made to it are lost when it is written again.",
};

// The character reference of a character the HTML twin must not show as it is; null for the rest.
const char* html_entity(char c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

void debug_line(const std::string& text) {
  cut_debug_printf(2, "%s", text.c_str());
}

// ---- the files -------------------------------------------------------------------------------------

// A stream buffer over the platform's atomic writer: output is gathered in fixed 32 KiB blocks and
// handed on a block at a time, so the file is never held in memory whole, and the target changes
// only when the whole file was written.
class ATOMIC_FILE_BUF final : public std::streambuf {
 public:
  ATOMIC_FILE_BUF() { setp(m_buffer, m_buffer + sizeof m_buffer); }
  ATOMIC_FILE_BUF(const ATOMIC_FILE_BUF&) = delete;
  ATOMIC_FILE_BUF& operator=(const ATOMIC_FILE_BUF&) = delete;

  // False with a reason naming the file when its temporary cannot be made.
  bool open(const std::string& path, std::string* error) { return m_file.open(path, error); }
  // Hands on what is buffered and renames the temporary over the target; false with the first
  // failure's text. The temporary is gone either way.
  bool commit(std::string* error) {
    flush_buffer();
    return m_file.commit(error);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!flush_buffer()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return flush_buffer() ? 0 : -1; }
  // A block the size of the buffer or more goes on as it is, after what is buffered: copying it
  // into the buffer first would gain nothing. The writer hands on its text in such blocks.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n < static_cast<std::streamsize>(sizeof m_buffer)) return std::streambuf::xsputn(s, n);
    if (!flush_buffer() || !m_file.write(std::string_view(s, static_cast<std::size_t>(n)))) return 0;
    return n;
  }

 private:
  bool flush_buffer() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    const bool ok = n == 0 ? m_file.ok() : m_file.write(std::string_view(pbase(), n));
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return ok;
  }

  char m_buffer[32768];
  platform::ATOMIC_FILE_WRITER m_file;
};

// A stream buffer gathering text in memory, for a piece of the file formatted apart from it.
class STRING_BUF final : public std::streambuf {
 public:
  std::string& text() { return m_text; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) m_text.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    m_text.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string m_text;
};

// ---- output pieces ---------------------------------------------------------------------------------

// Writes a piece to both files, or to the HTML twin only; names and equation texts are escaped for
// the HTML file, markup is not. Pieces are many and small: they gather in a fixed buffer per file
// that goes to its stream a block at a time (flush() hands on the rest), so a piece costs a copy
// rather than a call through the stream, and memory stays bounded.
class EQN_OUT {
 public:
  explicit EQN_OUT(const CUT_EQN_FILE_STREAMS& streams) : m_text(streams.text), m_html(streams.html) {}
  EQN_OUT(const EQN_OUT&) = delete;
  EQN_OUT& operator=(const EQN_OUT&) = delete;
  ~EQN_OUT() { flush(); }

  [[gnu::always_inline]] EQN_OUT& both(std::string_view text) {
    if (m_text.on()) m_text.put(text);
    if (m_html.on()) write_escaped(text);
    return *this;
  }
  EQN_OUT& html(std::string_view markup) {
    if (m_html.on()) m_html.put(markup);
    return *this;
  }
  EQN_OUT& html_escaped(std::string_view text) {
    if (m_html.on()) write_escaped(text);
    return *this;
  }
  bool has_html() const { return m_html.on(); }
  // Text formatted apart (by another EQN_OUT) for each file, put as it is.
  void formatted(std::string_view text, std::string_view html) {
    if (m_text.on()) m_text.put(text);
    if (m_html.on()) m_html.put(html);
  }
  // Whether every stream took what was handed on so far.
  bool good() const { return m_text.good() && m_html.good(); }

  // <A NAME="name">name</A>: the place references to the name lead to.
  void anchor(std::string_view name) {
    html("<P><A NAME=\"").html_escaped(name).html("\">");
    both(name);
    html("</A>");
  }
  // <A HREF="#name">name</A>.
  void reference(std::string_view name) {
    html("<A HREF=\"#").html_escaped(name).html("\">");
    both(name);
    html("</A>");
  }

  // Hands what is gathered on to the streams.
  void flush() {
    m_text.flush();
    m_html.flush();
  }

  // Room for a printed cell, reused from cell to cell.
  std::string& scratch() { return m_scratch; }

 private:
  class SINK {
   public:
    explicit SINK(std::ostream* stream)
        : m_stream(stream), m_data(stream != nullptr ? std::make_unique<char[]>(k_room) : nullptr) {}
    bool on() const { return m_stream != nullptr; }
    bool good() const { return m_stream == nullptr || m_stream->good(); }
    // Inline, as most pieces are a few bytes and fit; the rest goes through put_past_room.
    [[gnu::always_inline]] void put(std::string_view text) {
      const std::size_t n = text.size();
      if (n > k_room - m_used) [[unlikely]] {
        put_past_room(text);
        return;
      }
      copy(m_data.get() + m_used, text.data(), n);
      m_used += n;
    }
    void flush() {
      if (m_used == 0) return;
      write(std::string_view(m_data.get(), m_used));
      m_used = 0;
    }

   private:
    static constexpr std::size_t k_room = 32768;

    // Most pieces are a few bytes: two overlapping fixed-size moves copy them without a call.
    [[gnu::always_inline]] static void copy(char* to, const char* from, std::size_t n) {
      if (n >= 8 && n <= 16) {
        copy_ends<uint64_t>(to, from, n);
      } else if (n >= 4 && n < 8) {
        copy_ends<uint32_t>(to, from, n);
      } else if (n > 0 && n < 4) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
      } else if (n > 16) {
        std::memcpy(to, from, n);
      }
    }
    // The first and the last WORD of `n` bytes, n from one to two WORDs: they overlap in between.
    template <typename WORD>
    static void copy_ends(char* to, const char* from, std::size_t n) {
      WORD head = 0;
      WORD tail = 0;
      std::memcpy(&head, from, sizeof(WORD));
      std::memcpy(&tail, from + n - sizeof(WORD), sizeof(WORD));
      std::memcpy(to, &head, sizeof(WORD));
      std::memcpy(to + n - sizeof(WORD), &tail, sizeof(WORD));
    }
    [[gnu::noinline]] void put_past_room(std::string_view text) {
      flush();
      if (text.size() > k_room) {
        write(text);
        return;
      }
      copy(m_data.get(), text.data(), text.size());
      m_used = text.size();
    }
    // A short write marks the stream bad, as an inserter would.
    void write(std::string_view text) {
      if (m_stream->rdbuf()->sputn(text.data(), static_cast<std::streamsize>(text.size())) !=
          static_cast<std::streamsize>(text.size())) {
        m_stream->setstate(std::ios_base::badbit);
      }
    }

    std::ostream* m_stream;
    std::unique_ptr<char[]> m_data;
    std::size_t m_used = 0;
  };

  void write_escaped(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char* entity = html_entity(text[i]);
      if (entity == nullptr) continue;
      m_html.put(text.substr(start, i - start));
      m_html.put(entity);
      start = i + 1;
    }
    m_html.put(text.substr(start));
  }

  SINK m_text;
  SINK m_html;
  std::string m_scratch;
};

// Writes the sub-equations not written yet (`written` holds the names of those that are, viewed in
// the cells of `eq`), then the equation itself.
void write_equation(const CDB_EQN_INFO& eq, std::string_view name, EQN_OUT& out,
                    std::vector<std::string_view>& written) {
  for (const CDB_EQN_CELL& cell : eq) {
    if (cell.get_mode() != CDB_EQN_CELL::SUBEQ) continue;
    const std::string_view sub_name = cell.text();
    if (std::find(written.begin(), written.end(), sub_name) != written.end()) continue;
    written.push_back(sub_name);
    write_equation(*cell.get_ptr<CDB_EQN_INFO>(), sub_name, out, written);
  }
  out.anchor(name);
  out.both(" = ");
  for (const CDB_EQN_CELL& cell : eq) {
    switch (cell.get_mode()) {
      case CDB_EQN_CELL::STRING:
        // Marks change how a cell prints; a plain text prints as it is, without a copy.
        if (cell.is_global() || cell.is_inverted()) {
          std::string& printed = out.scratch();
          printed.clear();
          cell.append_printed(printed);
          out.both(printed);
        } else {
          out.both(cell.text());
        }
        break;
      case CDB_EQN_CELL::SUBEQ:
      case CDB_EQN_CELL::ATOM_REF: {
        // A marked reference prints its marks around the name; only the name is the link.
        const std::string_view target = cell.text();
        if (!cell.is_global() && !cell.is_inverted()) {
          if (out.has_html()) {
            out.reference(target);
          } else {
            out.both(target);
          }
          break;
        }
        if (!out.has_html()) {
          // The printed form of a marked reference in pieces, with no string made for it.
          if (cell.is_inverted()) out.both("!");
          if (cell.is_global()) {
            out.both("GLOBAL(").both(target).both(")");
          } else {
            out.both(target);
          }
          break;
        }
        std::string& scratch = out.scratch();
        scratch.clear();
        cell.append_printed(scratch);
        const std::string_view printed = scratch;
        // The link goes round the first place the name shows in the printed form.
        const std::size_t at = printed.find(target);
        if (at == std::string_view::npos) {
          out.both(printed);
        } else {
          out.both(printed.substr(0, at));
          out.reference(target);
          out.both(printed.substr(at + target.size()));
        }
        break;
      }
      default:
        MSG_INTERNAL_ERROR::report(
            "Tried to generate tdo file.  Equation should only contain string, subeq, and atom references!",
            "CUT", "cut_eqn_writer", __LINE__);
    }
  }
  out.both(";\n");
}

// ---- the netlist body ------------------------------------------------------------------------------

// The hierarchy path an output is listed under: its own instance name, its own name text, else its
// atom's.
std::string hpath_of(const CDB_ATOM_OTERM* oterm) {
  if (const HDB_INSTANCE_NAME* name = oterm->get_instance_name())
    return name->get_short_hpath(HDB_HPATH_SHORT);
  if (oterm->get_name_index() != CDB_ATOM_OTERM::kNoName && !oterm->get_name().empty())
    return oterm->get_name();
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  if (const HDB_INSTANCE_NAME* name = atom->get_instance_name())
    return name->get_short_hpath(HDB_HPATH_SHORT);
  return atom->get_name();
}

// Writes hpath_of(oterm) from the pieces the netlist keeps, without making the name.
void write_hpath(EQN_OUT& out, const CDB_ATOM_OTERM* oterm) {
  auto write = [&out](const CDB_NAME_PIECES& pieces) {
    out.both(pieces.prefix);
    if (pieces.has_prefix) out.both("|");
    out.both(pieces.leaf);
  };
  // A path from the name tree is made in the output's room for a printed cell, which is free here.
  auto write_path = [&out](const HDB_INSTANCE_NAME* name) {
    std::string& path = out.scratch();
    name->get_short_hpath(&path, HDB_HPATH_SHORT);
    out.both(path);
  };
  if (const HDB_INSTANCE_NAME* name = oterm->get_instance_name()) {
    write_path(name);
    return;
  }
  if (oterm->get_name_index() != CDB_ATOM_OTERM::kNoName) {
    const CDB_NAME_PIECES pieces = oterm->get_name_pieces();
    if (!pieces.empty()) {
      write(pieces);
      return;
    }
  }
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  if (const HDB_INSTANCE_NAME* name = atom->get_instance_name()) {
    write_path(name);
    return;
  }
  write(atom->get_name_pieces());
}

// For each input of an atom the writer reads its source output and that output's atom, and for
// each output its first fan-out. In a large netlist these lie anywhere in memory, and read one
// after another each read waits for memory on its own. The lookahead asks for them some atoms
// ahead, in two steps (the second needs what the first brought in), so that the waits of several
// atoms overlap. It changes nothing: what the writer reads and writes is the same without it.
// (Reading the sources' names ahead as well, through the netlist's store, gained nothing.)
class LOOKAHEAD {
 public:
  // How many atoms ahead each step works.
  static constexpr std::size_t k_terms = 8;   // the source outputs and first fan-outs
  static constexpr std::size_t k_owners = 4;  // their atoms

  // Before the atom at `at` of `atoms` is written.
  static void before(std::span<CDB_ATOM_NODE* const> atoms, std::size_t at) {
    if (at + k_terms < atoms.size()) terms(atoms[at + k_terms]);
    if (at + k_owners < atoms.size()) owners(atoms[at + k_owners]);
  }

 private:
  template <class VISIT>
  static void each_source(const CDB_ATOM_NODE* atom, VISIT&& visit) {
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      if (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW)) visit(source);
    }
  }
  template <class VISIT>
  static void each_first_fanout(const CDB_ATOM_NODE* atom, VISIT&& visit) {
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (oterm->is_empty_slot()) continue;
      if (const CDB_ATOM_ITERM* first = oterm->begin_raw_iterm_fanout()) visit(first);
    }
  }
  // Only the addresses, which the atom holds: nothing is waited for.
  static void terms(const CDB_ATOM_NODE* atom) {
    each_source(atom, [](const CDB_ATOM_OTERM* source) { __builtin_prefetch(source); });
    each_first_fanout(atom, [](const CDB_ATOM_ITERM* first) { __builtin_prefetch(first); });
  }
  // The terms are near by now: where their atoms lie.
  static void owners(const CDB_ATOM_NODE* atom) {
    each_source(atom, [](const CDB_ATOM_OTERM* source) { __builtin_prefetch(source->get_my_node()); });
    each_first_fanout(atom, [](const CDB_ATOM_ITERM* first) { __builtin_prefetch(first->get_my_node()); });
  }
};

bool is_jtag_kind(const CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_JTAG) || atom->has_kind(CDB_KIND_SDM_JTAG);
}

class NETLIST_EQN_WRITER {
 public:
  NETLIST_EQN_WRITER(const CUT_EQN_WRITE_SETTINGS& settings, EQN_OUT& out)
      : m_settings(settings),
        m_out(out),
        m_util(settings.family, MEM_MANAGER::get_default_segment()),
        m_params(&m_util),
        m_io(m_util.get_cut_io()),
        m_ram_lines(CUT_RAM_UTIL::family_uses_cut_ram_util(static_cast<DEV_FAMILY_ENUM>(settings.family))) {}

  // The file is the header, one block per atom and the footer.
  void header() {
    m_out.html("<html>\n").html("<head>\n").html("<TITLE>HTML file for equations </TITLE>\n");
    m_out.html("</head>\n").html("<body>\n").html("<p>\n");
    m_out.both("-- " + ver_get_full_version_for_reports(false)).html("<br>").both("\n");
    for (const char* line : k_banner) m_out.both("-- " + cut_eqn_banner_line(line)).html("<br>").both("\n");
  }
  void atom(CDB_ATOM_NODE* atom) {
    CUT_EQN_CHECK(atom != nullptr, "atom != 0");
    atom_block(atom);
    m_out.both("\n");
  }
  // Atoms in turn, looking ahead (LOOKAHEAD).
  void atoms(std::span<CDB_ATOM_NODE* const> atoms) {
    for (std::size_t at = 0; at < atoms.size(); ++at) {
      LOOKAHEAD::before(atoms, at);
      atom(atoms[at]);
    }
  }
  void footer() { m_out.html("</body>").html("</html>"); }

 private:
  void atom_block(CDB_ATOM_NODE* atom) {
    const CDB_ATOM_NODE* pad = m_io != nullptr && (atom->is_io_ibuf() || atom->is_io_obuf())
                                   ? CUT_ATOM_IO::get_pad_from_buffer(atom, true)
                                   : nullptr;
    // A reserved pin that is not of the kind the user placed writes nothing at all.
    if (atom->is_pin() && is_hidden_reserved_pin(atom)) return;
    bool written = false;
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (oterm->is_empty_slot() || !is_written(atom, oterm)) continue;
      if (is_hidden_reserved_pin(pad)) continue;
      // One equation for every output: it keeps its room, so writing an output allocates no cells.
      m_eq.clear();
      CUT_EQN_UTIL::fill_in_eqn(
          oterm, &m_eq, static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()), -1, false);
      if (m_eq.empty()) continue;
      output_block(atom, oterm, m_eq, !written);
      written = true;
    }
  }

  // A pin reserved by the compiler rather than placed by the user; a pin without the property is
  // not reserved.
  bool is_hidden_reserved_pin(const CDB_ATOM_NODE* pin) const {
    if (m_io == nullptr || pin == nullptr) return false;
    const CGA_INTERFACE* cga = cga_current_interface();
    int type = 0;
    if (cga == nullptr || !cga->get_enum_data(pin, CGA_ENUM_IO_RESERVED_TYPE, &type)) return false;
    return m_io->is_io_reserved_pin(pin) &&
           !m_io->is_io_reserved_pin_type(pin, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(1));
  }

  bool is_written(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm) const {
    using platform::cut_eqn::used_as;
    if (oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) return true;
    if (atom->is_pin()) {
      if ((used_as(oterm, DB_PADIO) || used_as(oterm, DB_PAD_OUT)) && padio_output_is_written(atom))
        return true;
      if (used_as(oterm, DB_PIN_REGISTER_OUT)) {
        const unsigned index = oterm->get_literal_index();
        return index == 21 || index == 23 || index == 24;
      }
      for (DB_OUTPUT_PORT_TYPE port : {DB_PIN_EQN_OUT_257, DB_PIN_EQN_OUT_258, DB_PIN_EQN_OUT_259,
                                       DB_PIN_EQN_OUT_267, DB_PIN_EQN_OUT_268}) {
        if (used_as(oterm, port)) return true;
      }
    }
    if (is_jtag_kind(atom) && used_as(oterm, DB_PADIO)) return true;
    if (atom->is_ff() && atom->implements(DB_REG_OUT) && used_as(oterm, DB_REG_OUT) &&
        oterm->is_registered()) {
      return true;
    }
    return atom->is_boundary_port() || atom->is_box();
  }

  // A pin's pad output is written unless an input pin already shows its signal through an
  // unregistered output of the same name that feeds something.
  static bool padio_output_is_written(const CDB_ATOM_NODE* atom) {
    if (atom->is_io_pad()) return true;
    const CDB_ATOM_OTERM* padio = atom->get_output_term_by_type(DB_PADIO, 0);
    CUT_EQN_CHECK(padio != nullptr, "padio != NULL");
    if (!atom->test_bit(CDB_ATOM_BITS_INPUT)) return true;
    const std::string name = hpath_of(padio);
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* other = atom->oterm_slot(slot);
      if (other->is_empty_slot() || other == padio || other->is_registered()) continue;
      if (other->has_fanout(CDB_TRAVERSE::FLATTEN) && hpath_of(other) == name) return false;
    }
    return true;
  }

  void output_block(CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, const CDB_EQN_INFO& eq,
                    bool first_output) {
    m_out.html("<P> ");
    const CDB_NAME_PIECES short_pieces = platform::cut_eqn::very_short_name(oterm);
    std::string_view short_name = short_pieces.leaf;
    if (!short_pieces.whole()) {
      m_short_name.clear();
      short_pieces.append_to(m_short_name);
      short_name = m_short_name;
    }
    if (atom->is_box()) {
      m_out.both("-- ");
    } else {
      m_out.both("--").both(short_name).both(" is ");
    }
    write_hpath(m_out, oterm);
    if (m_settings.write_locations) {
      if (atom->is_placed()) {
        m_out.both(" at ").both(cut_eqn_location_text(atom));
      } else {
        m_out.both(" and unplaced");
      }
    }
    m_out.both("\n");
    const std::string description = description_of(atom);
    if (!description.empty()) m_out.html("<P> ").both(description).both("\n");
    if (first_output && m_ram_lines && atom->is_ram()) ram_block_lines(atom);
    const std::string box = atom->is_box() ? box_name(atom) : std::string();
    m_written.clear();
    write_equation(eq, atom->is_box() ? std::string_view(box) : short_name, m_out, m_written);
    m_out.both("\n");
  }

  // "(.port(output), ...)" over the blackbox's output ports.
  static std::string box_name(const CDB_ATOM_NODE* box) {
    std::string name = "(";
    bool first = true;
    for (unsigned slot = 0; slot < box->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* oterm = box->oterm_slot(slot);
      if (oterm->is_empty_slot()) continue;
      if (!first) name += ", ";
      first = false;
      // A port the catalogue does not name (a netlist file may hold one) prints as its number.
      std::string port = dsym_enum_text(oterm->get_port_type(), ENUM_STRING_REP_USER);
      if (oterm->get_literal_index() > 0) port += "[" + std::to_string(oterm->get_literal_index()) + "]";
      name += "." + port + "(" + cut_eqn_very_short_name(oterm) + ")";
    }
    return name + ")";
  }

  std::string description_of(CDB_ATOM_NODE* atom) {
    if (!atom->is_lcell_comb() && !atom->is_ff() && !atom->is_pin()) return {};
    const bool registered = has_registered_output(atom);
    bool out_reg = false;
    bool oe_reg = false;
    bool in_reg = false;
    if (atom->is_pin() && atom->implements(DB_PIN_REGISTER_OUT)) {
      out_reg = atom->get_output_term_by_type(DB_PIN_REGISTER_OUT, 21) != nullptr;
      oe_reg = atom->get_output_term_by_type(DB_PIN_REGISTER_OUT, 24) != nullptr;
      in_reg = atom->get_output_term_by_type(DB_PIN_REGISTER_OUT, 17) != nullptr;
    }
    // Only these names can give a line; the rest of the atom's list is not built.
    static constexpr std::string_view k_line_names[] = {
        WYS_DV_OPERATION_MODE,       WYS_FENWYN_IO_DDIO_MODE,       WYS_FENWYN_LCELL_MULTIPLIER_OUTPUT,
        WYS_DV_IO_POWER_UP,          WYS_FENWYN_IO_OUTPUT_POWER_UP, WYS_FENWYN_IO_OE_POWER_UP,
        WYS_FENWYN_IO_INPUT_POWER_UP, WYS_DV_PTERM_INVERSION_MODE};
    m_param_list.clear();
    m_params.get_named_parameters(atom, &m_param_list, k_line_names);
    std::string groups[5];
    for (const CUT_ATOM_PARAMETER& param : m_param_list) {
      const std::string name = param.get_name();
      // Most parameters give no line: the value is read only for a name that may give one.
      bool read = false;
      std::string value;
      bool truth_value = false;
      auto read_value = [&] {
        if (read) return;
        read = true;
        if (param.get_type() == CUT_ATOM_PARAMETER::STRING) {
          value = param.get_string_value();
          for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          truth_value = gen_stricmp(value.c_str(), WYS_DV_TRUE) == 0;
        } else if (param.get_type() == CUT_ATOM_PARAMETER::BOOLEAN) {
          truth_value = param.get_bool_value();
        }
      };
      auto text = [&]() -> const std::string& {
        read_value();
        return value;
      };
      auto truth = [&] {
        read_value();
        return truth_value;
      };
      // Names of other lengths never match: most parameters are passed over without a comparison.
      const std::size_t length = std::strlen(name.c_str());
      auto is = [&](const char* constant) {
        return std::strlen(constant) == length && gen_stricmp(name.c_str(), constant) == 0;
      };
      if (is(WYS_DV_OPERATION_MODE)) {
        groups[0] += "--operation mode is " + text() + "\n";
      } else if (is(WYS_FENWYN_IO_DDIO_MODE) && gen_stricmp(text().c_str(), WYS_DV_NONE) != 0) {
        groups[1] += "--DDIO mode is " + text() + "\n";
      } else if (is(WYS_FENWYN_LCELL_MULTIPLIER_OUTPUT) && truth()) {
        groups[2] += "--output of multiplier\n";
      } else if (is(WYS_DV_IO_POWER_UP) && registered) {
        groups[3] += "--register power-up is " + text() + "\n";
      } else if (is(WYS_FENWYN_IO_OUTPUT_POWER_UP) && out_reg) {
        groups[3] += "--output register power-up is " + text() + "\n";
      } else if (is(WYS_FENWYN_IO_OE_POWER_UP) && oe_reg) {
        groups[3] += "--oe register power-up is " + text() + "\n";
      } else if (is(WYS_FENWYN_IO_INPUT_POWER_UP) && in_reg) {
        groups[3] += "--input register power-up is " + text() + "\n";
      } else if (is(WYS_DV_PTERM_INVERSION_MODE) && truth()) {
        groups[4] += "--pterm1 is inverted\n";
      }
    }
    m_param_list.clear();
    return groups[0] + groups[1] + groups[2] + groups[3] + groups[4];
  }

  static bool has_registered_output(const CDB_ATOM_NODE* atom) {
    for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
      const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (!oterm->is_empty_slot() && oterm->is_registered()) return true;
    }
    return false;
  }

  // Read so that a memory without an attribute reads it as clear or 0 (see ram_number).
  void ram_block_lines(const CDB_ATOM_NODE* atom) {
    using platform::cut_eqn::ram_number;
    constexpr CDB_RAM_PORT_ENUM A = CDB_RAM_PORT_A;
    constexpr CDB_RAM_PORT_ENUM B = CDB_RAM_PORT_B;
    const CDB_RAM_FLAG_SET flags[2] = {platform::cut_eqn::ram_flags(atom, A),
                                       platform::cut_eqn::ram_flags(atom, B)};
    auto is = [&](CDB_RAM_PORT_ENUM side, int flag) { return flags[side == A ? 0 : 1].is_set(flag); };
    auto number = [&](CDB_RAM_PORT_ENUM side, CGA_UINT_DATA_ENUM whole, CGA_UINT_DATA_ENUM a,
                      CGA_UINT_DATA_ENUM b) { return std::to_string(ram_number(atom, side, whole, a, b)); };
    int mode = -1;
    for (int flag : {1, 4, static_cast<int>(CDB_RAM_DUAL_PORT), static_cast<int>(CDB_RAM_BIDIR_DUAL_PORT)}) {
      if (is(A, flag)) {
        mode = flag;
        break;
      }
    }
    const bool dual = mode == CDB_RAM_DUAL_PORT || mode == CDB_RAM_BIDIR_DUAL_PORT;
    const std::string mode_text =
        mode < 0 ? std::string() : std::string(cdb_ram_flag_name(static_cast<unsigned>(mode)));
    auto depth = [&](CDB_RAM_PORT_ENUM side) {
      return std::to_string(ram_number(atom, side, CGA_UINT_LAST_ADDRESS, CGA_UINT_PORT_A_LAST_ADDRESS,
                                       CGA_UINT_PORT_B_LAST_ADDRESS) -
                            ram_number(atom, side, CGA_UINT_FIRST_ADDRESS, CGA_UINT_PORT_A_FIRST_ADDRESS,
                                       CGA_UINT_PORT_B_FIRST_ADDRESS) +
                            1u);
    };
    auto width = [&](CDB_RAM_PORT_ENUM side) {
      return number(side, CGA_UINT_DATA_WIDTH, CGA_UINT_PORT_A_DATA_WIDTH, CGA_UINT_PORT_B_DATA_WIDTH);
    };
    auto logical_depth = [&](CDB_RAM_PORT_ENUM side) {
      return number(side, CGA_UINT_LOGICAL_RAM_DEPTH, CGA_UINT_PORT_A_LOGICAL_RAM_DEPTH,
                    CGA_UINT_PORT_B_LOGICAL_RAM_DEPTH);
    };
    auto logical_width = [&](CDB_RAM_PORT_ENUM side) {
      return number(side, CGA_UINT_LOGICAL_RAM_WIDTH, CGA_UINT_PORT_A_LOGICAL_RAM_WIDTH,
                    CGA_UINT_PORT_B_LOGICAL_RAM_WIDTH);
    };
    auto registered = [&](CDB_RAM_PORT_ENUM side, CDB_RAM_FLAG_ENUM flag) {
      return is(side, flag) ? "Registered" : "Un-registered";
    };
    m_out.html("<P> ").both("--RAM Block Operation Mode: " + mode_text + "\n");
    std::string line = "--Port A Depth: " + depth(A) + ", Port A Width: " + width(A);
    if (dual) line += ", Port B Depth: " + depth(B) + ", Port B Width: " + width(B);
    m_out.html("<P> ").both(line + "\n");
    line = "--Port A Logical Depth: " + logical_depth(A) + ", Port A Logical Width: " + logical_width(A);
    if (dual)
      line += ", Port B Logical Depth: " + logical_depth(B) + ", Port B Logical Width: " + logical_width(B);
    m_out.html("<P> ").both(line + "\n");
    line = std::string("--Port A Input: ") + registered(A, CDB_RAM_REG_ADDRESS);
    if (!is(A, CDB_RAM_DUAL_PORT))
      line += std::string(", Port A Output: ") + registered(A, CDB_RAM_REG_DATA_OUT);
    if (dual) {
      line += std::string(", Port B Input: ") + registered(B, CDB_RAM_REG_ADDRESS) +
              ", Port B Output: " + registered(B, CDB_RAM_REG_DATA_OUT);
    }
    m_out.html("<P> ").both(line + "\n");
  }

  const CUT_EQN_WRITE_SETTINGS& m_settings;
  EQN_OUT& m_out;
  CUT_UTIL m_util;
  CUT_PARAMETER_UTIL m_params;
  CUT_ATOM_IO* m_io;
  bool m_ram_lines;
  std::vector<CUT_ATOM_PARAMETER> m_param_list;
  CDB_EQN_INFO m_eq;
  std::vector<std::string_view> m_written;  // sub-equations of the output being written
  std::string m_short_name;  // the very short name of the output being written, when composed
};

// The atoms of a netlist are formatted in pieces on the task scheduler's threads and written in
// order: a serial stage hands out the next atoms, formatters work on pieces side by side, each with
// its own writer, and a serial stage hands the finished pieces on to the files. The text is the
// same as one writer's, however it is cut up. Memory stays bounded: at most a few pieces of
// k_piece_atoms atoms are on the way, and each thread that formats uses mask caches of this write
// (EQN_CACHES), freed when it ends, so no thread keeps them. A message about an atom without an
// equation may come before those of atoms ahead of it in another piece.
class PARALLEL_EQN_WRITE {
 public:
  static constexpr std::size_t k_piece_atoms = 512;

  PARALLEL_EQN_WRITE(CDB_ATOM_NETLIST& netlist, const CUT_EQN_WRITE_SETTINGS& settings, EQN_OUT& out)
      : m_settings(settings),
        m_out(out),
        m_next(netlist.begin_node_list(CDB_TRAVERSE::FLATTEN)),
        m_end(netlist.end_node_list()) {}

  void run() {
    const std::size_t pieces =
        std::clamp<std::size_t>(2 * static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()), 2, 16);
    m_pieces.reserve(pieces);
    tbb::parallel_pipeline(
        pieces,
        tbb::make_filter<void, PIECE*>(tbb::filter_mode::serial_in_order,
                                       [this](tbb::flow_control& control) { return take(control); }) &
            tbb::make_filter<PIECE*, PIECE*>(tbb::filter_mode::parallel,
                                             [this](PIECE* piece) {
                                               const platform::cut_eqn::EQN_CACHES_BINDING caches(m_caches.local());
                                               piece->format();
                                               return piece;
                                             }) &
            tbb::make_filter<PIECE*, void>(tbb::filter_mode::serial_in_order,
                                           [this](PIECE* piece) { put(piece); }));
  }

 private:
  struct PIECE {
    PIECE(const CUT_EQN_WRITE_SETTINGS& settings, bool with_html)
        : text(&text_buf), html(&html_buf), out({&text, with_html ? &html : nullptr}), writer(settings, out) {}
    void format() {
      writer.atoms(atoms);
      out.flush();
    }
    std::vector<CDB_ATOM_NODE*> atoms;
    STRING_BUF text_buf;
    STRING_BUF html_buf;
    std::ostream text;
    std::ostream html;
    EQN_OUT out;
    NETLIST_EQN_WRITER writer;
  };

  PIECE* take(tbb::flow_control& control) {
    // A failed write ends the file: nothing more is formatted.
    if (m_failed.load(std::memory_order_relaxed) || m_next == m_end) {
      control.stop();
      return nullptr;
    }
    PIECE* piece = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_free.empty()) {
        piece = m_free.back();
        m_free.pop_back();
      }
    }
    // Pieces are made as they are first needed: a small netlist makes one.
    if (piece == nullptr) {
      KORVAN_ASSERT_MODULE(m_pieces.size() < m_pieces.capacity(), "CUT");  // no more on the way than tokens
      piece = m_pieces.emplace_back(std::make_unique<PIECE>(m_settings, m_out.has_html())).get();
    }
    piece->atoms.clear();
    piece->text_buf.text().clear();
    piece->html_buf.text().clear();
    for (; m_next != m_end && piece->atoms.size() < k_piece_atoms; ++m_next) piece->atoms.push_back(*m_next);
    return piece;
  }

  void put(PIECE* piece) {
    m_out.formatted(piece->text_buf.text(), piece->html_buf.text());
    if (!m_out.good()) m_failed.store(true, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.push_back(piece);
  }

  const CUT_EQN_WRITE_SETTINGS& m_settings;
  EQN_OUT& m_out;
  CDB_ATOM_ITERATOR<0> m_next;
  CDB_ATOM_ITERATOR<0> m_end;
  std::vector<std::unique_ptr<PIECE>> m_pieces;  // made; never grows past its first capacity
  std::mutex m_mutex;
  std::vector<PIECE*> m_free;  // pieces not on the way
  std::atomic<bool> m_failed{false};
  tbb::enumerable_thread_specific<platform::cut_eqn::EQN_CACHES> m_caches;  // made on a thread's first piece
};

void write_netlist(CDB_ATOM_NETLIST& netlist, const CUT_EQN_WRITE_SETTINGS& settings, EQN_OUT& out) {
  NETLIST_EQN_WRITER writer(settings, out);
  writer.header();
  if (tbb::this_task_arena::max_concurrency() > 1) {
    // The header goes first, whatever the pieces do.
    out.flush();
    PARALLEL_EQN_WRITE(netlist, settings, out).run();
  } else {
    platform::cut_eqn::EQN_CACHES caches;
    const platform::cut_eqn::EQN_CACHES_BINDING binding(caches);
    // In runs of atoms, as the pieces of the parallel write are, for the lookahead.
    std::vector<CDB_ATOM_NODE*> run;
    run.reserve(PARALLEL_EQN_WRITE::k_piece_atoms);
    for (auto it = netlist.begin_node_list(CDB_TRAVERSE::FLATTEN); it != netlist.end_node_list();) {
      run.clear();
      for (; it != netlist.end_node_list() && run.size() < PARALLEL_EQN_WRITE::k_piece_atoms; ++it)
        run.push_back(*it);
      writer.atoms(run);
    }
  }
  writer.footer();
}

// The netlist the facade's compilation holds.
CDB_ATOM_NETLIST* netlist_of(const CMP_FACADE* facade) {
  CUT_EQN_CHECK(facade != nullptr, "m_facade != 0");
  const CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(facade);
  CUT_EQN_CHECK(chip != nullptr, "chip_entry != 0");
  CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
  CUT_EQN_CHECK(netlist != nullptr, "netlist != 0");
  return netlist;
}

}  // namespace

std::string cut_eqn_html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char* entity = html_entity(c);
    if (entity != nullptr) {
      out += entity;
    } else {
      out += c;
    }
  }
  return out;
}

std::string cut_eqn_safe_file_name(const std::string& design_name) {
  std::string out;
  out.reserve(design_name.size());
  bool only_dots = true;
  for (char c : design_name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == '-';
    out += keep ? c : '_';
    if (out.back() != '.') only_dots = false;
  }
  // "." and ".." name the folder itself or its parent.
  if (only_dots) {
    for (char& c : out) c = '_';
    if (out.empty()) out = "_";
  }
  return out;
}

std::string cut_eqn_banner_line(const std::string& line) {
  const std::size_t last = line.find_last_not_of(' ');
  if (last == std::string::npos) return line.substr(0, 1);
  return line.substr(0, last + 2);
}

std::string cut_eqn_location_text(const CDB_ATOM_NODE* atom) {
  // An element the table does not name (a netlist file may place an atom on one) prints as its number.
  return dsym_dev_element_text(atom->get_location_element()) + "_X" +
         std::to_string(atom->get_location_index());
}

void cut_write_equation_text(const CDB_EQN_INFO& eq, const std::string& name,
                             const CUT_EQN_FILE_STREAMS& streams) {
  EQN_OUT out(streams);
  std::vector<std::string_view> written;
  write_equation(eq, name, out, written);
  out.flush();
}

void cut_write_netlist_equations(CDB_ATOM_NETLIST& netlist, const CUT_EQN_WRITE_SETTINGS& settings,
                                 const CUT_EQN_FILE_STREAMS& streams) {
  EQN_OUT out(streams);
  write_netlist(netlist, settings, out);
  out.flush();
}

bool cut_write_netlist_equation_files(CDB_ATOM_NETLIST& netlist, const CUT_EQN_WRITE_SETTINGS& settings,
                                      const FIO_PATH& eqn_path, const FIO_PATH* html_path,
                                      std::string* error) {
  debug_line("Start " + eqn_path.filename() + " generation...");
  if (html_path == nullptr) {
    debug_line("Skipping HTML equation file generation");
  } else {
    debug_line("Start " + html_path->filename() + " generation...");
  }
  ATOMIC_FILE_BUF text_buf;
  ATOMIC_FILE_BUF html_buf;
  std::string reason;
  bool ok = text_buf.open(eqn_path.fullpath(), &reason) &&
            (html_path == nullptr || html_buf.open(html_path->fullpath(), &reason));
  if (ok) {
    std::ostream text(&text_buf);
    std::ostream html(&html_buf);
    cut_write_netlist_equations(netlist, settings, {&text, html_path != nullptr ? &html : nullptr});
    text.flush();
    if (html_path != nullptr) html.flush();
    if (html_path != nullptr && !html) {
      // The twin could not be written: its commit names the failure, and the text file is dropped
      // with it.
      ok = html_buf.commit(&reason);
    } else {
      // The text file goes in first: a failure of the twin then leaves a complete text file and
      // no part of an HTML file.
      ok = text_buf.commit(&reason) && (html_path == nullptr || html_buf.commit(&reason));
    }
  }
  if (!ok) {
    debug_line("Open failed: " + reason);
    if (error != nullptr) *error = reason;
  }
  debug_line("End of " + eqn_path.filename() + " generation");
  return ok;
}

FIO_PATH cut_get_equation_file_path(const CMP_FACADE* facade, bool fit) {
  CDB_ATOM_NETLIST* netlist = netlist_of(facade);
  // Every part that comes from a design name is made safe on its own, so no name can climb out of
  // the output folder or hide as "." or "..".
  std::string base = cut_eqn_safe_file_name(facade->get_revision_name());
  // A netlist below the design's root adds its own name.
  if (netlist->get_parent() != nullptr) {
    std::string suffix = netlist->get_name();
    for (char& c : suffix) {
      if (c == ':' || c == '|') c = '_';
    }
    base += "." + cut_eqn_safe_file_name(suffix);
  }
  base += fit ? ".fit" : ".map";
  return facade->get_project_dir().join(FIO_PATH(base + k_cut_eqn_file_extension));
}

FIO_PATH cut_get_html_equation_file_path(const CMP_FACADE* facade, bool fit) {
  FIO_PATH path = cut_get_equation_file_path(facade, fit);
  return path.parent().join(FIO_PATH(path.filename() + k_cut_eqn_html_extension));
}

namespace {

CUT_EQN_WRITE_SETTINGS settings_of(const CMP_FACADE* facade, bool fit) {
  CUT_EQN_WRITE_SETTINGS settings;
  settings.family = facade->get_family();
  // Locations exist only after fitting, and only for a real part.
  int part = facade->get_part();
  if (part == DEV_PART_INVALID) part = kcu_get_chip_entry(facade)->get_part_enum();
  settings.write_locations = fit && part != DEV_PART_INVALID && part != DEV_PART_GENERIC;
  if (fit && !settings.write_locations) debug_line("Not writing device location information.");
  return settings;
}

bool write_files(CMP_FACADE* facade, bool html, bool fit, const FIO_PATH& eqn, const FIO_PATH& html_file,
                 std::string* error) {
  const auto start = std::chrono::steady_clock::now();
  CDB_ATOM_NETLIST* netlist = netlist_of(facade);
  const bool ok = cut_write_netlist_equation_files(*netlist, settings_of(facade, fit), eqn,
                                                   html ? &html_file : nullptr, error);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  cut_debug_printf(2, "Spent %d seconds writing EQNs", static_cast<int>(seconds.count()));
  return ok;
}

}  // namespace

FIO_PATH cut_write_equation_files(CMP_FACADE* facade, bool fit, std::string* error) {
  if (cfg_is_on("cut_generate_equation_files")) {
    debug_line("Enabling EQN writer by INI");
  } else if (cfg_is_on("cut_skip_eqn_writer")) {
    debug_line("Skipped EQN writing by INI");
    return {};
  } else if (!cfg_user_ini_is_on(k_cut_eqn_user_setting_write)) {
    debug_line("Skipped EQN writing by User INI");
    return {};
  }
  const bool html = platform::cfg_find_value(k_cut_eqn_user_setting_html).has_value() &&
                    cfg_user_ini_is_on(k_cut_eqn_user_setting_html) && !cfg_is_on("rpl_no_reports");
  const FIO_PATH eqn = cut_get_equation_file_path(facade, fit);
  if (!write_files(facade, html, fit, eqn, cut_get_html_equation_file_path(facade, fit), error)) return {};
  return eqn;
}

bool cut_write_equation_to_files(CMP_FACADE* facade, bool html, bool fit, const FIO_PATH& eqn_file,
                                 const FIO_PATH& html_file, std::string* error) {
  if (eqn_file.fullpath().empty()) {
    return write_files(facade, html, fit, cut_get_equation_file_path(facade, fit),
                       cut_get_html_equation_file_path(facade, fit), error);
  }
  return write_files(facade, html, fit, eqn_file, html_file, error);
}
