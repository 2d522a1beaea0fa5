#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class Workspace;
class BrowserKind;

// The site icons loaded in this process, by host. Main thread only. Requests go to the favicon
// loader (replaceable for tests and screenshots); each host is asked once while a request runs.
class IconMemo : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<std::optional<QByteArray>>(QString host)>;

    static IconMemo& shared();

    std::optional<QImage> image(const QString& host) const;
    void insert(const QString& host, const QImage& image);
    void clear();
    // Asks the loader for the host unless its icon is known or already asked for; `loaded` fires
    // when an icon arrives.
    void request(const QString& host);
    // The same, asked while drawing: the lookup (a file read, or the first fetch, which sets up the
    // network) starts once the windows are drawn, so a paint that shows many new hosts is not held.
    // The icon shows in the next paint either way.
    void requestAfterDrawing(const QString& host);
    // None: FaviconLoader::shared(). A fetch that gives nothing leaves the monogram.
    void setFetch(Fetch fetch);

signals:
    void loaded(const QString& host);

private:
    void start(const QString& host);
    static QCoro::Task<> load(QPointer<IconMemo> memo, Fetch fetch, QString host);

    QHash<QString, QImage> m_images;
    QSet<QString> m_pending;
    QStringList m_waiting; // asked for while drawing, not started yet
    Fetch m_fetch;
};

namespace FaviconPainter {
// The monogram's letter: the first character, upper-cased, of the second-to-last dot label. None
// for an address written as numbers (127.0.0.1, ::1): it has no name to take a letter from, and its
// tile shows a globe.
std::optional<QString> monogramLetter(const QString& host);
// Draws the icon of `host` (its image when given, else the monogram) in `rect`.
void paint(QPainter& painter, const QRectF& rect, const QString& host, const std::optional<QImage>& image);
} // namespace FaviconPainter

// A site's icon as a rounded square; the monogram until the icon arrives. A result is applied
// only while the view still shows that host.
class FaviconView : public QWidget {
    Q_OBJECT
public:
    FaviconView(const QString& host, int size, QWidget* parent = nullptr);
    void setHost(const QString& host);
    const QString& host() const { return m_host; }
    bool showsImage() const { return m_image.has_value(); }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_host;
    int m_size;
    std::optional<QImage> m_image;
};

// A browser's application icon, or the kind's symbol when the browser is not installed.
class BrowserIcon : public QWidget {
    Q_OBJECT
public:
    BrowserIcon(BrowserKind kind, int size, const Workspace* workspace, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    bool showsSymbol() const { return m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_size;
    QImage m_icon;
};
