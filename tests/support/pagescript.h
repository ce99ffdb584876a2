#pragma once

#include "eventwait.h"

#include <QVariant>
#include <QWebEnginePage>

#include <memory>

// Runs a script in the page and waits for its result; an invalid QVariant when none
// came in time. The page's own state is what a test reads this way.
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 10000)
{
    struct Answer {
        bool done = false;
        QVariant value;
    };
    // The callback may come after a timeout: it must not touch this frame then.
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    if (!EventWait::until([&] { return answer->done; }, timeoutMs))
        return {};
    return answer->value;
}
