#!/usr/bin/env python3
"""Independent reader of the console software's structures in a console image.

Written from the byte layouts of the console image, not from the program's
code, so the tests can read back what the program wrote and compare it with
values worked out by hand. Prints one JSON object.

  spo_decode.py spezprm FILE POS KIND WORDS
      The special-parameter block at byte POS: KIND "u07" (project types 5 and
      6) or "rv57" (the others), WORDS the word count the writer reported.
  spo_decode.py area FILE S TARGET NAMEWIDTH UNICODE NPARAMS
      The data area at byte S: TARGET 1 or 2, NAMEWIDTH the name width in
      characters, UNICODE 0/1 (2 bytes per character), NPARAMS the number of
      parameter entries of section 12 (it has no count field). The image is
      expected to end with the area: section 14 is read as the words up to
      the end of the file.

  spo_decode.py header FILE
      The 128-byte header of a single-language console image with the
      console software's blocks: every field, the tail at 107..123 and both
      checksums checked against the bytes.
  spo_decode.py block FILE B TARGET NAMEWIDTH UNICODE NLANG AREA NPARAMS
      The console-software block at byte B: NLANG acronyms (the
      single-language image carries no count of them), AREA "none", "spo"
      (the data area; its section 14 is read by its two counts) or "velmar"
      (the PC tool's area), NPARAMS as for "area".
  spo_decode.py batch LIST
      LIST is a JSON file holding a list of commands, each the list of the
      arguments of one of the commands here; prints the list of their
      results (one interpreter start for many images).
  spo_decode.py lang FILE TARGET UNICODE FORM NMESS
      The multilingual image with the console software's blocks: the
      150-byte header with its tail at 133..145, both checksums and
      ImageSize checked; in protocol 5 the 26-byte block summary at
      AdrPrmVelmar; every language section found as the console finds it
      (the first by Pnt1LngTxt, each next by SectSize), its header read in
      FORM "short" (eight block pointers, 20 reserved bytes after the
      entries), "full" (twelve pointers, the route-window pointer after the
      entries) or "trailing" (eight pointers, the four table pointers and
      the route-window pointer after the entries). NMESS is the number of
      console messages (the image stores no count of the message entries).

Every check that fails (a pointer that does not match the section's place, a
padding byte that is not zero, the file ending early) goes into "errors".
Later structures of the console-software block can be added as further
commands in the same style.
"""
import json
import struct
import sys

U07_NAMES = [
    "RecordTypeList", "EventGroupList", "EventColorList", "EditSourceList", "EventCauseList", "StatusZuro",
    "VsdFullCurrent", "VsdActiveCurrent", "OutputFrequency", "MotorCurrentU", "MotorCurrentV", "MotorCurrentW",
    "OutputVoltage", "DcLinkVoltage", "TransformerRatio",
]
RV57_NAMES = [
    "ADR_STAT1", "ADR_STAT2", "ADR_PASSUSER", "ADR_EPASSUSER", "ADR_PASSTEXN", "ADR_EPASSTEXN", "ADR_PASSMASTER",
    "ADR_EPASSMASTER", "ADR_MULTILANG", "ADR_ERRORTEK", "ADR_ERRORFICT", "NABPARAM", "SAVENAB1", "SAVENAB2",
    "RECOVNAB1", "RECOVNAB2", "ADR_STATLOG",
]

