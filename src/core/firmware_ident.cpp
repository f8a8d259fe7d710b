/*
 * Converts firmware versions between an integer with a count of decimal places and dotted text,
 * caps dotted text at 99999999, and writes the identity fields to the project's .ver file.
 */
#include "core/firmware_ident.h"

#include <QStringList>

#include "core/project_file.h"
#include "platform/text_file.h"

namespace movra {

namespace {
constexpr qint64 kMaxVersion = 99999999;
}

QString versionText(int verNumber, int verDigits) {
    QString s = QString::number(verNumber);
    if (verDigits <= 0) return s;
    bool negative = s.startsWith(QLatin1Char('-'));
    if (negative) s.remove(0, 1);
    // Pads so that a digit stays before the point: 5 with 2 places becomes "005", then "0.05".
    if (s.size() <= verDigits) s = s.rightJustified(verDigits + 1, QLatin1Char('0'));
    s.insert(s.size() - verDigits, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + s : s;
}

bool parseVersionText(const QString& text, int& verNumber, int& verDigits) {
    const int point = text.indexOf(QLatin1Char('.'));  // 0-based; -1 without
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    if (digits.isEmpty()) return false;
    for (QChar c : digits)
        if (!c.isDigit()) return false;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok || v > 0x7FFFFFFF) return false;
    verNumber = static_cast<int>(v);
    // Counts the characters after the first point: "12.34" gives 1234 and 2. On false, the outputs
    // are left unchanged.
    verDigits = point >= 0 ? static_cast<int>(text.size()) - (point + 1) : 0;
    return true;
}

QString clampVersionText(const QString& text) {
    const int point = text.indexOf(QLatin1Char('.'));
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    if (digits.isEmpty()) return text;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    // Otherwise, even for text that is not a number, the result is 99999999 with the point at its
    // old index: "1234567.89" becomes "9999999.9".
    if (ok && v <= kMaxVersion) return text;
    QString out = QString::number(kMaxVersion);
    if (point >= 0) out.insert(std::min<int>(point, out.size()), QLatin1Char('.'));
    return out;
}

QString verFilePath(const QString& projectPath) {
    const QString ver = changeFileExt(projectPath, QStringLiteral(".ver"));
    return GetFullFileName(projectPath, extractFileName(ver));
}

bool writeVerFile(const QString& path, const FirmwareIdent& ident, QString* error) {
    // One field per line, in this order.
    const QStringList lines = {ident.VendorName, ident.ProductCode, QString::number(ident.VerNumber),
                               QString::number(ident.VerSubNumber)};
    return writeTextLines(path, lines, error);
}

}  // namespace movra
