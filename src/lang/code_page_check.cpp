/*
 * Finds texts that the CP1251 code page cannot hold. charsOutsideCp1251 collects a text's
 * offending characters, and codePageMessage and cp1251FieldRefusal turn them into a user message.
 * textsOutsideCp1251 walks the project model and every language table, counting the misfits and
 * keeping the first. codePageLossLogLine turns that result into a single build-log line, unless
 * the project writes its image in Unicode.
 */
#include "lang/code_page_check.h"

#include <algorithm>

#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "platform/cp1251.h"

namespace movra {

QString charsOutsideCp1251(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Plain ASCII, nearly every character checked, is in the code page:
        // no text of it is made.
        if (text.at(i).unicode() < 0x80) continue;
        // A pair of surrogates is one character.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        // Each character is reported once, in first-seen order. For example "ĀĀb" gives "Ā".
        if (!fitsCp1251(c) && !out.contains(c)) out += c;
        // Skips the second unit of a surrogate pair, so the low half is never tested on its own.
        i += n - 1;
    }
    return out;
}

QString codePageMessage(const QString& text, const QString& field, const QString& tail, int shown) {
    const QString lost = charsOutsideCp1251(text);
    if (lost.isEmpty()) return {};
    // A long text is cut to shown - 1 characters plus "…", so it stays shown characters long. With
    // shown 40, a 50-character text gives 39 + "…"; shown 0 leaves only "…".
    const QString start = text.size() > shown ? text.left(std::max(shown - 1, 0)) + QChar(0x2026) : text;
    return QStringLiteral(u"«%1» (%2): знаки «%3» не помещаются в кодовую страницу 1251").arg(start, field, lost) + tail;
}

QString cp1251FieldRefusal(const QString& text, const QString& field) {
    return codePageMessage(text, field, QStringLiteral(u" файла проекта и стали бы «?»: не приняты."));
}

CodePageLoss textsOutsideCp1251() {
    CodePageLoss loss;
    auto check = [&loss](const QString& text, const QString& where) {
        if (fitsCp1251(text)) return;
        // Every misfit is counted, but only the first one's text and table are kept.
        if (loss.count++ == 0) {
            loss.text = text;
            loss.where = where;
        }
    };
    const ProjectModel& m = model();
    for (const TParam& p : m.TblParam) {
        check(p.FullName, QStringLiteral(u"параметры"));
        check(p.OFSHLP, QStringLiteral(u"параметры"));
    }
    for (const TGroup& g : m.TblGroup) {
        check(g.Name, QStringLiteral(u"группы"));
        check(g.Help, QStringLiteral(u"группы"));
    }
    for (const TJrnRec& j : m.TblJrnRec) check(j.Name, QStringLiteral(u"журналы"));
    for (const TJrnRecN& j : m.TblJrnRecN) check(j.Name, QStringLiteral(u"журналы"));
    // The console messages in the project's own language go into every image too.
    for (const TDescriptorMessPultUni& d : langTables().MasMessPult.Items) check(d.Text, QStringLiteral(u"сообщения"));
    for (const TListLang& l : langTables().ListLang) {
        if (isSourceLanguage(l)) continue;  // the project's own texts, checked above
        const QString lang = QStringLiteral(", ") + l.PageHead.NameLang;
        // Checks each text of a list under the table's name followed by ", " and the language
        // name.
        auto all = [&](const auto& texts, const char16_t* table) {
            for (const QString& t : texts) check(t, QString::fromUtf16(table) + lang);
        };
        for (const TParamUni& p : l.PrmUni) {
            check(p.FullName, QStringLiteral(u"параметры") + lang);
            check(p.OFSHLP, QStringLiteral(u"параметры") + lang);
        }
        for (const TTextUni& t : l.ListTextUni.MListUni) all(t.Texts, u"тексты");
        all(l.EdIzmText, u"единицы измерения");
        for (const TGroupUni& g : l.GrpUni) {
            check(g.Name, QStringLiteral(u"группы") + lang);
            check(g.Help, QStringLiteral(u"группы") + lang);
        }
        for (const TJrnRecNUni& j : l.JrnUni) {
            check(j.Name, QStringLiteral(u"журналы") + lang);
            check(j.Help, QStringLiteral(u"журналы") + lang);
        }
        for (const auto& d : l.MessPult.Items) check(d.Text, QStringLiteral(u"сообщения") + lang);
        for (const auto& h : l.HeadTab.Items) check(h.Heading, QStringLiteral(u"столбцы таблицы") + lang);
        all(l.FiltrName, u"фильтры событий");
        all(l.SlowSostName, u"состояние СУ");
        all(l.DopInf, u"дополнительная информация");
        all(l.MapeRegName, u"карта регистров");
        all(l.TrShutText, u"TroublShuting");
    }
    return loss;
}

QString codePageLossLogLine() {
    // A Unicode image loses nothing, so the scan is not run at all.
    if (model().ProjectNastr.YesUnicod) return {};
    const CodePageLoss loss = textsOutsideCp1251();
    if (loss.count == 0) return {};
    return QStringLiteral(u"Текстов, которые не помещаются в кодовую страницу 1251 образа пульта: %1; их знаки «%2» и "
                          u"другие станут «?» (первый: «%3», %4). Включите «ФОП с Unicode» в настройках проекта.")
        .arg(loss.count)
        .arg(charsOutsideCp1251(loss.text), loss.text, loss.where);
}

}  // namespace movra
