#include "platform/core/IconImages.h"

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
    installed() = std::move(images);
}
