// The file's lines: commands, the program's records and marks, and what is
// damaged in them.
#include "eco/eco_line.h"
#include "eco/eco_internal.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "compiler/attr_spelling.h"
#include "compiler/component_model.h"

#include "core/project_model.h"
#include "core/project_session.h"
#include "platform/strict_field.h"

namespace movra {

using namespace eco_detail;

EcoLine parseEcoLine(const QString& line) {
    EcoLine out;
    QString bare;  // the text outside the fields, where the command stands
    qsizetype end = line.size();
    qsizetype open = -1;  // position of the quote that opened the current field
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line.at(k);
        if (open >= 0) {
            if (c == QLatin1Char('"')) {
                out.fields << line.mid(open + 1, k - open - 1);
                open = -1;
            }
        } else if (c == QLatin1Char('"')) {
            open = k;
            bare += QLatin1Char(' ');  // a field parts the words around it
        } else if (c == QLatin1Char(';')) {
            end = k;
            break;
        } else {
            bare += c;
        }
    }
    // A field left open runs to the line's end; it is not a field, and the
    // line lacks it.
    out.text = line.left(end).trimmed();
    if (out.text.isEmpty()) return out;
    // The command is a word of its own; other words outside the fields, a
    // second command, or a field past those the command takes make a stray
    // line.
    const QStringList words = bare.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto kindOf = [](const QString& word) {
        if (word == u"RefdesChange") return EcoLine::Kind::Rename;
        if (word == u"CompAttrModify" || word == u"CompAttrAdd") return EcoLine::Kind::Attribute;
        return EcoLine::Kind::Unknown;
    };
    out.kind = EcoLine::Kind::Unknown;
    for (const QString& w : words)
        if (const EcoLine::Kind k = kindOf(w); k != EcoLine::Kind::Unknown) {
            out.kind = k;
            break;
        }
    if (out.kind == EcoLine::Kind::Unknown) return out;
    bool command = false;
    for (const QString& w : words) {
        if (!command && kindOf(w) != EcoLine::Kind::Unknown) {
            command = true;
            continue;
        }
        out.stray = w;
        return out;
    }
    const qsizetype takes = out.kind == EcoLine::Kind::Rename ? 2 : 3;
    if (out.fields.size() > takes) out.stray = QLatin1Char('"') + out.fields.at(takes) + QLatin1Char('"');
    return out;
}

namespace {
const QString kMarkStart = QStringLiteral(";#");
}  // namespace

