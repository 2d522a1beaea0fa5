#include "ui/windows/SettingsWindow.h"

#include "platform/core/PlatformWording.h"
#include "platform/gui/SymbolFont.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/windows/FormSection.h"
#include "ui/windows/SettingsPresenter.h"
#include "ui/windows/WindowKeys.h"
#include "ui/windows/WindowText.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>

using WindowText::Tone;

namespace {

template <typename T> QComboBox* picker(const QList<std::pair<T, QString>>& choices, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [value, label] : choices)
        box->addItem(label, int(value));
    box->setFont(Look::font(Look::body));
    return box;
}

template <typename T> void select(QComboBox* box, T value)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(int(value)));
}

void setOn(ToggleSwitch* toggle, bool on)
{
    const QSignalBlocker blocker(toggle);
    toggle->setChecked(on);
}

QPushButton* button(const QString& title, QWidget* parent)
{
    return new GlassButton(title, GlassButton::Kind::glass, GlassButton::Size::regular, parent);
}

// Pickers of one form as wide as the widest, so they line up at both edges.
void sameWidth(const QList<QComboBox*>& pickers)
{
    int width = 0;
    for (const QComboBox* picker : pickers)
        width = std::max(width, picker->sizeHint().width());
    for (QComboBox* picker : pickers)
        picker->setFixedWidth(width);
}

ToggleSwitch* toggle(QWidget* parent, const std::function<void(bool)>& changed)
{
    auto* result = new ToggleSwitch(parent, ToggleSwitch::Size::small);
    QObject::connect(result, &ToggleSwitch::toggled, result, changed);
    return result;
}

} // namespace

SettingsWindow::SettingsWindow(SettingsPresenter& presenter, QWidget* parent)
    : QWidget(parent), m_presenter(presenter)
{
    Accessibility::provideFor(this, &Accessibility::withRole<QAccessible::Window>);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(generalTab(), QStringLiteral("General"));
    m_tabs->addTab(shortcutsTab(), QStringLiteral("Shortcuts"));
    m_tabs->addTab(privacyTab(), QStringLiteral("Privacy"));
    m_tabs->addTab(libraryTab(), QStringLiteral("Library"));
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs);
    setFixedSize(windowWidth, windowHeight);

    WindowKeys::closeWith(this);
    // Ctrl+Tab and Ctrl+Page Down go to the next tab, with Shift or Page Up to the previous one,
    // round at the ends, wherever focus is in the window.
    const auto switchTabs = [this](const QList<QKeySequence>& keys, int step) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            connect(shortcut, &QShortcut::activated, this, [this, step] {
                m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + m_tabs->count()) % m_tabs->count());
            });
        }
    };
    switchTabs(QKeySequence::keyBindings(QKeySequence::NextChild) +
                   QList<QKeySequence>{Qt::CTRL | Qt::Key_PageDown},
               1);
    switchTabs(QKeySequence::keyBindings(QKeySequence::PreviousChild) +
                   QList<QKeySequence>{Qt::CTRL | Qt::Key_PageUp, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab},
               -1);

    connect(&m_presenter, &SettingsPresenter::changed, this, &SettingsWindow::showSettings);
    applyLook();
    showSettings();
}

QWidget* SettingsWindow::page(QWidget* content)
{
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(10);
    column->addStretch(1);
    QScrollArea* scroll = Look::transparentScroll(content, this);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control, never to the page
    return scroll;
}

