/*
 * Reads the size out of a made-up image header and answers with an equally made-up picture,
 * counting each attempt, failed ones included.
 */
#include "platform/testing/FakeIconImages.h"

#include <QList>

QCoro::Task<std::optional<PreparedIcon>> FakeIconImages::prepare(QByteArray data, int)
{
    ++prepared;
    if (!data.startsWith("IMG "))
        co_return std::nullopt;
    // "IMG 64x32 ..." gives "64x32", then "64" and "32".
    const QList<QByteArray> size = data.mid(4).split(' ').value(0).split('x');
    if (size.size() != 2)
        co_return std::nullopt;
    PreparedIcon icon;
    icon.width = size[0].toInt();
    icon.height = size[1].toInt();
    icon.png = "PNG " + size[0] + 'x' + size[1];
    co_return icon;
}

QByteArray FakeIconImages::image(int width, int height, qsizetype bytes)
{
    QByteArray data = "IMG " + QByteArray::number(width) + 'x' + QByteArray::number(height) + ' ';
    // Only pads: a header longer than `bytes` is kept whole.
    if (data.size() < bytes)
        data.append(QByteArray(bytes - data.size(), '.'));
    return data;
}
