/*
 * Gives each browser kind its stored text, display name, symbol and bundle identifier from one
 * constant table. The accessors index the table by the kind's number, while fromRawValue()
 * searches it in the other direction. Table rows, enum order and `count` therefore have to change
 * together.
 */
#include "models/BrowserKind.h"

namespace {

struct KindInfo {
    const char16_t* rawValue;
    const char16_t* displayName;
    const char16_t* symbol;
    const char16_t* bundleIdentifier; // null when the source has no browser application
};

// Row i describes the enumerator with the value i: `edge` is 3 and takes the fourth row. A swapped
// row still compiles and gives one browser the names of another; a missing row leaves null
// pointers at the end.
constexpr KindInfo kinds[BrowserKind::count] = {
    {u"safari", u"Safari", u"safari", u"com.apple.Safari"},
    {u"chrome", u"Chrome", u"globe", u"com.google.Chrome"},
    {u"brave", u"Brave", u"shield.lefthalf.filled", u"com.brave.Browser"},
    {u"edge", u"Edge", u"water.waves", u"com.microsoft.edgemac"},
    {u"arc", u"Arc", u"rainbow", u"company.thebrowser.Browser"},
    {u"vivaldi", u"Vivaldi", u"v.circle", u"com.vivaldi.Vivaldi"},
    {u"opera", u"Opera", u"o.circle", u"com.operasoftware.Opera"},
    {u"chromium", u"Chromium", u"globe", u"org.chromium.Chromium"},
    {u"comet", u"Comet", u"sparkle", u"ai.perplexity.comet"},
    {u"atlas", u"ChatGPT Atlas", u"globe.americas", u"com.openai.atlas"},
    {u"dia", u"Dia", u"circle.hexagongrid", u"company.thebrowser.dia"},
    {u"firefox", u"Firefox", u"flame", u"org.mozilla.firefox"},
    {u"otherChromium", u"Browser", u"globe", nullptr},
    {u"file", u"Imported File", u"doc.text", nullptr},
};

} // namespace

std::optional<BrowserKind> BrowserKind::fromRawValue(QStringView text)
{
    for (int i = 0; i < count; ++i) {
        // The position found is the enum value itself, so "chrome", matched at 1, can be cast
        // straight to a kind.
        if (text == QStringView(kinds[i].rawValue))
            return BrowserKind(static_cast<Value>(i));
    }
    return std::nullopt;
}

const std::array<BrowserKind, BrowserKind::count>& BrowserKind::allCases()
{
    // Kept in enum order, because BrowserKindSet::forEach() visits kinds in the order of this
    // array.
    static const std::array<BrowserKind, count> all = {
        safari,   chrome, brave, edge, arc,     vivaldi,       opera,
        chromium, comet,  atlas, dia,  firefox, otherChromium, file,
    };
    return all;
}

QString BrowserKind::rawValue() const
{
    return QString::fromUtf16(kinds[m_value].rawValue);
}

QString BrowserKind::displayName() const
{
    return QString::fromUtf16(kinds[m_value].displayName);
}

QString BrowserKind::symbol() const
{
    return QString::fromUtf16(kinds[m_value].symbol);
}

std::optional<QString> BrowserKind::bundleIdentifier() const
{
    // Tested first so that `otherChromium` and `file` give none and not an empty text.
    if (!kinds[m_value].bundleIdentifier)
        return std::nullopt;
    return QString::fromUtf16(kinds[m_value].bundleIdentifier);
}
