#pragma once
// The simulated drive's own cycle: the image's function table run block after
// block, as a drive's firmware runs it, so that its current values change
// while a master reads them.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "compiler/plugin_loader.h"

namespace movra::drivesim {

class FirmwareCycle {
public:
    // `project` as handed to Init (work memory and image); `note` tells the
    // user when the table stops and when it runs again.
    FirmwareCycle(const PluginProject& project, std::uint32_t imageSize, std::function<void(const QString&)> note);
    // The block look-up points into this object.
    FirmwareCycle(const FirmwareCycle&) = delete;
    FirmwareCycle& operator=(const FirmwareCycle&) = delete;

    // The number of blocks the image's function table holds.
    int blocks() const { return int(order_.size()); }

    // One pass over the table, under the plug-in's lock (a request is never
    // answered from a half-run pass). A block that fails or returns no
    // address of a following block ends the pass: said once, tried again at
    // every pass, and said again when a pass runs through. False when the
    // pass did not run through.
    bool pass();
    // Set while a stopped table is tried again: the messages of the plug-in
    // loader are not repeated at every pass.
    bool quiet() const { return quiet_; }

private:
    PluginProject project_;
    std::uint32_t imageSize_ = 0;
    std::uint32_t firstBlock_ = 0;
    std::vector<int> order_;
    std::vector<std::uint32_t> offsets_;
    std::function<void(const QString&)> note_;
    bool stopped_ = false;
    bool quiet_ = false;
};

}  // namespace movra::drivesim
