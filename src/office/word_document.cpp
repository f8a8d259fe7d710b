/*
 * Reads a .docx package wholly into memory, keeping each entry as bytes in Impl::parts and the
 * entry names in Impl::order, then parses word/document.xml with pugixml and edits it through a
 * cursor made of a paragraph, a run, a cell and the run formatting for new text. open,
 * startOfDocument, find, nextCell and the row operations move that cursor, and insert writes at
 * it, so the text lands wherever the last of those calls left it. appendBody copies another
 * document's body in several times; PackageImport brings over the parts, relationships, content
 * types, styles and lists that body refers to, renumbering ids so nothing collides. On save only
 * the document part is serialised afresh; the other parts are written as read, unless setZoom or
 * an import replaced them, in the order the package listed them.
 */
#include "office/word_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/file_access.h"

namespace movra {

namespace {

// Why the package library failed: the system's reason in the interface's
// language when the system gave one, else the library's own text.
QString zipFailure(zip_t* za) {
    zip_error_t* e = zip_get_error(za);
    // Only a system-type error with a nonzero errno goes through systemErrorText; an error of the
    // library's own kind falls back to zip_strerror.
    if (e && zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
        return systemErrorText(zip_error_code_system(e));
    return QString::fromUtf8(zip_strerror(za));
}

// Part names carry no leading slash; ContentTypes adds one when it compares them with the PartName
// attributes of [Content_Types].xml.
constexpr const char* kDocumentPart = "word/document.xml";
constexpr const char* kSettingsPart = "word/settings.xml";

// Compares the qualified name as written, prefix included: "w:p" matches only elements written
// with the w prefix.
bool named(const pugi::xml_node& n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Every node of the given name under root, in document order.
void collect(const pugi::xml_node& root, const char* name, std::vector<pugi::xml_node>& out) {
    // The root itself is never added (importStyles tests it separately), and a match's own
    // descendants are searched too, so the cells of a table nested in a cell come right after that
    // cell.
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (named(c, name)) out.push_back(c);
        collect(c, name, out);
    }
}

// Starts at n itself; a null n gives a null node, which is how insertRowBelow and deleteRow notice
// a cursor outside any table.
pugi::xml_node ancestor(pugi::xml_node n, const char* name) {
    for (; n; n = n.parent())
        if (named(n, name)) return n;
    return {};
}

// Control characters other than tab, line feed and carriage return cannot
// stand in an XML 1.0 document, not even as references, and a word processor
// refuses the whole file for one of them: they are dropped.
std::string xmlSafe(const std::string& text) {
    std::string s;
    s.reserve(text.size());
    // Bytes are tested as unsigned, so the lead and continuation bytes of UTF-8 sequences (0x80
    // and up) pass: "a\x01b" becomes "ab", while Cyrillic text is kept whole.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') s += c;
    return s;
}

void setText(pugi::xml_node t, const std::string& text) {
    t.text().set(xmlSafe(text).c_str());
    // xml:space="preserve" keeps leading and trailing spaces, such as the one in " kg", which a
    // reader would otherwise trim.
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
    // Tabs and breaks of the run stay where they are; the single new w:t goes after them.
    setText(r.append_child("w:t"), text);
}

// A cell merged into the one above (w:vMerge without "restart") or, in the
// older form, into the one before it (w:hMerge): the word processor shows it
// as part of that cell and never visits it.
bool continuationCell(const pugi::xml_node& tc) {
    // With no w:tcPr, pr is a null node and its child lookups find nothing, so a plain cell never
    // counts as a continuation.
    const pugi::xml_node pr = tc.child("w:tcPr");
    // A merge element without w:val reads as "continue" through the as_string default, so only an
    // explicit "restart" marks the first cell of a merged block.
    for (const char* merge : {"w:vMerge", "w:hMerge"})
        if (const pugi::xml_node m = pr.child(merge); m && std::strcmp(m.attribute("w:val").as_string("continue"), "restart") != 0)
            return true;
    return false;
}

// Unlike runText, this gathers every w:t below the paragraph, including those in hyperlinks or
// other wrappers, in document order.
QString paragraphText(const pugi::xml_node& p) {
    std::string s;
    std::vector<pugi::xml_node> ts;
    collect(p, "w:t", ts);
    for (const auto& t : ts) s += t.text().get();
    return QString::fromStdString(s);
}

QByteArray xmlBytes(const pugi::xml_document& x) {
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
    } w;
    // format_raw adds no indentation or line breaks, which inside w:t or under xml:space would
    // become part of the text.
    x.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

bool loadXml(pugi::xml_document& x, const QByteArray& bytes) {
    // parse_ws_pcdata_single keeps a text node that is only whitespace, such as the single space
    // of <w:t xml:space="preserve"> </w:t>, which the default parse would drop.
    return bool(x.load_buffer(bytes.constData(), std::size_t(bytes.size()), pugi::parse_default | pugi::parse_ws_pcdata_single));
}

// --- The package's parts, relationships and content types ---------------------

using Parts = std::map<std::string, QByteArray>;

constexpr const char* kContentTypesPart = "[Content_Types].xml";
// Namespace URIs compared literally with attribute values: the root namespace of a .rels part, the
// two namespaces whose prefixed attributes hold relationship ids, and the namespace of the
// Ignorable attribute.
constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelationshipRefNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kVmlOfficeNs = "urn:schemas-microsoft-com:office:office";
constexpr const char* kCompatibilityNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";
// Relationship types that byType looks up among the document part's relationships to find its
// styles and numbering parts.
constexpr const char* kStylesRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kNumberingRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";

// Part names, extensions and TargetMode are compared without regard to case, as the package format
// treats part names.
bool sameText(const char* a, const char* b) { return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0; }
bool endsWith(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }

// Keeps the trailing slash: "word/media/image1.png" gives "word/media/", and a top-level name
// gives the empty string.
std::string folderOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "word/document.xml" gives "word/_rels/document.xml.rels".
std::string relationshipsOf(const std::string& part) {
    const std::string folder = folderOf(part);
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

// Drops empty and "." segments and lets ".." remove the segment before it (nothing at the top), so
// "word/../media/a.png" gives media, a.png, and a leading slash is ignored.
std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string seg = path.substr(from, to - from);
        if (seg == "..") {
            if (!out.empty()) out.pop_back();
        } else if (!seg.empty() && seg != ".") {
            out.push_back(seg);
        }
        from = to + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& segs, std::size_t from = 0) {
    std::string s;
    for (std::size_t k = from; k < segs.size(); ++k) s += (s.empty() ? "" : "/") + segs[k];
    return s;
}

// The part a relationship of `source` points to.
std::string targetPart(const std::string& source, const char* target) {
    // The target is percent-decoded first; a target with a leading slash is read from the package
    // root, any other from the source's folder: from "word/document.xml", "media/x.png" gives
    // "word/media/x.png" and "../customXml/item1.xml" gives "customXml/item1.xml".
    const std::string t = QUrl::fromPercentEncoding(target).toStdString();
    return joined(segments(!t.empty() && t[0] == '/' ? t : folderOf(source) + t));
}

// How a relationship of `source` names `part`.
std::string relativeTarget(const std::string& source, const std::string& part) {
    const std::vector<std::string> from = segments(folderOf(source)), to = segments(part);
    std::size_t common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
    std::string up;
    for (std::size_t k = common; k < from.size(); ++k) up += "../";
    return up + QUrl::toPercentEncoding(QString::fromStdString(joined(to, common)), "/").toStdString();
}

// The parsed [Content_Types].xml; changed records that declare added an entry, so that finish
// writes the part back.
struct ContentTypes {
    pugi::xml_document x;
    bool changed = false;

    pugi::xml_node root() { return x.child("Types"); }
    // An Override for the exact part (its name with a leading slash) wins; otherwise the Default
    // for its extension, where a dot that lies in a folder name does not count; empty when neither
    // matches.
    std::string typeOf(const std::string& part) const {
        const pugi::xml_node types = x.child("Types");
        const std::string name = "/" + part;
        for (pugi::xml_node o = types.child("Override"); o; o = o.next_sibling("Override"))
            if (sameText(o.attribute("PartName").value(), name.c_str())) return o.attribute("ContentType").value();
        const std::size_t dot = part.rfind('.');
        if (dot == std::string::npos || dot < folderOf(part).size()) return {};
        const std::string ext = part.substr(dot + 1);
        for (pugi::xml_node d = types.child("Default"); d; d = d.next_sibling("Default"))
            if (sameText(d.attribute("Extension").value(), ext.c_str())) return d.attribute("ContentType").value();
        return {};
    }
    // Makes the part read as `type`: a default for an extension not yet
    // known, else an override for the part.
    void declare(const std::string& part, const std::string& type) {
        // Nothing is added for an empty type, a type already in effect or a missing Types root; an
        // extensionless part counts as known and so always gets an Override. Declaring
        // "word/media/image3.emf" with no Default for emf adds a Default, which then covers every
        // .emf part.
        if (type.empty() || typeOf(part) == type || !root()) return;
        const std::size_t dot = part.rfind('.');
        const std::string ext = dot == std::string::npos || dot < folderOf(part).size() ? std::string() : part.substr(dot + 1);
        bool extensionKnown = ext.empty();
        for (pugi::xml_node d = root().child("Default"); d && !extensionKnown; d = d.next_sibling("Default"))
            extensionKnown = sameText(d.attribute("Extension").value(), ext.c_str());
        pugi::xml_node n = root().append_child(extensionKnown ? "Override" : "Default");
        if (extensionKnown) n.append_attribute("PartName") = ("/" + part).c_str();
        else n.append_attribute("Extension") = ext.c_str();
        n.append_attribute("ContentType") = type.c_str();
        changed = true;
    }
};

// A parsed .rels part; root() creates the Relationships element with its namespace when the part
// was missing, so add works even on an empty document, while byId and byType create nothing.
struct Relationships {
    pugi::xml_document x;
    bool changed = false;

    pugi::xml_node root() {
        pugi::xml_node r = x.child("Relationships");
        if (!r) {
            r = x.append_child("Relationships");
            r.append_attribute("xmlns") = kRelationshipsNs;
        }
        return r;
    }
    pugi::xml_node byId(const char* id) const {
        for (pugi::xml_node r = x.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship"))
            if (std::strcmp(r.attribute("Id").value(), id) == 0) return r;
        return {};
    }
    pugi::xml_node byType(const char* type) const {
        for (pugi::xml_node r = x.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship"))
            if (std::strcmp(r.attribute("Type").value(), type) == 0) return r;
        return {};
    }
    // A new relationship with an id none has yet.
    std::string add(const char* type, const std::string& target, bool external) {
        // The id is one above the highest rIdN, so with rId1, rId7 and "image5" it is rId8; atoi
        // reads a non-numeric tail as 0, and the while loop steps past any id that still matches.
        int next = 1;
        for (pugi::xml_node r = root().child("Relationship"); r; r = r.next_sibling("Relationship")) {
            const char* id = r.attribute("Id").value();
            if (std::strncmp(id, "rId", 3) == 0) next = std::max(next, std::atoi(id + 3) + 1);
        }
        std::string id = "rId" + std::to_string(next);
        while (byId(id.c_str())) id = "rId" + std::to_string(++next);
        pugi::xml_node r = root().append_child("Relationship");
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type;
        r.append_attribute("Target") = target.c_str();
        if (external) r.append_attribute("TargetMode") = "External";
        changed = true;
        return id;
    }
};

// Brings what the body of one document refers to into another package:
// the parts its relationships point to (pictures, headers, charts, with the
// parts those refer to in turn) under names free in the target, the
// relationships with ids new there, the content types they need, and the
// style and list definitions the target lacks.
class PackageImport {
public:
    // dst and order are the target's own containers, changed in place, and src must outlive the
    // import. A part that is missing or does not parse leaves an empty document here, whose
    // lookups then find nothing.
    PackageImport(Parts& dst, std::vector<std::string>& order, const Parts& src) : dst_(dst), order_(order), src_(src) {
        auto load = [](const Parts& parts, const std::string& name, pugi::xml_document& x) {
            auto it = parts.find(name);
            return it != parts.end() && loadXml(x, it->second);
        };
        load(dst_, kContentTypesPart, dstTypes_.x);
        load(src_, kContentTypesPart, srcTypes_.x);
        load(dst_, relationshipsOf(kDocumentPart), dstRels_.x);
        load(src_, relationshipsOf(kDocumentPart), srcRels_.x);
    }

    // The target's id for a relationship id of the source document part.
    std::string relationship(const char* id) {
        // Each source id is resolved once and kept in ids_, so references repeated in the body
        // share one relationship in the target.
        if (auto it = ids_.find(id); it != ids_.end()) return it->second;
        const pugi::xml_node rel = srcRels_.byId(id);
        // An id the source does not define, like an internal target the source lacks, keeps its
        // old value unchanged.
        if (!rel) return ids_[id] = id;  // pointing nowhere already
        const bool external = sameText(rel.attribute("TargetMode").value(), "External");
        std::string target = rel.attribute("Target").value();
        if (!external) {
            const std::string part = copyPart(targetPart(kDocumentPart, target.c_str()));
            if (part.empty()) return ids_[id] = id;
            target = relativeTarget(kDocumentPart, part);
        }
        // An internal target is copied with copyPart and re-pointed from the target's document
        // part; an external one keeps its text.
        return ids_[id] = dstRels_.add(rel.attribute("Type").value(), target, external);
    }

    // Relationship ids in the attributes of n and below: those of the
    // relationships namespace and VML's o:relid.
    void remapRelationships(pugi::xml_node n, std::set<std::string> refPrefixes, std::set<std::string> vmlPrefixes) {
        // The prefix sets are taken by value, so declarations on one element count only within its
        // subtree; every attribute in the relationship namespace is rewritten whatever its local
        // name, but in the VML office namespace only relid.
        scope(n, refPrefixes, vmlPrefixes);
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            const std::size_t colon = name.find(':');
            if (colon == std::string_view::npos || name.substr(0, colon) == "xmlns") continue;
            const std::string prefix(name.substr(0, colon));
            if (refPrefixes.count(prefix) || (vmlPrefixes.count(prefix) && name.substr(colon + 1) == "relid"))
                a.set_value(relationship(a.value()).c_str());
        }
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) remapRelationships(c, refPrefixes, vmlPrefixes);
    }
    // The prefixes bound to the two namespaces where n is.
    static void scope(pugi::xml_node n, std::set<std::string>& refPrefixes, std::set<std::string>& vmlPrefixes) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (std::strncmp(a.name(), "xmlns:", 6) != 0) continue;
            const std::string prefix = a.name() + 6;
            // A redeclared prefix first leaves both sets, so a prefix rebound deeper down to
            // another namespace stops counting, then rejoins the set of its new URI.
            refPrefixes.erase(prefix);
            vmlPrefixes.erase(prefix);
            if (std::strcmp(a.value(), kRelationshipRefNs) == 0) refPrefixes.insert(prefix);
            if (std::strcmp(a.value(), kVmlOfficeNs) == 0) vmlPrefixes.insert(prefix);
        }
    }

