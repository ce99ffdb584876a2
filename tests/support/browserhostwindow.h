#pragma once

#include "tedgebrowser.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// A window of the tests' own around the browser host, as a program window holds one: a
// field and a button above the page stand for the window's other controls. They step
// aside while a page is fullscreen, and closing the window releases the browser.
class BrowserHostWindow : public QWidget
{
public:
    BrowserHostWindow(BrowserProfile *profile, RendererReaper *renderers)
        : field(new QLineEdit(this)),
          button(new QPushButton(QStringLiteral("button"), this)),
          browser(new TEdgeBrowser(profile, renderers, this))
    {
        setWindowTitle(QStringLiteral("browser host"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(field);
        column->addWidget(button);
        column->addWidget(browser, 1);
        QObject::connect(browser, &TEdgeBrowser::fullScreenChanged, this, [this](bool fullScreen) {
            field->setVisible(!fullScreen);
            button->setVisible(!fullScreen);
        });
        resize(800, 600);
    }

    QLineEdit *const field;
    QPushButton *const button;
    TEdgeBrowser *const browser;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        browser->CloseBrowserProcess();
        event->accept();
    }
};
