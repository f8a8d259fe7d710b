#pragma once
// A clean serial link for each test, with short port time-outs and pauses so
// a silent peer costs a fraction of a second.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include "core/project_session.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "link/serial_link.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "link_fixture.h"
#include "test_support.h"

namespace movra::test {

class SerialTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        resetSerialLink();
        resetSetpointReader();
        resetSetpointWriter();
        resetProjectSettings();
        resetProjectSession();
        SerialLinkTiming& t = serialLink().timing;
        t.readConstantMs = 150;
        t.probePauseMs = 10;
        t.searchPauseMs = 50;
        mainState().zeroExchCounters();
        mainState().ExchangeLogOn = 0;
        mainState().ExchangeControl = 0;
    }
    void TearDown() override {
        resetSetpointReader();
        resetSetpointWriter();
        resetSerialLink();
        mainState().ExchangeLogOn = 0;
        mainState().ExchangeControl = 0;
        resetProjectSession();
        LinkTest::TearDown();
    }
    // Starts the link on `path` and waits for the drive to be identified.
    bool linkUpOn(const QString& path) {
        serialLink().ComPortName = path;
        StartSerialLink();
        return waitUntil([] { return linkState().LinkUp == 1; });
    }
    static unsigned counter(int i) { return mainState().ExchCounters[static_cast<std::size_t>(i)]; }
};

// A parameter table of `n` 16-bit setpoints (format 3) with no groups.
inline void makeParams(int n) {
    auto& tbl = model().TblParam;
    tbl.assign(static_cast<std::size_t>(n), TParam{});
    for (auto& p : tbl) p.FLGPRM = 3;
}

}  // namespace movra::test
