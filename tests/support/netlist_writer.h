#pragma once
// Writes netlists of the shape the netlist reader accepts, for small fixtures
// and for large synthetic ones:
//
//   NetlistWriter w;
//   w.header();
//   w.component("U1", "AND2").value("1").attr("NUM", "3").pin(1, "N1").pin(2, "N2");
//   w.component("UST1", "UST").prmOpis("Уставка").pin(1, "N1");
//   w.netsFromPins();              // one net block per net named by the pins
//   w.save(path);                  // CP1251, CR LF
//
// Items are written in the order they are added; raw() inserts any line, so
// malformed files are as easy to make as good ones.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <utility>
#include <vector>

namespace movra::test {

class NetlistWriter {
public:
    // How attribute lines are written: `(attr "N" "v")`, or with a trailing
    // property list `(attr "N" "v" (isVisible False))` as some exporters do.
    enum class AttrStyle { Plain, WithTail };

    class Component {
    public:
        Component& proto(const QString& p);
        Component& value(const QString& v);
        Component& attr(const QString& name, const QString& value);
        Component& prmOpis(const QString& text);
        Component& pin(int pin, const QString& net);
        // Any line inside the block, in order with the attribute lines.
        Component& raw(const QString& line);

        QString inst;
        QString originalName;
        bool hasProto = false;
        QString compValue;
        bool hasValue = false;
        // Body lines after the prototype and value lines, in order.
        QStringList body;
        std::vector<std::pair<int, QString>> pins;

    private:
        friend class NetlistWriter;
        AttrStyle style_ = AttrStyle::Plain;
    };

    class Net {
    public:
        Net& node(const QString& inst, int pin);
        // A node with any pin text ("0", "1024", "x").
        Net& node(const QString& inst, const QString& pinText);
        QString name;
        std::vector<std::pair<QString, QString>> nodes;
    };

    void setAttrStyle(AttrStyle s) { attrStyle_ = s; }

    // The header line `(netlist "Netlist_1"`; a closing ")" ends the file.
    NetlistWriter& header();
    NetlistWriter& raw(const QString& line);
    // A component block (the reference stays valid while the writer lives).
    Component& component(const QString& inst, const QString& proto = QString());
    // A net block with explicit nodes.
    Net& net(const QString& name);
    // One net block per net named by the pins of the components added so far
    // and not yet written, in order of first appearance; its nodes in
    // component and pin order.
    NetlistWriter& netsFromPins();

    QStringList lines() const;
    QByteArray bytes() const;  // CP1251, CR LF after each line
    void save(const QString& path) const;

    // A large netlist of function blocks: `components` blocks U1..Un with
    // `pinsPerComponent` pins and `attrsPerComponent` attributes each, and
    // `nets` nets N1..Nn of two nodes each, spread over the pins (a net the
    // pins cannot carry is left out; pins beyond two per net stay open).
    struct Synthetic {
        int components = 100;
        int nets = 300;
        int pinsPerComponent = 6;
        int attrsPerComponent = 5;
        // Every component (all are function blocks) carries its call number
        // in "NUM", as in a real netlist.
        bool numbered = true;
    };
    static NetlistWriter synthetic(const Synthetic& spec);

private:
    enum class Kind { Raw, Component, Net, NetsFromPins };
    struct Item {
        Kind kind;
        int index;  // into raw_, components_ or nets_; for NetsFromPins the components before it
    };
    std::vector<Item> items_;
    QStringList raw_;
    std::deque<Component> components_;
    std::deque<Net> nets_;
    bool header_ = false;
    AttrStyle attrStyle_ = AttrStyle::Plain;
};

}  // namespace movra::test