    // Styles the body names (and those they build on) that the target lacks;
    // a target without styles takes the source's whole.
    void importStyles(const std::vector<pugi::xml_node>& body) {
        const std::string srcPart = relatedPart(srcRels_, kStylesRel);
        if (srcPart.empty() || !src_.count(srcPart)) return;
        std::vector<std::string> wanted;
        for (pugi::xml_node n : body)
            for (const char* ref : {"w:pStyle", "w:rStyle", "w:tblStyle"}) {
                std::vector<pugi::xml_node> refs;
                if (named(n, ref)) refs.push_back(n);
                collect(n, ref, refs);
                for (pugi::xml_node r : refs) wanted.push_back(r.attribute("w:val").value());
            }
        if (wanted.empty()) return;
        // When the target had no styles part, the source's whole part was just copied and nothing
        // is left to merge.
        if (!adoptWhole(srcPart, kStylesRel, dstStylesPart_)) return;
        pugi::xml_document srcStyles;
        if (!loadXml(srcStyles, src_.at(srcPart)) || !loadXml(dstStyles_, dst_.at(dstStylesPart_))) return;
        pugi::xml_node dstRoot = dstStyles_.child("w:styles");
        std::map<std::string, pugi::xml_node> have, offered;
        for (pugi::xml_node st = dstRoot.child("w:style"); st; st = st.next_sibling("w:style")) have[st.attribute("w:styleId").value()] = st;
        for (pugi::xml_node st = srcStyles.child("w:styles").child("w:style"); st; st = st.next_sibling("w:style"))
            offered.emplace(st.attribute("w:styleId").value(), st);
        // Work list: have keeps each id to one copy and skips ids the target already defines, even
        // when its style looks different. The w:basedOn, w:next and w:link of each copy are
        // queued, so a chain from Heading1 to Normal stops at the first style the target has.
        while (!wanted.empty()) {
            const std::string id = wanted.back();
            wanted.pop_back();
            auto it = offered.find(id);
            if (have.count(id) || it == offered.end()) continue;
            pugi::xml_node copy = dstRoot.append_copy(it->second);
            copy.remove_attribute("w:default");  // the target keeps its own defaults
            have[id] = copy;
            copiedStyles_.push_back(copy);
            for (const char* link : {"w:basedOn", "w:next", "w:link"})
                if (pugi::xml_node l = copy.child(link)) wanted.push_back(l.attribute("w:val").value());
        }
    }

