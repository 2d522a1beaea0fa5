#include "platform/core/LoginItem.h"
#include "platform/gui/DialogPrompter.h"
#include "platform/testing/FakeLanguageModel.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/CategorySheets.h"
#include "ui/root/FeedbackPromptCard.h"
#include "ui/root/LoadProblemBanner.h"
#include "ui/root/OrganizingViews.h"
#include "ui/root/SaveProblemBanner.h"
#include "ui/root/SourcePickerPresenter.h"
#include "ui/root/WelcomeView.h"
#include "ui/search/QuickSearchView.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/views/CardPainter.h"
#include "ui/windows/FeedbackPresenter.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SettingsPresenter.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/WindowText.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

// Buttons are drawn as the design's glass and prominent buttons, never left as the platform's plain
// ones, and the controls of a settings form end at one trailing edge.
namespace {

bool drawnAs(const QPushButton* button, GlassButton::Kind kind)
{
    const auto* drawn = qobject_cast<const GlassButton*>(button);
    return drawn && drawn->kind() == kind;
}

// The room beside a button's title, each side.
int sidePadding(const QPushButton* button)
{
    return (button->width() - button->fontMetrics().horizontalAdvance(button->text())) / 2;
}

// Where a control's drawing ends, in window coordinates: a switch keeps room for its focus ring
// beyond its track.
int trailingEdge(const QWidget* control)
{
    const int inset = qobject_cast<const ToggleSwitch*>(control) ? ToggleSwitch::ringRoom : 0;
    return control->mapTo(control->window(), QPoint(control->width() - inset, 0)).x();
}

// A button and the kind it is drawn as.
struct Drawn {
    const char* name;
    const QPushButton* button;
    GlassButton::Kind kind;
};

// Each button is drawn as its kind, with room beside its title (a hidden one: in the size it asks for).
void expectDrawn(std::initializer_list<Drawn> places)
{
    for (const Drawn& place : places) {
        SCOPED_TRACE(place.name);
        EXPECT_TRUE(drawnAs(place.button, place.kind));
        if (place.button->isVisible())
            EXPECT_GE(sidePadding(place.button), 12);
        else
            EXPECT_GE(place.button->sizeHint().width() -
                          place.button->fontMetrics().horizontalAdvance(place.button->text()),
                      24);
    }
}

// A button as drawn at rest (without focus), `width` wide (its own width when 0): its height, its fill
// `side` pixels in from its left, its edge in the middle of its top, and of its pixels within `margins`
// of its edges, the one that stands out most from the fill (its words) and by how much.
struct Drawing {
    int height;
    QColor fill, edge, words;
    double contrast = 1;
};

Drawing drawingOf(QPushButton* button, int side, const QMargins& margins, int width = 0)
{
    const QSize size = button->size();
    button->clearFocus();
    button->resize(width > 0 ? width : size.width(), size.height());
    QApplication::processEvents();
    const QImage shot = button->grab().toImage();
    button->resize(size);
    Drawing drawing{
        shot.height(), shot.pixelColor(side, shot.height() / 2), shot.pixelColor(shot.width() / 2, 1), {}};
    const QRect inside = shot.rect().marginsRemoved(margins);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (const double ratio = Palette::contrastRatio(shot.pixelColor(x, y), drawing.fill);
                ratio > drawing.contrast) {
                drawing.contrast = ratio;
                drawing.words = shot.pixelColor(x, y);
            }
    return drawing;
}

// Two colours a person cannot tell apart (antialiasing aside).
bool alike(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

struct SettingsShown : ViewFixture {
    ScriptedPrompter prompter;
    std::unique_ptr<SettingsPresenter> presenter;
    std::unique_ptr<SettingsWindow> window;

    SettingsShown()
    {
        fillLibrary();
        store->setDeletedKeys({"https://a.org", "https://b.org"});
        SettingsPresenter::Dependencies dependencies;
        dependencies.store = store.get();
        dependencies.prompter = &prompter;
        dependencies.loginItem = std::make_shared<LoginItem>(folder.file("autostart"), "/usr/bin/tidewell");
        dependencies.model = std::make_shared<FakeLanguageModel>();
        dependencies.applyHotKey = [] {};
        dependencies.clearIconCache = [] {};
        dependencies.version = "1.4.2";
        presenter = std::make_unique<SettingsPresenter>(std::move(dependencies));
        window = std::make_unique<SettingsWindow>(*presenter);
        window->show();
        QApplication::processEvents();
    }
    void showTab(int index)
    {
        window->tabs()->setCurrentIndex(index);
        QApplication::processEvents();
    }
};

} // namespace

TEST(DrawnButtonsTest, TheFeedbackPromptAndTheTraysEmptyLibraryOfferProminentButtons)
{
    const FeedbackPromptCard card;
    EXPECT_TRUE(drawnAs(card.feedbackButton(), GlassButton::Kind::prominent));
    EXPECT_TRUE(drawnAs(card.notNowButton(), GlassButton::Kind::glass));

    ViewFixture f; // an empty library
    QuickSearchView tray(*f.store, QuickSearchModel::Flavor::tray);
    tray.show();
    QApplication::processEvents();
    ASSERT_TRUE(tray.importButton()->isVisible());
    EXPECT_TRUE(drawnAs(tray.importButton(), GlassButton::Kind::prominent));
    EXPECT_GE(sidePadding(tray.importButton()), 12);
}

// The banners over the library ("couldn't be read", "can't save") offer their answers as the
// window's other buttons: a glass one to look at the file, a prominent one for the main answer,
// drawn as the feedback window's Cancel and Send are: the same fill, edge and words, in light and dark.
TEST(DrawnButtonsTest, BannerButtonsAreDrawnLikeTheWindowsOthers)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::dark ? "dark" : "light");
        Appearance::apply(appearance);
        ViewFixture f;
        LibraryStore::LoadProblem problem;
        problem.keptAt = f.folder.file(QStringLiteral("library-unreadable.json"));
        LoadProblemBanner unreadable(*f.store, problem);
        SaveProblemBanner unsaved(*f.store, QStringLiteral("No space left on device"));
        unreadable.show();
        unsaved.show();
        QApplication::processEvents();
        ASSERT_TRUE(unreadable.okButton()->isVisible());
        ASSERT_TRUE(unsaved.retryButton()->isVisible());
        expectDrawn({
            {"couldn't be read: Show in Folder", unreadable.revealButton(), GlassButton::Kind::glass},
            {"couldn't be read: OK", unreadable.okButton(), GlassButton::Kind::prominent},
            {"can't save: Show in Folder", unsaved.revealButton(), GlassButton::Kind::glass},
            {"can't save: Try Again", unsaved.retryButton(), GlassButton::Kind::prominent},
        });

        FeedbackPresenter presenter({[](Feedback::Report) -> QCoro::Task<Feedback::Outcome> { co_return {}; },
                                     f.workspace.get(), QString(), QStringLiteral("help@example.org")});
        FeedbackWindow feedback(presenter);
        feedback.show();
        feedback.messageEditor()->setPlainText(QStringLiteral("Lovely."));
        QApplication::processEvents();
        ASSERT_TRUE(feedback.sendButton()->isEnabled());
        for (const auto& [what, banner, other] :
             {std::tuple{"couldn't be read: Show in Folder", unreadable.revealButton(),
                         feedback.cancelButton()},
              std::tuple{"couldn't be read: OK", unreadable.okButton(), feedback.sendButton()},
              std::tuple{"can't save: Show in Folder", unsaved.revealButton(), feedback.cancelButton()},
              std::tuple{"can't save: Try Again", unsaved.retryButton(), feedback.sendButton()}}) {
            SCOPED_TRACE(what);
            // At one width, room for either's words.
            const int width = std::max(banner->width(), other->width());
            const QMargins words(12, 6, 12, 6);
            const Drawing drawn = drawingOf(banner, 8, words, width),
                          like = drawingOf(other, 8, words, width);
            EXPECT_EQ(drawn.height, like.height);
            EXPECT_TRUE(alike(drawn.fill, like.fill))
                << "fill " << drawn.fill.name().toStdString() << " and " << like.fill.name().toStdString();
            EXPECT_TRUE(alike(drawn.edge, like.edge))
                << "edge " << drawn.edge.name().toStdString() << " and " << like.edge.name().toStdString();
            EXPECT_TRUE(alike(drawn.words, like.words))
                << "words " << drawn.words.name().toStdString() << " and " << like.words.name().toStdString();
        }
    }
    Appearance::apply(AppearanceChoice::light);
}

