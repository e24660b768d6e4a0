// The writers behind CUT_ATOM_DUMPER: the readable text writer and the atom-file writer, and the
// constraints companion both of them can add.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdio>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cut_atom_dumper.h"
#include "cut_parameter_util.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_constraints.h"

class CUT_UTIL;
class CUT_SCOPED_HELD_NOT_SUPPORTED;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

class CUT_ATOM_DUMPER_IMPL {
 public:
  explicit CUT_ATOM_DUMPER_IMPL(CDB_CHIP_DB_ENTRY* chip) : m_chip(chip) {}
  virtual ~CUT_ATOM_DUMPER_IMPL() = default;
  CUT_ATOM_DUMPER_IMPL(const CUT_ATOM_DUMPER_IMPL&) = delete;
  CUT_ATOM_DUMPER_IMPL& operator=(const CUT_ATOM_DUMPER_IMPL&) = delete;

  virtual void dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist, bool with_device_options,
                                 bool with_constraints) = 0;
  virtual void dump_atom(std::ostream& out, CDB_ATOM_NODE* atom) = 0;
  CDB_CHIP_DB_ENTRY* get_chip() const { return m_chip; }

 protected:
  CDB_CHIP_DB_ENTRY* m_chip;
};

// The text of atom blocks, built in memory and handed to the stream in large writes: the stream's
// per-insertion work (sentry, locale, buffer checks) was most of a large dump's cost, and then the
// string's out-of-line append. Here a piece is copied in place; a literal's length is known where
// the call is inlined. Numbers are written as the stream writes them by default (decimal, no
// padding).
class CUT_DUMP_TEXT {
 public:
  CUT_DUMP_TEXT() = default;
  CUT_DUMP_TEXT(const CUT_DUMP_TEXT&) = delete;
  CUT_DUMP_TEXT& operator=(const CUT_DUMP_TEXT&) = delete;

  CUT_DUMP_TEXT& operator<<(std::string_view text) {
    char* at = room(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    m_size += text.size();
    return *this;
  }
  CUT_DUMP_TEXT& operator<<(const char* text) { return *this << std::string_view(text); }
  CUT_DUMP_TEXT& operator<<(const std::string& text) { return *this << std::string_view(text); }
  CUT_DUMP_TEXT& operator<<(char c) {
    *room(1) = c;
    ++m_size;
    return *this;
  }
  // Integers only: a stream writes a byte-sized number as a character, so those are refused here.
  template <std::integral T>
  requires(!std::same_as<T, bool> && sizeof(T) > 1) CUT_DUMP_TEXT& operator<<(T value) {
    constexpr size_t k_digits = 24;
    char* at = room(k_digits);
    m_size = static_cast<size_t>(std::to_chars(at, at + k_digits, value).ptr - m_data.get());
    return *this;
  }
  // `count` copies of `c`.
  CUT_DUMP_TEXT& fill(size_t count, char c) {
    std::memset(room(count), c, count);
    m_size += count;
    return *this;
  }
  // A name's path (HDB_INSTANCE_NAME::get_short_hpath), made in a text kept for reuse; last_path()
  // is that text until the next path.
  CUT_DUMP_TEXT& path(const HDB_INSTANCE_NAME& name, HDB_HPATH_FORMAT_TYPE format);
  const std::string& last_path() const { return m_path; }

  std::string_view view() const { return {m_data.get(), m_size}; }
  size_t size() const { return m_size; }
  void clear() { m_size = 0; }

 private:
  // Where `count` more bytes go.
  char* room(size_t count) {
    if (count > m_capacity - m_size) grow(count);
    return m_data.get() + m_size;
  }
  void grow(size_t count);

  std::unique_ptr<char[]> m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
  std::string m_path;
};

// The switches of the text writer, read when it is made.
struct CUT_ATOM_DUMPER_OPTIONS {
  bool test_mode = false;
  bool use_debug_name = false;
  bool traverse_blackboxes = true;
  bool traverse_blackboxes_for_iterms = true;
  bool sort_by_hpath = false;
  bool with_gid = true;
  bool with_zelo = false;
  bool with_element = false;
  bool lcell_debug = false;
  bool ram_flags = false;
  bool parameters = true;
  bool assignments = false;
  bool hide_atom_id = false;
  bool use_eco_name = false;
  bool attributes = true;
  bool locations = false;
  bool dependencies = false;

