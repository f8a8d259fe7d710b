/*
 * Test helpers for the language tests: makeParam, listParam and makeGroup build parameter,
 * list-parameter and group records. LangTest resets the project session before and after each
 * test, so shared tables never carry over between tests.
 */
#pragma once
// A small multilingual project for the language tests.
#include <gtest/gtest.h>

#include "core/project_session.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {


// Group and number are narrowed to 8 bits and the unit to 16 bits, so a larger value wraps: a
// group of 257 is stored as 1.
inline TParam makeParam(const QString& name, const QString& full, int group, int number, const QString& help = {},
                        int unit = 0) {
    TParam p;
    p.Name = name;
    p.FullName = full;
    p.IDGR = std::uint8_t(group);
    p.IDPRM = std::uint8_t(number);
    p.OFSHLP = help;
    p.UNITRAZM = std::uint16_t(unit);
    return p;
}

// Name doubles as the full name, and FLGPRM is set to 1. The list's key goes to TextNet and its
// values to Texts.
inline TParam listParam(const QString& name, const QString& net, std::vector<QString> texts, int group = 1,
                        int number = 0) {
    TParam p = makeParam(name, name, group, number);
    p.FLGPRM = 1;
    p.TextNet = net;
    p.Texts = std::move(texts);
    return p;
}

// kind lands in IsMenu and number in Parent, the group this one sits under.
inline TGroup makeGroup(const QString& name, int gr, int kind, int number, const QString& help = {}) {
    TGroup g;
    g.Name = name;
    g.Help = help;
    g.Gr = std::uint8_t(gr);
    g.IsMenu = std::uint8_t(kind);
    g.Parent = number;
    return g;
}

class LangTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
    }
    void TearDown() override {
        resetProjectSession();
    }
    // Lives for the whole test, so dialogs and log lines each test records can be read back
    // through it.
    ScopedUi ui;
};

}  // namespace movra::test
