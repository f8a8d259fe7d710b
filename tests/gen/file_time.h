#pragma once
// The modification time of a generated file, and a file made old, for tests
// of what keeps its time stamp.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace movra::test {

inline const QDateTime kOld = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);

inline void age(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(kOld, QFileDevice::FileModificationTime));
}

inline QDateTime mtime(const QString& path) { return QFileInfo(path).lastModified().toUTC(); }

}  // namespace movra::test
