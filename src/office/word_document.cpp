#include "office/word_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace movra {

namespace {

constexpr const char* kDocumentPart = "word/document.xml";
constexpr const char* kSettingsPart = "word/settings.xml";

bool named(const pugi::xml_node& n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Every node of the given name under root, in document order.
void collect(const pugi::xml_node& root, const char* name, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (named(c, name)) out.push_back(c);
        collect(c, name, out);
    }
}

pugi::xml_node ancestor(pugi::xml_node n, const char* name) {
    for (; n; n = n.parent())
        if (named(n, name)) return n;
    return {};
}

void setText(pugi::xml_node t, const std::string& text) {
    t.text().set(text.c_str());
    if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
}

// The plain text of one run (its w:t children, tabs and breaks ignored).
std::string runText(const pugi::xml_node& r) {
    std::string s;
    for (pugi::xml_node t = r.child("w:t"); t; t = t.next_sibling("w:t")) s += t.text().get();
    return s;
}

// Makes a run hold exactly one w:t with the text.
void setRunText(pugi::xml_node r, const std::string& text) {
    while (pugi::xml_node t = r.child("w:t")) r.remove_child(t);
    setText(r.append_child("w:t"), text);
}

// A cell merged into the one above (w:vMerge without "restart") or, in the
// older form, into the one before it (w:hMerge): the word processor shows it
// as part of that cell and never visits it.
bool continuationCell(const pugi::xml_node& tc) {
    const pugi::xml_node pr = tc.child("w:tcPr");
    for (const char* merge : {"w:vMerge", "w:hMerge"})
        if (const pugi::xml_node m = pr.child(merge); m && std::strcmp(m.attribute("w:val").as_string("continue"), "restart") != 0)
            return true;
    return false;
}

QString paragraphText(const pugi::xml_node& p) {
    std::string s;
    std::vector<pugi::xml_node> ts;
    collect(p, "w:t", ts);
    for (const auto& t : ts) s += t.text().get();
    return QString::fromStdString(s);
}

}  // namespace

struct WordDocument::Impl {
    std::map<std::string, QByteArray> parts;  // package entries in their order of reading
    std::vector<std::string> order;
    pugi::xml_document doc;
    pugi::xml_document scratch;  // holds the run formatting taken from a cleared cell

    // Cursor: the paragraph, the run after which text goes (empty: at the
    // paragraph's start), the cell, whether the whole cell is selected.
    pugi::xml_node para, after, cell, rPr;
    bool cellSelected = false;

    pugi::xml_node body() { return doc.child("w:document").child("w:body"); }

    void placeAtStartOf(pugi::xml_node p) {
        para = p;
        after = {};
        rPr = {};
        cell = ancestor(p, "w:tc");
        cellSelected = false;
    }

    pugi::xml_node newRun(pugi::xml_node p, pugi::xml_node prev) {
        pugi::xml_node r;
        if (prev)
            r = p.insert_child_after("w:r", prev);
        else if (pugi::xml_node ppr = p.child("w:pPr"))
            r = p.insert_child_after("w:r", ppr);
        else
            r = p.prepend_child("w:r");
        if (rPr) r.append_copy(rPr);
        return r;
    }

    void clearSelectedCell() {
        cellSelected = false;
        std::vector<pugi::xml_node> paras;
        for (pugi::xml_node c = cell.first_child(); c; c = c.next_sibling())
            if (!named(c, "w:tcPr")) paras.push_back(c);
        pugi::xml_node keep;
        for (auto& c : paras) {
            if (!keep && named(c, "w:p")) {
                keep = c;
                continue;
            }
            cell.remove_child(c);
        }
        if (!keep) keep = cell.append_child("w:p");
        scratch.reset();
        rPr = {};
        if (pugi::xml_node fr = keep.child("w:r").child("w:rPr")) rPr = scratch.append_copy(fr);
        else if (pugi::xml_node pr = keep.child("w:pPr").child("w:rPr")) rPr = scratch.append_copy(pr);
        std::vector<pugi::xml_node> drop;
        for (pugi::xml_node c = keep.first_child(); c; c = c.next_sibling())
            if (!named(c, "w:pPr")) drop.push_back(c);
        for (auto& c : drop) keep.remove_child(c);
        para = keep;
        after = {};
    }
};

