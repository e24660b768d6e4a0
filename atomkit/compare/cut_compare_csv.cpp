// The comparison CSV of CUT_COMPARE_ATOMS: which parameters and input port bits of an atom type the
// object's hooks admit, one row each, written atomically into the project directory.

#include <filesystem>

#include "atomkit/compare/cut_compare_internal.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cga_interface.h"

namespace {

// A field as RFC 4180 wants it: quoted (quotes doubled) when it holds a comma, a quote or a line break.
void append_field(std::string& out, const char* text) {
  if (text == nullptr) return;
  const std::string_view field(text);
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

bool CUT_COMPARE_ATOMS::debug_output_csv_row(std::string& out, const CUT_DEBUG_CSV_INFO& row) const {
  const char* fields[] = {row.atom_type_user_name, row.atom_type_debug_name, row.item_kind,
                          row.item_user_name,      row.item_debug_name,      row.valid_text};
  bool complete = true;
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (fields[i] == nullptr) complete = false;
    append_field(out, fields[i]);
    out.push_back(i + 1 < std::size(fields) ? ',' : '\n');
  }
  return complete;
}

bool CUT_COMPARE_ATOMS::debug_output_csv(CDB_ATOM_TYPE atom_type, const char* file_name) const {
  CUT_COMPARE_CHECK(file_name != nullptr, "filename != NULL");
  CUT_COMPARE_CHECK(atom_type >= 0 && static_cast<unsigned>(atom_type) < dsym_get_max_cdb_atom_type(),
                    "(atom_type >= 0) && (atom_type < dsym_get_max_cdb_atom_type())");
  if (!m_enable_output_csv) return false;

  // The file goes into the project directory, joined with a separator; a name with a directory part
  // of its own is taken as it stands relative to that directory.
  const std::filesystem::path path = std::filesystem::path(gen_get_project_dir_path()) / file_name;

  const std::string type_user = cut_compare::atom_type_user_name(atom_type);
  const std::string type_debug = cut_compare::atom_type_debug_name(atom_type);
  const char* user = type_user.empty() ? nullptr : type_user.c_str();
  const char* debug = type_debug.empty() ? nullptr : type_debug.c_str();

  std::string text;
  bool result = debug_output_csv_row(
      text, {"atom type (user name)", "atom type (debug name)", "parameter/same source/consistent source",
             "parameter or port type (user name)", "parameter or port type (debug name)",
             "is valid for compare (true/false)"});

  // Parameter rows: the ids the type's schema defines, kind by kind in the order of the parameter
  // walk. A type without a schema takes any id, so it has no list to show.
  auto rows_of = [&](platform::CGA_KIND kind, auto hook) {
    for (int id : platform::cga_defined_ids(atom_type, kind)) {
      const std::string id_user = platform::cga_id_to_user_name(kind, id);
      const std::string id_debug = platform::cga_id_to_debug_name(kind, id);
      result = debug_output_csv_row(text, {user, debug, "parameter", id_user.c_str(), id_debug.c_str(),
                                           hook(id) ? m_true_string : m_false_string}) &&
               result;
    }
  };
#define CUT_CSV_KIND(KIND, E) \
  rows_of(platform::KIND, [&](int id) { return is_valid_for_compare(atom_type, static_cast<E>(id)); });
  CUT_CSV_KIND(CGA_KIND_BITVEC, CGA_BITVEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_BOOL, CGA_BOOL_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_ENUM, CGA_ENUM_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_ENUM_VEC, CGA_ENUM_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_FLAG, CGA_FLAG_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_FLAG_VEC, CGA_FLAG_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_HDBID, CGA_HDBID_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_INT, CGA_INT_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_INT_2D, CGA_INT_2D_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_INT_VEC, CGA_INT_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_ITERM_VEC, CGA_ITERM_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_LUTMASK, CGA_LUTMASK_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_OBJECT, CGA_OBJECT_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_OBJECT_VEC, CGA_OBJECT_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_OBJPTR, CGA_OBJPTR_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_OBJPTR_2D, CGA_OBJPTR_2D_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_OBJPTR_VEC, CGA_OBJPTR_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_OTERM_VEC, CGA_OTERM_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_POINTER, CGA_POINTER_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_QWORD, CGA_QWORD_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_STRING, CGA_STRING_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_STRING_VEC, CGA_STRING_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_UINT, CGA_UINT_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_UINT_VEC, CGA_UINT_VEC_DATA_ENUM)
  CUT_CSV_KIND(CGA_KIND_TIME, CGA_TIME_DATA_ENUM)
#undef CUT_CSV_KIND

  // Port rows: every input bit of the type's primitive, three checks each.
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(atom_type);
  if (def != nullptr && def->has_wysiwyg_type()) {
    const CVE_DODIWYG_PORT_MAP* map = WYS_INFO::get_port_map(def->get_wysiwyg_type(), 1);
    const unsigned size = WYS_INFO::get_port_map_size(def->get_wysiwyg_type(), 1);
    for (unsigned e = 0; e < size; ++e) {
      const CVE_DODIWYG_PORT_MAP& entry = map[e];
      if (entry.direction != CVE_DODIWYG_PORT_INPUT) continue;
      const auto port = static_cast<DB_INPUT_PORT_TYPE>(entry.port_type);
      const std::string name = dsym_enum_text(port, ENUM_STRING_REP_USER);
      for (unsigned bit = 0; bit < entry.width; ++bit) {
        std::string port_name = name;
        if (entry.width > 1) port_name += "[" + std::to_string(bit) + "]";
        const char* shown = port_name.c_str();
        const auto index = static_cast<unsigned short>(bit);
        const std::pair<const char*, CUT_COMPARE_CHECK_TYPE> checks[] = {
            {"consistent source", CUT_COMPARE_CHECK_CONSISTENT_SOURCE},
            {"same source", CUT_COMPARE_CHECK_SAME_SOURCE},
            {"KIC source", CUT_COMPARE_CHECK_PARTITION_SOURCE}};
        for (const auto& [kind, check] : checks) {
          const bool valid = is_valid_for_compare(atom_type, port, index, check);
          result = debug_output_csv_row(text, {user, debug, kind, shown, shown, valid ? m_true_string : m_false_string}) &&
                   result;
        }
      }
    }
  }

  std::string reason;
  if (!platform::write_file_atomic(path.string(), text, &reason)) {
    cut_post_and_delete_msg(make_WCUT_COMPARE_ATOMS_CSV_NOT_WRITTEN(path.string(), reason), nullptr);
    return false;
  }
  return result;
}