QWidget* SettingsWindow::generalTab()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);

    auto* appearance = new FormSection(QStringLiteral("Appearance"), content);
    m_appearance = picker(SettingsPresenter::appearanceChoices(), appearance);
    connect(m_appearance, &QComboBox::activated, this,
            [this] { m_presenter.setAppearance(AppearanceChoice(m_appearance->currentData().toInt())); });
    appearance->addRow(QStringLiteral("Appearance"), m_appearance);
    column->addWidget(appearance);

    auto* organizing = new FormSection(QStringLiteral("Organizing"), content);
    m_engine = picker(m_presenter.engineChoices(), organizing);
    connect(m_engine, &QComboBox::activated, this,
            [this] { m_presenter.setEngine(EnginePreference(m_engine->currentData().toInt())); });
    organizing->addRow(QStringLiteral("Sort with"), m_engine);
    auto* status = new QWidget;
    auto* statusLine = new QHBoxLayout(status);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->setSpacing(4);
    statusLine->addStretch(0);
    m_modelIcon = new QLabel(status);
    WindowText::setSymbol(m_modelIcon, QStringLiteral("checkmark.circle.fill"), 14, Tone::green);
    statusLine->addWidget(m_modelIcon, 0, Qt::AlignTop);
    m_modelText = WindowText::label(QString(), Look::body, QFont::Normal, Tone::secondary, true, status);
    m_modelText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLine->addWidget(m_modelText, 1);
    m_modelRow = organizing->addRow(SettingsPresenter::modelRowLabel(), status, true);
    for (QLabel* label : m_modelRow->findChildren<QLabel*>())
        if (label->buddy() == status)
            m_modelTitle = label;
    m_granularity = picker(SettingsPresenter::granularityChoices(), organizing);
    connect(m_granularity, &QComboBox::activated, this,
            [this] { m_presenter.setGranularity(Granularity(m_granularity->currentData().toInt())); });
    organizing->addRow(QStringLiteral("Categories"), m_granularity);
    sameWidth({m_appearance, m_engine, m_granularity});
    organizing->addNote(
        QStringLiteral("Bookmarks you move by hand stay where you put them when you re-organize."));
    m_autoSync = toggle(organizing, [this](bool on) { m_presenter.setAutoSync(on); });
    organizing->addRow(QStringLiteral("Keep in sync with my browsers"), m_autoSync);
    organizing->addNote(QStringLiteral("New bookmarks you save in your browsers are picked up and filed "
                                       "automatically. Ones you delete here stay deleted."));
    column->addWidget(organizing);

    // The update check has no framework here: only the version stays.
    auto* updates = new FormSection(QStringLiteral("Updates"), content);
    m_version = WindowText::label(m_presenter.version(), Look::body, QFont::Normal, Tone::secondary);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    updates->addRow(QStringLiteral("Version"), m_version);
    column->addWidget(updates);
    return page(content);
}

QWidget* SettingsWindow::shortcutsTab()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* section = new FormSection(PlatformWording::text(QStringLiteral("Menu Bar & Shortcuts")), content);
    m_tray = toggle(section, [this](bool on) { m_presenter.setShowMenuBarExtra(on); });
    section->addRow(PlatformWording::text(QStringLiteral("Show Tidewell in the menu bar")), m_tray);
    section->addNote(PlatformWording::text(
        QStringLiteral("Search and open any bookmark from the menu bar, whatever app you're in.")));
    m_hotKey = toggle(section, [this](bool on) { m_presenter.setHotKeyOn(on); });
    section->addRow(m_presenter.hotKeyToggleLabel(), m_hotKey);
    m_login = toggle(section, [this](bool on) { m_presenter.setLaunchAtLogin(on); });
    section->addRow(QStringLiteral("Open at login"), m_login);
    m_loginNote = section->addNote(QString());
    column->addWidget(section);
    return page(content);
}

QWidget* SettingsWindow::privacyTab()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* section = new FormSection(QStringLiteral("Privacy"), content);
    m_icons = toggle(section, [this](bool on) { m_presenter.setFetchIcons(on); });
    section->addRow(QStringLiteral("Show website icons"), m_icons);
    section->addNote(
        PlatformWording::text(QStringLiteral("Icons come straight from each website, never through a "
                                             "third-party service. Organizing always happens on "
                                             "this Mac; the app only contacts websites for icons and when "
                                             "you ask (checking links, adding a link).")));
    // No system-wide search index here: the Spotlight switch and its note are left out.
    m_clearIcons = button(QStringLiteral("Clear Icon Cache"), section);
    connect(m_clearIcons, &QPushButton::clicked, &m_presenter, &SettingsPresenter::clearIconCache);
    auto* buttonRow = new QWidget;
    auto* buttonLine = new QHBoxLayout(buttonRow);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->addWidget(m_clearIcons);
    buttonLine->addStretch(1);
    section->addRow(buttonRow);
    column->addWidget(section);
    return page(content);
}

