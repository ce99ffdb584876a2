/*
 * Swaps in a message handler that queues Qt's messages in a file-wide list while start-up runs. A
 * fatal message prints one line, runs the caller's hook and exits at once. finish() restores Qt's
 * handler and replays the queue; fail() restores it and drops the queue. A handler is a plain
 * function without an object to work on, so the state is global behind one mutex, and only one
 * guard can be in use at a time.
 */
#include "startupguard.h"

#include "apptexts.h"

#include <QList>
#include <QMutex>

#include <cstdio>
#include <cstdlib>

namespace {

// Owns copies of the strings, because a QMessageLogContext holds bare pointers that need not
// outlive the handler call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};

QMutex mutex;
bool guarding = false;
QList<HeldMessage> held;
std::function<void()> beforeFatalExit;

void printLine(const QString &text)
{
    std::fprintf(stderr, "Zentrova: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Qt's fatal message is a general one over several lines; the platform's own
// warning before it says what went wrong ("could not connect to display").
QString causeOf(const QString &fatalMessage)
{
    for (const HeldMessage &m : std::as_const(held)) {
        if (m.type != QtDebugMsg && m.type != QtInfoMsg && m.category.startsWith("qt.qpa"))
            return m.text;
    }
    return fatalMessage;
}

QString firstLine(const QString &text)
{
    return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Still held while the hook runs, so the hook must not call finish() or fail(), which would
    // wait for it forever.
    QMutexLocker lock(&mutex);
    if (type == QtFatalMsg) {
        printLine(AppTexts::startFailed(firstLine(causeOf(text))));
        if (beforeFatalExit)
            beforeFatalExit();
        // Qt is half set up here: nothing of it may run on the way out.
        std::_Exit(startupFailedExitCode);
    }
    held.append({type, context.category, context.file, context.function, context.line, text});
}

} // namespace

StartupGuard::StartupGuard(std::function<void()> beforeExit)
{
    QMutexLocker lock(&mutex);
    beforeFatalExit = std::move(beforeExit);
    guarding = true;
    qInstallMessageHandler(holdMessage);
}

StartupGuard::~StartupGuard()
{
    finish();
}

void StartupGuard::finish()
{
    QList<HeldMessage> messages;
    {
        QMutexLocker lock(&mutex);
        // The destructor comes here again after an explicit finish() or fail(), and then has
        // nothing to do.
        if (!guarding)
            return;
        guarding = false;
        qInstallMessageHandler(nullptr);
        messages.swap(held);
    }
    // Qt's handler must be back by now, or each message would be queued again.
    for (const HeldMessage &m : std::as_const(messages)) {
        const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                         m.function.isNull() ? nullptr : m.function.constData(),
                                         m.category.isNull() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}

void StartupGuard::fail(const QString &cause)
{
    bool starting = false;
    {
        QMutexLocker lock(&mutex);
        // After finish() the error comes from the running program, so the line leaves out the
        // words about a failed start.
        starting = guarding;
        if (guarding) {
            guarding = false;
            qInstallMessageHandler(nullptr);
            held.clear();
        }
    }
    printLine(starting ? AppTexts::startFailed(firstLine(cause)) : firstLine(cause));
}
