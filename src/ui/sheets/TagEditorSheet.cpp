#include "ui/sheets/TagEditorSheet.h"

#include "models/Tag.h"
#include "store/LibraryStore.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Chips.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* label(const QFont& font, const Ink& ink, QWidget* parent)
{
    return Look::plainLabel(QString(), font, ink, parent);
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// A suggestion: a compact chip that adds its tag when clicked, or with Space or Return while it has
// the focus, which its ring shows.
class SuggestionButton : public QToolButton {
public:
    SuggestionButton(QString tag, QWidget* parent) : QToolButton(parent), m_tag(std::move(tag))
    {
        setAutoRaise(true);
        setToolTip(QStringLiteral("Add #") + BoundedText::cut(m_tag));
        setAccessibleName(QStringLiteral("#") + BoundedText::cut(m_tag));
        setFixedSize(ChipPainter::tagSize(m_tag, std::nullopt, true, false));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ChipPainter::paintTag(painter, QPointF(0, 0), m_tag, std::nullopt, true, false, Palette::accent(),
                              Look::secondaryText(palette()), {palette().color(QPalette::Window)});
        if (hasFocus()) {
            const QRectF edge = QRectF(rect()).adjusted(1, 1, -1, -1);
            Focus::drawRing(painter, Look::roundedRect(edge, edge.height() / 2), palette());
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // A focused suggestion takes Return as Space, rather than the sheet's "Done".
        if (Focus::isReturn(event)) {
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }

private:
    QString m_tag;
};

} // namespace

TagEditorSheet::TagEditorSheet(LibraryStore& store, QWidget* parent) : QDialog(parent), m_store(&store)
{
    setWindowTitle(QStringLiteral("Tags"));
    setFixedWidth(420);
    const Ink secondary = Ink::secondary();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    m_title = label(Look::font(Look::title3, QFont::Bold), Ink::primary(), this);
    m_subtitle = label(Look::font(Look::callout), secondary, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFixedWidth(420 - 44);
    header->addWidget(m_title);
    header->addWidget(m_subtitle);
    column->addLayout(header);

    m_chipArea = new QWidget(this);
    m_chipArea->setFixedWidth(420 - 44);
    new FlowLayout(m_chipArea, 6);
    m_chipArea->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipArea);
    m_noTags = label(Look::font(Look::callout), Ink::tertiary(), this);
    m_noTags->setText(QStringLiteral("No tags yet."));
    column->addWidget(m_noTags);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Add tags, separated by commas"));
    m_field->setAccessibleName(m_field->placeholderText()); // the field's only words
    connect(m_field, &QLineEdit::textChanged, this, &TagEditorSheet::textEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &TagEditorSheet::commit);
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    m_suggestionArea = new QWidget(this);
    auto* suggestions = new QVBoxLayout(m_suggestionArea);
    suggestions->setContentsMargins(0, 0, 0, 0);
    suggestions->setSpacing(6);
    m_suggestionHeading = label(Look::font(Look::caption, QFont::DemiBold), secondary, m_suggestionArea);
    suggestions->addWidget(m_suggestionHeading);
    m_suggestionFlow = new QWidget(m_suggestionArea);
    m_suggestionFlow->setFixedWidth(420 - 44);
    new FlowLayout(m_suggestionFlow, 6);
    m_suggestionFlow->layout()->setContentsMargins(0, 0, 0, 0);
    suggestions->addWidget(m_suggestionFlow);
    column->addWidget(m_suggestionArea);

    auto* footer = new QHBoxLayout;
    QLabel* hint = label(Look::font(Look::caption), secondary, this);
    hint->setText(QStringLiteral("Search with #tag, or pick a tag in the sidebar."));
    footer->addWidget(hint);
    footer->addStretch();
    m_done = new GlassButton(QStringLiteral("Done"), GlassButton::Kind::prominent, GlassButton::Size::regular,
                             this);
    // Return in the field commits through the field; the button takes Return elsewhere.
    m_done->setAutoDefault(false);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, [this] {
        commit();
        accept();
    });
    footer->addWidget(m_done);
    column->addLayout(footer);

    connect(&store, &LibraryStore::bookmarksChanged, this, &TagEditorSheet::refresh);
    connect(&store, &LibraryStore::tagEditorTargetsChanged, this, &TagEditorSheet::refresh);
    refresh();
}

void TagEditorSheet::refresh()
{
    if (!m_store)
        return;
    // The chips and suggestions are made anew: the keyboard focus on one of them stays on its tag, or
    // goes on to the one now in its place (after a removal or a pick), or to the field.
    QWidget* const focused = focusWidget();
    const qsizetype focusedChip = m_chips.indexOf(focused);
    const qsizetype focusedSuggestion = m_suggestionButtons.indexOf(focused);
    const QString focusedTag = focusedChip >= 0         ? m_state.current.at(focusedChip).tag
                               : focusedSuggestion >= 0 ? m_state.suggestions.at(focusedSuggestion)
                                                        : QString();

    // Chips and suggestions act on the targets as they were when the sheet was last built.
    m_targets = m_store->tagEditorTargets();
    m_state = TagEditorPresenter::state(m_store->bookmarks(), m_store->tagEditorTargets(), m_store->allTags(),
                                        m_store->allCounts(), m_field->text());
    m_title->setText(m_state.title);
    // At most two lines, the second elided.
    m_subtitle->setText(
        BoundedText::wrapped(m_state.subtitle, m_subtitle->font(), m_subtitle->width(), 2).join(u'\n'));

    clearLayout(m_chipArea->layout());
    m_chips.clear();
    for (const TagEditorPresenter::CurrentTag& current : m_state.current) {
        const QString tag = current.tag;
        auto* chip = new TagChip(
            tag, current.detail, false,
            [this, tag] {
                // Deferred: the chip that was clicked goes away when the store changes.
                QTimer::singleShot(0, this, [this, tag] {
                    if (m_store)
                        m_store->removeTag(tag, m_targets);
                });
            },
            m_chipArea);
        m_chipArea->layout()->addWidget(chip);
        chip->show(); // the layout would show it only later, after its height was measured
        m_chips.append(chip);
    }
    m_chipArea->setVisible(!m_chips.isEmpty());
    m_noTags->setVisible(m_chips.isEmpty());

    clearLayout(m_suggestionFlow->layout());
    m_suggestionButtons.clear();
    m_suggestionHeading->setText(m_state.suggestionsHeading);
    for (const QString& tag : m_state.suggestions.mid(0, TagEditorPresenter::maximumSuggestions)) {
        auto* button = new SuggestionButton(tag, m_suggestionFlow);
        connect(button, &QToolButton::clicked, this, [this, tag] { pickSuggestion(tag); });
        m_suggestionFlow->layout()->addWidget(button);
        button->show();
        m_suggestionButtons.append(button);
    }
    m_suggestionArea->setVisible(!m_state.suggestions.isEmpty());
    m_chipArea->layout()->invalidate();
    m_suggestionFlow->layout()->invalidate();
    m_chipArea->setFixedHeight(m_chipArea->layout()->heightForWidth(m_chipArea->width()));
    m_suggestionFlow->setFixedHeight(m_suggestionFlow->layout()->heightForWidth(m_suggestionFlow->width()));

    // Tab follows the sheet from the top: the chips' remove marks, the field, the suggestions, "Done".
    QList<QWidget*> stops = m_chips;
    stops << m_field << m_suggestionButtons << m_done;
    for (qsizetype i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);
    if (focusedChip >= 0) {
        QStringList tags;
        for (const TagEditorPresenter::CurrentTag& current : m_state.current)
            tags.append(current.tag);
        keepFocus(m_chips, tags, focusedChip, focusedTag);
    } else if (focusedSuggestion >= 0) {
        keepFocus(m_suggestionButtons, m_state.suggestions, focusedSuggestion, focusedTag);
    }
}

void TagEditorSheet::keepFocus(const QList<QWidget*>& stops, const QStringList& tags, qsizetype index,
                               const QString& tag)
{
    const qsizetype same = tags.indexOf(tag);
    if (same >= 0 && same < stops.size())
        index = same;
    (index < stops.size() ? stops.at(index) : m_field)->setFocus(Qt::OtherFocusReason);
}

bool TagEditorSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Backspace in the empty field takes off the last tag, as in other tag and address fields; held
    // down, it erases the text and stops there.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat() &&
            m_field->text().isEmpty() && !m_state.current.isEmpty()) {
            if (m_store)
                m_store->removeTag(m_state.current.last().tag, m_targets);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TagEditorSheet::textEdited(const QString& text)
{
    const std::optional<TagEditorPresenter::CommaOutcome> outcome = TagEditorPresenter::applyCommaRule(text);
    if (outcome) {
        if (m_store)
            m_store->addTags(outcome->commit, m_targets);
        // Changing the text runs this again, which then finds no comma.
        m_field->setText(outcome->remaining);
        return;
    }
    refresh();
}

void TagEditorSheet::commit()
{
    const QStringList tags = Tag::parse(m_field->text());
    if (!tags.isEmpty() && m_store)
        m_store->addTags(tags, m_store->tagEditorTargets());
    m_field->clear();
}

void TagEditorSheet::pickSuggestion(const QString& tag)
{
    if (m_store)
        m_store->addTags({tag}, m_targets);
    m_field->clear();
}

void TagEditorSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_field->setFocus();
}

void TagEditorSheet::done(int result)
{
    // Closing the sheet in any way gives the presented sheet back to the store.
    if (m_store && m_store->presentedSheet() == LibraryStore::PresentedSheet::tags)
        m_store->setPresentedSheet(std::nullopt);
    QDialog::done(result);
}
