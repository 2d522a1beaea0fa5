/*
 * Translates symbol names into the ligature names the icon font understands. The rows sit in a
 * compile-time array of UTF-16 literals; the first call of all() turns them into a hash, and later
 * calls return that same hash. materialName() looks names up through all(), so both answer from
 * the same rows. Adding a symbol takes a new row and a larger array size. A size left too small
 * stops the build; one left too large pads the array with null pointers, which would become an
 * empty name that counts as listed.
 */
#include "platform/core/SymbolNames.h"

#include <array>
#include <utility>

namespace {

// Symbol name as the library and the windows use it, and the Material Icons ligature that draws it.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 113> table{{
    {u"swift", u"code"},
    {u"iphone", u"smartphone"},
    {u"apple.logo", u"laptop_mac"},
    {u"chevron.left.forwardslash.chevron.right", u"code"},
    {u"brain", u"psychology"},
    {u"paintpalette", u"palette"},
    {u"square.on.square.dashed", u"dashboard_customize"},
    {u"paintbrush.pointed", u"brush"},
    {u"macwindow", u"web"},
    {u"server.rack", u"dns"},
    {u"cylinder.split.1x2", u"storage"},
    {u"rectangle.3.group", u"devices"},
    {u"puzzlepiece.extension", u"extension"},
    {u"app.badge", u"apps"},
    {u"hammer", u"build"},
    {u"cpu", u"memory"},
    {u"person.crop.circle.badge.checkmark", u"how_to_reg"},
    {u"storefront", u"storefront"},
    {u"briefcase", u"work"},
    {u"megaphone", u"campaign"},
    {u"graduationcap", u"school"},
    {u"book.pages", u"menu_book"},
    {u"newspaper", u"newspaper"},
    {u"play.rectangle", u"smart_display"},
    {u"music.note", u"music_note"},
    {u"person.2", u"group"},
    {u"chart.line.uptrend.xyaxis", u"trending_up"},
    {u"dollarsign.circle", u"monetization_on"},
    {u"airplane", u"flight"},
    {u"fork.knife", u"restaurant"},
    {u"heart", u"favorite_border"},
    {u"gamecontroller", u"sports_esports"},
    {u"house", u"home"},
    {u"atom", u"science"},
    {u"lock.shield", u"security"},
    {u"checklist", u"checklist"},
    {u"wrench.and.screwdriver", u"handyman"},
    {u"photo", u"photo"},
    {u"textformat", u"text_fields"},
    {u"lightbulb", u"lightbulb"},
    {u"calendar", u"calendar_today"},
    {u"envelope", u"mail"},
    {u"cart", u"shopping_cart"},
    {u"globe", u"public"},
    {u"doc.text", u"description"},
    {u"map", u"map"},
    {u"tray.full", u"inbox"},
    {u"bag", u"shopping_bag"},
    {u"books.vertical", u"local_library"},
    {u"folder", u"folder"},
    {u"apple.intelligence", u"auto_awesome"},
    {u"arrow.clockwise", u"refresh"},
    {u"arrow.right", u"arrow_forward"},
    {u"arrow.triangle.2.circlepath", u"sync"},
    {u"arrow.triangle.merge", u"merge_type"},
    {u"arrow.up.arrow.down", u"swap_vert"},
    {u"arrow.up.right.square", u"open_in_new"},
    {u"arrow.uturn.backward", u"undo"},
    {u"arrow.uturn.backward.circle.fill", u"settings_backup_restore"},
    {u"bookmark.fill", u"bookmark"},
    {u"bubble.left.and.text.bubble.right.fill", u"forum"},
    {u"checkmark.circle", u"check_circle_outline"},
    {u"checkmark.circle.fill", u"check_circle"},
    {u"checkmark.seal", u"verified"},
    {u"circle.fill", u"circle"},
    {u"circle.hexagongrid", u"hive"},
    {u"clock", u"schedule"},
    {u"command", u"keyboard_command_key"},
    {u"doc", u"article"},
    {u"doc.badge.plus", u"note_add"},
    {u"doc.on.clipboard", u"content_paste"},
    {u"doc.on.doc", u"content_copy"},
    {u"exclamationmark.triangle", u"warning_amber"},
    {u"exclamationmark.triangle.fill", u"warning"},
    {u"gearshape", u"settings"},
    {u"globe.americas", u"language"},
    {u"hand.raised", u"back_hand"},
    {u"link", u"link"},
    {u"list.bullet", u"list"},
    {u"magnifyingglass", u"search"},
    {u"o.circle", u"circle"},
    {u"plus", u"add"},
    {u"plus.circle", u"add_circle_outline"},
    {u"questionmark", u"question_mark"},
    {u"return", u"keyboard_return"},
    {u"shield.lefthalf.filled", u"shield"},
    {u"sparkles", u"auto_awesome"},
    {u"square.and.arrow.down", u"download"},
    {u"square.and.arrow.up", u"ios_share"},
    {u"square.grid.2x2", u"grid_view"},
    {u"star", u"star_border"},
    {u"star.fill", u"star"},
    {u"tag", u"sell"},
    {u"tag.slash", u"label_off"},
    {u"trash", u"delete"},
    {u"tray.and.arrow.down", u"move_to_inbox"},
    {u"v.circle", u"circle"},
    {u"wand.and.stars", u"auto_fix_high"},
    {u"water.waves", u"waves"},
    {u"xmark", u"close"},
    {u"xmark.circle.fill", u"cancel"},
    // Names the windows draw.
    {u"square.grid.2x2.fill", u"grid_view"},
    {u"clock.fill", u"watch_later"},
    {u"tray", u"inbox"},
    {u"tray.fill", u"inbox"},
    {u"tag.fill", u"local_offer"},
    {u"folder.fill", u"folder"},
    {u"sparkle", u"auto_awesome"},
    {u"trash.fill", u"delete"},
    {u"safari", u"explore"},
    {u"flame", u"local_fire_department"},
    {u"rainbow", u"looks"},
    {u"keyboard", u"keyboard"},
}};

} // namespace

// The reference stays good until static objects are destroyed at exit, so callers may hold it
// without copying the hash.
const QHash<QString, QString>& SymbolNames::all()
{
    // The lambda runs once, on the first call; the language makes a second thread arriving
    // meanwhile wait until the hash is complete. Nothing changes it afterwards, so later calls
    // cost no rebuilding.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        // A symbol name listed twice would keep its last row, since insert() replaces the value.
        // Repeated ligatures do no harm: swift and chevron.left.forwardslash.chevron.right both
        // lead to code, so the hash cannot be turned round to find a symbol from its ligature.
        for (const auto& [symbol, material] : table)
            map.insert(QString::fromUtf16(symbol), QString::fromUtf16(material));
        return map;
    }();
    return names;
}

// For example, tray.fill gives inbox, while Tray.fill gives none, because the name is neither
// trimmed nor folded to lower case first.
std::optional<QString> SymbolNames::materialName(const QString& symbol)
{
    const auto found = all().constFind(symbol);
    // Comparing with a second call of all() works because both calls return the same object;
    // iterators of two separate copies must not be compared. The end is ruled out before reading,
    // as it points at no entry.
    if (found == all().cend())
        return std::nullopt;
    return *found;
}
