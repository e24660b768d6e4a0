// CUT_ATOM_UTIL ports: port names and widths from the primitive catalogue, and the control-signal
// usage of input terms (clock, enables, clears, presets, ...).
#include <string>

#include "atomkit/core/cut_atom_util_internal.h"
#include "atomkit/core/cut_load.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Usage -> control-signal kind; every usage without a row is CUT_ATOM_CTRL_PORT_NONE. DB_CLEAR (6)
// is decided per atom (synchronous or not) and has no row.
struct USAGE_ROW {
  // Held as a plain int because it is compared with the result of iterm_usage, which may be a
  // usage or a port kind.
  int usage;
  CUT_ATOM_CTRL_PORT_ENUM kind;
};
// Each usage number appears once, so the order of the rows cannot change the answer. A second row
// for the same number would be ignored, because the search stops at the first match.
constexpr USAGE_ROW k_usage_rows[] = {
    {7, CUT_ATOM_CTRL_PORT_CLK},       {35, CUT_ATOM_CTRL_PORT_CLK},      {36, CUT_ATOM_CTRL_PORT_CLK},
    {68, CUT_ATOM_CTRL_PORT_CLK},      {71, CUT_ATOM_CTRL_PORT_CLK},      {84, CUT_ATOM_CTRL_PORT_CLK},
    {85, CUT_ATOM_CTRL_PORT_CLK},      {96, CUT_ATOM_CTRL_PORT_CLK},      {97, CUT_ATOM_CTRL_PORT_CLK},
    {182, CUT_ATOM_CTRL_PORT_CLK},     {367, CUT_ATOM_CTRL_PORT_CLK},     {368, CUT_ATOM_CTRL_PORT_CLK},
    {589, CUT_ATOM_CTRL_PORT_CLK},     {590, CUT_ATOM_CTRL_PORT_CLK},     {8, CUT_ATOM_CTRL_PORT_CE},
    {41, CUT_ATOM_CTRL_PORT_CE},       {42, CUT_ATOM_CTRL_PORT_CE},       {69, CUT_ATOM_CTRL_PORT_CE},
    {70, CUT_ATOM_CTRL_PORT_CE},       {72, CUT_ATOM_CTRL_PORT_CE},       {88, CUT_ATOM_CTRL_PORT_CE},
    {89, CUT_ATOM_CTRL_PORT_CE},       {100, CUT_ATOM_CTRL_PORT_CE},      {101, CUT_ATOM_CTRL_PORT_CE},
    {369, CUT_ATOM_CTRL_PORT_CE},      {370, CUT_ATOM_CTRL_PORT_CE},      {46, CUT_ATOM_CTRL_PORT_RE},
    {91, CUT_ATOM_CTRL_PORT_RE},       {103, CUT_ATOM_CTRL_PORT_RE},      {34, CUT_ATOM_CTRL_PORT_WE},
    {90, CUT_ATOM_CTRL_PORT_WE},       {102, CUT_ATOM_CTRL_PORT_WE},      {22, CUT_ATOM_CTRL_PORT_OE},
    {30, CUT_ATOM_CTRL_PORT_SCLEAR},   {39, CUT_ATOM_CTRL_PORT_CLR},      {40, CUT_ATOM_CTRL_PORT_CLR},
    {73, CUT_ATOM_CTRL_PORT_CLR},      {86, CUT_ATOM_CTRL_PORT_CLR},      {87, CUT_ATOM_CTRL_PORT_CLR},
    {98, CUT_ATOM_CTRL_PORT_CLR},      {99, CUT_ATOM_CTRL_PORT_CLR},      {183, CUT_ATOM_CTRL_PORT_CLR},
    {375, CUT_ATOM_CTRL_PORT_CLR},     {376, CUT_ATOM_CTRL_PORT_CLR},     {1, CUT_ATOM_CTRL_PORT_ALOAD},
    {33, CUT_ATOM_CTRL_PORT_SLOAD},    {169, CUT_ATOM_CTRL_PORT_INVERTA}, {27, CUT_ATOM_CTRL_PORT_PRESET},
    {163, CUT_ATOM_CTRL_PORT_PRESET},  {61, CUT_ATOM_CTRL_PORT_SPRESET},  {283, CUT_ATOM_CTRL_PORT_ADDNSUB},
    {284, CUT_ATOM_CTRL_PORT_ADDNSUB},
};

