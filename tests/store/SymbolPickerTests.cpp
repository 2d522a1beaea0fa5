/*
 * These tests pin down how a category gets its symbol from a proposed symbol, its name and
 * summary, and the symbols already in use. A table of cases run through validated() fixes the
 * order of preference, from the proposal down to the fallback. The next test ties validity to the
 * symbol table, and choose() is then run with a validity test passed in, so its results don't
 * depend on that table.
 */
#include "ai/HeuristicOrganizer.h"
#include "platform/core/SymbolNames.h"
#include "store/SymbolPicker.h"

#include <gtest/gtest.h>

TEST(SymbolPicker, ChoosesByProposalThenFitThenReuse)
{
    struct Case {
        const char* proposal;
        const char* name;
        const char* summary;
        QSet<QString> used;
        const char* expected;
    };
    // A word matched in the name counts 3 and one matched in the summary counts 1. "Social Media
    // Marketing" therefore gives the megaphone row 6 for two name words against 3 for a row that
    // matches one, while "Money" with the summary "travel" is 3 against 1.
    const QList<Case> cases = {
        {" \tNewspaper ", "News", "", {}, "newspaper"},                // trimmed, lower-cased, free
        {"folder", "Recipes & Cooking", "", {}, "fork.knife"},         // a fitting row beats "folder"
        {"folder", "Recipes & Cooking", "", {"fork.knife"}, "folder"}, // a valid proposal before reuse
        {"", "Recipes & Cooking", "", {"fork.knife"}, "fork.knife"},   // reuse when nothing else fits
        {"", "Everything Else", "", {}, "tray.full"},
        {"not.a.symbol", "Zzz", "", {}, "folder"},
        {"", "Social Media Marketing", "", {}, "megaphone"},    // 3 + 3 against 3
        {"", "AI Tools", "", {}, "brain"},                      // equal scores: the earlier row
        {"", "Stuff", "Recipes and cooking", {}, "fork.knife"}, // the summary alone decides
        {"", "Money", "travel", {}, "dollarsign.circle"},       // name 3 beats summary 1
        {"newspaper\n", "Zzz", "", {}, "folder"},               // line breaks are not trimmed
        {"brain", "News", "", {"brain"}, "newspaper"},          // a taken proposal yields
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            SymbolPicker::standard()->validated(QString::fromUtf8(c.proposal), c.name, c.summary, c.used),
            c.expected)
            << c.proposal << " / " << c.name;
}

TEST(SymbolPicker, ValidityIsTheSymbolTable)
{
    // The comparison is exact, without trimming or lower-casing, so " \tNewspaper " in the table
    // above passes only because validated() tidies the proposal first.
    EXPECT_FALSE(SymbolPicker::isValid(""));
    EXPECT_FALSE(SymbolPicker::isValid("folder "));
    EXPECT_FALSE(SymbolPicker::isValid("Folder"));
    EXPECT_TRUE(SymbolPicker::isValid("folder"));
    for (const QString& name : SymbolNames::all().keys())
        EXPECT_TRUE(SymbolPicker::isValid(name)) << name.toStdString();

    // Every symbol the catalogue, the rules and the catch-all use can be drawn.
    ASSERT_EQ(SymbolPicker::catalog().size(), 47);
    for (const auto& row : SymbolPicker::catalog())
        EXPECT_TRUE(SymbolPicker::isValid(row.symbol)) << row.symbol.toStdString();
    for (const auto& rule : HeuristicOrganizer::rules() + HeuristicOrganizer::developmentSplits())
        EXPECT_TRUE(SymbolPicker::isValid(rule.symbol)) << rule.symbol.toStdString();
    EXPECT_TRUE(SymbolPicker::isValid(CatchAll::symbol));
}

TEST(SymbolPicker, ChoiceUsesOnlyTheGivenValidity)
{
    // "newspaper" is both the proposal and the fitting row for "News"; rejecting it leaves only
    // the fallback.
    const auto onlyFolder = [](const QString& name) { return name == "folder"; };
    EXPECT_EQ(SymbolPicker::choose("newspaper", "News", "", {}, onlyFolder), "folder");
    // A valid specific proposal wins over the fitting row, unlike "folder", which yields to one.
    const auto everything = [](const QString&) { return true; };
    EXPECT_EQ(SymbolPicker::choose("sparkles", "News", "", {}, everything), "sparkles");
    EXPECT_EQ(SymbolPicker::words("Café-au-lait 2024 & ümlaut"),
              (QSet<QString>{"café", "au", "lait", "2024", "ümlaut"}));
}
