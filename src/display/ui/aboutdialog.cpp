/*
 * Builds the whole dialog in its constructor: a large bold program name, a subtitle, the version
 * and the program's data folder, with one OK button that accepts the dialog.
 */
#include "display/ui/aboutdialog.h"

#include "common/paths.h"
#include "lapora_version.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Info"));
    setWindowTitle(QStringLiteral("Informace o programu"));
    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(QStringLiteral("Lapora"));
    QFont big = name->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    name->setFont(big);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Časomíra pro motokárové dráhy")), 0, Qt::AlignHCenter);
    // The version set on the application wins; when none is set, the version compiled in from the
    // build header is shown.
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(LAPORA_VERSION_SHORT)
                                                                             : QCoreApplication::applicationVersion();
    layout->addWidget(new QLabel(QStringLiteral("Verze ") + version), 0, Qt::AlignHCenter);
    // Shown with native separators and selectable by mouse, so the operator can copy the folder's
    // path.
    auto *data = new QLabel(QStringLiteral("Data programu: ") + QDir::toNativeSeparators(Paths::root()));
    data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(data);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
