/*
 * Walks a parsed libxml2 tree for XmlNodeRef. Sibling and child steps skip every node that is not
 * an element or a plain content node. Attribute lookups return the attribute's first text child,
 * and the typed getters read that text, using a fallback when the attribute is absent.
 */
#include "core/xml_node.h"

#include "core/int_range.h"
#include "core/trace.h"

#include <cstdlib>
#include <cstring>

namespace core {

namespace {

// Maps a missing name or content to "", so getters never hand out null.
const char* Text(const xmlChar* text) {
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Nodes that are plain xmlNode records with their own content. Everything else in a parsed tree
// (entity references, the DTD, its declarations) is a different record behind the same first
// fields, or leads into one.
bool HasOwnContent(const xmlNode* node) {
    // Only these four types are read through content; the switch keeps entity references, DTD
    // nodes and declarations out.
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    default:
        return false;
    }
}

bool IsWalked(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE || HasOwnContent(node);
}

// `node` or the first walked sibling after it.
xmlNode* FirstWalked(xmlNode* node) {
    while (node != nullptr && !IsWalked(node)) {
        node = node->next;
    }
    return node;
}

} // namespace

XmlNodeRef XmlNodeRef::GetNext() const {
    // Starts from the next sibling, not from this node, so a handle never returns itself.
    return XmlNodeRef(node_ != nullptr ? FirstWalked(node_->next) : nullptr);
}

XmlNodeRef XmlNodeRef::GetFirstChild() const {
    // Only elements and documents have children that the walk may enter.
    if (node_ == nullptr || (node_->type != XML_ELEMENT_NODE && node_->type != XML_DOCUMENT_NODE)) {
        return XmlNodeRef();
    }
    return XmlNodeRef(FirstWalked(node_->children));
}

XmlNodeRef XmlNodeRef::FindAttribute(const char* name, int index) const {
    if (node_ == nullptr || name == nullptr || node_->type != XML_ELEMENT_NODE) {
        return XmlNodeRef();
    }
    int count = 0;
    for (xmlAttr* attr = node_->properties; attr != nullptr; attr = attr->next) {
        if (xmlStrcmp(attr->name, reinterpret_cast<const xmlChar*>(name)) != 0) {
            continue;
        }
        // index counts only attributes with this exact name, so index 1 is the second attribute
        // with that name.
        if (count++ == index) {
            xmlNode* value = attr->children;
            // Skips entity-reference children to reach the first text node; if there is none, the
            // handle is null.
            while (value != nullptr && value->type != XML_TEXT_NODE) {
                value = value->next;
            }
            return XmlNodeRef(value);
        }
    }
    return XmlNodeRef();
}

const char* XmlNodeRef::GetName() const {
    return node_ != nullptr ? Text(node_->name) : "";
}

const char* XmlNodeRef::GetText() const {
    if (node_ == nullptr) {
        return "";
    }
    if (node_->type == XML_ELEMENT_NODE) {
        const xmlNode* first = node_->children;
        // Only the first child is looked at: an element whose first child is another element gives
        // "" even if text follows.
        return first != nullptr && HasOwnContent(first) ? Text(first->content) : "";
    }
    return HasOwnContent(node_) ? Text(node_->content) : "";
}

bool XmlNodeRef::GetBoolAttribute(const char* name, bool fallback, int index) const {
    const XmlNodeRef value = FindAttribute(name, index);
    if (value.IsNull()) {
        return fallback;
    }
    const char* text = value.GetText();
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0) {
        return true;
    }
    // Anything else is read as an integer, so "2" is true and "0" is false.
    return ReadIntText(text) != 0;
}

int XmlNodeRef::GetIntAttribute(const char* name, int fallback, int index) const {
    const XmlNodeRef value = FindAttribute(name, index);
    if (value.IsNull()) {
        return fallback;
    }
    bool beyond = false;
    const std::int32_t held = ReadIntText(value.GetText(), &beyond);
    // The held value is still returned; the trace only records the clamping.
    if (beyond) {
        debug::TraceError("xml: %s=\"%s\" is beyond the int range; using %d\n", name, value.GetText(), held);
    }
    return held;
}

float XmlNodeRef::GetFloatAttribute(const char* name, float fallback, int index) const {
    const XmlNodeRef value = FindAttribute(name, index);
    return value.IsNull() ? fallback : static_cast<float>(std::strtod(value.GetText(), nullptr));
}

const char* XmlNodeRef::GetStringAttribute(const char* name, const char* fallback, int index) const {
    const XmlNodeRef value = FindAttribute(name, index);
    return value.IsNull() ? fallback : value.GetText();
}

bool XmlNodeRef::IsElement(const char* name) const {
    return node_ != nullptr && node_->type == XML_ELEMENT_NODE && name != nullptr &&
           xmlStrcmp(node_->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

} // namespace core