// Clock usages of is_iterm_clock (591 only on output-DDIO atoms).
constexpr int k_clock_usages[] = {7, 35, 36, 68, 71, 84, 85, 96, 97, 111, 122, 182, 589, 590, 3059};
constexpr int k_ddio_clock_usage = 591;

// The display texts of the control-signal kinds, by value.
constexpr const char* k_ctrl_texts[] = {"Clock",         "Clock enable", "Read enable",   "Write enable",
                                        "Output enable", "Sync. clear",  "Async. clear",  "Async. load",
                                        "Sync. load",    "Invert A",     "Async. preset", "Sync. preset",
                                        "Add/subtract",  "None"};
// Checks the number of texts only. Their order must follow the enum values by hand, with "None"
// last, because cut_ctrl_port_text uses the value as the index.
static_assert(std::size(k_ctrl_texts) == CUT_ATOM_CTRL_PORT_NONE + 1, "one text per control-signal kind");

constexpr int k_sclear_family = 52;
constexpr unsigned k_lutram_sclear_flag = 22;

// The usage of an input term: the first usage-as kind, else its own port kind.
int iterm_usage(const CDB_ATOM_ITERM* iterm) {
  // Only the first usage counts when a term has several, so the queries built on this judge the
  // term by that one alone.
  const std::vector<DB_INPUT_PORT_TYPE> usages = iterm->get_usages();
  return usages.empty() ? static_cast<int>(iterm->get_port_type()) : static_cast<int>(usages.front());
}

// A value at or past the enum's maximum has no text of its own, so the caller's max_text stands in
// for it in the error message.
template <typename PORT>
std::string port_kind_text(PORT port, const char* max_text) {
  if (static_cast<unsigned>(port) >= dsym_get_max_enum<PORT>()) return max_text;
  return dsym_enum_text(port, ENUM_STRING_REP_USER);
}

// The format must hold exactly two string placeholders, the primitive's name first and the port's
// text second, since both are passed to a printf-style call.
template <typename PORT>
unsigned short port_size(CVE_DODIWYG_TYPE wys, PORT port, const CVE_DODIWYG_PORT_MAP* entry,
                         const char* format, const char* max_text) {
  // An entry for a different port counts as no entry at all, so a width is not silently taken from
  // the wrong port.
  if (entry == nullptr || entry->port_type != static_cast<int>(port)) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // Family 0 stands in when there is no current device, so the message can still be built.
    const int family = device != nullptr ? static_cast<int>(device->get_basic_info()->get_family_enum()) : 0;
    const char* wys_name = WYS_INFO::get_wysiwyg_string_name(wys, family);
    std::string text;
    // A null name is replaced by an empty string, because a null pointer for a string placeholder
    // is undefined in printf-style formatting.
    MEM_DETAIL::stl_raw_sprintf(&text, format, wys_name != nullptr ? wys_name : "",
                                port_kind_text(port, max_text).c_str());
    MSG_INTERNAL_ERROR::report(text.c_str(), "CUT", "cut_atom_util", __LINE__);
  }
  return static_cast<unsigned short>(entry->width);
}

}  // namespace

// Only buses get an index: "data" with width 8 and index 3 gives "data[3]", or "data" when
// base_only is set. With width 1 the name stays "data" and the index must be 0.
std::string CUT_ATOM_UTIL::get_port_name(CVE_DODIWYG_TYPE /*wys*/, const CVE_DODIWYG_PORT_MAP& entry,
                                         unsigned short index, bool base_only) {
  std::string name = entry.name != nullptr ? entry.name : "";
  if (entry.width <= 1) {
    CUT_AU_CHECK_TEXT(index == 0, "cant get port-name for non-zero index port that's not a bus");
    return name;
  }
  if (!base_only) name += "[" + std::to_string(index) + "]";
  return name;
}

