// The special-parameter block and the console software's data area of a
// console image (declared in spo_data.h).
#include "consoleimage/spo_data.h"

#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// The area outgrew the size its caller allows: this ends the whole area,
// not only the entry being written.
struct AreaFull {};

// Zero bytes up to a multiple of 4 counted from the start of the area.
void alignFrom(PultStream& b) { AlignStream4(b); }

// Six bytes: the 32-bit ID, then the group byte and the index-in-group byte. Every section below
// repeats this reference form.
void writeRef(PultStream& b, const TPrmRefSPO& r) {
    b.u32(std::uint32_t(r.ID), "ID");
    b.u8(r.Gr, "Gr");
    b.u8(r.InGr, "InGr");
}

// Writes 47 bytes in field order: five 32-bit text references, seven 16-bit words, three flag
// bytes as 0 or 1, a 16-bit IndWind and two 32-bit colours.
void writeWindow(PultStream& b, const TTroublShutWind& w) {
    b.u32(w.NameWind, "NameWind");
    b.u32(w.NameHelp, "NameHelp");
    b.u32(w.NameKnYes, "NameKnYes");
    b.u32(w.NameKnNot, "NameKnNot");
    b.u32(w.NameKnESC, "NameKnESC");
    b.u16(w.NomWindYes, "NomWindYes");
    b.u16(w.NomWindNot, "NomWindNot");
    b.u16(w.countCharNameWind, "countCharNameWind");
    b.u16(w.countCharHelp, "countCharHelp");
    b.u16(w.countCharNameKnYes, "countCharNameKnYes");
    b.u16(w.countCharNameKnNot, "countCharNameKnNot");
    b.u16(w.countCharNameKnESC, "countCharNameKnESC");
    b.u8(w.WindEnd ? 1 : 0, "WindEnd");
    b.u8(w.YesKnESC ? 1 : 0, "YesKnESC");
    b.u8(w.YesNorm ? 1 : 0, "YesNorm");
    b.u16(w.IndWind, "IndWind");
    b.u32(w.ColorBrush, "ColorBrush");
    b.u32(w.ColorFont, "ColorFont");
}

// One entry of a guarded section. It is written into a buffer of its own;
// when it fails, its index is shown and what was written of it is padded with
// zero bytes to the entry's full size, so the entries after it keep their
// places.
template <class Write>
void guardedEntry(PultStream& area, std::size_t index, qsizetype size, Write write) {
    // Only ConsoleImageError is caught here. A failing entry keeps what it wrote before the throw,
    // and one that wrote more than `size` is not cut back.
    PultStream e;
    try {
        write(e);
    } catch (const ConsoleImageError&) {
        dialogs().showMessage(QString::number(index));
        if (e.pos() < size) e.fill(int(size - e.pos()), 0);
    }
    area.raw(e.bytes());
}

}  // namespace

// Example: position 4232 with target 2 gives 4232 / 4 = 1058.
std::uint32_t spoPointer(qsizetype pos, int target) { return std::uint32_t(Round(double(pos) / (2.0 * target))); }

// The label, then the value in decimal, then in parentheses its hex form from IntToHex with at
// least four digits.
QString spoLogLine(const QString& label, std::uint64_t value) {
    return label + QString::number(value) + QStringLiteral("(0x") + IntToHex(value, 4) + QLatin1Char(')');
}

