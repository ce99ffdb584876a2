#pragma once

#include <QString>

// Every word the program's start and run put in front of the user, in one place.
namespace AppTexts {

// Another start is running but does not answer.
QString noAnswer();
// An exception without a message of its own.
QString unknownError();
// "起動できませんでした: cause"
QString startFailed(const QString &cause);

} // namespace AppTexts
