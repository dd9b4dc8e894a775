#include "core/xml_errors.h"

#include "core/trace.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace core {

namespace {

// One message of the library: "xml: warning: levels.xml:3: <message>".
void ReportStructured(void*, xmlErrorPtr error) {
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

// The few messages the library prints piecewise without a structured record: gathered into
// whole lines first.
std::string g_genericLine;

void ReportGeneric(void*, const char* format, ...) {
    char piece[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    g_genericLine += piece;
    for (std::size_t end = g_genericLine.find('\n'); end != std::string::npos;
         end = g_genericLine.find('\n')) {
        debug::TraceError("xml: %s\n", g_genericLine.substr(0, end).c_str());
        g_genericLine.erase(0, end + 1);
    }
}

} // namespace

void RouteXmlErrorsToTrace() {
    xmlSetStructuredErrorFunc(nullptr, ReportStructured);
    xmlThrDefSetStructuredErrorFunc(nullptr, ReportStructured);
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