// Builds the block in a buffer of its own and copies it to `pos` only when the work-address list
// holds CountWork entries. Otherwise it returns false and leaves both the image and `count`
// untouched. `count` is the number of 16-bit words before alignment.
bool WriteSpezPrm(PultStream& s, qsizetype pos, int /*target*/, int& count) {
    const ProjectModel& m = model();
    const int indexProj = m.ProjectNastr.IndexProj;
    PultStream b;
    int c = 0;
    // Writes the first k addresses; a list shorter than k writes nothing and fails the block.
    const auto work = [&](std::uint16_t k, const std::vector<std::uint16_t>& list) {
        if (list.size() < k) return false;
        for (int i = 0; i < k; ++i) b.u16(list[i], "ADR_WORK");
        return true;
    };
    // Projects 5 and 6 use the fifteen-word form and every other project uses the seventeen-word
    // one. Example: the seventeen-word form with CountWork 2 makes 19 words, which is 38 bytes
    // padded to 40, and count is 19.
    if (indexProj == 5 || indexProj == 6) {
        const TSpezPrmU07& u = m.SpezPrmU07;
        c = 15 + u.CountWork;
        for (std::uint16_t w : {u.RECORDTYPELIST, u.EVENTGROUPLIST, u.EVENTCOLORLIST, u.EDITSOURCELIST,
                                u.EVENTCAUSELIST, u.STATUSZURO, u.VSDFULLCURRENT, u.VSDACTIVECURRENT,
                                u.OUTPUTFREQUENCY, u.MOTORCURRENTU, u.MOTORCURRENTV, u.MOTORCURRENTW, u.OUTPUTVOLTAGE,
                                u.DCLINKVOLTAGE, u.TRANSFORMERRATIO})
            b.u16(w, "SpezPrm");
        if (!work(u.CountWork, u.ADR_WORK)) return false;
    } else {
        const TSpezPrmRV57& r = m.SpezPrmRV57;
        c = 17 + r.CountWork;
        for (std::uint16_t w : {r.ADR_STAT1, r.ADR_STAT2, r.ADR_PassUser, r.ADR_EPassUser, r.ADR_PassTexn,
                                r.ADR_EPassTexn, r.ADR_PassMaster, r.ADR_EPassMaster, r.ADR_Multilang, r.ADR_ErrorTek,
                                r.ADR_ErrorFict, r.NabParam, r.SaveNab1, r.SaveNab2, r.RecovNab1, r.RecovNab2,
                                r.ADR_STATLOG})
            b.u16(w, "SpezPrm");
        if (!work(r.CountWork, r.ADR_WORK)) return false;
    }
    count = c;
    // Padding is counted from the block's start, so it lands on a multiple of four in the image
    // only when pos is one.
    AlignStream4(b);
    copyInto(s, pos, b.bytes());
    return true;
}

