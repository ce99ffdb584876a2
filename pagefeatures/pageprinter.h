#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QPrintDialog;
class QPrinter;
class QWebEngineView;
class QWidget;

// Prints a view's page through Qt's print dialog, which also offers printing to a PDF
// file. The engine prints asynchronously: the printer lives until it reports the end,
// and a failure is told to the user.
class PagePrinter : public QObject
{
    Q_OBJECT

public:
    explicit PagePrinter(QWebEngineView *view, QObject *parent = nullptr);
    ~PagePrinter() override;

    // Opens the print dialog over the window (or raises the open one). Ignored while a
    // print is still running: the engine prints one job at a time per page.
    void start(QWidget *window);

signals:
    void finished(bool success);

private:
    void print();
    void end(bool success);

    QWebEngineView *m_view;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintDialog> m_dialog;
    QPointer<QWidget> m_window;
    bool m_printing = false;
};
