// The parameter-setting instance file of one atom: its text, built whole in memory, then written
// atomically.
#include "cut_atom_dnz_instance_writer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_parameter_util.h"
#include "cut_util.h"
#include "platform/base/mem_segments.h"
#include "platform/base/ver_strings.h"
#include "platform/catalog/wys_params.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_family_manager.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// Turns the parameters of one non-generic atom into a text of name and value lines under a
// commented header, and saves it as a file. The constructor checks the device family and builds
// the utility through which parameters are later read. get_dnz_instance_text takes the name from
// get_dnz_name, fetches the list through CUT_PARAMETER_UTIL and formats each entry by its value
// type. write_dnz_instance_file puts that text on disk. A broken precondition is reported as an
// internal error, while a failed write gives a posted message and a false result.
constexpr const char* kModule = "CUT";
constexpr const char* kSource = "cut_atom_dnz_instance_writer";

// The do/while(0) makes the macro a single statement that fits an unbraced if. Being a macro, it
// reports the line of the check itself.
#define CUT_DNZ_REQUIRE(cond, text) \
  do {                              \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, kModule, kSource, __LINE__); \
  } while (0)

const std::string k_hash_line(60, '#');
const std::string k_hyphen_line = "#" + std::string(59, '-');

// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Keeps every entry on one line: control characters become escapes, and inside a quoted value the
// quote and the backslash are escaped too.
std::string escaped(const std::string& text, bool quoted) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // Two hex digits, high half first: 0x1B gives 1 and then b, so the text is \x1b.
      static constexpr char k_hex[] = "0123456789abcdef";
      out += "\\x";
      out += k_hex[c >> 4];
      out += k_hex[c & 0xF];
    } else if (quoted && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact. Outside quotes a
      // backslash also passes as it is.
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool is_dnz_atom(const CDB_ATOM_NODE* atom) { return atom->has_kind(CDB_KIND_DNZ); }
bool is_generic_atom(const CDB_ATOM_NODE* atom) { return atom->has_kind(CDB_KIND_GENERIC); }
// A placed atom stands for a physical resource; an unplaced one is the logical view.
bool is_physical_atom(const CDB_ATOM_NODE* atom) { return atom->is_placed(); }

}  // namespace

class CUT_ATOM_DNZ_INSTANCE_WRITER_IMPL {
 public:
  CUT_ATOM_DNZ_INSTANCE_WRITER_IMPL(DEV_FAMILY_ENUM family, std::unique_ptr<CUT_UTIL> util)
      : m_family(family), m_cut_util(std::move(util)) {}
  DEV_FAMILY_ENUM m_family;
  std::unique_ptr<CUT_UTIL> m_cut_util;
};

CUT_ATOM_DNZ_INSTANCE_WRITER::CUT_ATOM_DNZ_INSTANCE_WRITER(DEV_FAMILY_ENUM dev_family) {
  const DEV_FAMILY_MANAGER fam_mgr;
  CUT_DNZ_REQUIRE(fam_mgr.test_trait_of(dev_family, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT),
                  "fam_mgr.test_trait_of(dev_family, DEV_FAMILY_TRAIT_HAS_CGA_SUPPORT)");
  // The utility works with the base family, while m_family keeps the exact family given, which
  // get_dnz_name needs to look up the primitive's name.
  auto util = std::make_unique<CUT_UTIL>(fam_mgr.get_base_family_enum(dev_family), MEM_MANAGER::get_default_segment());
  CUT_DNZ_REQUIRE(util != nullptr, "m_cut_util != 0");
  m_impl = std::make_unique<CUT_ATOM_DNZ_INSTANCE_WRITER_IMPL>(dev_family, std::move(util));
}

CUT_ATOM_DNZ_INSTANCE_WRITER::~CUT_ATOM_DNZ_INSTANCE_WRITER() = default;

// For a DNZ atom the name is what follows the first "_dnz_": in "abc_dnz_xyz" the match is at 3,
// and 3 + 5 = 8 starts "xyz". Other atoms give the whole primitive name. A null name becomes
// empty, which a DNZ atom then fails on at the search.
std::string CUT_ATOM_DNZ_INSTANCE_WRITER::get_dnz_name(const CDB_ATOM_NODE* atom) const {
  CUT_DNZ_REQUIRE(atom != nullptr, "atom != 0");
  CUT_DNZ_REQUIRE(!is_generic_atom(atom), "false");
  const char* primitive = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_impl->m_family);
  const std::string name = primitive != nullptr ? primitive : "";
  if (!is_dnz_atom(atom)) return name;
  const size_t at = name.find("_dnz_");
  CUT_DNZ_REQUIRE(at != std::string::npos, "string_iter != STL_STRING::npos");
  return name.substr(at + 5);
}

