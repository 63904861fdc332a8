#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

class QPainter;

// A horizontal bar of the share collected, with the percentage written on it. Painted by hand: one bar per
// row of a table needs nothing a chart library adds, and the bar then lives in the table's own rows.
void paintShareBar(QPainter& painter, const QRect& area, double share, const QString& text,
                   const QPalette& palette);

// The share read from Qt::UserRole (0..1), the text from Qt::DisplayRole; a cell without a share is left
// blank.
class ShareBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The same bar on its own, for the school's figures.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    explicit ShareBar(QWidget* parent = nullptr);
    void setShare(double share, const QString& text);
    double share() const { return m_share; }
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_share = 0;
    QString m_text;
};
