#pragma once
// The identification of the firmware (vendor, product, version and
// sub-version) as the identification window edits it, and its version file
// <project>.ver: four CP1251 lines with CR LF (vendor, product, the version
// as an integer without its point, the sub-version). Nothing reads it back.
#include <QString>

namespace movra {

struct FirmwareIdent {
    QString VendorName;
    QString ProductCode;
    int VerNumber = 0;     // the version without its point
    int VerDigits = 0;     // digits after the point
    int VerSubNumber = 0;

    bool operator==(const FirmwareIdent&) const = default;
};

// VerNumber in decimal with a point before its last VerDigits digits
// (37000, 3 gives "37.000"; leading zeros keep a digit before the point).
QString versionText(int verNumber, int verDigits);

// Reads a version text: VerDigits = the digits after the point (0 without a
// point), VerNumber = the digits without the point. False when the text holds
// no number (empty, only a point) or more than fits.
bool parseVersionText(const QString& text, int& verNumber, int& verDigits);

// The largest version the drive holds is 99999999: a text whose digits form a
// larger number becomes "99999999" with the point where it stood (no point
// when there was none). Other texts come back unchanged.
QString clampVersionText(const QString& text);

// <project>.ver beside the project file.
QString verFilePath(const QString& projectPath);
// The four lines of the version file.
bool writeVerFile(const QString& path, const FirmwareIdent& ident, QString* error = nullptr);

}  // namespace movra