    // Lists the body and the copied styles use, under list numbers new in
    // the target; a target without lists takes the source's whole.
    void importNumbering(const std::vector<pugi::xml_node>& body) {
        std::vector<pugi::xml_node> refs;
        for (pugi::xml_node n : body) collect(n, "w:numId", refs);
        for (pugi::xml_node st : copiedStyles_) collect(st, "w:numId", refs);
        std::set<std::string> used;
        // numId 0 means no list and is left out.
        for (pugi::xml_node r : refs)
            if (std::strcmp(r.attribute("w:val").value(), "0") != 0) used.insert(r.attribute("w:val").value());
        const std::string srcPart = relatedPart(srcRels_, kNumberingRel);
        if (used.empty() || srcPart.empty() || !src_.count(srcPart)) return;
        std::string dstPart;
        if (!adoptWhole(srcPart, kNumberingRel, dstPart)) return;
        pugi::xml_document srcNum;
        if (!loadXml(srcNum, src_.at(srcPart)) || !loadXml(dstNum_, dst_.at(dstPart))) return;
        dstNumPart_ = dstPart;
        pugi::xml_node root = dstNum_.child("w:numbering"), srcRoot = srcNum.child("w:numbering");
        // New ids continue above the target's highest: with abstract ids up to 4 and numIds up to
        // 3, the first copied list gets abstractNumId 5 and numId 4; in an empty part the first
        // ids are 0 and 1.
        int lastAbstract = -1, lastNum = 0;
        for (pugi::xml_node a = root.child("w:abstractNum"); a; a = a.next_sibling("w:abstractNum"))
            lastAbstract = std::max(lastAbstract, a.attribute("w:abstractNumId").as_int());
        for (pugi::xml_node n = root.child("w:num"); n; n = n.next_sibling("w:num")) lastNum = std::max(lastNum, n.attribute("w:numId").as_int());
        std::map<std::string, std::string> abstracts, nums;
        for (const std::string& id : used) {
            pugi::xml_node num = srcRoot.find_child_by_attribute("w:num", "w:numId", id.c_str());
            if (!num) continue;
            const std::string abstractId = num.child("w:abstractNumId").attribute("w:val").value();
            if (!abstracts.count(abstractId)) {
                pugi::xml_node a = srcRoot.find_child_by_attribute("w:abstractNum", "w:abstractNumId", abstractId.c_str());
                if (!a) continue;
                // Definitions come before the numbers that use them.
                pugi::xml_node before = root.child("w:num") ? root.child("w:num") : root.child("w:numIdMacAtCleanup");
                pugi::xml_node copy = before ? root.insert_copy_before(a, before) : root.append_copy(a);
                abstracts[abstractId] = std::to_string(++lastAbstract);
                copy.attribute("w:abstractNumId").set_value(abstracts[abstractId].c_str());
            }
            // w:numIdMacAtCleanup is kept as the last child, so copied numbers go in before it.
            pugi::xml_node end = root.child("w:numIdMacAtCleanup");
            pugi::xml_node copy = end ? root.insert_copy_before(num, end) : root.append_copy(num);
            nums[id] = std::to_string(++lastNum);
            copy.attribute("w:numId").set_value(nums[id].c_str());
            // Two source numbers sharing one definition share its single copy here.
            copy.child("w:abstractNumId").attribute("w:val").set_value(abstracts[abstractId].c_str());
        }
        // The ids are rewritten only in refs, which came from the body copies and the copied
        // styles, so the target's own lists keep their numbers.
        for (pugi::xml_node r : refs)
            if (auto it = nums.find(r.attribute("w:val").value()); it != nums.end()) r.attribute("w:val").set_value(it->second.c_str());
    }

