#pragma once

#include "print/templatestore.h"
#include "report/reportrenderer.h"
#include "report/reportsection.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTimer;

// One page of a report drawn to fit the widget, as it will be printed.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);
    void setRenderer(std::shared_ptr<ReportRenderer> renderer);
    void setPage(int page);
    int pageCount() const { return m_renderer ? m_renderer->pageCount() : 0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<ReportRenderer> m_renderer;
    int m_page = 0;
};

// The template designer: the template text beside a live preview of the selected race. A text
// that is not a valid template shows its error with the line and is never stored.
class TemplateEditor : public QDialog
{
    Q_OBJECT
public:
    TemplateEditor(TemplateStore &store, const TemplateStore::Row &row, const QList<ReportSection> &sample,
        QWidget *parent = nullptr);

    QString text() const;
    // The error of the current text; empty when it is a valid template.
    QString errorText() const { return m_error; }
    bool save();

private:
    void refresh();

    TemplateStore &m_store;
    TemplateStore::Row m_row;
    QList<ReportSection> m_sample;
    QPlainTextEdit *m_text = nullptr;
    ReportPageView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QSpinBox *m_page = nullptr;
    QTimer *m_delay = nullptr;
    QString m_error;
};
