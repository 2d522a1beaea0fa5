#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

// A site icon redrawn for the library: the size of the decoded source and the square picture.
struct PreparedIcon {
    int width = 0; // of the source, in pixels
    int height = 0;
    QByteArray png; // side × side, the source scaled to fit and centred, as PNG
};

// The image work of the site-icon loader. The core library has no image decoder of its own
// (it links no QtGui), so the windowing layer installs one at start-up.
class IconImages {
public:
    virtual ~IconImages() = default;

    // Decodes untrusted bytes off the main thread, within an allocation limit: of an icon file the
    // largest frame, SVG through Qt Svg. None when the bytes are no valid image.
    virtual QCoro::Task<std::optional<PreparedIcon>> prepare(QByteArray data, int side) = 0;
    // Whether a cached picture still decodes.
    virtual bool isImage(const QByteArray& data) const = 0;

    // The decoder the windowing layer installed; one that refuses every image before that.
    static std::shared_ptr<IconImages> platform();
    static void setPlatform(std::shared_ptr<IconImages> images);
};
