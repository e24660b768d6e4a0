// The visitor behind CUT_PARAMETER_UTIL: the atom-type dispatch (cut_param_dispatch.def), the typed
// readers that append one entry each, the table-driven lists (cut_param_lists.def) and the lists
// that look at an atom's connections, flags, assignments and RAM modes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cut_parameter_util.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/wys_params.h"
#include "platform/netlist/cdb_atom_node.h"

class CUT_UTIL;
class KTL_ENUM_BASE;

// The table-driven lists, one enumerator per CUT_PARAM_LIST row of cut_param_lists.def.
enum CUT_PARAM_LIST_ID : int {
#define CUT_PARAM_LIST(id) CUT_PARAM_LIST_##id,
#define CUT_PARAM(kind, name)
#define CUT_PARAM_AS(kind, name, attribute)
#define CUT_PARAM_RANGE(kind, prefix, first, last, suffix)
#define CUT_PARAM_EACH(seq)
#define CUT_PARAM_EACH_RANGE(first, last)
#define CUT_PARAM_END()
#define CUT_PARAM_LIKE(base)
#define CUT_PARAM_INSERT_AFTER(kind, anchor, name)
#define CUT_PARAM_REMOVE(name)
#include "cut_param_lists.def"
#undef CUT_PARAM_LIST
#undef CUT_PARAM
#undef CUT_PARAM_AS
#undef CUT_PARAM_RANGE
#undef CUT_PARAM_EACH
#undef CUT_PARAM_EACH_RANGE
#undef CUT_PARAM_END
#undef CUT_PARAM_LIKE
#undef CUT_PARAM_INSERT_AFTER
#undef CUT_PARAM_REMOVE
  CUT_PARAM_LIST_COUNT
};

// One entry of a table-driven list: the attribute it reads and the name it is listed under.
struct CUT_PARAM_TABLE_ENTRY {
  platform::CGA_KIND kind;
  int id;
  std::string name;
};
// The expanded list (built once per process, on first use; never changes afterwards).
const std::vector<CUT_PARAM_TABLE_ENTRY>& cut_param_table(CUT_PARAM_LIST_ID list);
// The name a list was declared with ("HALVRIN_IOPLL").
const char* cut_param_list_name(CUT_PARAM_LIST_ID list);

class CUT_PARAMETER_UTIL_IMPL : public CDB_ATOM_VISITOR {
 public:
  explicit CUT_PARAMETER_UTIL_IMPL(CUT_UTIL* cut_util) : m_cut_util(cut_util) {}
  ~CUT_PARAMETER_UTIL_IMPL() override = default;

