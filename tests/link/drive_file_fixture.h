#pragma once
// A drive on an "up" link inside the test: a thread serves the request pool
// as a link thread would, keeps the drive's files (0x69 stores a block, 0x68
// returns it), acknowledges 0x05 and 0x06 and records every frame it was sent.
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "core/project_file.h"
#include "core/project_settings.h"
#include "link/drive_file_threads.h"
#include "link/drive_frames.h"
#include "serial_fixture.h"

namespace movra::test {

class FakeDrive {
public:
    FakeDrive() {
        linkState().LinkUp = 1;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeDrive() {
        done_ = true;
        thread_.join();
    }
    // Frames as sent (unit address first, no CRC).
    std::vector<Bytes> frames() const {
        std::lock_guard lk(m_);
        return frames_;
    }
    // AddCRC and TimeoutMs of each frame, in order.
    std::vector<std::pair<bool, std::uint32_t>> rows() const {
        std::lock_guard lk(m_);
        return rows_;
    }
    std::map<int, Bytes> files() const {
        std::lock_guard lk(m_);
        return files_;
    }
    void setFile(int n, const Bytes& b) {
        std::lock_guard lk(m_);
        files_[n] = b;
    }
    // Replaces the answer of a frame (return {} for silence).
    std::function<Bytes(const Bytes&)> answerOverride;
    std::atomic<bool> silent{false};

private:
    Bytes answer(const Bytes& f) {
        if (answerOverride) return answerOverride(f);
        const int fnc = f[1];
        if (fnc == 0x05 || fnc == 0x06) return Bytes(f.begin(), f.begin() + 6);
        if (fnc == 0x69) {
            const std::uint32_t off = (f[3] << 24) | (f[4] << 16) | (f[5] << 8) | f[6];
            const int n = f[7];
            Bytes& file = files_[f[2]];
            if (file.size() < 2 * off + 2u * n) file.resize(2 * off + 2u * n);
            std::copy(f.begin() + 8, f.begin() + 8 + 2 * n, file.begin() + 2 * off);
            return {f[0], 0x69, static_cast<std::uint8_t>(n)};
        }
        if (fnc == 0x68) {
            const std::uint32_t off = (f[3] << 24) | (f[4] << 16) | (f[5] << 8) | f[6];
            const int n = f[7];
            Bytes a(f.begin(), f.begin() + 7);
            a.push_back(static_cast<std::uint8_t>(2 * n));
            const Bytes& file = files_[f[2]];
            for (std::uint32_t i = 0; i < 2u * n; ++i) a.push_back(2 * off + i < file.size() ? file[2 * off + i] : 0);
            return a;
        }
        return {};
    }
    void serve() {
        while (!done_) {
            ServedRequest r;
            if (!TakePendingRequest(r)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            Bytes a;
            {
                std::lock_guard lk(m_);
                // The frame as the operation built it: without the Modbus TCP header or the CRC.
                const Bytes f(r.Tx.begin() + r.HeaderLen, r.Tx.begin() + r.TxLen - (r.AddCRC ? 2 : 0));
                frames_.push_back(f);
                rows_.emplace_back(r.AddCRC, r.TimeoutMs);
                if (!silent) a = answer(f);
            }
            if (!a.empty() && r.AddCRC) a = withCrc(a);
            FinishServedRequest(r, a.data(), static_cast<std::uint32_t>(a.size()), 0, QString());
        }
    }
    mutable std::mutex m_;
    std::vector<Bytes> frames_;
    std::vector<std::pair<bool, std::uint32_t>> rows_;
    std::map<int, Bytes> files_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class DriveFileTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        resetDriveFileThreads();
        resetProjectSettings();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    }
    void TearDown() override {
        resetDriveFileThreads();
        resetProjectSettings();
        projectFileState().ProjectPath = newProjectName();
        LinkTest::TearDown();
    }
    QTemporaryDir dir;
};

inline Bytes toBytes(const QByteArray& b) { return Bytes(b.begin(), b.end()); }
inline QByteArray toQBytes(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

}  // namespace movra::test
