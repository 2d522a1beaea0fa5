#include "ui/root/WelcomeView.h"

#include "ai/FoundationModelOrganizer.h"
#include "platform/core/PlatformWording.h"
#include "platform/core/Workspace.h"
#include "platform/gui/ScreenFit.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/app/FileActions.h"
#include "ui/root/SourcePickerPresenter.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/BusyIndicator.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/Focus.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ToggleSwitch.h"

#include <QCoroTask>
#include <QDir>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using Look::plainLabel;

// The application's mark: a rounded square in the first palette colours holding a bookmark.
class Logo : public QWidget {
public:
    explicit Logo(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(104, 104);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        QColor color = Palette::colors()[0];
        color.setAlphaF(0.45);
        shadow->setColor(color);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 10);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Palette::colors()[0]);
        gradient.setColorAt(1, Palette::colors()[2]);
        painter.fillPath(Look::roundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 24), gradient);
        SymbolFont::draw(painter, QRectF(rect()), QStringLiteral("sparkles"), Qt::white, 56);
    }
};

// One found store: icon, name, count or permission note, and its switch.
class SourceRow : public QWidget {
public:
    SourceRow(const DetectedSource& source, Workspace& workspace, bool isOn,
              std::function<void(bool)> onToggle, QWidget* parent)
        : QWidget(parent), m_path(source.fileURL)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(12);
        row->addWidget(new BrowserIcon(source.kind, 30, &workspace, this));
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        column->addWidget(plainLabel(source.title(), Look::font(Look::body, QFont::Medium), this));
        auto* detail =
            plainLabel(SourcePickerPresenter::rowDetail(source, QLocale()), Look::font(Look::caption),
                       source.needsPermission ? Ink::readable(Palette::orange()) : Ink::secondary(), this);
        column->addWidget(detail);
        if (const std::optional<QString> hint =
                SourcePickerPresenter::permissionHint(source, QDir::homePath())) {
            auto* change = plainLabel(*hint, Look::font(Look::caption), Ink::secondary(), this);
            change->setWordWrap(true);
            column->addWidget(change);
        }
        row->addLayout(column, 1);
        switch (SourcePickerPresenter::trailing(source)) {
        case SourcePickerPresenter::Trailing::allow: {
            auto* allow = new GlassButton(QStringLiteral("Allow…"), GlassButton::Kind::glass,
                                          GlassButton::Size::regular, this);
            // Linux has no privacy pane: open the nearest folder the person can open, where what
            // refuses them can be changed.
            const QString folder = SourcePickerPresenter::allowFolder(source);
            allow->setToolTip(folder);
            connect(allow, &QPushButton::clicked, this,
                    [&workspace, folder] { workspace.openFolder(folder); });
            row->addWidget(allow);
            break;
        }
        case SourcePickerPresenter::Trailing::empty: {
            auto* empty =
                plainLabel(QStringLiteral("Empty"), Look::font(Look::caption), Ink::tertiary(), this);
            row->addWidget(empty);
            auto* dim = new QGraphicsOpacityEffect(this);
            dim->setOpacity(0.6);
            setGraphicsEffect(dim);
            break;
        }
        case SourcePickerPresenter::Trailing::unreadable:
        case SourcePickerPresenter::Trailing::tooLong: {
            auto* dim = new QGraphicsOpacityEffect(this);
            dim->setOpacity(0.6);
            setGraphicsEffect(dim);
            break;
        }
        case SourcePickerPresenter::Trailing::toggle: {
            auto* toggle = new ToggleSwitch(this, ToggleSwitch::Size::large);
            toggle->setChecked(isOn);
            toggle->setAccessibleName(source.title());
            connect(toggle, &ToggleSwitch::toggled, this, std::move(onToggle));
            row->addWidget(toggle);
            break;
        }
        }
    }

    const QString& path() const { return m_path; }
    // What Tab reaches in the row (its switch or "Allow…"), left to right.
    QList<QWidget*> stops() const
    {
        QList<QWidget*> stops;
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->focusPolicy() & Qt::TabFocus)
                stops.append(child);
        std::sort(stops.begin(), stops.end(),
                  [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        return stops;
    }

private:
    QString m_path;
};

} // namespace

