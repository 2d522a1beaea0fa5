#pragma once

#include "platform/core/HttpClient.h"

#include <QNetworkReply>

#include <memory>

class QNetworkAccessManager;

// HttpClient over QNetworkAccessManager: no cookies (a jar that keeps and sends nothing), no disk
// cache, the session's idle time-out as Qt's transfer time-out and its resource time-out as a timer.
class NetworkHttpClient final : public HttpClient {
public:
    explicit NetworkHttpClient(HttpSession session);
    ~NetworkHttpClient() override;

    QCoro::Task<HttpResult> send(HttpRequest request, std::optional<TaskHandle> cancel) override;

    // How a network error that came without an HTTP answer is told to the services.
    static HttpFailure failureFor(QNetworkReply::NetworkError error);

private:
    HttpSession m_session;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
