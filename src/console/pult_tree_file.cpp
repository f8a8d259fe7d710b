/*
 * Parses a binary component stream into a tree of PultTreeNode, and writes such streams back.
 * ReadPultTreeStream checks the "TPF0" signature and hands the rest to readComponent.
 * readComponent walks properties and child components through a bounds-checked Reader, skipping
 * each value by its tag, until it meets the first binary "Items.Data", whose bytes readNodes
 * decodes recursively. A Reader that has failed keeps its first reason, tagged with the absolute
 * byte offset, and makes every later read return zero or empty, so callers test failed() only
 * where they must stop. WritePultTreeStream emits the same layout, and SyncPultTreeGroups rebuilds
 * the top-level group nodes from a SetpointTree.
 */
#include "console/pult_tree_file.h"

#include <QFile>

#include <cstdint>
#include <optional>
#include <utility>

#include "core/setpoint_tree.h"
#include "platform/cp1251.h"
#include "platform/file_access.h"

namespace movra {

namespace {

// The value tags of the component stream.
enum ValueType : std::uint8_t {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
    vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21,
};

// 6 * 4 = 24 bytes: image, selected, state, overlay, data and child count.
constexpr int kNodeHeader = 6 * 4;            // the six integers of a node record
// So a node record is at least 25 bytes: a record of size 30 holds a text of at most 5 bytes.
constexpr int kNodeFixed = kNodeHeader + 1;   // ... and the text's length byte
// Components and values nest; a stream nested deeper than this is refused
// rather than followed down the stack.
constexpr int kMaxNesting = 64;

const QString kCut = QStringLiteral(u"файл оборван");
const QString kDamaged = QStringLiteral(u"файл повреждён");

// A failure carries the reason; the first one wins.
class Reader {
public:
    // `base`: the offset of the data in the file, for the place a failure names.
    explicit Reader(QByteArrayView data, qsizetype base = 0) : d_(data), base_(base) {}
    // For a sub-reader built at file offset 100 that has consumed 4 bytes, this is 104, so its
    // messages point into the whole file.
    qsizetype offset() const { return base_ + pos_; }

    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }
    void fail(const QString& why) {
        if (error_.isEmpty()) error_ = why + QStringLiteral(u" (байт %1)").arg(offset());
    }
    // A failure of a reader of a part of this one: its text already names the byte.
    void failWith(const QString& text) {
        if (error_.isEmpty()) error_ = text;
    }
    qsizetype left() const { return d_.size() - pos_; }

