/*
 * Lets libxml2 open documents through CFilesysTextBinaryFile. The creator opens the reader and
 * hands it to a parser input buffer as its context. The read callback pulls bytes from it, and the
 * close callback deletes it, so the buffer owns the reader from creation on.
 */
#include "core/xml_input.h"

#include "core/filesys.h"

namespace core {

namespace {

xmlParserInputBufferCreateFilenameFunc g_libraryDefault = nullptr;

} // namespace

xmlParserInputBufferPtr CreateXmlInputBuffer(const char* fileName, xmlCharEncoding encoding) {
    auto* reader = new CFilesysTextBinaryFile();
    // Null tells libxml2 that the file could not be opened.
    if (!reader->Open(fileName)) {
        delete reader;
        return nullptr;
    }
    xmlParserInputBufferPtr buffer = xmlAllocParserInputBuffer(encoding);
    if (buffer == nullptr) {
        delete reader;
        return nullptr;
    }
    buffer->context = reader;
    buffer->readcallback = XmlInputRead;
    buffer->closecallback = XmlInputClose;
    return buffer;
}

int XmlInputRead(void* reader, char* buffer, int length) {
    if (reader == nullptr || buffer == nullptr || length <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<CFilesysTextBinaryFile*>(reader)->Read(
        buffer, static_cast<std::uint32_t>(length), false));
}

int XmlInputClose(void* reader) {
    delete static_cast<CFilesysTextBinaryFile*>(reader);
    return 0;
}

void InstallXmlInputHook() {
    // Passing null first resets the creator to the library's own, so the second call returns that
    // default rather than an earlier hook.
    xmlParserInputBufferCreateFilenameDefault(nullptr);
    g_libraryDefault = xmlParserInputBufferCreateFilenameDefault(CreateXmlInputBuffer);
}

void RemoveXmlInputHook() {
    xmlParserInputBufferCreateFilenameDefault(nullptr);
}

xmlParserInputBufferCreateFilenameFunc XmlDefaultInputBufferCreator() {
    return g_libraryDefault;
}

} // namespace core
