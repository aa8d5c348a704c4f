#pragma once

#include <QString>
#include <QUrl>

namespace halcyrix {

// What the "WWW" and "Help" controls open for a link of config.ini: a text
// with a web or mail scheme (http:, https:, ftp:, mailto:) or a file: URL as
// it is, a web host written without one (www.example.com) as an http URL, an
// absolute path as that file, and any other text as a file path relative to
// `programFolder` (help.pdf is the help.pdf beside the program). An empty
// link gives an empty URL: nothing to open.
QUrl LinkTarget(const QString& link, const QString& programFolder);

} // namespace halcyrix