# The head of the data area: (offset, struct format, name).
HEAD = [
    (0, "<I", "SizeDataSPO"), (4, "<H", "CountLangSPO"), (6, "<H", "ReservSPO"), (8, "<H", "CountDopSpPrm"),
    (10, "<I", "PDopSpPrm"), (14, "<I", "MaskBoolVar"), (18, "<B", "Count_ParLEv"), (19, "<I", "PMasParLEv"),
    (23, "<B", "Count_ParPEv"), (24, "<I", "PMasParPEv"), (28, "<B", "CountFiltr"), (29, "<I", "PCheckBoxFiltr"),
    (33, "<B", "CountParPlotter"), (34, "<I", "PmasParPlotter"), (38, "<B", "countPrmUF"), (39, "<I", "PMassPrmUF"),
    (43, "<B", "CountPrmStatus"), (44, "<I", "PMassPrmStatus"), (48, "<B", "CountPrmPolzProtASU"),
    (73, "<I", "PPolzProtASU"), (101, "<B", "CountPrmPolzProtTMC"), (102, "<I", "PPolzProtTMC"),
    (106, "<H", "Count_HeadTable"), (108, "<I", "PHeadTable"), (112, "<I", "CountTrend"), (116, "<I", "PMassTrend"),
    (120, "<I", "PMassAppend"), (124, "<I", "CountEventU"), (128, "<I", "PMassTroubl"), (132, "<I", "PDefaultASU"),
]
PROT_NAMES = ["PrmAdr", "PrmSpeed", "PrmStopByte", "PrmEdIzm"]
WINDOW = struct.Struct("<5I7H3BH2I")
WINDOW_FIELDS = [
    "NameWind", "NameHelp", "NameKnYes", "NameKnNot", "NameKnESC", "NomWindYes", "NomWindNot", "countCharNameWind",
    "countCharHelp", "countCharNameKnYes", "countCharNameKnNot", "countCharNameKnESC", "WindEnd", "YesKnESC",
    "YesNorm", "IndWind", "ColorBrush", "ColorFont",
]
assert WINDOW.size == 47


class Reader:
    def __init__(self, data, pos):
        self.data = data
        self.pos = pos

    def take(self, fmt):
        s = struct.Struct(fmt)
        if self.pos + s.size > len(self.data):
            raise EOFError("image ends at %d, %d bytes wanted at %d" % (len(self.data), s.size, self.pos))
        v = s.unpack_from(self.data, self.pos)
        self.pos += s.size
        return v if len(v) > 1 else v[0]

    def raw(self, n):
        if self.pos + n > len(self.data):
            raise EOFError("image ends at %d, %d bytes wanted at %d" % (len(self.data), n, self.pos))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b


