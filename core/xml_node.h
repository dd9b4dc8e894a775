#pragma once
// XmlNodeRef: a copyable, non-owning handle on a libxml2 node, or null. Valid only while its
// document lives. Names compare exactly (case-sensitive).
//
// Documents are parsed without options, so an entity reference ("&e;") stays a node of its own
// whose child is the entity's declaration inside the DTD. The walk hands out only elements,
// text, CDATA sections, comments and processing instructions: entity references, the DTD and
// its declarations are stepped over, never entered, and nothing is read from them.

#include <libxml/tree.h>

namespace core {

class XmlNodeRef {
public:
    XmlNodeRef() = default;
    explicit XmlNodeRef(xmlNode* node) : node_(node) {}

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    xmlNode* Node() const { return node_; }

    // Next sibling that the walk hands out (text nodes included).
    XmlNodeRef GetNext() const;
    // First such child of an element or a document; null for any other node.
    XmlNodeRef GetFirstChild() const;
    // The `index`-th attribute named `name` (0 = first): a handle on the first text node of its
    // value (null when the value is empty or made only of entity references).
    XmlNodeRef FindAttribute(const char* name, int index = 0) const;
    // "" for the null handle.
    const char* GetName() const;
    // Element: its first child's content when that child is text, a CDATA section, a comment or a
    // processing instruction; those nodes: their own content; "" otherwise.
    const char* GetText() const;
    // true for "true"/"yes", else the integer value (as GetIntAttribute reads it) != 0; `fallback`
    // when absent.
    bool GetBoolAttribute(const char* name, bool fallback, int index = 0) const;
    // The decimal integer at the start of the value, as atoi finds it, but read whole: a number
    // beyond the int range is held at its nearer end, with an error trace. `fallback` when absent.
    int GetIntAttribute(const char* name, int fallback, int index = 0) const;
    // strtod(value) in the C locale; `fallback` when absent.
    float GetFloatAttribute(const char* name, float fallback = 0.0f, int index = 0) const;
    // The value text; `fallback` when absent.
    const char* GetStringAttribute(const char* name, const char* fallback = "", int index = 0) const;
    bool IsElement(const char* name) const;

private:
    xmlNode* node_ = nullptr;
};

} // namespace core