std::string CUT_ATOM_DNZ_INSTANCE_WRITER::get_dnz_instance_text(const FIO_PATH& path, CDB_ATOM_NODE* atom) const {
  CUT_DNZ_REQUIRE(atom != nullptr, "atom != 0");
  // Generic atoms are refused in this call, so the header can state "Non-generic atom"
  // unconditionally.
  const std::string dnz_name = get_dnz_name(atom);
  const std::string full = path.fullpath();
  const bool dnz = is_dnz_atom(atom);

  std::string text;
  const auto line = [&text](const std::string& s) {
    text += s;
    text += '\n';
  };
  line(k_hash_line);
  line("#");
  line("# Version: " + ver_get_full_version_for_reports(true));
  line("#");
  line("# This instance file is intended to work with " + dnz_name + ".dnz.xml file.");
  line("#");
  // The path is escaped because a line break in it would end the comment and leave the rest as a
  // setting.
  line("# To check " + escaped(full, false) + " against KVT:");
  line("#");
  line("# 1) set KVT_DISABLE_DIRECT_TYPE=1 (this environment variable is a temporary workaround)");
  line("#");
  line("# 2) Run:");
  line("#");
  line("#    python dnz_tool.py --dnz_name " + dnz_name + " --kvt --dnz_instance_file " + escaped(full, false));
  line("#");
  line(k_hash_line);
  line("");
  line(k_hyphen_line);
  line("# Type: Non-generic atom");
  // Being a DNZ atom outranks placement; only other atoms are told apart as physical or logical.
  line(dnz ? "# View: DNZ atom" : (is_physical_atom(atom) ? "# View: Physical atom" : "# View: Logical atom"));
  line(k_hyphen_line);
  line("");
  line("dnz_name  = " + dnz_name);
  line("inst_name = " + dnz_name + "__inst");
  line("");
  line(k_hyphen_line);
  line("# <parameter>        <setting>");
  line(k_hyphen_line);
  line("");

  std::vector<CUT_ATOM_PARAMETER> list;
  CUT_PARAMETER_UTIL(m_impl->m_cut_util.get()).get_parameter_list(atom, &list, true, false);
  // The widest name sets the column where values start.
  size_t width = 0;
  for (const CUT_ATOM_PARAMETER& entry : list) width = std::max(width, entry.name().size());

  bool wrote = false;
  for (const CUT_ATOM_PARAMETER& entry : list) {
    const std::string name = escaped(lower(entry.name()), false);
    std::string value;
    // Entries are commented out unless a case clears this flag, which happens for booleans,
    // enumerations and the strings of a DNZ atom.
    bool comment = true;
    switch (entry.get_type()) {
      case CUT_ATOM_PARAMETER::BOOLEAN:
        value = entry.get_bool_value() ? "TRUE" : "FALSE";
        comment = false;
        break;
      case CUT_ATOM_PARAMETER::ENUM:
        // Upper-cased before escaping, since the other order would turn an escape such as \n into
        // \N.
        value = escaped(upper(entry.get_string_value()), false);
        comment = false;
        break;
      case CUT_ATOM_PARAMETER::STRING:
        if (dnz) {
          // This continues the for loop, not the switch, so the entry leaves no line at all. The
          // name is already in lower case here.
          if (name == "use_cram_bits") continue;
          value = escaped(upper(entry.get_string_value()), false);
          comment = false;
        } else if (entry.name() == WYS_DV_LCELL_LUT_MASK) {
          const std::string& hex = entry.get_string_value();
          CUT_DNZ_REQUIRE(!hex.empty(), "string_value.size() > 0");
          // Each hex digit stands for four bits: "FF00" becomes 16'hFF00.
          value = std::to_string(4 * hex.size()) + "'h" + escaped(hex, false);
        } else if (!entry.get_string_value().empty()) {
          value = "\"" + escaped(lower(entry.get_string_value()), true) + "\"";
        }
        break;
      case CUT_ATOM_PARAMETER::HEX_STRING: {
        const std::string& hex = entry.get_string_value();
        CUT_DNZ_REQUIRE(!hex.empty(), "string_value.size() > 0");
        value = std::to_string(4 * hex.size()) + "'h" + escaped(hex, false);
        break;
      }
      case CUT_ATOM_PARAMETER::BIT_VECTOR: {
        const std::string& bits = entry.get_string_value();
        CUT_DNZ_REQUIRE(!bits.empty(), "string_value.size() > 0");
        // One character per bit, so "0101" becomes 4'b0101.
        value = std::to_string(bits.size()) + "'b" + escaped(bits, false);
        break;
      }
      case CUT_ATOM_PARAMETER::INTEGER:
        value = entry.get_value_text();
        break;
      default:
        MSG_INTERNAL_ERROR::report("Bad Parameter Type", kModule, kSource, __LINE__);
    }
    if (value.empty()) {
      // A setting without a value keeps its line; a comment without one has nothing to say.
      if (!comment) line("");
      continue;
    }
    // The longest name is followed by three spaces. With a width of 10, a name of 4 characters
    // gets 13 - 4 = 9. The min keeps the unsigned subtraction from wrapping.
    const size_t pad = width + 3 - std::min(width + 3, entry.name().size());
    line((comment ? "# " : "") + name + std::string(pad, ' ') + value);
    wrote = true;
  }
  // Entries without a value do not count, so a list made up of those alone also ends with this
  // line.
  if (!wrote) line("# No parameters found");
  text += '\n';
  return text;
}

bool CUT_ATOM_DNZ_INSTANCE_WRITER::write_dnz_instance_file(const FIO_PATH& path, CDB_ATOM_NODE* atom) {
  CUT_DNZ_REQUIRE(atom != nullptr, "atom != 0");
  const std::string full = path.fullpath();
  if (cut_debug_messages_enabled(2)) cut_debug_line("Dumping DNZ-atom instance file to %s", full.c_str());
  // The whole text first: an atom the writer refuses stops before anything reaches the disk.
  const std::string text = get_dnz_instance_text(path, atom);

  std::string reason;
  const std::filesystem::path directory = std::filesystem::path(full).parent_path();
  std::error_code ec;
  // The error_code overloads report failure without throwing. The result of the write below
  // decides what the caller is told.
  if (!directory.empty() && !std::filesystem::exists(directory, ec)) std::filesystem::create_directories(directory, ec);
  if (platform::write_file_atomic(full, text, &reason)) return true;
  // The message is owned here and deleted after posting.
  MSG_POST* error = make_ECUT_DNZ_INSTANCE_FILE_NOT_WRITTEN(full, reason);
  error->post();
  delete error;
  return false;
}
