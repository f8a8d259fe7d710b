// Text to raw value over the display formats, as a user or a file gives it.
// Bytes 0-13 set up one parameter (format, decimals, base, flags, the drive's
// decimal power, a base coefficient and the drive's base value); the rest is
// the text (UTF-8). A failed conversion must leave the value alone; a value
// that converted must show as a text, and that text must convert back to a
// value that shows as the same text.
#include "fuzz_support.h"

#include <cstdio>
#include <cstring>

#include "core/project_model.h"
#include "core/value_format.h"
#include "platform/workstation.h"

using namespace movra;

namespace {

constexpr std::size_t kHead = 14;
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

std::int32_t i32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

QString show(std::uint32_t v, bool useBase, bool ex, bool& ok) {
    QString t;
    ok = ex ? PrmValueToStrEx(t, std::uint16_t(v), std::uint16_t(v >> 16), 0, useBase, false)
            : PrmValueToStr(t, std::uint16_t(v), std::uint16_t(v >> 16), 0, useBase);
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    if (size < kHead) return 0;
    const int code = data[0] & 31;
    const int decimals = data[1] & 7;
    const int base = data[2] & 15;
    const std::uint8_t flags = data[3];
    const bool useBase = flags & 1;
    const bool ex = flags & 2;

    ProjectModel& m = model();
    m.reset();
    TParam p;
    p.FLGPRM = flgWithBase(flgWithDecimals(std::uint32_t(code), decimals), base);
    p.IDGR = 1;
    p.IDPRM = 1;
    p.Texts = {QStringLiteral("Выкл"), QStringLiteral("Вкл"), QStringLiteral("Вкл"), QString()};
    m.TblParam.push_back(p);
    m.TblPrmUnitPow.push_back({i32(data + 4), 0});
    m.BaseViewMode = (flags >> 2) & 3;
    for (int b = 1; b <= 15; ++b) m.BaseNames.push_back({QStringLiteral("Base%1").arg(b), i32(data + 8)});
    m.BaseSpoValue.fill(std::uint16_t(data[12] | data[13] << 8));
    Workstation w = Workstation::pinned();
    if (flags & 0x10) {
        w.decimalSeparator = QLatin1Char('.');
        w.dateSeparator = QLatin1Char('/');
        w.timeSeparator = QLatin1Char('.');
    }
    setWorkstation(w);

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + kHead), qsizetype(size - kHead));
    std::uint32_t v = kUntouched;
    const bool ok = ex ? StrToPrmValueEx(text, v, 0, useBase) : StrToPrmValue(text, v, 0, useBase);
    if (!ok) {
        FUZZ_CHECK(v == kUntouched);
        return 0;
    }
    // Two-register formats give the whole 32 bits; one-register ones fit 16.
    if (GetFrmtRegCount(code) == 1 && code < DisplayFormatCount && code != int16Frmt) FUZZ_CHECK(v <= 0xFFFF);

    bool shown = false;
    const QString t1 = show(v, useBase, ex, shown);
    if (code == sec2Frmt || code >= DisplayFormatCount) return 0;
    FUZZ_CHECK(shown);
    // Base scaling and the drive's powers may round; the plain forms must be stable.
    if (useBase || ex || m.BaseViewMode != BaseViewByBase) return 0;
    std::uint32_t v2 = kUntouched;
    // Hex32Frmt reads its digits without the "$" it shows, and only below
    // hexadecimal 80000000.
    const QString back = code == Hex32Frmt ? t1.mid(1) : t1;
    if (code == Hex32Frmt && back.toULongLong(nullptr, 16) >= 0x80000000ull) return 0;
    if (!StrToPrmValue(back, v2, 0, false)) {
        std::fprintf(stderr, "format %d: \"%s\" -> %08X -> \"%s\" does not convert back\n", code,
                     qPrintable(text), v, qPrintable(t1));
        fuzz::fail("a shown value converts back");
    }
    const QString t2 = show(v2, false, false, shown);
    if (t2 != t1) {
        std::fprintf(stderr, "format %d: \"%s\" -> %08X -> \"%s\" -> %08X -> \"%s\"\n", code, qPrintable(text), v,
                     qPrintable(t1), v2, qPrintable(t2));
        fuzz::fail("a shown value shows the same after converting back");
    }
    return 0;
}
