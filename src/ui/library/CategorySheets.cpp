/*
 * Builds the dialogs that edit a category, rename a tag and create a category. The two category
 * sheets share the helpers at the top, check the name through SidebarPresenter, and write to the
 * store themselves before they accept. The tag dialog touches no store: it holds the edited text
 * and reports accepted or rejected. Both sheets derive the state of their confirm button from the
 * name field each time its text changes.
 */
#include "ui/library/CategorySheets.h"

#include "platform/core/PlatformWording.h"
#include "platform/core/SymbolNames.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "store/SymbolPicker.h"
#include "ui/app/WindowFrames.h"
#include "ui/library/SidebarPresenter.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Starts a sheet and returns its layout, owned by the sheet, with the heading already in it; the
// callers append their rows below. Has to run before the sheet is shown, since window flags and
// modality take effect on showing.
QVBoxLayout* sheetLayout(QDialog* sheet, const QString& title)
{
    WindowFrames::sheet(*sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedWidth(380);
    sheet->setWindowTitle(title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, sheet);
    heading->setFont(Look::font(15, QFont::Bold));
    layout->addWidget(heading);
    return layout;
}

// A field whose only words are its placeholder is named by them.
template <typename Field> void nameByPlaceholder(Field* field)
{
    // Copies the text as it is now, so the placeholder has to be set first.
    field->setAccessibleName(field->placeholderText());
}

QPlainTextEdit* summaryEdit(QDialog* sheet, const QString& placeholder)
{
    auto* edit = new QPlainTextEdit(sheet);
    edit->setPlaceholderText(placeholder);
    nameByPlaceholder(edit);
    // Otherwise Tab would insert a tab character and the keyboard could not move on to the
    // buttons.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // Room for two to three lines plus 12 pixels: with a line spacing of 16 the height stays
    // between 44 and 60.
    edit->setMinimumHeight(2 * line + 12);
    edit->setMaximumHeight(3 * line + 12);
    return edit;
}

// Every symbol name the application draws, offered as the person types any part of it.
QCompleter* symbolCompleter(QObject* parent)
{
    QStringList names = SymbolNames::all().keys();
    names.sort();
    auto* completer = new QCompleter(names, parent);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in a name, so typing "mark" finds "questionmark" as well as names that
    // begin with it.
    completer->setFilterMode(Qt::MatchContains);
    return completer;
}

// Cancel is wired here, but the confirm button is returned unconnected: each sheet connects it to
// its own method, which checks the fields before accepting.
QPushButton* buttonRow(QDialog* sheet, QVBoxLayout* layout, const QString& confirm)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    // Push buttons in a dialog are auto-default, so Cancel would become the button that Return
    // presses while it has focus.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject); // Escape rejects too
    auto* confirmButton = new QPushButton(confirm, sheet);
    confirmButton->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(confirmButton);
    layout->addLayout(row);
    return confirmButton;
}

} // namespace

RenameCategorySheet::RenameCategorySheet(LibraryStore& store, const BookmarkCategory& category,
                                         QWidget* parent)
    : QDialog(parent), m_store(store), m_category(category)
{
    QVBoxLayout* layout = sheetLayout(this, QStringLiteral("Edit Category"));
    auto* row = new QHBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setFixedWidth(36);
    m_preview->setAlignment(Qt::AlignCenter);
    row->addWidget(m_preview);
    auto* fields = new QVBoxLayout;
    // Made with its text, a line edit holds all of it (setText() keeps 32,767 characters).
    m_name = new QLineEdit(category.name, this);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_symbol = new QLineEdit(category.symbol, this);
    m_symbol->setPlaceholderText(PlatformWording::text(QStringLiteral("SF Symbol name")));
    m_symbol->setCompleter(symbolCompleter(m_symbol));
    nameByPlaceholder(m_name);
    nameByPlaceholder(m_symbol);
    fields->addWidget(m_name);
    fields->addWidget(m_symbol);
    row->addLayout(fields, 1);
    layout->addLayout(row);
    m_symbolNote = new QLabel(this);
    // The note is made from what was typed, which a label could otherwise take for rich text.
    m_symbolNote->setTextFormat(Qt::PlainText);
    m_symbolNote->setWordWrap(true);
    m_symbolNote->setFont(Look::font(Look::caption));
    layout->addWidget(m_symbolNote);
    m_summary = summaryEdit(this, QStringLiteral("What belongs here (helps sorting)"));
    m_summary->setPlainText(category.summary);
    layout->addWidget(m_summary);
    m_save = buttonRow(this, layout, QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, &RenameCategorySheet::save);
    connect(m_name, &QLineEdit::textChanged, this, &RenameCategorySheet::refresh);
    connect(m_symbol, &QLineEdit::textChanged, this, &RenameCategorySheet::refresh);
    // Sets the preview, the note and the Save button for the initial text, which was filled in
    // before the signals were connected. All the widgets it touches exist by now.
    refresh();
}

