// The .x reader's inner model: templates, parsed data objects and the parse entry points.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xfile/dxfile.h"

namespace platform::xfile {

// Bounds applied to every file.
inline constexpr uint64_t kMaxFileBytes = 64ull << 20;
inline constexpr uint64_t kMaxArrayElements = 16ull << 20;
inline constexpr int kMaxDepth = 64;
inline constexpr size_t kMaxNameBytes = 1024;
inline constexpr size_t kMaxStringBytes = 64 * 1024;
// Frame objects per file: the model loaders walk frame trees recursively.
inline constexpr int kMaxFrames = 4096;

enum class MemberType { Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, String, Template };

struct Member {
  MemberType type = MemberType::Dword;
  uint32_t templateIndex = 0;  // for MemberType::Template
  std::string name;
  // Array dimensions: each a constant or the index of an earlier integer
  // member of the same template. Empty for a single value.
  struct Dimension {
    bool fromMember = false;
    uint32_t value = 0;  // the constant or the member index
  };
  std::vector<Dimension> dimensions;
};

struct Template {
  std::string name;
  GUID guid{};
  std::vector<Member> members;
  enum class Children { None, Any, Restricted } children = Children::None;
  struct Allowed {
    std::string name;
    bool hasGuid = false;
    GUID guid{};
  };
  std::vector<Allowed> allowed;
  int depth = 1;  // nesting depth of its inline members
};

// Whether two names are equal ignoring ASCII case: keywords, primitive types
// and template names are matched so, as exporters spell them differently.
bool SameName(std::string_view a, std::string_view b);

// Orders names ignoring ASCII case.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Templates by name (ignoring case); a later declaration of a name replaces
// the earlier one for lookups (earlier templates keep referring to the
// version they used).
class TemplateSet {
 public:
  const Template* Find(std::string_view name) const;
  int FindIndex(std::string_view name) const;
  const Template& At(uint32_t index) const { return templates_[index]; }
  uint32_t Add(Template t);  // returns its index
  size_t Count() const { return templates_.size(); }

 private:
  std::vector<Template> templates_;
  std::map<std::string, uint32_t, NameLess> byName_;
};

struct Node;

struct Reference {
  std::string name;
  bool hasGuid = false;
  GUID guid{};
  const Node* target = nullptr;
};

struct Child {
  const Node* data = nullptr;  // an inline data object, or
  const Reference* reference = nullptr;
};

// One data object of a parsed file.
struct Node {
  GUID type{};
  uint32_t templateIndex = 0;
  std::string name;  // empty: unnamed
  bool hasId = false;
  GUID id{};
  std::vector<uint8_t> data;
  std::vector<std::unique_ptr<char[]>> strings;  // STRING members point here
  std::vector<Child> children;
  std::vector<std::unique_ptr<Node>> ownedChildren;
  std::vector<std::unique_ptr<Reference>> ownedReferences;
};

struct Document {
  std::vector<std::unique_ptr<Node>> topLevel;
};

// A parse failure: the result code and a short description of the problem.
struct ParseError {
  HRESULT code = S_OK;
  std::string message;
};

// Parses a whole .x stream (header included) against the templates (which
// receives the file's own template declarations). On failure returns null
// and fills error.
std::shared_ptr<Document> ParseXFile(const uint8_t* bytes, size_t size, TemplateSet& templates, ParseError& error);

// Parses a template-only .x stream into templates.
bool ParseTemplates(const uint8_t* bytes, size_t size, TemplateSet& templates, ParseError& error);

// The standard templates, parsed once.
const TemplateSet& StandardTemplates();

// Creates the enumeration of a parsed document's top-level objects.
IDirectXFileEnumObject* CreateEnumObjectFor(std::shared_ptr<const Document> document);

// Prints the reader's one-line message about a failed file.
void ReportFailure(const char* fileName, const ParseError& error);

}  // namespace platform::xfile
