// The resource usage record, the resource type table and the rules that show its columns for a
// device family, the hierarchy resource manager, and the ALM and MLAB collectors.
#include "cut_rpt_entity_utilization_collectors_sys.h"

#include <algorithm>
#include <string_view>

#include "atomkit/report/cut_rpt_entity_utilization_tables.h"
#include "cut_debug.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/report/rdb_texts.h"

// Tags each assertion in these collectors with the module name "CUT". The _TEXT form also passes
// its own condition text.
#define CUT_UC_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_UC_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

constexpr int k_type_count = CUT_RESOURCE_USAGE::CUT_MAX_RESOURCE_TYPES_ENUM;

// Guards each access by a plain int type. CUT_LCELLS is the lowest index accepted, and
// CUT_MAX_RESOURCE_TYPES_ENUM is the array size, so it is excluded.
void check_type(int i) {
  CUT_UC_ASSERT_TEXT(i >= CUT_RESOURCE_USAGE::CUT_LCELLS && i < k_type_count,
                     "i>= CUT_LCELLS && i < CUT_MAX_RESOURCE_TYPES_ENUM");
}

}  // namespace

// ---- usage record and type table

float CUT_RESOURCE_USAGE::get(int type) const {
  check_type(type);
  return m_counts[static_cast<size_t>(type)];
}

// Returns a reference into the record, so callers can both assign to a count and add to it in
// place.
float& CUT_RESOURCE_USAGE::at(int type) {
  check_type(type);
  return m_counts[static_cast<size_t>(type)];
}

// Adds one record to another, type by type, changing only `into`. Depth is the exception because
// it is a maximum and not a quantity: depths 4 and 7 combine to 7, while counts of 4 and 7 combine
// to 11.
void CUT_RESOURCE_USAGE::combine(CUT_RESOURCE_USAGE& into, const CUT_RESOURCE_USAGE& add) {
  for (int i = 0; i < k_type_count; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (i == CUT_MAX_DEPTH) {
      into.m_counts[k] = std::max(into.m_counts[k], add.m_counts[k]);
    } else {
      into.m_counts[k] += add.m_counts[k];
    }
  }
}

// One writable table for the whole process, filled from the .def rows with each type switched off.
// The enabled flags keep their last setting between reports, so code that wants a type hidden must
// switch it off explicitly.
CUT_RESOURCE_TYPE_ENTRY cut_rpt_resource_types[CUT_RESOURCE_USAGE::CUT_MAX_RESOURCE_TYPES_ENUM] = {
#define CUT_RESOURCE_TYPE_ROW(name, index, text) {false, text},
#include "cut_rpt_resource_types.def"
#undef CUT_RESOURCE_TYPE_ROW
};

namespace {
// The rows are in index order: each row's index is its position.
constexpr int k_row_indices[] = {
#define CUT_RESOURCE_TYPE_ROW(name, index, text) index,
#include "cut_rpt_resource_types.def"
#undef CUT_RESOURCE_TYPE_ROW
};
// Checks at compile time that the table can be indexed directly by type. A missing row makes the
// loop read past the array, which a constant expression does not allow, and a surplus row fails
// the size test at the end. A row out of place, say index 5 in position 4, fails the comparison.
constexpr bool rows_in_index_order() {
  for (int i = 0; i < k_type_count; ++i) {
    if (k_row_indices[i] != i) return false;
  }
  return sizeof(k_row_indices) / sizeof(k_row_indices[0]) == k_type_count;
}
static_assert(rows_in_index_order(), "resource type rows must be dense and in index order");
}  // namespace

const char* cut_rpt_get_resource_type_name(int type) {
  check_type(type);
  return cut_rpt_resource_types[type].name;
}

bool cut_rpt_resource_type_is_enabled(int type) {
  check_type(type);
  return cut_rpt_resource_types[type].enabled;
}

void cut_rpt_set_resource_type_enabled(int type, bool enabled) {
  check_type(type);
  cut_rpt_resource_types[type].enabled = enabled;
}

// ---- hierarchy resource manager

bool CUT_HIERARCHY_RESOURCE_MANAGER::UNIT_NAME_LESS::operator()(const HDB_INSTANCE_NAME* a,
                                                                const HDB_INSTANCE_NAME* b) const {
  // std::string compares its characters as unsigned bytes, the shorter text first on a common prefix.
  return a->get_name() < b->get_name();
}

// The flag sets which instance is charged for a count: with true it is the instance passed in,
// with false it is that instance's parent. locate_or_create_node applies this choice.
CUT_HIERARCHY_RESOURCE_MANAGER::CUT_HIERARCHY_RESOURCE_MANAGER(bool key_by_given_name)
    : m_key_by_given_name(key_by_given_name) {}

