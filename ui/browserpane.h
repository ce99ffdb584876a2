#pragma once

#include <QWidget>

class BrowserPage;
class FindBar;
class PageContextMenu;
class PermissionBar;
class QWebEngineProfile;
class QWebEngineView;

// One page's area: the view and what a browser draws beside or over it. The main
// window's browser and every window a page opens hold one each.
class BrowserPane : public QWidget
{
    Q_OBJECT

public:
    explicit BrowserPane(QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~BrowserPane() override;

    QWebEngineView *view() const { return m_view; }
    BrowserPage *page() const { return m_page; }
    FindBar *findBar() const { return m_findBar; }
    PermissionBar *permissionBar() const { return m_permissionBar; }
    PageContextMenu *contextMenu() const { return m_contextMenu; }

private:
    QWebEngineView *m_view = nullptr;
    BrowserPage *m_page = nullptr;
    FindBar *m_findBar = nullptr;
    PermissionBar *m_permissionBar = nullptr;
    PageContextMenu *m_contextMenu = nullptr;
};