    // After a failure nothing moves. A request past the end records kCut and leaves pos_ where it
    // was.
    bool take(qsizetype n, QByteArrayView* out = nullptr) {
        if (failed()) return false;
        if (n < 0 || n > left()) {
            fail(kCut);
            return false;
        }
        if (out) *out = d_.sliced(pos_, n);
        pos_ += n;
        return true;
    }
    std::uint8_t byte() {
        QByteArrayView v;
        // On failure this returns 0, which the loops below read as the vaNull end marker.
        return take(1, &v) ? std::uint8_t(v[0]) : 0;
    }
    std::int64_t le(int bytes) {
        QByteArrayView v;
        if (!take(bytes, &v)) return 0;
        std::uint64_t u = 0;
        // Bytes are assembled from the last to the first, so {0x59, 0x01} gives 0x0159 = 345.
        for (int i = bytes - 1; i >= 0; --i) u = (u << 8) | std::uint8_t(v[i]);
        // Sign-extend from the width read.
        if (bytes < 8 && (u >> (bytes * 8 - 1)) & 1) u |= ~std::uint64_t(0) << (bytes * 8);
        // For example, two bytes FF FF give 0xFFFF with its top bit set, the upper bits are
        // filled, and the result is -1.
        return std::int64_t(u);
    }
    std::int32_t i32() { return std::int32_t(le(4)); }
    QByteArray shortString() {
        QByteArrayView v;
        // A length byte of 0 yields an empty string, which the property and set loops take as
        // their end. A length past the data fails as cut and also yields an empty string.
        take(byte(), &v);
        return v.toByteArray();
    }
    std::optional<std::uint8_t> peek() const {
        // Empty when failed or at the end, so loops using value_or(vaNull) stop there instead of
        // spinning.
        if (failed() || left() < 1) return std::nullopt;
        return std::uint8_t(d_[pos_]);
    }

private:
    QByteArrayView d_;
    qsizetype base_ = 0;
    qsizetype pos_ = 0;
    QString error_;
};

// Skips one value of the tag read first; a string property of the tree's
// nodes never comes this way.
void skipValue(Reader& r, int depth);

// Dividing left() rather than multiplying n keeps the check from overflowing. For example, n = 3
// with unit 2 needs 6 bytes left.
void skipLengthPrefixed(Reader& r, int unit) {
    const std::int64_t n = r.i32();
    if (n < 0 || n > r.left() / unit) {
        r.fail(n < 0 ? kDamaged : kCut);
        return;
    }
    r.take(n * unit);
}

void skipValueOfType(Reader& r, std::uint8_t type, int depth) {
    if (depth > kMaxNesting) {
        r.fail(kDamaged);
        return;
    }
    switch (type) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaInt8: r.take(1); return;
    case vaInt16: r.take(2); return;
    case vaInt32: case vaSingle: r.take(4); return;
    case vaInt64: case vaCurrency: case vaDate: case vaDouble: r.take(8); return;
    case vaExtended: r.take(10); return;
    case vaString: case vaIdent: r.shortString(); return;
    case vaLString: case vaUTF8String: case vaBinary: skipLengthPrefixed(r, 1); return;
    case vaWString: skipLengthPrefixed(r, 2); return;
    case vaSet:
        // A set is a run of short strings closed by an empty one; a failed read also ends the
        // loop.
        while (!r.failed() && !r.shortString().isEmpty()) {}
        return;
    case vaList:
        while (!r.failed() && r.peek().value_or(vaNull) != vaNull) skipValue(r, depth + 1);
        r.byte();
        return;
    case vaCollection:
        // Items: an optional order value, then a property list each.
        while (!r.failed() && r.peek().value_or(vaNull) != vaNull) {
            const std::uint8_t t = r.peek().value_or(vaNull);
            // Only an integer tag is taken as the order value; the item must then open with
            // vaList.
            if (t == vaInt8 || t == vaInt16 || t == vaInt32) skipValue(r, depth + 1);
            if (r.byte() != vaList) {
                r.fail(kDamaged);
                return;
            }
            while (!r.failed() && !r.shortString().isEmpty()) skipValue(r, depth + 1);
        }
        r.byte();
        return;
    default:
        r.fail(kDamaged);
    }
}

void skipValue(Reader& r, int depth) {
    const std::uint8_t type = r.byte();
    skipValueOfType(r, type, depth);
}

// The nodes of "Items.Data".
bool readNodes(Reader& r, int count, int depth, std::vector<PultTreeNode>& out) {
    // Nesting is counted per node level, so a chain of 65 nested nodes is refused before its
    // records are read.
    if (depth > PultTreeMaxDepth) {
        r.fail(QStringLiteral(u"слишком глубокое дерево"));
        return false;
    }
    // Every node needs at least its size and its fixed part.
    if (count < 0 || count > r.left() / (4 + kNodeFixed)) {
        r.fail(count < 0 ? kDamaged : kCut);
        return false;
    }
    out.reserve(out.size() + std::size_t(count));
    for (int k = 0; k < count; ++k) {
        const std::int32_t size = r.i32();
        QByteArrayView rec;
        // Checked after the read, because a failed i32() returns 0 and would pass for a size.
        if (r.failed()) return false;
        if (size < kNodeFixed) {
            r.fail(kDamaged);
            return false;
        }
        // Taken before take() so the record reader f reports file offsets.
        const qsizetype at = r.offset();
        if (!r.take(size, &rec)) return false;
        Reader f(rec, at);
        PultTreeNode n;
        n.imageIndex = f.i32();
        n.selectedIndex = f.i32();
        n.stateIndex = f.i32();
        f.i32();  // overlay
        f.i32();  // data
        const std::int32_t children = f.i32();
        const int len = f.byte();
        QByteArrayView text;
        // The text must fit inside the record: size 30 allows len up to 5. Record bytes past the
        // text are ignored. A failure here is reported on r as damage.
        if (len > size - kNodeFixed || !f.take(len, &text)) {
            r.fail(kDamaged);
            return false;
        }
        n.text = fromCp1251(text);
        // A node's children follow its record in the outer stream, not inside it, so the recursion
        // reads from r.
        if (!readNodes(r, children, depth + 1, n.children)) return false;
        out.push_back(std::move(n));
    }
    return true;
}

