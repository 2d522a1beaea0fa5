/*
 * Holds one process-wide decoder, which setPlatform replaces and platform hands out; while none is
 * set, each request gets a fresh object that refuses everything.
 */
#include "platform/core/IconImages.h"

#include <QCoreApplication>

namespace {

class NoIconImages final : public IconImages {
public:
    QCoro::Task<std::optional<PreparedIcon>> prepare(QByteArray, int) override { co_return std::nullopt; }
    bool isImage(const QByteArray&) const override { return false; }
};

std::shared_ptr<IconImages>& installed()
{
    static std::shared_ptr<IconImages> images;
    return images;
}

} // namespace

std::shared_ptr<IconImages> IconImages::platform()
{
    if (!installed())
        return std::make_shared<NoIconImages>();
    return installed();
}

void IconImages::setPlatform(std::shared_ptr<IconImages> images)
{
    static bool registered = false;
    // Without an application object the routine is not registered yet, and a later call tries
    // again; the flag keeps it from being added twice.
    if (!registered && QCoreApplication::instance()) {
        // A decoder's worker threads must end while Qt still runs.
        qAddPostRoutine([] { installed().reset(); });
        registered = true;
    }
    installed() = std::move(images);
}
