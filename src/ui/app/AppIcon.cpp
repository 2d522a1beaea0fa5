/*
 * Builds the icon from an SVG in the application's Qt resources.
 */
#include "ui/app/AppIcon.h"

namespace AppIcon {

QIcon icon()
{
    return QIcon(QStringLiteral(":/icons/tidewell.svg"));
}

} // namespace AppIcon
