#pragma once

#include <QWidget>

class BrowserPane;
class BrowserProfile;

// A top-level window for a page that another page opened: nothing but the page, with
// the page's title as its caption and the program's icon.
class PageWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PageWindow(BrowserProfile *profile);

    BrowserPane *pane() const { return m_pane; }

private:
    BrowserPane *m_pane;
};
