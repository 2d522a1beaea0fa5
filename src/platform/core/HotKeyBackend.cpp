/*
 * Supplies a backend for systems without hot keys: registration yields no reference, so nothing
 * needs unregistering, and the press handler is dropped uncalled.
 */
#include "platform/core/HotKeyBackend.h"

namespace {

class NoHotKeyBackend final : public HotKeyBackend {
public:
    void installPressHandler(std::function<void()>) override {}
    std::optional<quintptr> registerHotKey(quint32, quint32, quint32, quint32) override
    {
        return std::nullopt;
    }
    void unregisterHotKey(quintptr) override {}
};

} // namespace

std::shared_ptr<HotKeyBackend> HotKeyBackend::unavailable()
{
    return std::make_shared<NoHotKeyBackend>();
}
