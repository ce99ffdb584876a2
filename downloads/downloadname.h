#pragma once

#include <QString>

#include <functional>

// File-name rules for downloads, kept free of widgets and of the engine so tests reach
// them directly.
namespace DownloadName {

// The name used when the server's name leaves nothing usable.
QString fallbackName();

// A single file name from whatever the server suggested: only the last path part is
// kept (both "/" and "\" count), characters that are not allowed in file names on some
// system become "_", leading and trailing dots and spaces go (no hidden files, nothing
// that reads as "." or ".."), and an overlong name is shortened keeping its extension.
// Never empty, never contains a separator.
QString safe(const QString &suggested);

// The extension that a " (n)" goes before, as Chromium splits it: ".gz" and similar
// keep a short second extension with them (".tar.gz"); a name that starts with its only
// dot (".profile") has none.
QString extensionOf(const QString &name);

// name with " (n)" before its extension; n == 0 gives name itself.
QString numbered(const QString &name, int n);

// The first of name, "name (1)", "name (2)", ... that taken() refuses; falls back to a
// name with the time in it after many tries, so it always ends.
QString unique(const QString &name, const std::function<bool(const QString &)> &taken);

} // namespace DownloadName
