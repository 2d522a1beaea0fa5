#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class SettingsPresenter;
class ToggleSwitch;

// The settings window: four tabs (General, Shortcuts, Privacy, Library) of grouped forms, 500 × 400.
// Everything it shows comes from the presenter and every control calls it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Tidewell Settings");
    static constexpr int windowWidth = 500, windowHeight = 400;

    explicit SettingsWindow(SettingsPresenter& presenter, QWidget* parent = nullptr);

    SettingsPresenter& presenter() const { return m_presenter; }
    QTabWidget* tabs() const { return m_tabs; }
    QComboBox* appearancePicker() const { return m_appearance; }
    QComboBox* enginePicker() const { return m_engine; }
    QWidget* modelStatusRow() const { return m_modelRow; }
    QLabel* modelStatusTitle() const { return m_modelTitle; }
    QLabel* modelStatusLabel() const { return m_modelText; }
    QComboBox* granularityPicker() const { return m_granularity; }
    ToggleSwitch* autoSyncSwitch() const { return m_autoSync; }
    QLabel* versionLabel() const { return m_version; }
    ToggleSwitch* trayIconSwitch() const { return m_tray; }
    ToggleSwitch* hotKeySwitch() const { return m_hotKey; }
    ToggleSwitch* loginSwitch() const { return m_login; }
    QLabel* loginNote() const { return m_loginNote; }
    ToggleSwitch* iconsSwitch() const { return m_icons; }
    QPushButton* clearIconsButton() const { return m_clearIcons; }
    QLabel* bookmarkCountLabel() const { return m_bookmarks; }
    QLabel* duplicateCountLabel() const { return m_duplicates; }
    QWidget* deletedRow() const { return m_deletedRow; }
    QPushButton* bringBackButton() const { return m_bringBack; }
    QPushButton* showFolderButton() const { return m_showFolder; }
    QPushButton* eraseButton() const { return m_erase; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* generalTab();
    QWidget* shortcutsTab();
    QWidget* privacyTab();
    QWidget* libraryTab();
    QWidget* page(QWidget* content);
    void showSettings();
    void applyLook();

    SettingsPresenter& m_presenter;
    QTabWidget* m_tabs;
    QComboBox* m_appearance = nullptr;
    QComboBox* m_engine = nullptr;
    QWidget* m_modelRow = nullptr;
    QLabel* m_modelTitle = nullptr;
    QLabel* m_modelIcon = nullptr;
    QLabel* m_modelText = nullptr;
    QComboBox* m_granularity = nullptr;
    ToggleSwitch* m_autoSync = nullptr;
    QLabel* m_version = nullptr;
    ToggleSwitch* m_tray = nullptr;
    ToggleSwitch* m_hotKey = nullptr;
    ToggleSwitch* m_login = nullptr;
    QLabel* m_loginNote = nullptr;
    ToggleSwitch* m_icons = nullptr;
    QPushButton* m_clearIcons = nullptr;
    QLabel* m_bookmarks = nullptr;
    QLabel* m_duplicates = nullptr;
    QWidget* m_deletedRow = nullptr;
    QPushButton* m_bringBack = nullptr;
    QPushButton* m_showFolder = nullptr;
    QPushButton* m_erase = nullptr;
};
