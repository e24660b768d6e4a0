// The constraint store of an atom netlist: an ordered list of constraints, each with a kind, an
// optional text and integer, named parameters and named groups of targets (atoms, their terms,
// clocks, or gate-netlist objects).
#pragma once

// Overview
//   CDB_CONSTRAINTS_T& store = CDB_CONSTRAINTS_MGR::ensure(netlist);
//   CDB_CONSTRAINT_RECORD r;
//   r.kind = KSYM::use(KSYM::use_namespace("CDB_CONSTRAINT_KIND"), "max_delay");
//   r.parameters["value"] = CDB_CONSTRAINT_VALUE{0.5};
//   r.target_groups.push_back({"from", {{atom, CDB_TARGET_ORIGINAL_ATOM}}});
//   CDB_CONSTRAINT_T id = store.add(std::move(r));
//   for (CDB_CONSTRAINT_T c : CDB_CONSTRAINTS_MGR::get(netlist)->constraints()) store.record(c) ...
//
//   The store belongs to the netlist and dies with it; targets are pointers the store does not own
//   (clocks are owned by the store itself). record() of an id without record throws
//   std::out_of_range: an edit may drop a record while its id stays listed (erase_record).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/symbols/ksym.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_SGATE_NODE;
class CDB_SGATE_ITERM;
class CDB_SGATE_OTERM;

// A clock named by a constraint.
class CDB_CONSTRAINTS_CLK {
 public:
  explicit CDB_CONSTRAINTS_CLK(std::string name) : m_name(std::move(name)) {}
  const std::string& get_name() const { return m_name; }

 private:
  std::string m_name;
};

// What a target was when the constraint was made (kept, not interpreted here).
enum CDB_TARGET_ORIGINAL_TYPE : int {
  CDB_TARGET_ORIGINAL_ATOM = 0,
  CDB_TARGET_ORIGINAL_PIN = 1,
  CDB_TARGET_ORIGINAL_NET = 2,
  CDB_TARGET_ORIGINAL_CLOCK = 3,
};

using CDB_CONSTRAINT_TARGET =
    std::variant<const CDB_SGATE_NODE*, const CDB_SGATE_ITERM*, const CDB_SGATE_OTERM*, const CDB_ATOM_NODE*,
                 const CDB_ATOM_ITERM*, const CDB_ATOM_OTERM*, const CDB_CONSTRAINTS_CLK*>;

struct CDB_CONSTRAINT_TARGET_ENTRY {
  CDB_CONSTRAINT_TARGET target;
  CDB_TARGET_ORIGINAL_TYPE original = CDB_TARGET_ORIGINAL_ATOM;
};

using CDB_CONSTRAINT_VALUE = std::variant<std::string, int, double, bool>;

struct CDB_CONSTRAINT_RECORD {
  KSYM kind;
  std::optional<std::string> text;
  std::optional<int> number;
  std::map<std::string, std::optional<CDB_CONSTRAINT_VALUE>> parameters;  // ordered by name
  std::vector<std::pair<std::string, std::vector<CDB_CONSTRAINT_TARGET_ENTRY>>> target_groups;
};

using CDB_CONSTRAINT_T = unsigned;

class CDB_CONSTRAINTS_T {
 public:
  // Appends a record; its id is the next free one.
  CDB_CONSTRAINT_T add(CDB_CONSTRAINT_RECORD record);
  // The listed ids, in order of addition.
  const std::vector<CDB_CONSTRAINT_T>& constraints() const { return m_ids; }
  // Throws std::out_of_range for an id without record.
  const CDB_CONSTRAINT_RECORD& record(CDB_CONSTRAINT_T id) const { return m_records.at(id); }
  // Drops the record of an id; the id stays listed.
  void erase_record(CDB_CONSTRAINT_T id) { m_records.erase(id); }
  // A clock owned by the store, made on first use of its name.
  const CDB_CONSTRAINTS_CLK* clock(const std::string& name);

 private:
  std::vector<CDB_CONSTRAINT_T> m_ids;
  std::map<CDB_CONSTRAINT_T, CDB_CONSTRAINT_RECORD> m_records;
  std::map<std::string, std::unique_ptr<CDB_CONSTRAINTS_CLK>> m_clocks;
};

class CDB_CONSTRAINTS_MGR {
 public:
  // The netlist's store, or null when it has none.
  static CDB_CONSTRAINTS_T* get(const CDB_ATOM_NETLIST* netlist);
  // The netlist's store, made empty when missing.
  static CDB_CONSTRAINTS_T& ensure(CDB_ATOM_NETLIST* netlist);
};
