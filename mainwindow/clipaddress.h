#pragma once

#include <QString>
#include <QStringList>

// Address rules of the clip browser, kept free of widgets so tests reach them directly.
namespace ClipAddress {

// The Twitch home page; every address the window opens starts with it.
QString baseAddress();

// base + id + "/clips?filter=clips&range=all". The ID goes in as typed; only if that
// would leave the base's host (it can't while the base ends in "/", but the check is
// what guarantees it) is the ID percent-encoded as a single path segment instead, after
// a "/" if the base has none.
QString clipsAddress(const QString &base, const QString &id);

// The history takes an ID only if no entry equals it exactly (case-sensitive).
bool historyAccepts(const QStringList &history, const QString &id);

} // namespace ClipAddress
