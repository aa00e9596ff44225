/*
 * Shows the uploader's state as a coloured label on the status bar. The constructor subscribes to
 * stateChanged and draws the cached state at once. showState maps each kind to a text and a
 * colour, and builds the tooltip from the state's own text, the last reason and the retry delay.
 */
#include "central/ui/centralindicator.h"

#include "central/centraluploader.h"

CentralIndicator::CentralIndicator(CentralUploader &uploader, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("centralIndicator"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    connect(&uploader, &CentralUploader::stateChanged, this, &CentralIndicator::showState);
    // Draws the last state the uploader already holds, so the label is right before any new report
    // comes in.
    showState(uploader.state());
}

void CentralIndicator::showState(const CentralState &state)
{
    using Kind = CentralState::Kind;
    // Off hides the label and skips the rest; its case in the switch only keeps the switch
    // complete.
    if (state.kind == Kind::Off) {
        setVisible(false);
        return;
    }
    QString text;
    QString colour;
    switch (state.kind) {
    case Kind::Off:
        break;
    case Kind::Connecting:
        text = QStringLiteral("připojuje se");
        colour = QStringLiteral("#c06000");
        break;
    case Kind::Sent:
        text = QStringLiteral("odesláno");
        colour = QStringLiteral("#007000");
        break;
    case Kind::Sending:
        // Sending shows how many races still wait in the outbox.
        text = QStringLiteral("čeká ") + QString::number(state.pending);
        colour = QStringLiteral("#606060");
        break;
    case Kind::Failed:
        text = QStringLiteral("chyba");
        colour = QStringLiteral("#c00000");
        break;
    }
    setText(QStringLiteral("Archiv: ") + text);
    setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));

    QStringList tip { QStringLiteral("Centrální archiv: ") + state.text() };
    // The reason is added only when the state's text does not already contain it, so it is not
    // shown twice.
    if (!state.reason.isEmpty() && !tip.first().contains(state.reason))
        tip.append(QStringLiteral("Poslední chyba: ") + state.reason);
    // The retry delay is shown only for a failure with a positive wait.
    if (state.kind == Kind::Failed && state.retryInSeconds > 0)
        tip.append(QStringLiteral("Další pokus za %1 s").arg(state.retryInSeconds));
    setToolTip(tip.join(QLatin1Char('\n')));
    setVisible(true);
}
