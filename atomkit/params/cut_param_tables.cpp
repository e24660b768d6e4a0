// The table-driven parameter lists: cut_param_lists.def expanded once into (attribute, name) entries.
//
// Rows of a list, in order: CUT_PARAM (one name), CUT_PARAM_AS (a name read from the attribute of
// another catalogue name), CUT_PARAM_RANGE (prefix, number first..last,
// suffix), CUT_PARAM_EACH(sequence) / CUT_PARAM_EACH_RANGE(first, last) ... CUT_PARAM_END (the rows
// between, once per member of the sequence; "{0}" in a name is the outermost group's member, "{1}"
// the next one in), CUT_PARAM_LIKE(base) (the base list's entries), CUT_PARAM_INSERT_AFTER and
// CUT_PARAM_REMOVE (edits of what the list holds so far). The attribute of an entry is the
// catalogue's id of that name in that kind (cga_id_from_name); a name the catalogue lacks is an
// internal error when the lists are built.
#include <algorithm>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cut_parameter_util_impl.h"
#include "platform/messages/msg_internal_error.h"

namespace {

constexpr const char* kModule = "CUT";
constexpr const char* kSource = "cut_param_tables";

enum class OP : unsigned char { LIST, PARAM, PARAM_AS, RANGE, EACH, EACH_RANGE, END, LIKE, INSERT_AFTER, REMOVE };

struct ROW {
  OP op;
  platform::CGA_KIND kind;
  const char* text;   // name, prefix, sequence name or anchor
  const char* text2;  // suffix or inserted name
  int first;
  int last;
  int list;  // LIST and LIKE: the list
};

// Named sequences of group members.
struct SEQUENCE {
  const char* name;
  std::span<const char* const> members;
};
constexpr const char* k_lane_pins[] = {"0", "10", "11", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char* k_hbm_pairs[] = {"cha_chb", "chc_chd", "che_chf", "chg_chh"};
constexpr const char* k_bank_text_order[] = {"0",  "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
                                             "1",  "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
                                             "2",  "30", "31", "3",  "4",  "5",  "6",  "7",  "8",  "9"};
constexpr const char* k_iopll_counters[] = {"1", "3", "8", "2", "0", "7", "6", "4"};
constexpr SEQUENCE k_sequences[] = {
    {"LANE_PINS", k_lane_pins},
    {"HBM_PAIRS", k_hbm_pairs},
    {"BANK_TEXT_ORDER", k_bank_text_order},
    {"IOPLL_COUNTERS", k_iopll_counters},
};

#define KIND(k) platform::CGA_KIND_##k
constexpr ROW k_rows[] = {
#define CUT_PARAM_LIST(id) {OP::LIST, KIND(BOOL), #id, nullptr, 0, 0, CUT_PARAM_LIST_##id},
#define CUT_PARAM(kind, name) {OP::PARAM, KIND(kind), name, nullptr, 0, 0, 0},
#define CUT_PARAM_AS(kind, name, attribute) {OP::PARAM_AS, KIND(kind), name, attribute, 0, 0, 0},
#define CUT_PARAM_RANGE(kind, prefix, first, last, suffix) {OP::RANGE, KIND(kind), prefix, suffix, first, last, 0},
#define CUT_PARAM_EACH(seq) {OP::EACH, KIND(BOOL), #seq, nullptr, 0, 0, 0},
#define CUT_PARAM_EACH_RANGE(first, last) {OP::EACH_RANGE, KIND(BOOL), nullptr, nullptr, first, last, 0},
#define CUT_PARAM_END() {OP::END, KIND(BOOL), nullptr, nullptr, 0, 0, 0},
#define CUT_PARAM_LIKE(base) {OP::LIKE, KIND(BOOL), #base, nullptr, 0, 0, CUT_PARAM_LIST_##base},
#define CUT_PARAM_INSERT_AFTER(kind, anchor, name) {OP::INSERT_AFTER, KIND(kind), anchor, name, 0, 0, 0},
#define CUT_PARAM_REMOVE(name) {OP::REMOVE, KIND(BOOL), name, nullptr, 0, 0, 0},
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
};
#undef KIND

[[noreturn]] void fail(const std::string& text) {
  MSG_INTERNAL_ERROR::report(text.c_str(), kModule, kSource, __LINE__);
}

// "{0}", "{1}", ... replaced by the members of the enclosing groups, outermost first.
std::string substitute(std::string_view pattern, const std::vector<std::string>& members) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
        pattern[i + 1] <= '9') {
      const size_t level = static_cast<size_t>(pattern[i + 1] - '0');
      if (level >= members.size()) fail("parameter list name \"" + std::string(pattern) + "\" outside its group");
      out += members[level];
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// `attribute` names the catalogue's attribute when it differs from the listed name.
CUT_PARAM_TABLE_ENTRY resolve(platform::CGA_KIND kind, std::string name, const char* attribute = nullptr) {
  const int id = platform::cga_id_from_name(kind, attribute != nullptr ? std::string_view(attribute) : std::string_view(name));
  if (!platform::cga_id_in_range(kind, id)) fail("parameter list: no attribute for \"" + name + "\"");
  return CUT_PARAM_TABLE_ENTRY{kind, id, std::move(name)};
}

std::vector<std::string> sequence_members(const ROW& row) {
  std::vector<std::string> out;
  if (row.op == OP::EACH_RANGE) {
    for (int i = row.first; i <= row.last; ++i) out.push_back(std::to_string(i));
    return out;
  }
  for (const SEQUENCE& seq : k_sequences) {
    if (std::string_view(seq.name) == row.text) {
      out.assign(seq.members.begin(), seq.members.end());
      return out;
    }
  }
  fail(std::string("parameter list: unknown sequence ") + row.text);
}

// Expands rows [begin, end) of one list body into `out`; groups recurse.
size_t expand(size_t begin, size_t end, std::vector<std::string>& members, std::vector<CUT_PARAM_TABLE_ENTRY>& out,
              const std::vector<std::vector<CUT_PARAM_TABLE_ENTRY>>& done) {
  size_t i = begin;
  while (i < end) {
    const ROW& row = k_rows[i];
    switch (row.op) {
      case OP::PARAM:
        out.push_back(resolve(row.kind, substitute(row.text, members)));
        ++i;
        break;
      case OP::PARAM_AS:
        out.push_back(resolve(row.kind, substitute(row.text, members), row.text2));
        ++i;
        break;
      case OP::RANGE:
        for (int n = row.first; n <= row.last; ++n) {
          out.push_back(resolve(row.kind, substitute(std::string(row.text) + std::to_string(n) + row.text2, members)));
        }
        ++i;
        break;
      case OP::EACH:
      case OP::EACH_RANGE: {
        // The matching END closes the group; groups nest.
        size_t close = i + 1;
        for (int depth = 1; close < end; ++close) {
          if (k_rows[close].op == OP::EACH || k_rows[close].op == OP::EACH_RANGE) ++depth;
          if (k_rows[close].op == OP::END && --depth == 0) break;
        }
        if (close >= end) fail("parameter list: group without end");
        for (const std::string& member : sequence_members(row)) {
          members.push_back(member);
          expand(i + 1, close, members, out, done);
          members.pop_back();
        }
        i = close + 1;
        break;
      }
      case OP::END:
        fail("parameter list: end without group");
      case OP::LIKE:
        if (static_cast<size_t>(row.list) >= done.size()) fail("parameter list: a list is like a later one");
        out.insert(out.end(), done[static_cast<size_t>(row.list)].begin(), done[static_cast<size_t>(row.list)].end());
        ++i;
        break;
      case OP::INSERT_AFTER: {
        auto at = std::find_if(out.begin(), out.end(), [&](const CUT_PARAM_TABLE_ENTRY& e) { return e.name == row.text; });
        if (at == out.end()) fail(std::string("parameter list: no anchor ") + row.text);
        out.insert(at + 1, resolve(row.kind, row.text2));
        ++i;
        break;
      }
      case OP::REMOVE: {
        auto at = std::find_if(out.begin(), out.end(), [&](const CUT_PARAM_TABLE_ENTRY& e) { return e.name == row.text; });
        if (at == out.end()) fail(std::string("parameter list: nothing to remove named ") + row.text);
        out.erase(at);
        ++i;
        break;
      }
      case OP::LIST:
        fail("parameter list: nested list");
    }
  }
  return i;
}

struct TABLES {
  std::vector<std::vector<CUT_PARAM_TABLE_ENTRY>> lists;
  std::vector<const char*> names;
  TABLES() {
    const size_t n = std::size(k_rows);
    size_t i = 0;
    while (i < n) {
      if (k_rows[i].op != OP::LIST || static_cast<size_t>(k_rows[i].list) != lists.size()) {
        fail("parameter list rows must start with their list, in declaration order");
      }
      names.push_back(k_rows[i].text);
      size_t end = i + 1;
      while (end < n && k_rows[end].op != OP::LIST) ++end;
      std::vector<CUT_PARAM_TABLE_ENTRY> out;
      std::vector<std::string> members;
      expand(i + 1, end, members, out, lists);
      lists.push_back(std::move(out));
      i = end;
    }
  }
};

const TABLES& tables() {
  static const TABLES t;
  return t;
}

}  // namespace

const std::vector<CUT_PARAM_TABLE_ENTRY>& cut_param_table(CUT_PARAM_LIST_ID list) {
  const TABLES& t = tables();
  if (list < 0 || static_cast<size_t>(list) >= t.lists.size()) fail("parameter list out of range");
  return t.lists[static_cast<size_t>(list)];
}

const char* cut_param_list_name(CUT_PARAM_LIST_ID list) {
  const TABLES& t = tables();
  if (list < 0 || static_cast<size_t>(list) >= t.names.size()) return nullptr;
  return t.names[static_cast<size_t>(list)];
}
