#pragma once
// Independent peers for the workbook tests: Debian's python3 with openpyxl
// (and xlwt) writes and reads workbooks, LibreOffice headless converts them.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "core/project_session.h"
#include "test_support.h"

namespace movra::test {

inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Runs a python3 script that has openpyxl and xlwt; its standard output, or a
// failure added to the test (with the reason) and a null string.
QString runPython(const QString& script, const QStringList& args = {});
// A Python string literal of a text (for paths and names put into scripts).
QString pyText(const QString& text);

// The LibreOffice program, or empty when it is not installed.
QString sofficePath();
// Converts a file with LibreOffice headless into outDir (filter such as "xls" or
// a CSV filter); the converted file's path, or empty with a failure added.
// Conversions run one at a time, each with a private profile folder.
QString sofficeConvert(const QString& file, const QString& filter, const QString& outExt, const QString& outDir,
                       const QString& inFilter = {});

class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override { resetProjectSession(); }
    void TearDown() override { resetProjectSession(); }
    ScopedUi ui;
};

}  // namespace movra::test
