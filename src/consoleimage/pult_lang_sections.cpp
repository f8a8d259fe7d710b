#include "consoleimage/pult_lang_sections.h"

#include <vector>

#include "core/project_model.h"
#include "lang/lang_tables.h"

namespace movra {

bool WriteLangSection(PultStream& s, const TListLang& lang, int index, const TProjectNastr& n, QString& step) {
    const bool unicode = n.YesUnicod != 0;
    const TSectionLanguage& sect = lang.SectionLang;
    const THeadOfLanguage& h = sect.Head;
    const QString num = QString::number(index);

    step = QStringLiteral(u"Формирование заголовка секции языка ") + num;
    s.u32(h.SectSize, "SectSize");
    WriteFixText(s, h.Name, 32, unicode);
    WriteFixText(s, h.NameLocal, 32, unicode);
    WriteFixText(s, h.Acronym, 8, unicode);
    WriteFixText(s, h.CodPageAnsi, 16, unicode);
    // The four pointers of the console's tables follow the eight text
    // pointers directly in the image, unlike their place in the record.
    for (std::uint32_t p : {h.PntTxtPrm, h.PntTxtGrp, h.PntTxtMGrp, h.PntTxtTxt, h.PntTxtEdIzm, h.PntTxtHelp, h.PntTxtJrn,
                            h.PntTxtMessP, h.PntTextColumnHead, h.PntTextColumnSymName, h.PntTextCheckBox,
                            h.PntTextSostStatus})
        s.u32(p, "block pointer");
    s.u16(h.LengthPntHelpMass, "LengthPntHelpMass");
    s.u16(5, "Reserv");
    for (const TPntLen& e : h.PntHelpMass) {
        s.u32(e.Pnt, "PntHelpMass");
        s.u16(e.Len, "PntHelpMass");
    }
    for (const TPntLen& e : h.PntMessPultMass) {
        s.u32(e.Pnt, "PntMessPultMass");
        s.u16(e.Len, "PntMessPultMass");
    }

    struct Block {
        const char16_t* label;  // nullptr: no step of its own
        const std::vector<QString>* texts;
        int width;
        bool dashEmpty;
    };
    const Block blocks[] = {
        {u"Формирование текстов параметров языка ", &sect.TxtPrm, n.LengthName, true},
        {u"Формирование текстов групп языка ", &sect.TxtGrp, n.LengthName, true},
        {u"Формирование текстов мегагрупп языка ", &sect.TxtMGrp, n.LengthName, true},
        {u"Формирование текстов Help языка ", &sect.TxtHelp, n.LengthHelp, true},
        {u"Формирование списков текстов языка ", &sect.TxtTxt, n.LengthName, true},
        {u"Формирование единиц измерения языка ", &sect.TxtEdIzm, n.LengthEdIzm, true},
        {u"Формирование сообщений языка ", &sect.TxtJrn, n.LengthMess, true},
        {nullptr, &sect.TxtMessP, n.LengthMess, false},
        {nullptr, &sect.TxtColumnHead, n.LengthName, false},
        {nullptr, &sect.TxtColumnSymName, n.LengthName, false},
        {nullptr, &sect.TxtCheckBox, n.LengthName, false},
        {nullptr, &sect.TxtSostStatus, 2 * n.LengthMess, false},
    };
    bool emptyMet = false;
    const QString dash = QStringLiteral("-");
    for (const Block& b : blocks) {
        if (b.label) step = QString::fromUtf16(b.label) + num;
        for (const QString& t : *b.texts) {
            if (b.dashEmpty && t.isEmpty()) {
                emptyMet = true;
                WriteFixText(s, dash, b.width, unicode);
            } else {
                WriteFixText(s, t, b.width, unicode);
            }
        }
    }
    return emptyMet;
}

}  // namespace movra
