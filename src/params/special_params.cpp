#include "params/special_params.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "core/build_state.h"
#include "core/param_lookup.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "eco/eco_file.h"
#include "core/special_param_table.h"
#include "params/base_id.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"

namespace movra {

namespace {

// The words of the other types that [SpezPrm] holds, in the order written.
struct RV57IniKey {
    std::uint16_t TSpezPrmRV57::*field;
    const char* key;
};
const std::array<RV57IniKey, 9> kRV57IniKeys = {{
    {&TSpezPrmRV57::SwapDan, "SwapDan"},
    {&TSpezPrmRV57::numLogFile, "numLogFile"},
    {&TSpezPrmRV57::KodPuskStop, "KodPuskStop"},
    {&TSpezPrmRV57::KodBeginEndLog1, "KodBeginEndLog1"},
    {&TSpezPrmRV57::KodBeginEndLog2, "KodBeginEndLog2"},
    {&TSpezPrmRV57::KodBeginEndLog3, "KodBeginEndLog3"},
    {&TSpezPrmRV57::KodBeginEndLog4, "KodBeginEndLog4"},
    {&TSpezPrmRV57::KodBeginEndLog5, "KodBeginEndLog5"},
    {&TSpezPrmRV57::MaskLogN, "MaskLogN"},
}};

// True when the record differs from its backup beyond the fields the INI
// file holds: those edits (rows, the work list) only the ECO file carries.
template <class T, class Rows>
bool differsBeyondIni(const T& record, const T& backup, const Rows& iniRows) {
    T rest = record;
    for (const auto& r : iniRows) rest.*r.field = backup.*r.field;
    return !(rest == backup);
}

bool validLog(int log) { return log >= 1 && log <= 5; }
bool validBit(int bit) { return bit >= 0 && bit <= 15; }

std::uint16_t withBit(std::uint16_t w, int bit, bool on) {
    const auto m = std::uint16_t(1u << bit);
    return on ? std::uint16_t(w | m) : std::uint16_t(w & ~m);
}

QString codeText(std::uint16_t code) {
    return QStringLiteral(u"%1 (группа %2, № %3)").arg(code).arg(code / 128).arg(code % 128);
}

SpecialParamsServices defaultServices() {
    return {[](bool multilingual) { return WriteEcoFile(multilingual); },
            [](int indexProj) { SaveBaseIDFile(indexProj); }};
}

}  // namespace

bool isU07Project(int indexProj) { return indexProj == 5 || indexProj == 6; }
int spezFixedRows(int indexProj) { return isU07Project(indexProj) ? 15 : 17; }
int spezCompulsoryLimit(int indexProj) { return isU07Project(indexProj) ? 15 : 12; }

QString spezRowCaption(int indexProj, int row) {
    if (row < 1 || row > spezFixedRows(indexProj)) return {};
    const char16_t* c = isU07Project(indexProj) ? kSpezU07Rows[std::size_t(row - 1)].caption
                                                : kSpezRV57Rows[std::size_t(row - 1)].caption;
    return QString::fromUtf16(c);
}

SpecialParamsServices& specialParamsServices() {
    static SpecialParamsServices s = defaultServices();
    return s;
}
void resetSpecialParamsServices() { specialParamsServices() = defaultServices(); }

bool WriteSpezPrmIni(const QString& saveTo, const std::function<bool(const char* key)>& only) {
    const QString s = QStringLiteral("SpezPrm");
    const ProjectModel& m = model();
    const bool u07 = isU07Project(m.ProjectNastr.IndexProj);
    // Each word of the project's type once: its key and the record's value.
    const auto eachWord = [&](const auto& visit) {
        if (u07)
            for (const SpezU07Row& r : kSpezU07Rows) visit(r.iniKey, m.SpezPrmU07.*r.field);
        else
            for (const RV57IniKey& r : kRV57IniKeys) visit(r.key, m.SpezPrmRV57.*r.field);
    };
    // Only some words: just their lines change. Each takes the new value on
    // the lines that told the value the file holds now (its first line); a
    // word not asked is not written at all, so its every line (a repeat
    // telling another value, which the window shows not loaded, included)
    // stays byte for byte, as do comments, stray lines and unknown keys.
    QHash<QString, QString> asked;  // folded key -> its first value on disk, null when absent
    if (only && saveTo.isEmpty() && !projectFileState().ProjectPath.isEmpty()) {
        const IniFile onDisk(projectIniPath());
        eachWord([&](const char* key, std::uint16_t) {
            if (!only(key)) return;
            const auto text = onDisk.value(s, QLatin1String(key));
            asked.insert(QLatin1String(key).toString().toCaseFolded(), text ? text->trimmed() : QString());
        });
    }
    const KeptIniLineChanged changedOnly = [&asked](const QString&, const QString& key, const QString& value) {
        if (key.isEmpty()) return true;  // a line without a key was not the writer's
        const auto it = asked.constFind(key);
        return it != asked.constEnd() && (it->isNull() || value != *it);
    };
    return writeProjectIniSections(only ? QStringList() : QStringList{s}, [&](IniFile& ini) {
        eachWord([&](const char* key, std::uint16_t v) {
            if (only && !only(key)) return;
            // A word the last read could not take stays as it stands on disk.
            const QString kept = spezPrmKeptText(QLatin1String(key));
            if (kept.isNull()) ini.writeInteger(s, QLatin1String(key), v);
            else ini.writeString(s, QLatin1String(key), kept);
        });
    }, saveTo, [only](const QString&, const QString& key) {
        // A whole write holds the words of the project's type only: the other
        // type's words go, a key of no special word stays as the user wrote it.
        // Writing some words, no other line is the writer's to touch: the
        // other type's words are the user's too (the window never shows
        // them), and a project switched back to that type reads them again.
        if (only) return false;
        for (const SpezU07Row& r : kSpezU07Rows)
            if (key == QLatin1String(r.iniKey).toString().toCaseFolded()) return true;
        for (const RV57IniKey& r : kRV57IniKeys)
            if (key == QLatin1String(r.key).toString().toCaseFolded()) return true;
        return false;
    }, only ? changedOnly : KeptIniLineChanged{});
}

SpecialParamsEditor::SpecialParamsEditor() : u07_(model().SpezPrmU07), rv57_(model().SpezPrmRV57) {}

void SpecialParamsEditor::begin() {
    indexProj_ = model().ProjectNastr.IndexProj;
    u07_.take();
    rv57_.take();
    applied_ = false;
    ecoPending_ = false;
    ecoWords_.reset();
    damagedWords_ = spezPrmDamagedKeys();
    sectionAgain_ = false;
    iniRefused_ = !projectSettings().ProjectIniEncoding.isEmpty();
    damageText_ = spezPrmDamageText();
    fileDiffers_.clear();
    setRows_.clear();
    differenceText_.clear();
    // The file as it stands now: a word another program damaged since the
    // project was read is shown not loaded and kept as well.
    if (iniRefused_ || projectFileState().ProjectPath.isEmpty()) return;
    const IniFile ini(projectIniPath());
    if (!ini.foreignEncoding().isEmpty()) return;
    // Through the build's own reader: every word, key and line it judges.
    FieldReport read(ini.path()), now(ini.path());
    readSpezPrmDamage(ini, indexProj_, read);
    // The section given again with other lines: which copy is the user's is
    // not known, so no word of it is offered for an edit.
    const QList<IniFile::Repeat> repeats = ini.repeats(QStringLiteral("SpezPrm"));
    sectionAgain_ = std::any_of(repeats.begin(), repeats.end(), [](const IniFile::Repeat& r) { return r.key.isEmpty(); });
    for (const FieldDamage& d : read.damages()) {
        const QString prefix = QStringLiteral("[SpezPrm] ");
        const QString key = d.place.startsWith(prefix, Qt::CaseInsensitive) ? d.place.mid(prefix.size()) : QString();
        if (!key.isEmpty() && damagedWords_.contains(key, Qt::CaseInsensitive)) continue;
        if (damageText_.contains(d.message())) continue;
        now.add(d.place, d.value, d.fault, d.reason);
        if (!key.isEmpty()) damagedWords_ << key;
    }
    if (!now.clean()) damageText_ += (damageText_.isEmpty() ? QString() : QStringLiteral("\n")) + now.summary();
    // A build fills the rows from the netlist's attributes: where the file
    // holds another value the window says so, rather than show a value as
    // if the file held it.
    if (!u07()) return;
    for (const SpezU07Row& r : kSpezU07Rows) {
        const QString key = QLatin1String(r.iniKey).toString();
        if (wordDamaged(key)) continue;
        const std::optional<QString> text = ini.value(QStringLiteral("SpezPrm"), key);
        std::int64_t v = 0;
        if (text && parseField(*text, FieldRange{0, 0xFFFF}, v) == FieldFault::None &&
            v != model().SpezPrmU07.*r.field)
            fileDiffers_.insert(key.toCaseFolded(), std::uint16_t(v));
    }
    nameFileDifferences();
}

void SpecialParamsEditor::nameFileDifferences() {
    differenceText_.clear();
    if (fileDiffers_.isEmpty()) return;
    QStringList lines;
    for (const SpezU07Row& r : kSpezU07Rows) {
        const QString key = QLatin1String(r.iniKey).toString();
        const auto it = fileDiffers_.constFind(key.toCaseFolded());
        if (it == fileDiffers_.constEnd()) continue;
        lines << QStringLiteral(u"[SpezPrm] %1: в файле %2, в окне %3")
                     .arg(key, codeText(*it), codeText(model().SpezPrmU07.*r.field));
    }
    differenceText_ = QStringLiteral(u"Окно показывает значения последней сборки (из атрибутов схемы), а в файле "
                                     u"настроек проекта записаны другие. Файл примет значение строки, когда его "
                                     u"задать кнопкой «Изменить» и применить:\n") +
                      lines.join(QLatin1Char('\n'));
}

bool SpecialParamsEditor::differsFromFileSet() const {
    for (const QString& k : setRows_)
        if (fileDiffers_.contains(k)) return true;
    return false;
}

bool SpecialParamsEditor::wordDamaged(const QString& iniKey) const {
    return iniRefused_ || sectionAgain_ || damagedWords_.contains(iniKey, Qt::CaseInsensitive);
}

bool SpecialParamsEditor::rowLocked(int row) const {
    if (!u07() || row < 1 || row > fixedRows()) return false;
    return wordDamaged(QLatin1String(kSpezU07Rows[std::size_t(row - 1)].iniKey));
}

bool SpecialParamsEditor::logLocked(int log) const {
    return validLog(log) && wordDamaged(QStringLiteral("KodBeginEndLog%1").arg(log));
}

bool SpecialParamsEditor::logMaskLocked() const {
    return wordDamaged(QStringLiteral("MaskLogN")) || wordDamaged(QStringLiteral("numLogFile"));
}

std::uint16_t& SpecialParamsEditor::countRef() { return u07() ? model().SpezPrmU07.CountWork : rv().CountWork; }
std::vector<std::uint16_t>& SpecialParamsEditor::workRef() {
    return u07() ? model().SpezPrmU07.ADR_WORK : rv().ADR_WORK;
}

int SpecialParamsEditor::workCount() const {
    return u07() ? model().SpezPrmU07.CountWork : model().SpezPrmRV57.CountWork;
}

int SpecialParamsEditor::rowCount() const { return fixedRows() + workCount(); }

std::uint16_t* SpecialParamsEditor::fixedField(int row) {
    if (row < 1 || row > fixedRows()) return nullptr;
    if (u07()) return &(model().SpezPrmU07.*kSpezU07Rows[std::size_t(row - 1)].field);
    return &(rv().*kSpezRV57Rows[std::size_t(row - 1)].field);
}

std::uint16_t SpecialParamsEditor::rowCode(int row) const {
    auto* self = const_cast<SpecialParamsEditor*>(this);
    if (std::uint16_t* f = self->fixedField(row)) return *f;
    if (!isWorkRow(row)) return 0;
    // A count read from a build that left the list shorter shows 0 there.
    const auto& w = self->workRef();
    const auto k = std::size_t(row - fixedRows() - 1);
    return k < w.size() ? w[k] : 0;
}

void SpecialParamsEditor::sizeWork(int n) {
    countRef() = std::uint16_t(n);
    workRef().resize(std::size_t(n), 0);
}

void SpecialParamsEditor::setRowCode(int row, std::uint16_t code) {
    if (rowLocked(row)) return;
    if (std::uint16_t* f = fixedField(row)) {
        *f = code;
        if (u07()) setRows_.insert(QLatin1String(kSpezU07Rows[std::size_t(row - 1)].iniKey).toString().toCaseFolded());
        return;
    }
    if (!isWorkRow(row)) return;
    sizeWork(workCount());
    workRef()[std::size_t(row - fixedRows() - 1)] = code;
}

void SpecialParamsEditor::addWork(std::uint16_t code) {
    if (workCount() >= 65535) return;
    sizeWork(workCount() + 1);
    workRef().back() = code;
}

SpecialParamsEditor::DeleteResult SpecialParamsEditor::deleteRow(int row) {
    if (row >= 1 && row < compulsoryLimit()) {
        dialogs().showMessage(QStringLiteral(u"Удаление обязательного параметра невозможно!"));
        return DeleteResult::Compulsory;
    }
    // Removing a fixed row would shift every later row into the wrong field.
    if (!isWorkRow(row)) return DeleteResult::NotWorkRow;
    sizeWork(workCount());
    auto& w = workRef();
    w.erase(w.begin() + (row - fixedRows() - 1));
    countRef() = std::uint16_t(w.size());
    return DeleteResult::Deleted;
}

std::uint16_t& SpecialParamsEditor::logWord(int log) {
    TSpezPrmRV57& r = rv();
    std::uint16_t* words[] = {&r.KodBeginEndLog1, &r.KodBeginEndLog2, &r.KodBeginEndLog3, &r.KodBeginEndLog4,
                              &r.KodBeginEndLog5};
    return *words[log - 1];
}

std::uint16_t SpecialParamsEditor::logCode(int log) const {
    return validLog(log) ? const_cast<SpecialParamsEditor*>(this)->logWord(log) : 0;
}

void SpecialParamsEditor::setStartBit(int bit, bool on) {
    if (validBit(bit) && !wordDamaged(QStringLiteral("KodPuskStop"))) rv().KodPuskStop = withBit(rv().KodPuskStop, bit, on);
}

void SpecialParamsEditor::setLogPresent(int log, bool on) {
    // Taking a log away clears its word too.
    if (!validLog(log) || logMaskLocked() || logLocked(log)) return;
    TSpezPrmRV57& r = rv();
    r.MaskLogN = withBit(r.MaskLogN, log - 1, on);
    r.numLogFile = std::uint16_t(std::popcount(r.MaskLogN));
    // A log taken away has its controls cleared, and so its code.
    if (!on) logWord(log) = 0;
}

void SpecialParamsEditor::setLogBit(int log, int bit, bool on) {
    if (validLog(log) && validBit(bit) && !logLocked(log)) logWord(log) = withBit(logWord(log), bit, on);
}

void SpecialParamsEditor::setLogInformational(int log, bool informational) { setLogBit(log, 15, informational); }

bool SpecialParamsEditor::changed() const {
    return (u07() ? u07_.changed() : rv57_.changed()) || differsFromFileSet();
}

bool SpecialParamsEditor::changedBeyondIni() const {
    return u07() ? differsBeyondIni(u07_.record(), u07_.backup(), kSpezU07Rows)
                 : differsBeyondIni(rv57_.record(), rv57_.backup(), kRV57IniKeys);
}

void SpecialParamsEditor::cancel() {
    if (u07()) u07_.restore();
    else rv57_.restore();
    setRows_.clear();
}

void SpecialParamsEditor::takeBackup() {
    // The words just written hold the window's values now.
    if (u07())
        for (const SpezU07Row& r : kSpezU07Rows)
            if (wordChanged(r.iniKey)) fileDiffers_.remove(QLatin1String(r.iniKey).toString().toCaseFolded());
    setRows_.clear();
    nameFileDifferences();
    if (u07()) u07_.take();
    else rv57_.take();
}

bool SpecialParamsEditor::saveEco() {
    const TProjectNastr& n = model().ProjectNastr;
    const auto& sv = specialParamsServices();
    if (sv.writeEco && !sv.writeEco(n.YesPoliLang != 0)) return false;
    if (n.YesBaseID && sv.saveBaseID) sv.saveBaseID(n.IndexProj);
    ecoPending_ = false;
    if (u07()) ecoWords_ = u07_.record();
    return true;
}

bool SpecialParamsEditor::wordChanged(const char* key) const {
    const QLatin1String k(key);
    if (u07()) {
        for (const SpezU07Row& r : kSpezU07Rows)
            if (k == QLatin1String(r.iniKey)) {
                const QString folded = QString(k).toCaseFolded();
                return u07_.record().*r.field != u07_.backup().*r.field ||
                       (setRows_.contains(folded) && fileDiffers_.contains(folded));
            }
        return false;
    }
    for (const RV57IniKey& r : kRV57IniKeys)
        if (k == QLatin1String(r.key)) return rv57_.record().*r.field != rv57_.backup().*r.field;
    return false;
}

bool SpecialParamsEditor::writeChangedWords() const {
    return WriteSpezPrmIni(QString(), [this](const char* key) { return wordChanged(key); });
}

bool SpecialParamsEditor::apply() {
    // Rows and the work list are held by no INI key: Apply writes them into
    // the ECO file, or takes nothing and stays pending, so a greyed Apply
    // always means the files hold what the window shows.
    const bool rows = changedBeyondIni();
    if (rows && !saveEco()) return false;
    if (!writeChangedWords()) return false;
    takeBackup();
    applied_ = true;
    if (!rows) ecoPending_ = true;
    return true;
}

bool SpecialParamsEditor::wordsPending() const {
    if (u07()) {
        for (const SpezU07Row& r : kSpezU07Rows)
            if (wordChanged(r.iniKey)) return true;
        return false;
    }
    for (const RV57IniKey& r : kRV57IniKeys)
        if (wordChanged(r.key)) return true;
    return false;
}

bool SpecialParamsEditor::ecoWanted() const {
    // The console-07 words are attributes of the schematic too; the other
    // types' words are the settings file's alone.
    return ecoPending_ || changedBeyondIni() || (u07() && wordsPending() && !ecoHoldsWords());
}

bool SpecialParamsEditor::ecoHoldsWords() const {
    if (!ecoWords_) return false;
    for (const SpezU07Row& r : kSpezU07Rows)
        if (u07_.record().*r.field != (*ecoWords_).*r.field) return false;
    return true;
}

bool SpecialParamsEditor::ecoWritable() { return !model().TblParam.empty() && !ParamTableStale(); }

namespace {
const QString kChangedLead = QStringLiteral(u"В данные внесены изменения!");
const QString kWordsSaved = QStringLiteral(u"специальные параметры (секция [SpezPrm] файла настроек проекта)");
// Why the ECO file cannot be written now: no table, or one of an earlier
// build (the last one failed), which would put the edits on other parameters.
QString noEcoText() {
    return ParamTableStale()
               ? QStringLiteral(u"В данные внесены изменения, но ECO файл не записать: последняя сборка проекта не "
                                u"удалась, и таблица параметров — от другой сборки.")
               : QStringLiteral(u"В данные внесены изменения, но ECO файл не записать: проект не собран "
                                u"(нет таблицы параметров).");
}
}  // namespace

QString SpecialParamsEditor::closeQuestionText() const {
    const bool words = wordsPending(), eco = ecoWanted();
    if (eco && !ecoWritable()) {
        if (words)
            return noEcoText() + QStringLiteral(u"\nСохранить ") + kWordsSaved +
                   QStringLiteral(u"? Изменения, которые несет только ECO файл, не сохранятся.");
        return noEcoText() + QStringLiteral(u"\nЗакрыть окно без сохранения изменений?");
    }
    if (eco && words) return kChangedLead + QStringLiteral(u"Сохранить ECO файл и ") + kWordsSaved + QLatin1Char('?');
    if (words) return kChangedLead + QStringLiteral(u"Сохранить ") + kWordsSaved + QLatin1Char('?');
    return kChangedLead + QStringLiteral(u"Сохранить ECO файл?");
}

bool SpecialParamsEditor::closeOnlyDrops() const { return ecoWanted() && !ecoWritable() && !wordsPending(); }

bool SpecialParamsEditor::closeAnswered(int answer) {
    if (answer == id::Cancel) return false;
    if (answer != id::Yes) {
        // What no file holds goes: the next opening shows what the files hold.
        cancel();
        return true;
    }
    // "Да" saves what the question named, and only that.
    const bool words = wordsPending(), eco = ecoWanted() && ecoWritable();
    if (eco && !saveEco()) return false;
    if (words && !writeChangedWords()) return false;
    if (eco || words) takeBackup();
    // What only the ECO file could carry goes, as the question said.
    if (!ecoWritable()) cancel();
    return true;
}

}  // namespace movra