    // Writes back what changed.
    void finish() {
        // Runs after remapRelationships, importStyles and importNumbering, since it serialises
        // what they changed; the styles part is written only when a style was copied, and the
        // numbering part only once a merge got that far.
        if (!copiedStyles_.empty()) dst_[dstStylesPart_] = xmlBytes(dstStyles_);
        if (!dstNumPart_.empty()) dst_[dstNumPart_] = xmlBytes(dstNum_);
        if (dstRels_.changed) {
            put(relationshipsOf(kDocumentPart), xmlBytes(dstRels_.x));
            // The document's .rels is declared with the source's type for it, in case the target's
            // content types had nothing covering it.
            dstTypes_.declare(relationshipsOf(kDocumentPart), srcTypes_.typeOf(relationshipsOf(kDocumentPart)));
        }
        if (dstTypes_.changed) put(kContentTypesPart, xmlBytes(dstTypes_.x));
    }

private:
    static std::string relatedPart(const Relationships& rels, const char* type) {
        // The first relationship of the type wins, and its target is read from the document part's
        // folder.
        const pugi::xml_node r = rels.byType(type);
        return r ? targetPart(kDocumentPart, r.attribute("Target").value()) : std::string();
    }

    // The target's part of the given kind in `dstPart`; when it has none, the
    // source's is copied whole and false returned (nothing left to merge).
    bool adoptWhole(const std::string& srcPart, const char* type, std::string& dstPart) {
        dstPart = relatedPart(dstRels_, type);
        // A target part named by its relationship but absent from the package counts as missing
        // and is replaced by a copy.
        if (!dstPart.empty() && dst_.count(dstPart)) return true;
        const std::string copy = copyPart(srcPart);
        if (!copy.empty()) dstRels_.add(type, relativeTarget(kDocumentPart, copy), false);
        return false;
    }

