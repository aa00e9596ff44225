#pragma once

class QLabel;
class QString;

// The navy caption bar above each pane of the main window.
QLabel *paneHeading(const QString &text);
