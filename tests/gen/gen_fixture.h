#pragma once
// A small compiled project for the generator tests: the worked example of
// the work-memory layout (20 bit nets, 3 floats, 1 s32, 4 s16, a block
// function with 10 bytes of state and 6 of non-volatile state, two setpoints)
// and helpers to read the image header by byte offset.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "compiler/component_model.h"
#include "core/project_model.h"
#include "gen/work_memory.h"

namespace movra::test {

struct GenProject {
    std::vector<OpisComponent_type> components;
    std::vector<TNetVar> net16;
    std::vector<TNetVarAdr32> net32;
    std::vector<int> bits, floats, s32s, s16s, funcNum;
    std::vector<TParam> params;

    // The net named `name` (added to both tables); returns its index.
    int net(const QString& name);
    int component(const QString& inst, const QString& proto, std::uint16_t sizeRam, std::uint16_t sizeNV);
    void param(const QString& name, const QString& kind, int format, const QString& fullName = {});
    WorkMemSources sources();

    // The worked example; with longSetpoint a 32-bit setpoint pair replaces
    // the second setpoint.
    static GenProject example(bool longSetpoint);
    // Only the shape: nBit bit nets, nS16 s16 nets, no function blocks.
    static GenProject shape(int nBit, int nFloat, int nS32, int nS16);
};

std::uint32_t leU16(const QByteArray& b, int off);
std::uint32_t leU32(const QByteArray& b, int off);

}  // namespace movra::test