// One component: its properties, then its child components. The first
// "Items.Data" found, in stream order, is the tree.
void readComponent(Reader& r, int depth, std::optional<std::vector<PultTreeNode>>& tree) {
    if (depth > kMaxNesting) {
        r.fail(kDamaged);
        return;
    }
    const std::optional<std::uint8_t> first = r.peek();
    // A first byte with its top four bits set is a prefix whose low four bits are flags.
    if (first && (*first & 0xF0) == 0xF0) {
        const std::uint8_t flags = r.byte() & 0x0F;
        if (flags & 2) {  // the child position follows
            const std::uint8_t t = r.byte();
            if (t != vaInt8 && t != vaInt16 && t != vaInt32) {
                r.fail(kDamaged);
                return;
            }
            skipValueOfType(r, t, depth);
        }
    }
    r.shortString();  // class
    r.shortString();  // name
    for (;;) {
        if (r.failed()) return;
        const QByteArray prop = r.shortString();
        if (prop.isEmpty()) break;
        const std::uint8_t type = r.byte();
        // Only the first vaBinary "Items.Data" is decoded. A later one, or one of any other type,
        // is skipped like any other value.
        if (!tree && type == vaBinary && prop == "Items.Data") {
            const std::int32_t len = r.i32();
            QByteArrayView bin;
            if (r.failed()) return;
            if (len < 0) {
                r.fail(kDamaged);
                return;
            }
            const qsizetype at = r.offset();
            if (!r.take(len, &bin)) return;
            Reader b(bin, at);
            std::vector<PultTreeNode> nodes;
            const std::int32_t count = b.i32();
            // If the count cannot be read, readNodes is not called. Either failure is copied with
            // failWith, because b's text already names the byte.
            if (!b.failed()) readNodes(b, count, 0, nodes);
            if (b.failed()) {
                r.failWith(b.error());
                return;
            }
            tree = std::move(nodes);
            // The value's bytes are already consumed, so skipping it again would misread the
            // stream.
            continue;
        }
        skipValueOfType(r, type, depth);
    }
    // Child components follow until a zero byte; they are searched for the tree too. Data ending
    // before that byte is a cut file.
    while (!r.failed()) {
        const std::optional<std::uint8_t> next = r.peek();
        if (!next) {
            r.fail(kCut);
            return;
        }
        if (*next == 0) {
            r.byte();
            return;
        }
        readComponent(r, depth + 1, tree);
    }
}

// Writer helpers.
void putI32(QByteArray& out, std::int32_t v) {
    const auto u = std::uint32_t(v);
    // Little-endian: 345 is written as 59 01 00 00.
    for (int i = 0; i < 4; ++i) out.append(char((u >> (8 * i)) & 0xFF));
}
void putShort(QByteArray& out, const QByteArray& s) {
    // The length byte is clamped to 255, matching the cut that left(255) makes.
    out.append(char(std::min<qsizetype>(s.size(), 255)));
    out.append(s.left(255));
}
void putNode(QByteArray& out, const PultTreeNode& n) {
    // Cut before the size is computed, so the record size matches the bytes written: the text
    // "Abc" gives 28.
    const QByteArray text = toCp1251(n.text).left(255);
    putI32(out, kNodeFixed + std::int32_t(text.size()));
    putI32(out, n.imageIndex);
    putI32(out, n.selectedIndex);
    putI32(out, n.stateIndex);
    // The reader discards these two fields, so any values would be read back the same.
    putI32(out, -1);  // overlay
    putI32(out, 0);   // data
    putI32(out, std::int32_t(n.children.size()));
    putShort(out, text);
    for (const PultTreeNode& c : n.children) putNode(out, c);
}

}  // namespace

