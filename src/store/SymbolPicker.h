#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Chooses a drawable symbol for a category from a proposal (an engine's or the person's), the
// category's name and summary, avoiding symbols other categories use where a fitting free one
// exists. A symbol is drawable when SymbolNames lists it.
class SymbolPicker {
public:
    struct CatalogRow {
        QString symbol;
        QStringList keywords; // lower case; "social media" and "real estate" are two words
    };

    virtual ~SymbolPicker() = default;

    // A symbol name for a category; never empty, "folder" as the last resort.
    virtual QString validated(const QString& proposal, const QString& name, const QString& summary,
                              const QSet<QString>& avoiding) const = 0;

    // The 47 candidate symbols with their keywords; earlier rows win ties.
    static const QList<CatalogRow>& catalog();
    // True exactly for the names of the symbol table; nothing is trimmed or lower-cased.
    static bool isValid(const QString& name);
    // Lower-cased words of a text, cut at every character that is not a letter, mark or digit.
    static QSet<QString> words(const QString& text);
    // The choice itself, with the validity test given (tests pass their own).
    static QString choose(const QString& proposal, const QString& name, const QString& summary,
                          const QSet<QString>& avoiding, const std::function<bool(const QString&)>& valid);

    // The picker over the catalogue and the symbol table.
    static std::shared_ptr<SymbolPicker> standard();
};
