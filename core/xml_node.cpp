#include "core/xml_node.h"

#include <cstdlib>
#include <cstring>

namespace core {

namespace {

const char* Text(const xmlChar* text) {
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

XmlNodeRef XmlNodeRef::GetNext() const {
    return XmlNodeRef(node_ != nullptr ? node_->next : nullptr);
}

XmlNodeRef XmlNodeRef::GetFirstChild() const {
    return XmlNodeRef(node_ != nullptr ? node_->children : nullptr);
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
        if (count++ == index) {
            return XmlNodeRef(attr->children);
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
        return node_->children != nullptr ? Text(node_->children->content) : "";
    }
    return Text(node_->content);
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
    return std::atoi(text) != 0;
}

int XmlNodeRef::GetIntAttribute(const char* name, int fallback, int index) const {
    const XmlNodeRef value = FindAttribute(name, index);
    return value.IsNull() ? fallback : std::atoi(value.GetText());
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