CUT_HIERARCHY_RESOURCE_MANAGER::~CUT_HIERARCHY_RESOURCE_MANAGER() {
  delete_descendants();
  // The switch is looked up through a function-local static, so all managers share one cached
  // object.
  static platform::CFG_CACHED_BOOL s_debug("logic_util_debug_msgs", false);
  if (s_debug.get()) {
    // A file that cannot be opened or written is no reason to fail the report.
    platform::ostrel_ofstream out;
    // Append mode keeps what earlier managers wrote, so a run that destroys several managers
    // leaves one message for each.
    out.open("utilization_collectors.dump", std::ios_base::app);
    if (out) {
      out << "CLEARING OUT RESROUCE MANAGER\n"
          << "Whichever module was using it (by entity, usage summary) is now done!\n"
          << "\n";
    }
  }
}

// Destroys all nodes, the root's included, so node pointers handed out earlier become invalid.
// m_root_iname is kept, but the root has no node again until initialize runs or a count recreates
// it.
void CUT_HIERARCHY_RESOURCE_MANAGER::delete_descendants() {
  m_nodes.clear();
}

// The map owns the nodes. The raw pointer returned here is for use only while the node stays in
// the map, and a null result means the name has no node.
CUT_HIERARCHY_RESOURCE_MANAGER::NODE* CUT_HIERARCHY_RESOURCE_MANAGER::find(
    const HDB_INSTANCE_NAME* key) const {
  const auto it = m_nodes.find(key);
  return it == m_nodes.end() ? nullptr : it->second.get();
}

// A node for `key` (not in the map yet), with its text; an instance with an empty path also becomes a
// child of the root node.
CUT_HIERARCHY_RESOURCE_MANAGER::NODE* CUT_HIERARCHY_RESOURCE_MANAGER::create(const HDB_INSTANCE_NAME* key) {
  auto node = std::make_unique<NODE>();
  const std::string path = key->get_hierarchy_path();
  // The text shows the level in the tree: an empty path gives "|", and a path of "a" gives "||a".
  node->name = path.empty() ? std::string("|") : "||" + path;
  NODE* made = node.get();
  m_nodes.insert(key, std::move(node));
  if (path.empty() && m_root_iname != nullptr) {
    // The root must not become its own child, as subtree_in_order would then push it again without
    // end. With no root node there is nothing to link to here, and linking is left to the caller.
    if (NODE* root = find(m_root_iname); root != nullptr && key != m_root_iname) root->children.insert(key);
  }
  return made;
}

// Remembers the root that finalize_counts starts from and gives it a node named by its plain path.
// An existing root node is kept with its counts, so calling this again for the same root loses
// nothing.
void CUT_HIERARCHY_RESOURCE_MANAGER::initialize(HDB_NAMESPACE& name_space) {
  m_root_iname = name_space.get_rooted_at();
  if (m_root_iname != nullptr && find(m_root_iname) == nullptr) {
    auto node = std::make_unique<NODE>();
    node->name = m_root_iname->get_hierarchy_path();
    m_nodes.insert(m_root_iname, std::move(node));
  }
}

// Looks up exactly the name given, whatever the keying mode, and creates nothing. When counts are
// keyed by parent, the caller must pass the parent to find them.
const CUT_HIERARCHY_RESOURCE_MANAGER::NODE* CUT_HIERARCHY_RESOURCE_MANAGER::locate_node(
    const HDB_INSTANCE_NAME* iname) const {
  if (iname == nullptr || m_nodes.empty()) return nullptr;
  return find(iname);
}

// Finds the node to charge for an instance, creating it together with its missing ancestors so
// that its counts can reach the root. Null comes back for a null name, and also for an instance
// without a parent when counts are keyed by parent. The callers here assert on that result.
CUT_HIERARCHY_RESOURCE_MANAGER::NODE* CUT_HIERARCHY_RESOURCE_MANAGER::locate_or_create_node(
    const HDB_INSTANCE_NAME* iname) {
  if (iname == nullptr) return nullptr;
  const HDB_INSTANCE_NAME* key = m_key_by_given_name ? iname : iname->get_parent();
  if (key == nullptr) return nullptr;
  if (NODE* node = find(key)) return node;
  NODE* node = create(key);
  // Link the new node and every ancestor without a node, up to the first one that has one.
  const HDB_INSTANCE_NAME* cur = key;
  // Example: only the root has a node and the key is c, under b, under a. The loop creates b with
  // child c, creates a with child b, then finds the root, adds a to its children and stops.
  // Ancestors above a known node need no work, as they were linked when that node was made.
  for (const HDB_INSTANCE_NAME* anc = cur->get_parent(); anc != nullptr; anc = anc->get_parent()) {
    if (NODE* known = find(anc)) {
      known->children.insert(cur);
      break;
    }
    create(anc)->children.insert(cur);
    cur = anc;
  }
  return node;
}

