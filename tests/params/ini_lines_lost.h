#pragma once
// What a save took out of a file, line by line, for the tests that check a
// save changes no byte the user did not edit.
#include <QByteArray>
#include <QList>

namespace movra::test {

// The lines of `before` that `after` lacks (each once per time it is lost).
inline QList<QByteArray> linesLost(const QByteArray& before, const QByteArray& after) {
    QList<QByteArray> left = after.split('\n');
    QList<QByteArray> lost;
    for (const QByteArray& l : before.split('\n')) {
        const qsizetype at = left.indexOf(l);
        if (at >= 0) left.removeAt(at);
        else lost << l;
    }
    return lost;
}

// The key of a "key=value" line, trimmed and in lower case.
inline QByteArray lineKey(const QByteArray& line) { return line.left(line.indexOf('=')).trimmed().toLower(); }

}  // namespace movra::test
