#include "display/ui/choicegroup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStringList>

QButtonGroup *addChoices(QObject *owner, QGroupBox *box, const QStringList &choices)
{
    auto *layout = new QHBoxLayout(box);
    auto *group = new QButtonGroup(owner);
    for (int i = 0; i < choices.size(); ++i) {
        auto *r = new QRadioButton(choices[i]);
        group->addButton(r, i);
        layout->addWidget(r);
    }
    return group;
}