QString ecoMarkDamage(const QString& line) {
    const QString t = line.trimmed();
    // A record spelt otherwise ("; # was", ";;# was", ";# WAS", a no-break
    // space anywhere) would be read as a comment, and the line after it by
    // its name alone. Only what can be a record is: its fields follow the
    // word in quotes, or it was cut right after the word. A comment that
    // merely begins so (";# ID of UST1 is 101") stays a comment.
    static const QRegularExpression otherwise(QStringLiteral("^;[;\\s]*#\\s*(was|id)(\\s*\"|\\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::UseUnicodePropertiesOption);
    if (const QRegularExpressionMatch m = otherwise.match(t);
        m.hasMatch() && (!t.startsWith(kMarkStart) || (m.captured(1) != u"was" && m.captured(1) != u"id")))
        return QStringLiteral(u"записана не так, как ее пишет программа («;# was …», «;# id …»: строчными, «#» сразу "
                              u"после «;»), и читалась бы как комментарий");
    if (!t.startsWith(kMarkStart)) return QString();
    const QString rest = t.mid(kMarkStart.size()).trimmed();
    const bool id = rest.startsWith(u"id ") || rest == u"id";
    if (!id && !(rest.startsWith(u"was ") || rest == u"was")) return QString();
    if (const QString fields = rest.mid(id ? 2 : 3).trimmed(); !fields.isEmpty() && !fields.startsWith(QLatin1Char('"')))
        return QString();  // a comment of the user's, not a record
    if (parseEcoMark(line).kind != EcoMark::Kind::None) return QString();
    if (rest.count(QLatin1Char('"')) % 2 == 1) return QStringLiteral(u"кавычка не закрыта (запись оборвана)");
    const qsizetype fields = rest.count(QLatin1Char('"')) / 2;
    if (id)
        return fields < 3 ? QStringLiteral(u"нет имени компонента и пар «атрибут» «значение»")
                          : QStringLiteral(u"после имени компонента пары «атрибут» «значение» неполные");
    if (fields < 2) return QStringLiteral(u"нет имени компонента и атрибута");
    return QStringLiteral(u"пары «атрибут» «значение» неполные: пустое имя атрибута или пустой ID");
}

std::vector<std::pair<int, QString>> ecoRecordFaults(const QStringList& lines) {
    std::vector<std::pair<int, QString>> out;
    // The record waiting for its command line, and its line number.
    EcoMark pending;
    int pendingLine = 0;
    const auto orphan = [&](const QString& why) {
        if (pendingLine > 0) out.push_back({pendingLine, why});
        pendingLine = 0;
    };
    const auto recorded = [&] {
        return pending.kind == EcoMark::Kind::Was
                   ? QStringLiteral(u"записана для «%1» «%2»").arg(pending.fields.value(0), pending.fields.value(1))
                   : QStringLiteral(u"записана для переименования «%1»").arg(pending.fields.value(0));
    };
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (const QString why = ecoMarkDamage(lines.at(k)); !why.isEmpty()) {
            orphan(recorded() + QStringLiteral(u", а после нее нет строки, для которой она записана"));
            out.push_back({int(k) + 1, why});
            continue;
        }
        const EcoLine l = parseEcoLine(lines.at(k));
        if (l.kind == EcoLine::Kind::Blank) {
            const EcoMark m = parseEcoMark(lines.at(k));
            if (m.kind == EcoMark::Kind::None) continue;
            orphan(recorded() + QStringLiteral(u", а после нее нет строки, для которой она записана"));
            if (m.kind == EcoMark::Kind::Was || m.kind == EcoMark::Kind::Identity) {
                pending = m;
                pendingLine = int(k) + 1;
            }
            continue;
        }
        if (pendingLine == 0) continue;
        // A command cut short is named as such; its record is not judged
        // by the fields it lost.
        const bool was = pending.kind == EcoMark::Kind::Was;
        const bool fits = was ? l.kind == EcoLine::Kind::Attribute && l.fields.size() >= 2 &&
                                    l.fields.at(0) == pending.fields.value(0) &&
                                    l.fields.at(1).compare(pending.fields.value(1), Qt::CaseInsensitive) == 0
                              : l.kind == EcoLine::Kind::Rename && !l.fields.isEmpty() &&
                                    l.fields.at(0) == pending.fields.value(0);
        const bool cut = l.kind != EcoLine::Kind::Unknown && l.fields.size() < (was ? 2 : 1);
        if (fits || cut) pendingLine = 0;
        else
            orphan(recorded() + QStringLiteral(u", а строка после нее — «%1»")
                                    .arg(l.text));
    }
    orphan(recorded() + QStringLiteral(u", а после нее нет строки, для которой она записана"));
    std::sort(out.begin(), out.end());
    return out;
}

EcoMark parseEcoMark(const QString& line) {
    EcoMark m;
    const QString t = line.trimmed();
    if (!t.startsWith(kMarkStart)) return m;
    const QString rest = t.mid(kMarkStart.size()).trimmed();
    if (rest == u"Movra ECO") m.kind = EcoMark::Kind::Header;
    else if (rest == u"end") m.kind = EcoMark::Kind::End;
    else if (rest.startsWith(u"id ") || rest.startsWith(u"was ")) {
        const bool id = rest.startsWith(u"id ");
        // The fields as a command's: between a quote and the next one.
        qsizetype open = -1;
        for (qsizetype k = 0; k < rest.size(); ++k) {
            if (rest.at(k) != QLatin1Char('"')) continue;
            if (open < 0) open = k;
            else {
                m.fields << rest.mid(open + 1, k - open - 1);
                open = -1;
            }
        }
        // The name and whole pairs, or it is not a line the program wrote.
        if (open < 0 && id && m.fields.size() >= 3 && m.fields.size() % 2 == 1) m.kind = EcoMark::Kind::Identity;
        else if (open < 0 && !id && m.fields.size() >= 2) {
            // The name, the attribute, the value when there is one, then the
            // pairs of what the component is: its ID, or what stands for one.
            const qsizetype base = m.fields.size() % 2 == 0 ? 2 : 3;
            bool whole = true;
            for (qsizetype f = base; f + 1 < m.fields.size(); f += 2) {
                const QString& key = m.fields.at(f);
                if (key.isEmpty()) whole = false;
                else if (key == u"ID") {
                    if (m.fields.at(f + 1).trimmed().isEmpty()) whole = false;
                    m.id = m.fields.at(f + 1).trimmed();
                } else {
                    m.identity.append({key, m.fields.at(f + 1)});
                }
            }
            if (whole) {
                m.kind = EcoMark::Kind::Was;
                m.fields.resize(base);
            } else {
                m.fields.clear();
                m.id.clear();
                m.identity.clear();
            }
        } else m.fields.clear();
    }
    return m;
}

QString ecoHeaderMark() { return kMarkStart + QStringLiteral(" Movra ECO"); }
QString ecoEndMark() { return kMarkStart + QStringLiteral(" end"); }

QString ecoIdentityMark(const QString& name, const QList<std::pair<QString, QString>>& identity) {
    QString s = kMarkStart + QStringLiteral(" id \"") + name + QLatin1Char('"');
    for (const auto& [attr, value] : identity) s += QStringLiteral(" \"") + attr + QStringLiteral("\" \"") + value + QLatin1Char('"');
    return s;
}

QString ecoWasMark(const QString& comp, const QString& attr, const std::optional<QString>& held, const QString& id,
                   const QList<std::pair<QString, QString>>& identity) {
    QString s = kMarkStart + QStringLiteral(" was \"") + comp + QStringLiteral("\" \"") + attr + QLatin1Char('"');
    if (held) s += QStringLiteral(" \"") + *held + QLatin1Char('"');
    if (!id.isEmpty()) s += QStringLiteral(" \"ID\" \"") + id + QLatin1Char('"');
    for (const auto& [key, value] : identity) s += QStringLiteral(" \"") + key + QStringLiteral("\" \"") + value + QLatin1Char('"');
    return s;
}


std::vector<QString> ecoFinalNames(const std::vector<EcoLine>& parsed) {
    std::vector<QString> finals(parsed.size());
    QHash<QString, QString> after;
    for (std::size_t k = parsed.size(); k-- > 0;) {
        const EcoLine& l = parsed[k];
        if (l.kind != EcoLine::Kind::Rename || l.fields.size() < 2) continue;
        finals[k] = after.value(l.fields[1], l.fields[1]);
        after.insert(l.fields[0], finals[k]);
    }
    return finals;
}

}  // namespace movra
