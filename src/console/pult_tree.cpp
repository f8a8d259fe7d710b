#include "console/pult_tree.h"

#include <QHash>
#include <QPair>

#include <QStringList>

#include <algorithm>
#include <bitset>
#include <unordered_map>
#include <utility>

#include "compiler/groups_builder.h"
#include "core/build_stamp.h"
#include "core/close_checks.h"
#include "core/project_file.h"
#include "core/shell_services.h"
#include "eco/eco_file.h"
#include "lang/lang_tables.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

const QString kError = QStringLiteral(u"Ошибка");

void errorBox(const QString& text) { dialogs().messageBox(text, kError, mb::IconError); }

// The members of one key: the parameters of a group (key = group number) or
// the journal parameters of a journal (key = group + 100).
struct Member {
    QString number;  // two digits
    int index;       // position in TblParam
};
struct KeyMembers {
    std::vector<Member> members;
    std::bitset<256> numbers;  // the numbers in group taken so far
};

int paramKey(const TParam& p) {
    return int(p.IDGR) + (flgFormat(p.FLGPRM) == JournalParamFormat ? 100 : 0);
}

// Every key and its members in one pass over the parameter table. A number
// used twice in one key is a duplicate; the duplicates come back in the order
// of their keys' first appearance, then of the table.
struct Collected {
    std::unordered_map<int, KeyMembers> keys;
    std::vector<int> duplicates;
};

Collected collectKeys(const std::vector<TParam>& params) {
    Collected c;
    std::vector<std::pair<int, int>> dup;  // key order, parameter position
    std::unordered_map<int, int> order;
    c.keys.reserve(256);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const TParam& p = params[i];
        if (p.IDGR == NoGroup && p.IDPRM == NoNumber) continue;
        const int key = paramKey(p);
        const auto [o, added] = order.try_emplace(key, int(order.size()));
        KeyMembers& k = c.keys[key];
        if (flgFormat(p.FLGPRM) == 0) continue;  // second word of a 32-bit parameter
        if (k.numbers.test(p.IDPRM)) {
            dup.emplace_back(o->second, int(i));
            continue;
        }
        k.numbers.set(p.IDPRM);
        k.members.push_back({pultTwoDigits(p.IDPRM), int(i)});
    }
    for (auto& [key, k] : c.keys)
        std::stable_sort(k.members.begin(), k.members.end(),
                         [](const Member& a, const Member& b) { return a.number < b.number; });
    std::stable_sort(dup.begin(), dup.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& d : dup) c.duplicates.push_back(d.second);
    return c;
}

template <class Rec>
void addRecords(PultTreeNode& node, const std::vector<Rec>& records) {
    for (std::size_t r = 0; r < records.size(); ++r) {
        const Rec& rec = records[r];
        if (rec.Group != node.imageIndex) continue;
        PultTreeNode child;
        child.text = pultRecordText(rec.Num, rec.Name);
        child.stateIndex = JournalRecordState + int(r);
        child.imageIndex = -1;
        child.selectedIndex = rec.Flags;
        node.children.push_back(std::move(child));
    }
}

struct TreeBuilder {
    const ProjectModel& m;
    const Collected& keys;
    std::vector<std::vector<int>> childGroups;  // by parent position

    PultTreeNode groupNode(int g) {
        const TGroup& grp = m.TblGroup[std::size_t(g)];
        PultTreeNode node;
        node.text = pultGroupText(grp);
        node.stateIndex = -1;
        node.imageIndex = g;
        node.selectedIndex = grp.Flags;
        for (int c : childGroups[std::size_t(g)]) node.children.push_back(groupNode(c));
        if (node.children.empty()) fill(node, grp);
        return node;
    }

    // A childless group: a journal megagroup gets its records, a plain group
    // its parameters.
    void fill(PultTreeNode& node, const TGroup& grp) {
        if (grp.IsMenu) {
            if (flagsKind(grp.Flags) != pultkind::Journal) return;
            if (m.ProjectNastr.YesPoliLang) addRecords(node, m.TblJrnRecN);
            else addRecords(node, m.TblJrnRec);
            return;
        }
        const auto k = keys.keys.find(grp.Gr);
        if (k == keys.keys.end()) return;
        const QString key = pultTwoDigits(grp.Gr);
        for (const Member& mb : k->second.members) {
            PultTreeNode child;
            child.text = key + mb.number + QLatin1Char(' ') + m.TblParam[std::size_t(mb.index)].FullName;
            child.stateIndex = mb.number.toInt();
            child.imageIndex = -1;
            node.children.push_back(std::move(child));
        }
    }

