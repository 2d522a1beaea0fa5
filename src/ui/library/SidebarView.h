#pragma once

#include "models/BookmarkCategory.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LibraryStore;
class LinkCheckRow;
class OrganizeStatusCard;
class Prompter;
class QMenu;
class QToolButton;
class QTreeView;
class SidebarModel;

// The left column of the library: library rows, Categories, Tags and Browsers, each row with its
// count, and the organize status card pinned below. Its selection is the store's selection.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    static inline const QString tagsExpandedKey = QStringLiteral("tagsExpanded");

    explicit SidebarView(LibraryStore& store, QWidget* parent = nullptr);
    ~SidebarView() override;

    // Seams for the modal questions; tests answer them at once.
    std::function<bool(qsizetype count, const QString& name)> confirmOpenAll;
    // Asks before re-organizing a library that has categories.
    Prompter* prompter;
    // Opens the tag rename alert and hands back the new name; none when cancelled.
    std::function<std::optional<QString>(const QString& tag)> askTagName;
    // Opens the category edit sheet (window-modal, open()).
    std::function<void(const BookmarkCategory&)> presentEditSheet;

    QTreeView* tree() const { return m_tree; }
    // The Categories header's "+" (placed over its row).
    QToolButton* newCategoryButton() const { return m_newCategory; }
    SidebarModel* model() const { return m_model; }
    OrganizeStatusCard* statusCard() const { return m_card; }
    // The link-check row with its Stop button, while a check runs.
    LinkCheckRow* linkCheckRow() const;
    // The context menu of the row of that item (a category or tag); null for other rows.
    QMenu* makeContextMenu(const QModelIndex& index);
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncSelectionFromStore();
    void placeNewCategoryButton();
    void fillCategoryMenu(QMenu& menu, const BookmarkCategory& category);
    void fillTagMenu(QMenu& menu, const QString& tag);
    void renameTag(const QString& tag);

    LibraryStore& m_store;
    SidebarModel* m_model;
    QTreeView* m_tree;
    OrganizeStatusCard* m_card;
    std::unique_ptr<Prompter> m_ownPrompter;
    QToolButton* m_newCategory;
    QPointer<LinkCheckRow> m_linkCheck; // while a link check runs
    bool m_rebuilding = false;
};

// "Open 25 bookmarks from News?" as a modal alert; true for "Open 25 Tabs".
bool confirmOpenAll(qsizetype count, const QString& name, QWidget* parent = nullptr);
