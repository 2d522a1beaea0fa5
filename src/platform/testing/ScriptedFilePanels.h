#pragma once

#include "platform/core/FilePanels.h"

// Answers the panels at once with what a test set, and remembers what it was asked.
class ScriptedFilePanels final : public FilePanels {
public:
    QStringList openBookmarkFiles(const QString& message, const QString& prompt) override
    {
        openMessages.append(message + QLatin1Char('|') + prompt);
        return filesToOpen;
    }
    std::optional<QString> saveHTMLFile(const QString& suggestedName, const QString& message) override
    {
        suggestedNames.append(suggestedName);
        saveMessages.append(message);
        return saveLocation;
    }

    QStringList filesToOpen;
    std::optional<QString> saveLocation;
    QStringList openMessages;
    QStringList suggestedNames;
    QStringList saveMessages;
};
