#pragma once

#include "ui/reports/ReportDocument.h"

#include <QFont>
#include <QVector>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// Lays a report out on the pages of one device and paints them. Preview, printer and PDF all go through
// here, so what is previewed is what is printed. The table's header row starts every page, "Trang x/y" ends
// it, and the totals rows are never parted from the notes and signatures that follow them.
class ReportRenderer {
public:
    // Lays out at once; the document must outlive the renderer.
    ReportRenderer(const ReportDocument& doc, QPaintDevice* device);

    int pageCount() const { return int(m_pages.size()); }
    void paintPage(QPainter& painter, int page) const;

    // Lays out and paints every page on a device whose page size and orientation are already set.
    // False when nothing could be painted on it.
    static bool print(const ReportDocument& doc, QPagedPaintDevice* device);
    // The serif family the reports print in (Vietnamese letters in every style).
    static QString fontFamily();

private:
    using Op = std::function<void(QPainter&)>;
    struct Page {
        QVector<Op> ops;
        int group = 0; // pages are numbered within a group
        int indexInGroup = 0;
    };
    struct CellLayout {
        QString text;
        QFont font;
        int flags = 0;
        double x = 0, width = 0;
    };
    struct RowLayout {
        QVector<CellLayout> cells;
        double height = 0;
        bool shaded = false;
    };

    double mm(double v) const;
    QFont font(double pt, bool bold = false, bool italic = false) const;
    // Height of text wrapped in width; shrinks the font until its longest word fits.
    double fitText(const QString& text, QFont& font, double width, bool wrap) const;
    RowLayout layoutRow(const QVector<QString>& texts, const ReportSection& section,
                        const QVector<double>& xs, const QVector<double>& widths, bool header, bool bold,
                        const QVector<double>& columnPt) const;
    double textBlockHeight(const QString& text, const QFont& font, double width) const;

    void newPage(bool newGroup);
    bool fits(double h) const { return m_y + h <= m_bottom; }
    void addText(const QString& text, const QFont& font, double x, double width, int flags);
    void addRow(const RowLayout& row);
    void addHeading();
    double signatureHeight() const;
    void addSignatures();
    void layoutSection(const ReportSection& section);

    const ReportDocument& m_doc;
    QPaintDevice* m_device;
    QString m_family;
    double m_width = 0, m_bottom = 0, m_y = 0;
    double m_bodyPt = 10;
    QVector<Page> m_pages;
    QVector<int> m_groupSizes;
};