SourcePicker::SourcePicker(LibraryStore& store, FilePanels& panels, QString primaryTitle, QWidget* parent)
    : QWidget(parent), m_store(store), m_panels(panels), m_primaryTitle(std::move(primaryTitle))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 16, 18, 10);
    header->addWidget(plainLabel(PlatformWording::text(QStringLiteral("Found on this Mac")),
                                 Look::font(Look::headline, QFont::DemiBold), this));
    header->addStretch();
    m_discovering = new BusyIndicator(store.scheduler(), QPalette::ButtonText, 16, this);
    m_discovering->setAccessibleName(QStringLiteral("Looking for bookmarks"));
    m_refresh = new GlassButton(QString(), GlassButton::Kind::borderless, GlassButton::Size::regular, this);
    m_refresh->setIcon(Inks::icon(QStringLiteral("arrow.clockwise"), QPalette::ButtonText, 16));
    m_refresh->setIconSize(QSize(16, 16));
    m_refresh->setFixedSize(28, 28);
    m_refresh->setAutoDefault(false);
    m_refresh->setToolTip(QStringLiteral("Look again"));
    m_refresh->setAccessibleName(QStringLiteral("Look again")); // it shows only a symbol
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_store.discover(); });
    header->addWidget(m_discovering);
    header->addWidget(m_refresh);
    // The indicator takes the button's place once a look lasts a moment.
    connect(m_discovering, &BusyIndicator::shownChanged, m_refresh,
            [this](bool shown) { m_refresh->setVisible(!shown); });
    column->addLayout(header);

    // Rows keep their natural height; the list grows with them up to 260 points, then scrolls. In a
    // sheet too tall for the screen it is the part that gives way, down to about one row.
    auto* list = new ScreenFit::ShrinkingScrollArea(this);
    list->setHeights(48, 260);
    m_scroll = list;
    // Tab goes from switch to switch (the list scrolls to the one with focus), never to the list.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    Focus::keepInView(m_scroll);
    m_rows = new QWidget;
    m_rows->setAutoFillBackground(false);
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(8, 0, 8, 0);
    m_rowLayout->setSpacing(2);
    m_scroll->setWidget(m_rows);
    column->addWidget(m_scroll);

    // A hairline in the separator colour, not the frame's black line.
    column->addSpacing(8);
    column->addWidget(Look::divider(this));

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 16, 16, 16);
    actions->setSpacing(12);
    m_importFile = new GlassButton(QStringLiteral("Import a File…"), GlassButton::Kind::glass,
                                   GlassButton::Size::large, this);
    connect(m_importFile, &QPushButton::clicked, this,
            [this] { FileActions::importFile(m_store, m_panels); });
    m_primary = new GlassButton(QString(), GlassButton::Kind::prominent, GlassButton::Size::large, this);
    m_primary->setIcon(SymbolFont::icon(QStringLiteral("sparkles"), Qt::white, 16));
    m_importing = new BusyIndicator(store.scheduler(), Qt::white, 14);
    m_importing->setAccessibleName(QStringLiteral("Importing"));
    m_primary->setLeading(m_importing);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (!SourcePickerPresenter::chosen(m_store.detectedSources(), m_excluded).isEmpty() &&
            !m_store.isImporting())
            emit importRequested();
    });
    actions->addWidget(m_importFile);
    actions->addStretch();
    actions->addWidget(m_primary);
    column->addLayout(actions);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // as tall as its rows, never stretched

    connect(&store, &LibraryStore::detectedSourcesChanged, this, &SourcePicker::rebuild);
    connect(&store, &LibraryStore::isDiscoveringChanged, this, &SourcePicker::rebuild);
    connect(&store, &LibraryStore::isImportingChanged, this, &SourcePicker::updateButton);
    connect(&store, &LibraryStore::bookmarksChanged, this, &SourcePicker::updateButton);
    rebuild();
}

