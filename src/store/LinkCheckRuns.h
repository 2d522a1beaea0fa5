#pragma once

#include "models/LinkCheck.h"
#include "models/URL.h"
#include "platform/core/TaskHandle.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

class LibraryStore;
class LinkChecker;

// The link checks of the store, and their state: a run checks all or chosen bookmarks, records
// each result on its bookmark as it arrives, saves along the way, can be stopped through its task,
// and ends with one summary toast. Owned by the store, which forwards checkLinks() here and
// announces the state through its signals.
class LinkCheckRuns {
public:
    // `checker`: none makes the standard one on first use.
    LinkCheckRuns(LibraryStore& store, std::shared_ptr<LinkChecker> checker);
    LinkCheckRuns(const LinkCheckRuns&) = delete;
    LinkCheckRuns& operator=(const LinkCheckRuns&) = delete;

    bool isCheckingLinks() const { return m_isCheckingLinks; }
    qint64 linkCheckDone() const { return m_linkCheckDone; }
    qint64 linkCheckTotal() const { return m_linkCheckTotal; }
    const std::optional<TaskHandle>& linkCheckTask() const { return m_linkCheckTask; }

    // See LibraryStore::checkLinks().
    void checkLinks(const std::optional<QSet<QUuid>>& ids);
    // Stops the run without its summary (the library it checked is going).
    void stop();

    // The state as a run sets it (tests set up a state through these too).
    void setCheckingLinks(bool checking);
    void setLinkCheckDone(qint64 done);
    void setLinkCheckTotal(qint64 total);
    void setLinkCheckTask(const std::optional<TaskHandle>& task);

private:
    static QCoro::Task<> runLinkCheck(QPointer<LibraryStore> store, std::shared_ptr<LinkChecker> checker,
                                      QList<std::pair<QUuid, URL>> targets, TaskHandle task);
    void recordLinkCheck(const QUuid& id, const LinkCheck& result);

    LibraryStore& m_store;
    std::shared_ptr<LinkChecker> m_linkChecker; // made on first use when not given
    bool m_isCheckingLinks = false;
    qint64 m_linkCheckDone = 0;
    qint64 m_linkCheckTotal = 0;
    std::optional<TaskHandle> m_linkCheckTask;
};
