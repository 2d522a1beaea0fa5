#pragma once

#include "models/BookmarkCategory.h"

#include <QDialog>

class LibraryStore;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Edit Category": name, symbol name with a live preview, and description of one category.
class RenameCategorySheet : public QDialog {
    Q_OBJECT
public:
    RenameCategorySheet(LibraryStore& store, const BookmarkCategory& category, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* symbolField() const { return m_symbol; }
    QPlainTextEdit* summaryField() const { return m_summary; }
    QPushButton* saveButton() const { return m_save; }
    // Says, while the symbol name is unknown, that Save keeps the current symbol.
    QLabel* symbolNote() const { return m_symbolNote; }
    // The symbol the preview shows.
    QString previewSymbol() const;
    void save();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    LibraryStore& m_store;
    BookmarkCategory m_category;
    QLabel* m_preview;
    QLineEdit* m_name;
    QLineEdit* m_symbol;
    QLabel* m_symbolNote;
    QPlainTextEdit* m_summary;
    QPushButton* m_save = nullptr; // made last
};

// "Rename #tag": the new name of a tag, the whole tag to start with.
class RenameTagAlert : public QDialog {
    Q_OBJECT
public:
    explicit RenameTagAlert(const QString& tag, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }

private:
    QLineEdit* m_field;
};

// "New Category": creates a category by hand and selects it.
class NewCategorySheet : public QDialog {
    Q_OBJECT
public:
    explicit NewCategorySheet(LibraryStore& store, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* summaryField() const { return m_summary; }
    QPushButton* createButton() const { return m_create; }
    void create();

private:
    LibraryStore& m_store;
    QLineEdit* m_name;
    QPlainTextEdit* m_summary;
    QPushButton* m_create;
};
