#pragma once

#include "platform/core/IconImages.h"

#include <QThreadPool>

// IconImages over QImageReader, drawn with QPainter, on a pool of its own so that icon work
// never waits behind other background work.
class QtIconImages final : public IconImages {
public:
    static constexpr int allocationLimitMegabytes = 64; // a hostile file can claim any size

    QtIconImages();
    ~QtIconImages() override;

    QCoro::Task<std::optional<PreparedIcon>> prepare(QByteArray data, int side) override;
    bool isImage(const QByteArray& data) const override;

    // The work of prepare(), on the calling thread.
    static std::optional<PreparedIcon> prepareNow(const QByteArray& data, int side);

private:
    QThreadPool m_pool;
};