QWidget* SettingsWindow::libraryTab()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* section = new FormSection(QStringLiteral("Library"), content);
    m_bookmarks = WindowText::label(QString(), Look::body, QFont::Normal, Tone::secondary);
    section->addRow(QStringLiteral("Bookmarks"), m_bookmarks);
    m_duplicates = WindowText::label(QString(), Look::body, QFont::Normal, Tone::secondary);
    section->addRow(QStringLiteral("Saved in more than one browser"), m_duplicates)
        ->setToolTip(
            QStringLiteral("Pages saved in several browsers appear once here, marked with each browser."));
    m_bringBack = button(QString(), section);
    connect(m_bringBack, &QPushButton::clicked, &m_presenter, &SettingsPresenter::bringBack);
    m_deletedRow = section->addRow(QStringLiteral("Deleted here"), m_bringBack);
    m_deletedRow->setToolTip(QStringLiteral("Deleted bookmarks stay deleted even when browsers sync. This "
                                            "re-imports any that still exist in your browsers."));
    auto* actions = new QWidget;
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    m_showFolder = button(PlatformWording::text(QStringLiteral("Show Library in Finder")), actions);
    connect(m_showFolder, &QPushButton::clicked, &m_presenter, &SettingsPresenter::showLibraryFolder);
    m_erase = button(QStringLiteral("Erase Library…"), actions);
    connect(m_erase, &QPushButton::clicked, &m_presenter, &SettingsPresenter::eraseLibrary);
    line->addWidget(m_showFolder);
    line->addStretch(1);
    line->addWidget(m_erase);
    section->addRow(actions);
    column->addWidget(section);
    return page(content);
}

void SettingsWindow::showSettings()
{
    select(m_appearance, m_presenter.appearance());
    const QList<std::pair<EnginePreference, QString>> engines = m_presenter.engineChoices();
    for (int i = 0; i < engines.size(); ++i)
        m_engine->setItemText(i, engines[i].second);
    select(m_engine, m_presenter.engine());
    const std::optional<SettingsPresenter::ModelStatus> status = m_presenter.modelStatus();
    m_modelRow->setVisible(status.has_value());
    if (status) {
        m_modelIcon->setVisible(status->ready);
        m_modelText->setText(status->text);
        // "Ready" sits at the trailing edge beside its mark; a reason takes the row's width to wrap in.
        auto* line = static_cast<QHBoxLayout*>(m_modelText->parentWidget()->layout());
        line->setStretch(0, status->ready ? 1 : 0);
        line->setStretchFactor(m_modelText, status->ready ? 0 : 1);
        WindowText::setTone(m_modelText, status->ready ? Tone::primary : Tone::secondary);
    }
    select(m_granularity, m_presenter.granularity());
    setOn(m_autoSync, m_presenter.autoSync());
    setOn(m_tray, m_presenter.showMenuBarExtra());
    setOn(m_hotKey, m_presenter.hotKeyOn());
    setOn(m_login, m_presenter.launchAtLogin());
    const SettingsPresenter::Note note = m_presenter.loginNote();
    m_loginNote->setText(note.text);
    WindowText::setTone(m_loginNote, note.isError ? Tone::orange : Tone::secondary);
    setOn(m_icons, m_presenter.fetchIcons());
    m_bookmarks->setText(m_presenter.bookmarkCount());
    m_duplicates->setText(m_presenter.duplicateCount());
    const std::optional<QString> bringBack = m_presenter.bringBackTitle();
    m_deletedRow->setVisible(bringBack.has_value());
    m_bringBack->setText(bringBack.value_or(QString()));
}

void SettingsWindow::applyLook()
{
    WindowText::applyTones(this);
    const QColor icon = palette().color(QPalette::WindowText);
    const QStringList symbols = {QStringLiteral("gearshape"), QStringLiteral("command"),
                                 QStringLiteral("hand.raised"), QStringLiteral("books.vertical")};
    for (int i = 0; i < symbols.size(); ++i)
        m_tabs->setTabIcon(i, SymbolFont::icon(PlatformWording::symbol(symbols[i]), icon, 16));
    // The destructive button reads red, as dark (or light) as reads on the button even when pressed.
    QPalette destructive = m_erase->palette();
    destructive.setColor(QPalette::ButtonText,
                         Palette::readableOn(Palette::red(), GlassButton::surface(palette())));
    m_erase->setPalette(destructive);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showSettings(); // stored settings may have changed elsewhere while the window was away
    // Keys go to the first control from the start, and the focus shows where they go.
    if (!focusWidget())
        m_appearance->setFocus(Qt::OtherFocusReason);
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyLook();
}
