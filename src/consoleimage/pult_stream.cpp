/*
 * Appends fields to a growing byte buffer in little-endian order, each checked against its width,
 * so a value too large ends the build with a ConsoleImageError that names the field; put16 and
 * put32 later patch bytes that were already written. The free functions build on that buffer:
 * alignment padding, fixed-width texts, the descriptor records written field by field in image
 * order, the turning of byte positions into image offsets, and the C-array listing of a finished
 * image. Each writer appends at the current end, so the order of calls is the order of the bytes
 * in the image.
 */
#include "consoleimage/pult_stream.h"

#include <algorithm>

#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"

namespace movra {

namespace {

// Every width check below ends here, and the message gives both the value and the field name so it
// says which write failed.
[[noreturn]] void tooWide(const char* field, std::int64_t v) {
    throw ConsoleImageError(QStringLiteral(u"Значение %1 не помещается в поле %2 образа пульта")
                                .arg(v)
                                .arg(QString::fromLatin1(field)));
}

}  // namespace

void PultStream::u8(std::uint64_t v, const char* field) {
    if (v > 0xFF) tooWide(field, std::int64_t(v));
    bytes_.append(char(v));
}

void PultStream::u16(std::uint64_t v, const char* field) {
    if (v > 0xFFFF) tooWide(field, std::int64_t(v));
    bytes_.append(char(v & 0xFF));
    bytes_.append(char((v >> 8) & 0xFF));
}

// The range is checked on the signed value, and the cast then stores it as two's complement, so -1
// is written as FF FF.
void PultStream::s16(std::int64_t v, const char* field) {
    if (v < -32768 || v > 32767) tooWide(field, v);
    u16(std::uint16_t(v), field);
}

void PultStream::u32(std::uint64_t v, const char* field) {
    if (v > 0xFFFFFFFFu) tooWide(field, std::int64_t(v));
    for (int i = 0; i < 4; ++i) bytes_.append(char((v >> (8 * i)) & 0xFF));
}

// `at` must point at bytes already appended, because these writes overwrite in place and never
// grow the buffer.
void PultStream::put16(qsizetype at, std::uint16_t v) {
    bytes_[at] = char(v & 0xFF);
    bytes_[at + 1] = char(v >> 8);
}

void PultStream::put32(qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Example: at 5, one byte gives 6 and then two more give 8; at 6, only the two are added; at 7,
// the one byte already gives 8.
void AlignStream4(PultStream& s) {
    if (s.pos() % 2) s.fill(1, 0);
    if (s.pos() % 4) s.fill(2, 0);
}

void copyInto(PultStream& s, qsizetype pos, const QByteArray& buf) {
    QByteArray& img = s.bytes();
    if (pos > img.size()) img.append(pos - img.size(), '\0');
    // The replaced span is cut at the current end, so a buffer that reaches past it grows the
    // image: a 10-byte image with pos 8 and 4 bytes becomes 12 bytes.
    img.replace(pos, std::min<qsizetype>(buf.size(), img.size() - pos), buf);
}

QByteArray fixText8(const QString& text, int n) {
    QByteArray b = toCp1251(text).left(n);
    b.append(n - b.size(), '\0');
    return b;
}

void WriteFixText(PultStream& s, const QString& text, int n, bool unicode) {
    if (!unicode) {
        s.raw(fixText8(text, n));
        return;
    }
    int written = 0;
    for (QChar c : text) {
        // This counts UTF-16 code units, so a character outside the basic plane uses two of the n
        // slots.
        if (written == n || c.unicode() == 0) break;
        s.u16(c.unicode(), "text");
        ++written;
    }
    s.fill(2 * (n - written), 0);
}

std::uint16_t textOffset(qsizetype pos, int target) {
    // Example with target 2: position 5 gives 2.5, which rounds to 2, and position 7 gives 3.5,
    // which rounds to 4.
    const std::int64_t v = Round(double(pos) / target);
    if (v > 0xFFFF) tooWide("text offset", v);
    return std::uint16_t(v);
}

std::uint16_t structOffset(qsizetype pos, int target) {
    const std::int64_t v = Round(double(pos) / (2 * target));
    if (v > 0xFFFF) tooWide("structure offset", v);
    return std::uint16_t(v);
}

// Sums the widths that WriteDescriptor writes: 28 fixed bytes for Plain16, two more for a 32-bit
// AdrPrm, four more for ID, and six more for both.
int descriptorSize(PrmLayout layout, int nameWidth) {
    switch (layout) {
    case PrmLayout::Plain16: return 28 + nameWidth;
    case PrmLayout::Adr32: return 30 + nameWidth;
    case PrmLayout::Id16: return 32 + nameWidth;
    case PrmLayout::IdAdr32: return 34 + nameWidth;
    }
    return 0;
}

void WriteDescriptor(PultStream& s, const TDescriptorPrmRec& d, PrmLayout layout) {
    const bool withId = hasId(layout);
    const bool adr32 = isAdr32(layout);
    s.u8(d.IDGR, "IDGR");
    s.u8(d.IDPRM, "IDPRM");
    if (withId) s.u32(d.ID, "ID");
    s.u16(d.EdIzm, "EdIzm");
    s.u32(d.FLGPRM, "FLGPRM");
    s.s16(d.LowLim, "LowLim");
    s.s16(d.HighLim, "HighLim");
    s.u16(d.PntList, "PntList");
    s.s16(d.DefVal, "DefVal");
    // Name is written as it stands, so its length must equal the name width given to
    // descriptorSize.
    s.raw(d.Name);
    s.u16(d.LenHelp, "LenHelp");
    s.u16(d.PntHelp, "PntHelp");
    s.u16(d.VER, "VER");
    if (adr32) s.u32(d.AdrPrm, "AdrPrm");
    else s.u16(d.AdrPrm, "AdrPrm");
    s.u16(d.AdrVisible, "AdrVisible");
    s.u16(0, "Reserv");
}

void WriteDescriptorMenuPult(PultStream& s, const TDescriptorMenuPult& m) {
    s.u8(m.Num, "Num");
    s.u8(m.Count, "Count");
    s.u16(m.PntMass, "PntMass");
    s.u16(m.TypeMenu, "TypeMenu");
    s.raw(m.Name);
    s.u16(m.LenText, "LenText");
    s.u16(m.PntText, "PntText");
    s.u16(m.NumFile, "NumFile");
    s.u32(0, "Reserv");
}

QByteArray pultListing(const QByteArray& image, int target, bool words32) {
    const int step = words32 ? 4 : 2;
    const int digits = words32 ? 8 : 4;
    QByteArray out = words32 ? "const u32 PultProgTabl[] = {\r\n" : "const u16 PultProgTabl[] = {\r\n";
    const qsizetype n = image.size();
    // Each line is " 0x" + word + ",  //0x" + offset + CR LF, the digits in
    // upper case, at least `digits` of them: written straight into the
    // array, which a large image's listing would otherwise build from a
    // handful of temporaries per line.
    const qsizetype lines = (n + step - 1) / step;
    out.reserve(out.size() + lines * (3 + 7 + 2 * 16 + 2) + 8);
    const auto hex = [&out](std::uint64_t v, int least) {
        char buf[16];
        int len = 0;
        do {
            buf[len++] = "0123456789ABCDEF"[v & 0xF];
            v >>= 4;
        } while (v != 0);
        for (int i = len; i < least; ++i) out += '0';
        while (len > 0) out += buf[--len];
    };
    // Example with 16-bit words, target 2 and image bytes 12 34 56: the lines are " 0x3412,
    // //0x0000" and " 0x0056   //0x0001".
    for (qsizetype off = 0; off < n; off += step) {
        std::uint32_t w = 0;
        for (int i = 0; i < step; ++i)
            if (off + i < n) w |= std::uint32_t(std::uint8_t(image[off + i])) << (8 * i);
        const bool last = off + step >= n;
        out += " 0x";
        hex(w, digits);
        out += last ? "   //0x" : ",  //0x";
        // The address is cut by integer division, whereas textOffset rounds.
        hex(std::uint64_t(off / target), digits);
        out += "\r\n";
    }
    out += " };\r\n";
    return out;
}

}  // namespace movra
