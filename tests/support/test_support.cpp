#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace movra::test {

QString fixturePath(const QString& rel) {
    return QStringLiteral(MOVRA_SOURCE_DIR_STR "/tests/fixtures/") + rel;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture");
    f.write(bytes);
}

ScopedUi::ScopedUi() {
    setDialogs(&dialogs);
    setMainSink(&sink);
}

ScopedUi::~ScopedUi() {
    setDialogs(nullptr);
    setMainSink(nullptr);
}

}  // namespace movra::test