std::string CUT_ATOM_UTIL::get_port_name(CVE_DODIWYG_TYPE wys, DB_INPUT_PORT_TYPE port,
                                         unsigned short index) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(wys, port, 1);
  // A primitive without the port has no entry; its name is then empty.
  return entry == nullptr ? std::string() : get_port_name(wys, *entry, index, false);
}

std::string CUT_ATOM_UTIL::get_port_name(CVE_DODIWYG_TYPE wys, DB_OUTPUT_PORT_TYPE port,
                                         unsigned short index) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(wys, port, 1);
  return entry == nullptr ? std::string() : get_port_name(wys, *entry, index, false);
}

// Reads the entry's name directly, so no index is involved and the same name comes back for a bus
// and a single-bit port. A missing port or a missing name gives an empty string.
std::string CUT_ATOM_UTIL::get_base_port_name(CVE_DODIWYG_TYPE wys, DB_INPUT_PORT_TYPE port) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(wys, port, 1);
  return entry == nullptr || entry->name == nullptr ? std::string() : std::string(entry->name);
}

std::string CUT_ATOM_UTIL::get_base_port_name(CVE_DODIWYG_TYPE wys, DB_OUTPUT_PORT_TYPE port) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(wys, port, 1);
  return entry == nullptr || entry->name == nullptr ? std::string() : std::string(entry->name);
}

