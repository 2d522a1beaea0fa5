#pragma once

#include <QDialog>

#include <memory>

class FilePanels;
class LibraryStore;
class QCheckBox;
class QPushButton;
class SourcePicker;

// What the import sheet decides, apart from its widgets.
namespace ImportSheetPresenter {

// The checkbox's label: organizing a library without categories, or sorting into them.
QString checkboxLabel(bool hasCategories);

enum class FollowUp { none, sort, organize };
// After an import that added `added` bookmarks: nothing unless something came and the box is
// ticked; then a sorting run into the categories there are now, or an organize run without any.
FollowUp followUp(qsizetype added, bool sortAfter, bool hasCategories);

} // namespace ImportSheetPresenter

// The sheet that imports bookmarks from the browsers' stores: it looks for them again as it opens,
// lists them in the source picker ("Import"), and after the import closes and sorts the new
// bookmarks into the categories or organizes the library, as the checkbox says.
class ImportSheet : public QDialog {
    Q_OBJECT
public:
    ImportSheet(LibraryStore& store, FilePanels& panels, QWidget* parent = nullptr);

    SourcePicker* picker() const { return m_picker; }
    QCheckBox* sortAfterBox() const { return m_sortAfter; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void startImport();
    void updateLabel();

    LibraryStore& m_store;
    SourcePicker* m_picker;
    QCheckBox* m_sortAfter;
    QPushButton* m_close;
    // The box as last ticked; an import still running when the sheet closes reads it at its end.
    std::shared_ptr<bool> m_sortAfterValue = std::make_shared<bool>(true);
    bool m_discovered = false;
};