void CUT_HIERARCHY_RESOURCE_MANAGER::update_hierarchy_node_with_a_specific_count(
    const HDB_INSTANCE_NAME* iname, const int& type, const float& value) {
  check_type(type);
  // A zero returns before the lookup, so it creates no empty node in the tree and is accepted even
  // for a name that has no node to charge.
  if (value == 0.0f) return;
  NODE* node = locate_or_create_node(iname);
  CUT_UC_ASSERT_TEXT(node != nullptr, "node != NULL");
  node->self_counts.at(type) += value;
}

// Merges a whole record through combine, so the node keeps the larger depth and the sum of the
// other types. Unlike the single-count update, a record of zeros still creates the node.
void CUT_HIERARCHY_RESOURCE_MANAGER::update_hierarchy_resource_with_global_counts(
    const HDB_INSTANCE_NAME* iname, const CUT_RESOURCE_USAGE& usage) {
  NODE* node = locate_or_create_node(iname);
  CUT_UC_ASSERT_TEXT(node != nullptr, "node != NULL");
  CUT_RESOURCE_USAGE::combine(node->self_counts, usage);
}

void CUT_HIERARCHY_RESOURCE_MANAGER::update_hierarchy_resource_with_specific_counts(
    const HDB_INSTANCE_NAME* iname, const std::vector<std::pair<int, float>>& counts) {
  NODE* node = locate_or_create_node(iname);
  CUT_UC_ASSERT_TEXT(node != nullptr, "node != NULL");
  // Pairs with the same type accumulate. An empty list changes no counts, although the node has
  // been created by now.
  for (const auto& [type, value] : counts) node->self_counts.at(type) += value;
}

// Lists the nodes at and below a name, each parent ahead of its descendants. The passes over the
// tree use it, and collect_cumulative_counts depends on this order.
std::vector<CUT_HIERARCHY_RESOURCE_MANAGER::NODE*> CUT_HIERARCHY_RESOURCE_MANAGER::subtree_in_order(
    const HDB_INSTANCE_NAME* subtree_root) const {
  // An explicit stack: a deep hierarchy costs no call depth.
  std::vector<NODE*> order;
  std::vector<const HDB_INSTANCE_NAME*> stack{subtree_root};
  while (!stack.empty()) {
    const HDB_INSTANCE_NAME* name = stack.back();
    stack.pop_back();
    NODE* node = find(name);
    // A name without a node is skipped along with anything below it, so an unknown subtree root
    // gives an empty list.
    if (node == nullptr) continue;
    order.push_back(node);
    // The stack returns the last name pushed first, so pushing in reverse visits the children in
    // their set order.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(*it);
  }
  return order;
}

// Folds the smeared memory ALMs into the memory ALMs of each node. The result overwrites one of
// its own inputs, so a second run would add the smeared part again: 2 smeared and 3 for memory
// give 5, then 7.
void CUT_HIERARCHY_RESOURCE_MANAGER::compute_lutram_counts(const HDB_INSTANCE_NAME* subtree_root) {
  for (NODE* node : subtree_in_order(subtree_root)) {
    CUT_RESOURCE_USAGE& c = node->self_counts;
    const float x =
        c.get(CUT_RESOURCE_USAGE::CUT_ALMS_MEM_SMEARED) + c.get(CUT_RESOURCE_USAGE::CUT_ALMS_FOR_MEMORY);
    if (x != 0.0f) c.at(CUT_RESOURCE_USAGE::CUT_ALMS_FOR_MEMORY) = x;
  }
}

// This also updates its own input, so it must run once for a set of counts. With 3 virtual pins
// and 1 ALM already unavailable, the result is 2.5.
void CUT_HIERARCHY_RESOURCE_MANAGER::compute_unavailable_counts(const HDB_INSTANCE_NAME* subtree_root) {
  // Each virtual pin makes half an ALM unavailable.
  for (NODE* node : subtree_in_order(subtree_root)) {
    CUT_RESOURCE_USAGE& c = node->self_counts;
    const float x =
        0.5f * c.get(CUT_RESOURCE_USAGE::CUT_VIRTUAL_PINS) + c.get(CUT_RESOURCE_USAGE::CUT_ALMS_UNAVAILABLE);
    if (x != 0.0f) c.at(CUT_RESOURCE_USAGE::CUT_ALMS_UNAVAILABLE) = x;
  }
}

