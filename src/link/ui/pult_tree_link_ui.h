#pragma once
// Gives the console setpoint tree window the console images and the drive's
// console-image writer, which live above the console layer.
namespace movra {

void installPultTreeLink();

}  // namespace movra
