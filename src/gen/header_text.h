#pragma once
// The text of a generated header, built in the code page straight into one
// byte array, each line ended by CR LF: the large headers hold a line per net
// or per word of the image, and a string per line (then converted and joined)
// cost more than the writing itself.
//
// Columns are counted in characters of the text added, as the padding of a
// string would count them, so a padded line is the same whatever the bytes.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <charconv>
#include <functional>
#include <cstdint>
#include <cstring>

#include "compiler/cp1251_append.h"
#include "compiler/hex_text.h"

namespace movra {

class HeaderText {
public:
    // Room for the whole text at once, so it is never moved while it grows.
    void reserve(qsizetype bytes) { out_.reserve(bytes); }
    // From here on the text goes to `sink` in pieces of about `piece` bytes
    // as its lines end, so a header of many megabytes is never whole in
    // memory; flush() hands on the rest. bytes() then holds only what was
    // not handed on yet.
    void streamTo(std::function<void(QByteArrayView)> sink, qsizetype piece = qsizetype(1) << 20) {
        sink_ = std::move(sink);
        piece_ = piece;
        out_.reserve(piece + 4096);
    }
    void flush() {
        if (!sink_ || out_.isEmpty()) return;
        sink_(QByteArrayView(out_));
        out_.resize(0);  // the room stays for the next piece
    }

    HeaderText& add(QStringView s) {
        appendCp1251(out_, s);
        col_ += s.size();
        return *this;
    }
    HeaderText& add(const QString& s) { return add(QStringView(s)); }
    // ASCII only: the bytes go as they are.
    HeaderText& add(QLatin1StringView s) {
        put(s.data(), s.size());
        col_ += s.size();
        return *this;
    }
    // ASCII literals.
    template <qsizetype N>
    HeaderText& add(const char (&s)[N]) {
        put(s, N - 1);
        col_ += N - 1;
        return *this;
    }
    HeaderText& add(char c) {
        out_.append(c);
        ++col_;
        return *this;
    }
    HeaderText& number(std::int64_t v) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        put(digits, end - digits);
        col_ += end - digits;
        return *this;
    }
    // Upper-case hexadecimal, at least `digits` digits (IntToHex).
    HeaderText& hex(std::uint64_t v, int digits) {
        char buf[16];
        char* d = buf;
        appendUpperHex(d, v, digits);
        put(buf, d - buf);
        col_ += d - buf;
        return *this;
    }
    // Blanks up to column n of the line; a longer line stays as it is.
    HeaderText& padTo(qsizetype n) {
        if (col_ < n) {
            out_.append(n - col_, ' ');
            col_ = n;
        }
        return *this;
    }
    // Characters in the line so far.
    qsizetype column() const { return col_; }

    // Ends the line.
    HeaderText& end() {
        put("\r\n", 2);
        col_ = 0;
        ++lines_;
        if (sink_ && out_.size() >= piece_) flush();
        return *this;
    }
    template <typename T>
    HeaderText& line(const T& s) {
        return add(s).end();
    }

    qsizetype lineCount() const { return lines_; }
    const QByteArray& bytes() const { return out_; }

private:
    // The text's room is reserved (or grows by doubling): a piece is copied
    // in place, not through QByteArray's general insert, which a header of a
    // million lines would call several million times.
    void put(const char* s, qsizetype n) {
        if (n <= 0) return;
        const qsizetype at = out_.size();
        out_.resize(at + n);
        std::memcpy(out_.data() + at, s, std::size_t(n));
    }

    QByteArray out_;
    std::function<void(QByteArrayView)> sink_;
    qsizetype piece_ = 0;
    qsizetype col_ = 0;
    qsizetype lines_ = 0;
};

}  // namespace movra