    // The journal parameters under every record whose kind is "Группа журналов (JRN)".
    template <class Rec>
    void addJournalParams(PultTreeNode& node, const std::vector<Rec>& records) {
        for (PultTreeNode& c : node.children) addJournalParams(c, records);
        if (node.stateIndex < JournalRecordState || flagsKind(node.selectedIndex) != pultkind::JournalGroup) return;
        const std::size_t r = std::size_t(node.stateIndex - JournalRecordState);
        if (r >= records.size()) return;
        const int num = records[r].Num;
        const auto k = keys.keys.find(num + 100);
        if (k == keys.keys.end()) return;
        for (const Member& mb : k->second.members) {
            PultTreeNode child;
            child.text = pultTwoDigits(num) + mb.number + QLatin1Char(' ') + m.TblParam[std::size_t(mb.index)].FullName;
            child.stateIndex = mb.index;
            child.imageIndex = -1;
            node.children.push_back(std::move(child));
        }
    }
};

}  // namespace

const std::vector<QString>& pultKindCaptions() {
    static const std::vector<QString> captions = {
        QStringLiteral(u"Группа групп (MGRP)"),      QStringLiteral(u"Меню параметров привода"),
        QStringLiteral(u"Меню быстрого доступа"),    QStringLiteral(u"Журнал"),
        QStringLiteral(u"Группа журналов (JRN)"),    QStringLiteral(u"Журнальная запись (JRN_REC)"),
        QStringLiteral(u"Мастер настройки"),
    };
    return captions;
}

QString pultKindRefusal(int g, int flags) {
    const auto& groups = model().TblGroup;
    if (g < 0 || std::size_t(g) >= groups.size() || groups[std::size_t(g)].IsMenu) return QString();
    if (flagsKind(flags) == pultkind::Journal || !groupHoldsJournalRecords(g)) return QString();
    const auto& captions = pultKindCaptions();
    const int kind = flagsKind(flags);
    return QStringLiteral(u"Группа %1 содержит журнальные записи: ее вид всегда «%2», сборка и сохранение дерева "
                          u"ставят его заново. Вид «%3» не принят.")
        .arg(pultGroupText(groups[std::size_t(g)]), captions[std::size_t(pultkind::Journal)],
             std::size_t(kind) < captions.size() ? captions[std::size_t(kind)] : QString::number(kind));
}

QString pultTwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString pultGroupText(const TGroup& g) {
    return (g.IsMenu ? QStringLiteral("M") : QString()) + pultTwoDigits(g.Gr) + QLatin1Char(' ') + g.Name;
}

QString pultRecordText(int num, const QString& name) { return pultTwoDigits(num) + QLatin1Char(' ') + name; }

bool BuildPultTree(std::vector<PultTreeNode>& roots) {
    const ProjectModel& m = model();
    if (m.TblParam.empty()) {
        errorBox(QStringLiteral(u"Не создана система параметров!"));
        return false;
    }
    const Collected keys = collectKeys(m.TblParam);
    if (keys.keys.empty()) {
        errorBox(QStringLiteral(u"Не задана привязка параметров к группам!"));
        return false;
    }
    for (int i : keys.duplicates)
        errorBox(QStringLiteral(u"Дублирование номеров в группе для параметра ") + QString::number(i));
    if (!keys.duplicates.empty()) return false;

    TreeBuilder b{m, keys, std::vector<std::vector<int>>(m.TblGroup.size())};
    std::vector<int> top;
    for (std::size_t g = 0; g < m.TblGroup.size(); ++g) {
        const int parent = m.TblGroup[g].Parent;
        if (parent == -1) top.push_back(int(g));
        // A parent outside the table names no group: such a group is not shown.
        else if (parent >= 0 && std::size_t(parent) < m.TblGroup.size() && std::size_t(parent) != g)
            b.childGroups[std::size_t(parent)].push_back(int(g));
    }
    std::vector<PultTreeNode> built;
    built.reserve(top.size());
    for (int g : top) built.push_back(b.groupNode(g));
    for (PultTreeNode& n : built) {
        if (m.ProjectNastr.YesPoliLang) b.addJournalParams(n, m.TblJrnRecN);
        else b.addJournalParams(n, m.TblJrnRec);
    }
    roots = std::move(built);
    return true;
}