    void put(const std::string& name, const QByteArray& data) {
        // New names go to the end of order, so save writes them too; a name already in the package
        // keeps its place.
        if (!dst_.count(name)) order_.push_back(name);
        dst_[name] = data;
    }

    // Copies a source part (and what it refers to); its name in the target,
    // empty when the source has no such part.
    std::string copyPart(const std::string& srcPart) {
        // copied_ is filled before the part's own relationships are followed, so parts that refer
        // to each other end the recursion, and a part shared by several others is copied once.
        if (auto it = copied_.find(srcPart); it != copied_.end()) return it->second;
        auto it = src_.find(srcPart);
        if (it == src_.end()) return {};
        const std::string srcRels = relationshipsOf(srcPart);
        const bool refers = src_.count(srcRels) != 0;
        const std::string type = srcTypes_.typeOf(srcPart);
        std::string name = srcPart;
        if (dst_.count(name)) {
            // The same picture in both packages is kept once.
            if (!refers && dst_.at(name) == it->second && dstTypes_.typeOf(name) == type) return copied_[srcPart] = name;
            const std::string folder = folderOf(srcPart), file = srcPart.substr(folder.size());
            const std::size_t dot = file.rfind('.');
            const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
            const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
            // A taken name gets a numbered suffix: "word/media/image1.png" becomes image1_2.png,
            // then image1_3.png, and a name counts as taken when its .rels part exists too.
            for (int k = 2; dst_.count(name) || dst_.count(relationshipsOf(name)); ++k) name = folder + stem + "_" + std::to_string(k) + ext;
        }
        copied_[srcPart] = name;
        put(name, it->second);
        dstTypes_.declare(name, type);
        if (refers) {
            Relationships rels;
            if (loadXml(rels.x, src_.at(srcRels))) {
                for (pugi::xml_node r = rels.root().child("Relationship"); r; r = r.next_sibling("Relationship")) {
                    // Only internal targets of the copied part are re-pointed, relative to its new
                    // name; a target the source lacks keeps its text.
                    if (sameText(r.attribute("TargetMode").value(), "External")) continue;
                    const std::string part = copyPart(targetPart(srcPart, r.attribute("Target").value()));
                    if (!part.empty()) r.attribute("Target").set_value(relativeTarget(name, part).c_str());
                }
                put(relationshipsOf(name), xmlBytes(rels.x));
                dstTypes_.declare(relationshipsOf(name), srcTypes_.typeOf(srcRels));
            }
        }
        return name;
    }

