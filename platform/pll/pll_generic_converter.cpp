// The generic PLL converter: one solve of the device atom's configuration, then every keyed row.
#include "platform/pll/pll_generic_converter.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_device_settings.h"
#include "platform/pll/pll_legal_value_tables.h"
#include "platform/pll/pllc_pll.h"

namespace {

// A row's first legal value written to the atom; false when the atom refuses it.
bool write_first(const CGA_INTERFACE& cga, CDB_ATOM_NODE* atom, const PLL_LEGAL_KEY_ROW& row,
                 const std::vector<uint32_t>& uints, const std::vector<bool>& bools,
                 const std::vector<BIG_TIME>& times) {
  // An empty list counts as success and leaves the parameter alone, since the tables offer nothing
  // to write. With several legal values the first is taken, so a delay row, whose list starts at
  // 0, writes a zero delay.
  switch (row.kind) {
    case PLL_LEGAL_KIND::ENUM:
      return uints.empty() || cga.set_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(row.parameter),
                                                static_cast<int>(uints.front()));
    case PLL_LEGAL_KIND::INT:
      return uints.empty() || cga.set_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(row.parameter),
                                               static_cast<int>(uints.front()));
    case PLL_LEGAL_KIND::BOOL:
      return bools.empty() || cga.set_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(row.parameter), bools.front());
    case PLL_LEGAL_KIND::TIME:
      return times.empty() || cga.set_time_data(atom, static_cast<CGA_TIME_DATA_ENUM>(row.parameter), times.front());
  }
  // Reached only when the row's kind is none of the four enumerators.
  return false;
}

// Asks the attribute definitions whether the atom's type has the row's parameter under the row's
// kind. It writes nothing, which lets convert test every row before it changes the atom.
bool accepts(const CDB_ATOM_NODE* atom, const PLL_LEGAL_KEY_ROW& row) {
  platform::CGA_KIND kind = platform::CGA_KIND_TIME;
  switch (row.kind) {
    case PLL_LEGAL_KIND::ENUM: kind = platform::CGA_KIND_ENUM; break;
    case PLL_LEGAL_KIND::INT: kind = platform::CGA_KIND_INT; break;
    case PLL_LEGAL_KIND::BOOL: kind = platform::CGA_KIND_BOOL; break;
    case PLL_LEGAL_KIND::TIME: kind = platform::CGA_KIND_TIME; break;
  }
  return platform::cga_is_defined(atom->get_atom_type(), kind, row.parameter);
}

}  // namespace

std::shared_ptr<PLL_GENERIC_PLL_CONVERTER> PLL_GENERIC_PLL_CONVERTER::create(DEV_FAMILY_ENUM family,
                                                                             CDB_ATOM_TYPE type,
                                                                             DEV_SPEED_ENUM speed) {
  if (cdb_get_atom_basic_type(type) != CDB_ATOM_IOPLL_ENUM) return nullptr;
  const PLLC_PLL_MANAGER* manager = pll_device_tables();
  // Type 0 is the type that check and convert solve for, so a converter exists only when the
  // family's tables have it.
  if (manager == nullptr || manager->find_basic_info(dstr_get_user_string(family), 0) == nullptr) return nullptr;
  // The constructor is private, so std::make_shared could not call it; the object is made with new
  // inside this member.
  return std::shared_ptr<PLL_GENERIC_PLL_CONVERTER>(
      new PLL_GENERIC_PLL_CONVERTER(family, type, speed != 0 ? dstr_get_user_string(speed) : std::string()));
}

bool PLL_GENERIC_PLL_CONVERTER::check(const BIG_TIME& reference, const std::vector<BIG_TIME>& outputs,
                                      std::string* why) const {
  PLL_GENERIC_REQUEST request;
  request.pll_type = 0;
  request.reference = reference;
  request.outputs = outputs;
  // The solution is discarded; the caller learns only whether one exists and, through why, the
  // reason if not.
  PLL_GENERIC_SOLUTION solution;
  return pll_solve_generic_configuration(m_family, m_speed, request, &solution, why);
}

bool PLL_GENERIC_PLL_CONVERTER::convert(const CDB_ATOM_NODE* generic, CDB_ATOM_NODE* device, std::string* why) const {
  auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  const CGA_INTERFACE* cga = cga_current_interface();
  if (cga == nullptr) return fail("no attribute interface is selected");
  if (device == nullptr || device->get_atom_type() != m_type) return fail("the device atom is not of the converter's type");
  PLL_GENERIC_REQUEST request;
  if (!pll_request_of_atom(device, &request)) return fail("the device atom has no PLL configuration");
  // The device atom's own reference wins. The generic atom is asked only when the device atom has
  // no usable one, and if that read fails too, the solve reports the missing reference.
  if (!request.reference.is_valid() && generic != nullptr) {
    BIG_TIME reference;
    if (cga->get_time_data(generic, CGA_TIME_REFCLK_FREQUENCY, &reference)) request.reference = reference;
  }
  PLL_GENERIC_SOLUTION solution;
  if (!pll_solve_generic_configuration(m_family, m_speed, request, &solution, why)) return false;
  // Every value first, then the writes: a refused parameter leaves the atom as it was.
  struct ANSWER {
    // Points into the static row table of pll_legal_key_rows, which lives as long as the process,
    // so the pointer stays good while the answers are collected.
    const PLL_LEGAL_KEY_ROW* row;
    std::vector<uint32_t> uints;
    std::vector<bool> bools;
    std::vector<BIG_TIME> times;
  };
  std::vector<ANSWER> answers;
  for (const PLL_LEGAL_KEY_ROW& row : pll_legal_key_rows()) {
    if (row.group != PLL_LEGAL_GROUP::IOPLL) continue;
    ANSWER a{&row, {}, {}, {}};
    // Uses the one solution for every row, so all parameters written belong to the same counter
    // settings. A true result may still come with empty lists, which write_first skips.
    if (!pll_legal_values_of_row(row, &solution, m_family, &a.uints, &a.bools, &a.times)) {
      return fail(std::string("no legal value of ") + row.key);
    }
    if (!accepts(device, row)) return fail(std::string("the device atom has no parameter for ") + row.key);
    answers.push_back(std::move(a));
  }
  // The VCO frequency is not one of the collected answers, so its parameter needs its own check
  // before the first write.
  if (!platform::cga_is_defined(device->get_atom_type(), platform::CGA_KIND_TIME, CGA_TIME_VCO_FREQUENCY)) return fail("the device atom has no VCO frequency");
  bool written = cga->set_time_data(device, CGA_TIME_VCO_FREQUENCY, solution.vco_mhz);
  // write_first stands to the left of && so that it runs for each answer; the other way round, one
  // refusal would skip all later rows.
  for (const ANSWER& a : answers) written = write_first(*cga, device, *a.row, a.uints, a.bools, a.times) && written;
  return written || fail("the device atom refused a value");
}
