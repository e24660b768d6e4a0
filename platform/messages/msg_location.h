// Message locations: where in the design a message points. A message holds its locations in order,
// each with its own copy of a location schema; the generic schema gathers design-object nodes.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The source identifier of a location schema: the text a reader of the message sees for it.
class MSG_IDENTIFIER {
 public:
  explicit MSG_IDENTIFIER(std::string text) : m_text(std::move(text)) {}
  const std::string& get_string() const { return m_text; }

 private:
  std::string m_text;
};

class MSG_GEN_LOCATION_SCHEMA;

// Location types; the generic schema is type 10.
enum MSG_LOCATION_TYPE : int {
  MSG_LOCATION_TEXT = 1,
  MSG_LOCATION_ASE = 3,
  MSG_LOCATION_GENERIC = 10,
};

class MSG_LOCATION_SCHEMA {
 public:
  virtual ~MSG_LOCATION_SCHEMA() = default;
  virtual int get_location_type() const = 0;
  virtual MSG_IDENTIFIER get_unmodified_source() const = 0;
  virtual std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const = 0;
  virtual MSG_GEN_LOCATION_SCHEMA* cast_to_gen() { return nullptr; }
  virtual const MSG_GEN_LOCATION_SCHEMA* cast_to_gen() const { return nullptr; }
};

// A source-text location: file, line and column.
class MSG_TEXT_LOCATION_SCHEMA : public MSG_LOCATION_SCHEMA {
 public:
  MSG_TEXT_LOCATION_SCHEMA(const std::string& file, int line, int column)
      : m_file(file), m_line(line), m_column(column) {}
  int get_location_type() const override { return MSG_LOCATION_TEXT; }
  MSG_IDENTIFIER get_unmodified_source() const override;
  std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const override;
  const std::string& file() const { return m_file; }
  int line() const { return m_line; }
  int column() const { return m_column; }

 private:
  std::string m_file;
  int m_line;
  int m_column;
};

// Instance names for the assignment editor: (name, instance-name id) pairs.
class MSG_ASE_LOCATION_SCHEMA : public MSG_LOCATION_SCHEMA {
 public:
  explicit MSG_ASE_LOCATION_SCHEMA(int kind) : m_kind(kind) {}
  void add_iname(const std::string& name, unsigned id) { m_names.emplace_back(name, id); }
  int get_location_type() const override { return MSG_LOCATION_ASE; }
  MSG_IDENTIFIER get_unmodified_source() const override;
  std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const override;
  int kind() const { return m_kind; }
  const std::vector<std::pair<std::string, unsigned>>& names() const { return m_names; }

 private:
  int m_kind;
  std::vector<std::pair<std::string, unsigned>> m_names;
};

class MSG_GEN_LOC_OBJ {
 public:
  virtual ~MSG_GEN_LOC_OBJ() = default;
  virtual std::unique_ptr<MSG_GEN_LOC_OBJ> clone() const = 0;
  virtual std::string to_string() const = 0;
};

// A design object of the generic schema: its id and a second numeric attribute.
class MSG_GEN_LOC_NODE : public MSG_GEN_LOC_OBJ {
 public:
  MSG_GEN_LOC_NODE(unsigned id, unsigned attribute) : m_id(id), m_attribute(attribute) {}
  std::unique_ptr<MSG_GEN_LOC_OBJ> clone() const override;
  std::string to_string() const override;
  unsigned get_id() const { return m_id; }
  unsigned get_attribute() const { return m_attribute; }

 private:
  unsigned m_id;
  unsigned m_attribute;
};

class MSG_GEN_LOCATION_SCHEMA : public MSG_LOCATION_SCHEMA {
 public:
  MSG_GEN_LOCATION_SCHEMA() = default;
  MSG_GEN_LOCATION_SCHEMA(const MSG_GEN_LOCATION_SCHEMA& other);
  MSG_GEN_LOCATION_SCHEMA& operator=(const MSG_GEN_LOCATION_SCHEMA&) = delete;

  // Takes ownership of the object.
  void add_object(MSG_GEN_LOC_OBJ* object) { m_objects.emplace_back(object); }
  const std::vector<std::unique_ptr<MSG_GEN_LOC_OBJ>>& objects() const { return m_objects; }

  int get_location_type() const override { return MSG_LOCATION_GENERIC; }
  MSG_IDENTIFIER get_unmodified_source() const override;
  std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const override;
  MSG_GEN_LOCATION_SCHEMA* cast_to_gen() override { return this; }
  const MSG_GEN_LOCATION_SCHEMA* cast_to_gen() const override { return this; }

 private:
  std::vector<std::unique_ptr<MSG_GEN_LOC_OBJ>> m_objects;
};

// One location of a message: the source text, the message's own copy of the schema, and two texts.
struct MSG_LOCATION {
  std::string source_text;
  std::unique_ptr<MSG_LOCATION_SCHEMA> schema;
  std::string text1;
  std::string text2;

  MSG_LOCATION_SCHEMA* get_schema() const { return schema.get(); }
};
