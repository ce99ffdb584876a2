#include "ui/pageprinter.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

PagePrinter::PagePrinter(QWebEngineView *view, QObject *parent)
    : QObject(parent),
      m_view(view)
{
    connect(m_view, &QWebEngineView::printFinished, this, [this](bool success) {
        m_printing = false;
        m_printer.reset();
        emit finished(success);
    });
}

PagePrinter::~PagePrinter()
{
    delete m_dialog;
}

void PagePrinter::start(QWidget *window)
{
    if (m_printing)
        return;
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog offers "<title>.pdf" when printing to a file.
    m_printer->setDocName(m_view->title());
    m_dialog = new QPrintDialog(m_printer.get(), window);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, &PagePrinter::print);
    // The dialog keeps a pointer to the printer until it is gone.
    connect(m_dialog, &QObject::destroyed, this, [this] {
        if (!m_printing)
            m_printer.reset();
    });
    // Window-modal and not exec(): no nested event loop under which the window or its
    // page could go away.
    m_dialog->open();
}

QPrintDialog *PagePrinter::dialog() const
{
    return m_dialog;
}

void PagePrinter::print()
{
    m_printing = true;
    m_view->print(m_printer.get());
}