    Parts& dst_;
    std::vector<std::string>& order_;
    const Parts& src_;
    ContentTypes dstTypes_, srcTypes_;
    Relationships dstRels_, srcRels_;
    // ids_ maps source relationship ids to target ids; copied_ maps source part names to their
    // names in the target.
    std::map<std::string, std::string> ids_, copied_;
    std::string dstStylesPart_, dstNumPart_;
    pugi::xml_document dstStyles_, dstNum_;
    // Nodes inside dstStyles_; importNumbering reads their w:numId.
    std::vector<pugi::xml_node> copiedStyles_;
};

// Declares on `to` the namespaces of `from` it lacks; a prefix `to` binds
// otherwise is declared on each of `nodes` instead. The prefixes a reader may
// ignore are joined.
void mergeNamespaces(pugi::xml_node to, pugi::xml_node from, const std::vector<pugi::xml_node>& nodes) {
    std::string fromCompat, toCompat;
    for (pugi::xml_attribute a = from.first_attribute(); a; a = a.next_attribute()) {
        if (std::strncmp(a.name(), "xmlns:", 6) != 0) continue;
        if (std::strcmp(a.value(), kCompatibilityNs) == 0) fromCompat = a.name() + 6;
        // A prefix missing on `to` is declared there; a prefix `to` binds to another URI is
        // declared on each node instead, so the copy keeps its meaning locally.
        if (pugi::xml_attribute mine = to.attribute(a.name()); !mine) to.append_attribute(a.name()) = a.value();
        else if (std::strcmp(mine.value(), a.value()) != 0)
            for (pugi::xml_node n : nodes)
                if (!n.attribute(a.name())) n.append_attribute(a.name()) = a.value();
    }
    for (pugi::xml_attribute a = to.first_attribute(); a; a = a.next_attribute())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), kCompatibilityNs) == 0) toCompat = a.name() + 6;
    // The Ignorable merge needs the compatibility namespace declared on both roots, under whatever
    // prefix each uses.
    if (fromCompat.empty() || toCompat.empty()) return;
    const QStringList offered = QString::fromUtf8(from.attribute((fromCompat + ":Ignorable").c_str()).value()).split(u' ', Qt::SkipEmptyParts);
    pugi::xml_attribute ignorable = to.attribute((toCompat + ":Ignorable").c_str());
    QStringList have = QString::fromUtf8(ignorable.value()).split(u' ', Qt::SkipEmptyParts);
    const qsizetype before = have.size();
    for (const QString& prefix : offered) {
        const std::string decl = "xmlns:" + prefix.toStdString();
        // A prefix is added unless the two roots bind it to different URIs, so the prefixes
        // declared on the nodes instead stay out.
        if (!have.contains(prefix) && std::strcmp(to.attribute(decl.c_str()).value(), from.attribute(decl.c_str()).value()) == 0)
            have << prefix;
    }
    // The attribute is written, or created, only when a prefix was added.
    if (have.size() == before) return;
    if (!ignorable) ignorable = to.append_attribute((toCompat + ":Ignorable").c_str());
    ignorable.set_value(have.join(u' ').toUtf8().constData());
}

// An element whose name ends in ":docPr", whatever its prefix, marks a drawing object.
bool holdsDrawing(pugi::xml_node n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && (endsWith(c.name(), ":docPr") || holdsDrawing(c))) return true;
    return false;
}

// Gives every drawing object of the body an id of its own (copies of one
// card would share them otherwise).
void renumberDrawings(pugi::xml_node body) {
    std::vector<pugi::xml_node> all;
    std::vector<pugi::xml_node> stack{body};
    // Children are pushed last first, so the stack visits nodes in document order without
    // recursion, and the first holder of an id keeps it.
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (endsWith(c.name(), ":docPr")) all.push_back(c);
            stack.push_back(c);
        }
    }
    unsigned last = 0;
    for (pugi::xml_node n : all) last = std::max(last, n.attribute("id").as_uint());
    std::set<unsigned> seen;
    for (pugi::xml_node n : all) {
        pugi::xml_attribute id = n.attribute("id");
        if (!id) id = n.append_attribute("id");
        // A repeated id gets one above the highest in the body: ids 1, 2, 2 become 1, 2, 3.
        if (!seen.insert(id.as_uint()).second) {
            id = ++last;
            seen.insert(last);
        }
    }
}

}  // namespace

struct WordDocument::Impl {
    std::map<std::string, QByteArray> parts;  // package entries in their order of reading
    // save writes exactly the names listed here, in this order.
    std::vector<std::string> order;
    pugi::xml_document doc;
    pugi::xml_document scratch;  // holds the run formatting taken from a cleared cell

    // Cursor: the paragraph, the run after which text goes (empty: at the
    // paragraph's start), the cell, whether the whole cell is selected.
    pugi::xml_node para, after, cell, rPr;
    // Set by nextCell and insertRowBelow; the next insert first empties the cell, so text replaces
    // a template cell's placeholder instead of joining it.
    bool cellSelected = false;

    pugi::xml_node body() { return doc.child("w:document").child("w:body"); }

    // cell becomes the enclosing cell, or null outside tables; nextCell starts its walk from it.
    void placeAtStartOf(pugi::xml_node p) {
        para = p;
        after = {};
        rPr = {};
        cell = ancestor(p, "w:tc");
        cellSelected = false;
    }

    // Without a previous run the new one goes right after w:pPr, which has to stay the paragraph's
    // first child; rPr, when set, is copied in so the text takes the formatting found by find or
    // left by a cleared cell.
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