def text(b, unicode):
    if unicode:
        chars = struct.unpack("<%dH" % (len(b) // 2), b)
        return "".join(chr(c) for c in chars).split("\0")[0]
    return b.decode("cp1251").split("\0")[0]


def ref(r):
    i, g, n = r.take("<IBB")
    return {"ID": i, "Gr": g, "InGr": n}


def spezprm(data, pos, kind, words):
    names = U07_NAMES if kind == "u07" else RV57_NAMES
    r = Reader(data, pos)
    out = {"errors": []}
    vals = [r.take("<H") for _ in range(words)]
    out["fields"] = dict(zip(names, vals))
    out["work"] = vals[len(names):]
    pad = (-(2 * words)) % 4
    out["padding"] = list(r.raw(pad)) if r.pos + pad <= len(data) else None
    if out["padding"] and any(out["padding"]):
        out["errors"].append("padding not zero")
    out["end"] = r.pos
    return out


def pointer(pos, target):
    return round(pos / (2 * target))  # halves to even, as the image's offsets


def area(data, S, target, width, unicode, nparams, asu_by_counts=False):
    out = {"errors": [], "sections": {}}
    head = {}
    for off, fmt, name in HEAD:
        head[name] = struct.unpack_from(fmt, data, S + off)[0]
    for base, key in ((49, "ProtASU"), (77, "ProtTMC")):
        head[key] = []
        for k in range(4):
            i, g, n = struct.unpack_from("<IBB", data, S + base + 6 * k)
            head[key].append({"name": PROT_NAMES[k], "ID": i, "Gr": g, "InGr": n})
    out["head"] = head
    r = Reader(data, S + 136)
    namebytes = width * (2 if unicode else 1)
    starts = {}

    def begin(pname):
        starts[pname] = r.pos - S
        if head[pname] != pointer(r.pos, target):
            out["errors"].append("%s is %d, section starts at byte %d (pointer %d)" %
                                 (pname, head[pname], r.pos, pointer(r.pos, target)))

    def align():
        while (r.pos - S) % 4:
            if r.take("<B") != 0:
                out["errors"].append("padding byte not zero at %d" % (r.pos - 1))

    sec = out["sections"]
    try:
        begin("PDopSpPrm")
        sec["DopSpPrm"] = []
        for _ in range(head["CountDopSpPrm"]):
            name = text(r.raw(namebytes), unicode)
            e = ref(r)
            e["Name"] = name
            sec["DopSpPrm"].append(e)
        align()
        for pname, cname, key in (("PMasParLEv", "Count_ParLEv", "MasParLEv"),
                                  ("PMasParPEv", "Count_ParPEv", "MasParPEv")):
            begin(pname)
            sec[key] = []
            for _ in range(head[cname]):
                e = ref(r)
                e["Column"] = r.take("<H")
                sec[key].append(e)
            align()
        begin("PCheckBoxFiltr")
        sec["CheckBoxFiltr"] = [r.take("<H") for _ in range(head["CountFiltr"])]
        align()
        begin("PmasParPlotter")
        sec["masParPlotter"] = [{"Prm": ref(r), "Ust": ref(r)} for _ in range(head["CountParPlotter"])]
        align()
        begin("PMassPrmUF")
        sec["MassPrmUF"] = []
        for _ in range(head["countPrmUF"]):
            e = ref(r)
            e["Param"] = r.take("<H")
            sec["MassPrmUF"].append(e)
        align()
        begin("PMassPrmStatus")
        sec["MassPrmStatus"] = []
        for _ in range(head["CountPrmStatus"]):
            e = ref(r)
            e["CountRash"] = r.take("<I")
            e["States"] = [list(r.take("<HH")) for _ in range(e["CountRash"])]
            sec["MassPrmStatus"].append(e)
        align()
        begin("PPolzProtASU")
        sec["PolzProtASU"] = [ref(r) for _ in range(head["CountPrmPolzProtASU"])]
        align()
        begin("PPolzProtTMC")
        sec["PolzProtTMC"] = [{"Ist": ref(r), "Value": ref(r)} for _ in range(head["CountPrmPolzProtTMC"])]
        align()
        begin("PHeadTable")
        sec["HeadTable"] = []
        for _ in range(head["Count_HeadTable"]):
            e = ref(r)
            e["Index"], e["ColKind"], e["ColSubKind"] = r.take("<III")
            sec["HeadTable"].append(e)
        align()
        begin("PMassTrend")
        names = ["ID", "nGr", "InGr", "Typ", "TypIndEvent", "MaskFiltr"]
        sec["MassTrend"] = [dict(zip(names, r.take("<6H"))) for _ in range(head["CountTrend"])]
        align()
        begin("PMassAppend")
        sec["MassAppend"] = []
        for _ in range(nparams):
            e = {}
            e["ID"], e["SHORTNAME"] = r.take("<II")
            e["Name"] = text(r.raw(namebytes), unicode)
            e["FLGPRM"], e["UNITRAZM"], e["LOWLIM"], e["HIGHLIM"], e["DEFAULTSET"] = r.take("<IHhhh")
            sec["MassAppend"].append(e)
        align()
        begin("PMassTroubl")
        sec["MassTroubl"] = []
        for _ in range(head["CountEventU"]):
            e = {}
            e["AdrPrm"], e["index"], e["YesMarsh"], e["contWind"] = r.take("<HHBH")
            e["Wind"] = [dict(zip(WINDOW_FIELDS, r.take(WINDOW.format))) for _ in range(e["contWind"])]
            sec["MassTroubl"].append(e)
        align()
        begin("PDefaultASU")
        if asu_by_counts:
            tek = [r.take("<H") for _ in range(r.take("<H"))]
            ust = [r.take("<H") for _ in range(r.take("<H"))]
            sec["DefaultASU"] = [len(tek)] + tek + [len(ust)] + ust
            align()
            raise StopIteration
        # The two lists are written whole whatever their counts say, so the
        # section is given as its words up to the end of the file (the tests
        # end the image with the area).
        rest = len(data) - r.pos
        sec["DefaultASU"] = [r.take("<H") for _ in range(rest // 2)]
        r.raw(rest % 2)
    except StopIteration:
        pass
    except EOFError as e:
        out["errors"].append(str(e))
    out["starts"] = starts
    out["end"] = r.pos
    return out


def crc16(b):
    crc = 0xFFFF
    for x in b:
        crc ^= x
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


# The header of the single-language image: (offset, format, name).
HEADER = [
    (0, "<I", "CrcData"), (4, "<I", "Sign"), (8, "<H", "ImageSize"), (10, "<H", "MenuStart"), (12, "<H", "PrmStart"),
    (14, "<H", "QuantityMenu"), (16, "<H", "QuantityPrm"), (82, "<I", "DeviceType"), (98, "<H", "QuantityUst"),
    (100, "<H", "JrnStart"), (102, "<H", "QuantityJrn"), (104, "<H", "QuantityFildJrn"), (106, "<B", "Flag"),
    (112, "<H", "NomProtocol"), (114, "<I", "SpecialPrm"), (118, "<H", "QuantitySpecialPrm"),
    (120, "<I", "AdrPrmVelmar"), (124, "<I", "CrcHeader"),
]


def header(data):
    out = {"errors": []}
    for off, fmt, name in HEADER:
        out[name] = struct.unpack_from(fmt, data, off)[0]
    out["VendorName"] = data[18:50].split(b"\0")[0].decode("cp1251")
    out["DeviceName"] = data[50:82].split(b"\0")[0].decode("cp1251")
    out["fill86"] = list(data[86:98])
    out["fill107"] = list(data[107:112])
    if out["ImageSize"] * 2 != len(data):
        out["errors"].append("ImageSize %d words, file %d bytes" % (out["ImageSize"], len(data)))
    if out["CrcData"] != crc16(data[128:]):
        out["errors"].append("CrcData does not match the body")
    if out["CrcHeader"] != crc16(data[:124]):
        out["errors"].append("CrcHeader does not match bytes 0..123")
    return out


def velmar(data, pos):
    """The PC tool's area: 90 counted words unless its content needs more."""
    r = Reader(data, pos)
    out = {}
    names = ["Planned", "SwapDan", "CountLang", "numLogFile", "KodPuskStop", "KodBeginEndLog1", "countEditPrm",
             "countMonitorPrm"]
    out.update(zip(names, r.take("<8H")))
    counted = 8
    out["Edit"] = [r.take("<H") for _ in range(out["countEditPrm"])]
    out["Monitor"] = [r.take("<H") for _ in range(out["countMonitorPrm"])]
    counted += out["countEditPrm"] + out["countMonitorPrm"]
    out["Acronyms3"] = []
    for _ in range(out["CountLang"]):
        b = r.raw(4)
        out["Acronyms3"].append(b[:3].decode("cp1251"))
        if b[3] != 0:
            out.setdefault("errors", []).append("acronym not followed by a zero byte")
        counted += 2
    out["Log"] = list(r.take("<5H"))
    counted += 5
    if counted < 90:
        out["BaseRow"] = list(r.take("<16H"))
        counted += 16
    out["Iso"] = [r.raw(20).split(b"\0")[0].decode("cp1251") for _ in range(out["CountLang"])]
    counted += 10 * out["CountLang"]
    out["align"] = 0
    if (r.pos - pos) % 4:
        out["align"] = r.take("<H") + 1  # 1 when the alignment word is zero
    out["fill"] = [r.take("<H") for _ in range(max(0, 90 - counted))]
    out["counted"] = counted
    out["end"] = r.pos
    return out


def block(data, B, target, width, unicode, nlang, kind, nparams):
    out = {"errors": [], "pointers": {}}
    r = Reader(data, B)
    namebytes = width * (2 if unicode else 1)

    def image_align():
        while r.pos % 4:
            if r.take("<B") != 0:
                out["errors"].append("image padding not zero at %d" % (r.pos - 1))

    try:
        out["pointers"]["PBase"] = pointer(B, target)
        out["starts"] = {"PBase": B}
        bases = []
        for _ in range(15):
            e = {"Name": text(r.raw(namebytes), unicode)}
            e["Value"], e["AdrPrm"], e["n"], e["ID"], e["Gr"], e["Num"] = r.take("<HHHIBB")
            e["Table"] = [r.take("<H") for _ in range(e["n"])]
            bases.append(e)
        out["Bases"] = bases
        while (r.pos - B) % 4:
            if r.take("<B") != 0:
                out["errors"].append("base section padding not zero at %d" % (r.pos - 1))
        image_align()
        out["starts"]["PLangAcronym"] = r.pos
        out["pointers"]["PLangAcronym"] = pointer(r.pos, target)
        out["Acronyms"] = [r.raw(20).split(b"\0")[0].decode("cp1251") for _ in range(nlang)]
        image_align()
        out["starts"]["PntSectionTrend"] = r.pos
        out["pointers"]["PntSectionTrend"] = pointer(r.pos, target)
        t = {"EventGroupList": r.take("<H"), "Groups": []}
        for _ in range(r.take("<H")):
            g = {}
            g["PrmAdr"], n, g["Word3"] = r.take("<HHH")
            g["Events"] = []
            for _ in range(n):
                code, m = r.take("<HH")
                prms = [dict(zip(["Word", "Gr", "InGr", "Last"], r.take("<HBBI"))) for _ in range(m)]
                g["Events"].append({"Code": code, "Prm": prms})
            t["Groups"].append(g)
        out["Trend"] = t
        S = r.pos
        out["starts"]["Area"] = S
        if kind == "spo":
            a = area(data, S, target, width, unicode, nparams, asu_by_counts=True)
            out["errors"] += a["errors"]
            out["Area"] = a
            out["end"] = a["end"]
        elif kind == "velmar":
            v = velmar(data, S)
            out["errors"] += v.pop("errors", [])
            out["Area"] = v
            r.pos = v["end"]
            image_align()
            out["end"] = r.pos
        else:
            out["end"] = r.pos
    except EOFError as e:
        out["errors"].append(str(e))
    return out


# The header of the multilingual image: (offset, format, name).
LANG_HEADER = [
    (0, "<I", "CrcData"), (4, "<I", "Sign"), (8, "<I", "ImageSize"), (12, "<B", "MaxLengthName"),
    (13, "<B", "MaxLengthMess"), (14, "<B", "MaxLengthHelp"), (15, "<B", "MaxLengthEdIzm"), (16, "<I", "MenuStart"),
    (20, "<I", "PrmStart"), (24, "<H", "QuantityMenu"), (26, "<H", "QuantityPrm"), (92, "<I", "DeviceType"),
    (108, "<H", "QuantityUst"), (110, "<I", "JrnStart"), (114, "<H", "QuantityJrn"), (116, "<H", "QuantityFildJrn"),
    (118, "<I", "MessPultStart"), (122, "<H", "QuantityMessPult"), (124, "<I", "Pnt1LngTxt"),
    (128, "<I", "QuantityLng"), (132, "<B", "Flag"), (133, "<B", "ProjectType"), (134, "<H", "NomProtocol"),
    (136, "<I", "SpecialPrm"), (140, "<H", "QuantitySpecialPrm"), (142, "<I", "AdrPrmVelmar"),
    (146, "<I", "CrcHeader"),
]
SUMMARY = [
    (0, "<H", "CountSection"), (2, "<H", "CountBase"), (4, "<I", "PBase"), (8, "<H", "CountLang"),
    (10, "<I", "PLangAcronym"), (14, "<H", "YesSectionTrend"), (16, "<I", "PntSectionTrend"),
    (20, "<H", "YesDataArea"), (22, "<I", "PntAdrPrmVelmar"),
]
TEXT_POINTERS = ["PntTxtPrm", "PntTxtGrp", "PntTxtMGrp", "PntTxtTxt", "PntTxtEdIzm", "PntTxtHelp", "PntTxtJrn",
                 "PntTxtMessP"]
TABLE_POINTERS = ["PntTextColumnHead", "PntTextColumnSymName", "PntTextCheckBox", "PntTextSostStatus"]


def lang(data, target, unicode, form, nmess):
    out = {"errors": []}
    h = {}
    for off, fmt, name in LANG_HEADER:
        h[name] = struct.unpack_from(fmt, data, off)[0]
    out["header"] = h
    if h["ImageSize"] != round(len(data) / 2):
        out["errors"].append("ImageSize %d, file %d bytes" % (h["ImageSize"], len(data)))
    if h["CrcData"] != crc16(data[150:]):
        out["errors"].append("CrcData does not match the body")
    if h["CrcHeader"] != crc16(data[:146]):
        out["errors"].append("CrcHeader does not match bytes 0..145")
    unit = 2 * target
    cs = 2 if unicode else 1
    if h["NomProtocol"] == 5:
        at = h["AdrPrmVelmar"] * unit
        out["summaryAt"] = at
        out["summary"] = {name: struct.unpack_from(fmt, data, at + off)[0] for off, fmt, name in SUMMARY}
    sections = []
    pos = h["Pnt1LngTxt"] * unit
    try:
        for _ in range(h["QuantityLng"]):
            r = Reader(data, pos)
            sec = {"start": pos, "SectSize": r.take("<I")}
            for name, n in (("Name", 32), ("NameLocal", 32), ("Acronym", 8), ("CodPageAnsi", 16)):
                sec[name] = text(r.raw(n * cs), unicode)
            for name in TEXT_POINTERS:
                sec[name] = r.take("<I")
            if form == "full":
                for name in TABLE_POINTERS:
                    sec[name] = r.take("<I")
            sec["LengthPntHelpMass"], sec["Reserv"] = r.take("<HH")
            sec["PntHelpMass"] = [list(r.take("<IH")) for _ in range(sec["LengthPntHelpMass"])]
            sec["PntMessPultMass"] = [list(r.take("<IH")) for _ in range(nmess)]
            if form == "trailing":
                for name in TABLE_POINTERS:
                    sec[name] = r.take("<I")
            if form == "short":
                if any(r.raw(20)):
                    out["errors"].append("reserved header bytes not zero in section at %d" % pos)
            else:
                sec["PntTextNameEventUL"] = r.take("<I")
            sec["headerEnd"] = r.pos
            sections.append(sec)
            pos += sec["SectSize"] * unit
    except EOFError as e:
        out["errors"].append(str(e))
    out["sections"] = sections
    out["end"] = pos
    if pos != len(data):
        out["errors"].append("the last section ends at %d, the image at %d" % (pos, len(data)))
    return out


def main(argv):
    if argv[1] == "batch":
        out = [run(["", *cmd]) for cmd in json.load(open(argv[2]))]
    else:
        out = run(argv)
    json.dump(out, sys.stdout, ensure_ascii=False)


def run(argv):
    data = open(argv[2], "rb").read()
    if argv[1] == "spezprm":
        out = spezprm(data, int(argv[3]), argv[4], int(argv[5]))
    elif argv[1] == "area":
        out = area(data, int(argv[3]), int(argv[4]), int(argv[5]), argv[6] == "1", int(argv[7]))
    elif argv[1] == "header":
        out = header(data)
    elif argv[1] == "block":
        out = block(data, int(argv[3]), int(argv[4]), int(argv[5]), argv[6] == "1", int(argv[7]), argv[8],
                    int(argv[9]))
    elif argv[1] == "lang":
        out = lang(data, int(argv[3]), argv[4] == "1", argv[5], int(argv[6]))
    else:
        raise SystemExit("unknown command " + argv[1])
    return out


if __name__ == "__main__":
    main(sys.argv)