bool ReadPultTreeStream(const QByteArray& stream, std::vector<PultTreeNode>& roots, QString* error) {
    const auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The stream must start with the four signature bytes.
    if (!stream.startsWith("TPF0")) return refuse(QStringLiteral(u"это не сохранённое дерево"));
    // A base of 4 makes error offsets count the signature.
    Reader r(QByteArrayView(stream).sliced(4), 4);
    std::optional<std::vector<PultTreeNode>> tree;
    readComponent(r, 0, tree);
    // The stream ends with its component: more bytes mean the file is not
    // the tree that was written (two files run together, a half overwrite).
    if (!r.failed() && r.left() > 0) r.fail(QStringLiteral(u"после конца дерева лишние байты"));
    if (r.failed()) return refuse(r.error());
    if (!tree) return refuse(QStringLiteral(u"в файле нет дерева"));
    // roots is assigned only here, so every refusal leaves it untouched.
    roots = std::move(*tree);
    return true;
}

bool ReadPultTreeFile(const QString& path, std::vector<PultTreeNode>& roots, QString* error) {
    QByteArray bytes;
    // An absent path and a regular file that fails to read get the same message. Any other kind is
    // named by pathKindDescription.
    if (readUserFile(path, bytes) != ReadOutcome::Read) {
        const PathKind kind = pathKind(path);
        if (error)
            *error = kind == PathKind::Absent || kind == PathKind::Regular ? QStringLiteral(u"файл не открывается")
                                                                           : QStringLiteral(u"это ") + pathKindDescription(path, kind);
        return false;
    }
    return ReadPultTreeStream(bytes, roots, error);
}

QByteArray WritePultTreeStream(const std::vector<PultTreeNode>& roots, const QString& name) {
    QByteArray out("TPF0");
    putShort(out, "TTreeView");
    // Encoded to CP1251 and cut at 255 bytes by putShort.
    putShort(out, toCp1251(name));
    // A few plain properties before and after the nodes, as the designer writes them.
    putShort(out, "Left");
    out.append(char(vaInt8));
    out.append(char(8));
    putShort(out, "Width");
    out.append(char(vaInt16));
    // 0x0159 little-endian: a width of 345.
    out.append(char(0x59)).append(char(0x01));
    putShort(out, "Font.Name");
    out.append(char(vaString));
    putShort(out, "Tahoma");
    QByteArray data;
    // The node bytes are built apart first, so their length can precede them.
    putI32(data, std::int32_t(roots.size()));
    for (const PultTreeNode& n : roots) putNode(data, n);
    putShort(out, "Items.Data");
    out.append(char(vaBinary));
    putI32(out, std::int32_t(data.size()));
    out.append(data);
    putShort(out, "ReadOnly");
    out.append(char(vaTrue));
    // The empty name that readComponent takes as the end of the properties.
    out.append(char(0));  // end of properties
    // The zero byte that readComponent's child loop stops at.
    out.append(char(0));  // no child components
    return out;
}

void SyncPultTreeGroups(std::vector<PultTreeNode>& roots, const SetpointTree& groups) {
    std::vector<PultTreeNode> out;
    out.reserve(groups.roots.size() + roots.size());
    for (const SetpointTreeNode& g : groups.roots) {
        PultTreeNode n{g.text, -1, -1, 0, {}};
        // Each parameter node takes the parameter's stateIndex, which is the value the retention
        // test below checks.
        for (const SetpointTreeNode& p : g.children) n.children.push_back(PultTreeNode{p.text, p.stateIndex, -1, 0, {}});
        out.push_back(std::move(n));
    }
    // Roots whose state is not -1 are kept after the new groups, in their old order. Every old
    // group node, with its children, is dropped.
    for (PultTreeNode& n : roots)
        if (n.stateIndex != -1) out.push_back(std::move(n));
    roots = std::move(out);
}

}  // namespace movra