WordDocument::WordDocument() : d(std::make_unique<Impl>()) {}
WordDocument::~WordDocument() = default;

bool WordDocument::open(const QString& path, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za) return fail(QStringLiteral(u"Файл %1 не является документом .docx").arg(path));
    d->parts.clear();
    d->order.clear();
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) continue;
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            zip_close(za);
            return fail(QStringLiteral(u"Файл %1 повреждён").arg(path));
        }
        d->order.push_back(st.name);
        d->parts[st.name] = data;
    }
    zip_close(za);
    auto it = d->parts.find(kDocumentPart);
    if (it == d->parts.end()) return fail(QStringLiteral(u"Файл %1 не является документом .docx").arg(path));
    const auto res = d->doc.load_buffer(it->second.constData(), std::size_t(it->second.size()),
                                        pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!res || !d->body()) return fail(QStringLiteral(u"Файл %1 повреждён: %2").arg(path, QString::fromUtf8(res.description())));
    startOfDocument();
    return true;
}

bool WordDocument::save(const QString& path, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = QStringLiteral(u"Документ %1 не записан: %2").arg(path, reason);
        return false;
    };
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
    } w;
    d->doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    d->parts[kDocumentPart] = w.out;

    const QFileInfo fi(path);
    const QString tmp = fi.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp").arg(fi.fileName()).arg(::getpid()));
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(tmp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return fail(QStringLiteral(u"папка недоступна для записи"));
    for (const std::string& name : d->order) {
        const QByteArray& data = d->parts[name];
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            zip_discard(za);
            QFile::remove(tmp);
            return fail(QString::fromUtf8(zip_strerror(za)));
        }
    }
    if (zip_close(za) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        QFile::remove(tmp);
        return fail(reason);
    }
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return true;
}

void WordDocument::startOfDocument() {
    pugi::xml_node p;
    std::vector<pugi::xml_node> ps;
    collect(d->body(), "w:p", ps);
    if (!ps.empty()) p = ps.front();
    else p = d->body().prepend_child("w:p");
    d->placeAtStartOf(p);
}

bool WordDocument::find(const QString& text) {
    const std::string needle = text.toStdString();
    if (needle.empty()) return false;
    std::vector<pugi::xml_node> ps;
    collect(d->body(), "w:p", ps);
    for (pugi::xml_node p : ps) {
        // The paragraph's runs and where each one's text begins in the whole.
        std::vector<pugi::xml_node> runs;
        std::vector<std::size_t> starts;
        std::string whole;
        for (pugi::xml_node r = p.child("w:r"); r; r = r.next_sibling("w:r")) {
            runs.push_back(r);
            starts.push_back(whole.size());
            whole += runText(r);
        }
        const std::size_t at = whole.find(needle);
        if (at == std::string::npos) continue;
        const std::size_t end = at + needle.size();
        pugi::xml_node first;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const std::string s = runText(runs[k]);
            const std::size_t b = starts[k], e = b + s.size();
            if (e <= at || b >= end || s.empty()) continue;
            if (!first) {
                // The run holding the start keeps the text before the marker;
                // what follows the marker in it moves to a run of its own.
                first = runs[k];
                const std::string pre = s.substr(0, at - b);
                const std::string post = end < e ? s.substr(end - b) : std::string();
                setRunText(first, pre);
                if (!post.empty()) {
                    pugi::xml_node r2 = p.insert_copy_after(first, first);
                    setRunText(r2, post);
                }
            } else {
                setRunText(runs[k], end < e ? s.substr(end - b) : std::string());
            }
        }
        d->placeAtStartOf(p);
        d->after = first;
        d->scratch.reset();
        if (pugi::xml_node rp = first.child("w:rPr")) d->rPr = d->scratch.append_copy(rp);
        return true;
    }
    return false;
}

