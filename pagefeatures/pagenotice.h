#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

// A notice of the browser's own in a page's place: a heading, lines of explanation and
// buttons, covering the engine's view and following its geometry while shown.
class PageNotice : public QWidget
{
    Q_OBJECT

public:
    // Covers view, as a child of the view's parent.
    PageNotice(const QString &heading, QWidget *view);

    // Covers the view, on top of it.
    void showOverView();

protected:
    QLabel *addLine();
    QPushButton *addButton(const QString &text, const QString &accessibleName);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    QBoxLayout *m_lines;
    QBoxLayout *m_buttons;
};
