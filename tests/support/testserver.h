#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// The pieces the tests' servers on loopback share.

// A listening socket on an ephemeral port of 127.0.0.1, close-on-exec, for a test
// server that takes it over; -1 with a message in *error on failure.
int loopbackListener(int *port, QString *error);
// Closes fd if open and sets it to -1.
void closeSocket(int *fd);

// Starts a server script with python3, handing it the listening sockets fds (and no
// other descriptor), and waits until ready() says it is, calling read() as its output
// comes. False with a message naming `what` on failure.
bool startServerScript(QProcess *process, const QString &what, const QString &script,
                       const QStringList &arguments, const QList<int> &fds, const std::function<void()> &read,
                       const std::function<bool()> &ready, QString *error);
// Ends a server started so: closes its input, which it watches, then asks and insists.
void stopServerScript(QProcess *process);
