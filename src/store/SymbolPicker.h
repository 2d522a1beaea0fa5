#pragma once

#include <QSet>
#include <QString>

#include <memory>

// Chooses a drawable symbol for a category. The organizing work supplies the picker with its
// catalogue of candidate symbols; the store uses it to replace the generic "folder" symbol.
class SymbolPicker {
public:
    virtual ~SymbolPicker() = default;

    // A symbol name for a category: the proposal when it is usable, else the best candidate for
    // the name and summary; "folder" when nothing better is known. Never fails.
    virtual QString validated(const QString& proposal, const QString& name, const QString& summary,
                              const QSet<QString>& avoiding) const = 0;

    // Until the catalogue exists: the trimmed, lower-cased proposal when it is not empty, not in
    // use and not "folder"; otherwise "folder". It never finds a symbol from a name or summary.
    static std::shared_ptr<SymbolPicker> withoutCatalogue();
};
