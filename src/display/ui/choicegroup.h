#pragma once

#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QObject;

// Radio buttons side by side in a group box, numbered 0.. in the order given (the number is
// the stored choice).
QButtonGroup *addChoices(QObject *owner, QGroupBox *box, const QStringList &choices);
