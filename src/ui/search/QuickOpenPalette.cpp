/*
 * Puts a quick-open search view into a dialog that fits it exactly, and tells the store when the
 * dialog ends.
 */
#include "ui/search/QuickOpenPalette.h"

#include "store/LibraryStore.h"
#include "ui/search/QuickSearchView.h"

#include <QLineEdit>
#include <QVBoxLayout>

QuickOpenPalette::QuickOpenPalette(LibraryStore& store, QWidget* parent)
    : QDialog(parent), m_store(store),
      m_view(new QuickSearchView(store, QuickSearchModel::Flavor::quickOpen, this))
{
    setWindowTitle(QStringLiteral("Quick Open"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    // The dialog takes its size from the view, so it grows and shrinks as rows come and go.
    column->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_view, &QuickSearchView::dismissRequested, this, &QDialog::accept);
}

void QuickOpenPalette::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_view->field()->setFocus(); // typing goes straight into the field; the query stays
}

void QuickOpenPalette::done(int result)
{
    // accept() and reject() both end here; the check skips a flag that is already down.
    if (m_store.isQuickOpenPresented())
        m_store.setQuickOpenPresented(false);
    QDialog::done(result);
}
