#pragma once

#include "ui/views/CollectionPresenter.h"

#include <QWidget>

// The section header above the grid: the tinted symbol tile, the title and the count line.
class CollectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit CollectionHeader(QWidget* parent = nullptr);

    void set(const CollectionPresenter::Header& header, qsizetype count);
    const CollectionPresenter::Header& header() const { return m_header; }
    QString countLine() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CollectionPresenter::Header m_header;
    qsizetype m_count = 0;
};

// The message shown in place of the grid when nothing is visible.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(QWidget* parent = nullptr);
    void set(bool searching, const QString& title);
    const CollectionPresenter::EmptyState& state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CollectionPresenter::EmptyState m_state;
};