void SavePultTreeOrder(const std::vector<int>& groupPositions) {
    ProjectModel& m = model();
    std::int32_t num = 1;
    for (int g : groupPositions)
        if (g >= 0 && std::size_t(g) < m.TblGroup.size()) m.TblGroup[std::size_t(g)].Order = num++;
    SortGroups(m.TblGroup);
    QStringList problems;  // the build reports them; the save does not
    CheckGroupNames(m.TblGroup, problems);
    if (m.ProjectNastr.YesPoliLang) {
        LinkJrnRecNToGroups(m.TblJrnRecN, m.TblGroup);
        // The group texts of TblGroup are the source language's: they go into
        // the source language's record only. The first language may be
        // another one (English first), whose own texts stay as they are.
        // Another language's texts keep their own words, but follow their
        // group (by number and kind) to its new place, so that each
        // translation stands beside its group until the next build reads the
        // languages again; a text no group of the new order has stays where
        // it was.
        for (TListLang& lang : langTables().ListLang) {
            const std::size_t n = std::min({std::size_t(std::max(lang.CountGrp, 0)), lang.GrpUni.size(),
                                            m.TblGroup.size()});
            if (isSourceLanguage(lang)) {
                for (std::size_t b = 0; b < n; ++b) lang.GrpUni[b] = m.TblGroup[b];  // GroupToGroupUni
                continue;
            }
            QHash<QPair<int, int>, std::size_t> at;
            for (std::size_t k = 0; k < n; ++k) {
                const QPair<int, int> key{lang.GrpUni[k].Gr, lang.GrpUni[k].IsMenu ? 1 : 0};
                if (!at.contains(key)) at.insert(key, k);
            }
            const std::vector<TGroupUni> oldUni = lang.GrpUni;
            const std::vector<QString> oldName = lang.GrpNameSrc, oldHelp = lang.GrpHelpSrc;
            for (std::size_t b = 0; b < n; ++b) {
                const TGroup& g = m.TblGroup[b];
                const auto it = at.constFind(QPair<int, int>{g.Gr, g.IsMenu ? 1 : 0});
                if (it == at.constEnd()) continue;
                lang.GrpUni[b] = oldUni[*it];
                if (b < lang.GrpNameSrc.size()) lang.GrpNameSrc[b] = *it < oldName.size() ? oldName[*it] : g.Name;
                if (b < lang.GrpHelpSrc.size()) lang.GrpHelpSrc[b] = *it < oldHelp.size() ? oldHelp[*it] : g.Help;
            }
        }
    } else {
        LinkJrnRecToGroups(m.TblJrnRec, m.TblGroup);
    }
}

bool CopyGroupVerpo(int g) {
    ProjectModel& m = model();
    if (g < 0 || std::size_t(g) >= m.TblGroup.size()) return false;
    const TGroup& grp = m.TblGroup[std::size_t(g)];
    for (TParam& p : m.TblParam)
        if (p.IDGR == grp.Gr) p.VER = grp.VERPO;
    const std::size_t n = std::min(m.TblParam.size(), m.TblParamRes.size());
    for (std::size_t i = 0; i < n; ++i)
        if (m.TblParam[i].VER != m.TblParamRes[i].VER) return true;
    return false;
}

bool AskSavePultTreeChanges() {
    if (!PultTreeChanged()) return true;
    const int answer = askToSaveEdits(
        QStringLiteral(u"Дерево уставок было изменено. Хотите сохранить изменения в ECO-файле?"),
        QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion, paramRecovery());
    if (answer == id::Cancel) return false;
    if (answer != id::Yes) return true;
    // Nothing written (the file dialog cancelled, a refused value, a failed
    // write): the change stays marked and the window stays open.
    if (!CreateProjectEcoFile()) return false;
    // A console image the tree wrote holds no edit the ECO file lacks now.
    markTreeEditsSaved(projectFileState().ProjectPath);
    ProjectModel& m = model();
    const std::size_t n = std::min(m.TblParam.size(), m.TblParamRes.size());
    for (std::size_t i = 0; i < n; ++i)
        if (m.TblParamRes[i].VER != m.TblParam[i].VER) m.TblParamRes[i].VER = m.TblParam[i].VER;
    if (m.ProjectNastr.YesBaseID && shellServices().SaveBaseIDFile)
        shellServices().SaveBaseIDFile(m.ProjectNastr.IndexProj);
    PultTreeChanged() = false;
    return true;
}

PultTreeHooks& pultTreeHooks() {
    static PultTreeHooks h;
    return h;
}

HookList hookList(const PultTreeHooks& h) {
    return {
        requiredHook("makeImages", h.makeImages),
        requiredHook("imagePath", h.imagePath),
        requiredHook("writerRunning", h.writerRunning),
        requiredHook("startWrite", h.startWrite),
    };
}

}  // namespace movra
