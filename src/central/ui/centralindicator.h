#pragma once

#include <QLabel>

class CentralUploader;
struct CentralState;

// The upload to the central archive on the main window's status bar: "Archiv: odesláno" (green),
// "Archiv: čeká 3" (grey), "Archiv: připojuje se" (orange), "Archiv: chyba" (red), the full
// state and the last failure's reason in the tooltip; hidden while the upload is off. Redrawn
// only when the uploader reports a new state.
class CentralIndicator : public QLabel
{
    Q_OBJECT

public:
    explicit CentralIndicator(CentralUploader &uploader, QWidget *parent = nullptr);

    void showState(const CentralState &state);
};
