/*
 * Builds a narrow dialog of centred lines, the icon above the name, version and description, with
 * a Close button beneath. The version and description come from static functions, so they can be
 * had without a dialog.
 */
#include "ui/app/AboutDialog.h"

#include "platform/core/AppVersion.h"
#include "platform/gui/ScreenFit.h"
#include "ui/app/AppIcon.h"
#include "ui/theme/Look.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* centredLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tidewell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 20);
    layout->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    layout->addWidget(centredLabel(QStringLiteral("Tidewell"), Look::font(17, QFont::Bold), this));
    layout->addWidget(centredLabel(versionText(), Look::font(Look::callout), this));
    layout->addWidget(centredLabel(descriptionText(), Look::font(Look::body), this));
    layout->addSpacing(8);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    // Close has the reject role, so the box reports it as rejected(), not accepted().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setFixedWidth(340);
    // Measured after the last widget is added, as the hint covers only what the layout holds by
    // then.
    setFixedHeight(sizeHint().height());
    ScreenFit::install(*this);
}

QString AboutDialog::versionText()
{
    // Both values go in with one arg() call, so a %2 inside the version would not be replaced in
    // turn.
    return QStringLiteral("Version %1 (%2)")
        .arg(QString::fromLatin1(AppVersion::version), QString::fromLatin1(AppVersion::build));
}

QString AboutDialog::descriptionText()
{
    return QStringLiteral("Your bookmarks from every browser, in one organized library.");
}
