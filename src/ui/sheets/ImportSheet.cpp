#include "ui/sheets/ImportSheet.h"

#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/root/SourcePickerPresenter.h"
#include "ui/root/WelcomeView.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ImportSheetPresenter {

QString checkboxLabel(bool hasCategories)
{
    return hasCategories ? QStringLiteral("Sort new bookmarks into your categories")
                         : QStringLiteral("Organize after importing");
}

FollowUp followUp(qsizetype added, bool sortAfter, bool hasCategories)
{
    if (added <= 0 || !sortAfter)
        return FollowUp::none;
    return hasCategories ? FollowUp::sort : FollowUp::organize;
}

} // namespace ImportSheetPresenter

ImportSheet::ImportSheet(LibraryStore& store, FilePanels& panels, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Import Bookmarks"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Import Bookmarks"), this);
    title->setFont(Look::font(17, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("Duplicates are merged automatically."), this);
    subtitle->setFont(Look::font(Look::body));
    Inks::setColor(subtitle, Ink::secondary());
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles);
    header->addStretch();
    // A circle of glass, drawn (with its focus ring) as the window's other buttons are.
    m_close = new GlassButton(QString(), GlassButton::Kind::glass, GlassButton::Size::regular, this);
    m_close->setIcon(Inks::icon(QStringLiteral("xmark"), QPalette::ButtonText, 12));
    m_close->setIconSize(QSize(12, 12));
    m_close->setFixedSize(28, 28);
    m_close->setAutoDefault(false); // Return belongs to the primary button
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well
    header->addWidget(m_close);
    column->addLayout(header);

    m_picker = new SourcePicker(store, panels, QStringLiteral("Import"), this);
    connect(m_picker, &SourcePicker::importRequested, this, &ImportSheet::startImport);
    m_picker->pressPrimaryOnReturnIn(this); // as on the welcome screen: it has no text field
    column->addWidget(m_picker);

    m_sortAfter = new QCheckBox(this);
    m_sortAfter->setChecked(true);
    connect(m_sortAfter, &QCheckBox::toggled, this, [this](bool on) { *m_sortAfterValue = on; });
    column->addWidget(m_sortAfter);
    column->setSizeConstraint(QLayout::SetFixedSize); // the height follows the content
    column->addStrut(560 - 2 * 24);                   // 560 wide

    connect(&store, &LibraryStore::categoriesChanged, this, &ImportSheet::updateLabel);
    updateLabel();
}

void ImportSheet::updateLabel()
{
    m_sortAfter->setText(ImportSheetPresenter::checkboxLabel(!m_store.categories().isEmpty()));
}

void ImportSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_discovered)
        return;
    m_picker->focusPrimary(); // rather than the first stop, the close button
    m_discovered = true;
    // The stores may have changed since the last look; the picker shows the old list meanwhile.
    // A result arriving after the sheet closed is still the store's.
    m_store.discover();
}

void ImportSheet::startImport()
{
    const QList<DetectedSource> chosen =
        SourcePickerPresenter::chosen(m_store.detectedSources(), m_picker->excluded());
    // Not tied to the sheet: closing it does not stop the import, and the follow-up still runs as
    // the box was last left.
    [](QPointer<LibraryStore> store, QPointer<ImportSheet> sheet, QList<DetectedSource> chosen,
       std::shared_ptr<bool> sortAfter) -> QCoro::Task<> {
        QCoro::Task<qsizetype> importing = store->importSources(std::move(chosen));
        const qsizetype added = co_await importing;
        if (sheet)
            sheet->accept();
        if (!store)
            co_return;
        switch (ImportSheetPresenter::followUp(added, *sortAfter, !store->categories().isEmpty())) {
        case ImportSheetPresenter::FollowUp::sort:
            store->sortUnsorted();
            break;
        case ImportSheetPresenter::FollowUp::organize:
            store->organize();
            break;
        case ImportSheetPresenter::FollowUp::none:
            break;
        }
    }(&m_store, this, chosen, m_sortAfterValue);
}

void ImportSheet::done(int result)
{
    if (m_store.presentedSheet() == LibraryStore::PresentedSheet::importSources)
        m_store.setPresentedSheet(std::nullopt);
    QDialog::done(result);
}
