#include "office_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace movra::test {

namespace {

// The Debian python3 that has openpyxl and xlwt (a python3 first on PATH may be another one).
QString pythonWithOpenpyxl() {
    for (const QString& exe : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(exe, {QStringLiteral("-c"), QStringLiteral("import openpyxl, xlwt")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return exe;
    }
    return QString();
}

}  // namespace

QString runPython(const QString& script, const QStringList& args) {
    static const QString exe = pythonWithOpenpyxl();
    if (exe.isEmpty()) {
        ADD_FAILURE() << "python3-openpyxl or python3-xlwt is not installed (scripts/setup.sh installs them)";
        return QString();
    }
    QProcess p;
    p.start(exe, QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "python3 did not finish";
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return QString();
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    return out.isNull() ? QStringLiteral("") : out;
}

QString pyText(const QString& text) {
    QString s = text;
    s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("'") + s + QStringLiteral("'");
}

QString sofficePath() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

QString sofficeConvert(const QString& file, const QString& filter, const QString& outExt, const QString& outDir,
                       const QString& inFilter) {
    const QString soffice = sofficePath();
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "LibreOffice is not installed";
        return QString();
    }
    // One conversion at a time, across the test programs as well.
    QLockFile lock(QDir::temp().filePath(QStringLiteral("movra-soffice-tests.lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(300000)) {
        ADD_FAILURE() << "another LibreOffice conversion did not end";
        return QString();
    }
    QTemporaryDir profile;
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString()};
    if (!inFilter.isEmpty()) args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << filter << QStringLiteral("--outdir") << outDir << file;
    QProcess p;
    p.start(soffice, args);
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "LibreOffice failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    const QString out = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".") + outExt);
    if (!QFileInfo::exists(out)) {
        ADD_FAILURE() << "LibreOffice made no " << out.toStdString() << ": " << p.readAllStandardOutput().toStdString();
        return QString();
    }
    return out;
}

}  // namespace movra::test
