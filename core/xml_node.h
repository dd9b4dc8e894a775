#pragma once
// XmlNodeRef: a copyable, non-owning handle on a libxml2 node, or null. Valid only while its
// document lives. Names compare exactly (case-sensitive).

#include <libxml/tree.h>

namespace core {

class XmlNodeRef {
public:
    XmlNodeRef() = default;
    explicit XmlNodeRef(xmlNode* node) : node_(node) {}

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    xmlNode* Node() const { return node_; }

    // Next sibling of any kind (text nodes included).
    XmlNodeRef GetNext() const;
    XmlNodeRef GetFirstChild() const;
    // The `index`-th attribute named `name` (0 = first): a handle on its value text node.
    XmlNodeRef FindAttribute(const char* name, int index = 0) const;
    // "" for the null handle.
    const char* GetName() const;
    // Element: its first child's content; other nodes: their own content; "" when none.
    const char* GetText() const;
    // true for "true"/"yes", else atoi(value) != 0; `fallback` when absent.
    bool GetBoolAttribute(const char* name, bool fallback, int index = 0) const;
    // atoi(value); `fallback` when absent.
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