// Rebuilds the cumulative counts of each node in the subtree from its own counts and the finished
// totals of its children. The reference returned belongs to the subtree's top node and lasts only
// as long as that node does.
const CUT_RESOURCE_USAGE& CUT_HIERARCHY_RESOURCE_MANAGER::collect_cumulative_counts(
    const HDB_INSTANCE_NAME* subtree_root) {
  const std::vector<NODE*> order = subtree_in_order(subtree_root);
  // Children follow their parent in the order, so the reverse order finishes every child first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    NODE* node = *it;
    // Clearing first lets the totals be collected again after counts change, without adding to the
    // old totals.
    node->cumulative_counts.clear();
    CUT_RESOURCE_USAGE::combine(node->cumulative_counts, node->self_counts);
    for (const HDB_INSTANCE_NAME* child : node->children) {
      if (const NODE* c = find(child))
        CUT_RESOURCE_USAGE::combine(node->cumulative_counts, c->cumulative_counts);
    }
  }
  // Static, so that the reference returned for a subtree without nodes outlives the call.
  static const CUT_RESOURCE_USAGE k_none;
  return order.empty() ? k_none : order.front()->cumulative_counts;
}

namespace {
// Adds what lies between the final and post-greedy ALMs to the recoverable count and holds the
// result at zero or above. Final 10, post-greedy 8 and recoverable 1 give 3; final 5 with the same
// other values gives -2, stored as 0.
void recoverable(CUT_RESOURCE_USAGE& c) {
  const float x = c.get(CUT_RESOURCE_USAGE::CUT_ALMS_FINAL) -
                  c.get(CUT_RESOURCE_USAGE::CUT_ALMS_POST_GREEDY) +
                  c.get(CUT_RESOURCE_USAGE::CUT_ALMS_RECOVERABLE);
  c.at(CUT_RESOURCE_USAGE::CUT_ALMS_RECOVERABLE) = std::max(x, 0.0f);
}

// Memory ALMs join the final count first, so the needed figure includes them. Final 10, memory 4,
// recoverable 3 and unavailable 1 make the final count 14 and the needed count 12. As the final
// count is changed in place, this must run once per record, after recoverable().
void alms_needed(CUT_RESOURCE_USAGE& c) {
  c.at(CUT_RESOURCE_USAGE::CUT_ALMS_FINAL) += c.get(CUT_RESOURCE_USAGE::CUT_ALMS_FOR_MEMORY);
  const float x = c.get(CUT_RESOURCE_USAGE::CUT_ALMS_FINAL) -
                  c.get(CUT_RESOURCE_USAGE::CUT_ALMS_RECOVERABLE) +
                  c.get(CUT_RESOURCE_USAGE::CUT_ALMS_UNAVAILABLE);
  if (x != 0.0f) c.at(CUT_RESOURCE_USAGE::CUT_ALMS_NEEDED) = x;
}
}  // namespace

// The cumulative record is worked out from its own sums and not from the children's results,
// because the floor at zero would distort a total. Two children that come to 3 and -2 show 3 and
// 0, but give their parent 1 and not 3.
void CUT_HIERARCHY_RESOURCE_MANAGER::compute_recoverable_counts(const HDB_INSTANCE_NAME* subtree_root) {
  for (NODE* node : subtree_in_order(subtree_root)) {
    recoverable(node->self_counts);
    recoverable(node->cumulative_counts);
  }
}

// Treats own and cumulative counts separately, and relies on both already holding their final
// recoverable figures.
void CUT_HIERARCHY_RESOURCE_MANAGER::compute_alms_needed(const HDB_INSTANCE_NAME* subtree_root) {
  for (NODE* node : subtree_in_order(subtree_root)) {
    alms_needed(node->self_counts);
    alms_needed(node->cumulative_counts);
  }
}

// Turns the collected counts into the figures to report. It needs a root from initialize and
// should run once, after the last count is added, because several steps overwrite their own
// inputs.
void CUT_HIERARCHY_RESOURCE_MANAGER::finalize_counts() {
  CUT_UC_ASSERT(m_root_iname != nullptr);
  // Recoverable ALMs come from the final ALMs before memory ALMs join them; cumulative figures are
  // summed after the LUTRAM and unavailable adjustments and the derived types recomputed from them.
  compute_lutram_counts(m_root_iname);
  compute_unavailable_counts(m_root_iname);
  collect_cumulative_counts(m_root_iname);
  compute_recoverable_counts(m_root_iname);
  compute_alms_needed(m_root_iname);
}

// ---- which types the tables show for a family

