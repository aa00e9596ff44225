#pragma once

#include <QByteArray>

// The live results page for phones: one self-contained HTML file (styles and script inside, nothing
// fetched from the internet). It reads /api/race, then follows the pushes of /ws, shows whether it
// is live or reconnecting, and fetches the race again when it has missed a push. Every text from
// the race is set as text, never as markup.
namespace LivePage {
QByteArray html();
}