// Stricter than the name queries: a port the primitive does not have is an internal error here,
// where get_port_name returns an empty string. Callers must know that the port exists.
unsigned short CUT_ATOM_UTIL::get_port_size(CVE_DODIWYG_TYPE wys, DB_INPUT_PORT_TYPE port) {
  return port_size(
      wys, port, WYS_INFO::get_input_port_map_value(wys, port, 1),
      "Illegal input to get_port_size() -> WYSIWYG \"%s\" does not have DB_INPUT_PORT_TYPE=\"%s\"",
      "dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
}

unsigned short CUT_ATOM_UTIL::get_port_size(CVE_DODIWYG_TYPE wys, DB_OUTPUT_PORT_TYPE port) {
  return port_size(
      wys, port, WYS_INFO::get_output_port_map_value(wys, port, 1),
      "Illegal input to get_port_size() -> WYSIWYG \"%s\" does not have DB_OUTPUT_PORT_TYPE=\"%s\"",
      "dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
}

// Clears are settled per atom first, and other usages come from the table. Usage 8 gives a clock
// enable, for instance, and a number without a row gives CUT_ATOM_CTRL_PORT_NONE.
CUT_ATOM_CTRL_PORT_ENUM CUT_ATOM_UTIL::get_signal_usage_enum(const CDB_ATOM_ITERM* iterm) {
  CUT_AU_CHECK(iterm);
  const int usage = iterm_usage(iterm);
  if (usage == DB_CLEAR) {
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    // Only these atom kinds can have a synchronous clear under this usage. For others the clear is
    // asynchronous and is_clear_iterm_sclear is not consulted.
    if (atom->is_mac() || atom->has_kind(CDB_KIND_FP_MAC) || atom->is_lutram()) {
      return is_clear_iterm_sclear(iterm) ? CUT_ATOM_CTRL_PORT_SCLEAR : CUT_ATOM_CTRL_PORT_CLR;
    }
    return CUT_ATOM_CTRL_PORT_CLR;
  }
  for (const USAGE_ROW& row : k_usage_rows) {
    if (row.usage == usage) return row.kind;
  }
  return CUT_ATOM_CTRL_PORT_NONE;
}

std::string CUT_ATOM_UTIL::get_signal_usage(CUT_ATOM_CTRL_PORT_ENUM usage) {
  return platform::cut_ctrl_port_text(usage);
}

// The term must not be null, as get_signal_usage_enum checks it; the text then comes from the kind
// alone.
std::string CUT_ATOM_UTIL::get_signal_usage(const CDB_ATOM_ITERM* iterm) {
  return get_signal_usage(get_signal_usage_enum(iterm));
}

// Null is simply not a clock here. The clock list is separate from the CLK rows of k_usage_rows
// and differs from them: 111, 122 and 3059 are only in this list, and 367 and 368 only in the
// rows. A new clock usage may therefore have to be added in both places.
bool CUT_ATOM_UTIL::is_iterm_clock(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr) return false;
  const int usage = iterm_usage(iterm);
  for (int clock : k_clock_usages) {
    if (usage == clock) return true;
  }
  // Usage 591 depends on the atom, so it is kept out of the list and counts as a clock only on an
  // output-DDIO atom.
  return usage == k_ddio_clock_usage && iterm->get_my_node()->has_kind(CDB_KIND_DDIO_OUT);
}

// Reads the switch through a cache shared by all calls, then leaves the decision to the variant
// below, which takes the setting as an argument and does not touch that cache.
bool CUT_ATOM_UTIL::is_clear_iterm_sclear(const CDB_ATOM_ITERM* iterm) {
  static platform::CFG_CACHED_BOOL s_use_mac_util("cut_sclear_detection_use_mac_util", false);
  return is_clear_iterm_sclear_thread_safe(iterm, s_use_mac_util.get());
}

// Accepts only a term whose first usage is DB_CLEAR. The answer then comes from one of three
// sources: a flag for LUT RAM, the DSP function when use_mac_util is set, or the clear-type
// attribute for the other multiplier cases.
bool CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(const CDB_ATOM_ITERM* iterm, bool use_mac_util) {
  CUT_AU_CHECK(iterm);
  CUT_AU_CHECK_TEXT(iterm_usage(iterm) == DB_CLEAR, "iterm->get_any_usage_as() == DB_CLEAR");
  const CDB_ATOM_NODE* node = iterm->get_my_node();
  CUT_AU_CHECK(node);
  const CGA_INTERFACE* cga = cga_current_interface();
  if (node->is_lutram()) {
    // The size test must precede the indexing. The flag sits at index 22, so at least 23 flags are
    // needed, and a shorter list means the clear is not synchronous.
    std::vector<bool> flags;
    return cga != nullptr && cga->get_flag_data(node, CGA_FLAG_RAM_FLAGS, &flags) &&
           flags.size() > k_lutram_sclear_flag && flags[k_lutram_sclear_flag];
  }
  // An atom that is neither LUT RAM nor a multiplier has no synchronous clear under this usage,
  // whichever way use_mac_util is set.
  if (!node->is_mac() && !node->has_kind(CDB_KIND_FP_MAC)) return false;
  if (use_mac_util) {
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    CUT_AU_CHECK(dev_device);
    const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
    CUT_AU_CHECK(dev_basic_info);
    const int family = static_cast<int>(dev_basic_info->get_family_enum());
    // Zero is not accepted as a family on this path and is reported, unlike in port_size, where it
    // serves as a fallback.
    CUT_AU_CHECK(family);
    // The function is fetched only for this one family. Others return false first, so they do not
    // need it to be registered.
    if (family != k_sclear_family) return false;
    // The DSP area answers through the facade of the current device (registered at load).
    const auto clear_type = cut_load_time().dsp_tables.value.mac_clear_type;
    CUT_AU_CHECK(clear_type);
    return clear_type(node) == 1;
  }
  // A synchronous clear has type 1, the same value the DSP function returns. Starting from 0 and
  // requiring a successful read makes a missing interface or attribute give false, so the caller
  // then reports an asynchronous clear.
  int clear_type = 0;
  return cga != nullptr && cga->get_enum_data(node, CGA_ENUM_CLEAR_TYPE, &clear_type) && clear_type == 1;
}

// Never returns null, and the text is a constant that the caller must not free. With 14 texts the
// valid values are 0 to 13, so both -1 and 14 give "None".
const char* platform::cut_ctrl_port_text(CUT_ATOM_CTRL_PORT_ENUM usage) {
  // The conversion to a signed int lets the range test catch negative values as well as those past
  // the end before the table is indexed.
  const int value = static_cast<int>(usage);
  if (value < 0 || value > CUT_ATOM_CTRL_PORT_NONE) return k_ctrl_texts[CUT_ATOM_CTRL_PORT_NONE];
  return k_ctrl_texts[value];
}
