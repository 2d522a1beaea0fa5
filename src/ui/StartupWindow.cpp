/*
 * Shows the outcome of loading a library as two lines of text: a bookmark count and, below it, an
 * explanation. The constructor puts a loading message in the first and leaves the second blank;
 * showResult() then replaces both from whichever alternative the result holds. Each branch sets
 * both labels, so a later result leaves nothing of an earlier one.
 */
#include "ui/StartupWindow.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

// Singular only for 1, so 0 gives "0 bookmarks"; larger numbers get the locale's digit grouping,
// as in "1,234 bookmarks" for US English.
QString bookmarkCount(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 bookmark");
    return QLocale().toString(static_cast<qint64>(count)) + QStringLiteral(" bookmarks");
}

// Joins the lambdas' call operators in one object, so std::visit picks the branch by the
// alternative's type and an alternative without a branch does not compile.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} deduce its bases, since lambda types have no names to write out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

StartupWindow::StartupWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tidewell"));
    resize(420, 200);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    auto* title = new QLabel(QStringLiteral("Tidewell"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    title->setFont(titleFont);

    m_status = new QLabel(QStringLiteral("Loading your library…"), this);
    m_status->setTextFormat(Qt::PlainText);
    QFont statusFont = m_status->font();
    statusFont.setPixelSize(15);
    m_status->setFont(statusFont);

    m_detail = new QLabel(this);
    // A file path can go in here: as plain text, markup characters in it show as they are.
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);

    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addWidget(m_detail);
    layout->addStretch();
}

void StartupWindow::showResult(const Persistence::LoadResult& result)
{
    std::visit(Overloaded{
                   [this](const Persistence::Loaded& loaded) {
                       m_status->setText(bookmarkCount(loaded.snapshot.bookmarks.size()));
                       m_detail->setText(loaded.savingBlocked
                                             ? QStringLiteral("This library was written by a newer version of "
                                                              "Tidewell. Changes won't be saved.")
                                             : QString());
                   },
                   [this](const Persistence::Recovered& recovered) {
                       m_status->setText(bookmarkCount(recovered.snapshot ? recovered.snapshot->bookmarks.size() : 0));
                       m_detail->setText(QStringLiteral("Your library couldn't be read and was kept at ") +
                                         recovered.keptAt + QStringLiteral(". The backup was restored."));
                   },
                   [this](const Persistence::Locked& locked) {
                       m_status->setText(bookmarkCount(0));
                       m_detail->setText(QStringLiteral("Your library at ") + locked.url +
                                         QStringLiteral(" couldn't be read. Changes won't be saved."));
                   },
                   [this](const Persistence::Empty&) {
                       m_status->setText(bookmarkCount(0));
                       m_detail->setText(QStringLiteral("Your library is empty."));
                   },
               },
               result);
}
