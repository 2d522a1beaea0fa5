#pragma once

#include "ai/OrganizeProgress.h"
#include "store/SymbolPicker.h"

#include <QLocale>
#include <QString>

#include <optional>

// The texts and the bar of the organizing overlay and the sorting pill.
namespace OrganizingPresenter {

double fraction(const OrganizeProgress& progress);
QString title(OrganizeProgress::Phase phase);
QString subtitle(const OrganizeProgress& progress, const std::optional<QString>& timeLeft,
                 const QLocale& locale);
QString pillStatus(const OrganizeProgress& progress, const QLocale& locale);
// "· " and the newest placement's title, only while sorting.
std::optional<QString> pillLatest(const OrganizeProgress& progress);
// Position of the placement's category among the designed names, for its colour; none: secondary.
std::optional<qsizetype> categoryIndex(const OrganizeProgress& progress, const QString& category);
// The symbol of a designed name's chip: chosen from the name alone, as for a new category without a
// proposal, summary or symbols to avoid (two chips may share one).
QString chipSymbol(const SymbolPicker& picker, const QString& name);

} // namespace OrganizingPresenter
