#pragma once

class QCoreApplication;

// The end of the process once the application object is gone. Qt waits then for work it still
// holds on its own threads: a name lookup under way (getaddrinfo cannot be stopped) keeps the
// process alive for as long as the resolver takes, long after the window closed and the library
// was written, and with it the lock that keeps a later start waiting.
namespace ProcessEnd {

// Ends the process with `exitCode` (read at that moment) when `application` is destroyed: after its
// own clean-up (the post routines, the clipboard handed to the desktop's clipboard manager), before
// the waits of Qt's network statics and the destructors of static objects. Call it right after
// making `application`, before anything else connects to its destruction.
void whenApplicationEnds(QCoreApplication& application, const int& exitCode);

} // namespace ProcessEnd