  // Blackboxes and boundary ports have no parameters.
  void visit_atom_blackbox(CDB_ATOM_BLACKBOX*) override {}
  void visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT*) override {}
  // The dispatch serves dynamic atoms and the plain atoms of the static primitives alike.
  void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom) override { dispatch(atom); }
  void visit_atom_default(CDB_ATOM_NODE* atom) override { dispatch(atom); }

  // `wanted` empty builds every entry; otherwise only the entries named by one of its names
  // (compared without case).
  void begin(std::vector<CUT_ATOM_PARAMETER>* list, bool reserved_flag, bool extended_settings,
             std::span<const std::string_view> wanted = {}) {
    m_param_list = list;
    m_reserved_flag = reserved_flag;
    m_extended_settings = extended_settings;
    m_wanted = wanted;
  }
  void end() {
    m_param_list = nullptr;
    m_reserved_flag = false;
    m_wanted = {};
  }
  // Whether the list being built takes an entry of this name: a builder asks before it reads a
  // value that only such an entry would show.
  bool wanted(std::string_view name) const;
  // Drops the entries a builder appended to the list directly that the list does not take.
  void drop_unwanted();

  // Readers: each appends exactly one entry named `name` (see cut_parameter_util.cpp).
  void add_bitvec_parameter(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, const char* name);
  void add_bool_parameter(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, const char* name);
  void add_enum_parameter(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, const char* name);
  void add_int_parameter(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, const char* name);
  void add_string_parameter(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, const char* name);
  void add_time_parameter(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const char* name);
  void add_uint_parameter(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, const char* name);

  // Table readers: entry i is named by the catalogue's name of params[i] for the atom's primitive.
  // `texts` is null or n pairs {false text, true text}.
  static void add_bool_parameters_by_param_type(const CDB_ATOM_NODE* atom, int n,
                                                std::vector<CUT_ATOM_PARAMETER>* list,
                                                const WYS_PARAM_TYPE* params, const CGA_BOOL_DATA_ENUM* data,
                                                const char* const (*texts)[2]);
  // An entry is appended only for a datum the atom has.
  static void add_enum_parameters_by_param_type(const CDB_ATOM_NODE* atom, int n,
                                                std::vector<CUT_ATOM_PARAMETER>* list,
                                                const WYS_PARAM_TYPE* params, const CGA_ENUM_DATA_ENUM* data,
                                                KTL_ENUM_BASE* const* holders);

  // Builders (one per list; the dispatch table names them).
  void list_table(const CDB_ATOM_NODE* atom, CUT_PARAM_LIST_ID list);
  void list_entry(const CDB_ATOM_NODE* atom, const CUT_PARAM_TABLE_ENTRY& entry);
  void list_generic(CDB_ATOM_NODE* atom);
  void list_no_parameters(CDB_ATOM_NODE*) {}
  void list_io_ibuf_parameters(CDB_ATOM_NODE* atom);
  void list_io_obuf_parameters(CDB_ATOM_NODE* atom);
  void list_lcell_comb_parameters(CDB_ATOM_NODE* atom);
  void list_pelgar_lut_parameters(CDB_ATOM_NODE* atom);
  void list_halvrin_logic_module_parameters(CDB_ATOM_NODE* atom);
  void list_dravon_register_parameters(CDB_ATOM_NODE* atom);
  void list_pelgar_register_parameters(CDB_ATOM_NODE* atom);
  void list_halvrin_register_parameters(CDB_ATOM_NODE* atom);
  void list_dravon_dsp_parameters(CDB_ATOM_NODE* atom);
  void list_pelgar_dsp_parameters(CDB_ATOM_NODE* atom);
  void list_halvrin_dsp_parameters(CDB_ATOM_NODE* atom);
  void list_pelgar_io_sequencer_parameters(CDB_ATOM_NODE* atom);
  void list_halvrin_io_sequencer_parameters(CDB_ATOM_NODE* atom);
  void list_dravon_m20k_parameters(CDB_ATOM_NODE* atom);
  void list_pelgar_m20k_parameters(CDB_ATOM_NODE* atom);
  void list_halvrin_m20k_parameters(CDB_ATOM_NODE* atom);
  void list_yuldrin_m20k_parameters(CDB_ATOM_NODE* atom);
  void list_dravon_mlab_parameters(CDB_ATOM_NODE* atom);
  void list_pelgar_mlab_parameters(CDB_ATOM_NODE* atom);
  void list_halvrin_mlab_parameters(CDB_ATOM_NODE* atom);
  void list_yuldrin_mlab_parameters(CDB_ATOM_NODE* atom);

  std::vector<CUT_ATOM_PARAMETER>* param_list() const { return m_param_list; }
  bool extended_settings() const { return m_extended_settings; }

 private:
  void dispatch(CDB_ATOM_NODE* atom);
  void append(CUT_ATOM_PARAMETER&& entry) {
    if (wanted(entry.name())) m_param_list->push_back(std::move(entry));
  }
  void list_register_parameters(CDB_ATOM_NODE* atom, bool with_latch_mark);
  void list_lut_parameters(CDB_ATOM_NODE* atom, int n, const WYS_PARAM_TYPE* params,
                           const CGA_ENUM_DATA_ENUM* data);
  // The DSP lists: the fixed settings with every width of value 0 left out (read, never listed). A
  // width the block does not hold is left out as 0, and ECUT_ATOM_CONTENT_NOT_SUPPORTED names the
  // ones it lacks (once per list, only those the list takes).
  void list_dsp(const CDB_ATOM_NODE* atom, CUT_PARAM_LIST_ID list, const WYS_PARAM_TYPE* widths, int n);
  void remove_fw_contents_unless(bool keep);
  void list_mlab(CDB_ATOM_NODE* atom, bool with_sclear);

  std::vector<CUT_ATOM_PARAMETER>* m_param_list = nullptr;
  CUT_UTIL* m_cut_util;  // kept for the builders' callers; no builder consults it
  bool m_reserved_flag = false;
  bool m_extended_settings = false;
  std::span<const std::string_view> m_wanted;  // empty: every entry
};

// The text of a LUT mask: 16 hexadecimal digits, upper case, most significant first.
std::string cut_param_lutmask_text(uint64_t mask);
// The user text of an enumeration attribute's value: the name of the value in the attribute's own
// value table where the catalogue has one (empty for a value that table does not name), else the
// value in decimal.
std::string cut_param_enum_text(CGA_ENUM_DATA_ENUM id, int value);
// The MLAB contents dump: bit 0 first, a line break before every bit whose index is a multiple of
// the slice depth (none for a depth of zero or less), and one at the end.
std::string cut_param_lutram_contents_text(const std::vector<bool>& contents, int slice_depth);
// A bit vector as text: highest-numbered bit first, '1' or '0' per bit.
std::string cut_param_bits_text(const std::vector<bool>& bits);