  static CUT_ATOM_DUMPER_OPTIONS from_switches();
};

class CUT_ATOM_DUMPER_OLD_IMPL final : public CUT_ATOM_DUMPER_IMPL {
 public:
  explicit CUT_ATOM_DUMPER_OLD_IMPL(CDB_CHIP_DB_ENTRY* chip);
  ~CUT_ATOM_DUMPER_OLD_IMPL() override;

  void dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist, bool with_device_options,
                         bool with_constraints) override;
  void dump_atom(std::ostream& out, CDB_ATOM_NODE* atom) override;

 private:
  void write_block(CUT_DUMP_TEXT& out, CDB_ATOM_NODE* atom);
  void write_header(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) const;
  void write_register_lines(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) const;
  void write_inputs(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom);
  void write_outputs(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom);
  void write_parameters(CUT_DUMP_TEXT& out, CDB_ATOM_NODE* atom);
  void write_ram_flags(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom) const;
  static void write_attributes(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom);
  static void write_delay_chains(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom);
  static void write_io_standard(CUT_DUMP_TEXT& out, const CDB_ATOM_NODE* atom);
  // The input's source across boundaries (null when it has none).
  const CDB_ATOM_OTERM* flattened_source_of(const CDB_ATOM_ITERM* iterm) const;
  // The names of an input's source and of an output. `flat` is the input's flattened source (null
  // when it has none).
  void write_source_name(CUT_DUMP_TEXT& out, const CDB_ATOM_ITERM* iterm, const CDB_ATOM_OTERM* flat) const;
  void write_output_name(CUT_DUMP_TEXT& out, const CDB_ATOM_OTERM* oterm) const;
  bool side_files_open() const { return m_test_i != nullptr; }
  // Logic cells, registers and pins list their terms in the test-mode side files.
  bool lists_terms_in_side_files(const CDB_ATOM_NODE* atom) const;

  CUT_ATOM_DUMPER_OPTIONS m_options;
  std::unique_ptr<CUT_UTIL> m_cut_util;
  // The parameter lister (made with m_cut_util) and the list it fills, both kept between atoms.
  std::unique_ptr<CUT_PARAMETER_UTIL> m_params;
  std::vector<CUT_ATOM_PARAMETER> m_parameter_list;
  // The block being written; kept between atoms so that its memory is reused.
  CUT_DUMP_TEXT m_block;
  // While a netlist dump runs: the outputs that feed an input of a blackbox or boundary port anywhere
  // in the netlist's hierarchy. Only their fan-out can count differently across boundaries than
  // locally, so the others need no walk of their fan-out.
  void collect_boundary_feeders(const CDB_ATOM_NETLIST* netlist);
  std::unordered_set<const CDB_ATOM_OTERM*> m_boundary_feeders;
  // Likewise the outputs of blackboxes and boundary ports: only an input they drive has a source
  // across boundaries other than its own.
  std::unordered_set<const CDB_ATOM_OTERM*> m_boundary_outputs;
  bool m_boundary_feeders_known = false;
  // While a block is written: the reasons the atomkit tools it calls give for what they could not
  // handle, written into the block instead of posted (cut_msgr.h).
  CUT_SCOPED_HELD_NOT_SUPPORTED* m_held_findings = nullptr;
  // Test-mode side files, open only while a netlist dump runs.
  std::FILE* m_test_i = nullptr;
  std::FILE* m_test_o = nullptr;
  std::FILE* m_test_pins = nullptr;
};

class CUT_ATOM_DUMPER_ATM_IMPL final : public CUT_ATOM_DUMPER_IMPL {
 public:
  explicit CUT_ATOM_DUMPER_ATM_IMPL(CDB_CHIP_DB_ENTRY* chip) : CUT_ATOM_DUMPER_IMPL(chip) {}
  void dump_atom_netlist(const FIO_PATH& path, CDB_ATOM_NETLIST* netlist, bool with_device_options,
                         bool with_constraints) override;
  void dump_atom(std::ostream& out, CDB_ATOM_NODE* atom) override;
};

// The order of the dump sorted by path, as positions in `atoms`: by the text of their full path
// ("<unnamed>" without a name), equal texts in list order. *names gets the atoms' names (in list
// order).
std::vector<unsigned> cut_dump_path_order(const std::vector<CDB_ATOM_NODE*>& atoms,
                                          std::vector<const HDB_INSTANCE_NAME*>* names);

// Writes "<dump path>.constraints" when the netlist's store lists a constraint.
void cut_write_constraints_companion(const std::string& dump_fullpath, const CDB_ATOM_NETLIST* netlist);
