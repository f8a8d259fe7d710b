// parseLangFile on arbitrary bytes against a small project; an accepted file
// is merged into a language row, and that row writes bytes the reader accepts.
#include "fuzz_support.h"

#include "core/console_tables.h"
#include "core/project_model.h"
#include "lang/lang_data.h"
#include "lang/lang_file.h"
#include "lang/text_lists.h"

using namespace movra;

namespace {

// Builds the small fixed project the parser works against: four parameters P0 to P3 in groups 1
// and 2, where P3 has FLGPRM 1 and the texts "a" and "b", plus two units, one group, two console
// header rows, one window name, two console messages, the default extra info and the text list
// built from these.
void project() {
    ProjectModel& m = model();
    m.reset();
    resetConsoleTables();
    langTables().reset();
    for (int i = 0; i < 4; ++i) {
        TParam p;
        p.Name = QStringLiteral("P%1").arg(i);
        p.FullName = QStringLiteral("Name %1").arg(i);
        p.IDGR = std::uint8_t(1 + i / 2);
        p.IDPRM = std::uint8_t(i % 2);
        p.FLGPRM = i == 3 ? 1 : 0;
        p.TextNet = QStringLiteral("L");
        if (i == 3) p.Texts = {QStringLiteral("a"), QStringLiteral("b")};
        m.TblParam.push_back(p);
    }
    m.TblEdIzm = {{QStringLiteral("NONE"), QStringLiteral("-")}, {QStringLiteral("A"), QStringLiteral("A")}};
    TGroup g;
    g.Gr = 1;
    m.TblGroup = {g};
    consoleTables().HeadTable.resize(2);
    consoleTables().NameWindLng = {QStringLiteral("w")};
    langTables().MasMessPult = {1, 2, {{1, QStringLiteral("m")}, {2, QStringLiteral("n")}}};
    langTables().DopInfSrc = DopInfDefault();
    BuildListTextFromStr(false, QStringLiteral("x"), langTables().ListText, m.TblParam);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    // The comma expression runs project() on the first input only, so every later input parses
    // against the same tables.
    static const bool ready = (project(), true);
    (void)ready;
    TListLang s;
    if (!parseLangFile(fuzz::bytesOf(data, size), s)) return 0;
    // ListLang is cut to one empty row before each merge, so the row written back holds only this
    // input's merge.
    langTables().ListLang.assign(1, TListLang{});
    mergeLangRow(s, 0);
    TListLang back;
    // The merged row, written out by langFileBytes, must parse again.
    FUZZ_CHECK(parseLangFile(langFileBytes(langTables().ListLang[0]), back));
    return 0;
}
