#pragma once

#include <QLabel>

class QWebEnginePage;

// The address of the link under the pointer, at the bottom left of the page as browsers
// show it. It floats over the page, so the page never moves for it.
class LinkBubble : public QLabel
{
    Q_OBJECT

public:
    // Shown over view, a child of the view's parent.
    LinkBubble(QWebEnginePage *page, QWidget *view);

    // The address as hovered, before eliding; empty while no link is hovered.
    QString address() const { return m_address; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAddress(const QString &address);
    void place();

    QWidget *m_view;
    QString m_address;
};
