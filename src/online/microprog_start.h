#pragma once
// StartMicroProgAndRead: the function runner, the setpoint reader, the base
// reader and the power and unit reader started in order behind a progress
// window, so the setpoint windows show scaled values from the first look.
#include <QString>

namespace movra {

// What StartMicroProgAndRead shows while it works (TForm21); the headless
// default shows nothing.
class ReadProgressView {
public:
    virtual ~ReadProgressView() = default;
    virtual void begin(const QString& caption) = 0;
    virtual void step(const QString& text, int percent) = 0;
    virtual void end() = 0;
};
// Installs the view the sequence uses (not owned); nullptr: none.
void setReadProgressView(ReadProgressView* view);

// The start-and-read sequence: the function runner (10 passes, not awaited),
// one cycle of the setpoint reader, the base reader and one cycle of the power
// and unit reader, each waited for. With checkLink, a refusal of CheckEthernet
// ends it before anything starts.
void StartMicroProgAndRead(bool checkLink);

}  // namespace movra
