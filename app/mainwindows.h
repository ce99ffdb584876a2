#pragma once

#include "historychanges.h"
#include "launchshow.h"

#include <QList>
#include <QObject>
#include <QPointer>

class BrowserProfile;
class QSessionManager;
class RendererReaper;
class Tmain;

// The program's main windows, all on the one browser profile. The first opens as the
// launcher asked; later starts of the program add more. The program ends when the last
// one has closed.
class MainWindows : public QObject
{
    Q_OBJECT

public:
    MainWindows(BrowserProfile *profile, RendererReaper *renderers, QObject *parent = nullptr);
    ~MainWindows() override;

    Tmain *openFirst(LaunchShow how);
    // A further window, placed by the system or, where the program places windows,
    // a step down and right from the last one.
    Tmain *openAnother();

    // Closes every window as a close request does: each saves and ends its browser.
    void closeAll();
    // Saves every window's settings, asking nothing (the session is ending).
    void saveAll();

    QList<Tmain *> windows() const;

private:
    Tmain *create();

    BrowserProfile *m_profile;
    RendererReaper *m_renderers;
    HistoryChanges m_history;
    QList<QPointer<Tmain>> m_windows;
};
