#pragma once

#include <QLocale>

// Makes a locale the default for as long as it lives, then puts the earlier one back.
struct DefaultLocale {
    const QLocale before;
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(before); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;
};
