#pragma once
// A clean drive link for each test: link state, pool, journal and a recording UI.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "core/main_state.h"
#include "link/exchange_journal.h"
#include "link/link_state.h"
#include "platform/modbus_crc.h"
#include "link/request_pool.h"
#include "test_support.h"

namespace movra::test {

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLinkState();
        resetRequestPool();
        resetExchangeJournalState();
        mainState().setStatusText(QString());
    }
    void TearDown() override {
        // A dialog is a widget: a thread of the link asks the main thread to show it.
        for (const DialogRecord& r : ui.dialogs.records())
            EXPECT_FALSE(r.offMainThread) << "dialog asked off the main thread: " << r.text.toStdString();
        resetRequestPool();
        resetExchangeJournalState();
        resetLinkState();
    }
    ScopedUi ui;
};

using Bytes = std::vector<std::uint8_t>;

inline std::vector<std::uint8_t> bytesOf(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Appends the CRC the way every frame carries it.
inline std::vector<std::uint8_t> withCrc(std::vector<std::uint8_t> v) {
    v.resize(v.size() + 2);
    appendModbusCRC(v.data(), v.size() - 2);
    return v;
}

}  // namespace movra::test
