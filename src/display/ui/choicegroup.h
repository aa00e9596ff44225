#pragma once

#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QObject;

// Radio buttons side by side in a group box, numbered 0.. in the order given (the number is
// the stored choice); with columns > 0 they wrap into rows of that many.
QButtonGroup *addChoices(QObject *owner, QGroupBox *box, const QStringList &choices, int columns = 0);
