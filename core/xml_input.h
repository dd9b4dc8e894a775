#pragma once
// The libxml2 input hook: once installed, every xmlReadFile of the process reads through
// CFilesysTextBinaryFile, so "menu.xml" comes from an archive entry "menu.xml#" when there is
// one and from disk otherwise. A name found nowhere gives null and libxml2 reports it missing.

#include <libxml/xmlIO.h>

namespace core {

xmlParserInputBufferPtr CreateXmlInputBuffer(const char* fileName, xmlCharEncoding encoding);
int XmlInputRead(void* reader, char* buffer, int length);
int XmlInputClose(void* reader);

// xmlParserInputBufferCreateFilenameDefault(NULL), then (CreateXmlInputBuffer), keeping the
// library's own default. Called once at start-up after the window is shown.
void InstallXmlInputHook();
// Puts the library's own default back (tests, shut-down).
void RemoveXmlInputHook();
// The library's default kept by InstallXmlInputHook (null before).
xmlParserInputBufferCreateFilenameFunc XmlDefaultInputBufferCreator();

} // namespace core
