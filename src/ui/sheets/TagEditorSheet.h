#pragma once

#include "ui/sheets/TagEditorPresenter.h"

#include <QDialog>
#include <QPointer>

class LibraryStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The sheet that adds tags to and removes tags from the store's tag editor targets. Every change
// goes to the store at once; there is nothing to cancel.
class TagEditorSheet : public QDialog {
    Q_OBJECT
public:
    explicit TagEditorSheet(LibraryStore& store, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* doneButton() const { return m_done; }
    const TagEditorPresenter::State& state() const { return m_state; }
    // The suggestion buttons shown, in order (at most twelve).
    QList<QWidget*> suggestionButtons() const { return m_suggestionButtons; }
    QList<QWidget*> chips() const { return m_chips; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

    // Return in the field and "Done": adds what the field holds and empties it.
    void commit();
    void pickSuggestion(const QString& tag);

    // Reads the store again (the store's changes call it).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited(const QString& text);
    // Gives the focus to the stop of `tag` among `stops` (one for each of `tags`), else to the one at
    // `index`, else to the field.
    void keepFocus(const QList<QWidget*>& stops, const QStringList& tags, qsizetype index,
                   const QString& tag);

    QPointer<LibraryStore> m_store;
    QSet<QUuid> m_targets; // as the sheet was built: chips and suggestions act on these
    TagEditorPresenter::State m_state;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_chipArea;
    QLabel* m_noTags;
    QLineEdit* m_field;
    QWidget* m_suggestionArea;
    QLabel* m_suggestionHeading;
    QWidget* m_suggestionFlow;
    QPushButton* m_done;
    QList<QWidget*> m_chips;
    QList<QWidget*> m_suggestionButtons;
};
