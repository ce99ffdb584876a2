#pragma once

#include "permissionrequests.h"

#include <QFrame>
#include <QList>

class QLabel;
class QPushButton;

// The prompt above the page: names the site and what it wants, with Allow and Block.
// It is part of the window, not a modal dialog, so the page and other windows go on
// working while it waits. Questions that arrive meanwhile wait their turn.
class PermissionBar : public QFrame
{
    Q_OBJECT

public:
    explicit PermissionBar(QWidget *parent = nullptr);

    void ask(const PermissionRequest &request);
    void withdraw(const QUrl &origin, SiteFeature feature);
    void withdrawAll();

    QString question() const;
    QPushButton *allowButton() const { return m_allow; }
    QPushButton *blockButton() const { return m_block; }

signals:
    void answered(const PermissionRequest &request, bool granted);

protected:
    bool event(QEvent *event) override;

private:
    // A notice's colours, from whatever palette the application has now (light or dark).
    void takeNoticeColors();
    void answer(bool granted);
    void showFirst();

    QList<PermissionRequest> m_queue;
    bool m_takingColors = false;
    QLabel *m_question;
    QPushButton *m_allow;
    QPushButton *m_block;
};
