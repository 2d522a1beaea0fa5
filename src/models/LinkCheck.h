#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// The result of one broken-link check, kept on the bookmark it checked.
struct LinkCheck {
    QDateTime checked;
    bool broken = false;
    std::optional<QString> reason; // shown for a broken link

    friend bool operator==(const LinkCheck&, const LinkCheck&) = default;
};

size_t qHash(const LinkCheck& check, size_t seed = 0);
