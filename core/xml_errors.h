#pragma once
// libxml2's own messages (a file it cannot load, a document that is not well-formed) go through
// the trace as error reports, so that standard error and "trace.log" tell the same story, in
// place of the library's raw lines on standard error.

namespace core {

// Installs the handlers for this thread and for threads made after it. Called once at start-up.
void RouteXmlErrorsToTrace();
// Puts the library's own handlers back (tests).
void RestoreXmlErrors();

} // namespace core
