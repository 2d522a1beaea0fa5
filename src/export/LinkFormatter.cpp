#include "export/LinkFormatter.h"

#include <QStringList>

QString LinkFormatter::markdown(const QList<Bookmark>& bookmarks, const std::optional<QString>& heading)
{
    QStringList lines;
    if (heading) {
        lines.append(QStringLiteral("## ") + *heading);
        lines.append(QString());
    }
    for (const Bookmark& bookmark : bookmarks) {
        QString title = bookmark.displayTitle();
        // Brackets would end the link text early.
        title.replace(u'[', u'(');
        title.replace(u']', u')');
        lines.append(QStringLiteral("- [") + title + QStringLiteral("](") + bookmark.url.absoluteString() +
                     u')');
    }
    return lines.join(u'\n');
}
