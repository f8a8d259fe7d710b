#pragma once
// Reads a multilingual console image the way the console does, from the
// layout rules alone: the widths and the character size from the image
// header, the first section at Pnt1LngTxt, each next one SectSize further,
// every text at its block pointer plus its own pointer (both in units of
// 2 × target bytes). It shares no code with the writers, so a disagreement
// between what they write and what they point at shows here.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image_bytes.h"

namespace movra::test {

// The blocks of a section, in file order; the header names the first twelve
// in a different order (see ConsoleWalker::Section::block).
enum WalkBlock { WPrm, WGrp, WMGrp, WHelp, WTxt, WEdIzm, WJrn, WMessP, WColumnHead, WColumnSymName, WCheckBox,
                 WSostStatus, WNameEventUL, WBlockCount };

struct PntLen {
    std::uint32_t pnt = 0;
    std::uint16_t len = 0;
};

class ConsoleWalker {
public:
    struct Section {
        qsizetype start = 0;
        std::uint32_t size = 0;  // SectSize
        QString name, nameLocal, acronym, codePage;
        std::array<std::uint32_t, WBlockCount> block{};  // by WalkBlock
        std::uint16_t reserv = 0;
        std::vector<PntLen> help, mess;
        qsizetype headerEnd = 0;  // byte after the last header field
    };

    ConsoleWalker(const QByteArray& img, int target) : img_(img), unit_(2 * target) {
        cs_ = (std::uint8_t(img[132]) & 1) ? 2 : 1;
        lengthName_ = std::uint8_t(img[12]);
        lengthMess_ = std::uint8_t(img[13]);
        lengthHelp_ = std::uint8_t(img[14]);
        lengthEdIzm_ = std::uint8_t(img[15]);
        // The console counts its messages in the message index: code, first, count.
        if (le(img, 122, 2) != 0xFFFF) {
            const qsizetype at = qsizetype(le(img, 118, 4)) * unit_;
            for (std::uint32_t e = 0; e < le(img, 122, 2); ++e) messages_ += int(std::uint8_t(img[at + 4 * e + 3]));
        }
        qsizetype at = qsizetype(le(img, 124, 4)) * unit_;
        for (std::uint32_t i = 0; i < le(img, 128, 4) && at + 4 <= img.size(); ++i) {
            sections_.push_back(readSection(at));
            at += qsizetype(sections_.back().size) * unit_;
        }
        end_ = at;
    }

    int unit() const { return unit_; }
    int cs() const { return cs_; }
    int lengthName() const { return lengthName_; }
    int lengthMess() const { return lengthMess_; }
    int lengthHelp() const { return lengthHelp_; }
    int lengthEdIzm() const { return lengthEdIzm_; }
    int messages() const { return messages_; }
    const std::vector<Section>& sections() const { return sections_; }
    // Where SectSize of the last section leads.
    qsizetype end() const { return end_; }

    // Byte position named by a block pointer plus a pointer relative to it.
    qsizetype at(const Section& s, WalkBlock b, std::uint32_t rel = 0) const {
        return s.start + (qsizetype(s.block[b]) + qsizetype(rel)) * unit_;
    }
    // The field of n characters at a byte position, up to its first zero character.
    QString field(qsizetype at, int n) const {
        QString t;
        for (int k = 0; k < n && at + (k + 1) * cs_ <= img_.size(); ++k) {
            const char16_t c = cs_ == 2 ? char16_t(le(img_, at + 2 * k, 2)) : char16_t(std::uint8_t(img_[at + k]));
            if (c == 0) break;
            t.append(QChar(c));
        }
        return t;
    }
    // The exact bytes of a field holding `text` (ASCII) cut or zero-filled to n characters.
    QByteArray fieldBytes(const QString& text, int n) const {
        QByteArray b;
        for (int k = 0; k < n; ++k) {
            const char c = k < text.size() ? char(text[k].unicode()) : '\0';
            b.append(c);
            if (cs_ == 2) b.append('\0');
        }
        return b;
    }
    // How far from `at` the field of `text` lies, searching `window` bytes
    // either side (nearest first); nothing when it is not there. A text a
    // pointer names must lie at offset 0.
    std::optional<int> offsetOf(qsizetype at, const QString& text, int n, int window) const {
        const QByteArray want = fieldBytes(text, n);
        for (int d = 0; d <= window; ++d)
            for (int sign : {1, -1}) {
                const qsizetype p = at + sign * d;
                if (p >= 0 && img_.mid(p, want.size()) == want) return sign * d;
                if (d == 0) break;
            }
        return std::nullopt;
    }

private:
    Section readSection(qsizetype at) const {
        Section s;
        s.start = at;
        s.size = le(img_, at, 4);
        qsizetype p = at + 4;
        for (auto [text, n] : {std::pair{&s.name, 32}, {&s.nameLocal, 32}, {&s.acronym, 8}, {&s.codePage, 16}}) {
            *text = field(p, n);
            p += n * cs_;
        }
        // The header's order: the eight text pointers, then the console's tables.
        for (WalkBlock b : {WPrm, WGrp, WMGrp, WTxt, WEdIzm, WHelp, WJrn, WMessP, WColumnHead, WColumnSymName,
                            WCheckBox, WSostStatus}) {
            s.block[b] = le(img_, p, 4);
            p += 4;
        }
        const std::uint32_t helpCount = le(img_, p, 2);
        s.reserv = std::uint16_t(le(img_, p + 2, 2));
        p += 4;
        for (std::uint32_t k = 0; k < helpCount; ++k, p += 6) s.help.push_back({le(img_, p, 4), std::uint16_t(le(img_, p + 4, 2))});
        for (int k = 0; k < messages_; ++k, p += 6) s.mess.push_back({le(img_, p, 4), std::uint16_t(le(img_, p + 4, 2))});
        s.block[WNameEventUL] = le(img_, p, 4);
        s.headerEnd = p + 4;
        return s;
    }

    QByteArray img_;
    int unit_;
    int cs_ = 1;
    int lengthName_ = 0, lengthMess_ = 0, lengthHelp_ = 0, lengthEdIzm_ = 0;
    int messages_ = 0;
    std::vector<Section> sections_;
    qsizetype end_ = 0;
};

}  // namespace movra::test