TEST(DrawnButtonsTest, SettingsButtonsAreGlassWithRoomBesideTheirTitles)
{
    SettingsShown s;
    s.showTab(2);
    s.showTab(3);
    for (QPushButton* button : {s.window->clearIconsButton(), s.window->bringBackButton(),
                                s.window->showFolderButton(), s.window->eraseButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(drawnAs(button, GlassButton::Kind::glass));
        EXPECT_GE(sidePadding(button), 12);
    }
    // The destructive one reads red (a red dark or light enough to read: see TextColoursTest).
    const QColor ink = s.window->eraseButton()->palette().color(QPalette::ButtonText);
    EXPECT_GT(ink.red(), 2 * std::max(ink.green(), ink.blue()));
}

// The feedback window's Send and Done and the sheets' Done answer Return, so they are the prominent
// buttons; the others beside them are glass.
TEST(DrawnButtonsTest, FeedbackAndSheetButtonsAreProminentWhereTheyAnswerReturn)
{
    ViewFixture f;
    FeedbackPresenter presenter({[](Feedback::Report) -> QCoro::Task<Feedback::Outcome> { co_return {}; },
                                 f.workspace.get(), QString(), QStringLiteral("help@example.org")});
    FeedbackWindow feedback(presenter);
    feedback.show();
    TagEditorSheet tags(*f.store);
    InsightsSheet insights(*f.store);
    QApplication::processEvents();
    // "Email Instead" shows only after a failure.
    expectDrawn({
        {"Email Instead", feedback.emailInsteadButton(), GlassButton::Kind::glass},
        {"Cancel", feedback.cancelButton(), GlassButton::Kind::glass},
        {"Send", feedback.sendButton(), GlassButton::Kind::prominent},
        {"the thanks' Done", feedback.doneButton(), GlassButton::Kind::prominent},
        {"the tag editor's Done", tags.doneButton(), GlassButton::Kind::prominent},
        {"the insights' Done", insights.doneButton(), GlassButton::Kind::prominent},
    });
    EXPECT_TRUE(feedback.sendButton()->isDefault());
    EXPECT_GE(feedback.sendButton()->minimumWidth(), 40);
}

TEST(DrawnButtonsTest, SettingsControlsEndAtOneTrailingEdge)
{
    SettingsShown s;
    s.showTab(0);
    const QList<QComboBox*> pickers = {s.window->appearancePicker(), s.window->enginePicker(),
                                       s.window->granularityPicker()};
    for (QComboBox* picker : pickers) {
        SCOPED_TRACE(picker->currentText().toStdString());
        EXPECT_EQ(picker->width(), pickers.first()->width()) << "pickers share one width";
        EXPECT_EQ(trailingEdge(picker), trailingEdge(pickers.first()));
    }
    EXPECT_NEAR(trailingEdge(s.window->autoSyncSwitch()), trailingEdge(pickers.first()), 1);

    s.showTab(1);
    for (const ToggleSwitch* toggle :
         {s.window->trayIconSwitch(), s.window->hotKeySwitch(), s.window->loginSwitch()})
        EXPECT_NEAR(trailingEdge(toggle), trailingEdge(pickers.first()), 1);

    s.showTab(3);
    const int edge = trailingEdge(s.window->bookmarkCountLabel());
    EXPECT_NEAR(trailingEdge(s.window->bringBackButton()), edge, 1);
    EXPECT_NEAR(trailingEdge(s.window->eraseButton()), edge, 1);
    EXPECT_NEAR(trailingEdge(s.window->bookmarkCountLabel()), trailingEdge(pickers.first()), 1);
}

// Coloured words read at WCAG AA (4.5:1) on what they sit on, in both palettes: red and the other
// signal colours as text, the accent as a link, the destructive buttons of the settings window and of
// confirmations, and a broken link's reason on its card. The fills and symbols keep their colours.
TEST(TextColoursTest, RedAndAccentTextsReadInBothPalettes)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::dark ? "dark" : "light");
        Appearance::apply(appearance);
        const QPalette palette = QApplication::palette();
        const QColor window = palette.color(QPalette::Window);
        struct Place {
            std::string name;
            QColor ink, under;
        };
        std::vector<Place> places;

        QWidget host;
        for (const auto& [name, tone] : {std::pair("accent words", WindowText::Tone::accent),
                                         std::pair("orange words", WindowText::Tone::orange),
                                         std::pair("red words", WindowText::Tone::red),
                                         std::pair("green words", WindowText::Tone::green)}) {
            const QLabel* label =
                WindowText::label(QStringLiteral("Words"), Look::caption, QFont::Normal, tone, false, &host);
            places.push_back({name, label->palette().color(QPalette::WindowText), window});
        }
        for (const QPalette::ColorRole surface : {QPalette::Window, QPalette::Base})
            places.push_back({"a link", palette.color(QPalette::Link), palette.color(surface)});

        SettingsShown s;
        FeedbackPresenter presenter({[](Feedback::Report) -> QCoro::Task<Feedback::Outcome> { co_return {}; },
                                     s.workspace.get(), QString(), QStringLiteral("help@example.org")});
        FeedbackWindow feedback(presenter);
        for (const QLabel* label : feedback.findChildren<QLabel*>())
            if (label->text() == FeedbackPresenter::addressWarning)
                places.push_back(
                    {"the address warning", label->palette().color(QPalette::WindowText), window});

        places.push_back({"Erase Library…", s.window->eraseButton()->palette().color(QPalette::ButtonText),
                          GlassButton::surface(palette)});

        // A confirmation's destructive button: its words on the fill the style gives it (a default
        // button, and one that is not), as drawn.
        const std::unique_ptr<QDialog> confirmation =
            DialogPrompter::dialogFor(DialogPrompter::question(Prompter::Choice{
                                          QStringLiteral("Quit?"),
                                          QString(),
                                          {QStringLiteral("Keep Trying"), QStringLiteral("Quit Anyway"),
                                           QStringLiteral("Export Bookmarks…")},
                                          1}),
                                      nullptr);
        confirmation->show();
        QApplication::processEvents();
        for (QPushButton* button : confirmation->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Quit Anyway"))
                for (const bool isDefault : {false, true}) {
                    button->setDefault(isDefault);
                    EXPECT_GE(drawingOf(button, 4, QMargins(8, 4, 8, 4)).contrast, 4.5)
                        << "a confirmation's destructive button" << (isDefault ? ", default" : "");
                }

        RenameCategorySheet rename(
            *s.store, ViewFixture::category(QStringLiteral("Reading"), QStringLiteral("folder"), 0));
        rename.symbolField()->setText(QStringLiteral("no.such.symbol.anywhere"));
        places.push_back(
            {"the unknown symbol note", rename.symbolNote()->palette().color(QPalette::WindowText), window});

        Bookmark gone =
            ViewFixture::bookmark(QStringLiteral("https://gone.example/"), QStringLiteral("Gone"));
        gone.linkCheck = LinkCheck{};
        gone.linkCheck->broken = true;
        gone.linkCheck->reason = QStringLiteral("Not found (404)");
        for (const bool selected : {false, true}) {
            for (const bool hovering : {false, true}) {
                const CollectionPresenter::CardLook look = CollectionPresenter::cardLook(
                    gone, std::nullopt, selected, false, hovering, true, Palette::accent());
                ASSERT_TRUE(look.siteInRed);
                places.push_back({std::string("a broken link's reason") + (selected ? ", selected" : "") +
                                      (hovering ? ", hovered" : ""),
                                  CardPainter::siteInk(look, palette), Palette::over(look.tint, window)});
            }
        }

        // A source the person must allow first, and where the organizer put recent pages: each
        // category's name in its colour.
        DetectedSource locked;
        locked.kind = BrowserKind::chrome;
        locked.browserName = QStringLiteral("Chrome");
        locked.fileURL = s.folder.file(QStringLiteral("Bookmarks"));
        locked.needsPermission = true;
        s.store->setDetectedSources({locked});
        SourcePicker picker(*s.store, s.panels, QStringLiteral("Import"));
        for (const QLabel* label : picker.findChildren<QLabel*>())
            if (label->text() == SourcePickerPresenter::rowDetail(locked, QLocale()))
                places.push_back(
                    {"a source that needs permission", label->palette().color(QPalette::WindowText), window});
        OrganizeProgress progress;
        progress.phase = OrganizeProgress::Phase::designing;
        progress.total = Palette::count;
        for (int index = 0; index < Palette::count; ++index) {
            progress.categories.append(QStringLiteral("Category %1").arg(index));
            progress.recent.append({QUuid::createUuid(), QStringLiteral("Page"), progress.categories.last()});
        }
        s.store->organizeRunState().setProgress(progress);
        OrganizingOverlay overlay(*s.store);
        overlay.refresh();
        for (const QLabel* label : overlay.findChildren<QLabel*>())
            if (progress.categories.contains(label->text()))
                places.push_back({label->text().toStdString() + " placed",
                                  label->palette().color(QPalette::WindowText), window});

        ASSERT_EQ(places.size(), 14u + Palette::count) << "every place was found";
        for (const Place& place : places)
            EXPECT_GE(Palette::contrastRatio(Palette::over(place.ink, place.under), place.under), 4.5)
                << place.name << ": " << place.ink.name().toStdString() << " on "
                << place.under.name().toStdString();
    }
    Appearance::apply(AppearanceChoice::light);
}