    // Keeps w:tcPr and the first paragraph with its w:pPr; every other child, further paragraphs
    // and nested tables included, is removed, and a cell without a paragraph gets one.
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
        // The formatting is copied into scratch because its runs are removed below; the reset
        // drops whatever an earlier find or cell left there.
        scratch.reset();
        rPr = {};
        // The first run's w:rPr is preferred, then the paragraph mark's, so an emptied cell still
        // writes with its template's formatting.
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
    // The package is read through the door (a regular file only, never
    // through a link, never waiting on a FIFO) and opened from memory.
    QByteArray package;
    QString refused;
    switch (readUserFile(path, package, &refused)) {
    case ReadOutcome::Absent: return fail(QStringLiteral(u"Файл %1 не найден").arg(path));
    case ReadOutcome::Refused: return fail(refused);
    case ReadOutcome::Read: break;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The buffer is borrowed (freep 0), so package must outlive za; it does, being local until
    // zip_close.
    zip_source_t* source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &zerr);
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &zerr) : nullptr;
    zip_error_fini(&zerr);
    if (!za) {
        // A source that zip_open_from_source refused is still owned here and freed; once opened,
        // za owns it.
        if (source) zip_source_free(source);
        return fail(QStringLiteral(u"Файл %1 не является документом .docx").arg(path));
    }
    // The earlier package is cleared only after the new one opened, so a file that is no zip
    // archive leaves the document loaded before as it was.
    d->parts.clear();
    d->order.clear();
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // Entries that cannot be stat'ed or opened are skipped; a short read fails the whole open.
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
    // The cursor starts at the first paragraph.
    startOfDocument();
    return true;
}

bool WordDocument::save(const QString& path, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = QStringLiteral(u"Документ %1 не записан: %2").arg(path, reason);
        return false;
    };
    // The parsed document is serialised first, so every edit since open is in parts before they
    // are written.
    d->parts[kDocumentPart] = xmlBytes(d->doc);

    // A link, a FIFO, a folder or a read-only file at the name is refused
    // before anything is written.
    QString refused;
    if (!writableTarget(path, &refused)) {
        if (why) *why = refused;
        return false;
    }
    // The package goes into a temporary file created afresh beside the
    // document (never an existing name or a link), which replaces it at the end.
    removeStaleTemporaries(path);
    // An empty temporary is created, then reopened by the library with ZIP_TRUNCATE, which fills
    // it on zip_close.
    const QString tmp = writeTemporaryBeside(path, QByteArray());
    if (tmp.isEmpty()) return fail(QStringLiteral(u"папка недоступна для записи"));
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(tmp).constData(), ZIP_TRUNCATE, &err);
    if (!za) {
        removeTemporary(tmp);
        return fail(QStringLiteral(u"папка недоступна для записи"));
    }
    for (const std::string& name : d->order) {
        const QByteArray& data = d->parts[name];
        // zip_source_buffer borrows the bytes (freep 0); the library reads them only at zip_close,
        // so parts must not change before then.
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A source not yet added is still ours to free; zip_discard drops the unfinished
            // archive without writing it.
            if (src) zip_source_free(src);
            const QString reason = zipFailure(za);
            zip_discard(za);
            removeTemporary(tmp);
            return fail(reason);
        }
    }
    // zip_close is where the archive is actually written, so a write error shows up here.
    if (zip_close(za) != 0) {
        const QString reason = zipFailure(za);
        zip_discard(za);
        removeTemporary(tmp);
        return fail(reason);
    }
    // The library wrote the package by name: on the disk before it replaces the document.
    if (!syncTemporary(tmp, path, &refused)) {
        removeTemporary(tmp);
        if (why) *why = refused;
        return false;
    }
    if (!replaceWithTemporary(tmp, path, &refused)) {
        if (why) *why = refused;
        return false;
    }
    return true;
}

// Takes the first paragraph in document order, which may lie inside a table cell; an empty body
// gets a new paragraph so the cursor has one.
void WordDocument::startOfDocument() {
    pugi::xml_node p;
    std::vector<pugi::xml_node> ps;
    collect(d->body(), "w:p", ps);
    if (!ps.empty()) p = ps.front();
    else p = d->body().prepend_child("w:p");
    d->placeAtStartOf(p);
}

// Matches across runs but never across paragraphs, comparing UTF-8 bytes of runs that are direct
// children of the paragraph; the marker's text is removed and the cursor left in its place, so the
// next insert replaces it.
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
        // Runs "Na", "me: {NA", "ME}" and needle "{NAME}" give whole "Name: {NAME}", at 6 and end
        // 12: run 2 (b 2, e 9) keeps "me: ", run 3 (b 9, e 12) is emptied, and the cursor goes
        // after run 2.
        const std::size_t at = whole.find(needle);
        if (at == std::string::npos) continue;
        const std::size_t end = at + needle.size();
        pugi::xml_node first;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const std::string s = runText(runs[k]);
            const std::size_t b = starts[k], e = b + s.size();
            // Empty runs, such as one holding only a tab, are left alone.
            if (e <= at || b >= end || s.empty()) continue;
            if (!first) {
                // The run holding the start keeps the text before the marker;
                // what follows the marker in it moves to a run of its own.
                first = runs[k];
                const std::string pre = s.substr(0, at - b);
                const std::string post = end < e ? s.substr(end - b) : std::string();
                setRunText(first, pre);
                if (!post.empty()) {
                    // The remainder is a copy of the start run, so it keeps that run's formatting.
                    pugi::xml_node r2 = p.insert_copy_after(first, first);
                    setRunText(r2, post);
                }
            } else {
                setRunText(runs[k], end < e ? s.substr(end - b) : std::string());
            }
        }
        // first is set here, since the non-empty match starts inside the text of some run.
        d->placeAtStartOf(p);
        d->after = first;
        d->scratch.reset();
        // The marker's formatting goes into scratch, so the inserted text looks like it.
        if (pugi::xml_node rp = first.child("w:rPr")) d->rPr = d->scratch.append_copy(rp);
        return true;
    }
    return false;
}

