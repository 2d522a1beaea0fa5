#pragma once

#include "platform/core/IconImages.h"

#include <QByteArray>

// Decodes a made-up image format so that tests need no real pictures: "IMG <width>x<height>"
// followed by anything. Prepared pictures are "PNG <width>x<height>", and only those count as
// cached images.
class FakeIconImages final : public IconImages {
public:
    QCoro::Task<std::optional<PreparedIcon>> prepare(QByteArray data, int side) override;
    bool isImage(const QByteArray& data) const override { return data.startsWith("PNG "); }

    // An image of that size, padded to `bytes` bytes.
    static QByteArray image(int width, int height, qsizetype bytes = 200);

    int prepared = 0;
};
