#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The orders of the library list without a search; each is stored by its case name.
enum class SortOrder { imported, name, newest, mostOpened, site };

QString rawValue(SortOrder order);
// The order whose case name equals the text exactly; none for any other text.
std::optional<SortOrder> sortOrderFromRawValue(QStringView text);
