#include "core/xml_errors.h"

#include "core/trace.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <type_traits>

namespace core {

namespace {

// One message of the library: "xml: warning: levels.xml:3: <message>".
void ReportStructured(const xmlError* error) {
    if (error == nullptr) {
        return;
    }
    const char* kind = error->level == XML_ERR_WARNING ? "warning" : "error";
    std::string message = error->message != nullptr ? error->message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    std::string where;
    if (error->file != nullptr) {
        where = std::string(error->file) + (error->line > 0 ? ":" + std::to_string(error->line) : "") + ": ";
    }
    debug::TraceError("xml: %s: %s%s\n", kind, where.c_str(), message.c_str());
}

// The handler as libxml2 declares it: 2.12 and later pass the record const, older versions not.
constexpr auto kStructuredHandler = [](void*, auto* error) { ReportStructured(error); };
static_assert(std::is_convertible_v<decltype(kStructuredHandler), void (*)(void*, const xmlError*)>,
              "the handler fits the declaration of libxml2 2.12 and later too");

// The few messages the library prints piecewise without a structured record: gathered into
// whole lines first.
std::string g_genericLine;

void ReportGeneric(void*, const char* format, ...) {
    // Each piece whole, however long: a piece cut short would lose its line end.
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        const std::size_t start = g_genericLine.size();
        g_genericLine.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(g_genericLine.data() + start, static_cast<std::size_t>(length) + 1, format, args);
        g_genericLine.resize(start + static_cast<std::size_t>(length));
    }
    va_end(args);
    for (std::size_t end = g_genericLine.find('\n'); end != std::string::npos;
         end = g_genericLine.find('\n')) {
        debug::TraceError("xml: %s\n", g_genericLine.substr(0, end).c_str());
        g_genericLine.erase(0, end + 1);
    }
}

} // namespace

void RouteXmlErrorsToTrace() {
    xmlSetStructuredErrorFunc(nullptr, kStructuredHandler);
    xmlThrDefSetStructuredErrorFunc(nullptr, kStructuredHandler);
    xmlSetGenericErrorFunc(nullptr, ReportGeneric);
    xmlThrDefSetGenericErrorFunc(nullptr, ReportGeneric);
}

void RestoreXmlErrors() {
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlThrDefSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xmlThrDefSetGenericErrorFunc(nullptr, nullptr);
}

} // namespace core
