/*
 * Builds netlist text for tests: calls add raw lines, component blocks and net blocks to one
 * ordered item list. lines() renders that list. bytes() encodes each line with CR LF, and save()
 * writes the bytes to a file. Components and nets live in deques, so a reference returned by
 * component() or net() survives later additions. An item stores only an index into its store, so
 * edits made through that reference after it is added still show in the output. synthetic() uses
 * the same calls to build large generated netlists.
 */
#include "netlist_writer.h"

#include "platform/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace movra::test {

namespace {
// Wraps a value in double quotes; the text inside is copied as it stands.
QString q(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
}  // namespace

// ---- Component ----

NetlistWriter::Component& NetlistWriter::Component::proto(const QString& p) {
    // The flag, not the string's content, decides whether lines() writes originalName, so an empty
    // prototype is still written.
    originalName = p;
    hasProto = true;
    return *this;
}

NetlistWriter::Component& NetlistWriter::Component::value(const QString& v) {
    compValue = v;
    hasValue = true;
    return *this;
}

NetlistWriter::Component& NetlistWriter::Component::attr(const QString& name, const QString& value) {
    QString line = QStringLiteral("    (attr ") + q(name) + QLatin1Char(' ') + q(value);
    // The style is copied from the writer when the component is created, so setAttrStyle affects
    // only components added after it.
    if (style_ == AttrStyle::WithTail) line += QStringLiteral(" (isVisible False)");
    body << line + QLatin1Char(')');
    return *this;
}

NetlistWriter::Component& NetlistWriter::Component::prmOpis(const QString& text) {
    // Always written in the plain form, whatever the attribute style.
    body << QStringLiteral("    (attr \"PrmOpis\" ") + q(text) + QLatin1Char(')');
    return *this;
}

NetlistWriter::Component& NetlistWriter::Component::pin(int p, const QString& net) {
    // Pins are never written inside the component block; they only feed the nets that netsFromPins
    // produces.
    pins.emplace_back(p, net);
    return *this;
}

NetlistWriter::Component& NetlistWriter::Component::raw(const QString& line) {
    body << line;
    return *this;
}

// ---- Net ----

NetlistWriter::Net& NetlistWriter::Net::node(const QString& inst, int pin) {
    return node(inst, QString::number(pin));
}

NetlistWriter::Net& NetlistWriter::Net::node(const QString& inst, const QString& pinText) {
    nodes.emplace_back(inst, pinText);
    return *this;
}

// ---- writer ----

NetlistWriter& NetlistWriter::header() {
    // Makes lines() append the closing ")" after every item.
    header_ = true;
    return raw(QStringLiteral("(netlist \"Netlist_1\""));
}

NetlistWriter& NetlistWriter::raw(const QString& line) {
    // The index is taken before the push, so it is the position the new line gets.
    items_.push_back({Kind::Raw, static_cast<int>(raw_.size())});
    raw_ << line;
    return *this;
}

NetlistWriter::Component& NetlistWriter::component(const QString& inst, const QString& proto) {
    items_.push_back({Kind::Component, static_cast<int>(components_.size())});
    Component& c = components_.emplace_back();
    c.inst = inst;
    c.style_ = attrStyle_;
    // The default argument is a null string, which adds no prototype; an empty but non-null string
    // still adds an originalName line.
    if (!proto.isNull()) c.proto(proto);
    return c;
}

NetlistWriter::Net& NetlistWriter::net(const QString& name) {
    items_.push_back({Kind::Net, static_cast<int>(nets_.size())});
    Net& n = nets_.emplace_back();
    n.name = name;
    return n;
}

NetlistWriter& NetlistWriter::netsFromPins() {
    // Stores how many components exist now, so components added later are not scanned for this
    // item.
    items_.push_back({Kind::NetsFromPins, static_cast<int>(components_.size())});
    return *this;
}

QStringList NetlistWriter::lines() const {
    QStringList out;
    QSet<QString> written;
    // Every explicitly added net is counted as written up front, even one added after a
    // NetsFromPins item, so pins naming it never produce a second block.
    for (const Net& n : nets_) written.insert(n.name);

    auto writeNet = [&out](const QString& name, const std::vector<std::pair<QString, QString>>& nodes) {
        out << QStringLiteral("  (net ") + q(name);
        for (const auto& [inst, pin] : nodes) out << QStringLiteral("    (node ") + q(inst) + QLatin1Char(' ') + q(pin) + QLatin1Char(')');
        out << QStringLiteral("  )");
    };

    for (const Item& it : items_) {
        switch (it.kind) {
        case Kind::Raw: out << raw_[it.index]; break;
        case Kind::Component: {
            const Component& c = components_[static_cast<std::size_t>(it.index)];
            out << QStringLiteral("  (compInst ") + q(c.inst);
            out << QStringLiteral("    (compRef ") + q(c.inst) + QLatin1Char(')');
            if (c.hasProto) out << QStringLiteral("    (originalName ") + q(c.originalName) + QLatin1Char(')');
            if (c.hasValue) out << QStringLiteral("    (compValue ") + q(c.compValue) + QLatin1Char(')');
            out << c.body;
            out << QStringLiteral("  )");
            break;
        }
        case Kind::Net: {
            const Net& n = nets_[static_cast<std::size_t>(it.index)];
            writeNet(n.name, n.nodes);
            break;
        }
        case Kind::NetsFromPins: {
            QStringList order;
            QHash<QString, std::vector<std::pair<QString, QString>>> nodes;
            // Scans only the components added before this item, in order. Their nets therefore
            // come out in first-appearance order, with nodes in component and pin order.
            for (int i = 0; i < it.index; ++i) {
                const Component& c = components_[static_cast<std::size_t>(i)];
                for (const auto& [pin, net] : c.pins) {
                    // Skips nets already written, either explicitly or by an earlier NetsFromPins
                    // item.
                    if (written.contains(net)) continue;
                    auto found = nodes.find(net);
                    if (found == nodes.end()) {
                        order << net;
                        found = nodes.insert(net, {});
                    }
                    found->emplace_back(c.inst, QString::number(pin));
                }
            }
            for (const QString& name : order) {
                writeNet(name, nodes[name]);
                // Marks the net as written, so a later NetsFromPins item does not emit it again.
                written.insert(name);
            }
            break;
        }
        }
    }
    if (header_) out << QStringLiteral(")");
    return out;
}

QByteArray NetlistWriter::bytes() const {
    QByteArray out;
    const QStringList ls = lines();
    qsizetype size = 0;
    // Reserves one byte per UTF-16 unit plus two for CR LF; this is only a capacity hint.
    for (const QString& l : ls) size += l.size() + 2;
    out.reserve(size);
    for (const QString& l : ls) {
        out += toCp1251(l);
        out += "\r\n";
    }
    return out;
}

void NetlistWriter::save(const QString& path) const {
    // Creates any missing parent directories first, so a fixture path under a fresh temporary
    // directory can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write netlist");
    const QByteArray b = bytes();
    // A short write throws as well, so a partly written netlist is never left in place silently.
    if (f.write(b) != b.size()) throw std::runtime_error("cannot write netlist");
}

NetlistWriter NetlistWriter::synthetic(const Synthetic& spec) {
    static const char* const protos[] = {"AND2", "OR2", "SUM2", "CMP_GT", "TIMER_ON", "PI_REG", "MUL2", "SEL2"};
    NetlistWriter w;
    w.raw(QStringLiteral("(asciiHeader"));
    w.raw(QStringLiteral("  (fileUnits Mil)"));
    w.raw(QStringLiteral(")"));
    w.header();
    // Counts are raised to at least 1, so the divisions and modulo operations below never divide
    // by zero.
    const int comps = std::max(spec.components, 1);
    const int pinsPer = std::max(spec.pinsPerComponent, 1);
    // Computed in long long, so a large component count times pins per component cannot overflow
    // int.
    const long long slots = static_cast<long long>(comps) * pinsPer;
    // Net j joins two pin slots (more when the slots outnumber the nets twice);
    // slots are spread by a stride coprime with their count.
    long long stride = 7919;
    auto gcd = [](long long a, long long b) {
        while (b) {
            const long long t = a % b;
            a = b;
            b = t;
        }
        return a;
    };
    while (gcd(stride, slots) != 1) ++stride;
    std::vector<std::vector<std::pair<int, QString>>> compPins(static_cast<std::size_t>(comps));
    const int nets = std::max(spec.nets, 1);
    // With the defaults, slots is 100 × 6 = 600 and used is min(600, 2 × 300) = 600. Each net then
    // gets two nodes, for example s = 0 and s = 300 both go to N1.
    const long long used = std::min(slots, 2LL * nets);
    for (long long s = 0; s < used; ++s) {
        // With the defaults, gcd(7919, 600) is 1. For s = 1, slot 119 gives component index 19
        // (U20) and pin 119 % 6 + 1 = 6.
        const long long slot = (s * stride) % slots;
        const int comp = static_cast<int>(slot / pinsPer);
        const int pin = static_cast<int>(slot % pinsPer) + 1;
        const int net = static_cast<int>(s % nets) + 1;
        compPins[static_cast<std::size_t>(comp)].emplace_back(pin, QStringLiteral("N") + QString::number(net));
    }
    for (int i = 0; i < comps; ++i) {
        Component& c = w.component(QStringLiteral("U") + QString::number(i + 1),
                                   QString::fromLatin1(protos[i % (sizeof protos / sizeof *protos)]));
        c.value(QString::number(i % 100));
        if (spec.numbered) c.attr(QStringLiteral("NUM"), QString::number(i));
        for (int a = 0; a < spec.attrsPerComponent; ++a)
            c.attr(QStringLiteral("ATTR") + QString::number(a), QString::number((i * 31 + a) % 1000));
        auto& ps = compPins[static_cast<std::size_t>(i)];
        // Pins were collected in stride order, so they are sorted by pin number first; this fixes
        // the node order within each generated net.
        std::sort(ps.begin(), ps.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [pin, net] : ps) c.pin(pin, net);
    }
    // One NetsFromPins item after all components covers every pin.
    w.netsFromPins();
    return w;
}

}  // namespace movra::test