// summary.YesDataArea and PntAdrPrmVelmar are set, and log lines are added, before anything can
// fail, so they stay set when the area is abandoned. The image itself changes only at the final
// copy.
bool WriteSPODataArea(PultStream& s, qsizetype S, int target, qsizetype limit, TSpoBlockHead& summary,
                      QStringList& log) {
    const TPrmSPOZURO07& r = PrmSPOZur07();
    const TProjectNastr& nastr = model().ProjectNastr;
    const int nameWidth = nastr.LengthName;
    const bool unicode = nastr.YesUnicod != 0;

    summary.YesDataArea = 1;
    summary.PntAdrPrmVelmar = spoPointer(S, target);
    log << QStringLiteral(u">-------Область данных для СПО  ")
        << spoLogLine(QStringLiteral("PntAdrPrmVelmar:  "), summary.PntAdrPrmVelmar);

    try {
        // Positions in the buffer count from S; the head is filled in place.
        PultStream b;
        // The 136-byte head is reserved as zeros and then filled by offset. It holds 32-bit sizes
        // and pointers, single count bytes followed directly by their pointers (18/19, 23/24,
        // 28/29, 33/34, 38/39, 43/44), and the two 24-byte protocol settings at 49 and 77, so most
        // head fields are unaligned.
        b.fill(136, 0);
        // `limit` is compared with the bytes counted from S. AreaFull is caught at the end and
        // abandons the whole area.
        const auto checkLimit = [&] {
            if (b.pos() > limit) throw AreaFull{};
        };
        const auto logValue = [&](const char* label, std::uint64_t v) {
            log << spoLogLine(QString::fromLatin1(label) + QStringLiteral(":  "), v);
        };
        // The section starting now: its pointer into the head, then the log
        // lines of its count and pointer.
        const auto section = [&](qsizetype at, const char* countLabel, std::uint64_t countValue, const char* label) {
            // S + b.pos() is the section's position in the image. Example: S 4096, with only the
            // 136-byte head written so far, and target 2 gives (4096 + 136) / 4 = 1058.
            const std::uint32_t p = spoPointer(S + b.pos(), target);
            b.put32(at, p);
            if (countLabel) logValue(countLabel, countValue);
            logValue(label, p);
        };
        const auto endSection = [&] {
            // Aligning at each section end makes the next section start on a multiple of four from
            // S, since the 136-byte head already is one.
            alignFrom(b);
            checkLimit();
        };

        b.put32(0, r.SizeDataSPO);
        const std::size_t langs = langTables().ListLang.size();
        // The head keeps the language count in 16 bits.
        if (langs > 0xFFFF)
            throw ConsoleImageError(QStringLiteral(u"Значение %1 не помещается в поле CountLangSPO").arg(langs));
        b.put16(4, std::uint16_t(langs));
        b.put16(6, r.ReservSPO);
        b.put16(8, r.CountDopSpPrm);
        // Set here from the record, then overwritten by the route count when section 13 is
        // written.
        b.put32(124, r.CountEventU);

        // 1: the special parameters
        section(10, "CountDopSpPrm", r.CountDopSpPrm, "PDopSpPrm");
        // A list shorter than its count fails the whole area instead of writing fewer entries, and
        // every section below checks the same way.
        if (r.DopSpPrm.size() < r.CountDopSpPrm) throw ConsoleImageError(QStringLiteral("DopSpPrm"));
        for (int i = 0; i < r.CountDopSpPrm; ++i) {
            // Each entry is the fixed-width name (nameWidth bytes, or twice that in Unicode)
            // followed by the six-byte reference.
            WriteFixText(b, r.DopSpPrm[i].Name, nameWidth, unicode);
            writeRef(b, r.DopSpPrm[i]);
        }
        endSection();
        b.put32(14, r.MaskBoolVar);
        logValue("MaskBoolVar", r.MaskBoolVar);

        const auto grafSection = [&](qsizetype countAt, const char* countLabel, std::uint8_t n,
                                     const std::vector<TPrmGraf>& list, const char* label) {
            // The count byte sits at countAt with the 32-bit pointer right after it. Each entry is
            // a reference plus a 16-bit Index, 8 bytes in all.
            b.bytes()[countAt] = char(n);
            section(countAt + 1, countLabel, n, label);
            if (list.size() < n) throw ConsoleImageError(QString::fromLatin1(label));
            for (int i = 0; i < n; ++i) {
                writeRef(b, list[i]);
                b.u16(list[i].Index, "Index");
            }
            endSection();
        };
        // 2, 3: the graph parameters of the alarm and start journals
        grafSection(18, "Count_ParLEv", r.Count_ParLEv, r.MasParLEv, "PMasParLEv");
        grafSection(23, "Count_ParPEv", r.Count_ParPEv, r.MasParPEv, "PMasParPEv");

        // 4: the filter numbers
        b.bytes()[28] = char(r.CountFiltr);
        section(29, "CountFiltr", r.CountFiltr, "PCheckBoxFiltr");
        if (r.CheckBoxFiltr.size() < r.CountFiltr) throw ConsoleImageError(QStringLiteral("CheckBoxFiltr"));
        for (int i = 0; i < r.CountFiltr; ++i) b.u16(r.CheckBoxFiltr[i], "CheckBoxFiltr");
        endSection();

        // 5: the recorder pairs
        b.bytes()[33] = char(r.CountParPlotter);
        section(34, "CountParPlotter", r.CountParPlotter, "PmasParPlotter");
        if (r.masParPlotter.size() < r.CountParPlotter) throw ConsoleImageError(QStringLiteral("masParPlotter"));
        for (int i = 0; i < r.CountParPlotter; ++i) {
            writeRef(b, r.masParPlotter[i].Prm);
            writeRef(b, r.masParPlotter[i].Ust);
        }
        endSection();

        // 6: the U/f points
        grafSection(38, "countPrmUF", r.countPrmUF, r.MassPrmUF, "PMassPrmUF");

        // 7: the status words
        b.bytes()[43] = char(r.CountPrmStatus);
        section(44, "CountPrmStatus", r.CountPrmStatus, "PMassPrmStatus");
        if (r.MassPrmStatus.size() < r.CountPrmStatus) throw ConsoleImageError(QStringLiteral("MassPrmStatus"));
        for (int i = 0; i < r.CountPrmStatus; ++i) {
            const TPrmStatus& st = r.MassPrmStatus[i];
            writeRef(b, st);
            b.u32(std::uint32_t(st.CountRash), "CountRash");
            // CountRash is written before it is checked, and a negative count or short CombByte or
            // IndexBit lists fail the area. An entry with CountRash 3 takes 6 + 4 + 3 × 4 = 22
            // bytes.
            if (st.CountRash < 0 || st.CombByte.size() < std::size_t(st.CountRash) ||
                st.IndexBit.size() < std::size_t(st.CountRash))
                throw ConsoleImageError(QStringLiteral("CountRash"));
            for (int k = 0; k < st.CountRash; ++k) {
                b.u16(st.CombByte[k], "CombByte");
                b.u16(st.IndexBit[k], "IndexBit");
            }
        }
        endSection();

        // The protocol settings: four references of 6 bytes from `at`.
        const auto putSetup = [&](qsizetype at, const TProtSetupSPO& p) {
            // Four six-byte references, 24 bytes, patched straight into the head: 49 to 72 for
            // SCADA and 77 to 100 for TMC.
            for (int i = 0; i < 4; ++i) {
                b.put32(at + 6 * i, std::uint32_t(p[i].ID));
                b.bytes()[at + 6 * i + 4] = char(p[i].Gr);
                b.bytes()[at + 6 * i + 5] = char(p[i].InGr);
            }
        };
        // 8: the user SCADA protocol
        b.bytes()[48] = char(r.CountPrmPolzProtASU);
        // The pointer goes at 73, after the 24 settings bytes that follow the count at 48.
        section(73, "CountPrmPolzProtASU", r.CountPrmPolzProtASU, "PPolzProtASU");
        putSetup(49, r.ProtASU);
        if (r.PolzProtASU.size() < r.CountPrmPolzProtASU) throw ConsoleImageError(QStringLiteral("PolzProtASU"));
        for (int i = 0; i < r.CountPrmPolzProtASU; ++i) writeRef(b, r.PolzProtASU[i]);
        endSection();

        // 9: the user TMC protocol
        b.bytes()[101] = char(r.CountPrmPolzProtTMC);
        section(102, "CountPrmPolzProtTMC", r.CountPrmPolzProtTMC, "PPolzProtTMC");
        putSetup(77, r.ProtTMC);
        // Each entry is a source reference and a value reference, 12 bytes, so both lists must
        // hold the count.
        if (r.PolzProtTMC.Ist.size() < r.CountPrmPolzProtTMC || r.PolzProtTMC.Value.size() < r.CountPrmPolzProtTMC)
            throw ConsoleImageError(QStringLiteral("PolzProtTMC"));
        for (int i = 0; i < r.CountPrmPolzProtTMC; ++i) {
            writeRef(b, r.PolzProtTMC.Ist[i]);
            writeRef(b, r.PolzProtTMC.Value[i]);
        }
        endSection();

        // 10: the journal columns
        b.put16(106, r.Count_HeadTable);
        section(108, "Count_HeadTable", r.Count_HeadTable, "PHeadTable");
        if (r.HeadTableSPO.size() < r.Count_HeadTable) throw ConsoleImageError(QStringLiteral("HeadTableSPO"));
        // Each column takes 18 bytes: the reference, then three 32-bit words.
        for (int i = 0; i < r.Count_HeadTable; ++i) {
            const THeadTableSPO& h = r.HeadTableSPO[i];
            writeRef(b, h);
            b.u32(std::uint32_t(h.Index), "Index");
            b.u32(std::uint32_t(h.ColKind), "ColKind");
            b.u32(std::uint32_t(h.ColSubKind), "ColSubKind");
        }
        endSection();

        // 11: the events
        b.put32(112, r.CountTrend);
        section(116, "CountTrend", r.CountTrend, "PMassTrend");
        if (r.MassTrend.size() < r.CountTrend) throw ConsoleImageError(QStringLiteral("MassTrend"));
        for (std::uint32_t i = 0; i < r.CountTrend; ++i) {
            const TMassTrendSPO& e = r.MassTrend[i];
            // Each event is six 16-bit words, 12 bytes.
            for (std::uint16_t w : {e.ID, e.nGr, e.InGr, e.Typ, e.TypIndEvent, e.MaskFiltr}) b.u16(w, "MassTrend");
        }
        endSection();

        // 12: the attributes of every parameter, entry by entry
        section(120, nullptr, 0, "PMassAppend");
        // Matches the writer below: 4 + 4 + name + 4 + 2 + 2 + 2 + 2. Example: name width 16 in
        // Unicode gives 20 + 32 = 52.
        const qsizetype appendSize = 20 + qsizetype(nameWidth) * (unicode ? 2 : 1);
        for (std::size_t i = 0; i < r.MassAppend.size(); ++i) {
            const TPrmAppend& a = r.MassAppend[i];
            guardedEntry(b, i, appendSize, [&](PultStream& e) {
                e.u32(std::uint32_t(a.ID), "ID");
                e.u32(a.SHORTNAME, "SHORTNAME");
                WriteFixText(e, a.Name, nameWidth, unicode);
                e.u32(a.FLGPRM, "FLGPRM");
                e.u16(a.UNITRAZM, "UNITRAZM");
                e.s16(a.LOWLIM, "LOWLIM");
                e.s16(a.HIGHLIM, "HIGHLIM");
                e.s16(a.DEFAULTSET, "DEFAULTSET");
            });
            // Checked after each entry, so an oversized area stops at the first entry past the
            // limit, not at the section's end.
            checkLimit();
        }
        endSection();

        // 13: the troubleshooting routes, route by route; the count in the
        // image is the number of routes written, whatever the record held.
        b.put32(124, std::uint32_t(r.MassTroubl.size()));
        section(128, "CountEventU", r.MassTroubl.size(), "PMassTroubl");
        for (std::size_t i = 0; i < r.MassTroubl.size(); ++i) {
            const TTroublShutNarshr& route = r.MassTroubl[i];
            // The full size comes from contWind, so a route whose Wind list is too short still
            // fills its whole place once padded.
            const qsizetype size = kRouteHeadSize + qsizetype(kRouteWindowSize) * route.contWind;
            guardedEntry(b, i, size, [&](PultStream& e) {
                e.u16(route.AdrPrm, "AdrPrm");
                e.u16(route.index, "index");
                e.u8(route.YesMarsh ? 1 : 0, "YesMarsh");
                e.u16(route.contWind, "contWind");
                for (int k = 0; k < route.contWind; ++k) {
                    if (std::size_t(k) >= route.Wind.size())
                        throw ConsoleImageError(QStringLiteral(u"Окон маршрута меньше, чем contWind"));
                    writeWindow(e, route.Wind[k]);
                }
            });
            checkLimit();
        }
        endSection();

        // 14: the SCADA access lists, written whole whatever their counts say
        section(132, nullptr, 0, "PDefaultASU");
        const TDefaultASUSPO& asu = r.DefaultASUSPO;
        // Each count is followed by every element of its list, so the section's length follows the
        // list sizes, not the counts.
        b.u16(asu.CountTek, "CountTek");
        for (std::uint16_t w : asu.AdrPrmTek) b.u16(w, "AdrPrmTek");
        b.u16(asu.CountUst, "CountUst");
        for (std::uint16_t w : asu.AdrPrmUst) b.u16(w, "AdrPrmUst");
        endSection();

        // Copied only once every section has been written, so any failure leaves s as it was.
        copyInto(s, S, b.bytes());
        return true;
    } catch (const ConsoleImageError&) {
        return false;
    } catch (const AreaFull&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace movra