// A disabled prominent button reads as disabled in both palettes: its fill all but grey where the
// enabled one is the accent, its words dim on it where the enabled one's read at 4.5:1. Send before
// and after a message is written, and the welcome screen's "Import & Organize" with nothing to import.
TEST(DrawnButtonsTest, ADisabledProminentButtonReadsAsDisabled)
{
    for (const AppearanceChoice choice : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(choice == AppearanceChoice::light ? "light" : "dark");
        Appearance::apply(choice);
        const auto shownOf = [](QPushButton* button) { return drawingOf(button, 8, QMargins(14, 6, 14, 6)); };
        const auto expectDisabled = [](const Drawing& shown, const char* what) {
            EXPECT_LT(shown.fill.hsvSaturationF(), 0.3f)
                << what << ": its fill " << shown.fill.name().toStdString();
            EXPECT_LT(shown.contrast, 3.0) << what << ": its words";
        };
        const auto expectEnabled = [](const Drawing& shown, const char* what) {
            EXPECT_GT(shown.fill.hsvSaturationF(), 0.6f)
                << what << ": its fill " << shown.fill.name().toStdString();
            EXPECT_GE(shown.contrast, 4.5) << what << ": its words";
        };

        ViewFixture f;
        FeedbackPresenter presenter({[](Feedback::Report) -> QCoro::Task<Feedback::Outcome> { co_return {}; },
                                     f.workspace.get(), QString(), QStringLiteral("help@example.org")});
        FeedbackWindow feedback(presenter);
        feedback.show();
        QApplication::processEvents();
        ASSERT_FALSE(feedback.sendButton()->isEnabled());
        expectDisabled(shownOf(feedback.sendButton()), "Send, with nothing written");
        feedback.messageEditor()->setPlainText(QStringLiteral("Lovely."));
        QApplication::processEvents();
        ASSERT_TRUE(feedback.sendButton()->isEnabled());
        expectEnabled(shownOf(feedback.sendButton()), "Send");

        WelcomeView welcome(*f.store, f.panels);
        welcome.resize(1180, 760);
        welcome.show();
        QApplication::processEvents();
        auto* primary = welcome.findChild<SourcePicker*>()->primaryButton();
        ASSERT_FALSE(primary->isEnabled());
        expectDisabled(shownOf(primary), "Import & Organize, with nothing to import");
    }
    Appearance::apply(AppearanceChoice::light);
}

// The title of a prominent button reads on its fill at 4.5:1, at rest, under the pointer and pressed.
TEST(DrawnButtonsTest, AProminentButtonsTitleReadsOnItsFill)
{
    for (const AppearanceChoice choice : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(choice == AppearanceChoice::light ? "light" : "dark");
        Appearance::apply(choice);
        GlassButton button(QStringLiteral("Import"), GlassButton::Kind::prominent,
                           GlassButton::Size::regular);
        button.resize(160, 32);
        for (const bool pressed : {false, true}) {
            button.setDown(pressed);
            const QImage picture = button.grab().toImage();
            // Left of the title, inside the capsule: the fill alone.
            const QColor fill = picture.pixelColor(24, picture.height() / 2);
            EXPECT_GE(Palette::contrastRatio(Qt::white, fill), 4.5) << (pressed ? "pressed" : "at rest");
        }
    }
    Appearance::apply(AppearanceChoice::light);
}
