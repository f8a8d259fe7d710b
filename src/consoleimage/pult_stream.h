#pragma once
// The writers every console image shares: a growing little-endian byte buffer
// (the image), its alignment to four bytes, the fixed-width text field, the
// four parameter descriptor records and the menu descriptor of the
// single-language images, and the C listing of a finished image.
//
// Offsets stored in an image come from byte positions: a text offset is
// position / target, a structure offset position / (2 * target), both rounded
// to the nearest integer with halves to even (target 2 is the TMS320 target,
// which addresses 16-bit words; target 1 the generic one, which addresses bytes).
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace movra {

// A value that does not fit its field of a console image, or any other reason
// the image cannot be built; the text says which.
class ConsoleImageError : public std::runtime_error {
public:
    explicit ConsoleImageError(const QString& what) : std::runtime_error(what.toStdString()), text_(what) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Ends the image being built: a value does not fit, or the data cannot make one.
[[noreturn]] inline void failImage(const QString& text) { throw ConsoleImageError(text); }

// The parameter format field of a descriptor (its low five bits), and the
// format of a journal reference.
constexpr std::uint32_t kFormatMask = 0x1F;
constexpr std::uint32_t kJournalRefFormat = 14;

class PultStream {
public:
    qsizetype pos() const { return bytes_.size(); }
    QByteArray& bytes() { return bytes_; }
    const QByteArray& bytes() const { return bytes_; }

    void u8(std::uint64_t v, const char* field);
    void u16(std::uint64_t v, const char* field);
    void s16(std::int64_t v, const char* field);
    void u32(std::uint64_t v, const char* field);
    void raw(const QByteArray& b) { bytes_.append(b); }
    void fill(int n, char c) { bytes_.append(n, c); }
    // Patches already written bytes (the header), little-endian.
    void put16(qsizetype at, std::uint16_t v);
    void put32(qsizetype at, std::uint32_t v);

private:
    QByteArray bytes_;
};

// Zero bytes up to the next multiple of 4: one byte when the position is odd,
// then one 16-bit word when it is not yet a multiple of 4.
void AlignStream4(PultStream& s);
// Puts a finished buffer into the image at `pos`: past the end it is zero
// filled up to `pos`; inside the image it overwrites what is there.
void copyInto(PultStream& s, qsizetype pos, const QByteArray& buf);

// A text field of exactly n characters: UTF-16LE up to the first NUL when
// `unicode` (2n bytes), else the text in CP1251 cut at n bytes (n bytes); zero
// filled.
void WriteFixText(PultStream& s, const QString& text, int n, bool unicode);
// The text cut at n characters in CP1251, zero-filled to n bytes.
QByteArray fixText8(const QString& text, int n);

// Text and structure offsets of a byte position; above 0xFFFF they throw.
std::uint16_t textOffset(qsizetype pos, int target);
std::uint16_t structOffset(qsizetype pos, int target);

// The four layouts of a parameter descriptor.
enum class PrmLayout { Plain16, Adr32, Id16, IdAdr32 };
inline bool isAdr32(PrmLayout l) { return l == PrmLayout::Adr32 || l == PrmLayout::IdAdr32; }
inline bool hasId(PrmLayout l) { return l == PrmLayout::Id16 || l == PrmLayout::IdAdr32; }
int descriptorSize(PrmLayout layout, int nameWidth);

// One parameter descriptor, complete before it is written.
struct TDescriptorPrmRec {
    std::uint8_t IDGR = 0;
    std::uint8_t IDPRM = 0;
    std::uint32_t ID = 0;
    std::uint16_t EdIzm = 0;
    std::uint32_t FLGPRM = 0;
    std::int16_t LowLim = 0;
    std::int16_t HighLim = 0;
    std::uint16_t PntList = 0xFFFF;
    std::int16_t DefVal = 0;
    QByteArray Name;  // exactly the name width
    std::uint16_t LenHelp = 0;
    std::uint16_t PntHelp = 0xFFFF;
    std::uint16_t VER = 0;
    std::uint32_t AdrPrm = 0;
    std::uint16_t AdrVisible = 0;
};
void WriteDescriptor(PultStream& s, const TDescriptorPrmRec& d, PrmLayout layout);

// One console menu entry.
struct TDescriptorMenuPult {
    std::uint8_t Num = 0;
    std::uint8_t Count = 0;
    std::uint16_t PntMass = 0;
    std::uint16_t TypeMenu = 0;
    QByteArray Name;  // exactly the name width
    std::uint16_t LenText = 0;
    std::uint16_t PntText = 0xFFFF;
    std::uint16_t NumFile = 0;
};
void WriteDescriptorMenuPult(PultStream& s, const TDescriptorMenuPult& m);

// The C listing of an image: "const u16 PultProgTabl[] = {" (or u32), one line
// per word " 0xWORD,  //0xADDR" (address = byte offset / target), the last
// word's comma blanked, " };"; CR LF after every line. A last word that the
// image does not fill counts its missing bytes as zero.
QByteArray pultListing(const QByteArray& image, int target, bool words32);

}  // namespace movra