namespace {

void show(int type, bool on) {
  cut_rpt_set_resource_type_enabled(type, on);
}

// The column rules that follow from the device's elements.
void apply_device_rules(const DEV_DEVICE& device, bool placed, bool alm_columns, bool classic) {
  using U = CUT_RESOURCE_USAGE;
  const DEV_BASIC_INFO* basic = device.get_basic_info();
  // Without basic information no element can be tested, so the flags stay as the caller left them.
  if (basic == nullptr) return;
  auto has = [&](DEV_ELEMENT_ENUM e) { return basic->get_element_by_enum(e) != nullptr; };
  // Die information decides several columns below: some need it, and others switch between the
  // classic and the newer set only when it is present.
  const bool die = device.get_die_info() != nullptr;
  if (has(DEV_ELEMENT_LE_COMB)) {
    for (int t : {U::CUT_LCELLS, U::CUT_LC_REGS, U::CUT_LUT_ONLY_LCS, U::CUT_REG_ONLY_LCS, U::CUT_LUT_REG_LCS,
                  U::CUT_CARRY_CHAIN_LCS}) {
      show(t, true);
    }
  }
  // Any one of these memory elements replaces the plain memory bits column with the block memory
  // bits column, so the two are not both left on by this rule.
  if (has(DEV_ELEMENT_M512) || has(DEV_ELEMENT_MEDIUM_EAB) || has(DEV_ELEMENT_LARGE_EAB)) {
    show(U::CUT_BLOCK_MEMORY_BITS, true);
    show(U::CUT_MEMORY_BITS, false);
  }
  if (has(DEV_ELEMENT_M512) && die && placed) show(U::CUT_M512S, true);
  if (has(DEV_ELEMENT_MEDIUM_EAB) && die) show(U::CUT_M20KS, true);
  if (has(DEV_ELEMENT_LARGE_EAB) && die && placed) show(U::CUT_MRAMS, true);
  if (has(DEV_ELEMENT_DSP_BLOCK) || has(DEV_ELEMENT_FP_MAC) || has(DEV_ELEMENT_DSP_BLOCK_B)) {
    // A placed design shows needed, final and recoverable DSP blocks; an unplaced one has the
    // single DSP block count. The set not chosen is left as it was, not switched off.
    if (placed) {
      for (int t : {U::CUT_DSP_BLOCKS_NEEDED, U::CUT_DSP_BLOCKS_FINAL, U::CUT_DSP_BLOCKS_RECOVERABLE})
        show(t, true);
    } else {
      show(U::CUT_DSP_BLOCKS, true);
    }
  }
  if (has(DEV_ELEMENT_MACROCELL)) show(U::CUT_MACROCELLS, true);
  if (has(DEV_ELEMENT_DKCELL)) {
    show(U::CUT_DKCELLS, true);
    if (die) show(U::CUT_DKCELLS_RESERVED, true);
  }
  // Without die information the counted column is shown regardless of the classic switch. With it,
  // only the classic report shows the column.
  if (has(DEV_ELEMENT_LCELL)) show(U::CUT_COMB_ALUTS_COUNTED, die ? classic : true);
  // Either element triggers the same settings, so a device with both just applies them twice. With
  // die information, classic shows the counted registers, and otherwise the dedicated logic and
  // I/O registers appear in their place.
  for (DEV_ELEMENT_ENUM e : {DEV_ELEMENT_ALM, DEV_ELEMENT_ALM_HALF}) {
    if (!has(e)) continue;
    show(U::CUT_DEDICATED_LOGIC_REGS_COUNTED, die ? classic : true);
    show(U::CUT_DEDICATED_LOGIC_REGS, die ? !classic : false);
    show(U::CUT_IO_REGS, die ? !classic : false);
  }
  if (has(DEV_ELEMENT_UFM)) show(U::CUT_UFM_BLOCKS, true);
  if (has(DEV_ELEMENT_CMU_FPLL)) show(U::CUT_ADCS, true);
  if (has(DEV_ELEMENT_IOPLL)) show(U::CUT_IOPLLS, true);
  if (has(DEV_ELEMENT_XCVR_PLL)) show(U::CUT_FPLLS, true);
  if (has(DEV_ELEMENT_HSSI_RX)) show(U::CUT_HSSI_RX_PCS, true);
  if (has(DEV_ELEMENT_HSSI_RX_CHANNEL)) show(U::CUT_HSSI_RX_PMA, true);
  if (has(DEV_ELEMENT_HSSI_TX)) show(U::CUT_HSSI_TX_PCS, true);
  if (has(DEV_ELEMENT_HSSI_TX_CHANNEL)) show(U::CUT_HSSI_TX_PMA, true);
  if (die) {
    // The ALM breakdown and the single ALM column exclude each other. In the second branch, the
    // classic switch picks between ALUTs and combinational ALUTs. These lines come last, so their
    // settings win over earlier ones for the same type.
    if (alm_columns) {
      show(U::CUT_ALMS, false);
      for (int t : {U::CUT_ALMS_FINAL, U::CUT_ALMS_NEEDED, U::CUT_ALMS_FOR_MEMORY, U::CUT_ALMS_RECOVERABLE,
                    U::CUT_ALMS_UNAVAILABLE, U::CUT_COMB_ALUTS}) {
        show(t, true);
      }
    } else {
      show(U::CUT_ALUTS, classic);
      show(U::CUT_COMB_ALUTS, !classic);
      show(U::CUT_ALMS, true);
    }
  }
}

}  // namespace