void WordDocument::insert(const QString& text) {
    if (d->cellSelected) d->clearSelectedCell();
    QString norm = text;
    norm.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QChar('\n'), QChar('\r'));
    const QStringList pieces = norm.split(QChar('\r'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            // A new paragraph after the cursor's, with its paragraph settings;
            // the runs after the cursor move along.
            pugi::xml_node np = d->para.parent().insert_child_after("w:p", d->para);
            if (pugi::xml_node ppr = d->para.child("w:pPr")) np.append_copy(ppr);
            pugi::xml_node from = d->after ? d->after.next_sibling() : d->para.child("w:pPr") ? d->para.child("w:pPr").next_sibling() : d->para.first_child();
            while (from) {
                pugi::xml_node next = from.next_sibling();
                np.append_move(from);
                from = next;
            }
            d->para = np;
            d->after = {};
        }
        if (pieces[i].isEmpty()) continue;
        pugi::xml_node r = d->newRun(d->para, d->after);
        setText(r.append_child("w:t"), pieces[i].toStdString());
        d->after = r;
    }
}

bool WordDocument::nextCell() {
    // The next cell in reading order: a walk in document order from the end
    // of the cursor's cell (or paragraph), so a long table is filled in
    // linear time.
    pugi::xml_node from = d->cell ? d->cell : d->para;
    pugi::xml_node root = d->body();
    auto after = [&](pugi::xml_node n) -> pugi::xml_node {
        for (; n && n != root; n = n.parent())
            if (n.next_sibling()) return n.next_sibling();
        return {};
    };
    pugi::xml_node n = after(from);
    while (n) {
        if (named(n, "w:tc")) {
            if (!continuationCell(n)) break;
            n = after(n);
            continue;
        }
        pugi::xml_node c = n.first_child();
        while (c && c.type() != pugi::node_element) c = c.next_sibling();
        n = c ? c : after(n);
    }
    if (!n) return false;
    d->cell = n;
    pugi::xml_node p = d->cell.child("w:p");
    if (!p) p = d->cell.append_child("w:p");
    d->para = p;
    d->after = {};
    d->cellSelected = true;
    return true;
}

bool WordDocument::insertRowBelow() {
    pugi::xml_node row = ancestor(d->cell, "w:tr");
    if (!row) return false;
    pugi::xml_node copy = row.parent().insert_copy_after(row, row);
    for (pugi::xml_node tc = copy.child("w:tc"); tc; tc = tc.next_sibling("w:tc")) {
        d->cell = tc;
        d->cellSelected = true;
        d->clearSelectedCell();
    }
    d->cell = copy.child("w:tc");
    d->para = d->cell.child("w:p");
    d->after = {};
    d->cellSelected = true;
    return true;
}

bool WordDocument::deleteRow() {
    pugi::xml_node row = ancestor(d->cell, "w:tr");
    if (!row) return false;
    row.parent().remove_child(row);
    startOfDocument();
    return true;
}

void WordDocument::setZoom(int percent) {
    auto it = d->parts.find(kSettingsPart);
    if (it == d->parts.end()) return;  // no settings part: the word processor's default zoom
    pugi::xml_document s;
    if (!s.load_buffer(it->second.constData(), std::size_t(it->second.size()))) return;
    pugi::xml_node root = s.child("w:settings");
    if (!root) return;
    pugi::xml_node z = root.child("w:zoom");
    if (!z) z = root.prepend_child("w:zoom");
    z.remove_attribute("w:val");
    if (!z.attribute("w:percent")) z.append_attribute("w:percent");
    z.attribute("w:percent") = percent;
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
    } w;
    s.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    it->second = w.out;
}

int WordDocument::appendBody(const WordDocument& other, int times, const std::function<bool(int)>& cancelled) {
    pugi::xml_node body = d->body();
    pugi::xml_node sect = body.child("w:sectPr");
    pugi::xml_node src = const_cast<WordDocument&>(other).d->body();
    int done = 0;
    for (; done < times; ++done) {
        if (cancelled && cancelled(done)) break;
        for (pugi::xml_node c = src.first_child(); c; c = c.next_sibling()) {
            if (named(c, "w:sectPr")) continue;
            if (sect) body.insert_copy_before(c, sect);
            else body.append_copy(c);
        }
    }
    return done;
}

QStringList WordDocument::cellTexts() const {
    QStringList out;
    std::vector<pugi::xml_node> cells;
    collect(d->body(), "w:tc", cells);
    for (const auto& tc : cells) {
        if (continuationCell(tc)) continue;
        QStringList paras;
        for (pugi::xml_node p = tc.child("w:p"); p; p = p.next_sibling("w:p")) paras << paragraphText(p);
        out << paras.join(QChar('\n'));
    }
    return out;
}

}  // namespace movra
