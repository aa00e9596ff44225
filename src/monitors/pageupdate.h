#pragma once

#include <QByteArray>
#include <QString>

// Brings a spectator page that a browser window already shows up to date with the page's new
// text without loading it again. Loading a page anew lays out and paints the whole window and
// starts its scripts from scratch; the pages change a few rows per pass, and their timers
// (clock, countdown, PIT timers, footer) write the same text into the same cells several times
// a second.
//
// script() goes into every page of the window before the page's own scripts run. It
//  - leaves an element alone when a script writes the text it already holds into its
//    innerHTML, so an unchanged cell is neither laid out nor painted again;
//  - keeps the repeating timers a page script starts with a text handler
//    (setInterval("f()", 250)), so that the same script run again keeps them instead of
//    starting a second set;
//  - runs the repeating timers of one period together, from one timer of the browser (a
//    timer per row of a table wakes the browser once per period, not once per row).
// updateCall(page) is the call that makes the shown page the given one: the elements that
// differ are replaced or changed in place, the elements whose content the page's scripts fill
// (an element with an id that the new text leaves empty) keep that content, and each script
// whose text changed runs again (its function definitions replace the old ones; timers it no
// longer starts stop). The call gives true when done, false when the page differs in a way it
// does not handle (the head, the document mode, the place or number of the scripts): then the
// window must load the page anew.
namespace PageUpdate {

QString script();
QString updateCall(const QByteArray &page);

} // namespace PageUpdate
