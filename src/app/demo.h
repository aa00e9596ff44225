#pragma once

#include <QString>

// The demo installation: a throw-away data root with a short demo track and autostart, so a
// new user sees races come and go without hardware.
namespace Demo {
QString trackName();
// Writes the demo's settings files into the (empty) data root chosen by Paths.
void prepareDataRoot();
} // namespace Demo