// Sets the shared column flags for a family, general rules first and device rules after them.
// Types that no rule touches keep the state left by earlier calls.
void CUT_RPT_UTILITY::enable_entity_cells_for_family(DEV_FAMILY_ENUM family, bool placed, bool alm_columns,
                                                     bool count_pins, bool allow_max_depth) {
  using U = CUT_RESOURCE_USAGE;
  // Exactly one of these two columns is on: pins when they are counted, boundary ports otherwise.
  show(U::CUT_PINS, count_pins);
  show(U::CUT_BOUNDARY_PORTS, !count_pins);
  // Depth is only ever switched on here. When the condition fails, its flag keeps its previous
  // value.
  if (allow_max_depth && cfg_is_on("cut_dump_max_lut_depth_per_entity", true).value())
    show(U::CUT_MAX_DEPTH, true);
  for (int t : {U::CUT_PACKED_LCS, U::CUT_6_INPUTS, U::CUT_7_INPUTS, U::CUT_UNAVAILABLE_LUT_REG_ALUTS,
                U::CUT_PACKED_M4KS}) {
    show(t, false);
  }
  const DEV_FAMILY_MANAGER families;
  // Support and traits are looked up for the base family, while the typical device is chosen for
  // the family as given.
  const DEV_FAMILY_ENUM base = families.get_base_family_enum(family);
  if (families.has_new_ddb_support(base)) {
    const bool classic = cfg_is_on("cut_show_classic_ale_rpt").value();
    const cut_rpt_entity::TYPICAL_DEVICE_FOR_CALL device(family);
    // With no typical device the element rules are skipped, but the settings above and the virtual
    // pin setting below still apply.
    if (device.get() != nullptr) apply_device_rules(*device.get(), placed, alm_columns, classic);
  }
  show(U::CUT_VIRTUAL_PINS, families.test_trait_of(base, DEV_FAMILY_TRAIT_HAS_VIRTUAL_PINS));
}

// ---- ALM and MLAB collectors

namespace {
constexpr int k_half_positions = 3;  // positions 0..2 the top half, 3..5 the bottom half

// Classes of LUTs that fill both halves of an ALM (7/8, 6 and 5 inputs, and arithmetic ones).
bool fills_both_halves(int lut_class) {
  return lut_class == 1 || lut_class == 2 || lut_class == 3 || lut_class == 5 || lut_class == 7;
}
}  // namespace

// Translates an atom's placement into an ALM key, a position and a LUT class, then records it. An
// atom that yields no ALE key is left out of the count.
void CUT_ALM_COLLECTOR::add_atom_fragment(const CDB_ATOM_NODE* atom, const CUT_RPT_ATOM_LOCATIONS& locations,
                                          const CUT_RPT_ALE_UTIL& ale_util, const HDB_INSTANCE_NAME* name) {
  uint64_t key = 0;
  int sub_location = 0;
  if (!ale_util.get_ale_key_from_atom_locations(atom, &locations, key, sub_location)) return;
  int position = 0;
  int lut_class = 0;
  ale_util.get_fragment_position_and_lut_type(atom, sub_location, position, lut_class);
  add_fragment(static_cast<int64_t>(key), position, name, lut_class);
}

namespace {
using FRAGMENTS = decltype(CUT_ALM_COLLECTOR::ALM_RECORD::fragments);

// The fragment at `position`, put there when the position is free; whether it was put there.
std::pair<CUT_ALM_COLLECTOR::FRAGMENT*, bool> try_place(FRAGMENTS& fragments, int position,
                                                        const CUT_ALM_COLLECTOR::FRAGMENT& fragment) {
  // Entries are kept sorted by position, so the search finds either the occupant or the point
  // where a new entry keeps the order.
  auto at = std::lower_bound(fragments.begin(), fragments.end(), position,
                             [](const auto& entry, int p) { return entry.first < p; });
  // An occupied position is not changed; the caller gets the occupant and decides whether to
  // overwrite it. The pointer leads into the container, so use it before the next insertion.
  if (at != fragments.end() && at->first == position) return {&at->second, false};
  at = fragments.insert(at, {position, fragment});
  return {&at->second, true};
}
}  // namespace

