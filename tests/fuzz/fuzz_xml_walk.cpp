// libFuzzer target: the input is an XML document, parsed as the game parses its files (no
// options), then walked depth-first through XmlNodeRef from the document node, every reader of
// every node asked: name, text, element test, and each attribute through every attribute reader
// and value parser. Any crash or sanitizer report is a finding.

#include "core/xml_attr.h"
#include "core/xml_node.h"

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Quiet(void*, const char*, ...) {}

volatile std::size_t g_sink = 0;

void Touch(const char* text) {
    g_sink = g_sink + std::strlen(text);
}

void ReadNode(const core::XmlNodeRef& node) {
    Touch(node.GetName());
    Touch(node.GetText());
    g_sink = g_sink + node.IsElement("m") + node.IsElement(node.GetName());
    xmlNode* raw = node.Node();
    if (raw->type != XML_ELEMENT_NODE) {
        return;
    }
    for (xmlAttr* attr = raw->properties; attr != nullptr; attr = attr->next) {
        const char* name = reinterpret_cast<const char*>(attr->name);
        for (int index = 0; index < 2; ++index) {
            const core::XmlNodeRef value = node.FindAttribute(name, index);
            Touch(value.GetText());
            Touch(value.GetName());
            g_sink = g_sink + value.GetFirstChild().IsNull() + value.GetNext().IsNull();
            g_sink =
                g_sink + node.GetBoolAttribute(name, false, index) + node.GetIntAttribute(name, 0, index);
            g_sink = g_sink + static_cast<std::size_t>(node.GetFloatAttribute(name, 0.0f, index) != 0.0f);
            const char* text = node.GetStringAttribute(name, "", index);
            Touch(text);
            g_sink = g_sink + core::ParseArgbColor(text) + core::ParseIntRect(text)[3] +
                     core::ParseGuidText(text).w[3];
            g_sink = g_sink + core::ReadGuidAttribute(node, name, index).w[0];
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        xmlSetGenericErrorFunc(nullptr, Quiet);
        return true;
    }();
    (void)quiet;
    if (size > 1 << 20) {
        return 0;
    }
    xmlDocPtr doc =
        xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.xml", nullptr, 0);
    if (doc == nullptr) {
        return 0;
    }
    std::vector<core::XmlNodeRef> stack{core::XmlNodeRef(reinterpret_cast<xmlNode*>(doc))};
    while (!stack.empty()) {
        const core::XmlNodeRef node = stack.back();
        stack.pop_back();
        ReadNode(node);
        for (core::XmlNodeRef child = node.GetFirstChild(); !child.IsNull(); child = child.GetNext()) {
            stack.push_back(child);
        }
    }
    xmlFreeDoc(doc);
    return 0;
}