// Falls back to a question mark while the typed name is not a valid symbol, so the preview has
// something to draw during typing.
QString RenameCategorySheet::previewSymbol() const
{
    return SymbolPicker::isValid(m_symbol->text()) ? m_symbol->text() : QStringLiteral("questionmark");
}

// Works everything out again from the fields and the current palette, so it can be called at any
// time after construction and repeated without harm.
void RenameCategorySheet::refresh()
{
    m_save->setEnabled(SidebarPresenter::canConfirm(m_name->text()));
    m_preview->setPixmap(
        SymbolFont::icon(previewSymbol(), Palette::color(m_category.colorIndex), 28).pixmap(28, 28));
    const std::optional<QString> note =
        SidebarPresenter::unknownSymbolNote(m_symbol->text(), &SymbolPicker::isValid);
    m_symbolNote->setText(note.value_or(QString()));
    // A hidden label takes no room in the layout, so the summary field moves up when there is no
    // note.
    m_symbolNote->setVisible(note.has_value());
    // The orange is adjusted for contrast against the current window colour, so it has to be
    // worked out again when the theme changes.
    QPalette tone = m_symbolNote->palette();
    tone.setColor(QPalette::WindowText,
                  Palette::readableOn(Palette::orange(), palette().color(QPalette::Window)));
    m_symbolNote->setPalette(tone);
}

// Of the widgets refresh() uses, m_save is made last, so once it is set the others exist too. The
// palette that refresh() gives the note raises its change event on that label, not on this sheet,
// so this does not call itself again.
void RenameCategorySheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_save)
        refresh();
}

void RenameCategorySheet::save()
{
    // Repeats the test behind the button's enabled state, so the rule holds however this method is
    // reached.
    if (!SidebarPresenter::canConfirm(m_name->text()))
        return;
    // The store is updated before accept(), so whoever acts on the accepted signal already finds
    // the change there.
    m_store.updateCategory(SidebarPresenter::editedCategory(
        m_category, m_name->text(), m_symbol->text(), m_summary->toPlainText(), &SymbolPicker::isValid));
    accept();
}

RenameTagAlert::RenameTagAlert(const QString& tag, QWidget* parent) : QDialog(parent)
{
    // The tag is shortened twice for display: cut for the window title, then elided to 360 pixels
    // for the heading. The heading is measured in the bold font it is drawn with, as regular
    // metrics would give a wrong width.
    const QString title = QStringLiteral("Rename #") + BoundedText::cut(tag);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    QFont bold = font();
    bold.setBold(true);
    auto* heading = new QLabel(BoundedText::elided(title, QFontMetrics(bold), 360), this);
    // A tag may contain characters that look like markup; they are shown as they are.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(
        new QLabel(QStringLiteral("Renaming it to a tag you already use merges the two."), this));
    m_field = new QLineEdit(tag, this); // the whole tag (see the rename sheet)
    m_field->setPlaceholderText(QStringLiteral("Tag"));
    nameByPlaceholder(m_field);
    layout->addWidget(m_field);
    auto* buttons = new QDialogButtonBox(this);
    // The button box places its buttons by role, in the order usual on the platform, and its
    // accepted and rejected signals follow from the roles too.
    buttons->addButton(QStringLiteral("Rename"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

NewCategorySheet::NewCategorySheet(LibraryStore& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    QVBoxLayout* layout = sheetLayout(this, QStringLiteral("New Category"));
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    nameByPlaceholder(m_name);
    layout->addWidget(m_name);
    m_summary = summaryEdit(this, QStringLiteral("What belongs here (optional, helps sorting)"));
    layout->addWidget(m_summary);
    auto* hint = new QLabel(
        QStringLiteral(
            "Drag bookmarks onto it in the sidebar. Hand-placed bookmarks stay put when you re-organize."),
        this);
    hint->setWordWrap(true);
    hint->setFont(Look::font(10));
    Inks::setColor(hint, Ink::secondary());
    layout->addWidget(hint);
    m_create = buttonRow(this, layout, QStringLiteral("Create"));
    // The name starts empty and textChanged has not fired yet, so the button has to be disabled by
    // hand.
    m_create->setEnabled(false);
    connect(m_create, &QPushButton::clicked, this, &NewCategorySheet::create);
    connect(m_name, &QLineEdit::returnPressed, this, &NewCategorySheet::create);
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_create->setEnabled(SidebarPresenter::canConfirm(text)); });
}

void NewCategorySheet::create()
{
    const QString name = SidebarPresenter::trimHorizontal(m_name->text());
    // A name that trims to nothing creates no category and leaves the sheet open.
    if (name.isEmpty())
        return;
    const QString summary = m_summary->toPlainText().trimmed();
    // This sheet has no symbol field, so the picker is given the name and summary to settle on
    // one.
    const QString symbol = m_store.symbolPicker().validated(QString(), name, summary, {});
    const BookmarkCategory category = m_store.createCategory(name, symbol, summary);
    // Selecting needs the identifier of the category just created, so it follows createCategory().
    m_store.setSelection(SidebarItem::category(category.id));
    accept();
}