CUT_ALM_COLLECTOR::ALM_RECORD& CUT_ALM_COLLECTOR::find_or_add_record(int64_t key) {
  // Fragments of one ALM often arrive together, and a repeated key then skips the index lookup.
  if (m_last != nullptr && m_last->key == key) return *m_last;
  // The index maps a key to a record number. A new key takes the current count as its number, so
  // the count may only go up after this insertion.
  const auto [entry, first] = m_index.insert(key, m_record_count);
  if (first) {
    // Default-initialised: a record's constructor sets what it needs, and nothing clears the rest.
    if (m_record_count % k_block_records == 0) m_blocks.emplace_back(new ALM_RECORD[k_block_records]);
    record(m_record_count++).key = key;
  }
  m_last = &record(entry->second);
  return *m_last;
}

// Places a fragment at its own position and, for some LUT classes, a copy in a mirror place so
// that the record shows both halves as used. A class 1 LUT at position 0 of an empty ALM fills 0
// and 3, and the ALM counts as whole. A class outside these groups takes only its own position,
// and only if that is free.
void CUT_ALM_COLLECTOR::add_fragment(const int64_t& key, const int& position, const HDB_INSTANCE_NAME* name,
                                     const int& lut_class) {
  FRAGMENTS& fragments = find_or_add_record(key).fragments;
  const FRAGMENT fragment{name, lut_class, 0};
  try_place(fragments, position, fragment);
  // Position 0 is mirrored to 3, the first place of the bottom half. Any other position is
  // mirrored to 0.
  const int mirror = position == 0 ? k_half_positions : 0;
  // Class 0 takes the mirror place only when it is free, and displaces nothing when it is not.
  if (lut_class == 0) {
    const auto [placed, inserted] = try_place(fragments, mirror, fragment);
    if (inserted) placed->is_mirror = 1;
  } else if (fills_both_halves(lut_class)) {
    const auto [placed, inserted] = try_place(fragments, mirror, fragment);
    if (inserted) {
      placed->is_mirror = 1;
    } else {
      // Both places are taken: the LUT takes its own position over what held it.
      *try_place(fragments, position, fragment).first = fragment;
    }
  }
}

// True when the fragments lie in just one half: position 4 alone gives true, 0 and 3 give false. A
// record needs at least one fragment at positions 0 to 5, otherwise the assertion fails.
bool CUT_ALM_COLLECTOR::ALM_RECORD::uses_one_half() const {
  bool using_top = false;
  bool using_bottom = false;
  for (const auto& [position, fragment] : fragments) {
    if (position >= 0 && position < k_half_positions) using_top = true;
    if (position >= k_half_positions && position < 2 * k_half_positions) using_bottom = true;
  }
  if (!using_top) CUT_UC_ASSERT_TEXT(using_bottom, "using_bottom");
  return using_top != using_bottom;
}

// Counts a record in one half as 0.5 and one in both as 1, so three records of which one is half
// used give 2.5.
float CUT_ALM_COLLECTOR::get_alm_count() const {
  float count = 0.0f;
  for_each_record([&](const ALM_RECORD& record) { count += record.uses_one_half() ? 0.5f : 1.0f; });
  return count;
}

// Sorting by key makes the order independent of the order in which fragments arrived, so float
// shares are added in the same sequence each time. The pointers refer to records the collector
// still owns.
std::vector<const CUT_ALM_COLLECTOR::ALM_RECORD*> CUT_ALM_COLLECTOR::get_records_by_key() const {
  std::vector<const ALM_RECORD*> out;
  out.reserve(m_record_count);
  for_each_record([&](const ALM_RECORD& record) { out.push_back(&record); });
  std::sort(out.begin(), out.end(), [](const ALM_RECORD* a, const ALM_RECORD* b) { return a->key < b->key; });
  return out;
}

// Splits each ALM evenly among its fragments and charges the shares to their instances. The shares
// of a record add up to what get_alm_count gives for it. A LUT with a mirror copy receives two
// shares.
void CUT_ALM_COLLECTOR::distribute_to_hierarchy(CUT_HIERARCHY_RESOURCE_MANAGER& manager,
                                                const int& type) const {
  // An ALE of 2 fragments (a device file may give them) is one half of an ALM: its records count
  // as halves, like those of the other shapes that use one half.
  const int ale_fragments = CUT_RPT_ALE_UTIL(true).get_ale_arch_info().fragments_per_ale;
  // With 2 fragments per ALE the limit becomes 4, since the count of a record in one half is
  // doubled before it is compared.
  const int max_frags_per_ale = ale_fragments == 2 ? 4 : ale_fragments;
  for (const ALM_RECORD* record : get_records_by_key()) {
    int alm_frag_count = static_cast<int>(record->fragments.size());
    // Doubling the divisor makes the shares sum to half an ALM: 2 fragments in one half count as 4
    // and get 0.25 each, while 2 fragments across both halves get 0.5 each.
    if (record->uses_one_half()) alm_frag_count *= 2;
    CUT_UC_ASSERT_TEXT(alm_frag_count <= max_frags_per_ale, "alm_frag_count<=max_frags_per_ale");
    const float share = 1.0f / static_cast<float>(alm_frag_count);
    for (const auto& [position, fragment] : record->fragments) {
      CUT_HIERARCHY_RESOURCE_MANAGER::NODE* node = manager.locate_or_create_node(fragment.name);
      CUT_UC_ASSERT_TEXT(node != nullptr, "node != NULL");
      if (share != 0.0f) node->self_counts.at(type) += share;
    }
  }
}

