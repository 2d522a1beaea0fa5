#pragma once

#include <QString>
#include <QStringList>

// Finds links in free text, as the user pastes it: addresses with a scheme ("https://…"),
// "www." hosts and bare domain names with a known top-level domain ("example.com/page"); the
// last two are completed with "http://". E-mail addresses and file paths are not links, and
// punctuation that ends a sentence or closes a bracket opened before the link is not part of it.
// Addresses with other schemes are returned too; callers keep the web links.
namespace LinkDetector {

// The links of the text in text order, each as an absolute address text.
QStringList detect(const QString& text);

// Whether a top-level domain (lower case, no dot) is one a bare domain name may end with.
bool isKnownTopLevelDomain(const QString& tld);

} // namespace LinkDetector