void SourcePicker::setExcluded(const QString& path, bool excluded)
{
    if (excluded)
        m_excluded.insert(path);
    else
        m_excluded.remove(path);
    updateButton();
}

void SourcePicker::pressPrimaryOnReturnIn(QWidget* scope)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* defaultKey = new QShortcut(QKeySequence(key), scope);
        defaultKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(defaultKey, &QShortcut::activated, this, [this] {
            if (m_primary->isEnabled())
                m_primary->click();
        });
    }
}

void SourcePicker::focusPrimary()
{
    (m_primary->isEnabled() ? m_primary : m_importFile)->setFocus(Qt::OtherFocusReason);
    m_focusPrimaryOnceEnabled = !m_primary->isEnabled();
}

void SourcePicker::rebuild()
{
    // The rows are made anew: a row's focus stays with its store, and focus that would be lost (its
    // row gone, the primary button disabled) goes where focusPrimary() puts it.
    QWidget* const focused = window()->focusWidget();
    const bool focusHere = focused && isAncestorOf(focused);
    QString focusedPath;
    qsizetype focusedStop = -1;
    for (QWidget* at = focused; focusHere && at && at != m_rows; at = at->parentWidget())
        if (auto* row = dynamic_cast<SourceRow*>(at)) {
            focusedPath = row->path();
            focusedStop = row->stops().indexOf(focused);
        }

    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<DetectedSource>& sources = m_store.detectedSources();
    if (sources.isEmpty() && !m_store.isDiscovering()) {
        auto* none =
            plainLabel(QStringLiteral("No browser bookmarks found. Import a bookmarks file instead."),
                       Look::font(Look::callout), Ink::secondary(), m_rows);
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(20, 20, 20, 20);
        m_rowLayout->addWidget(none);
    }
    QList<QWidget*> stops{m_refresh};
    QWidget* refocus = nullptr;
    for (const DetectedSource& source : sources) {
        const QString path = source.fileURL;
        auto* row = new SourceRow(
            source, m_store.workspace(), !m_excluded.contains(path),
            [this, path](bool on) { setExcluded(path, !on); }, m_rows);
        m_rowLayout->addWidget(row);
        const QList<QWidget*> rowStops = row->stops();
        if (path == focusedPath && !rowStops.isEmpty())
            refocus = rowStops.value(focusedStop, rowStops.first());
        stops += rowStops;
    }
    // Tab follows the picker down the screen: "Look again", the rows, "Import a File…", the primary.
    stops << m_importFile << m_primary;
    for (qsizetype i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);
    m_rowLayout->addStretch();
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (QWidget* row = m_rowLayout->itemAt(i)->widget())
            row->show(); // a layout counts shown rows only, and would show these only later
    // As tall as the new rows.
    m_scroll->updateGeometry();
    // Pressed again only once the look has ended.
    m_refresh->setEnabled(!m_store.isDiscovering());
    m_discovering->setBusy(m_store.isDiscovering());
    updateButton();
    if (refocus) {
        refocus->setFocus(Qt::OtherFocusReason);
    } else if (focusHere) {
        QWidget* now = window()->focusWidget();
        if (!now || !isAncestorOf(now) || !now->isVisible() || !now->isEnabled())
            focusPrimary();
    }
}

void SourcePicker::updateButton()
{
    const QList<DetectedSource> chosen = SourcePickerPresenter::chosen(m_store.detectedSources(), m_excluded);
    const qsizetype count =
        chosen.isEmpty() ? 0 : SourcePickerPresenter::chosenCount(chosen, m_store.libraryKeys());
    // "&" in a button title would mark a shortcut letter.
    m_primary->setText(SourcePickerPresenter::primaryTitle(m_primaryTitle, count, QLocale())
                           .replace(u'&', QStringLiteral("&&")));
    m_primary->setEnabled(!chosen.isEmpty() && !m_store.isImporting());
    m_importing->setBusy(m_store.isImporting());
    if (m_focusPrimaryOnceEnabled && m_primary->isEnabled()) {
        // Stores found after all: the focus goes on to the primary button unless the person moved it.
        m_focusPrimaryOnceEnabled = false;
        if (window()->focusWidget() == m_importFile)
            m_primary->setFocus(Qt::OtherFocusReason);
    }
}

void SourcePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Look::fillGlass(painter, Look::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 26), palette());
}

WelcomeView::WelcomeView(LibraryStore& store, FilePanels& panels, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* backdrop = new AmbientBackground(this);
    backdrop->setTint(Palette::colors()[0]);
    backdrop->setIntensity(AmbientBackground::fullIntensity);

    auto* front = new QWidget(this);
    auto* column = new QVBoxLayout(front);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(26);
    column->setAlignment(Qt::AlignCenter);
    auto* hero = new QVBoxLayout;
    hero->setSpacing(12);
    hero->addWidget(new Logo(front), 0, Qt::AlignHCenter);
    hero->addWidget(plainLabel(QStringLiteral("Tidewell"), Look::roundedBold(40), front), 0,
                    Qt::AlignHCenter);
    auto* tagline =
        plainLabel(PlatformWording::text(QStringLiteral("Every bookmark from every browser, sorted "
                                                        "beautifully.\nPrivately, right here on your Mac.")),
                   Look::font(Look::title3), Ink::secondary(), front);
    tagline->setAlignment(Qt::AlignCenter);
    hero->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addLayout(hero);

    m_picker = new SourcePicker(store, panels, QStringLiteral("Import & Organize"), front);
    m_picker->setFixedWidth(520);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);
    connect(m_picker, &SourcePicker::importRequested, this, [this] {
        const QList<DetectedSource> chosen =
            SourcePickerPresenter::chosen(m_store.detectedSources(), m_picker->excluded());
        QPointer<LibraryStore> store(&m_store);
        [](QPointer<LibraryStore> store, QList<DetectedSource> chosen) -> QCoro::Task<> {
            // A named task: GCC 12 destroys temporaries of a co_await expression twice.
            QCoro::Task<qsizetype> importing = store->importSources(std::move(chosen));
            co_await importing;
            if (store)
                store->organize();
        }(store, chosen);
    });

    // Where organizing happens, and under it why the language model is not used when it is wanted.
    auto* footnote = new QVBoxLayout;
    footnote->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* lock = new QLabel(front);
    Inks::setSymbol(lock, QStringLiteral("lock.shield"), Ink::secondary(), 12);
    m_footnote = plainLabel(QString(), Look::font(Look::caption), Ink::secondary(), front);
    line->addStretch();
    line->addWidget(lock);
    line->addWidget(m_footnote);
    line->addStretch();
    footnote->addLayout(line);
    m_reason = plainLabel(QString(), Look::font(Look::caption), Ink::tertiary(), front);
    m_reason->setAlignment(Qt::AlignCenter);
    footnote->addWidget(m_reason, 0, Qt::AlignHCenter);
    column->addLayout(footnote);
    refreshFootnote();

    // In a window lower than the screen's content (the smallest window at a large scale), the
    // content scrolls over the backdrop instead of being squeezed.
    QScrollArea* scroll = Look::transparentScroll(front, this);
    stack->addWidget(scroll);
    stack->addWidget(backdrop);
    scroll->raise();

    // Return and Enter press the primary button wherever focus is on the screen (it has no text field).
    m_picker->pressPrimaryOnReturnIn(this);
}

void WelcomeView::refreshFootnote()
{
    // The setting and the model's availability are read anew each time the screen shows.
    const SourcePickerPresenter::Footnote footnote = SourcePickerPresenter::privacyFootnote(
        m_store.enginePreference(), FoundationModelOrganizer::unavailableReason(*LanguageModel::platform()));
    m_footnote->setText(footnote.text);
    m_reason->setText(footnote.reason.value_or(QString()));
    m_reason->setVisible(footnote.reason.has_value());
}

void WelcomeView::showEvent(QShowEvent* event)
{
    refreshFootnote();
    QWidget::showEvent(event);
}