CUT_MLAB_COLLECTOR::~CUT_MLAB_COLLECTOR() {
  for (const auto& [key, record] : m_records)
    CUT_UC_ASSERT_TEXT(record != nullptr, "del_iter->second != NULL");
}

// Gathers LUTRAM weights per MLAB and per instance name. The map lookup leaves an empty slot for a
// new key, which is filled at once, and repeated calls for the same name add up.
void CUT_MLAB_COLLECTOR::add_lutram(const int64_t& key, const HDB_INSTANCE_NAME* name, const float& weight) {
  std::unique_ptr<MLAB_RECORD>& slot = m_records[key];
  if (slot == nullptr) {
    slot = std::make_unique<MLAB_RECORD>();
    slot->key = key;
  }
  MLAB_RECORD* curr_mlab = slot.get();
  CUT_UC_ASSERT_TEXT(curr_mlab != nullptr, "curr_mlab != NULL");
  const auto [it, inserted] = curr_mlab->weights.insert(name, weight);
  if (!inserted) it->second += weight;
}

CUT_HIERARCHY_RESOURCE_MANAGER::NODE* CUT_MLAB_COLLECTOR::node_of(CUT_HIERARCHY_RESOURCE_MANAGER& manager,
                                                                  const HDB_INSTANCE_NAME* name) {
  return manager.locate_or_create_node(name);
}

// Charges the unused room of one MLAB to the instances using it, in proportion to their weights.
// With capacity 10 and weights 2 and 6, the 2 empty places are split into 0.5 and 1.5. The weights
// themselves are not added here.
void CUT_MLAB_COLLECTOR::MLAB_RECORD::distribute_to_hierarchy(CUT_HIERARCHY_RESOURCE_MANAGER& manager,
                                                              const int& type, const int& capacity) const {
  float lutram_count = 0.0f;
  for (const auto& [name, weight] : weights) lutram_count += weight;
  // An overfull MLAB has no empty room to share, so it is listed in the debug output and charges
  // nothing. The other MLABs are still distributed.
  if (lutram_count > static_cast<float>(capacity)) {
    cut_debug_line("%s", "Warning: Found MLAB with too many ALEs in it");
    cut_debug_line("\tlutram_count: %f, MAX ALEs: %d", static_cast<double>(lutram_count), capacity);
    cut_debug_line("%s", "Printing LUTRAMs in failing LAB:");
    for (const auto& [name, weight] : weights) {
      // The listing accepts a null name and prints it as empty text, whereas the sharing loop
      // below asserts that each name leads to a node.
      cut_debug_line("\t * LUTRAM: %s, Count: %lf", name != nullptr ? name->get_hierarchy_path().c_str() : "",
                     static_cast<double>(weight));
    }
    return;
  }
  const float empty = static_cast<float>(capacity) - lutram_count;
  // Weights that sum to nothing have no share to split the empty room by.
  if (empty == 0.0f || weights.empty() || lutram_count <= 0.0f) return;
  for (const auto& [name, weight] : weights) {
    CUT_HIERARCHY_RESOURCE_MANAGER::NODE* node = node_of(manager, name);
    CUT_UC_ASSERT_TEXT(node != nullptr, "node != NULL");
    const float share = weight / lutram_count * empty;
    if (share != 0.0f) node->self_counts.at(type) += share;
  }
}

void CUT_MLAB_COLLECTOR::distribute_to_hierarchy(CUT_HIERARCHY_RESOURCE_MANAGER& manager,
                                                 const int& type) const {
  // The capacity is the number of ALEs in a LAB, so weights passed to add_lutram must be in ALEs
  // as well.
  const int capacity = static_cast<int>(CUT_RPT_ALE_UTIL(true).get_ale_arch_info().ales_per_lab);
  for (const auto& [key, record] : m_records) record->distribute_to_hierarchy(manager, type, capacity);
}
