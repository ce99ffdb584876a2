#include "pageprinter.h"

#include "pagetexts.h"

#include <QDir>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

PagePrinter::PagePrinter(QWebEngineView *view, QObject *parent)
    : QObject(parent),
      m_view(view)
{
    connect(m_view, &QWebEngineView::printFinished, this, &PagePrinter::end);
    connect(m_view, &QWebEngineView::pdfPrintingFinished, this,
            [this](const QString &, bool success) { end(success); });
}

PagePrinter::~PagePrinter()
{
    delete m_dialog;
}

void PagePrinter::start(QWidget *window)
{
    m_window = window;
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

void PagePrinter::print()
{
    m_printing = true;
    // To a PDF file the engine writes the page itself, with real text as browsers save
    // it; through a QPrinter every sheet would become a picture.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        m_view->printToPdf(m_printer->outputFileName(), m_printer->pageLayout(), m_printer->pageRanges());
    else
        m_view->print(m_printer.get());
}

void PagePrinter::end(bool success)
{
    if (!m_printing)
        return;
    m_printing = false;
    const QString file =
        m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : QString();
    m_printer.reset();
    if (!success && m_window) {
        auto *box =
            new QMessageBox(QMessageBox::Warning, PageTexts::Print::title(),
                            file.isEmpty() ? PageTexts::Print::printFailed()
                                           : PageTexts::Print::pdfFailed(QDir::toNativeSeparators(file)),
                            QMessageBox::Ok, m_window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    emit finished(success);
}