// Line ends (\r\n, \n or \r) split the text: "a\nb" writes a run "a" at the cursor, then a new
// paragraph holding "b" followed by the runs that came after the cursor; an empty piece adds no
// run, so "\n" alone just splits the paragraph.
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
            // The move starts after the cursor's run, or after w:pPr when the cursor is at the
            // paragraph's start, so np does not get a second w:pPr.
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
    // after climbs to the nearest ancestor that has a next sibling but never past the body, so the
    // walk ends at the body's end.
    pugi::xml_node n = after(from);
    while (n) {
        if (named(n, "w:tc")) {
            // Continuation cells are stepped over whole, never entered.
            if (!continuationCell(n)) break;
            n = after(n);
            continue;
        }
        pugi::xml_node c = n.first_child();
        while (c && c.type() != pugi::node_element) c = c.next_sibling();
        // Any other element is entered at its first element child, which reaches the next row's
        // first cell or the next table; text nodes are passed over.
        n = c ? c : after(n);
    }
    if (!n) return false;
    d->cell = n;
    pugi::xml_node p = d->cell.child("w:p");
    // A cell with no paragraph gets one, so insert has somewhere to write.
    if (!p) p = d->cell.append_child("w:p");
    d->para = p;
    d->after = {};
    d->cellSelected = true;
    return true;
}

bool WordDocument::insertRowBelow() {
    // Fails when the cursor is not in a table cell.
    pugi::xml_node row = ancestor(d->cell, "w:tr");
    if (!row) return false;
    pugi::xml_node copy = row.parent().insert_copy_after(row, row);
    for (pugi::xml_node tc = copy.child("w:tc"); tc; tc = tc.next_sibling("w:tc")) {
        d->cell = tc;
        d->cellSelected = true;
        // Each cell of the copy is cleared as a selected cell would be, so the new row keeps the
        // template row's properties and formatting but none of its text.
        d->clearSelectedCell();
    }
    // The cursor ends on the new row's first cell, selected, so the next insert writes there.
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
    // The cursor returns to the first paragraph, since the removed row may have held it.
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
    // w:val is removed so the percentage applies; a new w:zoom goes first among the settings.
    z.remove_attribute("w:val");
    if (!z.attribute("w:percent")) z.append_attribute("w:percent");
    z.attribute("w:percent") = percent;
    it->second = xmlBytes(s);
}

int WordDocument::appendBody(const WordDocument& other, int times, const std::function<bool(int)>& cancelled, QString* why) {
    // The const_cast only reaches body(), which reads the other document.
    pugi::xml_node src = const_cast<WordDocument&>(other).d->body();
    // Notes and comments live in parts matched by number, which a copy of
    // the body cannot carry along.
    for (const char* ref : {"w:footnoteReference", "w:endnoteReference", "w:commentReference", "w:commentRangeStart"}) {
        std::vector<pugi::xml_node> found;
        collect(src, ref, found);
        if (!found.empty()) {
            if (why) *why = QStringLiteral(u"сноски и примечания в тексте шаблона не переносятся в документ");
            return -1;
        }
    }
    // The body is prepared once: what it refers to is brought over and its
    // references rewritten, then it is copied `times` times.
    pugi::xml_document prepared;
    pugi::xml_node holder = prepared.append_child("body");
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node c = src.first_child(); c; c = c.next_sibling())
        if (!named(c, "w:sectPr")) nodes.push_back(holder.append_copy(c));
    PackageImport import(d->parts, d->order, other.d->parts);
    std::set<std::string> refPrefixes, vmlPrefixes;
    // The copied nodes lose their ancestors' declarations, so the prefixes in force are read from
    // the source's root and body first.
    PackageImport::scope(src.parent(), refPrefixes, vmlPrefixes);
    PackageImport::scope(src, refPrefixes, vmlPrefixes);
    for (pugi::xml_node n : nodes) import.remapRelationships(n, refPrefixes, vmlPrefixes);
    import.importStyles(nodes);
    import.importNumbering(nodes);
    import.finish();
    // Declarations that conflict land on each prepared node, and the copies below then carry them.
    mergeNamespaces(d->doc.document_element(), other.d->doc.document_element(), nodes);
    bool drawings = false;
    for (pugi::xml_node n : nodes) drawings = drawings || holdsDrawing(n);

    pugi::xml_node body = d->body();
    pugi::xml_node sect = body.child("w:sectPr");
    int done = 0;
    // Returns the number of copies made: times unless cancelled(done) stops before copy done+1; -1
    // comes only from the notes check.
    for (; done < times; ++done) {
        if (cancelled && cancelled(done)) break;
        for (pugi::xml_node c : nodes) {
            // Copies go before the target's w:sectPr, which has to stay the body's last child.
            if (sect) body.insert_copy_before(c, sect);
            else body.append_copy(c);
        }
    }
    // Ids are renumbered once over the whole body after all copies.
    if (drawings) renumberDrawings(body);
    return done;
}

// One entry per cell in document order, a nested table's cells right after their enclosing cell,
// each cell's own paragraphs joined with "\n"; continuation cells give no entry.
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
