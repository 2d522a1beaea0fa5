#pragma once

#include <QString>

// Texts that would name a facility of another desktop system (its file manager, its menu bar, its
// privacy settings) in the words a person on Linux reads instead. Every window takes such texts from
// here, so they read the same everywhere.
namespace PlatformWording {

// The text a person here reads for `text`: the one entry of the table that holds it, or `text` itself.
QString text(const QString& text);

// The symbol drawn here for `symbol`: a symbol that stands for a key of another system's keyboard
// (its Command key) becomes one for the keyboard itself; any other symbol stays.
QString symbol(const QString& symbol);

// "Tidewell isn't allowed to read " + name + " bookmarks"
QString notAllowedToRead(const QString& browserName);
// name + " bookmarks can't be read: permission denied."; with no name, "Browser bookmarks …"
QString permissionDenied(const QString& browserName);
// What to change so that a refused store can be read: "Give your user read access to " + path
QString readAccessNeeded(const QString& path);
// "The system didn't allow it: " + the error's own text
QString systemRefused(const QString& errorText);
// The one reason shown whenever the on-device language model is unavailable.
QString modelUnavailable();

} // namespace PlatformWording
